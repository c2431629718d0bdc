#!/usr/bin/env bash
# The list path names a directory that does not exist: the run stops with
# "can`t open file", exit status 1, and creates nothing (no directory, no file).
source "$(dirname "$0")/lib.sh" "$1"

make_board
printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES NOWHERE/ALL.TXT\n' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for NOWHERE/ALL.TXT'; printf 'can`t open file NOWHERE/ALL.TXT\n'; } |
  expect_stdout
expect_only_changed
finish
