#!/usr/bin/env bash
# Another process holds the file base with an exclusive lock for about 2 s, less than
# the library waits (5 s): the run waits for it and writes the whole list.
source "$(dirname "$0")/lib.sh" "$1"

make_board
hold_base
start_zentrova -czentrova.prm
sleep 2
kill -0 "$pid" 2> /dev/null || fail "the run ended while the base was still held"
release_base
wait_zentrova
expect_complete_run
finish
