# The source tree's git holds no generated file: no compiled Python, object,
# package, core dump or build tree. Outside a git checkout (a tarball, a
# Debian source package) there is nothing to look at, and the test says so.
source "$(dirname "$0")/ship_lib.sh" "$@"

source_dir=$SHIP_SOURCE
[[ -d $source_dir ]] || ship_fail "no source folder in $SHIP_BUILD/CMakeCache.txt"
if ! command -v git >/dev/null || ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "PASS (not checked: $source_dir is not a git checkout)"
    exit 0
fi

generated=$(git -C "$source_dir" ls-files | grep -E \
    -e '(^|/)__pycache__/' -e '\.py[co]$' -e '\.(o|a|so|deb)$' -e '(^|/)core(\.[0-9]+)?$' \
    -e '(^|/)(build|build-[^/]*|obj-[^/]*|CMakeFiles)/' -e '(^|/)CMakeCache\.txt$' || true)
[[ -z $generated ]] || ship_fail "generated files are in git: $generated"
echo PASS
