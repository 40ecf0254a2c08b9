#!/usr/bin/python3
"""ptybench - what the real game costs in a pseudo-terminal, next to a program that only waits.

  bench/ptybench.py --trelk BINARY --floor FLOOR [OPTIONS]      (bench/run.sh builds both)

Every session runs in a fresh 80x25 pseudo-terminal (TERM=xterm-256color
unless --term names another, LANG=C.UTF-8) with a new empty directory under /tmp as working directory and
HOME, and in a new session whose processes are all counted and, at the end,
all killed by pid. Output is read at once into a screen model (pyte) that
answers terminal queries; the driver waits for the texts it expects on the
screen, never for a fixed time, and gives up on a session (reporting where)
when one does not come within --timeout.

Columns and their sessions, one of each per rep, interleaved (each rep starts
one further on):

  floor        the reference (floor.c): raw mode, one line drawn, blocked in
               poll() until a key; each key rewrites a ~20-byte counter line; q
               quits. Its one idle window stands in every idle row. Its one
               session: start, idle window, --lat-n presses, peak RSS, 50 ms of
               silence, q, exit timed.
  trelk        the game, started as a shell would start it, with no sound
               output reachable (no SDL_AUDIODRIVER, no XDG_RUNTIME_DIR or
               PULSE_SERVER in its environment).
  trelk dummy  the same with SDL_AUDIODRIVER=dummy: the sound library loaded,
               a device that plays into nothing.
  NAME         --other NAME=BINARY: another build, as the trelk column (say,
               the version before a change, measured in the same run).

A trelk column's rep is two sessions:

  medium  the default configuration (Medium speed): start-up timed, --seconds
          idle at the title; Enter, initials AB, Enter, D (the Default set:
          no file is written); --seconds idle at the level prompt; 0; --seconds
          idle while the first piece falls untouched; --lat-n sideways moves
          (Left and Right arrows alternately, each sent after 50 ms of
          silence; every --moves-per-piece moves the piece is dropped, with
          Space, against a wall or where it is, so that the moves are of
          several pieces); peak RSS; Esc, the farewell screen, 50 ms of
          silence, Enter, exit timed.

  fast9   AB.cfg written first with the Default selection and Fast speed, so
          the returning-player menu comes: P, level 9, then --fast-seconds idle
          (a piece falls a row every 34 passes there, so the well fills within
          some 15 s; the window must end while a piece still falls), then Esc,
          Enter.

After a rep's sessions, --starts starts of every column's program, interleaved
one by one, each in a fresh pty and directory, timed as the medium session's
start and then ended: the rep's start figures are the medians of that series
(one start a rep is too few for a ratio of figures near 1 ms).

Then --key-sessions sessions of every column's program, interleaved one by one
in the same way, each brought to play as the medium session is (the floor: as
it starts) and given --lat-n / --key-sessions sideways presses of the first
piece: the rep's key figures are the median and 99th percentile of all those
presses. A process keeps the latency of the processor it lands on, and of the
moment, for many presses on end: the floor's one-session medians were 0.146,
0.209 and 0.192 ms in the three reps of one run, and the floor beside itself,
presses alternating, came out 1.11 times itself, more than the differences to
be measured, where a dozen short sessions of each, interleaved, agreed within
5 %. The medium session's own presses are kept as a figure of their own.

Each session of the key series then ends as the medium session does (the game:
Esc, the farewell screen, 50 ms of silence, Enter; the floor: 50 ms of silence,
q), timed as its quit is: the rep's quit figure is the median of those quits,
and the medium session's own quit is a row of its own. One quit a rep is too
few: the figure is near 0.4 ms and moved more between runs than the difference
to be measured (one run gave the game 1.30 times the floor, where 15 quits of
each, interleaved, gave it 0.451 ms against the floor's 0.471). And a wait
before the key costs any program more to answer, some 80–130 µs on the machine
measured (the floor 0.38 ms at once, 0.46 ms after a 2 s wait), so every quit
key, of every program, is sent once the program has written nothing for 50 ms
(--json keeps that wait as quit_silence_ms).

Figures:
  wake-ups/s   voluntary + involuntary context switches of every thread of the
               session's processes over the idle window, per second; "other
               threads" counts all but each process's main thread (the sound
               library's threads). The involuntary ones (preempted while it
               ran) are also given for play: on a busy machine they add to the
               wake-ups without the program asking for them.
  CPU %        run time from /proc/PID/task/*/schedstat over the window, % of
               one core.
  bytes/s      output read from the pty during the window.
  key -> first byte   from the write of the key to the first output byte read;
               median and 99th percentile of the key series' presses (with
               --key-sessions 0, of the medium session's), and the median of
               the medium session's presses alone.
  bytes per sideways move   bytes written in answer to a press, until 50 ms of
               silence (median over the session's presses, of all its pieces).
  start -> first byte / settled   from posix_spawn to the first byte read, and to
               the last byte before --quiet-ms of silence; the medians of the
               rep's --starts starts (with --starts 0, the medium session's).
  quit -> exit  from the write of the key that ends the program (the game's
               Enter at the farewell screen, the floor's q), sent after 50 ms of
               silence, to the exit (what the program writes meanwhile is read
               at once but given to the screen model only after the exit); the
               median of the key series' quits (with --key-sessions 0, the
               medium session's), and the medium session's quit alone.
  terminal sane   tty modes and screen state (private modes, SGR) as before the
               start, after every timed quit; the count of the quits that left
               them so. A program that does not exit is a session that did not
               finish.
  peak RSS     VmHWM summed over the session's processes, read before quitting.
  shared objects   distinct .so files mapped by the main process then.
With --screens DIR the screen after every idle window, after the moves and at the end of each
session is saved there as text (SESSION-PHASE.txt).

The table gives median (min-max) over the reps; the last two columns hold the
targets and whether the trelk column (the trelk dummy column for the sound
threads) meets them. --json FILE keeps every session with every latency sample.
"""
import argparse, datetime, fcntl, json, os, platform, re, select, shutil
import signal, statistics, struct, sys, tempfile, termios, time
try:
    import pyte
except ImportError:                     # a python3 other than Debian's
    sys.path.append('/usr/lib/python3/dist-packages')
    import pyte

termios.IUTF8 = getattr(termios, 'IUTF8', 0o40000)       # Linux's value; Python 3.11 lacks it
now = time.monotonic

COLS, ROWS = 80, 25
PASS_S = 0.002                                          # the real time one keyboard pass stands for
# Idle passes from one automatic drop to the next: the fall threshold over the idle increment.
MEDIUM_0_PASSES, FAST_9_PASSES = 494, 34
# The Default selection with Fast speed, as the game writes a configuration file.
FAST_CFG = (''.join(f' {flag} \r\n' for flag in '011110111110000000000000') + 'S\r\nF\r\nM\r\n').encode()

KEYS = {'enter': '\r', 'esc': '\x1b', 'space': ' '}
# Every quit key waits for this much silence from the program: a key that comes after a
# longer wait costs any program more to answer (some 0.1 ms more after 2 s), so the wait
# must be the same for every program whose quits are compared.
QUIT_SILENCE_S = 0.05
CURSOR = {'up': 'A', 'down': 'B', 'right': 'C', 'left': 'D'}

# --- /proc ---------------------------------------------------------------------


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except OSError:
        return ''


def listdir(path):
    try:
        return os.listdir(path)
    except OSError:                                     # the process has just gone
        return []


def session(sid):
    """{pid: the fields of /proc/PID/stat after the command name} of the processes in session sid."""
    out = {}
    for pid in filter(str.isdigit, listdir('/proc')):
        f = read(f'/proc/{pid}/stat').rpartition(')')[2].split()
        if len(f) >= 15 and int(f[3]) == sid:
            out[int(pid)] = f
    return out


def switches(status):
    """(voluntary, involuntary) context switches of one thread."""
    found = dict(re.findall(r'^((?:non)?voluntary)_ctxt_switches:\s*(\d+)', status, re.M))
    return int(found.get('voluntary', 0)), int(found.get('nonvoluntary', 0))


def sample(sid):
    """Run time and context switches of the session's threads, those of other threads apart."""
    t, sched_ns, sw, sw_invol, sw_other, threads = now(), 0, 0, 0, 0, 0
    for pid in session(sid):
        for tid in listdir(f'/proc/{pid}/task'):
            sched_ns += int((read(f'/proc/{pid}/task/{tid}/schedstat').split() or [0])[0])
            vol, invol = switches(read(f'/proc/{pid}/task/{tid}/status'))
            sw += vol + invol
            sw_invol += invol
            sw_other += vol + invol if int(tid) != pid else 0
            threads += 1
    return {'t': (t + now()) / 2, 'sched': sched_ns / 1e9, 'sw': sw, 'sw_invol': sw_invol, 'sw_other': sw_other,
            'threads': threads}


def rate(a, b, key):
    return (b[key] - a[key]) / (b['t'] - a['t'])

# --- what a program leaves behind -------------------------------------------------

FLAGS = [[n for n in 'IGNBRK BRKINT IGNPAR PARMRK INPCK ISTRIP INLCR IGNCR ICRNL IXON IXANY IXOFF '
          'IMAXBEL IUTF8'.split() if hasattr(termios, n)], 'OPOST ONLCR OCRNL ONOCR ONLRET OFILL'.split(),
         'CSIZE CSTOPB CREAD PARENB PARODD HUPCL CLOCAL'.split(),
         'ISIG ICANON ECHO ECHOE ECHOK ECHONL NOFLSH TOSTOP ECHOCTL ECHOPRT ECHOKE IEXTEN'.split()]


def tty_diff(before, after):
    """The tty flags a program left changed, e.g. '-ICANON -ECHO', or 'restored'."""
    out = []
    for field, names in enumerate(FLAGS):
        for n in names:
            b, a = before[field] & getattr(termios, n), after[field] & getattr(termios, n)
            if a != b:
                out.append(f'{n}={a:#o}' if n == 'CSIZE' else ('+' if a else '-') + n)
    return ' '.join(out) or 'restored'


def mode_diff(before, screen):
    """Screen state left changed: private modes ('+?1049' alternate screen on, '-?25' cursor
    hidden), 'SGR' (colour or attributes still set)."""
    after = set(screen.mode)
    name = lambda m: f'?{m >> 5}' if m >= 32 and m % 32 == 0 else str(m)   # pyte shifts private modes
    d = [f'+{name(m)}' for m in sorted(after - before)] + [f'-{name(m)}' for m in sorted(before - after)]
    if screen.cursor.attrs[1:] != screen.default_char[1:]:
        d.append('SGR')
    return ' '.join(d) or 'restored'

# --- one program in one pseudo-terminal ------------------------------------------------


class Screen(pyte.Screen):
    def __init__(self, reply):
        super().__init__(COLS, ROWS)
        self.reply, self.last_char = reply, ' '

    def write_process_input(self, data):                 # answers DA and DSR queries
        self.reply(data.encode())

    def draw(self, data):
        super().draw(data)
        self.last_char = data[-1:] or self.last_char

    def repeat_last(self, count=1, *args, **kwargs):      # REP: ncurses uses it, pyte lacks it
        self.draw(self.last_char * max(1, min(count, self.columns * self.lines)))


class Stream(pyte.ByteStream):
    csi = dict(pyte.ByteStream.csi, b='repeat_last')


class Stuck(Exception):
    """The program did not reach the screen the driver waited for, or ended early."""


class Run:
    def __init__(self, argv, env, cwd, screens=None):
        self.screens = screens                             # where to save the screens, and as what
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack('HHHH', ROWS, COLS, 0, 0))
        mode = termios.tcgetattr(self.slave)
        mode[0] |= termios.IUTF8                             # as a UTF-8 terminal emulator sets it
        termios.tcsetattr(self.slave, termios.TCSANOW, mode)
        self.tty_before = termios.tcgetattr(self.slave)    # the slave stays open to read them after
        self.screen = Screen(self.write)
        self.modes_before, self.stream = set(self.screen.mode), Stream(self.screen)
        self.events, self.status, self.exited_at = [], None, None   # events: (time, bytes read)
        self.held = None                                    # output read but not yet fed to the screen
        # posix_spawn (vfork and exec, as a shell starts a program) rather than fork, whose
        # copy of this Python would be torn down inside execve and counted as start-up. The
        # child leads a new session whose controlling terminal is the pty, fds 0-2 on it,
        # every signal at its default and none blocked.
        home = os.open('.', os.O_RDONLY | os.O_DIRECTORY)
        os.chdir(cwd)
        try:
            self.t0 = now()
            self.pid = os.posix_spawn(argv[0], argv, env, setsid=True, setsigmask=[],
                                      setsigdef=set(signal.Signals) - {signal.SIGKILL, signal.SIGSTOP},
                                      file_actions=[(os.POSIX_SPAWN_OPEN, 0, os.ttyname(self.slave), os.O_RDWR, 0),
                                                    (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)])
        except OSError as e:
            raise SystemExit(f'ptybench: cannot start {argv}: {e}')
        finally:
            os.fchdir(home)
            os.close(home)
        os.set_blocking(self.master, False)
        self.pidfd = os.pidfd_open(self.pid)                # readable once the program exits
        self.poller = select.poll()
        for fd in (self.master, self.pidfd):
            self.poller.register(fd, select.POLLIN)

    def key(self, name):
        """Write one key; returns the time just before the write."""
        if name in CURSOR:                                  # as xterm sends them, by cursor-key mode
            data = ('\x1bO' if (1 << 5) in self.screen.mode else '\x1b[') + CURSOR[name]
        else:
            data = KEYS.get(name, name)
        t = now()
        self.write(data.encode())
        return t

    def write(self, data, patience=2.0):
        end = now() + patience
        while data:
            try:
                data = data[os.write(self.master, data):]
            except BlockingIOError:                        # a program that reads nothing fills it
                if now() > end:
                    raise Stuck('input not read')
                time.sleep(0.005)

    def alive(self):
        """Whether the program runs; an exit is noted but not reaped, so that its pid (and the
        session id its children carry) stays taken until close()."""
        if self.status is None:
            info = os.waitid(os.P_PID, self.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT)
            if info:
                self.exited_at = now()
                self.status = ('code' if info.si_code == os.CLD_EXITED else 'signal', info.si_status)
        return self.status is None

    def pump(self, seconds, until=None):
        """Read output for `seconds`, or less once until() holds; True if it did."""
        end = now() + seconds
        while not (until and until()):
            t = now()
            if t >= end:
                return False
            for fd, _ in self.poller.poll((end - t if until is None else min(end - t, 0.01)) * 1000):
                if fd == self.pidfd:
                    self.poller.unregister(fd)
                    self.alive()
                    continue
                try:
                    data = os.read(self.master, 65536)
                except OSError:
                    data = b''
                if data:
                    self.events.append((now(), len(data)))
                    if self.held is None:
                        self.stream.feed(data)
                    else:
                        self.held.append(data)
        return True

    def last_out(self):
        return self.events[-1][0] if self.events else self.t0

    def quiet(self, seconds):
        return lambda: bool(self.events) and now() - self.last_out() >= seconds

    def shows(self, text):
        return any(text in line for line in self.screen.display)

    def await_text(self, text, timeout, phase):
        if not self.pump(timeout, lambda: self.shows(text) or not self.alive()) or not self.shows(text):
            raise Stuck(f'{phase}: no "{text}"' + ('' if self.alive() else ' (it ended)'))

    def render(self):
        """The screen as text, a block drawn black on black (an erased cell) as a blank."""
        dark = ('default', 'black', '000000')
        show = lambda c: ' ' if c.data == '\u2588' and c.fg in dark[1:] and c.bg in dark and not c.bold else c.data
        return ''.join(''.join(show(self.screen.buffer[y][x]) for x in range(COLS)).rstrip() + '\n'
                       for y in range(ROWS))

    def save(self, phase):
        if self.screens:
            with open(f'{self.screens}-{phase}.txt', 'w') as f:
                f.write(self.render())

    def output_between(self, a, b):
        ev = [t for t, _ in self.events if a <= t < b]
        return (sum(n for t, n in self.events if a <= t < b),
                sum(1 for i, t in enumerate(ev) if i == 0 or t - ev[i - 1] > 0.005))

    def reap(self):
        """End what is left of the session (by pid: only processes it started), then reap it."""
        for _ in range(50):
            left = [p for p, f in session(self.pid).items() if f[0] != 'Z' or p == self.pid]
            if left == [self.pid] and not self.alive() or not left:
                break
            for pid in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except OSError:
                    pass
            time.sleep(0.01)
        os.waitpid(self.pid, 0)

    def close(self):
        self.reap()
        for fd in (self.master, self.slave, self.pidfd):
            os.close(fd)

# --- the phases -------------------------------------------------------------------


def started(r, m, opt):
    """Times the start: first byte, then the last byte before --quiet-ms of silence."""
    if not r.pump(opt.timeout, lambda: bool(r.events) or not r.alive()) or not r.events:
        raise Stuck('start: no output')
    m['start_first_ms'] = (r.events[0][0] - r.t0) * 1000
    r.pump(opt.timeout, r.quiet(opt.quiet_ms / 1000))
    m['start_quiet_ms'] = (r.last_out() - r.t0) * 1000


def idle(r, m, name, seconds):
    """One window with no key: wake-ups, CPU and output of the session."""
    a = sample(r.pid)
    r.pump(seconds)
    b = sample(r.pid)
    r.save(name)
    if not r.alive():
        raise Stuck(f'{name}: ended during the idle window')
    nbytes, writes = r.output_between(a['t'], b['t'])
    m.update({f'{name}_wakeups': rate(a, b, 'sw'), f'{name}_involuntary': rate(a, b, 'sw_invol'),
              f'{name}_other_wakeups': rate(a, b, 'sw_other'),
              f'{name}_cpu': rate(a, b, 'sched') * 100, f'{name}_bytes': nbytes / (b['t'] - a['t']),
              f'{name}_writes': writes / (b['t'] - a['t']), f'{name}_threads': b['threads']})


def sideways(r, m, opt, new_piece=None):
    """--lat-n presses of Left and Right in turn, each after 50 ms of silence. What a move
    writes depends on the piece's shape, so every --moves-per-piece presses new_piece(k)
    (when given) brings the next one; its own keys are not measured."""
    lats, answers = presses(r, opt.lat_n, opt, new_piece)
    latencies(m, lats, opt.lat_n)
    if answers:
        m['move_bytes'], m['move_bytes_all'] = statistics.median(answers), answers


def presses(r, count, opt, new_piece=None):
    """count presses of Left and Right in turn, each after 50 ms of silence: the latencies
    of those answered, and the bytes of every answer."""
    lats, answers = [], []
    for i in range(count):
        if new_piece and i and i % opt.moves_per_piece == 0:
            new_piece(i // opt.moves_per_piece)
        r.pump(1.0, r.quiet(0.05))
        n0 = len(r.events)
        t = r.key(('left', 'right')[i % 2])
        if r.pump(1.0, lambda: len(r.events) > n0):
            lats.append((r.events[n0][0] - t) * 1000)
        r.pump(0.5, r.quiet(0.05))
        answers.append(sum(n for _, n in r.events[n0:]))
    if not r.alive():
        raise Stuck('sideways moves: it ended')
    return lats, answers


def latencies(m, lats, count):
    m['lat_answered'] = f'{len(lats)}/{count}'
    if lats:
        m['lat_ms'], m['lat_all_ms'] = statistics.median(lats), [round(x, 4) for x in lats]
        m['lat_p99_ms'] = statistics.quantiles(lats, n=100, method='inclusive')[98] if len(lats) > 1 else lats[0]


def drop_aside(r, k):
    """Drops the piece against the left wall, the right wall or where it is, in turn, so that
    the landed pieces pile up in three places and the well does not fill."""
    side = ('left', 'right', None)[k % 3]
    for _ in range(10 if side else 0):
        r.pump(1.0, r.quiet(0.02))
        r.key(side)
    r.pump(1.0, r.quiet(0.02))
    r.key('space')
    r.pump(1.0, r.quiet(0.1))
    screen_check(r, f'new piece {k}')


def memory(r, m):
    hwm = [re.search(r'VmHWM:\s*(\d+)', read(f'/proc/{pid}/status')) for pid in session(r.pid)]
    m['rss_mib'] = sum(int(h.group(1)) for h in hwm if h) / 1024
    maps = re.findall(r'(/\S+\.so[.\d]*)$', read(f'/proc/{r.pid}/maps'), re.M)
    m['shared_objects'] = len(set(maps))


def after_silence(r, key):
    """Sends a quit key once the program has written nothing for QUIT_SILENCE_S; returns the
    time just before the write."""
    r.pump(1.0, r.quiet(QUIT_SILENCE_S))
    return r.key(key)


def quit_by(r, m, key, opt):
    """Sends the key that ends the program, after the silence, and times it to the exit."""
    # The last output goes to the screen model only after the exit is seen: the
    # model's time for the farewell text printed again would count as the
    # program's own.
    r.held = []
    t = after_silence(r, key)
    m['quit_silence_ms'] = (t - r.last_out()) * 1000      # the wait the key came after, kept in --json
    exited = r.pump(opt.timeout, lambda: not r.alive())
    for data in r.held:
        r.stream.feed(data)
    r.held = None
    if not exited:
        raise Stuck('quit: did not exit')
    m['quit_ms'] = (r.exited_at - t) * 1000
    r.pump(0.05)                                          # what it wrote on the way out
    m['exit'] = f'{r.status[0]} {r.status[1]}'
    m['tty_after'] = tty_diff(r.tty_before, termios.tcgetattr(r.slave))
    m['screen_after'] = mode_diff(r.modes_before, r.screen)
    m['sane'] = 'yes' if m['tty_after'] == m['screen_after'] == 'restored' else 'no'


def start_series(names, known, opt, rep):
    """--starts starts of every column's program, interleaved one by one (each round in
    another order), each in a fresh pty and directory, timed as started() does and then
    ended; per column, the medians and every sample."""
    first, quiet = {n: [] for n in names}, {n: [] for n in names}
    for i in range(opt.starts):
        for j in range(len(names)):
            name = names[(i + j) % len(names)]
            _, cmd, env = known[name][0]
            label = f'{re.sub(r"[^A-Za-z0-9]", "-", name)}-start-r{rep + 1}-{i + 1}'
            m = run_session('start', cmd, env, opt, label)
            if 'stuck' in m:
                return {n: {'session': 'starts', 'stuck': m['stuck']} for n in names}
            first[name].append(m['start_first_ms'])
            quiet[name].append(m['start_quiet_ms'])
    return {n: {'session': 'starts', 'start_first_ms': statistics.median(first[n]),
                'start_quiet_ms': statistics.median(quiet[n]),
                'start_first_all': first[n], 'start_quiet_all': quiet[n]} for n in names}


def key_series(names, known, opt, rep):
    """--key-sessions sessions of every column's program, interleaved one by one as the
    starts are, each given opt.key_presses presses and then quit as quit_by() does; per
    column, the figures of all of them."""
    lats, quits, silences, left = ({n: [] for n in names} for _ in range(4))
    for i in range(opt.key_sessions):
        for j in range(len(names)):
            name = names[(i + j) % len(names)]
            _, cmd, env = known[name][0]
            label = f'{re.sub(r"[^A-Za-z0-9]", "-", name)}-keys-r{rep + 1}-{i + 1}'
            m = run_session('floor keys' if name == 'floor' else 'keys', cmd, env, opt, label)
            if 'stuck' in m:
                return {n: {'session': 'keys', 'stuck': m['stuck']} for n in names}
            lats[name] += m['lats']
            quits[name].append(m['quit_ms'])
            silences[name].append(round(m['quit_silence_ms'], 2))
            if m['sane'] != 'yes':
                left[name].append(f"{label}: tty {m['tty_after']}, screen {m['screen_after']}")
    out = {}
    for n in names:
        out[n] = {'session': 'keys', 'quit_ms': statistics.median(quits[n]), 'quit_all_ms': quits[n],
                  'quit_silence_all_ms': silences[n],
                  'sane_quits': [len(quits[n]) - len(left[n]), len(quits[n])], 'quits_not_restored': left[n]}
        latencies(out[n], lats[n], opt.key_sessions * opt.key_presses)
    return out


def floor_session(r, m, opt):
    started(r, m, opt)
    idle(r, m, 'idle', opt.seconds)
    for name in ('title', 'prompt', 'medium', 'fast'):   # blocked alike wherever it is
        m.update({k.replace('idle', name, 1): v for k, v in list(m.items()) if k.startswith('idle_')})
    sideways(r, m, opt)
    memory(r, m)
    quit_by(r, m, 'q', opt)                               # after the same silence as the game's Enter


def to_farewell(r, opt, phase):
    r.key('esc')
    r.await_text('Thank you for playing', opt.timeout, phase)


def medium_session(r, m, opt):
    started(r, m, opt)
    r.await_text('Press Any Key to Begin', opt.timeout, 'title')
    idle(r, m, 'title', opt.seconds)
    to_level_prompt(r, opt)
    idle(r, m, 'prompt', opt.seconds)
    to_level_0(r, opt)
    idle(r, m, 'medium', opt.seconds)
    screen_check(r, 'after the medium window')
    sideways(r, m, opt, lambda k: drop_aside(r, k))
    r.save('sideways')
    screen_check(r, 'after the sideways moves')
    memory(r, m)
    to_farewell(r, opt, 'farewell')
    quit_by(r, m, 'enter', opt)


def to_level_prompt(r, opt):
    """From the title, as a new player choosing the Default set."""
    r.key('enter')
    r.await_text('Enter your initials', opt.timeout, 'initials')
    for k in 'AB':
        r.key(k)
    r.key('enter')
    r.await_text("doesn't have a configuration file yet", opt.timeout, 'new-player menu')
    r.key('D')
    r.await_text('Choose level', opt.timeout, 'level prompt')
    r.pump(1.0, r.quiet(0.1))


def to_level_0(r, opt):
    r.key('0')
    r.pump(opt.timeout, lambda: not r.shows('Choose level'))
    r.pump(opt.settle)
    screen_check(r, 'play at level 0')


def keys_session(r, m, opt):
    """One session of the key series: the first piece of level 0 moved to and fro."""
    r.await_text('Press Any Key to Begin', opt.timeout, 'title')
    to_level_prompt(r, opt)
    to_level_0(r, opt)
    m['lats'] = presses(r, opt.key_presses, opt)[0]
    to_farewell(r, opt, 'farewell')
    quit_by(r, m, 'enter', opt)


def floor_keys_session(r, m, opt):
    started(r, m, opt)
    m['lats'] = presses(r, opt.key_presses, opt)[0]
    quit_by(r, m, 'q', opt)


def fast_session(r, m, opt):
    r.await_text('Press Any Key to Begin', opt.timeout, 'title')
    r.key('enter')
    r.await_text('Enter your initials', opt.timeout, 'initials')
    for k in 'AB':
        r.key(k)
    r.key('enter')
    r.await_text('Alright, ', opt.timeout, 'returning-player menu')
    r.key('P')
    r.await_text('Choose level', opt.timeout, 'level prompt')
    r.pump(1.0, r.quiet(0.1))
    r.key('9')
    r.pump(opt.timeout, lambda: not r.shows('Choose level'))
    r.pump(0.2)
    screen_check(r, 'play at level 9')
    idle(r, m, 'fast', opt.fast_seconds)
    screen_check(r, 'after the fast window')
    to_farewell(r, opt, 'farewell')
    after_silence(r, 'enter')
    r.pump(opt.timeout, lambda: not r.alive())


def screen_check(r, phase):
    """Play, not a prompt left over nor the end of the game."""
    for text in ('Choose level', 'Play again', 'Press Any Key'):
        if r.shows(text):
            raise Stuck(f'{phase}: "{text}" on the screen')
    if not r.shows('Sound:'):
        raise Stuck(f'{phase}: no play screen')


def run_session(kind, argv, extra_env, opt, label):
    cwd = tempfile.mkdtemp(prefix='ptybench-run-', dir='/tmp')
    env = {'PATH': os.environ.get('PATH', '/usr/bin:/bin'), 'TERM': opt.term, 'LANG': 'C.UTF-8',
           'HOME': cwd, 'USER': os.environ.get('USER', 'root'), 'LOGNAME': os.environ.get('LOGNAME', 'root'),
           **extra_env}
    if kind == 'fast':
        with open(os.path.join(cwd, 'AB.cfg'), 'wb') as f:
            f.write(FAST_CFG)
    m = {'session': kind, 'loadavg': float(read('/proc/loadavg').split()[0])}
    r = Run(argv, env, cwd, opt.screens and os.path.join(opt.screens, label))
    try:
        {'floor': floor_session, 'medium': medium_session, 'fast': fast_session, 'start': started,
         'keys': keys_session, 'floor keys': floor_keys_session}[kind](r, m, opt)
    except Stuck as e:
        m['stuck'] = e.args[0]
        print(f'ptybench: {label}: {e.args[0]}', file=sys.stderr)
    finally:
        r.save('last')
        r.close()
        shutil.rmtree(cwd, ignore_errors=True)
    return m

# --- report -----------------------------------------------------------------------


def ratio(limit):
    return lambda v, f: f is not None and v <= limit * f, f'≤ {limit:g} × floor'


def at_most(limit, text=None):
    return lambda v, f: v <= limit, text or f'≤ {limit:g}'


DROPS_M0, DROPS_F9 = 1 / (MEDIUM_0_PASSES * PASS_S), 1 / (FAST_9_PASSES * PASS_S)
# (key, label, target, column the target is checked on)
ROWS_ = [
    ('medium_wakeups', 'wake-ups/s in play, Medium level 0, no key',
     at_most(1.1 * DROPS_M0, f'the drops ({DROPS_M0:.2f}/s)'), 'trelk'),
    ('medium_involuntary', '… of which involuntary (preempted)', None, None),
    ('medium_cpu', 'CPU in play, Medium level 0, % of a core', at_most(0.02), 'trelk'),
    ('medium_bytes', 'bytes/s in play, Medium level 0', None, None),
    ('fast_wakeups', 'wake-ups/s in play, Fast level 9, no key',
     at_most(1.1 * DROPS_F9, f'the drops ({DROPS_F9:.1f}/s)'), 'trelk'),
    ('fast_involuntary', '… of which involuntary (preempted)', None, None),
    ('fast_cpu', 'CPU in play, Fast level 9, % of a core', None, None),
    ('prompt_wakeups', 'wake-ups/s at the level prompt', at_most(0.1, '0'), 'trelk'),
    ('prompt_cpu', 'CPU at the level prompt, % of a core', None, None),
    ('title_wakeups', 'wake-ups/s at the title', at_most(0.1, '0'), 'trelk'),
    ('title_cpu', 'CPU at the title, % of a core', None, None),
    ('title_other_wakeups', 'wake-ups/s of other threads at the title', at_most(0.1, '0'), 'trelk dummy'),
    ('prompt_other_wakeups', 'wake-ups/s of other threads at the level prompt', at_most(0.1, '0'), 'trelk dummy'),
    ('medium_other_wakeups', 'wake-ups/s of other threads in play, Medium 0', at_most(0.1, '0'), 'trelk dummy'),
    ('fast_other_wakeups', 'wake-ups/s of other threads in play, Fast 9', at_most(0.1, '0'), 'trelk dummy'),
    ('medium_threads', 'threads in play', None, None),
    ('start_first_ms', 'start → first byte, ms', ratio(1.3), 'trelk'),
    ('start_quiet_ms', 'start → settled screen, ms', ratio(1.4), 'trelk'),
    ('lat_ms', 'key → first byte, median, ms', ratio(1.1), 'trelk'),
    ('lat_p99_ms', 'key → first byte, 99th percentile, ms', None, None),
    ('session_lat_ms', '… median of the medium session’s presses alone, ms', None, None),
    ('lat_answered', 'presses answered', None, None),
    ('move_bytes', 'bytes per sideways move', at_most(65), 'trelk'),
    ('quit_ms', 'quit key → exit, ms', ratio(2), 'trelk'),
    ('session_quit_ms', '… the medium session’s quit alone, ms', None, None),
    ('rss_mib', 'peak RSS, MiB (VmHWM)', at_most(3), 'trelk'),
    ('shared_objects', 'shared objects mapped', None, None),
    ('sane', 'terminal sane after quit', None, None),
    ('sane_quits', '… quits that left it sane', None, None),
    ('stuck', 'sessions that did not finish', None, None),
]


def num(x):
    a = abs(x)
    if x == int(x) and a >= 1:
        return str(int(x))
    return f'{x:.3f}' if a < 1 else f'{x:.2f}' if a < 10 else f'{x:.1f}' if a < 100 else f'{x:.0f}'


def summarise(runs, key):
    vals = [r[key] for r in runs if key in r]
    if vals and all(isinstance(v, (int, float)) for v in vals):
        return {'median': statistics.median(vals), 'min': min(vals), 'max': max(vals), 'n': len(vals)}
    return {'values': sorted({str(v) for v in vals}), 'n': len(vals)}


def cell(s, reps):
    if 'values' in s:
        return ' / '.join(s['values']) or '—'
    med, lo, hi = num(s['median']), num(s['min']), num(s['max'])
    return med + (f' ({lo}–{hi})' if lo != hi else '') + (f" n={s['n']}" if s['n'] < reps else '')


def table(columns, reps):
    names = list(columns)
    lines = ['| figure | ' + ' | '.join(names) + ' | target | met |', '|---|' + '---:|' * len(names) + '---|---|']
    verdicts = {}
    for key, label, target, on in ROWS_:
        sums = {n: summarise(columns[n], key) for n in names}
        cells = [cell(sums[n], reps) for n in names]
        if key == 'stuck':
            cells = [str(sum('stuck' in r for r in columns[n])) for n in names]
        goal = met = ''
        if target:
            test, goal = target
            s, f = sums.get(on, {}), sums.get('floor', {})
            if 'median' in s:
                ok = test(s['median'], f.get('median'))
                met = ('yes' if ok else '**no**') + ('' if on == 'trelk' else f' ({on})')
                verdicts[key] = ok
        lines.append(f'| {label} | ' + ' | '.join(cells) + f' | {goal} | {met} |')
    return '\n'.join(lines) + '\n', verdicts


def machine():
    mem = re.search(r'MemTotal:\s*(\d+)', read('/proc/meminfo'))
    return {'date': datetime.datetime.now(datetime.timezone.utc).isoformat(timespec='seconds'),
            'nproc': os.cpu_count(), 'kernel': platform.release(),
            'cpu': (re.findall(r'^model name\s*:\s*(.*)$', read('/proc/cpuinfo'), re.M) or ['?'])[0],
            'mem_gib': round(int(mem.group(1)) / 2**20, 1) if mem else None,
            'timerslack_ns': read('/proc/self/timerslack_ns').strip(),
            'loadavg_before': read('/proc/loadavg').split()[:3]}


def take_series(row, m):
    """A series' figures into the rep's row, a series that did not finish said beside what
    the rep's sessions said."""
    if 'stuck' in m:
        row['stuck'] = '; '.join(filter(None, (row.get('stuck'), f"{m['session']}: {m['stuck']}")))
    row.update({k: v for k, v in m.items() if k not in ('session', 'stuck')})


def count_sane(row):
    """The terminal counts as sane in a rep only if the medium session's quit and every quit
    of the key series left it so."""
    ok, total = row.get('sane_quits', [0, 0])
    if 'sane' in row:
        ok, total = ok + (row['sane'] == 'yes'), total + 1
    if total:
        row['sane_quits'], row['sane'] = f'{ok}/{total}', 'yes' if ok == total else 'no'


def main(argv):
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))      # so the program in hand is ended
    p = argparse.ArgumentParser(prog='ptybench', description=__doc__.split('\n\n')[0],
                                epilog='See the top of bench/ptybench.py for what is measured and how.')
    p.add_argument('--trelk', help='the game binary (not needed with --columns floor)')
    p.add_argument('--floor', required=True, help='the reference program built from floor.c')
    p.add_argument('--other', action='append', default=[], metavar='NAME=BINARY',
                   help='one more column: another build, with no sound output reachable, e.g. before=old/trelk')
    p.add_argument('--columns', default='floor,trelk,trelk dummy',
                   help='comma-separated, of: floor, trelk, trelk dummy (default: all three)')
    p.add_argument('--reps', type=int, default=3)
    p.add_argument('--seconds', type=float, default=15, help='each idle window at Medium and the waiting screens, s')
    p.add_argument('--fast-seconds', type=float, default=4, help='the idle window at Fast level 9, s')
    p.add_argument('--lat-n', type=int, default=200, help='sideways moves per session')
    p.add_argument('--moves-per-piece', type=int, default=25, help='sideways moves before the next piece')
    p.add_argument('--settle', type=float, default=1.0, help='s after the level key before the play window')
    p.add_argument('--quiet-ms', type=float, default=200, help='silence that ends start-up')
    p.add_argument('--starts', type=int, default=15,
                   help='starts a rep timed for the start figures (0: the one of the medium session)')
    p.add_argument('--key-sessions', type=int, default=10,
                   help='sessions a rep that share --lat-n presses for the key figures, and whose quits give '
                        'the quit figure (0: the medium session\'s)')
    p.add_argument('--term', default='xterm-256color',
                   help='the terminal type of every session (tmux-256color: as inside tmux)')
    p.add_argument('--timeout', type=float, default=10, help='s to wait for an expected screen')
    p.add_argument('--json', metavar='FILE', help='write every session and the summary')
    p.add_argument('--markdown', metavar='FILE', help='write the table to FILE too')
    p.add_argument('--screens', metavar='DIR', help='save the screens of every session here')
    opt = p.parse_args(argv)
    opt.key_sessions = max(0, min(opt.key_sessions, opt.lat_n))
    opt.key_presses = opt.lat_n // opt.key_sessions if opt.key_sessions else 0
    names = [c.strip() for c in opt.columns.split(',') if c.strip()]
    known = {'floor': [('floor', [os.path.abspath(opt.floor)], {})]}
    if opt.trelk:
        binary = os.path.abspath(opt.trelk)
        for name, env in (('trelk', {}), ('trelk dummy', {'SDL_AUDIODRIVER': 'dummy'})):
            known[name] = [('medium', [binary], env), ('fast', [binary], env)]
    for other in opt.other:
        name, _, binary = other.partition('=')
        if not name or not binary or name in known:
            p.error(f'--other wants a new NAME=BINARY, not {other!r}')
        known[name] = [('medium', [os.path.abspath(binary)], {}), ('fast', [os.path.abspath(binary)], {})]
        names.append(name)
    for n in names:
        if n not in known:
            p.error(f'unknown column {n!r}, or no --trelk for it')
    if opt.screens:
        os.makedirs(opt.screens, exist_ok=True)
    meta = {**machine(), 'argv': sys.argv, 'trelk': opt.trelk and os.path.abspath(opt.trelk), 'other': opt.other,
            **{k: getattr(opt, k) for k in ('reps', 'seconds', 'fast_seconds', 'lat_n', 'settle', 'quiet_ms',
                                            'starts', 'key_sessions', 'term')}}
    columns, sessions = {n: [] for n in names}, {n: [] for n in names}
    for rep in range(opt.reps):
        for i in range(len(names)):
            name = names[(i + rep) % len(names)]
            merged = {}
            for kind, cmd, env in known[name]:
                label = f'{re.sub(r"[^A-Za-z0-9]", "-", name)}-{kind}-r{rep + 1}'
                print(f'[rep {rep + 1}/{opt.reps}] {name} {kind}', file=sys.stderr, flush=True)
                m = run_session(kind, cmd, env, opt, label)
                sessions[name].append(m)
                if 'stuck' in m:
                    merged['stuck'] = '; '.join(filter(None, (merged.get('stuck'), f"{kind}: {m['stuck']}")))
                merged.update({k: v for k, v in m.items() if k not in ('session', 'loadavg', 'stuck')})
            columns[name].append(merged)
        if opt.starts > 0:
            print(f'[rep {rep + 1}/{opt.reps}] {opt.starts} starts of each', file=sys.stderr, flush=True)
            for name, m in start_series(names, known, opt, rep).items():
                sessions[name].append(m)
                take_series(columns[name][rep], m)
        if opt.key_sessions > 0:
            print(f'[rep {rep + 1}/{opt.reps}] {opt.key_sessions} key sessions of each', file=sys.stderr, flush=True)
            for name, m in key_series(names, known, opt, rep).items():
                sessions[name].append(m)
                row = columns[name][rep]
                for key in ('lat_ms', 'quit_ms'):
                    if key in row:
                        row['session_' + key] = row[key]
                take_series(row, m)
        for name in names:
            count_sane(columns[name][rep])
    meta['loadavg_after'] = read('/proc/loadavg').split()[:3]
    text, verdicts = table(columns, opt.reps)
    head = (f"ptybench {meta['date']}: {meta['nproc']} CPUs ({meta['cpu']}), kernel {meta['kernel']}, "
            f"{meta['mem_gib']} GiB; {COLS}x{ROWS} TERM={opt.term}, "
            f"idle {opt.seconds:g} s (Fast 9: {opt.fast_seconds:g} s), "
            f"{opt.reps} reps, {opt.lat_n} presses a session"
            f"{f', as many a rep in {opt.key_sessions} key sessions' if opt.key_sessions else ''}, "
            f"{opt.starts or 1} start{'s' if opt.starts != 1 else ''} a rep; median (min–max); load "
            f"{' '.join(meta['loadavg_before'])} before, {' '.join(meta['loadavg_after'])} after\n\n")
    print(head + text, end='')
    if opt.markdown:
        with open(opt.markdown, 'w') as f:
            f.write(head + text)
    if opt.json:
        with open(opt.json, 'w') as f:
            json.dump({'meta': meta, 'verdicts': verdicts, 'columns': {
                n: {'reps': columns[n], 'sessions': sessions[n],
                    'summary': {k: summarise(columns[n], k) for k, *_ in ROWS_}} for n in names}},
                      f, indent=1, ensure_ascii=False)
    return 1 if any('stuck' in r for n in names for r in columns[n]) else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
