# The README's picture: the tool plays its scripted game headless and writes
# an SVG of the whole 80x25 screen in the PC's colours, with the well's walls,
# landed cubes and the side panel in it; the picture in docs/ is the one the
# tool makes today.
source "$(dirname "$0")/ship_lib.sh" "$@"
tool=$SHIP_BUILD/tools/trelk_screenshot
picture=$SHIP_TMP/screenshot.svg
"$tool" "$picture" >"$SHIP_TMP/screen.txt" || ship_fail "the screenshot tool failed"
[[ -s $picture ]] || ship_fail "the screenshot tool wrote nothing"

python3 - "$picture" "$SHIP_TMP/screen.txt" <<'PY' || ship_fail "the picture is not the play screen"
import sys
import xml.etree.ElementTree as ET

svg = ET.parse(sys.argv[1]).getroot()
ns = "{http://www.w3.org/2000/svg}"
problems = []
if (svg.get("width"), svg.get("height"), svg.get("viewBox")) != ("800", "500", "0 0 800 500"):
    problems.append(f"size {svg.get('width')}x{svg.get('height')}, viewBox {svg.get('viewBox')}: not 80x25 cells of 10x20")

rects = [r for r in svg.iter(ns + "rect") if r.get("x") is not None]
texts = {t.text: t.get("fill") for t in svg.iter(ns + "text")}
def cells(fill):
    return sum(int(r.get("width")) // 10 for r in rects if r.get("fill") == fill)

# The Standard well's walls (columns 22 to 23 and 46 to 47, rows 1 to 24) and
# floor (rows 23 and 24 between them) in light green: 48 + 48 + 2 x 22 cells.
walls = "#55FF55"
if cells(walls) < 48 + 48 + 44:
    problems.append(f"only {cells(walls)} light green cells for the walls and floor")
for row in range(24):
    for x in (210, 450):
        if not any(int(r.get("x")) <= x < int(r.get("x")) + int(r.get("width")) and
                   r.get("y") == str(row * 20) and r.get("fill") == walls for r in rects):
            problems.append(f"no wall at x {x}, row {row + 1}")
# Landed cubes and the falling piece: cubes inside the well in other colours.
inside = [r for r in rects if 230 <= int(r.get("x")) < 450 and r.get("fill") != walls and int(r.get("y")) < 440]
if len({r.get("fill") for r in inside}) < 2:
    problems.append("fewer than two piece colours inside the well")
# The side panel: labels in red, key names in yellow, values in light grey.
for text, fill in {"Score:": "#AA0000", "Keys:": "#FFFF55", "Space": "#FFFF55", "Rotate": "#AAAAAA",
                   "Original": "#AAAAAA"}.items():
    if texts.get(text) != fill:
        problems.append(f"{text!r} drawn in {texts.get(text)}, expected {fill}")
# The characters are the screen's: the arrows as Unicode, as on a terminal.
if "\u2191" not in texts or "\u2190\u2192" not in texts:
    problems.append("the arrow keys of the panel are missing")
screen = open(sys.argv[2], encoding="utf-8").read()
if "Score:" not in screen or "Choose level" in screen:
    problems.append("the screen is not a game in progress")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY

committed=$(dirname "$0")/../../docs/screenshot.svg
cmp -s "$picture" "$committed" ||
    ship_fail "docs/screenshot.svg is not what the game shows today; regenerate it with: cmake --build <tree> --target screenshot"
echo PASS
