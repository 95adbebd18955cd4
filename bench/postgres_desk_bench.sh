#!/usr/bin/env bash
# The server desk's rows, on a throwaway PostgreSQL (run through scripts/with-postgres.sh):
# a desk of 100 000 reviews and 1 000 000 files made with SQL on the server (the same
# generated names, sizes and CRCs as qc_desk_driver's SQLite desk), then
#  - seen-before of a 10 000-file release, by name and size and by size and CRC-32, on it
#    and on a desk of 10 000 files (qc_desk_driver seen);
#  - the listing of the latest review of each name: qcreview --list, and the desk layer alone
#    (qc_desk_driver list), beside psql running the store's query, rows to /dev/null;
#  - the form as it opens and F10 -> exit with that desk beside the same without a desk
#    (qc_bench desk-form, in a pseudo-terminal; last, as each F10 adds a review).
#
#   bash scripts/with-postgres.sh bash bench/postgres_desk_bench.sh BUILD_DIR [RUNS]
set -euo pipefail
build=${1:?the build folder}
runs=${2:-5}
driver="$build/bench/qc_desk_driver"
program="$build/qcreview"
bench="$build/bench/qc_bench"

make_desk() { # database reviews files
  local db=$1 reviews=$2 files=$3
  psql -qAt -d postgres -c "CREATE DATABASE $db ENCODING 'UTF8' TEMPLATE template0"
  QCREVIEW_DESK="postgresql:///$db" "$program" --init-desk >/dev/null
  psql -qAt -d "$db" -v ON_ERROR_STOP=1 <<SQL
\set reviews $reviews
\set files $files
CREATE TEMP TABLE k AS SELECT (:reviews - :reviews / 7) AS names;
INSERT INTO reviews (name, title, reviewer, date, passed, reason, rating, disks, systems,
    hardware, program_type, description, comments, finished_at, os_user, host, archive_path,
    report)
SELECT nm, nm || '.ZIP', (ARRAY['Zed','Amy','Bob','Cat'])[i % 4 + 1], '01/03/27', i % 5 <> 0,
    CASE WHEN i % 5 = 0 THEN 'Virus' ELSE '' END, i % 10, 1, 'DOS', 'VGA', 'GAME',
    'Generated release number ' || i, 'Fine.', 1600000000 + i * 60, 'zed', 'desk1',
    nm || '.ZIP', convert_to(repeat('r', 900), 'UTF8')
FROM (SELECT i, 'R' || lpad((CASE WHEN i % 7 = 6 THEN (i * 7919) % k.names ELSE i END
        % k.names)::text, 7, '0') AS nm FROM generate_series(0, :reviews - 1) AS i, k) AS g;
INSERT INTO release_files (release, ordinal, volume, volume_name, name, size, time, crc32, present)
SELECT 'R' || lpad(r::text, 7, '0'), x, 0, 'R' || lpad(r::text, 7, '0') || '.ZIP',
    CASE WHEN x < 3 THEN (ARRAY['FILE_ID.DIZ','README.TXT','BBS.AD'])[x + 1]
         ELSE 'F' || lpad((r * 100 + x)::text, 9, '0') || '.DAT' END,
    CASE WHEN x < 3 THEN 100 + x ELSE 1000 + (r * 100 + x) % 5000000 END, 1600000000,
    CASE WHEN x < 3 THEN 3221225472 + x ELSE ((r * 100 + x) * 2654435761) % 4294967296 END, true
FROM (SELECT g / p AS r, g % p AS x FROM generate_series(0, :files - 1) AS g,
      (SELECT greatest(1, :files / greatest(1, names)) AS p FROM k) AS q) AS f;
VACUUM ANALYZE;
SQL
}

# The median of N runs of a command, in milliseconds.
median_ms() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

make_desk qcbench_big 100000 1000000
make_desk qcbench_small 10000 10000
big="postgresql:///qcbench_big"
small="postgresql:///qcbench_small"

echo "seen-before of a 10 000-file release (ms; files seen): name+size, size+CRC"
echo "  desk of 1 000 000 files: $("$driver" seen "$big" | tr '\n' ' ')"
echo "  desk of    10 000 files: $("$driver" seen "$small" | tr '\n' ' ')"

query="SELECT finished_at, name, reviewer, passed, reason, rating, disks, description FROM reviews AS r WHERE NOT EXISTS (SELECT 1 FROM reviews AS l WHERE l.name = r.name AND (l.finished_at, l.id) > (r.finished_at, r.id)) ORDER BY r.finished_at DESC, r.id DESC"
echo "the latest review of each name of 100 000 reviews (median of $runs, ms):"
echo "  qcreview --list          $(QCREVIEW_DESK="$big" median_ms "$program" --list)"
echo "  qc_desk_driver list      $(median_ms "$driver" list "$big")"
echo "  psql -Atc (same query)   $(median_ms psql -Atc "$query" -d qcbench_big)"
echo "  psql -c (aligned)        $(median_ms psql -c "$query" -d qcbench_big)"
"$bench" desk-form --program "$program" --desk "$big" --runs "$runs" 2>/dev/null
echo "  reviews those F10s left on the desk: $(psql -qAt -d qcbench_big -c "SELECT count(*) FROM reviews WHERE name LIKE 'BENCH%'") of $runs"
