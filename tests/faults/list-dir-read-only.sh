#!/usr/bin/env bash
# The list's directory may not be written (mode 555, and as root without the power to
# override permissions): "can`t open file", exit status 1, the previous list whole and
# nothing left in the directory.
source "$(dirname "$0")/lib.sh" "$1"
need_unprivileged

make_board
chmod 555 "$work/LISTS"
run_prefix=("${unprivileged[@]}")
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf 'can`t open file LISTS/ALL.TXT\n'; } |
  expect_stdout
expect_previous_list
expect_only_changed
finish
