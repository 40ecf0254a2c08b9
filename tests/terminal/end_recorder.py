# Runs a program and writes how it ended to a file: "exit N", or "signal N"
# when a signal killed it (which an exit status of 128 + N cannot tell apart).
# Exits as a shell reports it, 128 + N after a signal.
import os
import signal
import sys

signal.signal(signal.SIGINT, signal.SIG_IGN)  # Ctrl-C is the program's to handle
signal.signal(signal.SIGQUIT, signal.SIG_IGN)
pid = os.fork()
if pid == 0:
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGQUIT, signal.SIG_DFL)
    os.execv(sys.argv[2], sys.argv[2:])
_, status = os.waitpid(pid, 0)
with open(sys.argv[1], "w") as record:
    if os.WIFSIGNALED(status):
        record.write(f"signal {os.WTERMSIG(status)}\n")
    else:
        record.write(f"exit {os.WEXITSTATUS(status)}\n")
sys.exit(128 + os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status))
