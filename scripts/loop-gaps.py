#!/usr/bin/env python3
"""How long a thread stayed away from its event loop, from an strace of it.

Reads the output of `strace -tt -T -p <tid> -e trace=poll,ppoll,...` (one
thread, times of day with microseconds, each call's duration) and takes every
stretch from the return of one poll/ppoll to the entry of the next as time away
from the loop. Prints the longest stretches with the calls made in them, the
share of time away, and how many stretches passed 0.5 s.

usage: loop-gaps.py TRACE [--top N] [--from HH:MM:SS] [--to HH:MM:SS]
"""
import argparse
import re

LINE = re.compile(r"^(\d\d):(\d\d):(\d\d\.\d+) (\w+)\((.*?)(?:\) += (.*?))?(?: <(\d+\.\d+)>)?$")


def seconds(h, m, s):
    return int(h) * 3600 + int(m) * 60 + float(s)


def clock(t):
    h = int(t // 3600)
    m = int(t % 3600 // 60)
    return "%02d:%02d:%06.3f" % (h, m, t % 60)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("trace")
    ap.add_argument("--top", type=int, default=8)
    ap.add_argument("--from", dest="start")
    ap.add_argument("--to", dest="end")
    a = ap.parse_args()
    lo = seconds(*a.start.split(":")) if a.start else None
    hi = seconds(*a.end.split(":")) if a.end else None
    calls = []  # (start, duration, name, text)
    for raw in open(a.trace, errors="replace"):
        raw = raw.rstrip("\n")
        m = LINE.match(raw)
        if not m:
            continue
        t = seconds(m.group(1), m.group(2), m.group(3))
        if (lo is not None and t < lo) or (hi is not None and t > hi):
            continue
        dur = float(m.group(7)) if m.group(7) else 0.0
        calls.append((t, dur, m.group(4), raw[16:120]))
    polls = [c for c in calls if c[2] in ("poll", "ppoll")]
    if len(polls) < 2:
        print("fewer than two polls traced")
        return
    first, last = polls[0][0], polls[-1][0] + polls[-1][1]
    gaps = []
    for p, q in zip(polls, polls[1:]):
        gaps.append((q[0] - (p[0] + p[1]), p[0] + p[1], q[0]))
    away = sum(g[0] for g in gaps)
    span = last - first
    print("traced %.1f s, %d polls; away from the loop %.1f s (%.1f %%)" % (span, len(polls), away, 100 * away / span))
    for limit in (0.1, 0.25, 0.5, 1.0):
        print("  stretches over %.2f s: %d" % (limit, sum(1 for g in gaps if g[0] > limit)))
    print("longest stretches:")
    for g, s, e in sorted(gaps, reverse=True)[: a.top]:
        inside = [c for c in calls if s <= c[0] < e and c[2] not in ("poll", "ppoll")]
        slow = sorted(inside, key=lambda c: -c[1])[:4]
        print("  %.3f s from %s: %d calls; slowest: %s" % (
            g, clock(s), len(inside), "; ".join("%s %.3f s %s" % (c[2], c[1], c[3][len(c[2]):60]) for c in slow)))
    syncs = [c for c in calls if c[2] in ("fsync", "fdatasync", "rename", "renameat2", "link", "unlink", "unlinkat")]
    print("file-system calls on this thread (fsync, fdatasync, rename, link, unlink): %d, %.3f s in all" % (
        len(syncs), sum(c[1] for c in syncs)))
    for c in sorted(syncs, key=lambda c: -c[1])[:5]:
        print("  %s %.3f s %s" % (clock(c[0]), c[1], c[3]))


if __name__ == "__main__":
    main()
