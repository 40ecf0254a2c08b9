# Below 80x24 the game draws nothing but one line about the size, and keeps
# going; once the terminal is large enough the whole screen comes back.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"

TL_WIDTH=60 TL_HEIGHT=20 tl_start
tl_wait_row 1 "Trelk needs a terminal of at least 80×24; this one is 60×20"

tl_resize 80 25
tl_wait_row 12 "-Press Any Key to Begin-"
tl_wait_gone "Trelk needs a terminal"
[[ $(tl_row 4) == *"█"* ]] || tl_fail "the logo is not drawn in blocks"

# Too narrow again, then exactly 80x24: rows 1 to 24 at the top left.
tl_resize 79 25
tl_wait_row 1 "this one is 79×25"
tl_resize 80 24
tl_wait_row 12 "-Press Any Key to Begin-"

# Larger: the picture is centred.
tl_resize 100 31
tl_wait_row 15 "          -Press Any Key to Begin-"
tl_resize 80 25
tl_wait_row 12 "-Press Any Key to Begin-"

# The game itself went on all along: the title still takes its key.
tl_keys x
tl_wait_row 12 "Enter your initials?"
echo PASS
