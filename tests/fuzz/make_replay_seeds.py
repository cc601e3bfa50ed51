#!/usr/bin/env python3
"""Writes the replay fuzzer's seeds: tape payloads as race/replay_tape.cpp encodes them (the
fuzzer seals each in a valid header and checksum), for a plain race, a false start and its
restart, a tape at the ends of its ranges, and one with no events.
Usage: make_replay_seeds.py OUT_DIR"""
import os
import struct
import sys

EVENTS = ["ShiftUp", "ShiftDown", "Pause", "Resume", "Restart", "Lights", "Controls", "Ready", "Set",
          "Check", "Go", "GoOff", "FinishSeen", "FinishBrake", "Exit", "OppRev", "OppFirst", "OppBrake"]


def varint(v):
    out = b""
    while v >= 0x80:
        out += bytes([(v & 0x7F) | 0x80])
        v >>= 7
    return out + bytes([v])


def sint(v):
    return varint(((v << 1) ^ (v >> 63)) & 0xFFFFFFFFFFFFFFFF)


def text(s):
    return varint(len(s)) + s.encode()


def car(car_id, colour, decal, spoiler, blower, power):
    return (sint(car_id) + struct.pack("<4f", *colour) + sint(decal) + sint(spoiler) + bytes([blower]) +
            struct.pack("<f", power))


def payload(track, races_won, items, marks, player=(3, (0.1, 0.2, 0.3, 1.0), 2, 4, 1, 312.5),
            rival=(8, (0.9, 0.5, 0.0, 1.0), 6, 0, 0, 287.25)):
    out = sint(1766570000) + text(track) + struct.pack("<QQ", 0x0123456789ABCDEF, 0xFEDCBA9876543210)
    out += sint(races_won) + car(*player) + car(*rival)
    out += varint(len(items)) + b"".join(text(i) for i in items)
    out += varint(len(marks))
    last = 0
    for step, name in marks:
        out += varint(step - last) + bytes([EVENTS.index(name)])
        last = step
    return out


COUNTDOWN = [(0, "Lights"), (75, "Controls"), (100, "OppRev"), (150, "Ready"), (200, "Set"), (240, "Check"),
             (250, "Go"), (251, "OppFirst"), (300, "GoOff")]
FINISH = [(951, "FinishSeen"), (958, "FinishBrake"), (1034, "OppBrake"), (1101, "Exit")]

seeds = {
    "race.bin": payload("CANAL", 7, ["3_decal_2", "3_spoiler_4", "3_parts_0"],
                        sorted(COUNTDOWN + [(s, "ShiftUp") for s in (250, 313, 426, 613, 790)],
                               key=lambda m: m[0]) + FINISH),
    "false_start.bin": payload("CITY", 0, [], [(0, "Lights"), (75, "Controls"), (150, "Ready"), (180, "ShiftUp"),
                                                (190, "Restart"), (191, "Lights"), (266, "Controls"), (341, "Ready"),
                                                (391, "Set"), (431, "Check"), (441, "Go"), (491, "GoOff"),
                                                (600, "Pause"), (600, "Resume"), (1200, "FinishSeen"),
                                                (1207, "FinishBrake"), (1300, "Exit")]),
    # At the ends of what the decoder takes: a track name of 32 letters, every item of a car
    # (39) named in 64 letters, the last step of a race (30000) and powers up to 10000 HP.
    "ends_of_ranges.bin": payload("T" * 32, 1 << 30, ["i" * 64] * 39, [(0, "Go"), (30000, "Exit")],
                                  player=(10, (0, 0, 0, 0), -1, 100, 1, 10000.0), rival=(0, (1, 1, 1, 1), 100, -1, 0, 1e-38)),
    "no_events.bin": payload("TUNEL", 1, [], []),
}
out_dir = sys.argv[1]
os.makedirs(out_dir, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)
