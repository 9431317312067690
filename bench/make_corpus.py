#!/usr/bin/env python3
"""Writes the benchmark corpus: mixed NMEA 0183 sentences, deterministic for a given seed.

    bench/make_corpus.py [--modern] [--count N] [--seed S] OUTPUT

The seven sentence types Pelorix shows (GLL, GGA, DBT, RMA, RMC, MTW, VWR) make about two thirds
of the lines; MWV, VTG, HDG, VHW and GSV the rest. Every line has a valid checksum and CR LF; a few
carry empty fields the way real instruments send them (no fix, lost bottom, wind speed missing).

With --modern the mix is a modern instrument bus's, in the proportions counted across many boats'
captures (HDG 2,139 lines, MWV 1,830, DPT 1,375, DBT 1,284, VHW 715, VLW 345, VTG 303, MWD 220,
XTE, RMB and APB 215 each, HDM 146, VWR 165), with a GPS's GLL, GGA, RMC and GSV beside them.
"""
import argparse
import os
import random


def checksum(body):
    total = 0
    for ch in body.encode("ascii"):
        total ^= ch
    return "$%s*%02X\r\n" % (body, total)


def angle(value, width, pos, neg):
    hemi = pos if value >= 0 else neg
    value = abs(value)
    whole = int(value)
    minutes = (value - whole) * 60
    return "%0*d%07.4f,%s" % (width, whole, minutes, hemi)


def sentence(kind, r, t):
    lat = angle(r.uniform(-80, 80), 2, "N", "S")
    lon = angle(r.uniform(-180, 180), 3, "E", "W")
    no_fix = r.random() < 0.02
    if no_fix:
        lat, lon = ",", ","
    speed = "%.1f" % r.uniform(0, 12)
    course = "%.1f" % r.uniform(0, 360)
    time = "%02d%02d%02d.00" % (t // 3600 % 24, t // 60 % 60, t % 60)
    depth = r.uniform(1, 80)
    if kind == "GLL":
        return "GPGLL,%s,%s,%s,%s,A" % (lat, lon, time, "V" if no_fix else "A")
    if kind == "GGA":
        return "GPGGA,%s,%s,%s,1,08,0.9,12.0,M,39.5,M,," % (time, lat, lon)
    if kind == "RMC":
        return "GPRMC,%s,A,%s,%s,%s,%s,131226,2.1,E,A" % (time, lat, lon, speed, course)
    if kind == "RMA":
        return "GPRMA,A,%s,%s,,,%s,%s,2.1,E" % (lat, lon, speed, course)
    if kind == "DBT":
        if r.random() < 0.03:
            return "SDDBT,,f,,M,,F"
        return "SDDBT,%.1f,f,%.1f,M,%.1f,F" % (depth / 0.3048, depth, depth / 1.8288)
    if kind == "MTW":
        return "IIMTW,%.1f,C" % r.uniform(-1, 28) if r.random() > 0.05 else "IIMTW,,C"
    if kind == "VWR":
        side = r.choice("LR")
        aws = "%.1f" % r.uniform(0, 40) if r.random() > 0.03 else ""
        return "IIVWR,%.1f,%s,%s,N,,M,,K" % (r.uniform(0, 180), side, aws)
    if kind == "MWV":
        return "IIMWV,%.1f,R,%.1f,N,A" % (r.uniform(0, 360), r.uniform(0, 40))
    if kind == "VTG":
        return "GPVTG,%s,T,,M,%s,N,,K,A" % (course, speed)
    if kind == "HDG":
        return "IIHDG,%.1f,,,2.1,E" % r.uniform(0, 360)
    if kind == "VHW":
        return "IIVHW,,T,%.1f,M,%s,N,,K" % (r.uniform(0, 360), speed)
    if kind == "MWV-T":
        return "IIMWV,%.1f,T,%.1f,N,A" % (r.uniform(0, 360), r.uniform(0, 30))
    if kind == "DPT":
        return "SDDPT,%.1f,%.1f," % (depth, r.choice([0.4, -1.1, 0.0]))
    if kind == "VLW":
        return "IIVLW,%.1f,N,%.1f,N" % (r.uniform(0, 20000), r.uniform(0, 200))
    if kind == "MWD":
        return "WIMWD,%.1f,T,%.1f,M,%.1f,N,,M" % (r.uniform(0, 360), r.uniform(0, 360),
                                                  r.uniform(0, 30))
    if kind == "XTE":
        return "GPXTE,A,A,%.2f,%s,N,A" % (r.uniform(0, 2), r.choice("LR"))
    if kind == "RMB":
        return "GPRMB,A,%.2f,%s,001,002,%s,%s,%.1f,%.1f,%.1f,V,A" % (
            r.uniform(0, 2), r.choice("LR"), lat, lon, r.uniform(0, 50), r.uniform(0, 360),
            r.uniform(-2, 8))
    if kind == "APB":
        return "GPAPB,A,A,%.2f,%s,N,V,V,%.1f,T,002,%.1f,T,%.1f,T,A" % (
            r.uniform(0, 2), r.choice("LR"), r.uniform(0, 360), r.uniform(0, 360),
            r.uniform(0, 360))
    if kind == "HDM":
        return "IIHDM,%.1f,M" % r.uniform(0, 360)
    return "GPGSV,3,1,12,07,10,333,39,08,12,279,35,10,16,158,33,16,74,249,37"


KINDS = ["GLL", "GGA", "DBT", "RMA", "RMC", "MTW", "VWR", "MWV", "VTG", "HDG", "VHW", "GSV"]
WEIGHTS = [8, 8, 12, 6, 10, 8, 12, 9, 9, 9, 5, 4]
MODERN = {"HDG": 2139, "MWV": 915, "MWV-T": 915, "DPT": 1375, "DBT": 1284, "VHW": 715,
          "VLW": 345, "VTG": 303, "MWD": 220, "XTE": 215, "RMB": 215, "APB": 215, "HDM": 146,
          "VWR": 165, "GLL": 300, "GGA": 300, "RMC": 300, "GSV": 300}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--modern", action="store_true", help="a modern instrument bus's mix")
    parser.add_argument("--count", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=2026)
    args = parser.parse_args()
    r = random.Random(args.seed)
    if args.modern:
        kinds = r.choices(list(MODERN), list(MODERN.values()), k=args.count)
    else:
        kinds = r.choices(KINDS, WEIGHTS, k=args.count)
    # The corpus folder is git-ignored, so a fresh clone has none.
    os.makedirs(os.path.dirname(args.output) or ".", exist_ok=True)
    with open(args.output, "w", newline="") as out:
        out.writelines(checksum(sentence(kind, r, i)) for i, kind in enumerate(kinds))


if __name__ == "__main__":
    main()
