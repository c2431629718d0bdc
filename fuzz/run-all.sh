#!/usr/bin/env bash
# Runs every fuzz target for SECONDS seconds and prints, per target, the executions,
# the coverage (edges, then features) and the size of the corpus it reached.
#
#   fuzz/run-all.sh SECONDS [TARGET...]      (targets by name, e.g. area_file; default all)
#
# The targets come from a fuzz build (default build/fuzz, or $FUZZ_BUILD_DIR):
#   CC=clang CXX=clang++ cmake -S . -B build/fuzz -DZENTROVA_FUZZ=ON -DZENTROVA_SANITIZE=ON \
#       -DZENTROVA_TESTS=OFF && cmake --build build/fuzz
# Each target starts from its seeds (fuzz/corpus/) and regressions (fuzz/regressions/)
# and keeps what it learns in $FUZZ_WORK_DIR/<target> (default <build>/corpus), so a
# later run goes on from there. $FUZZ_PARALLEL targets run at a time (default 1).
# An input that breaks a target is saved under <build>/findings/ and makes the script
# end with status 1; copy it into fuzz/regressions/<target>/ as a test case.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:?usage: run-all.sh SECONDS [TARGET...]}
shift
build=${FUZZ_BUILD_DIR:-$here/../build/fuzz}
build=$(cd "$build" && pwd) || { echo "no fuzz build at $build" >&2; exit 1; }
work=${FUZZ_WORK_DIR:-$build/corpus}
findings=$build/findings
logs=$build/logs
parallel=${FUZZ_PARALLEL:-1}
mkdir -p "$work" "$findings" "$logs"

# The build's own list of its targets, each with its seed corpus (fuzz/CMakeLists.txt
# writes it).
listing=$build/bin/fuzz-targets
[ -f "$listing" ] || { echo "no list of fuzz targets at $listing: not a fuzz build" >&2; exit 1; }
declare -A corpus_of=()
known=()
while read -r name corpus; do
  [ -n "$name" ] || continue
  corpus_of[$name]=$corpus
  known+=("$name")
done < "$listing"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for name in "${known[@]}"; do
    [ -x "$build/bin/fuzz_$name" ] && targets+=("$name")
  done
fi
for name in "${targets[@]}"; do
  [ -n "${corpus_of[$name]+set}" ] || { echo "no fuzz target $name (targets: ${known[*]})" >&2; exit 1; }
done

run_one() {
  local name=$1 binary=$build/bin/fuzz_$1
  [ -x "$binary" ] || { echo "$name: not built ($binary)" > "$logs/$name.log"; return 1; }
  mkdir -p "$work/$name"
  local dirs=("$work/$name" "$here/corpus/${corpus_of[$name]}")
  [ -d "$here/regressions/$name" ] && dirs+=("$here/regressions/$name")
  # -timeout: an input that takes 10 s is a hang; -close_fd_mask=1: targets print nothing.
  "$binary" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2560 \
    -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$findings/$name-" \
    "${dirs[@]}" > "$logs/$name.log" 2>&1
}

status=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done

printf '%-20s %12s %8s %8s %8s  %s\n' target executions cov ft corpus result
for name in "${targets[@]}"; do
  log=$logs/$name.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | grep -E 'cov: ' | tail -1)
  cov=$(sed -E -n 's/.* cov: ([0-9]+).*/\1/p' <<< "$last")
  ft=$(sed -E -n 's/.* ft: ([0-9]+).*/\1/p' <<< "$last")
  corp=$(sed -E -n 's/.* corp: ([0-9]+)\/.*/\1/p' <<< "$last")
  if grep -qE '^==[0-9]+==ERROR|invariant broken|^SUMMARY|Test unit written' "$log"; then
    result="FINDING (see $log)"
    status=1
  elif [ -z "$execs" ]; then
    result="did not run (see $log)"
    status=1
  else
    result=ok
  fi
  printf '%-20s %12s %8s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$result"
done
exit $status
