# A terminal type whose description is not installed, where a close relative
# is: the game says which package holds it and which TERM to try, either in
# its one-line refusal or, having fallen back on the relative, in one line
# after it ends. xterm-16color lives in ncurses-term, which a stock system
# may lack: the test hides that package's directory (in a mount namespace
# of its own) to show it missing; foot's description is not installed here
# at all.
here=$(dirname "$0")
if [[ -z ${TRELK_TERMINFO_HIDDEN:-} ]]; then
    # Re-run in a namespace where /usr/share/terminfo is empty, if one can
    # be had.
    if unshare -rm true 2>/dev/null; then
        # Its own tmux directory too: inside, the user is root.
        exec unshare -rm env TRELK_TERMINFO_HIDDEN=1 bash -c '
            aside=$(mktemp -d) && mkdir "$aside/empty" "$aside/tmux" &&
                mount --bind "$aside/empty" /usr/share/terminfo || exit 1
            TMUX_TMPDIR=$aside/tmux bash "$0" "$@"
            status=$?
            umount /usr/share/terminfo
            rm -rf "$aside"
            exit $status' "$0" "$@"
    fi
    TRELK_TERMINFO_HIDDEN=0
fi
source "$here/tmux_lib.sh"
tl_init "$1"

# The missing name, where its description lives, the packages that may be
# named for it, the TERM to try.
cases=("foot|foot-terminfo ncurses-term|xterm-256color")
if ((TRELK_TERMINFO_HIDDEN)) && [[ ! -e /usr/share/terminfo/x/xterm-16color ]]; then
    cases+=("xterm-16color|ncurses-term|xterm-256color")
else
    echo "NOTE: /usr/share/terminfo could not be hidden; xterm-16color is not tried" >&2
fi

faults=()
for case in "${cases[@]}"; do
    IFS='|' read -r term packages relative <<<"$case"
    infocmp "$term" >/dev/null 2>&1 && tl_fail "$term is installed after all"
    tl_stop
    TL_TERM=$term tl_start
    limit=$((SECONDS + TL_TIMEOUT))
    until [[ -f $TL_DIR/status || $(tl_row 12) == *"-Press Any Key to Begin-"* ]] || ((SECONDS > limit)); do
        sleep 0.05
    done
    if [[ ! -f $TL_DIR/status ]]; then
        # Fallen back on the relative: it plays, and says so after the end.
        tl_new_player_to_farewell
        tl_keys q
        form="after a fallback"
        tl_expect_status 0
    else
        form="in the refusal"
        status=$(cat "$TL_DIR/status")
        ((status != 0 && status < 128)) || faults+=("$term: status $status, neither a refusal nor a fallback")
    fi
    tl_expect_terminal_restored
    said=$(cat "$TL_DIR/stderr.txt")
    lines=$(wc -l <"$TL_DIR/stderr.txt")
    ((lines == 1)) || faults+=("$term: $lines lines on standard error $form: $said")
    [[ $said == *"$term"* && $said == *"$relative"* ]] || faults+=("$term: $form no hint to try $relative: $said")
    named=false
    for package in $packages; do [[ $said == *"$package"* ]] && named=true; done
    $named || faults+=("$term: $form no word of the package that holds it ($packages): $said")
done
((${#faults[@]} == 0)) || tl_fail "$(printf '%s\n' "${faults[@]}")"
echo PASS
