#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing (scripts/install-deps.sh),
# then configures and builds into the folder given (default: build). Extra arguments go to
# cmake.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

dir=${1:-build}
shift || true
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
# QC_BUILD_TARGET names one target to build (the program alone, for instance); default all.
ninja -C "$dir" ${QC_BUILD_TARGET:-} >&2
