#!/bin/sh
# The program's start, memory, rest and exit beside a bare SDL2 + OpenGL window's first frame
# on the same machine, each the median of a few runs under SDL's offscreen video driver (set
# SDL_VIDEODRIVER to measure on another). The program starts as a new user with the puzzle
# file of the published database's size present (5 million records, generated once into the
# temporary folder), and is left alone for a while before it is asked to close.
# Usage: bench/run_start.sh [build-dir] [runs]
#   (a build configured with -DTNK_BENCH=ON)
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build-bench}" && pwd)
runs=${2:-5}
settle=3
idle=5
puzzles=${TMPDIR:-/tmp}/tnk-puzzles-5000000.csv

cmake --build "$build" --target frame_counter slow_lookup bare_window window_probe tarnwick puzzle_generate \
    -j2 >/dev/null
[ -s "$puzzles" ] || "$build/bench/puzzle_generate" "$puzzles" 5000000 >/dev/null

home=$(mktemp -d "${TMPDIR:-/tmp}/tnk-start-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/data/Tarnwick"
ln -s "$puzzles" "$home/data/Tarnwick/lichess_db_puzzle.csv"

probe() { # program [more preloads] -> the probe's "name value" lines
    (cd "$source_dir/data" && env -i HOME="$home" XDG_DATA_HOME="$home/data" PATH=/usr/bin:/bin \
        SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}" SDL_AUDIODRIVER=dummy \
        DISPLAY="${DISPLAY:-}" XAUTHORITY="${XAUTHORITY:-}" \
        "$build/bench/window_probe" "$build/bench/frame_counter.so${2:+:$2}" $settle $idle "$1")
}

: >"$home/program.txt"
: >"$home/bare.txt"
: >"$home/held.txt"
i=0
while [ $i -lt "$runs" ]; do
    probe "$build/bench/bare_window" >>"$home/bare.txt"
    probe "$build/src/app/tarnwick" >>"$home/program.txt"
    # The version check's host lookup hangs all the while: the close must not wait for it.
    probe "$build/src/app/tarnwick" "$build/bench/slow_lookup.so" >>"$home/held.txt"
    i=$((i + 1))
done

median() { # file name -> the median of that figure over the runs
    awk -v name="$2" '$1 == name { print $2 }' "$1" | sort -n \
        | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
p() { median "$home/program.txt" "$1"; }
b() { median "$home/bare.txt" "$1"; }

echo "start, memory, rest and exit: medians of $runs runs, ${SDL_VIDEODRIVER:-offscreen} video," \
    "$(nproc) cores"
echo "first frame: program $(p first_frame_ms) ms, bare SDL2+OpenGL window $(b first_frame_ms) ms:" \
    "$(echo "$(p first_frame_ms) $(b first_frame_ms)" | awk '{ printf "%.2f", $1 / $2 }') x (goal: at most 2 x)"
echo "resident after ${settle} s, 5 M puzzle file present: program $(p rss_mib) MiB," \
    "bare window $(b rss_mib) MiB (goal: under 150 MiB)"
echo "threads after ${settle} s: program $(p threads), bare window $(b threads)"
echo "left alone ${idle} s: program $(p idle_cpu_percent) % of a core, $(p idle_frames) frames;" \
    "bare window $(b idle_cpu_percent) %, $(b idle_frames) frames (goal: no frame without a change)"
echo "exit after the close request, engine off: program $(p exit_ms) ms, bare window $(b exit_ms) ms" \
    "(goal: within 300 ms)"
echo "  the same with the version check's lookup hanging: program $(median "$home/held.txt" exit_ms) ms"
if grep -q "^exit_code [^0]" "$home/program.txt" "$home/held.txt"; then
    echo "warning: a run of the program ended with an error"
fi
