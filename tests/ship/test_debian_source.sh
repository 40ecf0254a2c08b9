# The source package in debian/ builds with `dpkg-buildpackage -us -uc -b`
# into a package as Debian builds its games (the game in /usr/games, the
# system's C library linked), in which lintian finds no error. It builds in
# a copy of the source: dpkg-buildpackage writes beside the source folder
# and leaves its build tree inside it.
source "$(dirname "$0")/ship_lib.sh" "$@"

for tool in dpkg-buildpackage dh lintian; do
    command -v "$tool" >/dev/null ||
        ship_fail "$tool is missing: install dpkg-dev, debhelper and lintian (scripts/test.sh does)"
done

copy=$SHIP_TMP/source/trelk
mkdir -p "$copy"
if git -C "$SHIP_SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    # What git has and what it would take: no build tree, no ignored file.
    git -C "$SHIP_SOURCE" ls-files -z --cached --others --exclude-standard |
        (cd "$SHIP_SOURCE" && tar --null -T - -cf - 2>/dev/null) | tar -xf - -C "$copy"
else
    tar -C "$SHIP_SOURCE" --exclude=./build --exclude='./build-*' --exclude='./obj-*' -cf - . | tar -xf - -C "$copy"
fi

(cd "$copy" && DEB_BUILD_OPTIONS="parallel=${TRELK_JOBS:-4}" dpkg-buildpackage -us -uc -b) \
    >"$SHIP_TMP/build.log" 2>&1 || { tail -n 40 "$SHIP_TMP/build.log" >&2; ship_fail "dpkg-buildpackage failed"; }
debs=("$SHIP_TMP"/source/trelk_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || ship_fail "dpkg-buildpackage made no single trelk_*.deb: ${debs[*]}"
deb=${debs[0]}

version=$(ship_cache_value CMAKE_PROJECT_VERSION)
[[ $(dpkg-deb -f "$deb" Version) == "$version-"* ]] ||
    ship_fail "version \"$(dpkg-deb -f "$deb" Version)\", the project is $version"
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -qx './usr/games/trelk' || ship_fail "no trelk in /usr/games"
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* ]] || ship_fail "the package does not depend on the system's C library: $depends"
# The game reads the terminal's description and fills in its strings itself.
[[ $depends != *libtinfo* && $depends != *libncurses* ]] ||
    ship_fail "the package depends on a terminal library: $depends"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/trelk/copyright | cmp -s - "$SHIP_SOURCE/data/copyright" ||
    ship_fail "the package's copyright file is not data/copyright"

lintian --tag-display-limit 0 "${deb%_*.deb}"_*.changes >"$SHIP_TMP/lintian.log" 2>&1 || true
grep -v 'running with root privileges' "$SHIP_TMP/lintian.log" || true
! grep -q '^E: ' "$SHIP_TMP/lintian.log" || ship_fail "lintian finds errors in the package"
echo PASS
