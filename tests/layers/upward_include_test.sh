#!/usr/bin/env bash
# The layer check on a scratch source tree: a subsystem file that includes app/ is named with
# its line, and the same tree without that include passes.
# Usage: upward_include_test.sh <path of check_layers.sh>
set -euo pipefail
check=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/lib/chess" "$scratch/model" "$scratch/board" "$scratch/app"
printf '#pragma once\n' >"$scratch/lib/chess/position.h"
printf '#pragma once\n#include "chess/position.h"\n' >"$scratch/model/state.h"
printf '#pragma once\n#include "model/state.h"\n' >"$scratch/app/handlers.h"
cat >"$scratch/board/moves.cpp" <<'SOURCE'
#include "board/moves.h"

#include <vector>
#include "model/state.h"
#include "app/handlers.h"
SOURCE
printf '#pragma once\n' >"$scratch/board/moves.h"

if output=$("$check" "$scratch"); then
    echo "the check passed a board file that includes app/"
    exit 1
fi
expected="$scratch/board/moves.cpp:5: 'board' includes 'app', a layer above it"
if [ "$output" != "$expected" ]; then
    printf 'expected:\n%s\ngot:\n%s\n' "$expected" "$output"
    exit 1
fi

sed -i '/app\/handlers.h/d' "$scratch/board/moves.cpp"
if ! output=$("$check" "$scratch"); then
    printf 'the check failed a tree with no upward include:\n%s\n' "$output"
    exit 1
fi
