#!/usr/bin/env bash
# The main job of `make run`: speaks a sample text with the default voice
# (KV Arden, the speech wrapper's default) into out/sample.wav, then plays it
# to the sound card when a sound server answers. No sound card is no error.
# Usage: install/run_main.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:-build}
repo=$(cd "$(dirname "$0")/.." && pwd)
kvroot="$build/bin/kvroot"
kvspeak="$build/bin/kvspeak"
for tool in "$kvroot" "$kvspeak"; do
  [ -x "$tool" ] || { echo "run: $tool is missing; build first" >&2; exit 1; }
done
voice="KV Arden"
text="今天是2026年12月13日，天氣晴，氣溫攝氏18度。Hello, world."

echo "Machine root: $("$kvroot" root)"
voices=$("$kvspeak" --list)
if ! grep -qx "$voice" <<< "$voices"; then
  echo "run: the voice \"$voice\" is not installed (install/install.sh installs the voices)" >&2
  exit 1
fi

mkdir -p "$repo/out"
wav="$repo/out/sample.wav"
"$kvspeak" --voice "$voice" -o "$wav" "$text"
# Length from the header: data bytes over bytes per second (the header is
# the 46-byte one, the data chunk's size at offset 42).
rate=$(od -An -tu4 -j28 -N4 "$wav" | tr -d ' ')
bytes=$(od -An -tu4 -j42 -N4 "$wav" | tr -d ' ')
seconds=$(awk -v b="$bytes" -v r="$rate" 'BEGIN { printf "%.2f", (r > 0 ? b / r : 0) }')
echo "Spoken with $voice: $wav ($seconds s)"
echo "Text: $text"

# Played only where a sound server answers quickly; a session without one
# (a container, CI) has the file alone.
if command -v pactl >/dev/null 2>&1 && timeout 3 pactl info >/dev/null 2>&1; then
  echo "Playing it to the sound card..."
  KV_AUDIO_OUTPUT=pulse "$kvspeak" --voice "$voice" "$text" || echo "run: playback failed; the file is there" >&2
fi
