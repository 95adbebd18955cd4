#!/usr/bin/env bash
# Installs what the builds need (scripts/install-deps.sh), then builds and runs every test,
# one preset of CMakePresets.json after the other: a plain build (release, in build/), the
# fuzz targets briefly (fuzz: clang's libFuzzer, in build-fuzz/), then everything again under
# AddressSanitizer and UndefinedBehaviorSanitizer (asan, in build-asan/). Warnings are errors
# in all three; the plain build is a Release one, since the optimiser finds warnings that
# other configurations do not.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=$(nproc)

bash scripts/install-deps.sh

for preset in release fuzz asan; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >&2
  ctest --preset "$preset" -j "$jobs"
done
