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

jobs=$(nproc)
((jobs > 6)) && jobs=6
(cd "$stage/qcreview-$package_version" && dpkg-buildpackage -b -us -uc -j"$jobs" >"$stage/build.log" 2>&1) || {
  tail -40 "$stage/build.log" >&2
  echo "package build failed: $stage/build.log" >&2
  exit 1
}

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="qcreview_${package_version}_${arch}.deb"
mv "$stage/$deb" "$dist/$deb"
cp "$stage/build.log" "$dist/build.log"
rm -rf "$stage"

# --fail-on warning: a warning fails as an error does; overrides (debian/*lintian-overrides)
# carry their reason.
echo "lintian $dist/$deb:"
lintian --fail-on error,warning --display-info "$dist/$deb"
echo "lintian: no errors, no warnings"
