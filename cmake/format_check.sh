#!/usr/bin/env bash
# The format rule (.clang-format at the root): every C++ source and header of
# the project must be as clang-format writes it. Lists the files that are not.
#   cmake/format_check.sh SOURCE_DIR
# To fix: clang-format -i FILE...
set -euo pipefail
cd "${1:-.}"
formatter=$(command -v clang-format || command -v clang-format-14 || true)
[ -n "$formatter" ] || { echo "format_check: clang-format is not installed (install/packages.txt)" >&2; exit 1; }
if [ -d .git ] || [ -f .git ]; then
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
                               \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
# One run over all files; its warnings name the files that differ.
if ! out=$(printf '%s\0' "${files[@]}" | xargs -0 "$formatter" --dry-run --Werror 2>&1); then
  echo "format_check: files differ from clang-format (run clang-format -i on them):" >&2
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$out" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
echo "format_check: ${#files[@]} files as clang-format writes them"
