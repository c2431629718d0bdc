#!/usr/bin/env bash
# A filebase.db that is not a regular file (a FIFO, a device, a socket) is no file
# base, and nothing waits on it (SQLite would wait in open() for a FIFO's writer for
# ever). The list generator ends at once with "can't open file base", exit status 1;
# every command of the maintenance program ends with one line on standard error and
# exit status 1. The entry stays as it was, the previous list is whole and nothing
# else changes.
source "$(dirname "$0")/lib.sh" "$1"
filebase=${2:+$(realpath "$2")}
cannot_open='\ncan'"'"'t open file base : BASE\\\n'
db=$work/base/filebase.db

# A run that hangs is ended after a while and fails on its exit status.
run_prefix=(timeout 60)
for kind in fifo device socket; do
  begin_case "$kind"
  make_board
  make_entry "$kind" "$db" || { echo "cannot make a $kind here: left out"; continue; }
  run_zentrova -czentrova.prm
  expect_failed_run "$cannot_open"
  [ "$entry_test" "$db" ] || fail "$kind: filebase.db was replaced"

  [ -n "$filebase" ] || continue
  mkdir -p "$scratch/area" && printf 'new' > "$scratch/area/NEW.TXT"
  for command in "init base" "list base" "list base 1" "import base 1 $scratch/area" \
      "add base 1 $scratch/area/NEW.TXT" "set base 1 TOOLS.ZIP --downloads 1" "remove base 1 TOOLS.ZIP" \
      "export base 1"; do
    snapshot > "$out/before"
    # shellcheck disable=SC2086  # the command's words
    (cd "$work" && timeout 60 "$filebase" $command > "$out/stdout" 2> "$out/stderr")
    status=$?
    [ "$status" = 1 ] || fail "$kind: filebase $command: exit status $status, expected 1"
    [ ! -s "$out/stdout" ] || fail "$kind: filebase $command: wrote to standard output"
    [ "$(wc -l < "$out/stderr")" = 1 ] && grep -q 'filebase.db: not a file base' "$out/stderr" ||
      fail "$kind: filebase $command: standard error is not the one line expected: $(head -3 "$out/stderr")"
    [ "$entry_test" "$db" ] || fail "$kind: filebase $command: filebase.db was replaced"
    expect_only_changed
  done
done
finish
