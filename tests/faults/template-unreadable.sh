#!/usr/bin/env bash
# The header template exists but may not be read (mode 000, and as root without the
# power to override permissions): its "can`t open file" message, the list without a
# header, and the run ends well.
source "$(dirname "$0")/lib.sh" "$1"
need_unprivileged

make_board
printf 'secret header\n' > "$work/HEAD.TPL"
chmod 000 "$work/HEAD.TPL"
printf 'HEADER HEAD.TPL\n' >> "$work/zentrova.prm"
run_prefix=("${unprivileged[@]}")
run_zentrova -czentrova.prm
expect_status 0
{
  console_start
  printf 'get Filesdata for LISTS/ALL.TXT'
  printf '\ncan`t open file HEAD.TPL\n'
  console_ready
} | expect_stdout
reference_list | expect_file LISTS/ALL.TXT
expect_only_changed LISTS/ALL.TXT
finish
