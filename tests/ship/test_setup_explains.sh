# The set-up scripts, when a package is missing and cannot be installed from
# here (no root and no sudo, no apt-get, or apt-get failing), name the packages
# and the command that installs them, and exit 1, instead of failing on a
# missing sudo.
source "$(dirname "$0")/ship_lib.sh" "$@"
common=$(readlink -f "$(dirname "$0")/../../scripts/common.sh")

# A PATH of only the commands the scripts use, with `id` and `apt-get`
# replaced as each case needs; sudo is never on it.
make_path() {
    local dir=$SHIP_TMP/path-$1 uid=$2 apt=$3 tool
    mkdir -p "$dir"
    for tool in bash dirname dpkg-query grep env; do ln -s "$(command -v "$tool")" "$dir/$tool"; done
    printf '#!/bin/sh\necho %s\n' "$uid" >"$dir/id"
    [[ $apt == absent ]] || printf '#!/bin/sh\nexit %s\n' "$apt" >"$dir/apt-get"
    chmod +x "$dir"/*
    echo "$dir"
}

# name | uid | apt-get (exit status, or absent) | expected exit status
cases=(
    "user-without-sudo|1000|0|1"
    "no-apt-get|0|absent|1"
    "apt-get-fails|0|100|1"
    "root-installs|0|0|0"
)
for row in "${cases[@]}"; do
    IFS='|' read -r name uid apt expected <<<"$row"
    path=$(make_path "$name" "$uid" "$apt")
    status=0
    PATH=$path bash -c 'source "$1"; ensure_packages bash trelk-no-such-package' _ "$common" \
        >"$SHIP_TMP/out" 2>"$SHIP_TMP/err" || status=$?
    [[ $status == "$expected" ]] || ship_fail "$name: exit status $status, expected $expected: $(cat "$SHIP_TMP/err")"
    if [[ $expected == 1 ]]; then
        grep -qF "not installed: trelk-no-such-package" "$SHIP_TMP/err" ||
            ship_fail "$name: the missing package is not named: $(cat "$SHIP_TMP/err")"
        grep -qF "su -c 'apt-get update && apt-get install trelk-no-such-package'" "$SHIP_TMP/err" ||
            ship_fail "$name: no command to install it: $(cat "$SHIP_TMP/err")"
        ! grep -q 'command not found' "$SHIP_TMP/err" || ship_fail "$name: $(cat "$SHIP_TMP/err")"
    fi
done
echo PASS
