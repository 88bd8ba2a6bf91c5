"""Standard MIDI File writer for the song builder: format 1, note and control events only.

Writes byte-identical files for identical input (events are sorted with a total order), so
rebuilt charts and audio renders never differ. Deliberately no reader: the game's own content
library reads the chart back in the tests.
"""

import struct


def _var_int(value):
    """MIDI variable-length quantity, most significant group first."""
    if value < 0 or value > 0x0FFFFFFF:
        raise ValueError("delta time out of range: %d" % value)
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append((value & 0x7F) | 0x80)
        value >>= 7
    return bytes(reversed(out))


class Track:
    """One track: events as (tick, order, bytes). order keeps note-offs before note-ons at a tick."""

    def __init__(self):
        self.events = []

    def meta(self, tick, kind, payload):
        if len(payload) > 127:
            raise ValueError("meta payload too long for a one-byte length")
        self.events.append((tick, 0, bytes([0xFF, kind, len(payload)]) + payload))

    def tempo(self, tick, mpqn):
        self.meta(tick, 0x51, struct.pack(">I", mpqn)[1:])

    def time_signature(self, tick, numerator, denominator_pow2):
        self.meta(tick, 0x58, bytes([numerator, denominator_pow2, 24, 8]))

    def name(self, tick, text):
        self.meta(tick, 0x03, text.encode("ascii"))

    def program(self, tick, channel, program):
        self.events.append((tick, 1, bytes([0xC0 | channel, program])))

    def control(self, tick, channel, controller, value):
        self.events.append((tick, 1, bytes([0xB0 | channel, controller, value])))

    def note(self, tick, length, channel, key, velocity):
        if not (0 <= key <= 127 and 1 <= velocity <= 127 and length > 0):
            raise ValueError("bad note %r" % ((tick, length, channel, key, velocity),))
        self.events.append((tick, 3, bytes([0x90 | channel, key, velocity])))
        self.events.append((tick + length, 2, bytes([0x80 | channel, key, 0])))

    def encode(self):
        data = bytearray()
        last = 0
        for tick, _, raw in sorted(self.events):
            data += _var_int(tick - last) + raw
            last = tick
        data += _var_int(0) + bytes([0xFF, 0x2F, 0x00])
        return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def encode_file(tracks, ticks_per_quarter):
    if not (0 < ticks_per_quarter < 0x8000):
        raise ValueError("ticks per quarter note out of range")
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), ticks_per_quarter)
    return header + b"".join(t.encode() for t in tracks)
