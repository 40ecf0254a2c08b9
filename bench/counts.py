#!/usr/bin/env python3
"""Figures that do not depend on how busy the machine is, for one binary on a
pseudo-terminal (xterm-256color, 80x25, C.UTF-8):

    python3 bench/counts.py BINARY [--quit] [--ready TEXT]

  start   instructions to the first byte (callgrind, dumped at the first
          write), system calls to it (strace), page faults and resident
          program text at the title (/proc), peak RSS at the title.
  quit    (--quit) from the title through a short game to the farewell;
          then, after its last key: the instructions (callgrind, from the
          read of that key to the end), the bytes written and the system
          calls.

A program whose first write is not the picture (none here) would be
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


def callgrind(binary, work, quit_path):
    """Dumped at each entry to write (the start) or read (the quit): the
    first part is the way to the first byte; the parts after the last key
    are the quit path. The game's own files only (a child it forks writes
    its own)."""
    trigger = "--dump-before=read" if quit_path else "--dump-before=write"
    argv = ["valgrind", "--tool=callgrind", f"--callgrind-out-file={work}/cg.%p", trigger, binary]
    p = Pty(argv, work)
    parts = lambda: set(glob.glob(f"{work}/cg.{p.pid}*"))
    if quit_path:
        to_farewell(p)
        before = parts() - {f"{work}/cg.{p.pid}"}   # the last part, written at the end
        p.type(b"\r")
        p.wait_end()
        return sum(instructions(f) for f in parts() - before)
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


def start_figures(binary, work):
    # The faults of a forked child count from the fork: perf counts them
    # from the exec on, and is told to stop at once by the game's end.
    counted = os.path.join(work, "faults.txt")
    p = Pty(["perf", "stat", "-x,", "-o", counted, "-e", "page-faults", binary], work)
    p.until(READY)
    game = int(open(f"/proc/{p.pid}/task/{p.pid}/children").read().split()[0])
    p.pid, perf = game, p.pid
    status = open(f"/proc/{p.pid}/status").read()
    hwm = int(re.search(r"VmHWM:\s+(\d+)", status).group(1))
    text = 0
    real = os.path.realpath(binary)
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


def strace_counts(binary, work, quit_path):
    log = os.path.join(work, "strace.log")
    p = Pty(["strace", "-f", "-o", log, binary], work)
    if quit_path:
        to_farewell(p)
        mark = len(open(log).read().splitlines())
        p.type(b"\r")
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
    opt = parser.parse_args()
    global READY
    READY = opt.ready or READY
    binary = os.path.abspath(opt.binary)
    work = tempfile.mkdtemp(prefix="trelk-counts-")
    try:
        ins = callgrind(binary, work, False)
        faults, hwm, text = start_figures(binary, work)
        calls, _ = strace_counts(binary, work, False)
        print(f"start: {ins} instructions to the first byte, {calls} system calls, "
              f"{faults} page faults at the title, peak RSS {hwm} kB, program text resident {text} kB")
        if opt.quit:
            qins = callgrind(binary, work, True)
            qcalls, which = strace_counts(binary, work, True)
            p = Pty([binary], work)
            to_farewell(p)
            mark = len(p.output)
            p.type(b"\r")
            p.wait_end()
            print(f"quit: {qins} instructions after the last key, {len(p.output) - mark} bytes written, "
                  f"{qcalls} system calls {which}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
