#!/usr/bin/env bash
# Installs the built suite into a machine root: lays out drive C, copies the
# programs and servers into the program folder, and (as later steps are
# added) registers servers and voice tokens and builds the data files.
# Usage: install/install.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/data_cache.sh"
bin="$build/bin"
kvroot="$bin/kvroot"
[ -x "$kvroot" ] || { echo "install: $kvroot is missing; build first" >&2; exit 1; }

root=$("$kvroot" root)
"$kvroot" init
progdir=$("$kvroot" path 'C:\Program Files\Korvale')
mkdir -p "$progdir"

# Programs and in-process servers share one folder, as on Windows. The build
# lists what belongs to the suite (tests and test servers stay in the build).
manifest="$build/install-files.txt"
[ -f "$manifest" ] || { echo "install: $manifest is missing; build first" >&2; exit 1; }
installed=()
while read -r name; do
  [ -n "$name" ] || continue
  [ -f "$bin/$name" ] || { echo "install: $bin/$name is missing" >&2; exit 1; }
  # Copy then rename, so a running program never sees a half-written file.
  # A name may lie in a sub-folder ("Utils/KV_TTSSetDef").
  dir=$(dirname "$name")
  base=$(basename "$name")
  mkdir -p "$progdir/$dir"
  cp -f "$bin/$name" "$progdir/$dir/.$base.new"
  mv -f "$progdir/$dir/.$base.new" "$progdir/$name"
  installed+=("$name")
done < "$manifest"

# The engine's Chinese data (syllable table, dictionary, part-of-speech
# model), built from libchewing's phrases (cached by install/data_cache.sh); built
# again only when the builder's sources or its input changed.
chewing=/usr/share/libchewing
builder="$bin/build_engine_data"
[ -x "$builder" ] || { echo "install: $builder is missing; build first" >&2; exit 1; }
for f in index_tree.dat dictionary.dat; do
  [ -f "$chewing/$f" ] || { echo "install: $chewing/$f is missing (package libchewing3-data)" >&2; exit 1; }
done
cache="$build/data"
engine_files=(mSyllableInfo.dat mDic.dat mPOS_PROB.dat)
build_engine_data_step() {
  "$builder" --chewing "$chewing" --out "$KV_STEP_OUT"
}
key=$( { kv_source_key "$build" build_engine_data; stat -c '%n %s %Y' "$chewing/index_tree.dat" "$chewing/dictionary.dat"; } | sha256sum | cut -c1-32)
kv_cached_step engine_data "$key" "$cache" build_engine_data_step
ttsdir=$("$kvroot" path 'C:\Program Files\Korvale\TTS')
mkdir -p "$ttsdir"
# An unchanged file is left alone: running engines share their copy of it
# for as long as it is the same file.
for f in "${engine_files[@]}"; do
  cmp -s "$cache/$f" "$ttsdir/$f" && continue
  cp -f "$cache/$f" "$ttsdir/.$f.new"
  mv -f "$ttsdir/.$f.new" "$ttsdir/$f"
done
echo "install: engine data in $ttsdir"

# The engine's English lexicon and alphabet, from Festival's CMU dictionary
# (package festlex-cmu) and our own overrides; cached like the data above.
cmu=/usr/share/festival/dicts/cmu
lexbuilder="$bin/build_english_lexicon"
overrides="$(dirname "$0")/builders/english_lexicon/overrides.scm"
[ -x "$lexbuilder" ] || { echo "install: $lexbuilder is missing; build first" >&2; exit 1; }
for f in cmudict-0.4.out cmulex.scm; do
  [ -f "$cmu/$f" ] || { echo "install: $cmu/$f is missing (package festlex-cmu)" >&2; exit 1; }
done
english_files=(mEnglishLexicon.dat mEnglishAlphabet.dat)
build_english_lexicon_step() {
  "$lexbuilder" --dictionary "$cmu/cmudict-0.4.out" --addenda "$cmu/cmulex.scm" --overrides "$overrides" --out "$KV_STEP_OUT"
}
key=$( { kv_source_key "$build" build_english_lexicon; sha256sum "$overrides"; stat -c '%n %s %Y' "$cmu/cmudict-0.4.out" "$cmu/cmulex.scm"; } | sha256sum | cut -c1-32)
kv_cached_step english_lexicon "$key" "$cache" build_english_lexicon_step
for f in "${english_files[@]}"; do
  cmp -s "$cache/$f" "$ttsdir/$f" && continue
  cp -f "$cache/$f" "$ttsdir/.$f.new"
  mv -f "$ttsdir/.$f.new" "$ttsdir/$f"
done
echo "install: English lexicon in $ttsdir"

# The voice models, built into the same cache: the Mandarin model from
# espeak-ng renderings, the English one converted from festvox-us-slt-hts.
# Each script rebuilds only when its inputs changed.
here=$(dirname "$0")
for step in chn_voice.sh engw_voice.sh; do
  [ -f "$here/$step" ] && bash "$here/$step" "$build"
done

# The conversion library's tables (B2P.TBL), cached the same way.
[ -f "$here/convlib_data.sh" ] && bash "$here/convlib_data.sh" "$build"

# In-process servers register their classes from their installed place.
while read -r name; do
  [ -n "$name" ] || continue
  "$progdir/kvregsvr" "$progdir/$name" >/dev/null
done < "$build/install-servers.txt"

# Voice folders and their tokens, once the engine is registered; then the
# speech wrapper's settings that name them.
[ -f "$here/voices.sh" ] && bash "$here/voices.sh" "$build"
[ -f "$here/wrapper_settings.sh" ] && bash "$here/wrapper_settings.sh" "$build"
# The suite settings file and the installed build (companion programs).
[ -f "$here/suite_settings.sh" ] && bash "$here/suite_settings.sh" "$build"

echo "install: machine root $root"
echo "install: ${#installed[@]} files in $progdir"
