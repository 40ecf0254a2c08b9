"""The real binary on a pseudo-terminal that the test holds both ends of:
it sets the size the terminal reports, reads (or stops reading) what the
game writes, types keys, and keeps the terminal's own side open so that its
modes can still be read once the game has ended.

    game = PtyGame(binary, term="xterm-256color", lines=25, columns=80,
                   directory=work, stderr=path)
    game.read_until(b"-Press Any Key to Begin-", seconds=10)
    game.type(b"\\x03")
    game.wait_end(seconds=2)   # None while it still runs, else how it ended
"""

import fcntl
import os
import pty
import select
import signal
import struct
import termios
import time


class PtyGame:
    def __init__(self, binary, term, lines, columns, directory, stderr, env=None):
        self.master, self.slave = pty.openpty()
        self.set_size(lines, columns)
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = bytearray()
        self.written = 0  # every byte read from the game, kept or not
        self.status = None
        environment = dict(os.environ)
        environment.update({"TERM": term, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"})
        environment.update(env or {})
        error = os.open(stderr, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
        self.pid = os.fork()
        if self.pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(self.slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1):
                    os.dup2(self.slave, fd)
                os.dup2(error, 2)
                os.closerange(3, 256)
                os.chdir(directory)
                for caught in (signal.SIGINT, signal.SIGQUIT, signal.SIGPIPE):
                    signal.signal(caught, signal.SIG_DFL)
                os.execve(binary, [binary], environment)
            finally:
                os._exit(127)
        os.close(error)

    def set_size(self, lines, columns):
        fcntl.ioctl(self.master, termios.TIOCSWINSZ, struct.pack("HHHH", lines, columns, 0, 0))

    def modes(self):
        return termios.tcgetattr(self.slave)

    def modes_as_before(self):
        """What differs between the terminal's modes now and at the start."""
        names = ("iflag", "oflag", "cflag", "lflag", "ispeed", "ospeed")
        now = self.modes()
        changed = [name for name, a, b in zip(names, self.modes_before, now) if a != b]
        if now[6] != self.modes_before[6]:
            changed.append("control characters")
        lflag = now[3]
        flags = [name for name, bit in (("icanon", termios.ICANON), ("echo", termios.ECHO)) if not lflag & bit]
        return changed, flags

    def read(self, seconds, keep=True, limit=None):
        """Reads what the game writes for that long (or until `limit`
        bytes have come); the count of the bytes read."""
        end = time.monotonic() + seconds
        got = 0
        while True:
            left = end - time.monotonic()
            if left <= 0 or (limit is not None and got >= limit):
                return got
            ready, _, _ = select.select([self.master], [], [], min(left, 0.05))
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 1 << 16)
            except OSError:
                return got
            if not chunk:
                return got
            got += len(chunk)
            self.written += len(chunk)
            if keep:
                self.output += chunk

    def read_until(self, text, seconds):
        """Reads until the text has come; whether it did in time."""
        end = time.monotonic() + seconds
        while text not in self.output:
            if time.monotonic() >= end:
                return False
            self.read(0.05)
        return True

    def read_until_quiet(self, quiet, seconds, limit=None):
        """Reads until nothing has come for `quiet` seconds, for at most
        `seconds` or `limit` bytes; whether it fell quiet."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if limit is not None and self.written >= limit:
                return False
            if self.read(quiet, keep=False, limit=limit) == 0:
                return True
        return False

    def type(self, keys):
        os.write(self.master, keys)

    def ended(self):
        if self.status is None:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid == self.pid:
                self.status = status
        return self.status

    def wait_end(self, seconds, drain=True):
        """Waits for the game to end, reading its output meanwhile unless
        told not to; how it ended ("exit N" or "signal N"), None if it
        still runs."""
        end = time.monotonic() + seconds
        while self.ended() is None and time.monotonic() < end:
            if drain:
                self.read(0.02, keep=False)
            else:
                time.sleep(0.02)
        return self.how_ended()

    def how_ended(self):
        status = self.ended()
        if status is None:
            return None
        if os.WIFSIGNALED(status):
            return "signal %d" % os.WTERMSIG(status)
        return "exit %d" % os.WEXITSTATUS(status)

    def state(self):
        """The process state letter and its system call now (a number, or
        "running"), from /proc."""
        try:
            with open("/proc/%d/stat" % self.pid) as stat:
                state = stat.read().rsplit(")", 1)[1].split()[0]
            with open("/proc/%d/syscall" % self.pid) as syscall:
                call = syscall.read().split()[0]
        except OSError:
            return None, None
        return state, call

    def memory_kib(self, field="VmHWM"):
        """A figure of /proc/PID/status in KiB: the peak (VmHWM) unless
        another is asked for (VmRSS, resident now); None once it has ended."""
        try:
            with open("/proc/%d/status" % self.pid) as status:
                for line in status:
                    if line.startswith(field + ":"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def kill(self):
        if self.ended() is None:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
            self.status = -1
