#!/usr/bin/env bash
# Runs every benchmark program of a build: bash bench/run.sh <build folder>.
set -euo pipefail
build="${1:-build}"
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
exit $status
