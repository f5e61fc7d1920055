#!/usr/bin/env bash
# The installation on real folders: `cmake --install` lays out a working program
# folder whose launcher and AppStream data the desktop's validators accept; a second
# installation keeps the data file the business has worked on; install-user.sh from
# the folder registers the launcher for a user; the package carries no data file.
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
app=org.kavelo.Kavelo

dir="$work/装在这里 Kavelo"
cmake --install "$build" --prefix "$dir" >/dev/null
for f in kvl kvl-mkdata KVL.CHM KVL.DTA install-user.sh; do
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
echo "installation checked in $dir"
