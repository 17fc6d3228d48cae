#!/usr/bin/env bash
# Writes the command map of CONTRIBUTING.md again from the command table (app/CommandTable.cpp):
# the lines between the markers "<!-- command-map:begin -->" and "<!-- command-map:end -->" are
# replaced by what build/tradepost-commands prints. Run it after changing the table (the
# program's build folder must be configured; test_command_map fails while the map differs).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target tradepost-commands >/dev/null
map=$(mktemp)
out=$(mktemp)
trap 'rm -f "$map" "$out"' EXIT
build/tradepost-commands >"$map"
grep -q '^<!-- command-map:begin -->$' CONTRIBUTING.md
grep -q '^<!-- command-map:end -->$' CONTRIBUTING.md
awk -v mapfile="$map" '
  /^<!-- command-map:begin -->$/ { print; while ((getline line < mapfile) > 0) print line; skip = 1; next }
  /^<!-- command-map:end -->$/ { skip = 0 }
  !skip { print }
' CONTRIBUTING.md >"$out"
cat "$out" >CONTRIBUTING.md.new
mv CONTRIBUTING.md.new CONTRIBUTING.md
