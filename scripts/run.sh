#!/usr/bin/env bash
# Builds qcreview if needed and runs it; the optional argument is the release's first archive.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
QC_BUILD_TARGET=qcreview bash "$root/scripts/setup.sh" build >/dev/null
exec "$root/build/qcreview" "$@"
