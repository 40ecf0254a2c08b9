# While another process holds the save lock (a write lock on trelk.HIS,
# taken here as another run's save takes it), the end-of-game screen says
# so in its last row, and the wait ends:
#   - when the holder lets go, with this run's game entered into the table
#     the holder wrote meanwhile (nothing lost);
#   - at Esc, with nothing saved and the reason told on the farewell;
#   - by itself after about 10 s, the table saved without the lock, merged
#     and whole, and that told on the farewell and on standard error.
source "$(dirname "$0")/tmux_lib.sh"
tl_init "$1"
TL_TIMEOUT=60
waiting="Waiting for another game to finish saving the table... Esc gives up"

places() { tr -d '\r' <"$TL_DIR/work/trelk.HIS" | paste -d' ' - - -; }

# Let go after a while, with another run's game in the table.
tl_write_config AB 000000000001000000000000 N M M
tl_start
tl_play_to_the_table ab
tl_hold_lock
tl_keys n
tl_wait_row 25 "$waiting"
sleep 1
[[ $(tl_row 25) == *"$waiting"* ]] || tl_fail "the wait line went before the lock was let go"
theirs=$(printf 'XY\r\n 7 \r\n 9000 \r\n'; for i in $(seq 2 10); do printf '<Empty>\r\n 0 \r\n 0 \r\n'; done)
tl_let_go "$theirs"
tl_wait_row 1 "Thank you for playing Trelk."
[[ $(tl_row 25) =~ ^[[:space:]]*$ ]] || tl_fail "the farewell's last row is not empty: $(tl_row 25)"
tl_keys q
tl_expect_status 0
[[ ! -s $TL_DIR/stderr.txt ]] || tl_fail "something was written to standard error: $(cat "$TL_DIR/stderr.txt")"
grep -q "^XY  7   9000 $" <<<"$(places)" || tl_fail "the other run's entry was lost: $(places)"
grep -q "^AB  3 " <<<"$(places)" || tl_fail "this run's entry is missing: $(places)"
tl_stop

# Esc gives up: nothing saved, the reason on the farewell's last row.
tl_write_config AB 000000000001000000000000 N M M
tl_start
tl_play_to_the_table ab
before=$(od -c "$TL_DIR/work/trelk.HIS")
tl_hold_lock
tl_keys n
tl_wait_row 25 "$waiting"
tl_keys Escape
tl_wait_row 25 "You gave up waiting for the table: this run's scores were not saved."
tl_wait_row 1 "Thank you for playing Trelk."
tl_let_go
tl_keys q
tl_expect_status 1
tl_expect_one_error_line "was given up (Esc); this run's scores were not saved"
[[ $(od -c "$TL_DIR/work/trelk.HIS") == "$before" ]] || tl_fail "the scores file changed"
tl_stop

# Held for good: the wait ends by itself, and the table is saved without it.
tl_write_config AB 000000000001000000000000 N M M
tl_start
tl_play_to_the_table ab
tl_hold_lock
tl_keys n
start=$SECONDS
tl_wait_row 25 "$waiting"
TL_TIMEOUT=20 tl_wait_row 1 "Thank you for playing Trelk."
waited=$((SECONDS - start))
((waited >= 9 && waited <= 13)) || tl_fail "the wait took $waited s, not about 10"
tl_wait_row 25 "Saved without the table's lock: another game held it for 10 seconds"
tl_keys q
tl_expect_status 0
tl_expect_one_error_line "saved without its lock (another game held it for 10 seconds)"
grep -q "^AB  3 " <<<"$(places)" || tl_fail "this run's entry is missing: $(places)"
tl_let_go
echo PASS
