#!/usr/bin/env bash
# Sentence intelligibility of the installed voices' English: every installed
# voice speaks the everyday sentences of texts/everyday_sentences.txt with
# kvspeak (the whole path a client takes), pocketsphinx recognises each
# sentence with its general en-us language model (open vocabulary, packages
# pocketsphinx and pocketsphinx-en-us), and the word error rate per voice is
# printed beside that of the same sentences from Festival's HTS voice (the
# one the English model is converted from) and from eSpeak NG.
# Usage: bash bench/sentence_intelligibility.sh [BUILD_DIR] [SENTENCES]
#        (machine root: $KV_WINROOT or the user default)
#
# Each sentence is one utterance (pocketsphinx_batch, 16 kHz, a third of a
# second of silence around it); the error rate is the word-level edit
# distance to the sentence over its word count, case and punctuation aside.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
sentences=${2:-$here/texts/everyday_sentences.txt}
kvspeak="$build/bin/kvspeak"
model=/usr/share/pocketsphinx/model/en-us
htsvoice=/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice
[ -x "$kvspeak" ] || { echo "sentence_intelligibility: $kvspeak is missing; build first" >&2; exit 1; }
[ -f "$sentences" ] || { echo "sentence_intelligibility: $sentences is missing" >&2; exit 1; }
for tool in pocketsphinx_batch sox; do
  command -v "$tool" >/dev/null || { echo "sentence_intelligibility: $tool is missing (packages pocketsphinx, sox)" >&2; exit 1; }
done
[ -f "$model/en-us.lm.bin" ] || { echo "sentence_intelligibility: $model is missing (package pocketsphinx-en-us)" >&2; exit 1; }

mapfile -t voices < <("$kvspeak" --list | grep -v '^ ' || true)
[ ${#voices[@]} -gt 0 ] || { echo "sentence_intelligibility: no voice is installed in $("$build/bin/kvroot" root)" >&2; exit 1; }
mapfile -t texts < <(grep -v '^[[:space:]]*$' "$sentences")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# speak DIR KIND [VOICE]: says every sentence with KIND (kvspeak with VOICE,
# festival or espeak) into DIR as 16 kHz raw files with a control list.
speak() {
  local dir=$1 kind=$2 voice=${3:-} i=0 wav
  mkdir -p "$dir"
  : > "$dir/ctl"
  for text in "${texts[@]}"; do
    i=$((i + 1))
    wav="$dir/$i.wav"
    case $kind in
      kvspeak) "$kvspeak" --voice "$voice" -o "$wav" "$text" ;;
      festival) printf '%s\n' "$text" | text2wave -eval "(voice_cmu_us_slt_arctic_hts)" -o "$wav" ;;
      espeak) espeak-ng -w "$wav" "$text" ;;
    esac > /dev/null 2>&1 || true
    if [ -s "$wav" ]; then
      sox "$wav" -r 16000 -c 1 -b 16 -e signed-integer -t raw "$dir/s$i.raw" pad 0.3 0.3 2> /dev/null
    else
      : > "$dir/s$i.raw"
    fi
    echo "s$i" >> "$dir/ctl"
  done
}

# recognise DIR: prints the error count and the word count.
recognise() {
  local dir=$1
  pocketsphinx_batch -hmm "$model/en-us" -lm "$model/en-us.lm.bin" -dict "$model/cmudict-en-us.dict" \
    -adcin yes -cepdir "$dir" -cepext .raw -ctl "$dir/ctl" -hyp "$dir/hyp" -logfn /dev/null > /dev/null 2>&1 || true
  printf '%s\n' "${texts[@]}" > "$dir/ref"
  awk -v hyps="$dir/hyp" '
    function words(s, w,   n) { s = tolower(s); gsub(/[^a-z'"'"' ]/, " ", s); n = split(s, w, " "); return n }
    BEGIN {
      while ((getline line < hyps) > 0) {
        id = line; sub(/.*\(/, "", id); sub(/ .*/, "", id)
        sub(/ *\([^)]*\)$/, "", line)
        hyp[id] = line
      }
    }
    {
      n = words($0, r); m = words(hyp["s" NR], h)
      for (j = 0; j <= m; j++) d[0, j] = j
      for (i = 1; i <= n; i++) {
        d[i, 0] = i
        for (j = 1; j <= m; j++) {
          c = d[i - 1, j - 1] + (r[i] != h[j])
          if (d[i - 1, j] + 1 < c) c = d[i - 1, j] + 1
          if (d[i, j - 1] + 1 < c) c = d[i, j - 1] + 1
          d[i, j] = c
        }
      }
      errors += d[n, m]; total += n
    }
    END { print errors + 0, total + 0 }' "$dir/ref"
}

report() {  # report LABEL ERRORS WORDS
  awk -v l="$1" -v e="$2" -v n="$3" 'BEGIN { printf "  %-24s %5.1f %%  (%d of %d words)\n", l, (n ? 100 * e / n : 0), e, n }'
}

echo "sentence_intelligibility: ${#texts[@]} sentences, word error rate with pocketsphinx's en-us language model"
n=0
for v in "${voices[@]}"; do
  n=$((n + 1))
  speak "$work/$n" kvspeak "$v"
  report "$v" $(recognise "$work/$n")
done
if command -v text2wave > /dev/null && [ -f "$htsvoice" ]; then
  speak "$work/festival" festival
  report "Festival HTS (slt)" $(recognise "$work/festival")
else
  echo "  Festival HTS (slt): skipped (packages festival, festvox-us-slt-hts)"
fi
if command -v espeak-ng > /dev/null; then
  speak "$work/espeak" espeak
  report "eSpeak NG (en)" $(recognise "$work/espeak")
fi
