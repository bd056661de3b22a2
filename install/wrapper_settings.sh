#!/usr/bin/env bash
# The speech wrapper's settings in a machine root, naming the installed
# voices:
#  - HKLM\Software\Korvale\Sonaline V3\Path, "App": the suite's folder;
#  - TTS_Cfg.ini in that folder, [Role] DefTTS: the Chinese voice;
#  - HKCU\Software\Korvale\Sonaline V3: "DefTTS" (the Chinese voice when the
#    INI file names none) and the English partner voices "DefSAPI Female"
#    and "DefSAPI Male" (a role's partner is one or the other).
# Every installed voice speaks English as well, so the partners are voices
# of the suite. The folder value belongs to the installation and is put
# right when it differs; the INI file and the user's values are written only
# when missing (an empty value counts as missing), so a user's choice stays.
# Running it again changes nothing.
# Usage: install/wrapper_settings.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:-build}
bin="$build/bin"
for tool in kvroot kvreg; do
  [ -x "$bin/$tool" ] || { echo "wrapper_settings: $bin/$tool is missing; build first" >&2; exit 1; }
done
kvroot="$bin/kvroot"
kvreg="$bin/kvreg"

app='C:\Program Files\Korvale'
chinese_voice='Name=KV Arden'
machine_key='HKEY_LOCAL_MACHINE\Software\Korvale\Sonaline V3\Path'
user_key='HKEY_CURRENT_USER\Software\Korvale\Sonaline V3'
#            name            value
user_values=(
  "DefTTS|$chinese_voice"
  "DefSAPI Female|Name=KV Gilda"
  "DefSAPI Male|Name=KV Arden"
)

"$kvroot" init
progdir=$("$kvroot" path "$app")
mkdir -p "$progdir"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A registry script's quoted string.
quoted() {
  local v=${1//\\/\\\\}
  printf '"%s"' "${v//\"/\\\"}"
}

script="$scratch/wrapper.reg"
printf 'Windows Registry Editor Version 5.00\n' > "$script"
changed=0
if [ "$("$kvreg" query "$machine_key" App 2>/dev/null || true)" != "$app" ]; then
  printf '\n[%s]\n"App"=%s\n' "$machine_key" "$(quoted "$app")" >> "$script"
  changed=1
fi
# The user's values as kvreg lists them: "    NAME    TYPE    DATA".
listed=$("$kvreg" query "$user_key" 2>/dev/null || true)
missing=()
for entry in "${user_values[@]}"; do
  name=${entry%%|*}
  value=${entry#*|}
  present=0
  while IFS= read -r line; do
    [[ "$line" == "    $name    REG_SZ    "?* ]] && present=1
  done <<< "$listed"
  [ "$present" = 1 ] && continue
  missing+=("$(quoted "$name")=$(quoted "$value")")
done
if [ ${#missing[@]} -gt 0 ]; then
  printf '\n[%s]\n' "$user_key" >> "$script"
  printf '%s\n' "${missing[@]}" >> "$script"
  changed=1
fi
[ "$changed" = 0 ] || "$kvreg" import "$script"

# Written beside its place and renamed, so a reader never sees half a file.
ini="$progdir/TTS_Cfg.ini"
if [ ! -e "$ini" ]; then
  printf '[Role]\r\nDefTTS=%s\r\n' "$chinese_voice" > "$scratch/TTS_Cfg.ini"
  cp -f "$scratch/TTS_Cfg.ini" "$progdir/.TTS_Cfg.ini.new"
  mv -f "$progdir/.TTS_Cfg.ini.new" "$ini"
fi
echo "wrapper_settings: the speech wrapper speaks with $chinese_voice ($ini, the registry)"
