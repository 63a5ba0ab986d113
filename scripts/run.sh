#!/usr/bin/env bash
# Installs what is needed, builds, and checks the bundled sample bid with the batch checker.
# The report is written to build/检查报告/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target trelvane-check
status=0
./build/trelvane-check --config samples/sample_config.json --out build samples/技术标示例.docx || status=$?
[ "$status" -le 1 ] || exit "$status"
echo "检查报告：$(ls -t "$PWD"/build/检查报告/*.html | head -n 1)"
