#!/usr/bin/python3
"""Peer (Debian's python3 with python3-nmea2): pynmea2 parses each line and reads every field; prints sentences parsed and a field sum."""
import sys

import pynmea2

parsed = 0
checksum = 0
with open(sys.argv[1], encoding="ascii", errors="replace") as corpus:
    for line in corpus:
        try:
            message = pynmea2.parse(line.strip())
        except pynmea2.ParseError:
            continue
        parsed += 1
        for field in message.data:
            checksum += len(field)
print(parsed, checksum)
