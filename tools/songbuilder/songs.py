"""The songs: our own arrangements of public-domain melodies, written from the scores.

Each song lists its catalogue data and its sections. A section is a melody in note text
(arrange.py), and either chord text (turned into a beat-pulse accompaniment) or an explicit
accompaniment in note text. "melody_shift" moves the melody by semitones on top of the
section's "transpose". Composers all died more than a hundred years ago; the melodies follow
the original scores (first editions), the harmonies, forms and variations are ours.
"""

# ---------------------------------------------------------------- Minuet in G (Petzold, 1725)
_MINUET_A = """
D5:q G4:8 A4:8 B4:8 C5:8 | D5:q G4:q G4:q | E5:q C5:8 D5:8 E5:8 F#5:8 | G5:q G4:q G4:q |
C5:q D5:8 C5:8 B4:8 A4:8 | B4:q C5:8 B4:8 A4:8 G4:8 | F#4:q G4:8 A4:8 B4:8 G4:8 | A4:h. |
D5:q G4:8 A4:8 B4:8 C5:8 | D5:q G4:q G4:q | E5:q C5:8 D5:8 E5:8 F#5:8 | G5:q G4:q G4:q |
C5:q D5:8 C5:8 B4:8 A4:8 | B4:q C5:8 B4:8 A4:8 G4:8 | A4:q B4:8 A4:8 G4:8 F#4:8 | G4:h. |
"""
_MINUET_A_CHORDS = "G | G | C | G | C | G | D | D | G | G | C | G | C | G | D7 | G"
_MINUET_B = """
B5:q G5:8 A5:8 B5:8 G5:8 | A5:q D5:8 E5:8 F#5:8 D5:8 | G5:q E5:8 F#5:8 G5:8 D5:8 | C#5:q B4:8 C#5:8 A4:q |
A4:8 B4:8 C#5:8 D5:8 E5:8 F#5:8 | G5:q F#5:q E5:q | F#5:q A4:q C#5:q | D5:h. |
D5:q G4:8 F#4:8 G4:q | E5:q G4:8 F#4:8 G4:q | D5:q C5:q B4:q | A4:8 G4:8 F#4:8 G4:8 A4:q |
D4:8 E4:8 F#4:8 G4:8 A4:8 B4:8 | C5:q B4:q A4:q | B4:8 D5:8 G4:q F#4:q | G4:h. |
"""
_MINUET_B_CHORDS = "G | D | G | A | A7 | Em | A7 | D | G | C | G | D | D7 | Am | G:2 D7:1 | G"

MINUET = {
    "id": "minuet_in_g", "title": "Minuet in G", "composer": "Christian Petzold",
    "piece": "Minuet in G major, from the Notebook for Anna Magdalena Bach", "year": "1725",
    "bmp": 128, "beat_quarters": 1, "beats_per_bar": 3,
    "melody_program": 8, "acc_program": 12, "pattern": ["B", "C", "C"],
    "type": "OPEN", "diamonds": 0, "theme": 0, "package": True,
    "sections": [
        {"melody": "r:h.", "chords": "G"},
        {"melody": _MINUET_A, "chords": _MINUET_A_CHORDS},
        {"melody": _MINUET_A, "chords": _MINUET_A_CHORDS, "pattern": ["B", "A", "A"]},
        {"melody": _MINUET_B, "chords": _MINUET_B_CHORDS},
        {"melody": _MINUET_B, "chords": _MINUET_B_CHORDS, "pattern": ["B", "A", "A"]},
        {"melody": _MINUET_A, "chords": _MINUET_A_CHORDS},
    ],
}

# ------------------------------------------------- Ode to Joy (Beethoven, Symphony No. 9, 1824)
_ODE = """
F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | F#4:q. E4:8 E4:h |
F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | E4:q. D4:8 D4:h |
E4:q E4:q F#4:q D4:q | E4:q F#4:8 G4:8 F#4:q D4:q | E4:q F#4:8 G4:8 F#4:q E4:q | D4:q E4:q A3:h |
F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | E4:q. D4:8 D4:h |
E4:q E4:q F#4:q D4:q | E4:q F#4:8 G4:8 F#4:q D4:q | E4:q F#4:8 G4:8 F#4:q E4:q | D4:q E4:q A3:h |
F#4:q F#4:q G4:q A4:q | A4:q G4:q F#4:q E4:q | D4:q D4:q E4:q F#4:q | E4:q. D4:8 D4:h |
"""
_ODE_CHORDS = ("D | A | D | A | D | A | D | A:2 D:2 | A | A:2 D:2 | A:2 D:2 | D:2 A:2 | "
               "D | A | D | A:2 D:2 | A | A:2 D:2 | A:2 D:2 | D:2 A:2 | D | A | D | A:2 D:2")

ODE = {
    "id": "ode_to_joy", "title": "Ode to Joy", "composer": "Ludwig van Beethoven",
    "piece": "Symphony No. 9 in D minor, Op. 125, finale: the \"Freude\" theme", "year": "1824",
    "bmp": 100, "beat_quarters": 1, "beats_per_bar": 4,
    "melody_program": 0, "acc_program": 12, "pattern": ["B", "C", "F", "C"],
    "type": "OPEN", "diamonds": 0, "theme": 1, "package": True,
    "sections": [
        {"melody": "r:w | r:w", "chords": "D | A"},
        {"melody": _ODE, "chords": _ODE_CHORDS, "melody_shift": 12},
        {"melody": _ODE, "chords": _ODE_CHORDS, "melody_shift": 12, "pattern": ["BC", "A", "F", "A"]},
        {"melody": "r:w", "chords": "B7", "transpose": 0},
        {"melody": _ODE, "chords": _ODE_CHORDS, "melody_shift": 12, "transpose": 2},
        {"melody": "D4:w", "chords": "D", "melody_shift": 12, "transpose": 2},
    ],
}

# ------------------------------------------------------------ Fur Elise (Beethoven, WoO 59, 1810)
_ELISE_A = """
E5:16 D#5:16 E5:16 B4:16 D5:16 C5:16 | A4:8 r:16 C4:16 E4:16 A4:16 | B4:8 r:16 E4:16 G#4:16 B4:16 |
C5:8 r:16 E4:16 E5:16 D#5:16 | E5:16 D#5:16 E5:16 B4:16 D5:16 C5:16 | A4:8 r:16 C4:16 E4:16 A4:16 |
B4:8 r:16 E4:16 C5:16 B4:16 |
"""
_ELISE_A_LH = """
r:q. | A2:16 E3:16 A3:16 r:16 r:8 | E2:16 E3:16 G#3:16 r:16 r:8 | A2:16 E3:16 A3:16 r:16 r:8 | r:q. |
A2:16 E3:16 A3:16 r:16 r:8 | E2:16 E3:16 G#3:16 r:16 r:8 |
"""
_ELISE_END1 = "A4:8 r:8 E5:16 D#5:16"
_ELISE_END2 = "A4:8 r:16 B4:16 C5:16 D5:16"
_ELISE_END_LH = "A2:16 E3:16 A3:16 r:16 r:8"
_ELISE_B = """
E5:8. G4:16 F5:16 E5:16 | D5:8. F4:16 E5:16 D5:16 | C5:8. E4:16 D5:16 C5:16 | B4:8 r:16 E4:16 E5:16 r:16 |
r:16 E5:16 E6:16 r:16 r:16 D#5:16 | E5:16 r:16 r:16 D#5:16 E5:16 D#5:16 | E5:16 D#5:16 E5:16 D#5:16 E5:16 D#5:16 |
"""
_ELISE_B_LH = """
C3:16 G3:16 C4:16 r:16 r:8 | G2:16 G3:16 B3:16 r:16 r:8 | A2:16 E3:16 A3:16 r:16 r:8 | E2:16 E3:16 E4:16 r:16 r:8 |
r:q. | r:q. | r:q. |
"""

ELISE = {
    "id": "fur_elise", "title": "F\u00fcr Elise", "composer": "Ludwig van Beethoven",
    "piece": "Bagatelle in A minor, WoO 59 (\"F\u00fcr Elise\")", "year": "1810",
    "bmp": 100, "beat_quarters": 0.5, "beats_per_bar": 3,
    "melody_program": 0, "acc_program": 0, "pedal": True,
    "type": "LOCK", "diamonds": 150, "theme": 3, "package": False,
    "sections": [
        {"melody": "r:8 r:8 E5:16 D#5:16", "acc": _ELISE_END_LH, "fill": "A3"},
        {"melody": _ELISE_A + _ELISE_END1, "acc": _ELISE_A_LH + _ELISE_END_LH, "fill": "E3"},
        {"melody": _ELISE_A + _ELISE_END2, "acc": _ELISE_A_LH + _ELISE_END_LH, "fill": "E3"},
        {"melody": _ELISE_B, "acc": _ELISE_B_LH, "fill": "E3"},
        {"melody": _ELISE_A + _ELISE_END1, "acc": _ELISE_A_LH + _ELISE_END_LH, "fill": "E3"},
        {"melody": _ELISE_A + _ELISE_END2, "acc": _ELISE_A_LH + _ELISE_END_LH, "fill": "E3"},
        {"melody": _ELISE_B, "acc": _ELISE_B_LH, "fill": "E3"},
        {"melody": _ELISE_A + "A4:q.", "acc": _ELISE_A_LH + "A2+E3+A3+C4:q.", "fill": "E3"},
    ],
}

# ----------------------------- Twinkle variations ("Ah ! vous dirai-je, maman", Paris, 1761)
_TWINKLE = """
C4:q C4:q G4:q G4:q | A4:q A4:q G4:h | F4:q F4:q E4:q E4:q | D4:q D4:q C4:h |
G4:q G4:q F4:q F4:q | E4:q E4:q D4:h | G4:q G4:q F4:q F4:q | E4:q E4:q D4:h |
C4:q C4:q G4:q G4:q | A4:q A4:q G4:h | F4:q F4:q E4:q E4:q | D4:q D4:q C4:h |
"""
_TWINKLE_CHORDS = ("C | F:2 C:2 | F:2 C:2 | G7:2 C:2 | C:2 F:2 | C:2 G7:2 | C:2 F:2 | C:2 G7:2 | "
                   "C | F:2 C:2 | F:2 C:2 | G7:2 C:2")
# Our first variation: every quarter becomes the note and its upper neighbour in eighths,
# every half the note turned round its neighbours.
_TWINKLE_VAR = """
C4:8 D4:8 C4:8 D4:8 G4:8 A4:8 G4:8 A4:8 | A4:8 B4:8 A4:8 B4:8 G4:8 A4:8 G4:8 F4:8 |
F4:8 G4:8 F4:8 G4:8 E4:8 F4:8 E4:8 F4:8 | D4:8 E4:8 D4:8 E4:8 C4:8 D4:8 C4:8 B3:8 |
G4:8 A4:8 G4:8 A4:8 F4:8 G4:8 F4:8 G4:8 | E4:8 F4:8 E4:8 F4:8 D4:8 E4:8 D4:8 C4:8 |
G4:8 A4:8 G4:8 A4:8 F4:8 G4:8 F4:8 G4:8 | E4:8 F4:8 E4:8 F4:8 D4:8 E4:8 D4:8 C4:8 |
C4:8 D4:8 C4:8 D4:8 G4:8 A4:8 G4:8 A4:8 | A4:8 B4:8 A4:8 B4:8 G4:8 A4:8 G4:8 F4:8 |
F4:8 G4:8 F4:8 G4:8 E4:8 F4:8 E4:8 F4:8 | D4:8 E4:8 D4:8 E4:8 C4:h |
"""
# Our minor variation (in the manner of the eighth of the classical set): E and A flattened.
_TWINKLE_MINOR = """
C4:q C4:q G4:q G4:q | Ab4:q Ab4:q G4:h | F4:q F4:q Eb4:q Eb4:q | D4:q D4:q C4:h |
G4:q G4:q F4:q F4:q | Eb4:q Eb4:q D4:h | G4:q G4:q F4:q F4:q | Eb4:q Eb4:q D4:h |
C4:q C4:q G4:q G4:q | Ab4:q Ab4:q G4:h | F4:q F4:q Eb4:q Eb4:q | D4:q D4:q C4:h |
"""
_TWINKLE_MINOR_CHORDS = ("Cm | Fm:2 Cm:2 | Fm:2 Cm:2 | G7:2 Cm:2 | Cm:2 Fm:2 | Cm:2 G7:2 | Cm:2 Fm:2 | "
                         "Cm:2 G7:2 | Cm | Fm:2 Cm:2 | Fm:2 Cm:2 | G7:2 Cm:2")

TWINKLE = {
    "id": "twinkle_variations", "title": "Twinkle Variations", "composer": "Traditional (French)",
    "piece": "\"Ah ! vous dirai-je, maman\" (the tune of W. A. Mozart's variations K. 265, 1781-82)",
    "year": "1761",
    "bmp": 120, "beat_quarters": 1, "beats_per_bar": 4,
    "melody_program": 0, "acc_program": 108, "pattern": ["B", "C", "F", "C"],
    "acc_centres": (52, 64),
    "type": "VIDEO", "diamonds": 0, "theme": 4, "package": False,
    "sections": [
        {"melody": "r:w", "chords": "C"},
        {"melody": _TWINKLE, "chords": _TWINKLE_CHORDS, "melody_shift": 12},
        {"melody": _TWINKLE_VAR, "chords": _TWINKLE_CHORDS, "melody_shift": 12},
        {"melody": _TWINKLE_MINOR, "chords": _TWINKLE_MINOR_CHORDS, "melody_shift": 12},
        {"melody": _TWINKLE, "chords": _TWINKLE_CHORDS, "melody_shift": 24,
         "pattern": ["BC", "A", "F", "A"]},
        {"melody": "C4:w", "chords": "C", "melody_shift": 24},
    ],
}

# ------------------------------------------------ Lullaby (Brahms, Wiegenlied Op. 49 No. 4, 1868)
_LULLABY = """
G4:h E4:8 E4:8 | G4:h E4:8 G4:8 | C5:q B4:q. A4:8 | A4:q G4:q D4:8 E4:8 | F4:q D4:q D4:8 E4:8 |
F4:h D4:8 F4:8 | B4:8 A4:8 G4:q B4:q | C5:h C4:8 C4:8 | C5:h A4:8 F4:8 | G4:h E4:8 C4:8 |
F4:q G4:q A4:q | G4:h C4:8 C4:8 | C5:h A4:8 F4:8 | G4:h E4:8 C4:8 | F4:q E4:q D4:q |
"""
_LULLABY_CHORDS = "C | C | F:1 G7:2 | C | G7 | G7 | G7 | C | F | C | F:2 G7:1 | C | F | C | G7 | C"

LULLABY = {
    "id": "brahms_lullaby", "title": "Lullaby", "composer": "Johannes Brahms",
    "piece": "Wiegenlied, Op. 49 No. 4", "year": "1868",
    "bmp": 96, "beat_quarters": 1, "beats_per_bar": 3,
    "melody_program": 8, "acc_program": 108, "pattern": ["B", "C", "C"],
    "acc_centres": (52, 64),
    "type": "LOCK", "diamonds": 300, "theme": 6, "package": False,
    "sections": [
        {"melody": "r:h. | r:h E4:8 E4:8", "chords": "C | C"},
        {"melody": _LULLABY + "C4:h E4:8 E4:8", "chords": _LULLABY_CHORDS, "melody_shift": 12},
        {"melody": _LULLABY + "C4:h E4:8 E4:8", "chords": _LULLABY_CHORDS, "melody_shift": 12,
         "pattern": ["BC", "A", "A"]},
        {"melody": _LULLABY + "C4:h.", "chords": _LULLABY_CHORDS, "melody_shift": 12},
    ],
}

# ---------------------------------------- Jingle Bells (J. Pierpont, "One Horse Open Sleigh", 1857)
_JINGLE_VERSE = """
D4:q B4:q A4:q G4:q | D4:h. D4:8 D4:8 | D4:q B4:q A4:q G4:q | E4:w |
E4:q C5:q B4:q A4:q | F#4:w | D5:q D5:q C5:q A4:q | B4:w |
D4:q B4:q A4:q G4:q | D4:h. D4:8 D4:8 | D4:q B4:q A4:q G4:q | E4:h. E4:q |
E4:q C5:q B4:q A4:q | D5:q D5:q D5:q D5:q | E5:q D5:q C5:q A4:q | G4:h D5:h |
"""
_JINGLE_VERSE_CHORDS = "G | G | G | C | Am | D | D7 | G | G | G | G | C | Am | D7 | C:2 D7:2 | G:2 D7:2"
_JINGLE_CHORUS = """
B4:q B4:q B4:h | B4:q B4:q B4:h | B4:q D5:q G4:q. A4:8 | B4:w |
C5:q C5:q C5:q. C5:8 | C5:q B4:q B4:q B4:8 B4:8 | B4:q A4:q A4:q B4:q | A4:h D5:h |
B4:q B4:q B4:h | B4:q B4:q B4:h | B4:q D5:q G4:q. A4:8 | B4:w |
C5:q C5:q C5:q. C5:8 | C5:q B4:q B4:q B4:8 B4:8 | D5:q D5:q C5:q A4:q | G4:w |
"""
_JINGLE_CHORUS_CHORDS = "G | G | G | G | C | G | A7 | D7 | G | G | G | G | C | G | D7 | G"

JINGLE = {
    "id": "jingle_bells", "title": "Jingle Bells", "composer": "James Lord Pierpont",
    "piece": "\"One Horse Open Sleigh\" (the chorus as in the edition of 1859)", "year": "1857",
    "bmp": 125, "beat_quarters": 1, "beats_per_bar": 4,
    "melody_program": 13, "acc_program": 12, "pattern": ["B", "C", "F", "C"],
    "type": "HIDE", "diamonds": 0, "theme": 7, "package": False,
    "sections": [
        {"melody": "r:w | r:w", "chords": "G | D7"},
        {"melody": _JINGLE_VERSE, "chords": _JINGLE_VERSE_CHORDS, "melody_shift": 12},
        {"melody": _JINGLE_CHORUS, "chords": _JINGLE_CHORUS_CHORDS, "melody_shift": 12},
        {"melody": _JINGLE_VERSE, "chords": _JINGLE_VERSE_CHORDS, "melody_shift": 12,
         "pattern": ["BC", "A", "F", "A"]},
        {"melody": _JINGLE_CHORUS, "chords": _JINGLE_CHORUS_CHORDS, "melody_shift": 12},
        {"melody": _JINGLE_CHORUS, "chords": _JINGLE_CHORUS_CHORDS, "melody_shift": 12,
         "pattern": ["BC", "A", "F", "A"]},
    ],
}

# ------------------------------------------------- Frere Jacques (traditional French round, c. 1780)
_FRERE = [
    "C4:q D4:q E4:q C4:q", "C4:q D4:q E4:q C4:q", "E4:q F4:q G4:h", "E4:q F4:q G4:h",
    "G4:8 A4:8 G4:8 F4:8 E4:q C4:q", "G4:8 A4:8 G4:8 F4:8 E4:q C4:q", "C4:q G3:q C4:h", "C4:q G3:q C4:h",
]
_FRERE_ALL = " | ".join(_FRERE)
# The second voice enters two bars late, as the round is sung.
_FRERE_ROUND_FIRST = "r:w | r:w | " + " | ".join(_FRERE[:6])
_FRERE_ROUND = " | ".join(_FRERE[6:] + _FRERE[:6])
_FRERE_CHORDS = "C | C | C | C | C | C | C:2 G7:2 | C"

FRERE = {
    "id": "frere_jacques", "title": "Fr\u00e8re Jacques", "composer": "Traditional (French)",
    "piece": "\"Fr\u00e8re Jacques\" (round, first printed in Paris about 1780)", "year": "1780",
    "bmp": 120, "beat_quarters": 1, "beats_per_bar": 4,
    "melody_program": 0, "acc_program": 12, "pattern": ["B", "C", "F", "C"],
    "type": "LOCK", "diamonds": 200, "theme": 2, "package": False,
    "sections": [
        {"melody": "r:w", "chords": "C"},
        {"melody": _FRERE_ALL, "chords": _FRERE_CHORDS, "melody_shift": 12},
        {"melody": _FRERE_ALL, "melody2": _FRERE_ROUND_FIRST, "chords": _FRERE_CHORDS, "melody_shift": 12},
        {"melody": _FRERE_ALL, "melody2": _FRERE_ROUND, "chords": _FRERE_CHORDS, "melody_shift": 12,
         "pattern": ["BC", "A", "F", "A"]},
        {"melody": _FRERE_ALL, "melody2": _FRERE_ROUND, "chords": _FRERE_CHORDS, "melody_shift": 12,
         "melody2_shift": 12, "transpose": 2},
        {"melody": _FRERE_ALL, "melody2": _FRERE_ROUND, "chords": _FRERE_CHORDS, "melody_shift": 12,
         "melody2_shift": 12, "transpose": 2, "pattern": ["BC", "A", "F", "A"]},
        {"melody": _FRERE_ALL, "melody2": _FRERE_ROUND, "chords": _FRERE_CHORDS, "melody_shift": 24,
         "melody2_shift": 12, "transpose": 0},
        {"melody": "C4:w", "chords": "C", "melody_shift": 12},
    ],
}

# ------------------------------------------- Amazing Grace (the tune "New Britain", Virginia Harmony, 1831)
_GRACE = """
G4:h B4:8 G4:8 | B4:h A4:q | G4:h E4:q | D4:h D4:q | G4:h B4:8 G4:8 | B4:h A4:q | D5:h. | D5:h B4:q |
D5:h B4:8 G4:8 | B4:h A4:q | G4:h E4:q | D4:h D4:q | G4:h B4:8 G4:8 | B4:h A4:q | G4:h. |
"""
_GRACE_CHORDS = ("G | G:2 D7:1 | C | G | G | G:2 D7:1 | D | D:2 D7:1 | G | G:2 D7:1 | C | G | Em | "
                 "D7 | G | G")

GRACE = {
    "id": "amazing_grace", "title": "Amazing Grace", "composer": "Traditional (American)",
    "piece": "the hymn tune \"New Britain\", as printed in Virginia Harmony", "year": "1831",
    "bmp": 96, "beat_quarters": 1, "beats_per_bar": 3,
    "melody_program": 0, "acc_program": 12, "pattern": ["B", "C", "C"],
    "type": "VIDEO", "diamonds": 0, "theme": 5, "package": False,
    "sections": [
        {"melody": "r:h. | r:h D4:q", "chords": "G | G"},
        {"melody": _GRACE + "G4:h D4:q", "chords": _GRACE_CHORDS, "melody_shift": 12},
        {"melody": _GRACE + "G4:h D4:q", "chords": _GRACE_CHORDS, "melody_shift": 12,
         "pattern": ["B", "A", "A"]},
        {"melody": _GRACE + "G4:h D4:q", "chords": _GRACE_CHORDS, "melody_shift": 12, "transpose": 0,
         "pattern": ["BC", "A", "A"]},
        {"melody": _GRACE + "G4:h.", "chords": _GRACE_CHORDS, "melody_shift": 12},
    ],
}

# Catalogue order: the first OPEN song is the default current song (and the tutorial run).
SONGS = [MINUET, ODE, ELISE, TWINKLE, FRERE, LULLABY, GRACE, JINGLE]
