#!/usr/bin/env bash
# Only what changed is written: a re-run over an unchanged base leaves every page but
# index.html and the new files' pages (which show the run's time) as it was, inode and
# modification time; after a change of one file of one area only the page of that
# area on which the file stands, and its search index, are written besides them. The
# board: three areas, the second in two pages (WEBPAGEFILES 2).
source "$(dirname "$0")/lib.sh" "$1"

make_board
printf 'WEBFILES WWW\nNEWDAYS 30\nWEBPAGEFILES 2\n' >> "$work/zentrova.prm"
printf 'AREABEGIN\nNAME Games\nNUMBER 2\nDESC Games\nFLAGS 0\nAREAEND\n' >> "$work/areas.cfg"
printf 'AREABEGIN\nNAME Texts\nNUMBER 3\nDESC Texts\nFLAGS 0\nAREAEND\n' >> "$work/areas.cfg"
sql "$work/base/filebase.db" "INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads,
    description) VALUES (2, 'DOOR.ZIP', 300, '1996-01-01', 1797990000, 'Sysop', 1, 'A door game'),
    (2, 'MAZE.ZIP', 200, '1997-01-01', 1700000000, 'Sysop', 2, 'A maze'),
    (2, 'SPACE.ZIP', 100, '1998-01-01', 1700000000, 'Sysop', 3, 'A space game'),
    (3, 'FAQ.TXT', 50, '1999-01-01', 1797990000, 'Sysop', 4, 'Questions');"
mkdir "$work/WWW"

# pages: each file of the site with its inode and modification time.
pages() { (cd "$work/WWW" && find . -maxdepth 1 -type f -printf '%f %i %T@\n' | sort); }
# changed BEFORE AFTER: the names whose inode or time differ, or that one of them lacks.
changed() { diff <(echo "$1") <(echo "$2") | sed -n 's/^[<>] \([^ ]*\) .*/\1/p' | sort -u | tr '\n' ' '; }
expected_console() {
  { console_start; printf 'get Filesdata for LISTS/ALL.TXT\nget Webpages for WWW\n'; console_ready; } | expect_stdout
}

begin_case "the first run writes the site"
run_zentrova -czentrova.prm
expect_status 0
expected_console
first=$(pages)
expected="area-1.html area-2-2.html area-2.html area-3.html index.html new.html search-area-1.js search-area-2-2.js \
search-area-2.js search-area-3.js search.html"
[ "$(echo "$first" | cut -d' ' -f1 | tr '\n' ' ')" = "$expected " ] || fail "$case_name: pages: $(echo "$first" | cut -d' ' -f1)"

begin_case "a run a minute later over the same base writes index.html and new.html only"
sleep 0.05  # a page written again would get a later modification time
FAKETIME=1798000060 run_zentrova -czentrova.prm
expect_status 0
expected_console
second=$(pages)
[ "$(changed "$first" "$second")" = "index.html new.html " ] ||
  fail "$case_name: written again: $(changed "$first" "$second")"
grep -q 'datetime="2026-12-22T23:27-05:00"' "$work/WWW/index.html" || fail "$case_name: index.html has not the run's time"

begin_case "a file of the second area changed: its page and its index are written, and index.html and new.html"
sql "$work/base/filebase.db" "UPDATE files SET description = 'A maze of twisty little passages' WHERE name = 'MAZE.ZIP';"
sleep 0.05
FAKETIME=1798000120 run_zentrova -czentrova.prm
expect_status 0
expected_console
third=$(pages)
[ "$(changed "$second" "$third")" = "area-2.html index.html new.html search-area-2.js " ] ||
  fail "$case_name: written again: $(changed "$second" "$third")"
grep -q 'twisty little passages' "$work/WWW/area-2.html" || fail "$case_name: area-2.html is not the new page"
[ -z "$(find "$work/WWW" -maxdepth 1 -name '.web-pages.*')" ] || fail "$case_name: a staging directory is left"

begin_case "two files more in the second area: all its pages (a third one), and the search page"
sql "$work/base/filebase.db" "INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads,
    description) VALUES (2, 'LAST.ZIP', 10, '2000-01-01', 1700000000, 'Sysop', 0, 'The last one'),
    (2, 'MORE.ZIP', 10, '2000-01-01', 1700000000, 'Sysop', 0, 'One more');"
sleep 0.05
FAKETIME=1798000180 run_zentrova -czentrova.prm
expect_status 0
fourth=$(pages)
[ "$(changed "$third" "$fourth")" = "area-2-2.html area-2-3.html area-2.html index.html new.html search-area-2-2.js \
search-area-2-3.js search.html " ] ||
  fail "$case_name: written again: $(changed "$third" "$fourth")"
finish
