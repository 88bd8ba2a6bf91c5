#!/usr/bin/env python3
"""Song builder: renders our arrangements (songs.py) to MP3 audio and encrypted note files,
and writes the song catalogues. Rebuilding gives byte-identical files; --check proves it.

Deliberately not here: the game's own timing code. The timing rules below are restated from
the track builder so the charts land on the music; tests/songs checks them on the real files.

CHART TIMING (why every chart note is one beat late)
  jumpTime = 60 / bmp (the catalogue's bmp). The track builder thins notes closer than
  0.6 x jumpTime to the previous kept note, takes firstJumpTime g = note1 - note0, inserts a
  lead-in note at note0 - g (when that is > 0), and starts the music at
  delayTime = (first note after the lead-in) - jumpTime. The ball stands on tile 0 when the
  music starts and every hop lasts exactly the gap between two consecutive notes, so the ball
  lands on tile s when the music is at note[s] - jumpTime. A chart note for an audio onset at
  time T therefore has timeAppear = T + jumpTime.
  Our layout: two silent beats, then the first onset T0 = 2 beats (the catalogue's
  startTime). The first two Easy notes are the first and third beat, so g = 2 beats, the
  lead-in note sits at T0 + 1 beat - 2 beats = 1 beat and delayTime = 0: the music starts at
  its very beginning, the ball waits on the lead-in tile for two beats and lands on tile 1 at
  T0. Tempo mode (no note file) starts at startTime - jumpTime = 1 beat and lands on every beat
  from T0 on, which also meets an onset because the accompaniment plays every beat.
  Thinning: Easy (and SuperEasy, Normal) notes are at least one whole beat apart, so none is
  ever thinned. Advanced and SuperHard have half and quarter beat gaps; they would be thinned
  if the game ever played them (it plays Easy).
  End: the track builder appends filler notes every g after the last note while they fit in
  the music length, and fillers land where the music has nothing. We cut (and fade) the audio
  just before last note + g, so no filler is ever added.
  Endless laps: the wrap restarts the music at delayTime and hops g to tile 0 of the next lap,
  so every later landing is g (two beats) after its onset; Easy notes sit on whole beats and
  every beat has an attack, so the laps still land on the beat.
  Latency: FluidSynth attacks start a few ms after their MIDI time (block boundaries, attack
  shape). We measure it with the same onset detector as the test (song_onsets, built from
  onset_detector.cpp) and add the per-song median to every chart time and to startTime.

Usage: build_songs.py --notebin PATH --onsets PATH [--check] [--only ID] [--keep DIR]
"""

import argparse
import hashlib
import json
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import unicodedata
from fractions import Fraction as F

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import arrange  # noqa: E402
import audio_tools  # noqa: E402
import midi_file  # noqa: E402
from songs import SONGS  # noqa: E402

REPO = os.path.abspath(os.path.join(HERE, "..", ".."))
SOUNDFONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
PPQ = 480
PRE_ROLL_BEATS = 2
FIRST_GAP_BEATS = 2          # g: the gap between the first two Easy notes
CHART_NOTE_MS = 30           # held 30 ticks (ms): short notes (86 ticks or fewer)
DIFFICULTY_RANGES = [(60, 64), (72, 76), (84, 88), (96, 102), (120, 124)]
DIFFICULTY_NAMES = ["SuperEasy", "Easy", "Normal", "Advanced", "SuperHard"]
MAX_RESIDUAL_MS = 8.0        # the builder refuses a song whose Easy onsets stray this far


class BuildError(Exception):
    pass


def run(cmd):
    try:
        res = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    except OSError as e:
        raise BuildError("cannot run %s: %s" % (cmd[0], e))
    if res.returncode != 0:
        raise BuildError("%s failed (%d): %s" % (cmd[0], res.returncode, res.stderr.decode(errors="replace")))
    return res.stdout


# ------------------------------------------------------------------------------ arrangement
def arrange_song(song):
    """Melody and accompaniment as absolute events in quarters, plus per-section beat ranges."""
    bq = F(song["beat_quarters"]).limit_denominator()
    bpb = song["beats_per_bar"]
    melody, acc = [], []
    ranges = []
    t = F(PRE_ROLL_BEATS) * bq
    sections = song["sections"]
    for i, sec in enumerate(sections):
        tr = sec.get("transpose", 0)
        mel, mlen = arrange.parse_notes(sec["melody"], tr + sec.get("melody_shift", 0))
        if "chords" in sec:
            bars = arrange.parse_chords(sec["chords"], bpb, tr)
            centres = song.get("acc_centres", (45, 57))
            ev, vel = arrange.accompaniment(bars, sec.get("pattern", song.get("pattern")), bpb, bq,
                                            centres[0], centres[1],
                                            final_bar_chord=(i == len(sections) - 1))
            alen = len(bars) * bpb * bq
        else:
            ev, alen = arrange.parse_notes(sec["acc"], tr)
            vel = [74] * len(ev)
        if mlen != alen or mlen % (bpb * bq) != 0:
            raise BuildError("%s section %d: melody %s and accompaniment %s quarters differ or are "
                             "not whole bars" % (song["id"], i, mlen, alen))
        if "melody2" in sec:   # a second voice on the melody instrument (a round's entry)
            mel2, mlen2 = arrange.parse_notes(sec["melody2"], tr + sec.get("melody2_shift", 0))
            if mlen2 != mlen:
                raise BuildError("%s section %d: the two voices differ in length" % (song["id"], i))
            mel = mel + mel2
        for start, keys, d in mel:
            melody.append((t + start, keys, d))
        for (start, keys, d), v in zip(ev, vel):
            acc.append((t + start, keys, d, v))
        ranges.append((t / bq, (t + mlen) / bq, sec))
        t += mlen
    return melody, acc, ranges, t


def beat_of(quarters, bq):
    return quarters / bq


def fill_pulse(song, melody, acc, ranges):
    """Adds a soft note on every whole beat between the first and the last onset that has no
    attack yet, so tempo mode and endless laps always land on one."""
    bq = F(song["beat_quarters"]).limit_denominator()
    onset_beats = {beat_of(m[0], bq) for m in melody} | {beat_of(a[0], bq) for a in acc}
    first, last = min(onset_beats), max(onset_beats)
    b = first
    while b <= last:
        if b not in onset_beats:
            sec = [r for r in ranges if r[0] <= b < r[1]][0][2]
            key = arrange.pitch(sec.get("fill", "C3")) + sec.get("transpose", 0)
            acc.append((b * bq, [key], bq, 56))
        b += 1


# ------------------------------------------------------------------------------ audio MIDI
def audio_midi(song, melody, acc, total_quarters):
    mpqn = F(60 * 10 ** 6) / song["bmp"] / F(song["beat_quarters"]).limit_denominator()
    if mpqn.denominator != 1:
        raise BuildError("%s: bmp %s gives a fractional tempo" % (song["id"], song["bmp"]))
    conductor = midi_file.Track()
    conductor.name(0, song["id"])
    conductor.tempo(0, int(mpqn))
    den = 2 if song["beat_quarters"] == 1 else 3
    conductor.time_signature(0, song["beats_per_bar"], den)
    mt, at = midi_file.Track(), midi_file.Track()
    for tr, ch, prog, vol in ((mt, 0, song["melody_program"], 112), (at, 1, song["acc_program"], 104)):
        tr.program(0, ch, prog)
        tr.control(0, ch, 7, vol)
        tr.control(0, ch, 10, 64)
        tr.control(0, ch, 91, 24)   # a little reverb: the tail, not the attack
        tr.control(0, ch, 93, 0)
    bar_q = song["beats_per_bar"] * F(song["beat_quarters"]).limit_denominator()
    for start, keys, d in melody:
        tick = int(start * PPQ)
        length = max(30, int(d * PPQ * F(19, 20)))
        on_bar = (start - PRE_ROLL_BEATS * F(song["beat_quarters"]).limit_denominator()) % bar_q == 0
        for k in keys:
            mt.note(tick, length, 0, k, 100 if on_bar else 90)
    for start, keys, d, v in acc:
        tick = int(start * PPQ)
        for k in keys:
            at.note(tick, max(30, int(d * PPQ) - 10), 1, k, v)
    if song.get("pedal"):
        q = PRE_ROLL_BEATS * F(song["beat_quarters"]).limit_denominator()
        while q < total_quarters:
            for tr, ch in ((mt, 0), (at, 1)):
                tr.control(int(q * PPQ) + 2, ch, 64, 127)
                tr.control(int((q + bar_q) * PPQ) - 2, ch, 64, 0)
            q += bar_q
    return midi_file.encode_file([conductor, mt, at], PPQ), mpqn


# ------------------------------------------------------------------------------ charts
def greedy(points, min_gap, keep=()):
    """Adds points (sorted) to keep when at least min_gap from every chosen point."""
    chosen = sorted(set(keep))
    import bisect
    for p in sorted(points):
        i = bisect.bisect_left(chosen, p)
        ok = all(abs(chosen[j] - p) >= min_gap for j in (i - 1, i) if 0 <= j < len(chosen))
        if ok:
            chosen.insert(i, p)
    return chosen


def charts(song, melody, acc):
    """Onset positions in beats for the five difficulties, easiest first."""
    bq = F(song["beat_quarters"]).limit_denominator()
    mel = sorted({beat_of(m[0], bq) for m in melody})
    allon = sorted(set(mel) | {beat_of(a[0], bq) for a in acc})
    first, last = allon[0], allon[-1]
    if first != PRE_ROLL_BEATS:
        raise BuildError("%s: the first onset must be on beat %d" % (song["id"], PRE_ROLL_BEATS))
    whole = [b for b in allon if b.denominator == 1]
    easy = {first, first + FIRST_GAP_BEATS, last}
    easy |= {m for m in mel if m.denominator == 1 and m > first + FIRST_GAP_BEATS}
    easy = sorted(easy)
    filled = [easy[0]]
    for p in easy[1:]:
        while p - filled[-1] > 2:
            filled.append(filled[-1] + 2)
        filled.append(p)
    easy = filled
    super_easy = greedy(easy, 2, keep=[])
    normal = sorted(set(easy) | set(whole))
    advanced = greedy([m for m in mel if (m * 2).denominator == 1], F(1, 2), keep=normal)
    super_hard = greedy(allon, F(1, 4), keep=advanced)
    levels = [super_easy, easy, normal, advanced, super_hard]
    bpb = song["beats_per_bar"]
    # SuperHard doubles every bar's first note (a two-note chord), so it is always the densest.
    downbeats = [b for b in super_hard if (b - first) % bpb == 0]
    counts = [len(lv) for lv in levels]
    counts[4] += len(downbeats)
    for a, b in zip(counts, counts[1:]):
        if not a < b:
            raise BuildError("%s: difficulties are not strictly denser: %s" % (song["id"], counts))
    for name, lv in zip(DIFFICULTY_NAMES[:3], levels[:3]):
        gaps = [y - x for x, y in zip(lv, lv[1:])]
        if min(gaps) < 1:
            raise BuildError("%s: %s has a gap under one beat" % (song["id"], name))
    return levels, downbeats, mel


def chart_midi(song, levels, downbeats, melody, lat_ms):
    beat_s = F(60, song["bmp"])
    bq = F(song["beat_quarters"]).limit_denominator()
    pitch_at = {}
    for start, keys, _ in melody:
        pitch_at.setdefault(beat_of(start, bq), max(keys))
    conductor = midi_file.Track()
    conductor.name(0, song["id"] + " chart")
    conductor.tempo(0, 1000000)      # with 1000 ticks per quarter, one tick is one millisecond
    notes = midi_file.Track()
    times = []
    for level, (lo, hi) in enumerate(DIFFICULTY_RANGES):
        size = hi - lo + 1
        ms_list = []
        for p in levels[level]:
            ms = int(round((p + 1) * beat_s * 1000)) + lat_ms   # onset + one beat
            key = lo + pitch_at.get(p, lo + int(p)) % size
            notes.note(ms, CHART_NOTE_MS, 0, key, 100)
            if level == 4 and p in downbeats:
                notes.note(ms, CHART_NOTE_MS, 0, lo + (key - lo + 2) % size, 100)
                ms_list.append(ms)
            ms_list.append(ms)
        times.append(ms_list)
    return midi_file.encode_file([conductor, notes], 1000), times


# ------------------------------------------------------------------------------ one song
PREVIEW_S = 20.0


def song_preview_start(song):
    """Beat where the first section after the intro begins."""
    bq = F(song["beat_quarters"]).limit_denominator()
    first = song["sections"][0]
    _, length = arrange.parse_notes(first["melody"])
    return PRE_ROLL_BEATS + length / bq

def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def ascii_tag(text):
    """ID3 text in plain ASCII, so the tag bytes never depend on the shell's locale."""
    plain = unicodedata.normalize("NFKD", text)
    return "".join(c for c in plain if not unicodedata.combining(c)).encode("ascii", "replace").decode()


def build_song(song, notebin, onsets_tool, work):
    sid = song["id"]
    beat_s = F(60, song["bmp"])
    melody, acc, ranges, total_q = arrange_song(song)
    fill_pulse(song, melody, acc, ranges)
    levels, downbeats, mel = charts(song, melody, acc)
    mid, _ = audio_midi(song, melody, acc, total_q)
    mid_path = os.path.join(work, sid + ".mid")
    with open(mid_path, "wb") as f:
        f.write(mid)
    raw = os.path.join(work, sid + ".raw.wav")
    run(["fluidsynth", "-ni", "-q", "-g", "0.5", "-O", "s32", "-F", raw, "-r", "44100", SOUNDFONT, mid_path])
    width, frames = audio_tools.read_wav(raw)
    pcm = audio_tools.normalise_to16(frames, width, -1.5)
    full_wav = os.path.join(work, sid + ".full.wav")
    audio_tools.write_wav16(full_wav, pcm)
    detected = [float(x) for x in run([onsets_tool, full_wav]).split()]

    easy = levels[1]
    diffs = []
    for p in easy:
        d = audio_tools.signed_nearest(detected, float(p * beat_s))
        if d is None or abs(d) > 0.02:
            raise BuildError("%s: no onset found near Easy beat %s" % (sid, p))
        diffs.append(d * 1000)
    lat_ms = int(round(statistics.median(diffs)))
    residual = [abs(d - lat_ms) for d in diffs]
    if max(residual) > MAX_RESIDUAL_MS:
        raise BuildError("%s: Easy onsets stray %.1f ms from the median latency" % (sid, max(residual)))

    # Cut just before last note + g so the track builder adds no filler (see the top).
    last_beat = levels[1][-1]
    cut_s = float((last_beat + 1 + FIRST_GAP_BEATS) * beat_s) + lat_ms / 1000.0 - 0.05
    end_s = min(cut_s, audio_tools.last_sound_s(pcm) + 0.01)
    fade_s = min(1.2, 1.5 * float(beat_s))
    pcm = audio_tools.cut_with_fade(pcm, end_s, fade_s)
    wav = os.path.join(work, sid + ".wav")
    audio_tools.write_wav16(wav, pcm)
    mp3 = os.path.join(work, sid + ".mp3")
    run(["lame", "--silent", "-V4", "--noreplaygain", "--id3v2-only",
         "--tt", ascii_tag(song["title"]), "--ta", ascii_tag(song["composer"]),
         "--tl", "Pondjump", "--ty", song["year"], "--tc", "Arrangement for Pondjump",
         wav, mp3])

    chart, times = chart_midi(song, levels, downbeats, melody, lat_ms)
    chart_path = os.path.join(work, sid + ".chart.mid")
    with open(chart_path, "wb") as f:
        f.write(chart)
    binp = os.path.join(work, sid + ".bin")
    if os.path.exists(binp):
        os.remove(binp)
    run([notebin, "encrypt", chart_path, binp])
    check_with_notebin(notebin, binp, times, sid)

    n_samples = len(pcm) // 4
    length_s = n_samples / 44100.0
    start_time = round((PRE_ROLL_BEATS * float(beat_s)) + lat_ms / 1000.0, 3)
    easy_times = [f32(ms * f32(0.001)) for ms in times[1]]
    lap_check(easy_times, f32(60.0 / song["bmp"]), length_s, sid)
    # Preview for the song list: from the first melody section, faded at both ends.
    preview_start = float(song_preview_start(song) * beat_s)
    preview_wav = os.path.join(work, sid + ".preview.wav")
    audio_tools.write_wav16(preview_wav, audio_tools.excerpt(pcm, preview_start, PREVIEW_S, 0.3, 1.5))
    preview_mp3 = os.path.join(work, sid + ".preview.mp3")
    run(["lame", "--silent", "-V6", "--noreplaygain", "--id3v2-only",
         "--tt", ascii_tag(song["title"]) + " (preview)", "--ta", ascii_tag(song["composer"]),
         "--tl", "Pondjump", "--ty", song["year"], "--tc", "Arrangement for Pondjump",
         preview_wav, preview_mp3])
    with open(preview_mp3, "rb") as f:
        preview_bytes = f.read()
    with open(mp3, "rb") as f:
        mp3_bytes = f.read()
    with open(binp, "rb") as f:
        bin_bytes = f.read()
    stats = {
        "id": sid, "length_s": length_s, "latency_ms": lat_ms,
        "easy_residual_median_ms": statistics.median(residual), "easy_residual_max_ms": max(residual),
        "counts": [len(t) for t in times], "mp3_bytes": len(mp3_bytes), "bin_bytes": len(bin_bytes),
        "startTime": start_time, "preview_bytes": len(preview_bytes),
    }
    return mp3_bytes, bin_bytes, preview_bytes, stats


def check_with_notebin(notebin, binp, times, sid):
    """The game's own reader must give back exactly our chart, difficulty by difficulty."""
    out = run([notebin, "dump", binp]).decode()
    got = {}
    current = None
    for line in out.splitlines():
        parts = line.split()
        if parts and parts[0] == "difficulty":
            current = int(parts[1])
            got[current] = []
        elif parts and parts[0] == "note":
            got[current].append(float(parts[2]))
    for level, ms_list in enumerate(times):
        want = sorted(ms / 1000.0 for ms in ms_list)
        have = sorted(got.get(level, []))
        if len(want) != len(have) or any(abs(a - b) > 1e-4 for a, b in zip(want, have)):
            raise BuildError("%s: notebin dump of %s differs from the chart" % (sid, DIFFICULTY_NAMES[level]))


def lap_check(notes, jump, length_s, sid):
    """The track builder's preparation of the Easy list (float, as the game computes it)."""
    kept, prev = [], f32(0.0)
    for t in notes:
        if prev > 0 and f32(t - prev) < f32(f32(0.6) * jump):
            continue
        kept.append(t)
        prev = t
    if len(kept) != len(notes):
        raise BuildError("%s: the track builder would thin %d Easy notes" % (sid, len(notes) - len(kept)))
    g = f32(kept[1] - kept[0])
    if not f32(kept[0] - g) > 0:
        raise BuildError("%s: no lead-in note would be inserted" % sid)
    if f32(kept[-1] + g) <= f32(length_s):
        raise BuildError("%s: the track builder would append filler notes" % sid)
    delay = f32(f32(kept[0] - g) - jump)
    if delay < 0:
        raise BuildError("%s: the music would start before its beginning" % sid)


# ------------------------------------------------------------------------------ catalogue
def catalogue(stats_by_id):
    entries = []
    for song in SONGS:
        st = stats_by_id[song["id"]]
        entries.append({
            "path": song["id"] + ".mp3", "pathServer": "", "name": song["title"],
            "bmp": float(song["bmp"]), "startTime": st["startTime"], "diamonds": song["diamonds"],
            "type": song["type"], "version": 1, "tags": "", "theme": song["theme"],
        })
    return (json.dumps(entries, indent=2, ensure_ascii=True) + "\n").encode()


def outputs(notebin, onsets_tool, work, only=None):
    files = {}
    stats = {}
    for song in SONGS:
        if only and song["id"] != only:
            continue
        mp3, binb, preview, st = build_song(song, notebin, onsets_tool, work)
        folder = "assets/package" if song["package"] else "assets/remote"
        files[folder + "/" + song["id"] + ".mp3"] = mp3
        files[folder + "/" + song["id"] + ".bin"] = binb
        # Previews are fetched as "Preview/" + the song's path from the remote store.
        files["assets/remote/Preview/" + song["id"] + ".mp3"] = preview
        stats[song["id"]] = st
        print("%-20s %6.1f s  latency %d ms  Easy residual median %.2f max %.2f ms  notes %s  mp3 %d  bin %d  preview %d"
              % (song["id"], st["length_s"], st["latency_ms"], st["easy_residual_median_ms"],
                 st["easy_residual_max_ms"], st["counts"], st["mp3_bytes"], st["bin_bytes"], st["preview_bytes"]), flush=True)
    if not only:
        cat = catalogue(stats)
        files["assets/remote/songconfig.json"] = cat
        files["assets/package/Sound/songconfig.txt"] = cat
    return files


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--notebin", required=True, help="path of the notebin tool")
    ap.add_argument("--onsets", required=True, help="path of the song_onsets tool")
    ap.add_argument("--check", action="store_true", help="rebuild into a temp dir and compare")
    ap.add_argument("--only", help="build one song (no catalogue, nothing written)")
    ap.add_argument("--keep", help="keep intermediate files (MIDI, WAV) in this folder")
    args = ap.parse_args()
    notebin = os.path.abspath(args.notebin)
    onsets_tool = os.path.abspath(args.onsets)
    try:
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            files = outputs(notebin, onsets_tool, args.keep, args.only)
        else:
            with tempfile.TemporaryDirectory(prefix="songbuilder-") as work:
                files = outputs(notebin, onsets_tool, work, args.only)
    except BuildError as e:
        print("build_songs: " + str(e), file=sys.stderr)
        return 1
    if args.only:
        return 0
    if args.check:
        bad = 0
        for rel, data in sorted(files.items()):
            path = os.path.join(REPO, rel)
            have = open(path, "rb").read() if os.path.exists(path) else None
            same = have == data
            print("%s %s %s" % ("same" if same else "DIFFERS", hashlib.sha256(data).hexdigest()[:16], rel))
            bad += 0 if same else 1
        print("check: %d of %d files differ" % (bad, len(files)))
        return 1 if bad else 0
    for rel, data in sorted(files.items()):
        path = os.path.join(REPO, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("wrote %s (%d bytes, sha256 %s)" % (rel, len(data), hashlib.sha256(data).hexdigest()[:16]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
