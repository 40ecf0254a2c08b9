# Shared by play.sh and test.sh: install what is missing, quietly.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# What to do by hand when the packages cannot be installed from here.
explain_packages() {
  echo "Trelk needs these Debian packages, which are not installed: $*" >&2
  echo "Install them as root, then run this again:" >&2
  echo "  su -c 'apt-get update && apt-get install $*'" >&2
}

ensure_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  if ! command -v apt-get >/dev/null 2>&1 ||
     { [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; }; then
    explain_packages "${missing[@]}"
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  if ! { as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
         as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
           "${missing[@]}" >/dev/null; }; then
    explain_packages "${missing[@]}"
    exit 1
  fi
}

BUILD_PACKAGES=(g++ cmake make pkg-config libsdl2-dev)

# How many jobs a build or a test run uses: TRELK_JOBS, else every core.
build_jobs() { echo "${TRELK_JOBS:-$(nproc)}"; }

# Configures and builds one tree; the build's chatter goes to a log that is
# shown only when the build fails.
build_tree() {
  local dir=$1; shift
  local log="$dir.log"
  mkdir -p "$dir"
  if ! { cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j "$(build_jobs)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "Build failed in $dir" >&2
    return 1
  fi
}

# Runs one tree's tests and prints little: a counter while they run (on a
# terminal), every failure in full, ctest's closing summary, and any report a
# sanitizer wrote under <tree>/sanitizer-reports/ (which fails the tree even
# when every test passed). The whole output is kept in <tree>/ctest.log.
test_tree() {
  local dir=$1; shift
  local reports="$dir/sanitizer-reports" status=0
  rm -rf "$reports"
  mkdir -p "$reports"
  local tty=0
  [ -t 1 ] && tty=1
  set +e
  ctest --test-dir "$dir" --output-on-failure -j "$(build_jobs)" "$@" 2>&1 | tee "$dir/ctest.log" |
    awk -v tty="$tty" '
      /^ *Start +[0-9]+: / { next }
      /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / {
        split($1, count, "/")
        if ($0 ~ / Passed +[0-9.]+ sec$/) {
          failing = 0
          if (tty) printf "\r   %s/%s", count[1], count[2]
        } else {
          failing = 1
          if (tty) printf "\r"
          print
        }
        fflush()
        next
      }
      /tests passed, [0-9]+ tests? failed out of/ { if (tty) printf "\r"; summary = 1 }
      summary { if ($0 !~ /^Internal ctest/) print; next }
      failing { print }
    '
  status=${PIPESTATUS[0]}
  set -e
  local report
  for report in $(find "$reports" -type f | sort); do
    echo "--- sanitizer report $report:"
    cat "$report"
    status=1
  done
  return "$status"
}
