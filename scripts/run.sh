#!/usr/bin/env bash
# Installs what is needed, builds, and starts the desktop window (it needs a display).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trelvane
exec ./build/trelvane
