"""PCM helpers of the song builder: WAV in/out, level, tail cut and fade, nearest-onset look-up.

Deliberately no onset detection here: that is song_onsets (onset_detector.cpp), the same code
the chart-timing tests use. Uses audioop for speed (stdlib; Python < 3.13).
"""

import wave
import warnings

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

RATE = 44100


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getframerate() != RATE or w.getnchannels() != 2:
            raise ValueError("%s: expected 44100 Hz stereo" % path)
        return w.getsampwidth(), w.readframes(w.getnframes())


def write_wav16(path, frames16):
    with wave.open(path, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames16)


def normalise_to16(frames, width, peak_dbfs=-1.0):
    """Scale so the loudest sample sits at peak_dbfs, then convert to 16 bit (no dither)."""
    peak = audioop.max(frames, width)
    if peak == 0:
        raise ValueError("silent render")
    full = float(2 ** (8 * width - 1) - 1)
    gain = full * (10.0 ** (peak_dbfs / 20.0)) / peak
    return audioop.lin2lin(audioop.mul(frames, width, gain), width, 2)


def cut_with_fade(frames16, end_s, fade_s):
    """Keep [0, end_s) and fade the last fade_s seconds to silence (linear, in 1 ms steps)."""
    end = int(round(end_s * RATE))
    out = bytearray(frames16[: end * 4])
    fade_len = int(round(fade_s * RATE))
    start = max(0, end - fade_len)
    step = 44
    pos = start
    while pos < end:
        n = min(step, end - pos)
        g = (end - pos - n / 2.0) / float(end - start)
        chunk = audioop.mul(bytes(out[pos * 4:(pos + n) * 4]), 2, max(0.0, g))
        out[pos * 4:(pos + n) * 4] = chunk
        pos += n
    return bytes(out)


def excerpt(frames16, start_s, length_s, fade_in_s, fade_out_s):
    """length_s seconds from start_s, faded in and out (for the song list's previews)."""
    a = int(round(start_s * RATE))
    clip = frames16[a * 4:(a + int(round(length_s * RATE))) * 4]
    clip = cut_with_fade(clip, len(clip) / 4.0 / RATE, fade_out_s)
    out = bytearray(clip)
    n_in = int(round(fade_in_s * RATE))
    pos = 0
    while pos < n_in:
        n = min(44, n_in - pos)
        g = (pos + n / 2.0) / float(n_in)
        out[pos * 4:(pos + n) * 4] = audioop.mul(bytes(out[pos * 4:(pos + n) * 4]), 2, g)
        pos += n
    return bytes(out)


def last_sound_s(frames16, threshold=8):
    """Time just after the last sample louder than threshold (16-bit units)."""
    n = len(frames16) // 4
    block = 441
    i = n
    while i > 0:
        a = max(0, i - block)
        if audioop.max(frames16[a * 4:i * 4], 2) > threshold:
            return i / float(RATE)
        i = a
    return 0.0


def nearest(sorted_times, t):
    """Distance from t to the nearest value of sorted_times."""
    import bisect
    i = bisect.bisect_left(sorted_times, t)
    best = float("inf")
    for j in (i - 1, i):
        if 0 <= j < len(sorted_times):
            best = min(best, abs(sorted_times[j] - t))
    return best


def signed_nearest(sorted_times, t):
    import bisect
    i = bisect.bisect_left(sorted_times, t)
    best = None
    for j in (i - 1, i):
        if 0 <= j < len(sorted_times):
            d = sorted_times[j] - t
            if best is None or abs(d) < abs(best):
                best = d
    return best
