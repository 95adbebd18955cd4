#!/usr/bin/env bash
# Builds and runs every test: a plain build, the fuzz targets briefly (clang's libFuzzer),
# then everything again under AddressSanitizer and UndefinedBehaviorSanitizer. Warnings are
# errors here; the plain build is a Release one, since the optimiser finds warnings that
# other configurations do not.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

bash scripts/setup.sh build -DQC_TESTS=ON -DQC_SANITIZE=OFF -DQC_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release
ctest --test-dir build --output-on-failure -j "$jobs"

CXX=clang++ bash scripts/setup.sh build-fuzz -DQC_FUZZ=ON -DQC_TESTS=OFF -DQC_WERROR=ON \
  -DQC_FUZZ_SECONDS=5 -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

bash scripts/setup.sh build-asan -DQC_TESTS=ON -DQC_SANITIZE=ON -DQC_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Debug
ctest --test-dir build-asan --output-on-failure -j "$jobs"
