#!/usr/bin/env bash
# Builds the engine's English voice model folder ENGW (BUILD_DIR/data/ENGW,
# kept in the data cache of install/data_cache.sh) from Festival's HTS voice
# (package festvox-us-slt-hts), converted by build_engw_voice. Built again
# only when the converter's sources or the voice file changed.
# Usage: install/engw_voice.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install/engw_voice.sh BUILD_DIR}
source "$(dirname "$0")/data_cache.sh"
voice=/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice
builder="$build/bin/build_engw_voice"
[ -x "$builder" ] || { echo "install: $builder is missing; build first" >&2; exit 1; }
[ -f "$voice" ] || { echo "install: $voice is missing (package festvox-us-slt-hts)" >&2; exit 1; }

cache="$build/data"
out="$cache/ENGW"
key=$( { kv_source_key "$build" build_engw_voice; stat -c '%n %s %Y' "$voice"; } | sha256sum | cut -c1-32)
build_engw_voice_step() {
  "$builder" --voice "$voice" --out "$KV_STEP_OUT/ENGW"
}
kv_cached_step engw_voice "$key" "$cache" build_engw_voice_step
echo "install: English voice model in $out"
