#!/usr/bin/env bash
# Every template setting names a directory: each template prints its "can`t open file"
# message, the list is written without those sections, and the run ends well.
source "$(dirname "$0")/lib.sh" "$1"

make_board
mkdir -p "$work/TPL/HEAD" "$work/TPL/AHEAD" "$work/TPL/AFOOT" "$work/TPL/FOOT"
printf 'HEADER TPL/HEAD\nAREAHEADER TPL/AHEAD\nAREAFOOTER TPL/AFOOT\nFOOTER TPL/FOOT\n' >> "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 0
{
  console_start
  printf 'get Filesdata for LISTS/ALL.TXT'
  printf '\ncan`t open file %s' TPL/HEAD TPL/AHEAD TPL/AFOOT TPL/FOOT
  printf '\n'
  console_ready
} | expect_stdout
reference_list | expect_file LISTS/ALL.TXT
expect_only_changed LISTS/ALL.TXT
finish
