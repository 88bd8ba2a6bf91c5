"""Turns a song's written parts (note text, chord text) into timed notes for the audio MIDI.

Note text: tokens "NAME:DUR" separated by spaces or "|" (bar lines, ignored), where NAME is a
pitch like "F#4", "Bb3", a chord of pitches joined by "+" ("A2+E3+A3"), or "r" for a rest,
and DUR is w h q 8 16 32 (whole ... thirty-second), optionally dotted ("q.", "8.") or tied with
"~" ("h~8"). Durations are in quarter notes, whatever the song's beat unit is.
Chord text: one entry per bar separated by "|"; an entry is "C", "Am", "G7", "F#m7", "Bdim",
or several chords in the bar with beat counts ("A7:2 D:1"). Deliberately no tuplets.
"""

from fractions import Fraction as F

_DUR = {"w": F(4), "h": F(2), "q": F(1), "8": F(1, 2), "16": F(1, 4), "32": F(1, 8)}
_PC = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def pitch(name):
    """'C4' is 60 (middle C)."""
    letter = name[0]
    rest = name[1:]
    acc = 0
    while rest and rest[0] in "#b":
        acc += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + _PC[letter] + acc


def duration(text):
    total = F(0)
    for part in text.split("~"):
        dotted = part.endswith(".")
        base = _DUR[part.rstrip(".")]
        total += base * F(3, 2) if dotted else base
    return total


def parse_notes(text, transpose=0):
    """Returns (events, length): events are (start_quarters, [keys], length_quarters)."""
    events = []
    t = F(0)
    for tok in text.replace("|", " ").split():
        name, dur = tok.split(":")
        d = duration(dur)
        if name != "r":
            events.append((t, [pitch(n) + transpose for n in name.split("+")], d))
        t += d
    return events, t


_QUALITY = {"": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "m7": (0, 3, 7, 10),
            "maj7": (0, 4, 7, 11), "dim": (0, 3, 6), "sus4": (0, 5, 7)}


def chord(name):
    """Root pitch class and intervals of a chord symbol."""
    root = _PC[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        root += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return root % 12, _QUALITY[rest]


def parse_chords(text, beats_per_bar, transpose=0):
    """Returns a list of bars; each bar is a list of (beat_in_bar, beats, root_pc, intervals)."""
    bars = []
    for entry in text.split("|"):
        parts = entry.split()
        if not parts:
            continue
        spans = []
        named = [p.split(":") for p in parts]
        given = sum(int(n[1]) for n in named if len(n) == 2)
        free = [n for n in named if len(n) == 1]
        each = (beats_per_bar - given) // len(free) if free else 0
        beat = 0
        for n in named:
            length = int(n[1]) if len(n) == 2 else each
            root, iv = chord(n[0])
            spans.append((beat, length, (root + transpose) % 12, iv))
            beat += length
        if beat != beats_per_bar:
            raise ValueError("chord bar %r does not fill %d beats" % (entry, beats_per_bar))
        bars.append(spans)
    return bars


def nearest_key(pc, centre):
    """The key of pitch class pc closest to centre (ties go down)."""
    base = centre - ((centre - pc) % 12)
    return base if centre - base <= base + 12 - centre else base + 12


def voicing(root, intervals, centre):
    """Close voicing of the chord's first three tones around centre."""
    tones = sorted(nearest_key((root + i) % 12, centre) for i in intervals[:3])
    return tones


def accompaniment(bars, pattern, beats_per_bar, beat_quarters, bass_centre=45, chord_centre=57,
                  final_bar_chord=True):
    """Beat-pulse accompaniment: every beat gets an onset, so tempo mode and the endless lap
    (which land on whole beats) always meet an attack. Returns events like parse_notes and, per
    note, a velocity in a parallel list."""
    events = []
    vel = []
    bq = F(beat_quarters)
    for b, spans in enumerate(bars):
        last = final_bar_chord and b == len(bars) - 1
        for beat in range(beats_per_bar):
            span = [s for s in spans if s[0] <= beat < s[0] + s[1]][0]
            _, _, root, iv = span
            t = (b * beats_per_bar + beat) * bq
            bass = nearest_key(root, bass_centre)
            tri = voicing(root, iv, chord_centre)
            if last:
                if beat == 0:
                    events.append((t, [bass] + tri, bq * beats_per_bar))
                    vel.append(70)
                continue
            role = pattern[beat % len(pattern)]
            if role == "B":        # bass root
                events.append((t, [bass], bq)); vel.append(72)
            elif role == "F":      # bass fifth
                events.append((t, [nearest_key((root + 7) % 12, bass_centre)], bq)); vel.append(66)
            elif role == "C":      # chord
                events.append((t, tri, bq * F(3, 4))); vel.append(58)
            elif role == "BC":     # bass and chord together
                events.append((t, [bass] + tri, bq)); vel.append(68)
            elif role == "A":      # one chord tone, rising through the bar
                events.append((t, [tri[beat % 3]], bq)); vel.append(60)
            else:
                raise ValueError("unknown pattern role %r" % role)
    return events, vel
