# Whatever size the terminal reports, the work stays that of the picture:
# at 10000x10000 and 65535x65535 the game writes little until its screen
# has settled (a centred picture, or the notice of a size too large), its
# peak memory stays near that of a game at 80x25, and Ctrl-C ends it at
# once. On a terminal that clears to the paper's colour (xterm) and on one
# that does not (tmux); and where the terminal reports no size at all
# (0x0), at the size its description gives, here 30000x30000.
here=$(dirname "$0")
source "$here/tmux_lib.sh"
tl_init "$1"

sanitized=0
if tl_sanitized; then sanitized=1; fi
failed=false
for term in tmux-256color xterm-256color; do
    SANITIZED_BUILD=$sanitized python3 "$here/huge_size_check.py" "$TL_BIN" "$TL_DIR" "$term" 10000x10000 65535x65535 ||
        failed=true
done
infocmp -x tmux-256color | sed -e 's/^tmux-256color|[^,]*,/tmux-huge|tmux described as 30000x30000,/' \
    -e 's/cols#[0-9]*/cols#30000/' -e 's/lines#[0-9]*/lines#30000/' >"$TL_DIR/huge.src"
grep -q 'lines#30000' "$TL_DIR/huge.src" || tl_fail "the test description did not take the size"
tic -x -o "$TL_DIR/terminfo" "$TL_DIR/huge.src" || tl_fail "tic could not compile the test description"
TERMINFO=$TL_DIR/terminfo SANITIZED_BUILD=$sanitized python3 "$here/huge_size_check.py" "$TL_BIN" "$TL_DIR" tmux-huge 0x0 ||
    failed=true
$failed && tl_fail "the work grew with the reported size (see above)"
echo PASS
