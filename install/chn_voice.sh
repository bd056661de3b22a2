#!/usr/bin/env bash
# Builds the synthetic Mandarin voice folder CHN (BUILD_DIR/data/CHN, kept
# in the data cache of install/data_cache.sh): eSpeak NG says the engine's
# syllables, SPTK analyses them, build_chn_voice writes the model. Needs
# BUILD_DIR/data/mSyllableInfo.dat from the engine data step. Built again
# only when the builder's sources, the syllable file, eSpeak NG's data, SoX
# or SPTK changed.
# Usage: install/chn_voice.sh BUILD_DIR   (KV_JOBS: parallel renderings, default
# the number of processors)
set -euo pipefail
build=${1:?usage: install/chn_voice.sh BUILD_DIR}
source "$(dirname "$0")/data_cache.sh"
builder="$build/bin/build_chn_voice"
cache="$build/data"
syllables="$cache/mSyllableInfo.dat"
voice="$cache/CHN"
[ -x "$builder" ] || { echo "chn_voice: $builder is missing; build first" >&2; exit 1; }
[ -f "$syllables" ] || { echo "chn_voice: $syllables is missing; the engine data step writes it" >&2; exit 1; }
command -v espeak-ng >/dev/null || { echo "chn_voice: espeak-ng is missing (package espeak-ng)" >&2; exit 1; }
command -v sox >/dev/null || { echo "chn_voice: sox is missing (package sox)" >&2; exit 1; }
sptk=/usr/libexec/sptk/bin
[ -x "$sptk/mcep" ] || sptk=$(dirname "$(command -v mcep 2>/dev/null || echo /nonexistent/mcep)")
[ -x "$sptk/mcep" ] || { echo "chn_voice: SPTK's programs are missing (package sptk)" >&2; exit 1; }
espeak_data=$(espeak-ng --version | sed -n 's/.*Data at: *//p')
[ -d "$espeak_data" ] || { echo "chn_voice: eSpeak NG's data folder is missing" >&2; exit 1; }

key=$( {
  kv_source_key "$build" build_chn_voice
  sha256sum < "$syllables"
  espeak-ng --version
  stat -c '%n %s %Y' "$espeak_data/phontab" "$espeak_data/phondata" "$espeak_data/phonindex" \
    "$espeak_data/cmn_dict" "$espeak_data/voices/!v/f1"
  sox --version
  stat -c '%n %s %Y' "$sptk/x2x" "$sptk/frame" "$sptk/window" "$sptk/mcep" "$sptk/pitch"
} | sha256sum | cut -c1-32)
build_chn_voice_step() {
  echo "chn_voice: building the Mandarin voice: eSpeak NG renders 1,680 syllables, SPTK analyses them (a few minutes)"
  # The builder writes the folder beside its place and renames it in, and
  # reports each step as it goes.
  "$builder" --syllables "$syllables" --out "$KV_STEP_OUT/CHN" --jobs "${KV_JOBS:-$(nproc)}"
}
kv_cached_step chn_voice "$key" "$cache" build_chn_voice_step
echo "chn_voice: Mandarin voice in $voice"
