#!/usr/bin/env bash
# Measures qcreview against `dialog --form` (and its memo against `nano -S -a`, its input
# against `dialog --inputbox`, `whiptail --inputbox` and nano, the instructions per key
# counted with callgrind) in the same pseudo-terminal and prints the tables,
# then runs the fuzz targets longer than the test command does and soaks a sanitizer build
# of the program with random input. Builds what it needs into build-bench/ (release/, asan/,
# fuzz/). Not part of the test command: the figures are for reading, not pass/fail, but the
# command ends non-zero when a fuzz target or the soak run finds a fault.
#
#   bash scripts/bench.sh
#   BENCH_RUNS=5 FUZZ_SECONDS=60 SOAK_EVENTS=20000 bash scripts/bench.sh   # the defaults
#   BENCH_BEFORE=/tmp/pre-desk/build/qcreview bash scripts/bench.sh   # a build to compare with
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
runs=${BENCH_RUNS:-5}
fuzz_seconds=${FUZZ_SECONDS:-60}
soak_events=${SOAK_EVENTS:-20000}
out=build-bench

# The peer programs, from Debian's packages: dialog, nano for the memo's word wrap,
# whiptail for another input box, valgrind to count instructions per key, bsdtar
# (libarchive-tools) and unzip for the release's archives, and sqlite3 for the desk.
peers=()
for p in dialog nano whiptail valgrind bsdtar:libarchive-tools unzip sqlite3; do
  command -v "${p%%:*}" >/dev/null || peers+=("${p##*:}")
done
if ((${#peers[@]})); then
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${peers[@]}" >&2
fi

# The sanitizer build for the soak run (this also installs what the builds need), and the
# clang build of the fuzz targets.
bash scripts/setup.sh "$out/asan" -DQC_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQC_TESTS=OFF
CXX=clang++ bash scripts/setup.sh "$out/fuzz" -DQC_FUZZ=ON -DQC_TESTS=OFF -DQC_WERROR=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo

# The release build of the program and the benchmark, in the default configuration (as a
# user builds it; the test command builds build/ in Release).
bash scripts/setup.sh "$out/release" -DQC_TESTS=OFF -DQC_BENCH=ON
bench="$out/release/bench/qc_bench"
program="$out/release/qcreview"

# The table, with nothing else running beside it.
"$bench" --runs "$runs" --ours "$program" --nano "$(command -v nano)" \
  --whiptail "$(command -v whiptail)" --valgrind "$(command -v valgrind)"
# The release rows: the release layer through its driver, beside bsdtar and unzip.
"$bench" release --runs "$runs" --driver "$out/release/bench/qc_release_driver" \
  --bsdtar "$(command -v bsdtar)" --unzip "$(command -v unzip)"

# The desk rows: the desk layer through its driver, beside the sqlite3 command; then the
# program with and without a desk, and its --list beside sqlite3. BENCH_BEFORE names a
# build of the program to set the one without a desk beside (the program before the desk:
# git worktree add /tmp/pre-desk 58b326e, built there).
before=()
[ -n "${BENCH_BEFORE:-}" ] && before=(--before "$BENCH_BEFORE")
"$bench" desk --runs "$runs" --driver "$out/release/bench/qc_desk_driver" \
  --sqlite3 "$(command -v sqlite3)" --program "$program" "${before[@]}"

# The fuzz targets, side by side, each with a corpus kept between runs of this command.
echo
echo "fuzz targets, ${fuzz_seconds} s each:"
status=0
pids=()
names=()
# Every *_fuzz program of the clang build: a new target is run without a change here.
mapfile -t binaries < <(find "$out/fuzz" -name '*_fuzz' -type f -perm -u+x | sort)
if ((${#binaries[@]} == 0)); then
  echo "  no fuzz target built in $out/fuzz" >&2
  status=1
fi
for binary in "${binaries[@]}"; do
  target=$(basename "$binary")
  mkdir -p "$out/fuzz/corpus/$target" "$out/fuzz/crashes"
  "$binary" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -max_len=4096 \
    -artifact_prefix="$out/fuzz/crashes/$target-" "$out/fuzz/corpus/$target" \
    >"$out/fuzz/$target.log" 2>&1 &
  pids+=($!)
  names+=("$target")
done
for i in "${!pids[@]}"; do
  target=${names[$i]}
  if wait "${pids[$i]}"; then
    done_line=$(grep -E '^Done [0-9]+ runs' "$out/fuzz/$target.log" | tail -1)
    echo "  $target: ${done_line:-finished}, no fault"
  else
    status=1
    echo "  $target: FAULT, see $out/fuzz/$target.log and $out/fuzz/crashes/"
    grep -E 'fault|ERROR|SUMMARY' "$out/fuzz/$target.log" | head -5 | sed 's/^/    /'
  fi
done

# The soak run: random keys, clicks, drags and resizes into the sanitizer build.
echo
"$bench" soak --program "$out/asan/qcreview" \
  --events "$soak_events" --seed "$(date +%s)" || status=1
exit "$status"
