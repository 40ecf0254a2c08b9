# The command line: --help and --version answer and exit 0 without touching
# the terminal, anything else is named on standard error with exit status 2.
source "$(dirname "$0")/ship_lib.sh" "$@"

# arguments | exit status | the stream that holds the answer | its first line
cases=(
    "--help|0|out|Usage: trelk [-h | --help | --version]"
    "-h|0|out|Usage: trelk [-h | --help | --version]"
    "--version|0|out|Trelk 3.18"
    "--version --help|0|out|Trelk 3.18"
    "-help|2|err|trelk: unknown argument '-help'; try 'trelk --help'"
    "--|2|err|trelk: unknown argument '--'; try 'trelk --help'"
    "--helpme|2|err|trelk: unknown argument '--helpme'; try 'trelk --help'"
    "--help extra|2|err|trelk: unknown argument 'extra'; try 'trelk --help'"
    "level9 --version|2|err|trelk: unknown argument 'level9'; try 'trelk --help'"
)
for row in "${cases[@]}"; do
    IFS='|' read -r arguments expected_status stream expected_line <<<"$row"
    read -ra argv <<<"$arguments"
    status=0
    # Standard input is not a terminal: the game itself would refuse to start
    # and exit 1, so a 0 or a 2 can only come from the command line.
    "$SHIP_BIN" "${argv[@]}" </dev/null >"$SHIP_TMP/out" 2>"$SHIP_TMP/err" || status=$?
    [[ $status == "$expected_status" ]] || ship_fail "trelk $arguments: exit status $status, expected $expected_status"
    other=out; [[ $stream == out ]] && other=err
    [[ $(head -n 1 "$SHIP_TMP/$stream") == "$expected_line" ]] ||
        ship_fail "trelk $arguments: std$stream begins \"$(head -n 1 "$SHIP_TMP/$stream")\", expected \"$expected_line\""
    [[ ! -s $SHIP_TMP/$other ]] || ship_fail "trelk $arguments: std$other is not empty: $(cat "$SHIP_TMP/$other")"
    [[ $status != 2 || $(wc -l <"$SHIP_TMP/err") == 1 ]] || ship_fail "trelk $arguments: the refusal is not one line"
done

# An answer that cannot be written is no success: a full disk and a closed
# standard output are each told on standard error, with status 1.
for output in /dev/full closed; do
    status=0
    if [[ $output == closed ]]; then
        "$SHIP_BIN" --help </dev/null >&- 2>"$SHIP_TMP/err" || status=$?
    else
        "$SHIP_BIN" --help </dev/null >"$output" 2>"$SHIP_TMP/err" || status=$?
    fi
    [[ $status == 1 ]] || ship_fail "--help to a $output output: exit status $status, expected 1"
    [[ $(cat "$SHIP_TMP/err") == "trelk: could not write the answer: "* ]] ||
        ship_fail "--help to a $output output says \"$(cat "$SHIP_TMP/err")\""
done

# The help names the manual and the files, and the keys of play.
"$SHIP_BIN" --help >"$SHIP_TMP/help"
for text in "man 6 trelk" "trelk.HIS" "<initials>.cfg" "Space" "Esc" "Ctrl-C"; do
    grep -qF -- "$text" "$SHIP_TMP/help" || ship_fail "--help does not mention \"$text\""
done

# The version comes from the build's project version, not a second copy.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$SHIP_BUILD/CMakeCache.txt")
[[ -n $version && $("$SHIP_BIN" --version) == "Trelk $version" ]] ||
    ship_fail "--version says \"$("$SHIP_BIN" --version)\", the project is version \"$version\""
echo PASS
