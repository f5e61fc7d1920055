#!/usr/bin/env bash
# A clerk's whole day driven through the accessibility bus alone (tests/atspi/clerks_day.py),
# outside the default test suite because it needs a display and an AT-SPI bus:
#   scripts/atspi-test.sh [BUILD_DIR]
# It runs the program from BUILD_DIR (default: build) in a temporary folder on a fresh sample
# data file, under Xvfb, in a session bus of its own with the AT-SPI registry.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/kvl" "$dir/"
"$build/kvl-mkdata" "$dir" --sample small >/dev/null
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 HOME="$dir"
exec xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  bus=$!
  sleep 1
  "$1/kvl" &
  program=$!
  rc=0
  /usr/bin/python3 "$2/tests/atspi/clerks_day.py" "$1/kvl" || rc=$?
  kill "$program" 2>/dev/null || true
  kill "$bus" 2>/dev/null || true
  wait 2>/dev/null || true
  exit $rc' atspi "$dir" "$src"
