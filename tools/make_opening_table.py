#!/usr/bin/env python3
"""Writes data/openings/opening_table.txt, the program's opening table, from the CC0 opening lists.

Usage: tools/make_opening_table.py [source-folder] [output.txt]
The source folder holds a.tsv ... e.tsv with the columns eco, name and pgn. Each output line is
"moves|name|variation": the moves in SAN with English piece letters, separated by single blanks
and without move numbers; the name is the part before the first ": " of the list's name and the
variation what follows it (empty when there is none). The program scrambles this file into itself
at build time (tools/embed_scrambled.py).
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root.parent / "shared/data/openings"
target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "data/openings/opening_table.txt"

move_number = re.compile(r"^\d+\.+$")
lines = []
for tsv in sorted(source.glob("*.tsv")):
    rows = tsv.read_text(encoding="utf-8").splitlines()
    if not rows or rows[0].split("\t") != ["eco", "name", "pgn"]:
        sys.exit(f"{tsv}: expected the columns eco, name, pgn")
    for number, row in enumerate(rows[1:], start=2):
        fields = row.split("\t")
        if len(fields) != 3:
            sys.exit(f"{tsv}:{number}: expected three columns")
        _, full_name, pgn = fields
        moves = [token for token in pgn.split() if not move_number.match(token)]
        if not moves or any("|" in text for text in moves + [full_name]):
            sys.exit(f"{tsv}:{number}: no moves, or a '|' in a field")
        name, _, variation = full_name.partition(": ")
        lines.append(f"{' '.join(moves)}|{name}|{variation}")

target.write_text("\n".join(lines) + "\n", encoding="utf-8")
print(f"wrote {len(lines)} lines to {target}")
