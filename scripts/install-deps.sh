#!/usr/bin/env bash
# Installs the Debian packages that building and testing qcreview need, only those missing,
# as root directly or through sudo. The README's two commands run it first; CMake itself
# never installs anything, so `cmake -S . -B build && cmake --build build` (or a preset)
# only reports what is missing.
set -euo pipefail

# One package a line.
packages=(
  cmake
  ninja-build
  g++
  pkg-config
  libncurses-dev
  libgtest-dev
  libvterm-dev
  clang
  clang-format
  libclang-rt-dev
  libarchive-dev
  # Headers of the desk's stores (loaded with dlopen), named by debian/control.
  libsqlite3-dev
  libpq-dev
  # A throwaway PostgreSQL server for the server desk's tests (scripts/with-postgres.sh).
  postgresql
  postgresql-common
  # The Debian package: its build (scripts/package.sh; dpkg-buildpackage asks for
  # build-essential), its check, and man to read its page.
  build-essential
  debhelper
  dpkg-dev
  lintian
  man-db
  # The benchmark of --list runs SQLite's own command-line shell beside it.
  sqlite3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >&2
fi
