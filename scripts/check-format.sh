#!/usr/bin/env bash
# Fails when a C++ file of src/, tests/ or bench/ is not as the project's .clang-format lays
# it out, naming each place (clang-format --dry-run -Werror). `clang-format -i FILE` fixes a
# file.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run -Werror
echo "format: every file as .clang-format lays it out"
