# The manual page in the source tree renders without a single groff warning
# and has every section a player looks for.
source "$(dirname "$0")/ship_lib.sh" "$@"

page=$(dirname "$0")/../../docs/trelk.6
ship_expect_man_page_renders "$page"
rendered=$(groff -man -Tutf8 -P -cbou "$page" 2>/dev/null)
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS RULES "CONFIGURATION MODE" FILES SOUND \
    TERMINAL "EXIT STATUS" ENVIRONMENT; do
    grep -qx "$heading" <<<"$rendered" || ship_fail "the manual page has no $heading section"
done
for text in trelk.HIS initials.cfg SDL_AUDIODRIVER "Triple Bonus" "128 plus"; do
    grep -qF -- "$text" <<<"$rendered" || ship_fail "the manual page does not mention $text"
done
echo PASS
