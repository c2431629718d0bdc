#!/usr/bin/env bash
# Builds everything and runs every test, four times over (CI's command):
#  1. the normal build (build/test): unit tests of each module, whole-program cases,
#     fault tests and the replay of the fuzz inputs, with warnings treated as errors;
#  2. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#     (build/asan);
#  3. the tests that run code on several threads (ctest label `threads`: the lists'
#     readers, the site's page writers, the import's helpers, and every whole-program
#     run) built with ThreadSanitizer (build/tsan), with the suppressions of
#     tests/tsan-suppressions.txt;
#  4. the libFuzzer targets, built with clang and the sanitizers (build/fuzz), each run
#     for a short while ($FUZZ_SECONDS, default 10) from its seeds. Longer runs are
#     for people: fuzz/run-all.sh SECONDS.
#
#   ./run-tests.sh --quick   the developers' inner loop: the normal build and its unit
#                            and case tests only, without those labelled `slow`
#
# $ZENTROVA_BUILD_ROOT (default build) holds the build directories; $JOBS the
# parallel jobs of the builds and tests (default: the number of processors).
set -euo pipefail
cd "$(dirname "$0")"
quick=false
case ${1:-} in
  "") ;;
  --quick) quick=true ;;
  *) echo "usage: $0 [--quick]" >&2; exit 2 ;;
esac
scripts/install-deps.sh
jobs=${JOBS:-$(nproc)}
root=${ZENTROVA_BUILD_ROOT:-build}

echo "== normal build ($root/test)"
cmake -S . -B "$root/test" -DZENTROVA_WERROR=ON >/dev/null
cmake --build "$root/test" -j"$jobs"
if $quick; then
  ctest --test-dir "$root/test" --output-on-failure -j"$jobs" -L '^(unit|case)$' -LE '^slow$'
  exit
fi
ctest --test-dir "$root/test" --output-on-failure -j"$jobs"

echo "== sanitizer build ($root/asan)"
cmake -S . -B "$root/asan" -DZENTROVA_WERROR=ON -DZENTROVA_SANITIZE=ON >/dev/null
cmake --build "$root/asan" -j"$jobs"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  ctest --test-dir "$root/asan" --output-on-failure -j"$jobs"

echo "== thread sanitizer build ($root/tsan)"
# With g++, whose ThreadSanitizer runtime is a shared library: clang links its own into
# each program, where it clashes with the allocation-counting operator new of tests.
CC=gcc CXX=g++ cmake -S . -B "$root/tsan" -DZENTROVA_WERROR=ON -DZENTROVA_THREAD_SANITIZE=ON >/dev/null
cmake --build "$root/tsan" -j"$jobs"
# The tests run some programs as another user, who must read the suppressions too,
# though the checkout may be private to its owner: they get a readable copy.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
install -m 644 tests/tsan-suppressions.txt "$scratch/tsan-suppressions.txt"
TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$scratch/tsan-suppressions.txt} \
  ctest --test-dir "$root/tsan" --output-on-failure -j"$jobs" -L '^threads$'

echo "== fuzz build ($root/fuzz)"
CC=clang CXX=clang++ cmake -S . -B "$root/fuzz" -DZENTROVA_WERROR=ON -DZENTROVA_FUZZ=ON \
  -DZENTROVA_SANITIZE=ON -DZENTROVA_TESTS=OFF >/dev/null
cmake --build "$root/fuzz" -j"$jobs"
# A fresh corpus each time, so that the result depends on the seeds only.
fuzz_work=$scratch/fuzz
mkdir "$fuzz_work"
FUZZ_BUILD_DIR="$root/fuzz" FUZZ_WORK_DIR="$fuzz_work" FUZZ_PARALLEL=${FUZZ_PARALLEL:-2} \
  fuzz/run-all.sh "${FUZZ_SECONDS:-10}"
