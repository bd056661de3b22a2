#!/usr/bin/env bash
# Runs every benchmark of a build: bash bench/run.sh <build folder>.
# The Google Benchmark programs first, then the speaking benchmark and the
# Mandarin voices' tones on the installed voices (skipped with a note when
# none is installed).
set -euo pipefail
build="${1:-build}"
here=$(cd "$(dirname "$0")" && pwd)
shopt -s nullglob
programs=("$build"/bin/*_bench)
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench/run.sh: no benchmark programs in $build/bin (build with KV_BUILD_BENCH=ON)" >&2
  exit 1
fi
status=0
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" --benchmark_counters_tabular=true || status=1
done

echo "== speak_bench"
voices=$("$build/bin/kvspeak" --list 2>/dev/null || true)
if grep -qx "KV Arden" <<< "$voices"; then
  bash "$here/speak_bench.sh" "$build" || status=1
  echo "== tones"
  bash "$here/tones.sh" "$build" || status=1
else
  echo "speak_bench: skipped, no voice is installed (make install)"
fi
exit $status
