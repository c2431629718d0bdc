#!/usr/bin/env bash
# The board's clock under several zones, the clock frozen on either side of the summer-
# time changes of 2026 in Europe (29 March and 25 October, 01:00 UTC): a TZ of the
# board's own form keeps its rule (United States summer time), any other form takes the
# system's zone rules with the zone's own abbreviation, in the lists' time line and in
# the web site's time. Whatever the zone, both lists hold the same files: the new-files
# cut-off counts back from the start of the run in seconds.
source "$(dirname "$0")/lib.sh" "$1"
[ -e /usr/share/zoneinfo/Europe/Berlin ] || skip "no zone files (Debian package tzdata)"

spring=1774746000  # 2026-03-29 01:00:00 UTC
autumn=1792890000  # 2026-10-25 01:00:00 UTC

make_board
printf 'NEWFILES LISTS/NEW.TXT\nNEWDAYS 1\nWEBFILES WWW\n' >> "$work/zentrova.prm"
mkdir "$work/WWW"
# One file just after the new-files cut-off of a run at $spring, one just before it.
sql "$work/base/filebase.db" "INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads,
    description) VALUES (1, 'NEWONE.ZIP', 1, '2026-03-28', $((spring - 86400 + 1)), 'Sysop', 0, 'New'),
    (1, 'OLDONE.ZIP', 1, '2026-03-28', $((spring - 86400 - 1)), 'Sysop', 0, 'Old');"

# TZ; instant; the time line; the web site's time (datetime attribute, with its
# distance from UTC, and zone).
cases=(
  "Europe/Berlin|$((spring - 1))|at 59 minutes after 01 o'clock (CET)  Sunday, March 29 2026|2026-03-29T01:59+01:00|CET"
  "Europe/Berlin|$spring|at 00 minutes after 03 o'clock (CEST)  Sunday, March 29 2026|2026-03-29T03:00+02:00|CEST"
  "Europe/Berlin|$((autumn - 1))|at 59 minutes after 02 o'clock (CEST)  Sunday, October 25 2026|2026-10-25T02:59+02:00|CEST"
  "Europe/Berlin|$autumn|at 00 minutes after 02 o'clock (CET)  Sunday, October 25 2026|2026-10-25T02:00+01:00|CET"
  "CET-1CEST,M3.5.0,M10.5.0/3|$((spring - 1))|at 59 minutes after 01 o'clock (CET)  Sunday, March 29 2026|2026-03-29T01:59+01:00|CET"
  "CET-1CEST,M3.5.0,M10.5.0/3|$spring|at 00 minutes after 03 o'clock (CEST)  Sunday, March 29 2026|2026-03-29T03:00+02:00|CEST"
  "Asia/Kolkata|$spring|at 30 minutes after 06 o'clock (IST)  Sunday, March 29 2026|2026-03-29T06:30+05:30|IST"
  "EST5EDT|$spring|at 00 minutes after 21 o'clock (EDT)  Saturday, March 28 2026|2026-03-28T21:00-04:00|EDT"
  "GMT0BST|$spring|at 00 minutes after 02 o'clock (BST)  Sunday, March 29 2026|2026-03-29T02:00+01:00|BST"
  "UTC0|$spring|at 00 minutes after 01 o'clock (UTC)  Sunday, March 29 2026|2026-03-29T01:00+00:00|UTC"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r tz instant line web_time web_zone <<< "$entry"
  begin_case "TZ=$tz at $instant"
  run_tz=("TZ=$tz")
  export FAKETIME=$instant
  run_zentrova -czentrova.prm
  expect_status 0
  for list in ALL NEW; do
    last=$(tail -n 1 "$work/LISTS/$list.TXT")
    [ "$last" = "        $line"$'\r' ] || fail "$case_name: $list.TXT ends with \"$last\""
  done
  grep -qF "datetime=\"$web_time\"" "$work/WWW/index.html" || fail "$case_name: index.html lacks the time $web_time"
  grep -qF "($web_zone)" "$work/WWW/index.html" || fail "$case_name: index.html lacks the zone $web_zone"
  if [ "$instant" = "$spring" ]; then
    # The same lists at the same instant, apart from their last line.
    for list in ALL NEW; do
      head -n -1 "$work/LISTS/$list.TXT" > "$scratch/$list.body"
      if [ -e "$scratch/$list.first" ]; then
        cmp -s "$scratch/$list.first" "$scratch/$list.body" || fail "$case_name: $list.TXT differs from the first zone's"
      else
        cp "$scratch/$list.body" "$scratch/$list.first"
      fi
    done
    grep -q '^File-Name   : NEWONE.ZIP' "$work/LISTS/NEW.TXT" || fail "$case_name: NEWONE.ZIP is not new"
    ! grep -q '^File-Name   : OLDONE.ZIP' "$work/LISTS/NEW.TXT" || fail "$case_name: OLDONE.ZIP is new"
  fi
done
finish
