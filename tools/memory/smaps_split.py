#!/usr/bin/env python3
"""Splits a running process's resident memory by owner from /proc/PID/smaps, sampled until the
process ends: libLLVM's pages, Mesa's driver library, other libraries and files, the game's
code, the main heap, glibc's per-thread arenas (64 MiB aligned reservations), anonymous blocks
of 256 KB and more (malloc's own mappings: the driver's copies of pictures and buffers, window
buffers) and smaller ones. Prints the sample with the highest total, the last one, and with
--every S a line every S seconds.
    smaps_split.py PID [--period 0.2] [--every 0]"""
import argparse
import os
import re
import time

ARENA = 64 << 20


def read_maps(pid):
    maps, cur = [], None
    with open(f'/proc/{pid}/smaps') as f:
        for line in f:
            if re.match(r'^[0-9a-f]+-[0-9a-f]+ ', line):
                p = line.split(None, 5)
                start, end = (int(x, 16) for x in p[0].split('-'))
                cur = {'start': start, 'end': end, 'perms': p[1], 'name': p[5].strip() if len(p) > 5 else '', 'rss': 0}
                maps.append(cur)
            elif line.startswith('Rss:') and cur is not None:
                cur['rss'] = int(line.split()[1])
    return maps


def owner(maps, i):
    m = maps[i]
    name = m['name']
    if 'libLLVM' in name:
        return 'libLLVM'
    if '_dri.so' in name or 'libgallium' in name:
        return 'mesa driver library'
    if name.endswith(('/dragrace', '/reliability_long_play')):
        return 'game code'
    if name.startswith('/') or name.startswith('SYSV'):
        return 'other libraries and files'
    if name == '[heap]':
        return 'heap (main arena)'
    if name.startswith('['):
        return 'stacks and kernel'
    nxt = maps[i + 1] if i + 1 < len(maps) else None
    tail_ends_arena = nxt and nxt['perms'].startswith('---') and nxt['start'] == m['end'] and nxt['end'] - m['start'] == ARENA
    if m['start'] % ARENA == 0 and m['perms'].startswith('rw') and (m['end'] - m['start'] == ARENA or tail_ends_arena):
        return 'thread arenas'
    return 'anonymous >= 256 KB' if m['end'] - m['start'] >= 256 * 1024 else 'anonymous < 256 KB'


def split(maps):
    out = {}
    for i, m in enumerate(maps):
        if m['rss']:
            k = owner(maps, i)
            out[k] = out.get(k, 0) + m['rss']
    return out


def show(label, s):
    print(f'{label}: {sum(s.values()) / 1024:.1f} MB')
    for k, v in sorted(s.items(), key=lambda kv: -kv[1]):
        print(f'  {k:28s} {v / 1024:7.1f}')


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('pid', type=int)
    ap.add_argument('--period', type=float, default=0.2)
    ap.add_argument('--every', type=float, default=0.0)
    a = ap.parse_args()
    best, last, start, next_line = None, None, time.time(), 0.0
    while os.path.exists(f'/proc/{a.pid}/smaps'):
        try:
            maps = read_maps(a.pid)
        except OSError:
            break
        if not maps:
            break
        last = split(maps)
        if best is None or sum(last.values()) > sum(best.values()):
            best = last
        if a.every and time.time() - start >= next_line:
            next_line += a.every
            print(f'{time.time() - start:7.0f} s {sum(last.values()) / 1024:7.1f} MB  ' +
                  '  '.join(f'{k}={v / 1024:.1f}' for k, v in sorted(last.items())), flush=True)
        time.sleep(a.period)
    if best:
        show('highest sample', best)
        show('last sample', last)


main()
