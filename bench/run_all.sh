#!/bin/sh
# Runs the benchmarks that set Tarnwick beside its peers and keeps their output in
# bench/RESULTS.md, headed by the machine's core count and the date.
# Usage: bench/run_all.sh [build-dir]   (a build configured with -DTNK_BENCH=ON)
set -eu
here=$(dirname "$0")
build=${1:-build-bench}
out="$here/RESULTS.md"
{
    echo "# Benchmark results"
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(uname -m)"
    echo
    echo '## Puzzle search (bench/run_puzzle_search.sh)'
    echo
    echo '```'
    sh "$here/run_puzzle_search.sh" "$build" 2>&1
    echo '```'
    echo
    echo '## PGN reading and replay (bench/run_pgn_read.sh)'
    echo
    echo '```'
    sh "$here/run_pgn_read.sh" "$build" 2>&1
    echo '```'
} >"$out.new"
mv "$out.new" "$out"
cat "$out"
