#!/usr/bin/env bash
# Remakes the pictures of the user guide and the README (docs/images/) from the program's own
# windows: builds, then runs build/tradepost-screenshots on a virtual X screen of 1280x1024. It
# makes a new test shop in a temporary folder (a few goods, two members, three sales by keys),
# so the shop in build/ is left alone.
#
#   scripts/screenshots.sh [OUTDIR]     # default docs/images
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-docs/images}"

# The virtual screen and the fonts come with the build's packages; this installs only what is missing.
scripts/install-deps.sh
scripts/build.sh

# The pictures are made with the Fusion style and the bundled font so they look the same on any desktop.
export QT_STYLE_OVERRIDE=Fusion
export LANG=C.UTF-8
unset QT_QPA_PLATFORM
mkdir -p "$OUT"
xvfb-run -a -s "-screen 0 1280x1024x24" build/tradepost-screenshots "$OUT"
du -ch "$OUT"/*.png | tail -n 1
