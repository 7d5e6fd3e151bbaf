#!/usr/bin/env bash
# Installs what is needed, builds and runs every test through ctest.
#   scripts/test.sh            the ordinary build (build/)
#   scripts/test.sh --sanitize the tests once more under AddressSanitizer and
#                              UndefinedBehaviorSanitizer (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

if [ "${1:-}" = "--sanitize" ]; then
    build_dir=build-asan
    scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON -DQUARVEL_BENCH=OFF
    # A failed allocation returns null, as it does without the sanitizer: the
    # program refuses pictures too big for memory rather than aborting.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Qt's own plugins leak small one-time allocations at exit.
    export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp
else
    build_dir=build
    scripts/build.sh "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600
