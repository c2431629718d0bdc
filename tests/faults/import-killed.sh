#!/usr/bin/env bash
# The maintenance program is killed (SIGKILL) in the middle of an import, while its
# transaction is open: the base holds exactly what it held before, passes SQLite's
# integrity check, and the same import run again stores every file. To hold the
# import in the middle deterministically, another process keeps a read transaction
# open, so that the import cannot commit and waits; it is killed during that wait.
# Arguments: the list generator (unused here) and the filebase program; skipped when
# the filebase program is not built.
source "$(dirname "$0")/lib.sh" "$1"
[ -n "${2:-}" ] || skip "the filebase program is not built"
filebase=$(realpath "$2")
db=$work/base/filebase.db

make_files() {  # make_files DIR COUNT PREFIX: COUNT files and a FILES.BBS that describes them
  mkdir -p "$1"
  local i
  for ((i = 1; i <= $2; i++)); do echo "file $i" > "$1/$3$i.TXT"; done
  for ((i = 1; i <= $2; i++)); do echo "$3$i.TXT  Description of file $i"; done > "$1/FILES.BBS"
}
mkdir -p "$work/base"
"$filebase" init "$work/base" > /dev/null || { echo "filebase init failed"; exit 1; }
make_files "$scratch/first" 10 A
"$filebase" import "$work/base" 1 "$scratch/first" --quiet || { echo "the first import failed"; exit 1; }
make_files "$scratch/second" 500 B
sqlite3 -batch "$db" .dump > "$scratch/before.dump"

# The reader: a read transaction that stays open until end_read.
hold_read 10

"$filebase" import "$work/base" 1 "$scratch/second" --quiet --wait 60 > "$scratch/import.out" 2>&1 &
import_pid=$!
# The import has written its first changes once its rollback journal exists.
tries=0
until [ -e "$db-journal" ]; do
  kill -0 "$import_pid" 2> /dev/null || break
  tries=$((tries + 1)); [ "$tries" -lt 1000 ] || break
  sleep 0.02
done
if kill -0 "$import_pid" 2> /dev/null && [ -e "$db-journal" ]; then
  kill -KILL "$import_pid"
  wait "$import_pid" 2> /dev/null
else
  wait "$import_pid" 2> /dev/null
  fail "the import ended by itself (status $?) before it could be killed:"; cat "$scratch/import.out"
fi
end_read

# The next connection rolls the interrupted transaction back.
[ "$(sqlite3 -batch "$db" 'PRAGMA integrity_check')" = ok ] || fail "the base fails the integrity check"
sqlite3 -batch "$db" .dump > "$scratch/after.dump"
cmp -s "$scratch/before.dump" "$scratch/after.dump" || {
  fail "the base changed:"; diff "$scratch/before.dump" "$scratch/after.dump" | head -10
}
"$filebase" import "$work/base" 1 "$scratch/second" --quiet || fail "the import run again failed"
count=$(sqlite3 -batch "$db" 'SELECT count(*) FROM files')
[ "$count" = 510 ] || fail "after the import run again the base holds $count files, not 510"
finish
