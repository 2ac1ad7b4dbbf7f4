#!/usr/bin/env bash
# Fails on an #include that points up the layers: a file may include its own folder and the
# folders below it, never one above it. Prints each offending file and line.
# The layers are the folder lists of the top CMakeLists.txt, bottom first: TNK_LIB_FOLDERS
# (src/lib/<name>), then TNK_APP_FOLDERS (src/<name>).
# Usage: tools/check_layers.sh [source-root]   (default: the checkout's src/)
set -euo pipefail
here=$(dirname "$0")
root=${1:-"$here/../src"}
root=${root%/}

folders_of() { # list name -> the folders of "set(<name> ...)" in the top CMakeLists.txt
    sed -n -E "s/^[[:space:]]*set\($1[[:space:]]+([^)]*)\).*/\1/p" "$here/../CMakeLists.txt"
}
read -r -a lib_layers <<<"$(folders_of TNK_LIB_FOLDERS)"
read -r -a app_layers <<<"$(folders_of TNK_APP_FOLDERS)"
layers=("${lib_layers[@]}" "${app_layers[@]}")
[ "${#lib_layers[@]}" -gt 0 ] && [ "${#app_layers[@]}" -gt 0 ] || {
    echo "check_layers: no folder lists in $here/../CMakeLists.txt" >&2
    exit 2
}

# src/lib/<name> and src/<name> are both reached by "<name>/..." includes.
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

folder_of() { # path under root -> its folder name
    local rel=${1#"$root"/}
    rel=${rel#lib/}
    echo "${rel%%/*}"
}

status=0
while IFS= read -r -d '' file; do
    own=$(folder_of "$file")
    [ -n "${rank[$own]+set}" ] || { echo "$file: folder '$own' has no layer"; status=1; continue; }
    while IFS=: read -r line target; do
        [ -n "${rank[$target]+set}" ] || continue # a third-party or same-folder header
        if [ "${rank[$target]}" -gt "${rank[$own]}" ]; then
            echo "$file:$line: '$own' includes '$target', a layer above it"
            status=1
        fi
    done < <(grep -n -o -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' "$file" |
        sed -E 's/^([0-9]+):.*"([a-z_]+)\/$/\1:\2/')
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.inc' \) -print0 | sort -z)
exit $status
