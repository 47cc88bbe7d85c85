#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Ponderix needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  # Qt's own Chinese texts: the buttons of message boxes, the file and print dialogs
  qt6-translations-l10n
  libssl-dev libjpeg-dev libbenchmark-dev
  # database drivers: the embedded SQLite file and SQL Server through ODBC (FreeTDS)
  libqt6sql6-sqlite libqt6sql6-odbc unixodbc tdsodbc sqlite3 libsqlite3-dev
  # printing, PDF and the Chinese fonts the screens and tickets need
  libqt6printsupport6 fonts-wqy-microhei fonts-wqy-zenhei
  # serial test bed, report checks, and looking at windows
  socat poppler-utils python3 python3-xlrd
  xvfb x11-apps imagemagick xdotool xauth
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
