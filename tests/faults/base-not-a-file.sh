#!/usr/bin/env bash
# A filebase.db that is not a regular file (a FIFO, a device, a socket) is no file
# base: the run ends at once with "can't open file base", exit status 1, instead of
# waiting in open() for a FIFO's writer for ever; the entry stays as it was, the
# previous list is whole and nothing else changes.
source "$(dirname "$0")/lib.sh" "$1"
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
done
finish
