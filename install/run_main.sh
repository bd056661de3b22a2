#!/usr/bin/env bash
# The main job of `make run`: speak a sample text into out/sample.wav.
# Until the engine can speak, it reports what the installation holds.
set -euo pipefail
build=${1:-build}
kvroot="$build/bin/kvroot"
root=$("$kvroot" root)
progdir=$("$kvroot" path 'C:\Program Files\Korvale')
echo "Machine root: $root"
echo "Installed programs and libraries:"
ls -1 "$progdir" | sed 's/^/  /'
echo "The speech engine is not built yet: nothing to speak."
