#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test; at its end it prints which
# ctest labels ran and which were skipped and why.
# The Windows build's tests under Wine (ctest label "wine") run when the cache of
# scripts/build-windows.sh exists or when TRELVANE_TEST_WINDOWS=1 asks for them; a cold library
# build takes tens of minutes, so a fresh machine skips them unless asked. Once asked for, a
# skipped Wine test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if python3 scripts/test_summary.py --windows-requested; then
  if [ "${TRELVANE_TEST_WINDOWS:-}" = 1 ]; then ./scripts/build-windows.sh; else ./scripts/build-windows.sh --if-cached; fi
fi
status=0
(cd build && ctest --output-on-failure -j"$(nproc)" --output-junit ctest-results.xml) || status=$?
if [ "$status" = 0 ]; then
  # A minute of each fuzz target, built with clang and the sanitizers in build-fuzz/.
  ./scripts/fuzz.sh test || status=$?
fi
(cd build && ctest --show-only=json-v1 >ctest-tests.json)
python3 scripts/test_summary.py build/ctest-results.xml build/ctest-tests.json || status=1
exit "$status"
