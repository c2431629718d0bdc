#!/usr/bin/env bash
# The area definition file is read only when it is a regular file. A FIFO (with no
# writer it reads as an empty file, whose empty area list would replace the lists with
# lists of no files), a directory, a device or a socket given as FILESCONFIG ends the
# run with "can't open area-file", exit status 1, before anything is written: the
# previous list is whole, the entry stays as it was and nothing else changes.
source "$(dirname "$0")/lib.sh" "$1"

areas=$work/areas.cfg
# A run that waits on the FIFO is ended after a while and fails on its exit status.
run_prefix=(timeout 60)
for kind in fifo directory device socket; do
  begin_case "$kind"
  make_board
  make_entry "$kind" "$areas" || { echo "cannot make a $kind here: left out"; continue; }
  run_zentrova -czentrova.prm
  expect_status 1
  { console_start | head -c -1; printf "can't open area-file : AREAS.CFG\n"; } | expect_stdout
  [ "$entry_test" "$areas" ] || fail "$kind: areas.cfg was replaced"
  expect_previous_list
  expect_only_changed
done
finish
