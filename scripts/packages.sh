#!/usr/bin/env bash
# The Debian 12 packages the program needs to build and run, and those its tests add.
set -euo pipefail

run_packages=(
    cmake g++ pkg-config make python3
    libimgui-dev libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libfreetype-dev libfontconfig-dev
    libgl1-mesa-dri libegl1 libegl-mesa0 libgl-dev libegl-dev
    libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libsqlitecpp-dev libsqlite3-dev
    libzstd-dev zlib1g-dev libfmt-dev libssl-dev libexpected-dev libsecret-1-dev libicu-dev
    fonts-dejavu-core fonts-noto-cjk fonts-noto-color-emoji stockfish zenity xdg-utils
)
test_packages=(
    libgtest-dev libgmock-dev googletest libbenchmark-dev libcpp-httplib-dev
    xvfb xauth libxtst-dev qpdf poppler-utils zstd sox libsox-fmt-all polyglot pgn-extract python3 gnuchess-book
    fontforge python3-fontforge sqlite3
)

install_packages()
{
    if [ "$(id -u)" -ne 0 ]; then
        echo "Run this as root: it installs Debian packages with apt-get." >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}
