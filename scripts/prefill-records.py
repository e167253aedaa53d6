#!/usr/bin/env python3
"""Fills a directory with N copies of one record file, as a save directory long in use.

Each copy is named "F" + its start second + ".DAT", one second apart, ending a
day before now, and its header's start time is set to match its name, so the
program's naming and pruning take them for ordinary older records.

usage: prefill-records.py TEMPLATE.DAT DIR N
"""
import datetime
import os
import struct
import sys


def main():
    template, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    data = bytearray(open(template, "rb").read())
    os.makedirs(target, exist_ok=True)
    first = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(days=1, seconds=count)
    epoch = datetime.datetime(1899, 12, 30)
    for i in range(count):
        when = first + datetime.timedelta(seconds=i)
        struct.pack_into("<d", data, 48, (when - epoch).total_seconds() / 86400.0)
        path = os.path.join(target, when.strftime("F%Y%m%d%H%M%S.DAT"))
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (when.timestamp(), when.timestamp()))


if __name__ == "__main__":
    main()
