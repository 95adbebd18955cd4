#!/usr/bin/env bash
# Runs each test of a GoogleTest program alone, each on a fresh database of the throwaway
# PostgreSQL server that scripts/with-postgres.sh started, named to it by
# QCREVIEW_TEST_DESK (a postgresql:// URI; host, port, user and password from the PG*
# variables). The desk's end-to-end tests run so against a server desk, as they run
# against a fresh SQLite file without it.
#
#   bash scripts/with-postgres.sh bash scripts/each-test-on-postgres.sh PROGRAM [FILTER]
set -euo pipefail
program=$1
filter=${2:-*}
if [ -z "${QC_TEST_POSTGRES:-}" ]; then
  echo "each-test-on-postgres.sh: run it through scripts/with-postgres.sh" >&2
  exit 2
fi
tests=$("$program" --gtest_filter="$filter" --gtest_list_tests |
  awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
count=0
failed=()
for test in $tests; do
  count=$((count + 1))
  database="qcdesk_e2e_$count"
  psql -qAt -d postgres -c "CREATE DATABASE $database ENCODING 'UTF8' TEMPLATE template0"
  if ! QCREVIEW_TEST_DESK="postgresql:///$database" "$program" --gtest_filter="$test"; then
    failed+=("$test")
  fi
  psql -qAt -d postgres -c "DROP DATABASE $database WITH (FORCE)"
done
if [ "$count" -eq 0 ]; then
  echo "each-test-on-postgres.sh: no test matches $filter" >&2
  exit 1
fi
if ((${#failed[@]})); then
  echo "each-test-on-postgres.sh: ${#failed[@]} of $count failed on PostgreSQL: ${failed[*]}" >&2
  exit 1
fi
echo "each-test-on-postgres.sh: all $count passed on PostgreSQL"
