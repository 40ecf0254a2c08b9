# `cmake --install` into a staging directory gives the game, its manual page,
# the desktop entry and the README, each where a system looks for it.
source "$(dirname "$0")/ship_lib.sh" "$@"

stage=$SHIP_TMP/stage
DESTDIR=$stage "$CMAKE" --install "$SHIP_BUILD" --prefix /usr >"$SHIP_TMP/install.log" 2>&1 ||
    { cat "$SHIP_TMP/install.log" >&2; ship_fail "cmake --install failed"; }

bindir=$(sed -n 's/^TRELK_GAMES_LAYOUT:BOOL=//p' "$SHIP_BUILD/CMakeCache.txt")
case $bindir in ON | TRUE | YES | 1) bindir=games ;; *) bindir=bin ;; esac
binary=$stage/usr/$bindir/trelk
[[ -x $binary ]] || ship_fail "no executable trelk in usr/$bindir"
[[ $("$binary" --version) == "Trelk "* ]] || ship_fail "the installed binary does not answer --version"

# The sound helper, under libexec, where the installed game finds it: the
# game, started at the title in a pseudo-terminal with a sound driver
# chosen, runs the installed helper as its child.
helper=$stage/usr/libexec/trelk/trelk-sound
[[ -x $helper ]] || ship_fail "no executable sound helper at usr/libexec/trelk/trelk-sound"
mkdir "$SHIP_TMP/work"
python3 - "$binary" "$helper" "$SHIP_TMP/work" <<'PY' || ship_fail "the installed game did not start the installed helper"
import fcntl, os, pty, select, signal, struct, sys, termios, time
game, helper, work = sys.argv[1:]
pid, fd = pty.fork()
if pid == 0:
    fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    os.chdir(work)
    os.execve(game, [game], {"TERM": "xterm-256color", "LANG": "C.UTF-8", "HOME": work,
                             "SDL_AUDIODRIVER": "dummy", "PATH": "/usr/bin:/bin"})
found, limit = False, time.monotonic() + 10
while not found and time.monotonic() < limit:
    if select.select([fd], [], [], 0.05)[0]:
        os.read(fd, 65536)
    with open(f"/proc/{pid}/task/{pid}/children") as children:
        found = any(os.path.realpath(f"/proc/{child}/exe") == os.path.realpath(helper)
                    for child in children.read().split())
os.kill(pid, signal.SIGTERM)
os.waitpid(pid, 0)
sys.exit(0 if found else 1)
PY

page=$stage/usr/share/man/man6/trelk.6.gz
[[ -f $page ]] || ship_fail "no manual page at usr/share/man/man6/trelk.6.gz"
ship_expect_man_page_renders "$page"
zcat "$page" | groff -man -Tutf8 2>/dev/null | grep -q 'trelk - falling-cubes puzzle game' ||
    ship_fail "the installed manual page has no NAME line"

entry=$stage/usr/share/applications/trelk.desktop
[[ -f $entry ]] || ship_fail "no desktop entry at usr/share/applications/trelk.desktop"
for line in '[Desktop Entry]' 'Type=Application' 'Exec=trelk' 'Terminal=true'; do
    grep -qxF "$line" "$entry" || ship_fail "the desktop entry has no line $line"
done
grep -qE '^Categories=(.*;)?Game;' "$entry" || ship_fail "the desktop entry is not in the Game category"

[[ -f $stage/usr/share/doc/trelk/README.md ]] || ship_fail "no README in usr/share/doc/trelk"
# The README's picture, where its link points.
grep -qF '](docs/screenshot.svg)' "$stage/usr/share/doc/trelk/README.md" &&
    [[ -f $stage/usr/share/doc/trelk/docs/screenshot.svg ]] || ship_fail "the README's picture is not installed beside it"

# Nothing else is installed: no test programs, no libraries, no headers.
unexpected=$(cd "$stage" && find . -type f | sort | grep -vxF -e "./usr/$bindir/trelk" \
    -e ./usr/libexec/trelk/trelk-sound -e ./usr/share/man/man6/trelk.6.gz -e ./usr/share/applications/trelk.desktop \
    -e ./usr/share/doc/trelk/README.md -e ./usr/share/doc/trelk/docs/screenshot.svg \
    -e ./usr/share/doc/trelk/copyright -e ./usr/share/doc/trelk/changelog.Debian.gz || true)
[[ -z $unexpected ]] || ship_fail "unexpected files installed: $unexpected"
echo PASS
