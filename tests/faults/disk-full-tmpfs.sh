#!/usr/bin/env bash
# A real full disk: the list's directory is a small tmpfs (in a private mount
# namespace, so root only) that holds the previous list and has no room for the new
# one: "can`t write file", exit status 1, and afterwards the tmpfs holds the previous
# list, whole, and nothing else.
source "$(dirname "$0")/lib.sh" "$1"
need_tmpfs

make_board
add_files 5000  # a list of about 2 MB
mkdir -p "$scratch/after"
# In the namespace: the tmpfs over LISTS with the previous list in it, the run, then a
# copy of everything on the tmpfs (hidden names included) for the checks below.
in_tmpfs='mount -t tmpfs -o size=256k tmpfs LISTS && cp "$0/previous" LISTS/ALL.TXT &&
  { "$@"; s=$?; cp -a LISTS/. "$0/after/"; exit $s; }'
run_prefix=(unshare -m sh -c "$in_tmpfs" "$scratch")
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf '\ncan`t write file LISTS/ALL.TXT\n'; } |
  expect_stdout
entries=$(cd "$scratch/after" && find . -mindepth 1 | sort)
[ "$entries" = ./ALL.TXT ] || fail "the tmpfs holds: $entries"
cmp -s "$scratch/after/ALL.TXT" "$scratch/previous" || fail "the previous list on the tmpfs is not whole"
expect_only_changed
finish
