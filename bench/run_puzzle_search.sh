#!/bin/sh
# Sets the puzzle search beside grep and cat on one generated file of the published database's
# size (5 million records, about 1 GB, written to the temporary folder and never committed), with
# the page cache warm:
# - a search that matches nothing, so that it reads the whole file, on one core and on every core,
#   against `grep -c -F` for one theme key on one core and `cat` (the memory-bandwidth limit);
# - a search of about 460,000 results with no limit, its time and memory, on every core and on one;
# - a few searches checked against a plain line-by-line reader of the same file.
# Usage: bench/run_puzzle_search.sh [build-dir] [records]
#   (a build configured with -DTNK_BENCH=ON -DCMAKE_BUILD_TYPE=Release)
set -eu
build=${1:-build-bench}
records=${2:-5000000}
file=${TMPDIR:-/tmp}/tnk-puzzles-$records.csv

cmake --build "$build" --target puzzle_generate puzzle_search_bench -j2 >/dev/null
bench="$build/bench/puzzle_search_bench"
[ -s "$file" ] || "$build/bench/puzzle_generate" "$file" "$records"
cat "$file" >/dev/null # warm the page cache

now() { date +%s.%N; }
# The best wall time of three runs of the command.
best_of_3() {
    best=""
    for run in 1 2 3; do
        start=$(now)
        "$@" >/dev/null
        took=$(echo "$start $(now)" | awk '{ printf "%.3f", $2 - $1 }')
        best=$(echo "$took ${best:-$took}" | awk '{ print ($1 < $2) ? $1 : $2 }')
    done
    echo "$best"
}
# Captured, not sent to /dev/null: grep stops at the first match when its output is discarded.
grep_count() { count=$(taskset -c 0 grep -c -F crushing "$file"); echo "$count"; }

echo "cores: $(nproc), file: $(wc -c <"$file") bytes, $records records"
cat_time=$(best_of_3 cat "$file")
grep_time=$(best_of_3 grep_count)
echo "cat: $cat_time s; grep -c -F crushing, one core: $grep_time s, $(grep_count) lines (best of 3)"

one=$(taskset -c 0 "$bench" "$file" scan 1 3)
echo "$one"
echo "$one" | awk -v grep="$grep_time" -v cat="$cat_time" '{ printf "  %.2f x grep, %.2f x cat (goal: at most 1 x grep)\n", $5 / grep, $5 / cat }'
all=$("$bench" "$file" scan 0 3)
echo "$all"
echo "$all" | awk -v grep="$grep_time" -v cat="$cat_time" '{ printf "  %.2f x grep, %.2f x cat (goal: under 0.5 x grep)\n", $5 / grep, $5 / cat }'
echo "$all" | awk '{ if ($(NF - 1) >= 64) { print "  peak memory above 64 MiB"; exit 1 } }'

"$bench" "$file" many 0 2120
taskset -c 0 "$bench" "$file" many 1 2120
"$bench" "$file" check
