#!/usr/bin/env bash
# Installs what the program needs, builds it and runs it from a folder that holds its data.
# Usage: scripts/run.sh [--no-install]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
[ "${1:-}" = "--no-install" ] || install_packages "${run_packages[@]}"

cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DTNK_TESTS=OFF >/dev/null
mem_gb=$(awk '/MemTotal/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$(nproc)
[ $((mem_gb / 2)) -lt "$jobs" ] && jobs=$((mem_gb / 2))
[ "$jobs" -lt 1 ] && jobs=1
cmake --build build/run -j "$jobs" --target tarnwick
cmake --install build/run --prefix build/run/stage >/dev/null
cd build/run/stage/share/tarnwick
exec ../../bin/tarnwick
