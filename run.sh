#!/usr/bin/env bash
# Installs what is needed, builds in Release, creates the demo database when it is missing and starts PelrukOS.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
BUILD=${BUILD_DIR:-build/release}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPK_BUILD_TESTS=OFF -DPK_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
DIST="$BUILD/dist"
if [ -x "$DIST/pkdbtool" ]; then
  "$DIST/pkdbtool" demo "$DIST"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found. Run it under a virtual display:  xvfb-run -a ./run.sh"
  exit 1
fi
if [ ! -x "$DIST/PelrukOS" ]; then
  echo "PelrukOS is not built yet in this version of the project."
  exit 1
fi
exec "$DIST/PelrukOS" "$@"
