#!/usr/bin/env bash
# The installation on real folders: `cmake --install` lays out a working program
# folder whose launcher and AppStream data the desktop's validators accept; a second
# installation keeps the data file the business has worked on; install-user.sh from
# the folder registers the launcher for a user and --uninstall takes it away, keeping
# the data; the archive unpacks into one folder and carries no data file; the Debian
# package installs for the whole system and its program keeps the data in the user's folder.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
app=org.kavelo.Kavelo

dir="$work/装在这里 Kavelo"
cmake --install "$build" --prefix "$dir" >/dev/null
for f in kvl kvl-mkdata KVL.CHM KVL.DTA install-user.sh kvl-help/index.html kvl-help/business.html; do
  [ -f "$dir/$f" ] || fail "$f is not in the installed folder"
done
[ -x "$dir/kvl" ] && [ -x "$dir/kvl-mkdata" ] || fail "the programs are not executable"
entry="$dir/share/applications/$app.desktop"
grep -qx "Exec=\"$dir/kvl\"" "$entry" || fail "the launcher does not start $dir/kvl"
grep -qx 'Name\[zh_CN\]=应收应付款管理' "$entry" || fail "the launcher has no Chinese name"
grep -qx 'Categories=Office;Finance;' "$entry" || fail "the launcher is not under Office and Finance"
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -f "$icon" ] || fail "the launcher's icon $icon is missing"
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the launcher"
appstreamcli validate --no-net "$dir/share/metainfo/$app.metainfo.xml" >/dev/null \
  || fail "appstreamcli refuses the metadata"
# The fresh data file is the program's own: the tool that made it refuses to make another.
if "$dir/kvl-mkdata" "$dir" 2>/dev/null; then fail "the installed KVL.DTA is not a data file kvl-mkdata knows"; fi

# A second installation over the folder keeps the data file, byte for byte.
printf 'the business data' >> "$dir/KVL.DTA"
before=$(sha256sum "$dir/KVL.DTA")
cmake --install "$build" --prefix "$dir" >/dev/null
[ "$(sha256sum "$dir/KVL.DTA")" = "$before" ] || fail "a second installation replaced KVL.DTA"

# install-user.sh, run from the installed folder, copies it elsewhere (without the data
# file, making a fresh one) and registers the launcher in the user's menus.
home="$work/home"
mkdir -p "$home"
HOME="$home" XDG_DATA_HOME= bash "$dir/install-user.sh" "$home/Kavelo" >/dev/null
[ -f "$home/Kavelo/kvl" ] && [ -f "$home/Kavelo/KVL.DTA" ] || fail "install-user.sh did not lay out the folder"
cmp -s "$home/Kavelo/KVL.DTA" "$dir/KVL.DTA" && fail "install-user.sh copied the business's data file"
user_entry="$home/.local/share/applications/$app.desktop"
grep -qx "Exec=\"$home/Kavelo/kvl\"" "$user_entry" || fail "the user's launcher does not start the copied program"
[ -f "$home/.local/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "the user's icon is missing"
desktop-file-validate "$user_entry" || fail "desktop-file-validate refuses the user's launcher"
# Again over the same folder: its data file stays.
printf 'more data' >> "$home/Kavelo/KVL.DTA"
before=$(sha256sum "$home/Kavelo/KVL.DTA")
HOME="$home" XDG_DATA_HOME= bash "$dir/install-user.sh" "$home/Kavelo" >/dev/null
[ "$(sha256sum "$home/Kavelo/KVL.DTA")" = "$before" ] || fail "install-user.sh replaced KVL.DTA"

# --uninstall takes the program and the user's launcher away; the data file, the backups
# and the automatic backups stay as they are.
mkdir -p "$home/Kavelo/自动备份"
printf 'a backup' > "$home/Kavelo/备份 2026-12-01.kvl"
printf 'an automatic backup' > "$home/Kavelo/自动备份/KVL 2026-12-02.kvl"
business() { (cd "$home/Kavelo" && sha256sum KVL.DTA '备份 2026-12-01.kvl' '自动备份/KVL 2026-12-02.kvl'); }
kept=$(business)
said=$(HOME="$home" XDG_DATA_HOME= bash "$home/Kavelo/install-user.sh" --uninstall "$home/Kavelo")
for f in kvl kvl-mkdata KVL.CHM install-user.sh share kvl-help; do
  [ ! -e "$home/Kavelo/$f" ] || fail "--uninstall left $f"
done
[ ! -e "$user_entry" ] || fail "--uninstall left the user's launcher"
[ ! -e "$home/.local/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "--uninstall left the user's icon"
[ "$(business)" = "$kept" ] || fail "--uninstall touched the data file or the backups"
[ "$(cd "$home/Kavelo" && find . -type f | wc -l)" = 3 ] || fail "--uninstall left program files"
grep -q 'KVL.DTA' <<<"$said" || fail "--uninstall does not say the data file stays: $said"

# The packages, made as `--target package` makes them.
pkg="$work/pkg"
cpack --config "$build/CPackConfig.cmake" -B "$pkg" -G 'TGZ;DEB' >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log" >&2; fail "cpack could not make the packages"; }
tgz=$(echo "$pkg"/kavelo-*.tar.gz)
tar tzf "$tgz" >"$work/tgz.list"
[ "$(cut -d/ -f1 "$work/tgz.list" | sort -u | wc -l)" = 1 ] || fail "the archive does not unpack into one folder"
grep -q 'KVL.DTA' "$work/tgz.list" && fail "the archive carries a data file"

deb=$(echo "$pkg"/kavelo_*_*.deb)
[ -f "$deb" ] || fail "no kavelo_<version>_<arch>.deb"
depends=$(dpkg-deb -f "$deb" Depends)
for p in fonts-noto-cjk qt6-translations-l10n xchm libqt6widgets6 libsqlite3-0; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "the package does not depend on $p: $depends"
done
grep -q 'fcitx5-frontend-qt6' <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "the package does not recommend an input method"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/deb.list"
grep -v -e '^\./$' -e '^\./usr/' "$work/deb.list" && fail "the package installs outside /usr"
grep -q 'KVL.DTA' "$work/deb.list" && fail "the package carries a data file"
root="$work/root"
dpkg-deb -x "$deb" "$root"
for f in lib/kavelo/kvl lib/kavelo/kvl-mkdata lib/kavelo/KVL.CHM lib/kavelo/kvl-help/index.html lib/kavelo/system-wide \
  share/applications/$app.desktop share/icons/hicolor/scalable/apps/$app.svg \
  share/metainfo/$app.metainfo.xml share/doc/kavelo/copyright share/man/man1/kavelo.1.gz; do
  [ -f "$root/usr/$f" ] || fail "the package has no /usr/$f"
done
[ "$(readlink "$root/usr/bin/kavelo")" = ../lib/kavelo/kvl ] || fail "/usr/bin/kavelo does not start the program"
for f in kvl kvl-mkdata; do
  readelf -S "$root/usr/lib/kavelo/$f" >"$work/sections"
  grep -q '\.debug_info' "$work/sections" && fail "$f in the package is not stripped"
done
deb_entry="$root/usr/share/applications/$app.desktop"
desktop-file-validate "$deb_entry" || fail "desktop-file-validate refuses the package's launcher"
for line in Exec=kavelo Icon=$app StartupWMClass=Kavelo; do
  grep -qx "$line" "$deb_entry" || fail "the package's launcher lacks $line"
done
grep -q '^Path=' "$deb_entry" && fail "the package's launcher starts in the program's folder"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml" >/dev/null \
  || fail "appstreamcli refuses the package's metadata"

# The installed program, started by its command as a user: the data file is made in the
# user's data folder and opened (its lock is there), and nothing is written beside the program.
user="$work/user" runtime="$work/runtime"
mkdir -p "$user" "$runtime"
chmod 700 "$runtime"
program_files() { (cd "$root/usr/lib/kavelo" && find . | sort); }
before=$(program_files)
HOME="$user" XDG_DATA_HOME= XDG_RUNTIME_DIR="$runtime" QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/kavelo" >"$work/kavelo.log" 2>&1 &
pid=$!
data="$user/.local/share/Kavelo"
for _ in $(seq 150); do
  [ -e "$data/KVL.DTA.lock" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
opened=no
[ -e "$data/KVL.DTA.lock" ] && opened=yes
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$opened" = yes ] || { cat "$work/kavelo.log" >&2; fail "the installed program did not open a data file in $data"; }
"$root/usr/lib/kavelo/kvl-mkdata" "$data" --add-templates | grep -q 'already holds the report templates' \
  || fail "the first start's data file is not a whole data file"
[ "$(program_files)" = "$before" ] || fail "the installed program wrote beside itself"

echo "installation checked in $dir"
