#!/usr/bin/env bash
# Settings and area files with NUL bytes, bytes above 127, no line end at the end or
# none at all, very long lines and a Ctrl-Z in the middle. Bytes are never converted:
# NUL and bytes above 127 belong to the words they stand in and reach the list as they
# are; a path with a NUL byte names no file; a Ctrl-Z ends the file; an over-long line
# arrives in pieces of at most 79 (settings) or 1023 (areas) characters, each a line of
# its own. In every case the exit status, the console and the list are exact, and the
# previous list stays whole when the run fails.
source "$(dirname "$0")/lib.sh" "$1"
settings='FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL.TXT\n'
areas='AREABEGIN\nNAME Utils\nNUMBER 1\nDESC Utilities\nFLAGS 0\nAREAEND\n'
repeat() { head -c "$2" /dev/zero | tr '\0' "$1"; }  # repeat CHAR COUNT
no_description() { sql "$work/base/filebase.db" "UPDATE files SET description = ''"; }
cannot_open='\ncan'"'"'t open file base : '

## The settings file ##

begin_case "settings: NUL bytes in a line of their own"
make_board
printf "$settings"'\0\0junk\0\n' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_complete_run 1

begin_case "settings: a NUL byte in the list path"
make_board
printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL\0.TXT\n' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL\0.TXT'; printf 'can`t open file LISTS/ALL\0.TXT\n'; } |
  expect_stdout
expect_previous_list
expect_only_changed

begin_case "settings: a NUL byte in FILESBASE"
# BASE\0X\ names no directory; the base in BASE must not be opened in its place.
make_board
printf 'FILESBASE base\0x\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL.TXT\n' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_failed_run "${cannot_open}BASE\\0X\\\\\\n"

begin_case "settings: bytes above 127"
make_board
no_description
printf "$settings"'NoDesc  Keine   Beschreibung \x8e\x99\x9a \xe1 \xff \n\x8eNEWDAYS 3\n' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_complete_run 1 Utilities 'Keine Beschreibung \x8e\x99\x9a \xe1 \xff'

begin_case "settings: no line end at the end"
make_board
printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL.TXT' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_complete_run

begin_case "settings: no line end at all (carriage returns only)"
# Carriage returns are dropped, so the file is one line: FILESBASE BASEFILESCONFIG\,
# and the area file stays the default one, which does not exist.
make_board
printf 'FILESBASE base\rFILESCONFIG areas.cfg\rALLFILES LISTS/ALL.TXT\r' > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 1
{
  console_start | sed '$d'
  printf 'parsing area-file ... can'"'"'t open area-file : \\Vellmar\\System\\File_Areas\n'
} | expect_stdout
expect_only_changed

begin_case "settings: very long lines"
# A NODESC line of 307 characters: NODESC takes the first 79 (cut to 59), and the
# three further pieces are unknown lines; a line of 10,000 characters is 127 pieces.
make_board
no_description
{ printf 'NODESC '; repeat x 300; printf '\n'; repeat y 10000; printf '\n'"$settings"; } > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_complete_run 130 Utilities "$(repeat x 59)"

begin_case "settings: a Ctrl-Z in the middle"
# The file ends at the Ctrl-Z: ALLFILES is LISTS/ALL.TXT and NEWFILES is never read.
make_board
printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL.TXT\x1a.BAK\nNEWFILES LISTS/NEW.TXT\n' \
  > "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_complete_run

## The area definition file ##

begin_case "areas: a NUL byte in DESC"
make_board
printf 'AREABEGIN\nNAME Utils\nNUMBER 1\nDESC Util\0ities\nFLAGS 0\nAREAEND\n' > "$work/areas.cfg"
run_zentrova -czentrova.prm
expect_complete_run 0 'Util\0ities'

begin_case "areas: bytes above 127"
make_board
printf 'AREABEGIN\nNAME \x84lmo\nNUMBER 1\nDESC Utilit\x84ten   f\x81r \xe1 \xff\nFLAGS 0\nAREAEND\n' \
  > "$work/areas.cfg"
run_zentrova -czentrova.prm
expect_complete_run 0 'Utilit\x84ten f\x81r \xe1 \xff'

begin_case "areas: no line end at the end"
make_board
printf "${areas%\\n}" > "$work/areas.cfg"
run_zentrova -czentrova.prm
expect_complete_run

begin_case "areas: no line end at all"
# One line, whose keyword AREABEGIN opens a block that never closes: no area.
make_board
printf 'AREABEGIN NAME Utils NUMBER 1 DESC Utilities FLAGS 0 AREAEND' > "$work/areas.cfg"
run_zentrova -czentrova.prm
expect_complete_run 0 -

begin_case "areas: very long lines"
# DESC takes the words of its first 1023 characters, cut to 54; the rest of the line
# and a line of 100,000 characters arrive as pieces without a keyword of the table.
make_board
{ printf 'AREABEGIN\nNAME Utils\nNUMBER 1\nDESC '; repeat d 3000; printf '\n'; repeat z 100000
  printf '\nFLAGS 0\nAREAEND\n'; } > "$work/areas.cfg"
run_zentrova -czentrova.prm
expect_complete_run 0 "$(repeat d 54)"

begin_case "areas: a Ctrl-Z in the middle of a block"
# The file ends inside the block, which is dropped: no area.
make_board
printf 'AREABEGIN\nNAME Utils\nNUMBER 1\n\x1aDESC Utilities\nFLAGS 0\nAREAEND\n' > "$work/areas.cfg"
run_zentrova -czentrova.prm
expect_complete_run 0 -
finish
