#!/usr/bin/env bash
# The operator moves a file to another area while a list is written: the list shows the
# base as it was at one moment, byte for byte the list of the unchanged base, and the
# move, which waits for the list, is stored afterwards.
#
# The board has a big area 1 and a small area 2. The run is stopped in the middle of
# area 1; then `filebase move` moves the first file of area 2 to area 1 and waits for
# its commit; then the run goes on. A list that read each area at a moment of its own
# would show area 2 without the file, and maybe area 1 with it at its end.
# Arguments: the list generator and the filebase program; skipped when the filebase
# program is not built.
source "$(dirname "$0")/lib.sh" "$1"
[ -n "${2:-}" ] || skip "the filebase program is not built"
filebase=$(realpath "$2")
db=$work/base/filebase.db

make_board
printf 'AREABEGIN\nNAME More\nNUMBER 2\nDESC More utilities\nFLAGS 0\nAREAEND\n' >> "$work/areas.cfg"
add_files 50000  # area 1: a list of about 20 MB
sql "$db" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)
    INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads, description)
    SELECT 2, 'MORE' || i || '.ZIP', i, '2002-03-04', 1700000000, 'Uploader', 0,
    'Moved away while the list is written' FROM n;"

# The list of the unchanged base, made by a run that nothing disturbs.
run_zentrova -czentrova.prm
expect_status 0
cp "$work/LISTS/ALL.TXT" "$scratch/reference"
write_previous_list

# Holds a lock on the base while it waits for its commit.
writer_waits() { grep -q "^[0-9]*: POSIX *ADVISORY *[A-Z]* *$1 " /proc/locks; }

start_zentrova -czentrova.prm
stopped=0
while kill -0 "$pid" 2> /dev/null; do
  written=$(sed -n 's/^wchar: //p' "/proc/$pid/io" 2> /dev/null)
  if [ "${written:-0}" -gt 1048576 ]; then  # a megabyte of area 1's 20 written
    kill -STOP "$pid" && stopped=1
    break
  fi
done
[ "$stopped" = 1 ] || fail "the run ended before it could be stopped"
"$filebase" move "$work/base" 2 MORE1.ZIP 1 --wait 60 > "$scratch/writer.out" 2>&1 &
writer=$!
tries=0
until writer_waits "$writer"; do
  kill -0 "$writer" 2> /dev/null || break  # it committed: the run held nothing
  tries=$((tries + 1))
  [ "$tries" -lt 1000 ] || { fail "the writer never took its lock"; break; }
  sleep 0.01
done
kill -CONT "$pid"
wait_zentrova
wait "$writer"
writer_status=$?

expect_status 0
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\n'; console_ready; } | expect_stdout
expect_file LISTS/ALL.TXT < "$scratch/reference"
expect_only_changed LISTS/ALL.TXT base/filebase.db
[ "$writer_status" = 0 ] || { fail "the writer failed (status $writer_status):"; cat "$scratch/writer.out"; }
[ "$(cat "$scratch/writer.out")" = "area 2: MORE1.ZIP moved to area 1" ] ||
  fail "the writer said: $(cat "$scratch/writer.out")"
[ "$(sqlite3 -batch "$db" "SELECT area FROM files WHERE name = 'MORE1.ZIP'")" = 1 ] ||
  fail "the writer's change is not in the base"
finish
