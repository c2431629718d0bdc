#!/usr/bin/env bash
# Runs one whole-program case and compares exact bytes.
#
#   run_case.sh CASE_DIR ZENTROVA_BINARY
#
# A case directory holds:
#   args            the command-line arguments, one per line (absent: none)
#   env             extra environment, KEY=VALUE per line (absent: none)
#   in/             the working directory's files before the run (absent: empty)
#   setup           a bash script run in the working directory before the run; it
#                   finds the file-base schema in $SCHEMA (the maintenance program's own
#                   tables beside it, own_tables.sql) and sqlite3 on PATH
#   expected/stdout, expected/status
#   expected/files/ every file that the run creates or changes, with its exact bytes;
#                   any other file must be left as it was, and nothing else may appear.
# The clock is frozen at FAKETIME (seconds since 1970, default below) by libfaketime,
# and TZ is EST5EDT, a zone of the board's own form whose rule the program computes
# itself, so that no case depends on the machine's zone; a case's env may set another.
# The banner's build date and time vary with the build, so in the second output line
# they are replaced by @BUILD@ after their format has been checked.
# With UPDATE_EXPECTED=1 the actual results are written into expected/ instead: a
# deliberate step, to be reviewed with git diff.
set -u
case_dir=$(cd "$1" && pwd)
binary=$2
source_dir=$(cd "$(dirname "$0")/.." && pwd)

faketime_lib=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$candidate" ] && faketime_lib=$candidate && break
done
[ -n "$faketime_lib" ] || { echo "libfaketime not found (Debian package faketime)"; exit 1; }

scratch=$(mktemp -d)
trap 'chmod -R u+w "$scratch" 2>/dev/null; rm -rf "$scratch"' EXIT
work=$scratch/work
mkdir -p "$work"
[ -d "$case_dir/in" ] && cp -a "$case_dir/in/." "$work/"
if [ -f "$case_dir/setup" ]; then
  (cd "$work" && SCHEMA="$source_dir/tests/schema/filebase.sql" bash "$case_dir/setup") ||
    { echo "setup failed"; exit 1; }
fi

snapshot() {  # relative path and checksum of every file under the working directory
  (cd "$work" && find . \( -type f -o -type l \) -print0 | sort -z | xargs -0 -r sha256sum)
}
snapshot > "$scratch/before"

args=()
if [ -f "$case_dir/args" ]; then
  mapfile -t args < "$case_dir/args"
fi
envs=(FAKETIME=1798000000 TZ=EST5EDT)
if [ -f "$case_dir/env" ]; then
  mapfile -t extra < "$case_dir/env"
  envs+=("${extra[@]}")
fi

(cd "$work" && env -u TZ LD_PRELOAD="$faketime_lib" FAKETIME_FMT=%s \
   ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0" "${envs[@]}" \
   "$binary" "${args[@]}" > "$scratch/stdout" 2> "$scratch/stderr")
status=$?
echo "$status" > "$scratch/status"
sed -E -i '2s/^Compiled at [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, [0-2][0-9]:[0-5][0-9]:[0-5][0-9] in sunny Saltbay\.$/Compiled at @BUILD@ in sunny Saltbay./' "$scratch/stdout"
snapshot > "$scratch/after"

if [ "${UPDATE_EXPECTED:-}" = 1 ]; then
  rm -rf "$case_dir/expected"
  mkdir -p "$case_dir/expected/files"
  cp "$scratch/stdout" "$scratch/status" "$case_dir/expected/"
  # Every file that is new or changed goes into expected/files.
  while read -r sum path; do
    if ! grep -qxF "$sum  $path" "$scratch/before"; then
      mkdir -p "$case_dir/expected/files/$(dirname "$path")"
      cp -a "$work/$path" "$case_dir/expected/files/$path"
    fi
  done < "$scratch/after"
  rmdir "$case_dir/expected/files" 2>/dev/null
  echo "updated $case_dir/expected"
  exit 0
fi

failed=0
report() { echo "FAIL: $*"; failed=1; }

cmp -s "$scratch/status" "$case_dir/expected/status" ||
  report "exit status $(cat "$scratch/status"), expected $(cat "$case_dir/expected/status")"
if ! cmp -s "$scratch/stdout" "$case_dir/expected/stdout"; then
  report "standard output differs:"
  diff <(od -An -c "$case_dir/expected/stdout") <(od -An -c "$scratch/stdout") | head -40
fi
if [ -s "$scratch/stderr" ]; then
  report "unexpected standard error:"; head -20 "$scratch/stderr"
fi

# Every file after the run: written as expected, or unchanged.
while read -r sum path; do
  if [ -e "$case_dir/expected/files/$path" ]; then
    cmp -s "$work/$path" "$case_dir/expected/files/$path" || {
      report "$path differs from expected:"
      diff <(od -An -c "$case_dir/expected/files/$path") <(od -An -c "$work/$path") | head -40
    }
  elif ! grep -qxF "$sum  $path" "$scratch/before"; then
    report "$path was created or changed"
  fi
done < "$scratch/after"
# Every expected file exists, and nothing disappeared.
if [ -d "$case_dir/expected/files" ]; then
  while IFS= read -r -d '' path; do
    [ -e "$work/$path" ] || report "$path was not written"
  done < <(cd "$case_dir/expected/files" && find . -type f -print0)
fi
while read -r sum path; do
  [ -e "$work/$path" ] || report "$path disappeared"
done < "$scratch/before"

[ $failed = 0 ] && echo "ok"
exit $failed
