#!/usr/bin/env bash
# The main job of `make run`: speak a sample text into out/sample.wav.
# Until a voice is installed, it reports what the installation holds.
set -euo pipefail
build=${1:-build}
kvroot="$build/bin/kvroot"
root=$("$kvroot" root)
progdir=$("$kvroot" path 'C:\Program Files\Korvale')
echo "Machine root: $root"
echo "Installed programs and libraries:"
ls -1 "$progdir" | sed 's/^/  /'
ttsdir=$("$kvroot" path 'C:\Program Files\Korvale\TTS')
echo "Engine data:"
ls -1 "$ttsdir" 2>/dev/null | sed 's/^/  /'
echo "No voice is installed yet (the voice models are not built): nothing to speak."
