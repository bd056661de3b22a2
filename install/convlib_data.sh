#!/usr/bin/env bash
# The conversion library's data: builds B2P.TBL, the word-to-Zhuyin table,
# from libchewing's phrases and Unihan's Mandarin readings, and the pinyin
# data table HPinData.TBL ("KV-HPINDATA 2.1") and romanization table
# HPinTPin.TBL ("KV -HPINTPIN 1.0") from the built-in pairs and the
# romanization rules, into BUILD_DIR/data (kept in the data cache of
# install/data_cache.sh; built again only when the builder's sources or its
# inputs changed), copies them to <program folder>\DLLs (where the
# dictionary editor looks for B2P.TBL), and
# records the installation folder under HKLM\SOFTWARE\Korvale\Ovlex 1.1\Path
# (AppPath), where the library looks for its user pair file.
# Usage: install/convlib_data.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:?usage: install/convlib_data.sh BUILD_DIR}
source "$(dirname "$0")/data_cache.sh"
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
key=$( { kv_source_key "$build" build_convlib_data; stat -c '%n %s %Y' "$chewing/index_tree.dat" "$chewing/dictionary.dat" "$unihan"; } | sha256sum | cut -c1-32)
build_convlib_data_step() {
  "$builder" --chewing "$chewing" --unihan "$unihan" --out "$KV_STEP_OUT" >/dev/null
}
kv_cached_step convlib_data "$key" "$cache" build_convlib_data_step

progdir_win='C:\Program Files\Korvale'
dlls=$("$bin/kvroot" path "$progdir_win\\DLLs")
mkdir -p "$dlls"
for f in B2P.TBL HPinData.TBL HPinTPin.TBL; do
  cmp -s "$cache/$f" "$dlls/$f" && continue
  cp -f "$cache/$f" "$dlls/.$f.new"
  mv -f "$dlls/.$f.new" "$dlls/$f"
done

script=$(mktemp)
trap 'rm -f "$script"' EXIT
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Ovlex 1.1\\Path]\n"AppPath"="%s"\n' \
  "${progdir_win//\\/\\\\}" > "$script"
"$bin/kvreg" import "$script"
echo "convlib_data: B2P.TBL, HPinData.TBL, HPinTPin.TBL in $dlls"
