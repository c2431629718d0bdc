#!/usr/bin/env bash
# Checks the example board's systemd units with systemd-analyze: no complaint at all,
# and the timer starts the service every hour and after boot.
#   verify_units.sh UNIT_DIR ZENTROVA_BINARY
# The units name /usr/bin/zentrova, which the built program stands in for here.
set -u
units=$1
zentrova=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$units"/zentrova-lists.service "$units"/zentrova-lists.timer "$scratch"/
# Quoted, so that a build path with a blank stays one word for systemd.
sed -i "s#^ExecStart=/usr/bin/zentrova #ExecStart=\"$zentrova\" #" "$scratch"/zentrova-lists.service
failed=0
# --man=no: the pages that Documentation= names need not be installed on this machine.
report=$(systemd-analyze verify --man=no "$scratch"/zentrova-lists.service "$scratch"/zentrova-lists.timer 2>&1) ||
  failed=1
[ -n "$report" ] && failed=1
[ -n "$report" ] && echo "$report"
for setting in OnCalendar=hourly OnBootSec= WantedBy=timers.target; do
  grep -q "^$setting" "$scratch"/zentrova-lists.timer || { echo "FAIL: the timer lacks $setting"; failed=1; }
done
grep -q '^Type=oneshot$' "$scratch"/zentrova-lists.service || { echo "FAIL: the service is not oneshot"; failed=1; }
[ $failed = 0 ] && echo ok
exit $failed
