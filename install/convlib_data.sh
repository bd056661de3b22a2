#!/usr/bin/env bash
# The conversion library's data: builds B2P.TBL, the word-to-Zhuyin table,
# from libchewing's phrases and Unihan's Mandarin readings into the build's
# data cache (BUILD_DIR/data; built again only when the builder or its inputs
# changed), copies it to where the dictionary editor looks for it
# (<program folder>\DLLs\B2P.TBL), and records the installation folder under
# HKLM\SOFTWARE\Korvale\Ovlex 1.1\Path (AppPath), where the library looks for
# its user pair file.
# Usage: install/convlib_data.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:?usage: install/convlib_data.sh BUILD_DIR}
bin="$build/bin"
builder="$bin/build_convlib_data"
chewing=/usr/share/libchewing
unihan=/usr/share/unicode/Unihan_Readings.txt.bz2
for tool in "$builder" "$bin/kvroot" "$bin/kvreg"; do
  [ -x "$tool" ] || { echo "convlib_data: $tool is missing; build first" >&2; exit 1; }
done
for f in "$chewing/index_tree.dat" "$chewing/dictionary.dat"; do
  [ -f "$f" ] || { echo "convlib_data: $f is missing (package libchewing3-data)" >&2; exit 1; }
done
[ -f "$unihan" ] || { echo "convlib_data: $unihan is missing (package unicode-data)" >&2; exit 1; }

cache="$build/data"
mkdir -p "$cache"
key=$( { sha256sum "$builder"; stat -c '%n %s %Y' "$chewing/index_tree.dat" "$chewing/dictionary.dat" "$unihan"; } | sha256sum)
if [ "$(cat "$cache/convlib_data.key" 2>/dev/null)" != "$key" ] || [ ! -f "$cache/B2P.TBL" ]; then
  rm -rf "$cache/convlib_data.new"
  "$builder" --chewing "$chewing" --unihan "$unihan" --out "$cache/convlib_data.new" >/dev/null
  mv -f "$cache/convlib_data.new/B2P.TBL" "$cache/B2P.TBL"
  rm -rf "$cache/convlib_data.new"
  echo "$key" > "$cache/convlib_data.key"
fi

progdir_win='C:\Program Files\Korvale'
dlls=$("$bin/kvroot" path "$progdir_win\\DLLs")
mkdir -p "$dlls"
if ! cmp -s "$cache/B2P.TBL" "$dlls/B2P.TBL"; then
  cp -f "$cache/B2P.TBL" "$dlls/.B2P.TBL.new"
  mv -f "$dlls/.B2P.TBL.new" "$dlls/B2P.TBL"
fi

script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Ovlex 1.1\\Path]\n"AppPath"="%s"\n' \
  "${progdir_win//\\/\\\\}" > "$script"
"$bin/kvreg" import "$script"
echo "convlib_data: B2P.TBL in $dlls"
