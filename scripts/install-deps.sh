#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need, only those that are missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev libgl-dev libxcb1-dev qt6-translations-l10n
  libsqlcipher-dev libssl-dev libgsf-1-dev libsodium-dev libcups2-dev
  fonts-wqy-microhei
  poppler-utils python3 python3-xlwt python3-xlrd
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
