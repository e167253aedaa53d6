#!/usr/bin/env python3
"""Counts the fault records and drafts in a save directory and checks each record's frame.

A record is valid here when its header has the tag, size and version the
program writes and its length is header + configuration + DataBytes + the
comment's length word + the comment. Prints the counts, the records with
DataGap set, the drafts left (".tmp-"), the first few invalid files, and the
intervals between the records' start times (in a flood of back-to-back records
an interval far above the usual one is a record missing).

usage: record-census.py DIR
"""
import os
import re
import struct
import sys

NAME = re.compile(r"^F\d{14}\.DAT$")
DATA_OFFSET = 104 + 40728


starts = []


def check(path):
    with open(path, "rb") as f:
        head = f.read(104)
        if len(head) < 104:
            return "short header", 0
        size, major, minor, tag = struct.unpack_from("<IHH2s", head, 0)
        if size != 104 or tag != b"QV":
            return "no record tag", 0
        data_bytes, = struct.unpack_from("<i", head, 68)
        gap, = struct.unpack_from("<i", head, 84)
        start, = struct.unpack_from("<d", head, 48)
        starts.append(start * 86400.0)
        f.seek(DATA_OFFSET + data_bytes)
        word = f.read(4)
        if len(word) < 4:
            return "cut short", gap
        comment, = struct.unpack("<I", word)
        total = os.fstat(f.fileno()).st_size
        if total != DATA_OFFSET + data_bytes + 4 + comment:
            return "length %d, expected %d" % (total, DATA_OFFSET + data_bytes + 4 + comment), gap
    return None, gap


def main():
    d = sys.argv[1]
    names = sorted(os.listdir(d))
    records = [n for n in names if NAME.match(n)]
    drafts = [n for n in names if ".tmp-" in n]
    bad, gaps, inodes = [], [], {}
    for n in records:
        p = os.path.join(d, n)
        why, gap = check(p)
        if why:
            bad.append((n, why))
        if gap:
            gaps.append(n)
        inodes.setdefault(os.stat(p).st_ino, []).append(n)
    bad_drafts = []
    for n in drafts:
        why, gap = check(os.path.join(d, n))
        if why:
            bad_drafts.append((n, why))
    twice = [v for v in inodes.values() if len(v) > 1]
    times = sorted(starts)
    steps = [b - a for a, b in zip(times, times[1:])]
    if steps:
        typical = sorted(steps)[len(steps) // 2]
        holes = [(a, b) for a, b in zip(times, times[1:]) if b - a > 1.8 * typical]
        print("start times: %d records and drafts over %.1f s, typical interval %.3f s, intervals over 1.8x it: %d" % (
            len(times), times[-1] - times[0], typical, len(holes)))
        for a, b in holes[:5]:
            print("  hole of %.3f s after %.3f s" % (b - a, a - times[0]))
    print("records %d, invalid %d, DataGap set %d, drafts %d (cut off %d), records under two names %d" % (
        len(records), len(bad), len(gaps), len(drafts), len(bad_drafts), len(twice)))
    for n, why in bad[:5]:
        print("  invalid: %s (%s)" % (n, why))
    for n in drafts[:5]:
        print("  draft: %s" % n)
    for v in twice[:5]:
        print("  one file, two names: %s" % " ".join(v))


if __name__ == "__main__":
    main()
