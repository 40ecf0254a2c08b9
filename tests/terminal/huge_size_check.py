"""Starts the game on a pseudo-terminal that reports the given size, and
checks that the work stays bounded by the picture: the bytes it writes until
the screen has settled, its peak memory (beside that of a game at 80x25),
and how soon Ctrl-C ends it.

    huge_size_check.py BINARY DIRECTORY TERM LINESxCOLUMNS...

Prints each size's figures; exits non-zero, saying what was wrong, when any
size went past a bound."""

import os
import resource
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_game import PtyGame  # noqa: E402

MOST_BYTES = 1 << 20  # a few kB draw an 80x25 picture
MORE_MEMORY_KIB = 16 * 1024  # beyond the 80x25 game's peak
# A runaway game is ended here, before it takes the machine's memory.
RUNAWAY_KIB = 512 * 1024
CTRL_C_SECONDS = 3


def run(binary, directory, term, lines, columns):
    """The figures of one start: bytes written, peak KiB, seconds to end by
    Ctrl-C (None if it did not), how it ended, and a note."""
    work = os.path.join(directory, "work")
    game = PtyGame(binary, term, lines, columns, work, os.path.join(directory, "stderr.txt"))
    note = ""
    try:
        end = time.monotonic() + 10
        quiet_since = time.monotonic()
        peak = 0
        while time.monotonic() < end:
            if game.read(0.05, keep=False, limit=MOST_BYTES) > 0:
                quiet_since = time.monotonic()
            elif game.written > 0 and time.monotonic() - quiet_since >= 0.5:
                break
            peak = max(peak, game.memory_kib() or 0)
            if game.written > MOST_BYTES:
                note = "still writing"
                break
            if (game.memory_kib("VmRSS") or 0) > RUNAWAY_KIB:
                note = "ended at %d MiB resident" % (RUNAWAY_KIB // 1024)
                break
            if game.ended() is not None:
                note = "ended by itself: %s" % game.how_ended()
                break
        peak = max(peak, game.memory_kib() or 0)
        written = game.written
        if note.startswith("ended at"):
            game.kill()
            return written, peak, None, None, note
        game.type(b"\x03")
        started = time.monotonic()
        ended = game.wait_end(CTRL_C_SECONDS)
        took = time.monotonic() - started if ended is not None else None
        changed, _ = game.modes_as_before() if ended is not None else ([], [])
        if changed:
            note += " modes changed: " + ", ".join(changed)
        return written, peak, took, ended, note.strip()
    finally:
        game.kill()


def main():
    binary, directory, term = sys.argv[1:4]
    sizes = [tuple(int(n) for n in size.split("x")) for size in sys.argv[4:]]
    # A build without a sanitizer also gets a ceiling on its address space,
    # in case the watch above comes too late.
    if os.environ.get("SANITIZED_BUILD") != "1":
        resource.setrlimit(resource.RLIMIT_AS, (4 << 30, 4 << 30))
    _, base_peak, _, _, _ = run(binary, directory, term, 25, 80)
    faults = []
    for lines, columns in sizes:
        written, peak, took, ended, note = run(binary, directory, term, lines, columns)
        print("%s %dx%d: %d bytes, peak %d KiB (%d KiB at 80x25), Ctrl-C %s, %s%s"
              % (term, columns, lines, written, peak, base_peak,
                 "ended it in %.2f s" % took if took is not None else "did not end it",
                 ended, (" (" + note + ")") if note else ""))
        where = "%s at %dx%d" % (term, columns, lines)
        if written > MOST_BYTES:
            faults.append("%s: wrote more than %d bytes before the screen settled" % (where, MOST_BYTES))
        if peak > base_peak + MORE_MEMORY_KIB:
            faults.append("%s: peak memory %d KiB, against %d KiB at 80x25" % (where, peak, base_peak))
        if note.startswith("ended at"):
            faults.append("%s: its memory ran past %d MiB before the screen settled" % (where, RUNAWAY_KIB // 1024))
        elif took is None:
            faults.append("%s: Ctrl-C did not end the game within %d s" % (where, CTRL_C_SECONDS))
        elif ended != "signal 2":
            faults.append("%s: Ctrl-C ended the game by %s, not by SIGINT" % (where, ended))
        if "modes changed" in note:
            faults.append("%s: the terminal's modes were left changed" % where)
    if faults:
        sys.exit("\n".join(faults))


main()
