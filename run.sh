#!/usr/bin/env bash
# Installs what is missing, builds, creates a new shop where none exists and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
build/tradepost-install build
exec build/tradepost "$@"
