#!/usr/bin/env bash
# A list replaces only a regular file. A directory, FIFO, device or socket at the list
# path, also at the end of a symbolic link, gives "can`t open file" and exit status 1
# and stays as it was; so does a list path that is a file the run reads itself (the
# base's database, the settings file, the area file, a template), under any name that
# reaches it. Nothing else changes.
source "$(dirname "$0")/lib.sh" "$1"

list=$work/LISTS/ALL.TXT
for kind in directory fifo device socket link; do
  begin_case "$kind"
  make_board
  if [ "$kind" = link ]; then  # to a directory: the link and the directory stay
    make_entry directory "$work/LISTS/web" && rm "$list" && ln -s web "$list"
  else
    make_entry "$kind" "$list"
  fi || { echo "cannot make a $kind here: left out"; continue; }
  run_zentrova -czentrova.prm
  expect_status 1
  { console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf 'can`t open file LISTS/ALL.TXT\n'; } |
    expect_stdout
  [ "$entry_test" "$list" ] || fail "$kind: LISTS/ALL.TXT was replaced"
  [ "$kind" != link ] || [ -L "$list" ] || fail "the link was replaced"
  expect_only_changed
done

# ALLFILES names a file that the run reads. Settings values are upper-cased, so the
# names below reach the files only through the case-blind path lookup.
printf 'head\n' > "$scratch/header"
for read_file in base/filebase.db zentrova.prm areas.cfg TPL/HEAD.TPL link-to-base; do
  begin_case "list path is $read_file"
  make_board
  mkdir "$work/TPL" && cp "$scratch/header" "$work/TPL/HEAD.TPL"
  ln -s base/filebase.db "$work/link-to-base"
  printf 'HEADER TPL/HEAD.TPL\n' >> "$work/zentrova.prm"
  sed -i "s|^ALLFILES .*|ALLFILES $read_file|" "$work/zentrova.prm"
  upper=$(printf '%s' "$read_file" | tr '[:lower:]' '[:upper:]')
  run_zentrova -czentrova.prm
  expect_status 1
  { console_start; printf 'get Filesdata for %s' "$upper"; printf 'can`t open file %s\n' "$upper"; } |
    expect_stdout
  expect_only_changed
  [ -L "$work/link-to-base" ] || fail "the link to the base was replaced"
done
finish
