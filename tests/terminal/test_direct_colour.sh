# A direct-colour terminal (the RGB capability: xterm-direct and its kin)
# takes a colour number past its first eight as a red-green-blue value, so
# the bright colours must come from bold there, as on an 8-colour terminal:
# white text drawn as colour 15 would be a blue barely lighter than black.
# Both the direct picture and curses (a locale that is not UTF-8) are tried.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

# xterm's description with the direct-colour setaf and setab of xterm-direct.
direct='%?%p1%{8}%<%t3%p1%d%e38:2::%p1%{65536}%/%d:%p1%{256}%/%{255}%&%d:%p1%{255}%&%d%;m'
infocmp -x xterm-256color |
    sed -e 's/^xterm-256color|[^,]*,/xterm-rgbtest|direct colour test,/' -e 's/colors#0x100,/colors#0x1000000,/' \
        -e 's/setaf=[^,]*,//' -e 's/setab=[^,]*,//' >"$TL_DIR/rgb.src"
printf '\tRGB, CO#8,\n\tsetaf=\\E[%s,\n\tsetab=\\E[%s,\n' "$direct" "${direct//3%p1%d%e38/4%p1%d%e48}" >>"$TL_DIR/rgb.src"
tic -x -o "$TL_DIR/terminfo" "$TL_DIR/rgb.src" || tl_fail "tic could not compile the test description"
TERMINFO=$TL_DIR/terminfo infocmp -x xterm-rgbtest | grep -q 'setaf=\\E\[%?%p1%{8}%<%t3%p1%d%e38:2' ||
    tl_fail "the test description has not the direct-colour setaf"

# The SGR codes that draw the cell at a row and column (1-based).
codes_at() {
    tl_tmux capture-pane -p -e -t trelk | python3 -c '
import re, sys
row, column = int(sys.argv[1]), int(sys.argv[2])
line = sys.stdin.read().split("\n")[row - 1]
codes, cells = [], []
for part in re.split(r"(\x1b\[[0-9;:]*m)", line):
    if part.startswith("\x1b["):
        codes = [] if part[2:-1] in ("", "0") else codes + [part[2:-1]]
    else:
        cells.extend(";".join(codes) for _ in part)
print(cells[column - 1])
' "$1" "$2"
}

for locale in C.UTF-8 C; do
    TL_TERM=xterm-rgbtest TL_BEFORE="export TERMINFO=$(printf %q "$TL_DIR/terminfo") LANG=$locale LC_ALL=$locale" \
        tl_start
    tl_wait_row 12 "-Press Any Key to Begin-"
    line=$(tl_row 10)
    prefix=${line%%"(C) 2026"*}
    codes=$(codes_at 10 $((${#prefix} + 1)))
    [[ ";$codes;" == *";37;"* && ";$codes;" == *";1;"* ]] ||
        tl_fail "LC_ALL=$locale: the white copyright line is drawn with SGR \"$codes\", not bold 37"
    [[ $codes != *"38:2"* && $codes != *"38;2"* ]] ||
        tl_fail "LC_ALL=$locale: the copyright line is drawn in a red-green-blue colour: \"$codes\""
    tl_stop
done
echo PASS
