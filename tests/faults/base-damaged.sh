#!/usr/bin/env bash
# A file base that is missing, empty, truncated, corrupt or not a file base: the run
# ends with "can't open file base" (the library refuses to open it) or "can't read file
# base" (the damage shows while the files are read), exit status 1; the previous list
# is whole and no temporary is left.
source "$(dirname "$0")/lib.sh" "$1"
cannot_open='\ncan'"'"'t open file base : BASE\\\n'
cannot_read='\ncan'"'"'t read file base : BASE\\\n'

db=base/filebase.db
# Each damage_* function breaks the base of a fresh board.
damage_missing() { rm "$work/$db"; }
damage_empty() { : > "$work/$db"; }
damage_not_a_database() {
  printf 'this is no database, only text' | dd of="$work/$db" conv=notrunc status=none
}
damage_no_files_table() { rm "$work/$db" && sql "$work/$db" 'CREATE TABLE other (x)'; }
damage_data_page_overwritten() {  # page 8 of 4096 bytes, in the middle of the files
  add_files 300
  head -c 4096 /dev/zero | tr '\0' '\377' | dd of="$work/$db" bs=4096 seek=7 conv=notrunc status=none
}

for damage in missing empty not_a_database no_files_table data_page_overwritten; do
  begin_case "$damage"
  make_board
  "damage_$damage"
  run_zentrova -czentrova.prm
  if [ "$damage" = data_page_overwritten ]; then
    expect_failed_run "$cannot_read"
  else
    expect_failed_run "$cannot_open"
  fi
done

# Truncated to half: whether SQLite notices it when the base is opened or while it is
# read depends on which pages are gone, so either documented message is right; each
# must be exact.
begin_case "truncated"
make_board
add_files 300
truncate -s $(($(stat -c %s "$work/$db") / 2)) "$work/$db"
run_zentrova -czentrova.prm
if grep -q "can't read" "$out/stdout"; then
  expect_failed_run "$cannot_read"
else
  expect_failed_run "$cannot_open"
fi
finish
