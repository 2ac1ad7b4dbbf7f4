#!/bin/sh
# Sets the puzzle search beside grep on one generated file of the published database's size
# (5 million records, about 1 GB, written to the temporary folder and never committed): a
# search that matches nothing, so that it reads the whole file, against `grep -c -F` for one
# theme key, both on one core with the page cache warm. Then the searches are checked against
# a plain reader of the same file, and the peak memory is shown.
# Usage: bench/run_puzzle_search.sh [build-dir] [records]
#   (a build configured with -DTNK_BENCH=ON -DCMAKE_BUILD_TYPE=Release)
set -eu
build=${1:-build-bench}
records=${2:-5000000}
file=${TMPDIR:-/tmp}/tnk-puzzles-$records.csv

cmake --build "$build" --target puzzle_generate puzzle_search_bench -j6 >/dev/null
[ -s "$file" ] || "$build/bench/puzzle_generate" "$file" "$records"
cat "$file" >/dev/null # warm the page cache

now() { date +%s.%N; }
best=""
for run in 1 2 3; do
    start=$(now)
    # Captured, not sent to /dev/null: grep stops at the first match when its output is discarded.
    count=$(taskset -c 0 grep -c -F crushing "$file")
    took=$(echo "$start $(now)" | awk '{ printf "%.3f", $2 - $1 }')
    best=$(echo "$took ${best:-$took}" | awk '{ print ($1 < $2) ? $1 : $2 }')
done
echo "grep -c -F crushing: $best s (best of 3), $count lines"

out=$(taskset -c 0 "$build/bench/puzzle_search_bench" "$file" 3)
echo "$out"
echo "$out" | awk -v grep="$best" '/^full scan/ { printf "ratio to grep: %.2f (goal: at most 1.5)\n", $3 / grep }'
echo "$out" | awk '/^peak memory/ { if ($7 >= 64) { print "peak memory above 64 MB"; exit 1 } }'
