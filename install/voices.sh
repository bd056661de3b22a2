#!/usr/bin/env bash
# Installs the suite's voices into a machine root: the built models into
# C:\Program Files\Korvale\TTS\Models\{CHN,ENGW}, one folder per voice whose
# model files link to those (only mp.bin, the voice's pitch and colour, is
# its own), and the voice tokens that name the folders. Running it again
# changes only what differs; a voice taken out of the list below loses its
# token and folder.
# Usage: install/voices.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:-build}
bin="$build/bin"
data="$build/data"
for tool in kvroot kvreg build_voice_variant; do
  [ -x "$bin/$tool" ] || { echo "voices: $bin/$tool is missing; build first" >&2; exit 1; }
done
kvroot="$bin/kvroot"
kvreg="$bin/kvreg"

# What the engine reads from each model folder.
model_files=(tdi.bin tpi.bin tsi.bin dp.bin sp.bin pp.bin)
chn_files=("${model_files[@]}" S2P.dat mp.bin)
engw_files=("${model_files[@]}" mp.bin)
for lang in CHN ENGW; do
  [ -d "$data/$lang" ] || {
    echo "voices: $data/$lang is missing: the $lang voice model is not built (install/${lang,,}_voice.sh)" >&2
    exit 1
  }
done
for f in "${chn_files[@]}"; do
  [ -f "$data/CHN/$f" ] || { echo "voices: $data/CHN/$f is missing" >&2; exit 1; }
done
for f in "${engw_files[@]}"; do
  [ -f "$data/ENGW/$f" ] || { echo "voices: $data/ENGW/$f is missing" >&2; exit 1; }
done

# The voices. Token name = Name attribute; the folder under TTS; Internal
# (the engine's voice variant + 1); the F0 scale (times the model's), F0
# offset (Hz) and all-pass shifts (added to the model's constant: 0.42 for
# both the 16 kHz Mandarin and English models) that make the voice's own
# mp.bin for each language. Male voices speak lower; the female voices
# differ from each other by small steps of both, within 0.35..0.47 on the
# Mandarin model. A larger constant moves the formants down (a longer vocal
# tract), a smaller one up: the English model's words stay clear a little
# above its constant but not below it (0.01 below costs a sentence test
# twice the word errors), so its male voices take a larger constant and no
# English voice a smaller one (bench/sentence_intelligibility.sh).
#        name          folder    gender  internal f0-scale f0-offset alpha-shift english-alpha-shift
voices=(
  "KV Arden|Arden|Male|1|0.60|0|-0.035|0.035"
  "KV Faron|Faron|Male|2|0.68|-4|-0.025|0.025"
  "KV Gilda|Gilda|Female|3|1.00|0|0|0"
  "KV Hesper|Hesper|Female|4|1.08|0|0.015|0.015"
  "KV Delphine|Delphine|Female|5|0.88|6|-0.01|0.005"
  "KV Ione|Ione|Female|6|1.15|0|0.03|0.03"
)
engine_clsid='{5B6E2E46-CC2D-445A-BBF8-E699BFEB8798}'
tts_windows='C:\Program Files\Korvale\TTS'
tokens_key='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech\Voices\Tokens'

"$kvroot" init
ttsdir=$("$kvroot" path "$tts_windows")
models="$ttsdir/Models"
mkdir -p "$models/CHN" "$models/ENGW"

# Copy then rename, so that a running engine never reads a half-written
# file; an unchanged file is left alone.
place() {  # place SOURCE TARGET
  cmp -s "$1" "$2" && return 0
  local tmp="${2%/*}/.${2##*/}.new"
  cp -f "$1" "$tmp"
  mv -f "$tmp" "$2"
}
for f in "${chn_files[@]}"; do place "$data/CHN/$f" "$models/CHN/$f"; done
for f in "${engw_files[@]}"; do place "$data/ENGW/$f" "$models/ENGW/$f"; done

# A relative link, so that the machine root can move as a whole.
link() {  # link TARGET NAME
  if [ ! -e "$2" ] && [ ! -L "$2" ]; then
    ln -s "$1" "$2"
    return 0
  fi
  [ -L "$2" ] && [ "$(readlink "$2")" = "$1" ] && return 0
  local tmp="${2%/*}/.${2##*/}.new"
  rm -f "$tmp"
  ln -s "$1" "$tmp"
  mv -Tf "$tmp" "$2"
}

# Candidates are made aside and placed only when they differ, so that a run
# that changes nothing touches no file or folder of the root.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
script="$scratch/voices.reg"
printf 'Windows Registry Editor Version 5.00\n' > "$script"
current=()
for entry in "${voices[@]}"; do
  IFS='|' read -r name folder gender internal scale offset chn_shift engw_shift <<< "$entry"
  current+=("$folder")
  voicedir="$ttsdir/$folder"
  for lang in CHN ENGW; do
    [ -d "$voicedir/$lang" ] || mkdir -p "$voicedir/$lang"
    files=("${model_files[@]}")
    [ "$lang" = CHN ] && files+=(S2P.dat)
    alpha_shift=$chn_shift
    [ "$lang" = ENGW ] && alpha_shift=$engw_shift
    for f in "${files[@]}"; do link "../../Models/$lang/$f" "$voicedir/$lang/$f"; done
    "$bin/build_voice_variant" --from "$models/$lang/mp.bin" --f0-scale "$scale" --f0-offset "$offset" \
      --alpha-shift "$alpha_shift" --out "$scratch/mp.bin"
    place "$scratch/mp.bin" "$voicedir/$lang/mp.bin"
  done
  # The token is replaced whole, so nothing of an earlier install lingers.
  key="$tokens_key\\$name"
  voicedata="$tts_windows\\$folder"
  {
    printf '\n[-%s]\n[%s]\n' "$key" "$key"
    printf '@="%s"\n"CLSID"="%s"\n"VoiceData"="%s"\n' "$name" "$engine_clsid" "${voicedata//\\/\\\\}"
    printf '[%s\\Attributes]\n' "$key"
    printf '"Name"="%s"\n"Language"="404"\n"Gender"="%s"\n"Age"="Adult"\n"Vendor"="Korvale"\n' "$name" "$gender"
    printf '"Internal"=dword:%08x\n' "$internal"
  } >> "$script"
done

# Voices installed before and no longer in the list: the engine's tokens
# whose folder is under TTS, and the folders this script recorded.
is_current() {
  local c
  for c in "${current[@]}"; do [ "${c,,}" = "${1,,}" ] && return 0; done
  return 1
}
stale=()
names=()
for entry in "${voices[@]}"; do names+=("${entry%%|*}"); done
while read -r line; do
  [[ "$line" == "$tokens_key\\"* ]] || continue
  token=${line#"$tokens_key\\"}
  known=0
  for n in "${names[@]}"; do [ "${n,,}" = "${token,,}" ] && known=1; done
  [ "$known" = 1 ] && continue
  clsid=$("$kvreg" query "$tokens_key\\$token" CLSID 2>/dev/null || true)
  voicedata=$("$kvreg" query "$tokens_key\\$token" VoiceData 2>/dev/null || true)
  [ "${clsid^^}" = "$engine_clsid" ] || continue
  [[ "${voicedata,,}" == "${tts_windows,,}\\"* ]] || continue
  printf '\n[-%s\\%s]\n' "$tokens_key" "$token" >> "$script"
  # Its folder goes too when it is one directly under TTS.
  stale+=("${voicedata:${#tts_windows}+1}")
  echo "voices: removing the voice $token"
done < <("$kvreg" query "$tokens_key" 2>/dev/null || true)
record="$ttsdir/.voices"
if [ -f "$record" ]; then
  while read -r folder; do stale+=("$folder"); done < "$record"
fi

"$kvreg" import "$script"
for folder in "${stale[@]}"; do
  # Only a plain folder name under TTS that no voice uses now.
  case "${folder,,}" in
    "" | . | .. | models | */* | *\\*) continue ;;
  esac
  is_current "$folder" && continue
  rm -rf "${ttsdir:?}/$folder"
done
printf '%s\n' "${current[@]}" > "$scratch/record"
place "$scratch/record" "$record"

# The tokens name the engine by its class, which install.sh registers with
# the other servers.
if ! "$kvreg" query "HKCR\\CLSID\\$engine_clsid\\InprocServer32" "" >/dev/null 2>&1; then
  echo "voices: the engine's class is not registered in this root (install/install.sh registers it): the voices cannot speak yet" >&2
fi
echo "voices: ${#voices[@]} voices in $ttsdir"
