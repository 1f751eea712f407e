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
LOG="$BUILD/ctest.log"
rc=0
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 600 >"$LOG" 2>&1 || rc=$?
if [ "$rc" -ne 0 ]; then
  # The failing tests' own output, then the list of what failed.
  grep -v -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* (Passed|Not Run|\*\*\*Skipped)' "$LOG" | tail -n 400
else
  # Skipped tests (rows that give nothing to check) are listed in the log, not here.
  echo "$(grep -c -E "Test +#[0-9]+: .*(\\*\\*\\*Skipped|Not Run)" "$LOG" || true) tests skipped, listed in $LOG"
  grep -E 'tests passed|Total Test time' "$LOG"
fi
exit "$rc"
