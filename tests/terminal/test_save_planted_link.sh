# A link that another user plants under trelk.HIS is never read through:
#   - in a world-writable folder, uid 65534 links trelk.HIS to a table of
#     uid 4242 (0600, in 4242's own 0700 folder); 4242 plays there: the
#     table starts empty, the save puts a regular file holding only this
#     run's game in the link's place, the linked table is left as it was,
#     and nothing of it can be read by 65534;
#   - in a shared folder with the sticky bit, where 4242 may not replace
#     65534's link, the farewell's last row and standard error say so and
#     name the way out, the link stays, and the game ends with status 1.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60
player=4242 other=65534
as_user() { local uid=$1; shift; setpriv --reuid="$uid" --regid="$uid" --clear-groups "$@"; }

# The binary runs as the player; its records stay root's (the wrapper
# opens them before the change of user).
real=$TL_BIN
mkdir "$TL_DIR/as-player"
printf '#!/bin/sh\nexec setpriv --reuid=%s --regid=%s --clear-groups %q "$@"\n' "$player" "$player" "$real" \
    >"$TL_DIR/as-player/trelk"
chmod 755 "$TL_DIR/as-player/trelk" "$TL_DIR"
chmod 777 "$TL_DIR/reports"
TL_BIN=$TL_DIR/as-player/trelk

secret_table() {
    printf 'SECRET\r\n 99 \r\n 99999 \r\n'
    for i in $(seq 2 10); do printf '<Empty>\r\n 0 \r\n 0 \r\n'; done
}

# A world-writable folder without the sticky bit.
mkdir -m 700 "$TL_DIR/home"
secret_table >"$TL_DIR/home/trelk.HIS"
chmod 600 "$TL_DIR/home/trelk.HIS"
chown -R "$player:$player" "$TL_DIR/home"
before=$(od -c "$TL_DIR/home/trelk.HIS")
chmod 777 "$TL_DIR/work"
tl_write_config AB 000000000001000000000000 N M M
as_user "$other" ln -s "$TL_DIR/home/trelk.HIS" "$TL_DIR/work/trelk.HIS"
tl_start
tl_play_to_the_table ab
tl_capture | grep -q SECRET && tl_fail "the end-of-game screen shows the linked table"
tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
tl_expect_status 0
[[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error: $(cat "$TL_DIR/stderr.txt")"
[[ -f $TL_DIR/work/trelk.HIS && ! -L $TL_DIR/work/trelk.HIS ]] || tl_fail "the link was not replaced by a file"
grep -q "^AB" "$TL_DIR/work/trelk.HIS" || tl_fail "this run's game was not saved"
seen=$(as_user "$other" cat "$TL_DIR/work/trelk.HIS")
[[ $seen != *SECRET* ]] || tl_fail "uid $other reads the linked table: $seen"
[[ $(od -c "$TL_DIR/home/trelk.HIS") == "$before" ]] || tl_fail "the linked table changed"
[[ $(stat -c %a "$TL_DIR/home/trelk.HIS") == 600 ]] || tl_fail "the linked table's mode changed"
tl_stop

# A shared folder with the sticky bit.
chmod 1777 "$TL_DIR/work"
tl_write_config AB 000000000001000000000000 N M M
as_user "$other" ln -s "$TL_DIR/home/trelk.HIS" "$TL_DIR/work/trelk.HIS"
tl_start
tl_play_to_the_table ab
tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
tl_wait_row 25 "Scores not saved: trelk.HIS is another user's link in a shared folder"
tl_keys q
tl_expect_status 1
tl_expect_one_error_line "trelk.HIS is another user's link in a shared folder, which only they may remove: have it moved away, or play in another folder"
[[ -L $TL_DIR/work/trelk.HIS ]] || tl_fail "the other user's link is gone"
[[ $(find "$TL_DIR/work" -maxdepth 1 -name '.*' -type f | wc -l) == 0 ]] || tl_fail "a temporary file was left"
[[ $(od -c "$TL_DIR/home/trelk.HIS") == "$before" ]] || tl_fail "the linked table changed"
echo PASS
