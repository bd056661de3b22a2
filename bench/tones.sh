#!/usr/bin/env bash
# Tones of the installed Mandarin voices: every voice says twelve syllables
# in their four tones, alone and in a carrier sentence, through kvspeak in
# the machine root ($KV_WINROOT or the user default); SPTK's SWIPE' pitch
# tracker measures each syllable's voiced frames. Prints the start, middle,
# end and lowest F0 of each tone, which tone figures hold (tone 1 level
# within 8 %, tone 2 end/start >= 1.25, tone 3 lowest <= 0.85 x the tone-1
# middle, tone 4 start/end >= 1.35) and how long a syllable said alone is
# voiced. About two minutes for the six voices.
# Usage: bash bench/tones.sh BUILD_DIR [VOICE...]
set -euo pipefail
build=${1:-build}
shift || true
bench="$build/bin/mandarin_tones"
kvspeak="$build/bin/kvspeak"
for tool in "$bench" "$kvspeak"; do
  [ -x "$tool" ] || { echo "tones: $tool is missing; build first (with KV_BUILD_BENCH)" >&2; exit 1; }
done
command -v /usr/libexec/sptk/bin/pitch >/dev/null || command -v pitch >/dev/null ||
  { echo "tones: SPTK's pitch is missing (package sptk)" >&2; exit 1; }
args=()
for voice in "$@"; do args+=(--voice "$voice"); done
"$bench" --kvspeak "$kvspeak" "${args[@]}"
