# The save's clean-up of stale temporary files removes only what a killed
# save of this user left long ago: another user's file of that name, one
# with a second link, and a new one of this user's are left alone, with
# their contents; this user's own stale one goes.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60
work=$TL_DIR/work

tl_write_config AB 000000000001000000000000 N M M
for name in Others1 Linked Fresh1 Stale1; do printf 'partial %s' "$name" >"$work/.trelk.HIS.trelk-save-$name"; done
chown 65534:65534 "$work/.trelk.HIS.trelk-save-Others1"
ln "$work/.trelk.HIS.trelk-save-Linked" "$work/kept-copy"
touch -d '5 minutes ago' "$work/.trelk.HIS.trelk-save-Others1" "$work/.trelk.HIS.trelk-save-Linked" \
    "$work/.trelk.HIS.trelk-save-Stale1"
tl_start
tl_play_to_the_table ab
tl_keys n
tl_wait_row 1 "Thank you for playing Trelk."
tl_keys q
tl_expect_status 0
grep -q "^AB" "$work/trelk.HIS" || tl_fail "the game was not saved"
for name in Others1 Linked Fresh1; do
    [[ $(cat "$work/.trelk.HIS.trelk-save-$name" 2>/dev/null) == "partial $name" ]] ||
        tl_fail "the save removed or changed .trelk.HIS.trelk-save-$name"
done
[[ ! -e $work/.trelk.HIS.trelk-save-Stale1 ]] || tl_fail "this user's stale temporary file was left"
echo PASS
