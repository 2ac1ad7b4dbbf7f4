#!/usr/bin/env bash
# Installs what the build and the tests need, checks that no include points up the layers,
# builds everything and runs every test, then runs the libraries' tests once more under
# AddressSanitizer and UBSan.
# Usage: scripts/test.sh [--no-install] [--no-sanitize] [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install=1
sanitize=1
while [ $# -gt 0 ]; do
    case "$1" in
    --no-install) install=0; shift ;;
    --no-sanitize) sanitize=0; shift ;;
    *) break ;;
    esac
done
[ "$install" -eq 1 ] && install_packages "${run_packages[@]}" "${test_packages[@]}"

# The application's files need up to about 2 GB of compiler memory each: keep to the memory.
mem_gb=$(awk '/MemTotal/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$(nproc)
[ $((mem_gb / 2)) -lt "$jobs" ] && jobs=$((mem_gb / 2))
[ "$jobs" -lt 1 ] && jobs=1
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen

# No include may point up the layers (the folder order of CMakeLists.txt).
tools/check_layers.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTNK_TESTS=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 300 "$@"

if [ "$sanitize" -eq 1 ]; then
    lib_labels='^(base|toolkit|runtime|platform|chess|pgn|fluent|net|pdf)$'
    cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTNK_TESTS=ON -DTNK_SANITIZE=ON >/dev/null
    cmake --build build/sanitize -j "$jobs" --target lib_tests
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        ctest --test-dir build/sanitize --output-on-failure -j "$jobs" --timeout 600 -L "$lib_labels" "$@"
fi
