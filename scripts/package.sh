#!/usr/bin/env bash
# Builds the Debian package (debian/, `dpkg-buildpackage -b -us -uc`) from a copy of the
# source tree, puts qcreview_VERSION_ARCH.deb into dist/ and runs lintian on it: any error or
# warning fails the command. The source tree itself is left as it was.
#
#   bash scripts/package.sh          # dist/qcreview_1.0.0_amd64.deb, lintian's report on stdout
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# The package's version is the program's: debian/changelog must agree with CMakeLists.txt.
program_version=$(sed -n 's/^project(qcreview VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
package_version=$(dpkg-parsechangelog -S Version)
if [ "$program_version" != "$package_version" ]; then
  echo "debian/changelog says $package_version, CMakeLists.txt $program_version" >&2
  exit 1
fi

dist="$root/dist"
stage="$dist/stage"
rm -rf "$stage"
mkdir -p "$stage/qcreview-$package_version"
# The files of the source tree, without builds: what git knows (and what it would add), or,
# outside a git checkout, everything but the build folders.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$stage/qcreview-$package_version"
else
  tar --exclude='./build*' --exclude=./dist --exclude='./obj-*' -cf - . |
    tar -xf - -C "$stage/qcreview-$package_version"
fi

# The source package too, for lintian's look at debian/ (before the build adds to the tree).
(cd "$stage" && dpkg-source -b "qcreview-$package_version" >/dev/null)

jobs=$(nproc)
((jobs > 6)) && jobs=6
if ! (cd "$stage/qcreview-$package_version" &&
  dpkg-buildpackage -b -us -uc -j"$jobs" >"$stage/build.log" 2>&1); then
  tail -40 "$stage/build.log" >&2
  echo "package build failed: $stage/build.log" >&2
  exit 1
fi

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="qcreview_${package_version}_${arch}.deb"
mv "$stage/$deb" "$dist/$deb"
cp "$stage/build.log" "$dist/build.log"

# A warning fails as an error does; an override (debian/*lintian-overrides) carries its
# reason. Lintian's notes on running as root are not about the package.
echo "lintian $deb qcreview_$package_version.dsc:"
lintian --fail-on error,warning --display-info "$dist/$deb" \
  "$stage/qcreview_$package_version.dsc" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: no errors, no warnings"
rm -rf "$stage"
