# `cpack -G DEB` gives a package with the right files and relations, in
# which lintian finds no error, and which dpkg installs into a scratch root
# and removes again without a trace. The package is made only in a tree
# configured as Debian builds it (test_package_refusal.sh): from any other
# tree, the test first configures and builds such a tree of the same source.
source "$(dirname "$0")/ship_lib.sh" "$@"

if ship_true "$(ship_cache_value TRELK_GAMES_LAYOUT)" && ! ship_true "$(ship_cache_value TRELK_STATIC_LIBRARIES)"; then
    tree=$SHIP_BUILD
else
    tree=$SHIP_TMP/debian-tree
    { "$CMAKE" -S "$SHIP_SOURCE" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DTRELK_TESTS=OFF \
          -DTRELK_GAMES_LAYOUT=ON -DTRELK_STATIC_LIBRARIES=OFF &&
          "$CMAKE" --build "$tree" -j "${TRELK_JOBS:-4}"; } >"$SHIP_TMP/build.log" 2>&1 ||
        { cat "$SHIP_TMP/build.log" >&2; ship_fail "the tree as Debian builds it does not build"; }
fi

"$CPACK" --config "$tree/CPackConfig.cmake" -G DEB -B "$SHIP_TMP/out" >"$SHIP_TMP/cpack.log" 2>&1 ||
    { cat "$SHIP_TMP/cpack.log" >&2; ship_fail "cpack failed"; }
debs=("$SHIP_TMP"/out/trelk_*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || ship_fail "cpack made no single trelk_*.deb: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == trelk ]] || ship_fail "package name \"$(field Package)\""
version=$(ship_cache_value CMAKE_PROJECT_VERSION)
[[ $(field Version) == "$version-"* ]] || ship_fail "version \"$(field Version)\", the project is $version"
[[ $(field Section) == games ]] || ship_fail "section \"$(field Section)\""
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || ship_fail "architecture \"$(field Architecture)\""
description=$(field Description)
[[ $(wc -l <<<"$description") -ge 3 ]] || ship_fail "no long description: $description"
while IFS= read -r line; do
    ((${#line} <= 80)) || ship_fail "a description line is ${#line} characters long: $line"
done <<<"$description"

# Depends names the package of every library the game or its sound helper
# needs, and nothing more: the sound library, opened by the helper only at
# run time, is a recommendation.
depends=$(field Depends)
packaged=("$SHIP_TMP/binary" "$SHIP_TMP/helper")
dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards '*/trelk' >"${packaged[0]}"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/libexec/trelk/trelk-sound >"${packaged[1]}" ||
    ship_fail "no sound helper at usr/libexec/trelk/trelk-sound"
needed() { for file in "${packaged[@]}"; do readelf -d "$file"; done | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'; }
needs_package() {
    local library=$1 package=$2
    if needed | grep -q "^$library"; then
        [[ ", $depends," == *", $package "* || ", $depends," == *", $package,"* ]] ||
            ship_fail "a binary needs $library, Depends lacks $package: $depends"
    else
        [[ ", $depends," != *", $package "* ]] || ship_fail "Depends names $package, which no binary needs"
    fi
}
needs_package libc.so.6 libc6
needs_package libstdc++.so.6 libstdc++6
needs_package libgcc_s.so.1 libgcc-s1
# Every library the binaries need is one of those (libm and the loader come
# with libc6; a sanitizer tree's binary also needs its sanitizer's run-time
# library): one more would be missing from Depends.
while read -r library; do
    case $library in
    libc.so.6 | libm.so.6 | ld-linux*.so.* | libstdc++.so.6 | libgcc_s.so.1) ;;
    libasan.so.* | libubsan.so.* | libtsan.so.*) ;;
    # The game reads the terminal's description and fills in its strings
    # itself: a terminal library linked would cost every start its loading.
    libtinfo.so.* | libncurses*.so.*) ship_fail "a binary needs the terminal library $library" ;;
    *) ship_fail "a binary needs $library, which this test does not know the package of" ;;
    esac
done < <(needed)
[[ $depends != *sdl* && $depends != *SDL* ]] || ship_fail "Depends names the sound library: $depends"
[[ $depends != *libtinfo* && $depends != *libncurses* ]] || ship_fail "Depends names a terminal library: $depends"
[[ $(field Recommends) == libsdl2-2.0-0 ]] || ship_fail "Recommends \"$(field Recommends)\""

# The files: exactly the install, under /usr.
dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '/$' | sort >"$SHIP_TMP/files"
binary=./usr/games/trelk
sort >"$SHIP_TMP/expected" <<LIST
$binary
./usr/libexec/trelk/trelk-sound
./usr/share/applications/trelk.desktop
./usr/share/doc/trelk/README.md
./usr/share/doc/trelk/changelog.Debian.gz
./usr/share/doc/trelk/copyright
./usr/share/doc/trelk/docs/screenshot.svg
./usr/share/man/man6/trelk.6.gz
LIST
diff "$SHIP_TMP/expected" "$SHIP_TMP/files" >&2 || ship_fail "the package's file list differs"
# The changelog's newest entry is this package's version, and the copyright
# file is the source's, in Debian's machine-readable form, with the game's
# licence and the licence of the terminal descriptions it holds.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/trelk/changelog.Debian.gz | gzip -dc >"$SHIP_TMP/changelog"
[[ $(head -n 1 "$SHIP_TMP/changelog") == "trelk ($(field Version)) "* ]] ||
    ship_fail "the changelog's newest entry is not $(field Version): $(head -n 1 "$SHIP_TMP/changelog")"
dpkg-parsechangelog -l "$SHIP_TMP/changelog" >/dev/null 2>"$SHIP_TMP/changelog.err" ||
    ship_fail "the changelog does not parse: $(cat "$SHIP_TMP/changelog.err")"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/trelk/copyright >"$SHIP_TMP/copyright"
cmp -s "$SHIP_TMP/copyright" "$SHIP_SOURCE/data/copyright" || ship_fail "the copyright file is not data/copyright"
head -n 1 "$SHIP_TMP/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    ship_fail "the copyright file is not in Debian's machine-readable form"
grep -qx 'License: Expat' "$SHIP_TMP/copyright" || ship_fail "the copyright file does not name the game's licence"

# lintian, where it is installed: no error (warnings are shown).
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$SHIP_TMP/lintian.log" 2>&1 || true
    cat "$SHIP_TMP/lintian.log"
    ! grep -q '^E: ' "$SHIP_TMP/lintian.log" || ship_fail "lintian finds errors in the package"
else
    echo "not checked: lintian (not installed)"
fi

# One source, one package: the files are dated by the changelog, so a
# second package made later is the same to the byte.
sleep 1
"$CPACK" --config "$tree/CPackConfig.cmake" -G DEB -B "$SHIP_TMP/again" >"$SHIP_TMP/cpack.log" 2>&1 ||
    { cat "$SHIP_TMP/cpack.log" >&2; ship_fail "the second cpack failed"; }
cmp -s "$deb" "$SHIP_TMP"/again/trelk_*.deb || ship_fail "two packages of one source differ"

# Without dpkg-shlibdeps the package would depend on nothing and install
# where it cannot start: cpack fails instead, naming what to install, and
# leaves no package. Hiding the tool takes a mount namespace of our own.
if unshare -m true 2>/dev/null; then
    status=0
    unshare -m bash -c 'mount --bind /dev/null "$(command -v dpkg-shlibdeps)" &&
        exec "$1" --config "$2" -G DEB -B "$3"' - "$CPACK" "$tree/CPackConfig.cmake" "$SHIP_TMP/bare" \
        >"$SHIP_TMP/bare.log" 2>&1 || status=$?
    [[ $status != 0 ]] || ship_fail "cpack without dpkg-shlibdeps succeeded"
    grep -q "Install dpkg-dev" "$SHIP_TMP/bare.log" || { cat "$SHIP_TMP/bare.log" >&2; ship_fail "cpack without dpkg-shlibdeps does not say what to install"; }
    [[ -z $(find "$SHIP_TMP/bare" -maxdepth 1 -name '*.deb') ]] || ship_fail "cpack without dpkg-shlibdeps left a package"
else
    echo "not checked: a package made without dpkg-shlibdeps (no mount namespace here)"
fi

# A scratch root with its own dpkg database: install, check, remove.
root=$SHIP_TMP/root admin=$SHIP_TMP/admin
mkdir -p "$root" "$admin"/{info,updates,triggers}
touch "$admin/status" "$admin/available"
scratch_dpkg() {
    dpkg --admindir="$admin" --instdir="$root" --log=/dev/null --force-depends \
        --force-not-root --force-script-chrootless "$@" >>"$SHIP_TMP/dpkg.log" 2>&1 ||
        { cat "$SHIP_TMP/dpkg.log" >&2; ship_fail "dpkg $*"; }
}
scratch_dpkg -i "$deb"
[[ $(dpkg-query --admindir="$admin" -W -f='${Status}' trelk) == "install ok installed" ]] ||
    ship_fail "dpkg does not count trelk as installed"
(cd "$root" && find . -type f | sort) >"$SHIP_TMP/installed"
diff "$SHIP_TMP/files" "$SHIP_TMP/installed" >&2 || ship_fail "the installed files differ from the package's"
"$root/${binary#./}" --version | grep -qx "Trelk $version" ||
    ship_fail "the installed binary does not answer --version"

scratch_dpkg -r trelk
left=$(cd "$root" && find . -mindepth 1)
[[ -z $left ]] || ship_fail "dpkg -r left behind: $left"
[[ $(dpkg-query --admindir="$admin" -W -f='${Status}' trelk 2>/dev/null) != *installed* ]] ||
    ship_fail "dpkg still counts trelk as installed"
echo PASS
