# Sourced by the installation's data steps. Built data (engine data, lexicon,
# voice models) is kept in a cache outside the build folder, keyed by what
# it is made from: the sources of the builder that makes it and the outside
# inputs. A second build folder or a second clone on the same machine reuses
# it, and a sanitizer build finds what the normal build made.
#   cache:  $KV_DATA_CACHE, else $XDG_CACHE_HOME/korvale/data, else
#           ~/.cache/korvale/data; one folder "<step>-<key>" per result.

kv_cache_root() {
  echo "${KV_DATA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvale/data}"
}

# kv_source_key BUILD_DIR TARGET...: a hash of the project's source files
# (sources and the headers they include) that the programs TARGET (in
# BUILD_DIR/bin) are compiled from, with the compiler's version. Falls back
# to the programs' own bytes when the build folder cannot say.
kv_source_key() {
  local build=$1
  shift
  local repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local targets=() t
  for t in "$@"; do targets+=("bin/$t"); done
  local key
  key=$(
    set -o pipefail
    cd "$build" || exit 1
    [ -f build.ninja ] && command -v ninja >/dev/null || exit 1
    build_rel=$(realpath -m --relative-to="$repo" .)
    objs=$(ninja -t commands "${targets[@]}" | grep -o -- ' -o [^ ]*\.o ' | awk '{print $2}' | sort -u)
    [ -n "$objs" ] || exit 1
    # Objects whose dependencies ninja has not recorded make the key unknown.
    deps=$(ninja -t deps $objs) || exit 1
    if grep -q 'deps not found' <<< "$deps"; then exit 1; fi
    files=$(awk '/^[^ ]/ {next} NF {print $1}' <<< "$deps" | sort -u |
            xargs realpath -m --relative-to="$repo" | grep -v '^\.\./' | grep -v "^$build_rel/" | sort -u)
    [ -n "$files" ] || exit 1
    { c++ --version | head -n 1; printf '%s\n' "$@"; (cd "$repo" && sha256sum $files); } | sha256sum | cut -c1-32
  ) || key=""
  if [ -z "$key" ]; then
    local bins=()
    for t in "$@"; do bins+=("$build/bin/$t"); done
    key=$(sha256sum "${bins[@]}" | sha256sum | cut -c1-32)
  fi
  echo "$key"
}

# kv_cached_step NAME KEY DEST COMMAND...: makes DEST (a folder, e.g.
# BUILD_DIR/data) hold the result of step NAME for KEY. The result comes
# from the cache when it is there; otherwise COMMAND runs with KV_STEP_OUT
# set to an empty folder to write into, and what it wrote is kept in the
# cache. DEST/NAME.key remembers the key, so an unchanged step costs nothing.
kv_cached_step() {
  local name=$1 key=$2 dest=$3
  shift 3
  local root entry
  root=$(kv_cache_root)
  entry="$root/$name-$key"
  mkdir -p "$dest"
  if [ "$(cat "$dest/$name.key" 2>/dev/null)" = "$key" ] && [ -f "$dest/$name.files" ]; then
    local present=1 f
    while IFS= read -r f; do [ -e "$dest/$f" ] || present=0; done < "$dest/$name.files"
    [ "$present" = 1 ] && return 0
  fi
  if [ ! -d "$entry" ]; then
    mkdir -p "$root"
    local work="$root/.$name-$key.$$"
    rm -rf "$work"
    mkdir -p "$work"
    if ! KV_STEP_OUT="$work" "$@"; then
      rm -rf "$work"
      return 1
    fi
    # Whole folders appear at once; a racing install that got there first wins.
    mv -T "$work" "$entry" 2>/dev/null || rm -rf "$work"
    # Keep the three newest results of each step; older ones go once nobody
    # has used them for a day (another work tree may be copying one now).
    ls -dt "$root/$name"-* 2>/dev/null | tail -n +4 |
      while IFS= read -r old; do find "$old" -maxdepth 0 -mmin +1440 -exec rm -rf {} +; done
  else
    touch "$entry"
  fi
  # Replace what DEST held of this step with the cached result.
  if [ -f "$dest/$name.files" ]; then
    local old
    while IFS= read -r old; do
      case "$old" in "" | . | .. | */*) continue ;; esac
      rm -rf -- "${dest:?}/$old"
    done < "$dest/$name.files"
  fi
  (cd "$entry" && ls -A) > "$dest/$name.files"
  cp -a "$entry/." "$dest/"
  echo "$key" > "$dest/$name.key"
}
