#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL server of its own, made by pg_virtualenv
# (Debian's postgresql-common) and dropped when the command ends: the PostgreSQL desk's
# tests run on it. The command finds the server in PGHOST, PGPORT, PGUSER and PGPASSWORD,
# and QC_TEST_POSTGRES set says that it is a throwaway one: a test may stop and start it
# (pg_ctlcluster "$PGVERSION" regress stop|start).
#
#   bash scripts/with-postgres.sh COMMAND [ARG...]
#
# The cluster lives in a temporary folder even as root (NONROOT), so runs side by side, or
# a machine's own "regress" cluster, never meet; its port is picked at random for the same
# reason. UTF-8 and the C locale, whatever this machine's locale is.
set -euo pipefail
if ! command -v pg_virtualenv >/dev/null; then
  echo "with-postgres.sh: pg_virtualenv is missing (install postgresql and postgresql-common)" >&2
  exit 2
fi
export NONROOT=1
export PGPORT=$((20000 + RANDOM % 20000))
export QC_TEST_POSTGRES=1
exec pg_virtualenv -i '--encoding=UTF8 --no-locale' -- "$@"
