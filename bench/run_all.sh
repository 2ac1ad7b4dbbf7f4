#!/bin/sh
# Runs the benchmarks that set Tarnwick beside its peers and keeps their output in
# bench/RESULTS.md, headed by the machine's core count and the date. The windows of the program
# are drawn under an X server of their own (xvfb-run) where one can be started, as on a desktop,
# otherwise under SDL's offscreen driver.
# Usage: bench/run_all.sh [build-dir]   (a build configured with -DTNK_BENCH=ON)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build-bench}" && pwd)
out="$here/RESULTS.md"

in_window_system() {
    if command -v xvfb-run >/dev/null 2>&1; then
        SDL_VIDEODRIVER=x11 xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
    else
        SDL_VIDEODRIVER=offscreen "$@"
    fi
}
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
    echo
    echo '## Start, memory, rest and exit, beside a bare SDL2 + OpenGL window (bench/run_start.sh)'
    echo
    echo '```'
    in_window_system sh "$here/run_start.sh" "$build" 5 2>&1
    echo '```'
    echo
    echo '## The program after a puzzle search of many results, beside its start (bench/puzzle_memory_bench.cpp)'
    echo
    echo '```'
    cmake --build "$build" --target puzzle_memory_bench -j2 >/dev/null
    in_window_system "$build/bench/puzzle_memory_bench" "${TMPDIR:-/tmp}/tnk-puzzles-5000000.csv" \
        2>/dev/null | grep "^puzzle search"
    echo '```'
    echo
    echo '## The engine analysing, beside the engine itself (bench/engine_cpu_bench.cpp)'
    echo
    echo '```'
    cmake --build "$build" --target engine_cpu_bench frame_counter -j2 >/dev/null
    frames=$(mktemp "${TMPDIR:-/tmp}/tnk-frames-XXXXXX")
    in_window_system env TNK_FRAMES_OUT="$frames" LD_PRELOAD="$build/bench/frame_counter.so" \
        "$build/bench/engine_cpu_bench" 20 2>/dev/null | grep -v "^Request Error"
    rm -f "$frames"
    echo '```'
    echo
    echo '## Long lists, a frame after an update: view built, laid out, drawn (bench/toolkit_bench.cpp)'
    echo
    echo 'Peer: the column of all rows (ListRows) beside the lazy column (LazyListRows).'
    echo 'Goal: under 2 ms at 2,000 rows, and linear in the rows up to 20,000.'
    echo
    echo '```'
    cmake --build "$build" --target toolkit_bench -j2 >/dev/null
    "$build/bench/toolkit_bench" --benchmark_filter='^(Lazy)?ListRows/' 2>/dev/null \
        | grep -E "^(Lazy)?ListRows/"
    echo '```'
} >"$out.new"
mv "$out.new" "$out"
cat "$out"
