#!/usr/bin/env bash
# Installs what is needed, builds the program and starts it on the bundled data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A folder of its own, so that it never reconfigures the test build.
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF -DQUARVEL_BENCH=OFF
exec build-release/bin/quarvel "$@"
