#!/usr/bin/env bash
# The program driven through the accessibility bus alone, outside the default test suite
# because it needs a display and an AT-SPI bus:
#   scripts/atspi-test.sh [BUILD_DIR]
# Each run starts the program from BUILD_DIR (default: build) in a temporary folder of its own
# on a fresh sample data file, under Xvfb, in a session bus of its own with the AT-SPI
# registry: the clerk's day (tests/atspi/clerks_day.py), then a screen reader's and a
# dictation tool's checks on a file with a login password (tests/atspi/screen_reader.py).
# Every folder it makes is removed when it ends, however it ends.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
folders=()
cleanup() {
    for f in "${folders[@]}"; do
        rm -rf "$f"
    done
}
trap cleanup EXIT

# run SCRIPT [LOGIN_PASSWORD]
run() {
    local dir
    dir=$(mktemp -d)
    folders+=("$dir")
    cp "$build/kvl" "$dir/"
    "$build/kvl-mkdata" "$dir" --sample small ${2:+--login-password "$2"} >/dev/null
    echo "== $1"
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 HOME="$dir" \
        xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c '
      /usr/libexec/at-spi-bus-launcher --launch-immediately &
      bus=$!
      sleep 1
      "$1/kvl" &
      program=$!
      rc=0
      /usr/bin/python3 "$2/tests/atspi/$3" "$1/kvl" || rc=$?
      kill "$program" 2>/dev/null || true
      kill "$bus" 2>/dev/null || true
      wait 2>/dev/null || true
      exit $rc' atspi "$dir" "$src" "$1"
}

rc=0
run clerks_day.py || rc=1
run screen_reader.py mima || rc=1
exit $rc
