#!/usr/bin/env bash
# install-user.sh [FOLDER]: installs the program into FOLDER (~/Kavelo when none is
# given) and registers its launcher (应收应付款管理, under Office) for this user.
# Run from the source tree it builds and installs build/; run from an unpacked
# archive it copies that folder. An existing KVL.DTA in FOLDER is never replaced.
# install-user.sh --uninstall [FOLDER]: removes the program's files from FOLDER and
# its launcher and icon from the user's menus; the data file KVL.DTA, the backups
# (*.kvl, 自动备份/) and anything else in FOLDER stay.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
app=org.kavelo.Kavelo
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
icons=${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/scalable/apps

if [ "${1:-}" = --uninstall ]; then
  dest=${2:-$HOME/Kavelo}
  if [ ! -f "$dest/kvl" ]; then
    echo "install-user.sh: $dest 中没有安装本程序" >&2
    exit 1
  fi
  dest=$(cd "$dest" && pwd)
  # What `cmake --install` put there, by name: whatever else is in the folder is the business's.
  for f in kvl kvl-mkdata KVL.CHM install-user.sh share/applications/$app.desktop \
    share/icons/hicolor/scalable/apps/$app.svg share/metainfo/$app.metainfo.xml; do
    rm -f "$dest/$f"
  done
  rm -rf "$dest/kvl-help"
  if [ -d "$dest/share" ]; then
    find "$dest/share" -depth -type d -empty -delete
  fi
  # The user's launcher, when it starts this folder's program (another folder may have it now).
  if grep -qxF "Exec=\"$dest/kvl\"" "$apps/$app.desktop" 2>/dev/null; then
    rm -f "$apps/$app.desktop" "$icons/$app.svg"
    if command -v update-desktop-database >/dev/null; then
      update-desktop-database -q "$apps" || true
    fi
  fi
  rmdir "$dest" 2>/dev/null || true
  if [ -d "$dest" ]; then
    echo "已从 $dest 卸载程序；数据文件 KVL.DTA 和备份（*.kvl）仍在 $dest 中。"
  else
    echo "已从 $dest 卸载程序。"
  fi
  exit 0
fi

dest=${1:-$HOME/Kavelo}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

if [ -f "$here/../CMakeLists.txt" ]; then
  src=$(cd "$here/.." && pwd)
  if [ ! -f "$src/build/build.ninja" ]; then
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$src/build"
  cmake --install "$src/build" --prefix "$dest"
elif [ -x "$here/kvl" ]; then
  if [ "$here" != "$dest" ]; then
    # Everything but a data file: the business's own KVL.DTA stays as it is.
    (cd "$here" && tar --exclude=./KVL.DTA -cf - .) | (cd "$dest" && tar -xf -)
  fi
  if [ ! -e "$dest/KVL.DTA" ]; then
    "$dest/kvl-mkdata" "$dest" >/dev/null
  fi
else
  echo "install-user.sh: run it from the source tree's scripts/ or from an unpacked archive" >&2
  exit 1
fi

# The user's menus: the launcher with this folder's paths, and the icon in the user's theme.
mkdir -p "$apps" "$icons"
cp "$dest/share/icons/hicolor/scalable/apps/$app.svg" "$icons/"
sed -e "s|^Exec=.*|Exec=\"$dest/kvl\"|" -e "s|^Path=.*|Path=$dest|" -e "s|^Icon=.*|Icon=$app|" \
  "$dest/share/applications/$app.desktop" > "$apps/$app.desktop"
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$apps" || true
fi
echo "已安装到 $dest；菜单“办公”中的“应收应付款管理”启动程序。"
