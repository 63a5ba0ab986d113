#!/usr/bin/env bash
# Times the report of the large generated bid (about seventy thousand findings) in headless
# Chromium at 1366 x 768: opening it (load event, first paint, first answer to a script) and
# each tool above the detail (filter by check, search, page order and back, scroll to the end).
# Prints the figures as JSON and keeps the report, its marked copy and a screenshot in FOLDER.
#
#   bench/report_in_browser.sh [BUILD_DIR] [FOLDER]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
folder="${2:-$(mktemp -d)}"
chromium="$(command -v chromium || command -v chromium-browser || command -v google-chrome)"

"$build/trelvane-large-report" "$folder" >"$folder/large-report.txt"
report="$(sed -n 2p "$folder/large-report.txt")"
echo "$(head -1 "$folder/large-report.txt"), $(du -h "$report" | cut -f1) report: $report" >&2
actions='[["check","6"],["search","公司"],["check",""],["by_page",true],["by_page",false],["search",""],["scroll_end"]]'
python3 -I "$here/../tests/clients/report_tools_in_chromium.py" "$chromium" "$report" \
  "$folder/chromium-profile" "$actions" "$folder/report-1366x768.png"
