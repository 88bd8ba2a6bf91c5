#!/usr/bin/python3
"""Writes the reference table of the packaged openmsx MIDI files for the content tests.

Every figure comes from mido (python3-mido), a MIDI reader that shares no code with ours: the
file layout, per-track event and note-on counts, tempo events and track lengths; then the notes
our generator must give per difficulty, worked out here from mido's events by the game's rules
(first tempo only, tracks merged by tick with track order kept, note-offs closing the latest
note-on of their number, single-precision seconds). Run it again when the package changes:
    tools/midi_reference/make_openmsx_table.py > tests/content/fixtures/openmsx_reference.tsv
"""

import glob
import os
import struct
import sys

import mido

DIR = "/usr/share/games/openttd/baseset/openmsx"
RANGES = [(60, 64), (72, 76), (84, 88), (96, 102), (120, 124)]  # SuperEasy .. SuperHard
EASY = 1
SHORT_NOTE_TICKS = 86


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def difficulty(note):
    for i, (lo, hi) in enumerate(RANGES):
        if lo <= note <= hi:
            return i
    return EASY


def is_note_off(msg):
    return msg.type == "note_off" or (msg.type == "note_on" and msg.velocity == 0)


def generate(mid):
    """Notes per difficulty as the game makes them, or None when a note-off has no note-on."""
    timed = []  # (absolute tick, track index, index in track, message)
    for ti, track in enumerate(mid.tracks):
        tick = 0
        for ei, msg in enumerate(track):
            tick += msg.time
            timed.append((tick, ti, ei, msg))
    # Merged order: by tick, then track order, then file order (a one-track file keeps its own).
    timed.sort(key=lambda e: (e[0], e[1], e[2]))
    mpqn = 500000
    for track in mid.tracks:
        tempos = [m for m in track if m.type == "set_tempo"]
        if tempos:
            mpqn = tempos[0].tempo
            break
    spt = f32(f32(f32(mpqn) / f32(1000000.0)) / f32(mid.ticks_per_beat))
    pending = {}
    notes = [[] for _ in RANGES]
    for tick, _, _, msg in timed:
        if msg.type == "note_on" and msg.velocity > 0:
            pending.setdefault(msg.note, []).append(tick)
        elif is_note_off(msg):
            stack = pending.get(msg.note)
            if not stack:
                return None
            on = stack.pop()
            held = tick - on
            duration = 0.0 if f32(held) <= SHORT_NOTE_TICKS else f32(spt * f32(held))
            notes[difficulty(msg.note)].append((f32(spt * f32(on)), msg.note, duration))
    return notes


def row(path):
    mid = mido.MidiFile(path)
    per_track_events = [len(t) for t in mid.tracks]
    per_track_noteons = [sum(1 for m in t if m.type == "note_on") for t in mid.tracks]
    tempos = sum(1 for t in mid.tracks for m in t if m.type == "set_tempo")
    lengths = [sum(m.time for m in t) for t in mid.tracks]
    cells = [os.path.basename(path), str(mid.type), str(len(mid.tracks)), str(mid.ticks_per_beat),
             ",".join(map(str, per_track_events)), ",".join(map(str, per_track_noteons)), str(tempos),
             str(max(lengths) if lengths else 0)]
    notes = generate(mid)
    if notes is None:
        cells += ["fail"] * 5 + ["-"] * 4
    else:
        cells += [str(len(n)) for n in notes]
        easy = notes[EASY]
        holds = sum(1 for n in easy if n[2] > 0)
        # Order check: note numbers weighted by their place in the list.
        order = sum((i + 1) * n[1] for i, n in enumerate(easy)) % (1 << 32)
        first = "%.9g" % easy[0][0] if easy else "-"
        last = "%.9g" % easy[-1][0] if easy else "-"
        cells += [str(holds), str(order), first, last]
    return "\t".join(cells)


def main():
    files = sorted(glob.glob(os.path.join(DIR, "*.mid")))
    if not files:
        sys.exit("no MIDI files in %s (install openttd-openmsx)" % DIR)
    print("# Reference figures of the openmsx MIDI files, made by tools/midi_reference/make_openmsx_table.py")
    print("# with mido %s. Per-track lists are in file order; note counts per difficulty SuperEasy..SuperHard"
          % mido.__version__)
    print("# ('fail': a note-off without its note-on stops generation); easy_* describe the Easy list.")
    print("\t".join(["file", "format", "tracks", "division", "events_per_track", "note_ons_per_track", "tempo_events",
                     "length_ticks", "notes_super_easy", "notes_easy", "notes_normal", "notes_advanced",
                     "notes_super_hard", "easy_holds", "easy_order_sum", "easy_first_time", "easy_last_time"]))
    for f in files:
        print(row(f))


if __name__ == "__main__":
    main()
