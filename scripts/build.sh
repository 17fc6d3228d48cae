#!/usr/bin/env bash
# Configures and builds into ./build (a runnable program folder).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# In CI (CI=true) every warning is an error.
WERROR=OFF
if [ "${CI:-}" = "true" ]; then
  WERROR=ON
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DTP_WERROR="$WERROR" "${LAUNCHER[@]}" >/dev/null
cmake --build build --parallel "${JOBS:-$(nproc)}"
