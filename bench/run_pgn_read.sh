#!/bin/sh
# Reads and replays a generated PGN file of 57 MB (48,500 games, written to the temporary folder
# and never committed) beside pgn-extract on the same file, when it is installed: the file
# streamed with each game let go (goal: peak memory under 32 MiB), the file read whole with every
# game kept, and the game library's capped read of at most 2000 games.
# Usage: bench/run_pgn_read.sh [build-dir]   (a build configured with -DTNK_BENCH=ON)
set -eu
build=${1:-build-bench}
file=${TMPDIR:-/tmp}/tnk-bench-57mb.pgn
pgn_extract=/usr/games/pgn-extract

cmake --build "$build" --target pgn_generate pgn_read -j2 >/dev/null
[ -s "$file" ] || "$build/bench/pgn_generate" "$file" 48500 >/dev/null
cat "$file" >/dev/null # warm the page cache
echo "file: $(wc -c <"$file") bytes"

streamed=$("$build/bench/pgn_read" "$file")
echo "$streamed"
"$build/bench/pgn_read" "$file" --whole
"$build/bench/pgn_read" "$file" --library
if [ -x "$pgn_extract" ]; then
    figures=${TMPDIR:-/tmp}/tnk-pgn-extract-time.$$
    /usr/bin/time -f "%e %M" -o "$figures" "$pgn_extract" -s -o /dev/null "$file" 2>/dev/null
    awk '{ printf "pgn-extract -s: %.3f s, peak memory %.1f MiB\n", $1, $2 / 1024 }' "$figures"
    rm -f "$figures"
else
    echo "pgn-extract: not installed"
fi
echo "$streamed" | awk '{ if ($(NF - 1) >= 32) { print "peak memory of the streamed read above 32 MiB"; exit 1 } }'
