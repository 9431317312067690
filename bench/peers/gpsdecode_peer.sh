#!/bin/sh
# Peer: gpsd's batch decoder reads NMEA on standard input and writes a JSON report per update;
# prints how many reports it wrote.
gpsdecode < "$1" | wc -l
