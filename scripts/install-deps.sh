#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the program need.
# Idempotent: packages already present are skipped without touching apt.
#   scripts/install-deps.sh [--ime]
# --ime adds what scripts/ime-test.sh needs besides (an input method and a window manager),
# which neither the build nor the test suite uses.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev
  qt6-image-formats-plugins qt6-translations-l10n
  libsqlite3-dev sqlite3 postgresql libpq-dev zlib1g-dev libsodium-dev libxlsxwriter-dev libfontconfig-dev libx11-dev
  fonts-noto-cjk
  libbenchmark-dev
  xvfb xauth x11-utils imagemagick xdotool
  poppler-utils python3 python3-openpyxl
  python3-dogtail python3-pyatspi at-spi2-core dbus-x11
  fp-utils xchm xdg-utils shared-mime-info desktop-file-utils appstream
  dpkg-dev file
)
if [ "${1:-}" = --ime ]; then
  PACKAGES+=(fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6 openbox)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
