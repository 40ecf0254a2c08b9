#!/usr/bin/env python3
r"""Figures that do not depend on how busy the machine is, for one binary on a
pseudo-terminal (xterm-256color, 80x25, C.UTF-8):

    python3 bench/counts.py BINARY [--quit] [--ready TEXT [--start KEYS] [--quit-key KEY]] [-- ARGS]

  start   instructions to the first byte (callgrind, dumped at the first
          write), system calls to it (strace), page faults and resident
          program text at the title (/proc), peak RSS at the title.
  quit    (--quit) from the title through a short game to the farewell;
          then, after its last key: the instructions (callgrind, from the
          read that takes that key to the end; valgrind's own clean-up of
          the C library at the exit left out), the bytes written and the
          system calls.

Another program (the floor, a peer): --ready names a text of its first
screen, --start the keys that take it from there to where --quit-key ends
it (a "|" for a pause of 0.6 s), and its own arguments follow a "--":

    python3 bench/counts.py /usr/games/vitetris --quit --ready 1-Player --start '\r|\r|\r'
    cp /usr/games/tetris-bsd /tmp/ && python3 bench/counts.py /tmp/tetris-bsd --quit --ready Score --quit-key '\x03' -- -l 1

valgrind runs no setgid program (tint, tetris-bsd and bastet are): count
a copy of it. A program whose first write is not its first screen is
counted short. valgrind and strace must be installed.
"""

import argparse
import glob
import os
import pty
import re
import select
import shutil
import signal
import struct
import sys
import tempfile
import termios
import fcntl
import time


# What shows that the first screen is out (--ready: another program's).
READY = "Press Any Key to Begin"


class Pty:
    def __init__(self, argv, directory):
        self.master, slave = pty.openpty()
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        env.pop("SDL_AUDIODRIVER", None)
        self.output = bytearray()
        self.mark = 0
        self.pid = os.fork()
        if self.pid == 0:
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.closerange(3, 256)
            os.chdir(directory)
            os.execvpe(argv[0], argv, env)
        os.close(slave)
        self.status = None

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.02)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    return
                if not data:
                    return
                self.output += data
            elif self.ended():
                return

    def until(self, text, seconds=30):
        end = time.monotonic() + seconds
        while text.encode() not in self.output[self.mark:]:
            if time.monotonic() > end or self.ended():
                raise SystemExit(f"no {text!r} on the screen")
            self.pump(0.05)
        self.pump(0.3)  # settled

    def type(self, data):
        self.mark = len(self.output)  # what answers it comes after this
        os.write(self.master, data)

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = status
        return self.status is not None

    def wait_end(self, seconds=30):
        end = time.monotonic() + seconds
        while not self.ended() and time.monotonic() < end:
            self.pump(0.05)
        self.pump(0.2)


def game_pid(session_pid):
    """The game itself: under valgrind or strace, the session's leader."""
    return session_pid


# Another program's way to the key that ends it (--start, --quit-key): the
# keys to type, a "|" for a pause of PAUSE seconds between them.
START, QUIT_KEY, PAUSE = None, b"\r", 0.6


def to_last_key(p):
    """To the screen where the next key ends the program; returns that key."""
    if START is None:
        to_farewell(p)
        return b"\r"
    p.until(READY)
    for part in START.split(b"|"):
        if part:
            p.type(part)
        p.pump(PAUSE)
    return QUIT_KEY


def to_farewell(p):
    p.until(READY)
    p.type(b"x")
    p.until("initials")
    p.type(b"ab\r")
    p.until("efault set")
    p.type(b"d")
    p.until("hoose")
    p.type(b"3")
    p.pump(1.0)   # the play screen stands behind the prompt already
    p.type(b"\x1b")
    p.until("hank you")


def callgrind(command, work, quit_path):
    """Dumped at each entry to write (the start) or read (the quit): the
    first part is the way to the first byte; the parts after the read of
    the last key are the quit path. The game's own files only (a child it forks writes
    its own)."""
    trigger = "--dump-before=read" if quit_path else "--dump-before=write"
    argv = ["valgrind", "--tool=callgrind", "--run-libc-freeres=no", "--run-cxx-freeres=no",
            f"--callgrind-out-file={work}/cg.%p", trigger, *command]
    p = Pty(argv, work)
    parts = lambda: set(glob.glob(f"{work}/cg.{p.pid}*"))
    if quit_path:
        last = to_last_key(p)
        before = parts() - {f"{work}/cg.{p.pid}"}   # the last part, written at the end
        p.type(last)
        p.wait_end()
        # The first part written after the key ends at the read that takes
        # it: what ran since the read before (for a program that reads no
        # key before this one, its whole start) is not the quit's.
        final = f"{work}/cg.{p.pid}"
        after = sorted(parts() - before, key=lambda f: int(f.rsplit(".", 1)[1]) if f != final else 1 << 62)
        return sum(instructions(f) for f in after[1:])
    p.until(READY)
    first = instructions(f"{work}/cg.{p.pid}.1")
    os.kill(p.pid, signal.SIGKILL)
    p.wait_end()
    return first


def instructions(path):
    for line in open(path):
        if line.startswith("summary:") or line.startswith("totals:"):
            return int(line.split()[1])
    return 0


def start_figures(command, work):
    # The faults of a forked child count from the fork: perf counts them
    # from the exec on, and is told to stop at once by the game's end.
    counted = os.path.join(work, "faults.txt")
    p = Pty(["perf", "stat", "-x,", "-o", counted, "-e", "page-faults", *command], work)
    p.until(READY)
    game = int(open(f"/proc/{p.pid}/task/{p.pid}/children").read().split()[0])
    p.pid, perf = game, p.pid
    status = open(f"/proc/{p.pid}/status").read()
    hwm = int(re.search(r"VmHWM:\s+(\d+)", status).group(1))
    text = 0
    real = os.path.realpath(command[0])
    current = None
    for line in open(f"/proc/{p.pid}/smaps"):
        head = line.split()
        if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
            current = (head[1], head[-1] if len(head) >= 6 else "")
        elif head[0] == "Rss:" and current and "x" in current[0]:
            text += int(head[1])
    os.kill(game, signal.SIGKILL)
    os.waitpid(perf, 0)
    faults = int(next(line for line in open(counted) if "page-faults" in line).split(",")[0])
    return faults, hwm, text


def strace_counts(command, work, quit_path):
    log = os.path.join(work, "strace.log")
    p = Pty(["strace", "-f", "-o", log, *command], work)
    if quit_path:
        last = to_last_key(p)
        mark = len(open(log).read().splitlines())
        p.type(last)
        p.wait_end()
        lines = open(log).read().splitlines()[mark:]
    else:
        p.until(READY)
        lines = []
        for line in open(log).read().splitlines():
            lines.append(line)
            if re.search(r"\bwrite\(1,", line):
                break
        os.kill(p.pid, signal.SIGKILL)
        p.wait_end()
    calls = [re.sub(r"^\d+\s+", "", l).split("(")[0] for l in lines
             if not l.split(None, 1)[-1].startswith(("+++", "---", "<..."))]
    counted = {}
    for c in calls:
        counted[c] = counted.get(c, 0) + 1
    return len(calls), counted


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--quit", action="store_true", help="measure the quit path too")
    parser.add_argument("--ready", help="text of the first screen, for another program (the floor)")
    parser.add_argument("--start", help="another program's keys from its first screen to where --quit-key "
                        "ends it, a | for a pause (Python escapes: '\\r|\\r')")
    parser.add_argument("--quit-key", default="q", help="the key that ends another program (default q)")
    own = sys.argv[1:]
    rest = own.index("--") if "--" in own else len(own)
    opt = parser.parse_args(own[:rest])
    opt.args = own[rest + 1:]
    global READY, START, QUIT_KEY
    READY = opt.ready or READY
    if opt.ready:
        decode = lambda text: text.encode().decode("unicode_escape").encode("latin-1")
        START, QUIT_KEY = decode(opt.start or ""), decode(opt.quit_key)
    command = [os.path.abspath(opt.binary), *opt.args]
    work = tempfile.mkdtemp(prefix="trelk-counts-")
    try:
        ins = callgrind(command, work, False)
        faults, hwm, text = start_figures(command, work)
        calls, _ = strace_counts(command, work, False)
        print(f"start: {ins} instructions to the first byte, {calls} system calls, "
              f"{faults} page faults at the title, peak RSS {hwm} kB, program text resident {text} kB")
        if opt.quit:
            qins = callgrind(command, work, True)
            qcalls, which = strace_counts(command, work, True)
            p = Pty(command, work)
            last = to_last_key(p)
            mark = len(p.output)
            p.type(last)
            p.wait_end()
            print(f"quit: {qins} instructions after the last key, {len(p.output) - mark} bytes written, "
                  f"{qcalls} system calls {which}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
