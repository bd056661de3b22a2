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

# Programs and in-process servers share one folder, as on Windows. The build
# lists what belongs to the suite (tests and test servers stay in the build).
manifest="$build/install-files.txt"
[ -f "$manifest" ] || { echo "install: $manifest is missing; build first" >&2; exit 1; }
installed=()
while read -r name; do
  [ -n "$name" ] || continue
  [ -f "$bin/$name" ] || { echo "install: $bin/$name is missing" >&2; exit 1; }
  # Copy then rename, so a running program never sees a half-written file.
  cp -f "$bin/$name" "$progdir/.$name.new"
  mv -f "$progdir/.$name.new" "$progdir/$name"
  installed+=("$name")
done < "$manifest"

# In-process servers register their classes from their installed place.
while read -r name; do
  [ -n "$name" ] || continue
  "$progdir/kvregsvr" "$progdir/$name" >/dev/null
done < "$build/install-servers.txt"

echo "install: machine root $root"
echo "install: ${#installed[@]} files in $progdir"
