#!/usr/bin/env python3
"""Beat-tracker clip corpus: short pieces of our own at one steady tempo each, written as MIDI,
rendered with FluidSynth (FluidR3_GM) and encoded with LAME, plus manifest.json with each
clip's true tempo and first beat.

The corpus spreads tempi over 60-200 bpm with several near the octave boundaries (70, 100,
140, 190); every third clip has no percussion; some swing their eighths, some are in 3/4.
Instruments, patterns, keys and melodies are drawn from a seeded generator, so a seed always
gives the same MIDI. Deliberately nothing here knows how the tracker works: the truth is the
MIDI itself (beat 0 at the end of a silent lead-in, one beat per quarter note).

Usage: make_clips.py OUT_DIR [--seed N] [--count N] [--seconds S] [--long SECONDS] [--jobs N]
"""

import argparse
import json
import os
import random
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "songbuilder"))

import audio_tools  # noqa: E402
import midi_file  # noqa: E402

SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PPQ = 480

# Tempi of the standard corpus: the spread, then the octave boundaries.
TEMPI = [60, 63, 66, 69, 70, 71.5, 74, 79, 85, 91, 97, 99, 100, 102, 106, 113, 119, 126,
         132, 137, 139, 140, 141.5, 146, 152, 158, 164, 171, 177, 183, 187, 189, 190, 192,
         196, 200]

MELODY = [73, 40, 56, 65, 71, 11, 80, 68, 24, 0, 13, 81]
COMP = [0, 4, 25, 16, 48, 46, 6, 27, 89, 5, 19, 2]
BASS = [32, 33, 34, 38, 43, 58, 35]
MAJOR = [0, 2, 4, 5, 7, 9, 11]
PROGRESSIONS = [[0, 4, 5, 3], [0, 5, 3, 4], [0, 3, 4, 4], [5, 3, 0, 4], [0, 0, 3, 4], [1, 4, 0, 0]]
DRUMS_ROCK, DRUMS_FOUR, DRUMS_SHUFFLE, DRUMS_LATIN, DRUMS_RIDE = range(5)
KICK, SNARE, CLAP, HAT, OPEN_HAT, RIDE, RIM, SHAKER = 36, 38, 39, 42, 46, 51, 37, 70


def triad(key, degree):
    """Root-position triad of the scale degree, as MIDI keys around middle C."""
    notes = []
    for step in (0, 2, 4):
        d = degree + step
        notes.append(60 + key + MAJOR[d % 7] + 12 * (d // 7))
    return notes


class Clip:
    def __init__(self, index, bpm, rng, seconds, percussion=None):
        self.index = index
        self.rng = rng
        self.mpqn = int(round(60e6 / bpm))
        self.bpm = 60e6 / self.mpqn
        self.beats_per_bar = 3 if index % 5 == 3 else 4
        self.swing = rng.choice([0.6, 0.64, 0.67]) if index % 4 == 1 else 0.5
        self.percussion = (index % 3 != 2) if percussion is None else percussion
        self.key = rng.randrange(-5, 7)
        self.lead_ticks = rng.randrange(PPQ // 3, 2 * PPQ)  # the silence before beat 0
        self.bars = max(4, int(seconds * self.bpm / 60 / self.beats_per_bar))
        self.melody_program = rng.choice(MELODY)
        self.comp_program = rng.choice(COMP)
        self.bass_program = rng.choice(BASS)
        if self.percussion:
            self.comp_style = rng.choice(["block", "offbeat", "arp", "pad"])
            self.drums = rng.choice([DRUMS_ROCK, DRUMS_FOUR, DRUMS_LATIN, DRUMS_RIDE] +
                                    ([DRUMS_SHUFFLE] if self.swing > 0.5 else []))
        else:
            self.comp_style = rng.choice(["block", "alberti", "arp", "pad"] if self.beats_per_bar == 4
                                         else ["waltz", "arp", "block"])
            self.drums = None
        self.progression = rng.choice(PROGRESSIONS)

    def tick(self, beat, frac=0.0):
        """Tick of a position in beats; an off-beat eighth (frac 0.5) is swung."""
        if abs(frac - 0.5) < 1e-9:
            frac = self.swing
        return self.lead_ticks + int(round((beat + frac) * PPQ))

    def first_beat_seconds(self):
        return self.lead_ticks / PPQ * self.mpqn / 1e6

    def build(self):
        rng = self.rng
        tracks = [midi_file.Track() for _ in range(4)]
        meta = tracks[0]
        meta.tempo(0, self.mpqn)
        meta.time_signature(0, self.beats_per_bar, 2)
        mel, comp, bass = 0, 1, 2
        meta.program(0, mel, self.melody_program)
        meta.program(0, comp, self.comp_program)
        meta.program(0, bass, self.bass_program)
        eighth = PPQ // 2
        pitch = 60 + self.key + 12
        for bar in range(self.bars):
            degree = self.progression[bar % len(self.progression)]
            chord = triad(self.key, degree)
            root = chord[0] - 24
            b0 = bar * self.beats_per_bar
            for b in range(self.beats_per_bar):
                beat = b0 + b
                accent = 100 if b == 0 else 84
                # Bass: roots on the beats (fifths on weak beats now and then).
                if self.comp_style != "waltz" or b == 0:
                    key = root + (7 if b % 2 == 1 and rng.random() < 0.3 else 0)
                    tracks[2].note(self.tick(beat), int(PPQ * 0.8), bass, key, accent)
                style = self.comp_style
                if style == "block" or (style == "waltz" and b > 0):
                    for k in chord:
                        tracks[1].note(self.tick(beat), int(PPQ * 0.7), comp, k, accent - 18)
                elif style == "offbeat":
                    for k in chord:
                        tracks[1].note(self.tick(beat, 0.5), int(PPQ * 0.35), comp, k, 78)
                elif style == "alberti":
                    for i, k in enumerate([chord[0], chord[2], chord[1], chord[2]][b % 2 * 2:b % 2 * 2 + 2]):
                        tracks[1].note(self.tick(beat, 0.5 * i), eighth - 20, comp, k - 12, accent - 24 if i == 0 else 58)
                elif style == "arp":
                    seq = chord + [chord[0] + 12]
                    for i in range(2):
                        k = seq[(2 * b + i) % len(seq)]
                        tracks[1].note(self.tick(beat, 0.5 * i), eighth - 20, comp, k, accent - 22 if i == 0 else 60)
                elif style == "pad" and b == 0:
                    for k in chord:
                        tracks[1].note(self.tick(beat), PPQ * self.beats_per_bar - 30, comp, k, 70)
                # Melody: a random walk in the scale, quarters, eighths, halves and rests.
                shape = rng.random()
                if shape < 0.15:
                    continue
                steps = [0.0, 0.5] if shape < 0.55 else [0.0]
                for frac in steps:
                    pitch = self._walk(pitch)
                    length = (eighth if len(steps) == 2 else PPQ) - 30
                    tracks[0].note(self.tick(beat, frac), length, mel, pitch, accent - (14 if frac else 6))
            if self.drums is not None:
                self._drum_bar(tracks[3], b0)
        return midi_file.encode_file(tracks, PPQ)

    def _walk(self, pitch):
        lo, hi = 60 + self.key + 5, 60 + self.key + 24
        for _ in range(8):
            cand = pitch + self.rng.choice([-4, -3, -2, -1, 1, 2, 3, 4, 0])
            if lo <= cand <= hi and (cand - self.key) % 12 in MAJOR:
                return cand
        return 60 + self.key + 12

    def _drum_bar(self, t, b0):
        ch, n = 9, self.beats_per_bar
        short = 60
        for b in range(n):
            beat = b0 + b
            style = self.drums
            if style in (DRUMS_ROCK, DRUMS_SHUFFLE):
                if b % 2 == 0:
                    t.note(self.tick(beat), short, ch, KICK, 110)
                else:
                    t.note(self.tick(beat), short, ch, SNARE, 104)
                t.note(self.tick(beat), short, ch, HAT, 80)
                t.note(self.tick(beat, 0.5), short, ch, HAT, 60)
            elif style == DRUMS_FOUR:
                t.note(self.tick(beat), short, ch, KICK, 112)
                if b % 2 == 1:
                    t.note(self.tick(beat), short, ch, CLAP, 96)
                t.note(self.tick(beat, 0.5), short, ch, OPEN_HAT, 70)
            elif style == DRUMS_LATIN:
                if b % 2 == 0:
                    t.note(self.tick(beat), short, ch, KICK, 108)
                else:
                    t.note(self.tick(beat), short, ch, RIM, 96)
                t.note(self.tick(beat), short, ch, SHAKER, 74)
                t.note(self.tick(beat, 0.5), short, ch, SHAKER, 58)
            elif style == DRUMS_RIDE:
                t.note(self.tick(beat), short, ch, RIDE, 88)
                if b == 0:
                    t.note(self.tick(beat), short, ch, KICK, 104)
                if b == n - 1:
                    t.note(self.tick(beat), short, ch, SNARE, 92)

    def describe(self):
        return {
            "bpm": self.bpm, "first_beat": self.first_beat_seconds(), "percussion": self.percussion,
            "swing": self.swing, "beats_per_bar": self.beats_per_bar, "comp": self.comp_style,
            "drums": self.drums, "programs": [self.melody_program, self.comp_program, self.bass_program],
        }


def run(cmd):
    res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if res.returncode != 0:
        raise SystemExit("%s failed: %s" % (cmd[0], res.stderr.decode(errors="replace")))


def render(clip, name, out_dir):
    with tempfile.TemporaryDirectory() as work:
        mid = os.path.join(work, name + ".mid")
        with open(mid, "wb") as f:
            f.write(clip.build())
        raw = os.path.join(work, name + ".raw.wav")
        run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-O", "s32", "-F", raw, "-r", "44100", SOUNDFONT, mid])
        width, frames = audio_tools.read_wav(raw)
        pcm = audio_tools.normalise_to16(frames, width, -1.5)
        # FluidSynth leaves seconds of silence at the end: cut it, never the start.
        pcm = audio_tools.cut_with_fade(pcm, audio_tools.last_sound_s(pcm) + 0.05, 0.05)
        wav = os.path.join(work, name + ".wav")
        audio_tools.write_wav16(wav, pcm)
        run(["lame", "--silent", "-V4", "--noreplaygain", wav, os.path.join(out_dir, name + ".mp3")])
    entry = clip.describe()
    entry["file"] = name + ".mp3"
    return entry


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=len(TEMPI))
    ap.add_argument("--seconds", type=float, default=30)
    ap.add_argument("--long", type=float, default=0, help="also write long.mp3 of this many seconds")
    ap.add_argument("--jobs", type=int, default=3)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    rng = random.Random(args.seed)
    jobs = []
    for i in range(args.count):
        bpm = TEMPI[i % len(TEMPI)]
        if args.seed != 1:  # other seeds: the same spread, each tempo nudged
            bpm = min(200.0, max(60.0, bpm * rng.uniform(0.97, 1.03)))
        jobs.append((Clip(i, bpm, random.Random(rng.random()), args.seconds), "clip%02d" % i))
    if args.long > 0:
        jobs.append((Clip(0, 123, random.Random(args.seed * 7919), args.long, percussion=True), "long"))
    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        entries = list(pool.map(lambda job: render(job[0], job[1], args.out), jobs))
    clips = [e for e in entries if e["file"] != "long.mp3"]
    with open(os.path.join(args.out, "manifest.json"), "w") as f:
        json.dump({"seed": args.seed, "clips": clips,
                   "long": next((e for e in entries if e["file"] == "long.mp3"), None)}, f, indent=1)
    print("%d clips in %s" % (len(entries), args.out))


if __name__ == "__main__":
    main()
