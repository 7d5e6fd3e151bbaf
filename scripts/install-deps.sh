#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, run and test.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache clang libclang-rt-14-dev
    # Qt 6 (Charts needs the OpenGL development package to be found by CMake)
    qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libgl1-mesa-dev
    # the English interface: lupdate/lrelease and the CMake package of qt_add_translations
    qt6-l10n-tools qt6-tools-dev
    # libraries the program calls directly
    zlib1g-dev libpng-dev libjpeg62-turbo-dev libgif-dev libcurl4-openssl-dev
    # the font configuration Qt uses, loaded by the program itself ahead of its first text
    libfontconfig-dev
    # tests and benchmarks (GSL and pugixml are the peers benchmarks measure against)
    libgtest-dev libgmock-dev libbenchmark-dev libgsl-dev libpugixml-dev
    # the loopback web server of the HTTP client's tests and benchmark (files,
    # ranges, redirects, HTTPS with the test certificates), the curl tool the
    # benchmark measures against, and openssl for tests/data/tls/make_certs.sh
    nginx-light curl openssl
    # chattr: a folder even root may not write into, for the updater's test
    e2fsprogs
    # the self-check of the bundled library data (tools/datagen)
    python3
    # drawing the chart pictures of the scanner's and the curve editor's tests
    # (tests/data/chartscan/make_fixtures.sh, tests/data/splineeditor/make_fixtures.sh)
    gnuplot-nox
    # running the window without a display
    xvfb xauth
    # installing: manual pages from --help, checks of the desktop entry and the
    # AppStream metadata, the Debian package's library dependencies (cpack -G DEB)
    help2man desktop-file-utils appstream dpkg-dev fakeroot
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
