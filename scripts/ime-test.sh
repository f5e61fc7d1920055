#!/usr/bin/env bash
# Chinese typed into the program through a real pinyin input method, under Xvfb:
#   scripts/ime-test.sh [BUILD_DIR [PICTURES_DIR]]
# fcitx5 with its pinyin engine and its Qt 6 frontend (QT_IM_MODULE=fcitx) runs in a session
# bus of its own beside the AT-SPI registry, with openbox as the window manager when it is
# there; tests/atspi/ime_day.py types names key by key into every kind of box and checks what
# the program shows and stores. With PICTURES_DIR, each composition and its result is
# photographed there. It needs the Debian packages fcitx5, fcitx5-chinese-addons and
# fcitx5-frontend-qt6 (scripts/install-deps.sh --ime), which the build and the test suite do
# not: without them it says so and ends with 77 (skipped). Its own folder is removed when it
# ends.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
pictures=""
if [ -n "${2:-}" ]; then
    mkdir -p "$2"
    pictures=$(cd "$2" && pwd)
fi

missing=()
for p in fcitx5 fcitx5-chinese-addons fcitx5-frontend-qt6; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "ime-test: not installed: ${missing[*]}; skipped" >&2
    exit 77
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp "$build/kvl" "$dir/"
"$build/kvl-mkdata" "$dir" --sample small >/dev/null

# A fresh profile: pinyin the only input method beside the keyboard, on in every window, and
# no history of earlier choices, so the first candidate of each word is the dictionary's.
mkdir -p "$dir/.config/fcitx5"
cat >"$dir/.config/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$dir/.config/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
ShareInputState=All
CONFIG

HOME="$dir" QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
    xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  # Ended for sure before the folder goes: fcitx5 still starting lets a TERM wait, and
  # openbox lets one wait for a display that is going away.
  stop() {
      kill "$@" 2>/dev/null || true
      for _ in $(seq 10); do
          kill -0 "$@" 2>/dev/null || break
          sleep 0.2
      done
      kill -KILL "$@" 2>/dev/null || true
      wait 2>/dev/null || true
  }
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  bus=$!
  wm=""
  if command -v openbox >/dev/null; then
      openbox >/dev/null 2>&1 &
      wm=$!
  fi
  fcitx5 >"$1/fcitx5.log" 2>&1 &
  ime=$!
  # Asked without starting it: fcitx5-remote would have the bus start a second one.
  owned() {
      dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q "boolean true"
  }
  # Pinyin is on once its engine has loaded, a moment after the name is taken.
  for _ in $(seq 100); do
      owned && [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && break
      sleep 0.2
  done
  if ! owned || [ "$(fcitx5-remote 2>/dev/null)" != 2 ]; then
      echo "ime-test: fcitx5 did not start with pinyin on" >&2
      cat "$1/fcitx5.log" >&2
      stop "$ime" "$bus" $wm
      exit 1
  fi
  "$1/kvl" &
  program=$!
  rc=0
  /usr/bin/python3 "$2/tests/atspi/ime_day.py" "$1/kvl" ${3:+"$3"} || rc=$?
  stop "$program" "$ime" "$bus" $wm
  exit $rc' ime "$dir" "$src" "$pictures"
