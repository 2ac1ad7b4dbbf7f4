#!/bin/sh
# Runs the chess and PGN benchmarks beside the programs they are measured against:
# perft 6 of the initial position against stockfish's "go perft 6", and reading and replaying
# 10,000 generated games against pgn-extract on the same file; between them, the published
# perft positions at their deepest published depth.
# Usage: bench/run_chess.sh [build-dir]   (a build configured with -DTNK_BENCH=ON -DCMAKE_BUILD_TYPE=Release)
set -eu
build=${1:-build-bench}
stockfish=/usr/games/stockfish
pgn_extract=/usr/games/pgn-extract
games_file=${TMPDIR:-/tmp}/tnk-bench-10000.pgn

cmake --build "$build" --target chess_perft pgn_generate pgn_read -j6 >/dev/null

now() { date +%s.%N; }
elapsed() { echo "$1 $2" | awk '{ printf "%.3f", $2 - $1 }'; }

echo "== perft 6 of the initial position"
perft="$build/bench/chess_perft"; [ -x "$perft" ] || perft="$build/chess_perft"
echo "-- tarnwick"
"$perft" 6
echo "-- stockfish"
start=$(now)
printf 'quit\n' | "$stockfish" >/dev/null
startup=$(elapsed "$start" "$(now)")
start=$(now)
printf 'position startpos\ngo perft 6\nquit\n' | "$stockfish" | grep 'Nodes searched'
total=$(elapsed "$start" "$(now)")
echo "$total $startup" | awk '{ printf "stockfish: %.3f s, %.3f s without its start-up, %.1f M nodes/s\n", $1, $1 - $2, 119.060324 / ($1 - $2) }'

echo "== the published perft positions at their deepest published depth"
"$perft" published

echo "== reading and replaying 10,000 games"
generate="$build/bench/pgn_generate"; [ -x "$generate" ] || generate="$build/pgn_generate"
read_games="$build/bench/pgn_read"; [ -x "$read_games" ] || read_games="$build/pgn_read"
"$generate" "$games_file" 10000
echo "-- tarnwick"
"$read_games" "$games_file"
echo "-- pgn-extract"
start=$(now)
"$pgn_extract" -s -o /dev/null "$games_file" 2>/dev/null
echo "pgn-extract: $(elapsed "$start" "$(now)") s"
rm -f "$games_file"
