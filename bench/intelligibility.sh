#!/usr/bin/env bash
# Intelligibility of the English voice: speaks 65 common words one by one
# with the converted voice (16 kHz WAV) and recognises each with pocketsphinx
# (packages pocketsphinx, pocketsphinx-en-us) under a grammar of just those
# words; prints "recognised N of 65" and the words it heard wrongly.
# Usage: bench/intelligibility.sh [BUILD_DIR]   (a build with KV_BUILD_BENCH)
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
say="$build/bin/intelligibility_say"
model=/usr/share/pocketsphinx/model/en-us
[ -x "$say" ] || { echo "intelligibility: $say is missing; build with KV_BUILD_BENCH=ON" >&2; exit 1; }
command -v pocketsphinx_continuous >/dev/null || { echo "intelligibility: pocketsphinx is missing" >&2; exit 1; }
[ -d "$model/en-us" ] || { echo "intelligibility: $model is missing (package pocketsphinx-en-us)" >&2; exit 1; }

words=(one two three four five six seven eight nine ten
       hello water computer house yellow green black white orange apple
       banana coffee table window garden mother father sister brother school
       music people money morning evening doctor river mountain city country
       paper letter number problem question answer family friend children kitchen
       village winter summer yesterday tomorrow minute please thank sorry happy
       little beautiful important different telephone)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The voice and the lexicon from the build's data cache, made when missing.
bash "$here/../install/engw_voice.sh" "$build" >/dev/null
lexicon="$build/data/mEnglishLexicon.dat"
if [ ! -f "$lexicon" ]; then
  cmu=/usr/share/festival/dicts/cmu
  "$build/bin/build_english_lexicon" --dictionary "$cmu/cmudict-0.4.out" --addenda "$cmu/cmulex.scm" \
    --overrides "$here/../install/builders/english_lexicon/overrides.scm" --out "$work" >/dev/null
  lexicon="$work/mEnglishLexicon.dat"
fi
"$say" --models "$build/data" --lexicon "$lexicon" --out "$work" "${words[@]}"

{
  echo "#JSGF V1.0;"
  echo "grammar words;"
  echo "public <word> = $(printf '%s | ' "${words[@]}" | sed 's/ | $//');"
} > "$work/words.gram"

right=0
wrong=()
for w in "${words[@]}"; do
  heard=$(pocketsphinx_continuous -hmm "$model/en-us" -dict "$model/cmudict-en-us.dict" -jsgf "$work/words.gram" \
            -infile "$work/$w.wav" -logfn /dev/null 2>/dev/null | tr -d '\r' | xargs || true)
  if [ "$heard" = "$w" ]; then
    right=$((right + 1))
  else
    wrong+=("$w->${heard:-nothing}")
  fi
done
echo "recognised $right of ${#words[@]}"
[ ${#wrong[@]} -eq 0 ] || echo "missed: ${wrong[*]}"
