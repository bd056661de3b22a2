#!/usr/bin/env bash
# Speaking benchmark: the whole path a client takes (SAPI layer, engine front
# end, synthesis, WAV file) on a long mixed Chinese/English text, with the
# voices installed in the machine root ($KV_WINROOT or the user default).
# Reports the real-time factor (seconds of audio per second of wall time:
# above 1 is faster than real time) and the peak memory of the process.
# Usage: bash bench/speak_bench.sh BUILD_DIR [TEXT_FILE] [VOICE]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
text=${2:-$here/texts/mixed_long.txt}
voice=${3:-KV Arden}
kvspeak="$build/bin/kvspeak"
[ -x "$kvspeak" ] || { echo "speak_bench: $kvspeak is missing; build first" >&2; exit 1; }
[ -f "$text" ] || { echo "speak_bench: $text is missing" >&2; exit 1; }
voices=$("$kvspeak" --list)
if ! grep -qx "$voice" <<< "$voices"; then
  echo "speak_bench: the voice \"$voice\" is not installed in $("$build/bin/kvroot" root) (make install)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wav="$work/speech.wav"
characters=$(tail -c +4 "$text" | wc -m)

# One run to warm the file cache and the shared data segments, then the
# measured run.
"$kvspeak" --voice "$voice" -o "$wav" -f "$text"
start=$(date +%s.%N)
if [ -x /usr/bin/time ]; then
  /usr/bin/time -v -o "$work/time.txt" "$kvspeak" --voice "$voice" -o "$wav" -f "$text"
  peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")
else
  "$kvspeak" --voice "$voice" -o "$wav" -f "$text"
  peak=
fi
end=$(date +%s.%N)

rate=$(od -An -tu4 -j28 -N4 "$wav" | tr -d ' ')
bytes=$(od -An -tu4 -j42 -N4 "$wav" | tr -d ' ')
awk -v b="$bytes" -v r="$rate" -v s="$start" -v e="$end" -v c="$characters" -v v="$voice" -v p="$peak" 'BEGIN {
  audio = (r > 0 ? b / r : 0); wall = e - s
  printf "speak_bench: %s, %d characters\n", v, c
  printf "  audio       %8.2f s\n", audio
  printf "  wall        %8.2f s\n", wall
  printf "  real-time   %8.2f x (audio / wall)\n", (wall > 0 ? audio / wall : 0)
  if (p != "") printf "  peak memory %8.1f MiB (maximum resident set)\n", p / 1024
  else print "  peak memory unknown (/usr/bin/time is missing: package time)"
}'
