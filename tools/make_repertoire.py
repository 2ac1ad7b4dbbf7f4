#!/usr/bin/env python3
"""Builds data/repertoire.enc, the opening trainer's own book, from the CC0 opening lists.

Usage: tools/make_repertoire.py [source-folder] [output.enc]
Each line of a.tsv ... e.tsv becomes one game; Debian's polyglot (package polyglot) turns them
into a Polyglot book, which is enciphered with AES-256-GCM (python3-cryptography) under the key
in src/openings/repertoire_key.inc: "TRP1", a 12-byte nonce, the enciphered book, the 16-byte tag.
The key is a constant of the build, not a secret: the file ships with the program that reads it.
"""
import os
import pathlib
import re
import subprocess
import sys
import tempfile

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

root = pathlib.Path(__file__).resolve().parent.parent
source = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root.parent / "shared/data/openings"
target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "data/repertoire.enc"
key_text = (root / "src/openings/repertoire_key.inc").read_text()
key = bytes(int(number, 16) for number in re.findall(r"0x([0-9a-fA-F]{2})\b", key_text))
if len(key) != 32:
    sys.exit("repertoire_key.inc: expected 32 key bytes")

games = []
for tsv in sorted(source.glob("*.tsv")):
    for row in tsv.read_text(encoding="utf-8").splitlines()[1:]:
        eco, name, pgn = row.split("\t")
        # Every line counts as a drawn game, so each move of it weighs the same.
        games.append(f'[Event "{name}"]\n[ECO "{eco}"]\n[Result "1/2-1/2"]\n\n{pgn} 1/2-1/2\n')

with tempfile.TemporaryDirectory() as folder:
    pgn_file = pathlib.Path(folder) / "lines.pgn"
    book_file = pathlib.Path(folder) / "lines.bin"
    pgn_file.write_text("\n".join(games), encoding="utf-8")
    subprocess.run(["/usr/games/polyglot", "make-book", "-pgn", str(pgn_file), "-bin", str(book_file),
                    "-min-game", "1"], check=True, stdout=subprocess.DEVNULL)
    book = book_file.read_bytes()

nonce = os.urandom(12)
target.write_bytes(b"TRP1" + nonce + AESGCM(key).encrypt(nonce, book, None))
print(f"wrote {target}: a book of {len(book) // 16} entries")
