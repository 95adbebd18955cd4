#!/usr/bin/env bash
# Installs what the builds need (scripts/install-deps.sh), checks the layout of the code
# (scripts/check-format.sh), then builds and runs every test,
# one preset of CMakePresets.json after the other: a plain build (release, in build/), the
# fuzz targets briefly (fuzz: clang's libFuzzer, in build-fuzz/), then everything again under
# AddressSanitizer and UndefinedBehaviorSanitizer (asan, in build-asan/). Warnings are errors
# in all three; the plain build is a Release one, since the optimiser finds warnings that
# other configurations do not. Last, the Debian package (scripts/package.sh: lintian must
# find no error or warning) is unpacked into a temporary root and its program run there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh

# The layout first: it takes a second and names the file to fix.
bash scripts/check-format.sh

for preset in release fuzz asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >&2
  ctest --preset "$preset" -j "$jobs"
done

# The Debian package: built from a copy of the tree into dist/ and checked by lintian, then
# unpacked into a temporary root (nothing is installed on this machine) and run from there.
bash scripts/package.sh
version=$(sed -n 's/^project(qcreview VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
deb="dist/qcreview_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb"
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
program="$unpacked/usr/bin/qcreview"
fail() {
  echo "package check: $*" >&2
  exit 1
}

[ "$("$program" --version)" = "qcreview $version" ] || fail "--version does not say $version"
help=$("$program" --help) || fail "--help failed"
grep -qx '    man qcreview' <<<"$help" || fail "--help does not point to 'man qcreview'"
! grep -q 'src/app' <<<"$help" || fail "--help of the installed program names a source file"
set +e
misuse=$("$program" --edit 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -eq 2 ] || fail "a misused option ends with $status, not 2"
[ "$(wc -l <<<"$misuse")" -eq 2 ] && [ "$(tail -1 <<<"$misuse")" = "Try 'qcreview --help'." ] ||
  fail "a misused option says: $misuse"
page="$unpacked/usr/share/man/man1/qcreview.1.gz"
manual=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man --warnings -l "$page" 2>"$unpacked/man.err" | col -b) ||
  fail "man -l $page failed"
[ ! -s "$unpacked/man.err" ] || fail "man -l $page warns: $(cat "$unpacked/man.err")"
grep -q "^NAME" <<<"$manual" && grep -q "qcreview --edit" <<<"$manual" ||
  fail "man -l $page shows no manual page"
# Debian links the C++ library shared; the libraries loaded with dlopen are named.
readelf -d "$program" | grep -q 'NEEDED.*libstdc++' || fail "the C++ runtime is linked statically"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libarchive13 libsqlite3-0 libpq5; do
  grep -qw "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "package $deb: --version, --help, a misused option and man -l as expected"
