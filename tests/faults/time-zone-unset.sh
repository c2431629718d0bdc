#!/usr/bin/env bash
# Without TZ the time line and the web site's time follow the system's own zone
# (/etc/localtime), here Europe/Berlin mounted over it in a private mount namespace
# (root only), with the clock frozen on either side of the change to summer time.
source "$(dirname "$0")/lib.sh" "$1"
zone=/usr/share/zoneinfo/Europe/Berlin
[ -e "$zone" ] || skip "no zone files (Debian package tzdata)"
[ "$(id -u)" -eq 0 ] || skip "mounting over /etc/localtime needs root"
[ -e /etc/localtime ] || skip "this system has no /etc/localtime"
run_prefix=(unshare -m sh -c 'mount --bind "$0" /etc/localtime && exec "$@"' "$zone")
"${run_prefix[@]}" true 2> /dev/null || skip "cannot mount over /etc/localtime here"
run_tz=()
machine_zone=$(sha256sum < /etc/localtime)

make_board
printf 'WEBFILES WWW\n' >> "$work/zentrova.prm"
mkdir "$work/WWW"
for entry in "1774745999|at 59 minutes after 01 o'clock (CET)  Sunday, March 29 2026|2026-03-29T01:59+01:00|CET" \
             "1774746000|at 00 minutes after 03 o'clock (CEST)  Sunday, March 29 2026|2026-03-29T03:00+02:00|CEST"; do
  IFS='|' read -r instant line web_time web_zone <<< "$entry"
  begin_case "no TZ at $instant"
  export FAKETIME=$instant
  run_zentrova -czentrova.prm
  expect_status 0
  last=$(tail -n 1 "$work/LISTS/ALL.TXT")
  [ "$last" = "        $line"$'\r' ] || fail "$case_name: ALL.TXT ends with \"$last\""
  grep -qF "datetime=\"$web_time\"" "$work/WWW/index.html" || fail "$case_name: index.html lacks the time $web_time"
  grep -qF "($web_zone)" "$work/WWW/index.html" || fail "$case_name: index.html lacks the zone $web_zone"
done
# The machine's own zone is left as it was.
[ "$(sha256sum < /etc/localtime)" = "$machine_zone" ] || fail "the mount reached the machine's /etc/localtime"
finish
