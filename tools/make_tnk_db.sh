#!/bin/sh
# Builds the template favourites database data/tnk.db: the table favs, empty, with one row per
# puzzle and the puzzle's ten fields as its columns, in their order.
# Usage: tools/make_tnk_db.sh [output path]
set -eu
out=${1:-"$(dirname "$0")/../data/tnk.db"}
tmp="$out.tmp"
rm -f "$tmp"
sqlite3 "$tmp" <<'SQL'
CREATE TABLE favs (
    puzzle_id TEXT PRIMARY KEY NOT NULL,
    fen TEXT NOT NULL,
    moves TEXT NOT NULL,
    rating INTEGER NOT NULL,
    rd INTEGER NOT NULL,
    popularity INTEGER NOT NULL,
    nb_plays INTEGER NOT NULL,
    themes TEXT NOT NULL,
    game_url TEXT NOT NULL,
    opening_tags TEXT NOT NULL
);
SQL
mv "$tmp" "$out"
