#!/usr/bin/env bash
# The maintenance program is asked to stop (SIGTERM, SIGINT, SIGHUP) in the middle of an
# import: while its readers of archives run their helper programs, and while it waits to
# commit. It stops as a whole: the helpers and the readers are gone, no helper's
# temporary directory is left, the transaction is rolled back (no journal left for the
# next program to roll back), the base holds what it held, and the process ends by the
# signal (exit status 143, 130, 129) after one line that says so.
# The helpers here are stand-ins for lsar and unar that note their process and wait; the
# archives are ARJ, which only the helpers read.
# Arguments: the list generator (unused here) and the filebase program; skipped when
# the filebase program is not built.
source "$(dirname "$0")/lib.sh" "$1"
[ -n "${2:-}" ] || skip "the filebase program is not built"
command -v arj > /dev/null || skip "arj is not installed (Debian package arj)"
filebase=$(realpath "$2")
db=$work/base/filebase.db

mkdir -p "$work/base" "$scratch/bin" "$scratch/tmp" "$scratch/uploads"
"$filebase" init "$work/base" > /dev/null || { echo "filebase init failed"; exit 1; }
mkdir -p "$scratch/first" && echo first > "$scratch/first/FIRST.TXT"
"$filebase" import "$work/base" 1 "$scratch/first" --quiet || { echo "the first import failed"; exit 1; }
sqlite3 -batch "$db" .dump > "$scratch/before.dump"
# A helper that outlives a failed case is ended with the test, by its number.
cleanup_hooks+=('cat "$scratch"/helpers-* 2> /dev/null | xargs -r kill 2> /dev/null')
for helper in lsar unar; do
  printf '#!/bin/sh\necho $$ >> "$HELPER_PIDS"\nexec sleep 600\n' > "$scratch/bin/$helper"
  chmod +x "$scratch/bin/$helper"
done
(cd "$scratch/uploads" && echo 'An ARJ archive' > FILE_ID.DIZ && arj a -y ONE.ARJ FILE_ID.DIZ > /dev/null &&
   rm FILE_ID.DIZ) || { echo "arj could not make an archive"; exit 1; }
for i in 2 3 4 5 6; do cp "$scratch/uploads/ONE.ARJ" "$scratch/uploads/A$i.ARJ"; done

# wait_for CONDITION WHAT: waits until the shell condition holds, while the import runs.
wait_for() {
  local tries=0
  until eval "$1"; do
    kill -0 "$import_pid" 2> /dev/null || { fail "$case_name: the import ended before $2"; return 1; }
    tries=$((tries + 1))
    [ "$tries" -lt 1500 ] || { fail "$case_name: no $2"; return 1; }
    sleep 0.02
  done
}

# stop_import SIGNAL STATUS: the import stopped by SIGNAL ends as it must.
stop_import() {
  kill -"$1" "$import_pid"
  wait "$import_pid" 2> /dev/null  # quiet about the signal
  status=$?
  [ "$status" = "$2" ] || fail "$case_name: exit status $status, expected $2"
  [ "$(cat "$scratch/err")" = "filebase: stopped by SIG$1; nothing imported" ] ||
    { fail "$case_name: standard error:"; cat "$scratch/err"; }
  [ ! -s "$scratch/out" ] || { fail "$case_name: standard output:"; cat "$scratch/out"; }
  [ ! -e "$db-journal" ] || fail "$case_name: the journal is left for the next program to roll back"
  local left
  left=$(find "$scratch/tmp" -mindepth 1 -maxdepth 1)
  [ -z "$left" ] || fail "$case_name: left behind: $left"
  local process
  for process in $(cat "$helpers" 2> /dev/null) $children; do
    # Killed, a process is gone once reaped; what init reaps may stay a zombie a moment.
    if [ -e "/proc/$process" ] && ! grep -q '^State:.*Z' "/proc/$process/status" 2> /dev/null; then
      fail "$case_name: process $process ($(tr '\0' ' ' < "/proc/$process/cmdline" 2> /dev/null)) still runs"
    fi
  done
  sqlite3 -batch "$db" .dump > "$scratch/after.dump"
  cmp -s "$scratch/before.dump" "$scratch/after.dump" || {
    fail "$case_name: the base changed:"; diff "$scratch/before.dump" "$scratch/after.dump" | head -10
  }
}

# The signals as the program gets them from a terminal or a service manager: not
# ignored, as a shell's background job would have SIGINT.
runs=0
start_import() {
  runs=$((runs + 1))
  helpers=$scratch/helpers-$runs
  (cd "$scratch" && exec env --default-signal=INT,TERM,HUP HELPER_PIDS="$helpers" TMPDIR="$scratch/tmp" \
     PATH="$scratch/bin:$PATH" "$filebase" import "$work/base" 1 "$@" > "$scratch/out" 2> "$scratch/err") &
  import_pid=$!
}

for stop in TERM:143 INT:130 HUP:129; do
  signal=${stop%:*}
  begin_case "SIG$signal while four readers run their helpers"
  start_import "$scratch/uploads" --quiet
  # Four archives are read at once, each by its reader, which waits for its helper.
  wait_for '[ "$(cat "$helpers" 2> /dev/null | wc -l)" -ge 4 ]' "four helpers running" || continue
  children=$(ps -o pid= --ppid "$import_pid")
  running=$(wc -l < "$helpers")
  [ "$running" = 4 ] || fail "$case_name: $running helpers run at once, not four"
  [ -n "$(find "$scratch/tmp" -mindepth 1 -maxdepth 1 -name 'filebase-helper-*')" ] ||
    fail "$case_name: no helper directory while the helpers run"
  stop_import "$signal" "${stop#*:}"
done

begin_case "SIGTERM while the import waits to commit"
# Another program reads the base and keeps its read transaction open: the import's
# commit waits for it (--wait 60), and is stopped while it waits.
hold_read 1
mkdir -p "$scratch/many"
for i in $(seq 1 300); do echo "file $i" > "$scratch/many/F$i.TXT"; done
children=
start_import "$scratch/many" --quiet --wait 60
# The import has written its first changes once its rollback journal exists.
if wait_for '[ -e "$db-journal" ]' "journal"; then
  stop_import TERM 143
fi
end_read
[ "$(sqlite3 -batch "$db" 'PRAGMA integrity_check')" = ok ] || fail "the base fails the integrity check"
"$filebase" import "$work/base" 1 "$scratch/many" --quiet || fail "the import run again failed"
count=$(sqlite3 -batch "$db" 'SELECT count(*) FROM files')
[ "$count" = 301 ] || fail "after the import run again the base holds $count files, not 301"
finish
