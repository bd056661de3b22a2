#!/usr/bin/env bash
# Installs the built suite into a machine root: lays out drive C, copies the
# programs and servers into the program folder, and (as later steps are
# added) registers servers and voice tokens and builds the data files.
# Usage: install/install.sh BUILD_DIR   (root: $KV_WINROOT or the user default)
set -euo pipefail
build=${1:-build}
bin="$build/bin"
kvroot="$bin/kvroot"
[ -x "$kvroot" ] || { echo "install: $kvroot is missing; build first" >&2; exit 1; }

root=$("$kvroot" root)
"$kvroot" init
progdir=$("$kvroot" path 'C:\Program Files\Korvale')
mkdir -p "$progdir"

# Programs and in-process servers share one folder, as on Windows.
shopt -s nullglob
installed=()
for f in "$bin"/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in
    *_test|*_bench) continue ;;
  esac
  cp -f "$f" "$progdir/"
  installed+=("$(basename "$f")")
done

echo "install: machine root $root"
echo "install: ${#installed[@]} files in $progdir"
