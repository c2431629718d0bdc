#!/usr/bin/env bash
# The process is killed (SIGKILL) while it writes a big list: the previous list is
# still whole and nothing is left behind, not even a temporary, since the new list has
# no name until it is complete. The console shows the run up to the list it was writing.
source "$(dirname "$0")/lib.sh" "$1"

make_board
add_files 300000  # a list of about 120 MB
start_zentrova -czentrova.prm
# Kill it once it has written its first megabyte (the list's first flushes).
unnamed=
while kill -0 "$pid" 2> /dev/null; do
  written=$(sed -n 's/^wchar: //p' "/proc/$pid/io" 2> /dev/null)
  if [ "${written:-0}" -gt 1048576 ]; then
    for fd in /proc/"$pid"/fd/*; do
      target=$(readlink "$fd" 2> /dev/null) || continue
      case $target in "$work"/LISTS/*) unnamed="$target" ;; esac
    done
    kill -KILL "$pid"
    break
  fi
done
wait_zentrova
[ "$status" = 137 ] || fail "the run ended by itself (status $status) before it could be killed"
echo "the new list was open as: ${unnamed:-(not seen)}"
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; } | expect_stdout
expect_previous_list
expect_only_changed
finish
