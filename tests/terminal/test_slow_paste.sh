# An Enter typed 0.3 s into a slow megabyte paste without brackets, on a pty
# of its own (see slow_paste.py): the prompt is answered.
set -euo pipefail
python3 "$(dirname "$0")/slow_paste.py" "$1"
