#!/usr/bin/env bash
# The list's directory lies on a file system mounted read-only (a read-only bind mount
# in a private mount namespace, so root only): "can`t open file", exit status 1, the
# previous list whole and nothing left in the directory.
source "$(dirname "$0")/lib.sh" "$1"
[ "$(id -u)" -eq 0 ] || skip "a read-only bind mount needs root"
read_only_mount='mount --bind LISTS LISTS && mount -o remount,ro,bind LISTS LISTS && exec "$@"'
(cd "$scratch" && mkdir -p LISTS && unshare -m sh -c "$read_only_mount" sh sh -c '! touch LISTS/x 2>/dev/null') ||
  skip "cannot make a read-only bind mount here"
rm -rf "$scratch/LISTS"

make_board
run_prefix=(unshare -m sh -c "$read_only_mount" sh)
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf 'can`t open file LISTS/ALL.TXT\n'; } |
  expect_stdout
expect_previous_list
expect_only_changed
finish
