#!/usr/bin/env bash
# Speaks a fixed set of texts with every installed voice and prints the
# SHA-256 of each WAV file, so that a change meant to keep behaviour can be
# checked to give the same bytes: run it before and after, then compare.
#   bench/golden_wavs.sh BUILD_DIR > before.txt   (… change, rebuild, reinstall …)
#   bench/golden_wavs.sh BUILD_DIR | diff before.txt -
set -euo pipefail
build=${1:-build}
kvspeak="$build/bin/kvspeak"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

texts=(
  "今天是2026年12月13日，天氣晴，氣溫攝氏18度。Hello, world."
  "銀行bank的行長說，這個月的利率是3.5%。"
  "媽麻馬罵。我們一起去看電影吧！"
  "The quick brown fox jumps over the lazy dog; it costs \$125."
  "<speak>前面<silence msec=\"300\"/>後面<bookmark mark=\"b1\"/>完。</speak>"
)
mapfile -t voices < <("$kvspeak" --list | sed -n 's/^\(KV [A-Za-z]*\).*/\1/p')
[ ${#voices[@]} -gt 0 ] || { echo "golden_wavs: no voices installed" >&2; exit 1; }
for voice in "${voices[@]}"; do
  i=0
  for text in "${texts[@]}"; do
    i=$((i + 1))
    f="$out/${voice// /_}_$i.wav"
    "$kvspeak" --voice "$voice" -o "$f" "$text" >/dev/null
    echo "$(sha256sum <"$f" | cut -c1-16) $voice text$i"
  done
  for rate in -5 5; do
    f="$out/${voice// /_}_r$rate.wav"
    "$kvspeak" --voice "$voice" --rate $rate --volume 60 -o "$f" "${texts[0]}" >/dev/null
    echo "$(sha256sum <"$f" | cut -c1-16) $voice rate$rate"
  done
done
