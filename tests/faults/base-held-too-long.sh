#!/usr/bin/env bash
# Another process holds the file base with an exclusive lock until the run has ended,
# so longer than the library waits: the run gives up with "can't open file base", exit
# status 1, after its wait; the previous list is whole and no temporary is left.
# The run's clock goes 100 times as fast as the real one (libfaketime scales its
# sleeps too), so that its wait of 5 s passes in a twentieth of a second; the unit
# tests of the library count that the wait is one.
source "$(dirname "$0")/lib.sh" "$1"

make_board
hold_base
FAKETIME="@$FAKETIME x100" run_zentrova -czentrova.prm
release_base
expect_failed_run '\ncan'"'"'t open file base : BASE\\\n'
finish
