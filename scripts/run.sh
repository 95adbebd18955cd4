#!/usr/bin/env bash
# Builds qcreview if needed and runs it; the optional argument is the release's first archive.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh" build -DQC_TESTS=OFF >/dev/null
exec "$root/build/qcreview" "$@"
