#!/usr/bin/env bash
# Builds the engine's English voice model folder ENGW into the build's data
# cache (BUILD_DIR/data/ENGW) from Festival's HTS voice (package
# festvox-us-slt-hts), converted by build_engw_voice. Built again only when
# the converter or the voice file changed, or a model file is missing.
# Usage: install/engw_voice.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install/engw_voice.sh BUILD_DIR}
voice=/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice
builder="$build/bin/build_engw_voice"
[ -x "$builder" ] || { echo "install: $builder is missing; build first" >&2; exit 1; }
[ -f "$voice" ] || { echo "install: $voice is missing (package festvox-us-slt-hts)" >&2; exit 1; }

cache="$build/data"
out="$cache/ENGW"
files=(tdi.bin tpi.bin tsi.bin dp.bin sp.bin pp.bin mp.bin)
key=$( { sha256sum "$builder"; stat -c '%n %s %Y' "$voice"; } | sha256sum)
stale=0
[ "$(cat "$cache/engw_voice.key" 2>/dev/null)" = "$key" ] || stale=1
for f in "${files[@]}"; do [ -f "$out/$f" ] || stale=1; done
if [ "$stale" = 1 ]; then
  mkdir -p "$cache"
  rm -rf "$cache/ENGW.new" "$cache/ENGW.old"
  "$builder" --voice "$voice" --out "$cache/ENGW.new"
  # The folder is swapped whole, so no reader ever sees old and new files mixed.
  [ -d "$out" ] && mv "$out" "$cache/ENGW.old"
  mv "$cache/ENGW.new" "$out"
  rm -rf "$cache/ENGW.old"
  echo "$key" > "$cache/engw_voice.key"
fi
echo "install: English voice model in $out"
