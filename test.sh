#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/test}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPK_BUILD_TESTS=ON -DPK_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$JOBS"
# Services some tests need (the Firebird server on localhost); skipped when already running.
./scripts/test-services.sh start
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 600 | tail -n 60
exit "${PIPESTATUS[0]}"
