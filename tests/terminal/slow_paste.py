"""A megabyte pasted at the initials prompt, arriving at about a megabyte a
second without paste brackets, and an Enter typed 0.3 s into it: the
Enter answers the prompt.

    python3 slow_paste.py BINARY

The binary runs on a pty of its own (80x25, xterm-256color, UTF-8) in a
fresh directory; its output is read throughout, so that it never waits on
the screen, and its screen is read back at the end through paper_model.py.
Exits 0 when the prompt was answered, 1 (and shows the screen) when not.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PASTE = 1024 * 1024
CHUNK = 4096
RATE = 1024 * 1024  # bytes a second
ENTER_AFTER = 0.3   # seconds into the paste


def main():
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="trelk-slow-paste.")
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        os.chdir(work)
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": work, "TERM": "xterm-256color",
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        os.execve(binary, [binary], env)
    os.set_blocking(master, False)
    output = bytearray()

    def pump(timeout):
        readable, _, _ = select.select([master], [], [], timeout)
        if readable:
            try:
                output.extend(os.read(master, 65536))
            except OSError:
                pass

    def wait_for(text, limit=10.0):
        start = len(output)
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if text in output[start:] or text in output:
                return True
            pump(0.05)
        return False

    def finish(status, why):
        os.kill(pid, signal.SIGTERM)
        end = time.monotonic() + 5
        while time.monotonic() < end and os.waitpid(pid, os.WNOHANG) == (0, 0):
            pump(0.05)
        screen_file = os.path.join(work, "output")
        with open(screen_file, "wb") as f:
            f.write(bytes(output))
        screen = subprocess.run([sys.executable, os.path.join(HERE, "paper_model.py"), screen_file, "80", "25", "1"],
                                capture_output=True, text=True, errors="replace").stdout
        if status == 0 and "doesn't have a configuration file yet." not in screen:
            status, why = 1, "the prompt was not answered"
        if status != 0:
            print(f"FAIL: {why}\n--- the screen:")
            print("\n".join("| " + line for line in screen.splitlines()))
        else:
            print("PASS")
        sys.exit(status)

    if not wait_for(b"Begin-"):
        finish(1, "no title")
    os.write(master, b"x")
    if not wait_for(b"initials?"):
        finish(1, "no initials prompt")
    sent = 0
    enter_sent = False
    start = time.monotonic()
    chunk = b"z" * CHUNK
    while sent < PASTE:
        now = time.monotonic() - start
        if not enter_sent and now >= ENTER_AFTER:
            pending = b"\r"
        elif sent <= now * RATE:
            pending = chunk
        else:
            pump(min(0.002, sent / RATE - now))
            continue
        _, writable, _ = select.select([], [master], [], 0.01)
        pump(0)
        if not writable:
            continue
        try:
            written = os.write(master, pending)
        except BlockingIOError:
            continue
        if pending == b"\r":
            enter_sent = written == 1
        else:
            sent += written
    if not wait_for(b"configuration", 10.0):
        finish(1, "the Enter typed into the paste was lost")
    finish(0, "")


if __name__ == "__main__":
    main()
