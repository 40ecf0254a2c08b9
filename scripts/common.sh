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

BUILD_PACKAGES=(g++ cmake make pkg-config libncurses-dev libsdl2-dev)

# Configures and builds one tree; the build's chatter goes to a log that is
# shown only when the build fails.
build_tree() {
  local dir=$1; shift
  local log="$dir.log"
  mkdir -p "$dir"
  if ! { cmake -S . -B "$dir" "$@" && cmake --build "$dir" -j "$(nproc)"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "Build failed in $dir" >&2
    return 1
  fi
}
