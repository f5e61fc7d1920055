#!/usr/bin/env bash
# The program driven through the accessibility bus alone, outside the default test suite
# because it needs a display and an AT-SPI bus:
#   scripts/atspi-test.sh [BUILD_DIR [SCRIPT...]]
# Each run starts the program from BUILD_DIR (default: build) in a temporary folder of its own
# on a fresh data file, under Xvfb, in a session bus of its own with the AT-SPI registry: the
# clerk's day (tests/atspi/clerks_day.py) on the sample file, a screen reader's and a
# dictation tool's checks on a file with a login password (tests/atspi/screen_reader.py), and
# the keyboard user's master data, credit, statistics and export (tests/atspi/keyboard_day.py)
# on the sample file and on an empty one, and a backup breaking the books' rules restored
# (tests/atspi/broken_backup.py). SCRIPTs name the ones to run (default: all).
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

wanted=("${@:2}")

# run SCRIPT sample|empty [LOGIN_PASSWORD]
run() {
    local dir
    if [ ${#wanted[@]} -gt 0 ] && [[ ! " ${wanted[*]} " =~ " $1 " ]]; then
        return 0
    fi
    dir=$(mktemp -d)
    folders+=("$dir")
    cp "$build/kvl" "$dir/"
    local sample=()
    [ "$2" = sample ] && sample=(--sample small)
    # A shop that named itself already: the question of its name at the first start is not this run's.
    "$build/kvl-mkdata" "$dir" --company 示例商贸 "${sample[@]}" ${3:+--login-password "$3"} >/dev/null
    echo "== $1 on the $2 file"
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
run clerks_day.py sample || rc=1
run screen_reader.py sample mima || rc=1
run keyboard_day.py sample || rc=1
run keyboard_day.py empty || rc=1
run broken_backup.py sample || rc=1
exit $rc
