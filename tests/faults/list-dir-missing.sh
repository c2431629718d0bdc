#!/usr/bin/env bash
# The list path names a directory that does not exist: the run stops with
# "can`t open file", exit status 1, and creates nothing (no directory, no file). When
# this happens to the new-files list, the all-files list before it is complete.
source "$(dirname "$0")/lib.sh" "$1"

begin_case "all-files list"
make_board
printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES NOWHERE/ALL.TXT\n' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for NOWHERE/ALL.TXT'; printf 'can`t open file NOWHERE/ALL.TXT\n'; } |
  expect_stdout
expect_only_changed

begin_case "new-files list after a complete all-files list"
make_board
printf 'NEWFILES NOWHERE/NEW.TXT\n' >> "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 1
{
  console_start
  printf 'get Filesdata for LISTS/ALL.TXT\n'
  printf 'get Filesdata for NOWHERE/NEW.TXT'; printf 'can`t open file NOWHERE/NEW.TXT\n'
} | expect_stdout
reference_list | expect_file LISTS/ALL.TXT
expect_only_changed LISTS/ALL.TXT
finish
