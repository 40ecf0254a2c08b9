#!/usr/bin/env python3
"""Checks the speaker output that SDL's disk audio driver wrote for a game
that removed three rows with one piece: the 100 Hz row tone three times, then
the triple-bonus tune C F C D C E of octave 4 as quarter notes at 244 a minute.

The file holds raw 48 kHz mono signed 16-bit little-endian samples. Each
stretch of sound is found from its sign changes: a stretch ends where the
signal falls silent or its half-period changes, and its pitch is the number
of half-periods over their span."""

import struct
import sys

RATE = 48000
TICK = 1 / 18.2
QUARTER = 60 / 244
TUNE = [1047, 1397, 1047, 1175, 1047, 1319]


def read_samples(path):
    data = open(path, "rb").read()
    return struct.unpack("<%dh" % (len(data) // 2), data[: len(data) // 2 * 2])


def sign_changes(samples):
    """Each sign change, and whether a sound ended since the last one: every
    sound of the synthesiser fades in and out, so a fall from full level to
    a quarter of it (or to silence) is the end of one, even when the next
    follows without a gap."""
    peak = max(abs(s) for s in samples) if samples else 0
    changes, sign, loud, ended = [], 0, False, False
    for i, s in enumerate(samples):
        if abs(s) >= 0.9 * peak:
            loud = True
        elif loud and abs(s) < 0.25 * peak:
            loud, ended = False, True
        if s == 0:
            continue
        now = 1 if s > 0 else -1
        if sign and now != sign:
            changes.append((i, ended))
            ended = False
        sign = now
    return changes


def stretches(samples):
    """(start second, length seconds, hertz) of each stretch of one pitch."""
    out, group = [], []

    def close():
        if len(group) >= 3:
            span = (group[-1] - group[0]) / RATE
            hertz = (len(group) - 1) / 2 / span
            # Half a period passes before the first sign change and after the last.
            out.append((group[0] / RATE - 1 / (2 * hertz), span + 1 / hertz, hertz))

    for change, after_end in sign_changes(samples):
        if group and after_end:
            close()
            group = []
        elif len(group) >= 2:
            typical = (group[-1] - group[0]) / (len(group) - 1)
            step = change - group[-1]
            if step > 1.3 * typical + 1 or step < 0.7 * typical - 1:
                close()
                group = []
        group.append(change)
    close()
    return out


def main(path):
    found = stretches(read_samples(path))
    for start, length, hertz in found:
        print("%8.3f s  %6.3f s  %7.1f Hz" % (start, length, hertz))
    problems = []
    notes = [s for s in found if s[2] > 500 and s[1] > 0.05][:6]
    tune_start = notes[0][0] if notes else float("inf")
    # The row tones of the landing come before the tune; whatever the game
    # sounds after it is no part of this check.
    rows = [s for s in found if abs(s[2] - 100) < 3 and s[0] < tune_start]
    row_time = sum(s[1] for s in rows)
    if not 2.9 * TICK <= row_time <= 3.1 * TICK:
        problems.append("100 Hz for %.3f s before the tune, not three ticks (%.3f s)" % (row_time, 3 * TICK))
    if [round(n[2] / 5) for n in notes] != [round(f / 5) for f in TUNE]:
        problems.append("notes %s, not %s" % ([round(n[2]) for n in notes], TUNE))
    else:
        for i, (start, length, hertz) in enumerate(notes):
            if abs(hertz - TUNE[i]) > TUNE[i] * 0.005:
                problems.append("note %d at %.1f Hz, not %d" % (i + 1, hertz, TUNE[i]))
            if abs(length - QUARTER * 7 / 8) > 0.003:
                problems.append("note %d sounds %.4f s, not %.4f" % (i + 1, length, QUARTER * 7 / 8))
            if i and abs(start - notes[i - 1][0] - QUARTER) > 0.003:
                problems.append("note %d starts %.4f s after the one before" % (i + 1, start - notes[i - 1][0]))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
