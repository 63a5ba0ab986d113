#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test.
# The Windows build's tests under Wine (ctest label "wine") run when every cached library of
# scripts/build-windows.sh exists or when TRELVANE_TEST_WINDOWS=1 asks for them; a cold library
# build takes tens of minutes, so a fresh machine skips them unless asked.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ "${TRELVANE_TEST_WINDOWS:-}" = 1 ] || [ -d "${TRELVANE_MINGW_CACHE:-$HOME/.cache/trelvane-mingw}" ]; then
  if [ "${TRELVANE_TEST_WINDOWS:-}" = 1 ]; then ./scripts/build-windows.sh; else ./scripts/build-windows.sh --if-cached; fi
fi
(cd build && ctest --output-on-failure -j"$(nproc)")
# A minute of each fuzz target, built with clang and the sanitizers in build-fuzz/.
./scripts/fuzz.sh test
