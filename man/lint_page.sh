#!/usr/bin/env bash
# Lints one manual page with mandoc: any warning or error fails.
#   lint_page.sh PAGE
# Style notes are left out: whether a page named in SEE ALSO is installed depends on
# the machine, not on the page.
set -u
page=$1
report=$(mandoc -Tlint -W warning "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$report" ]; then
  echo "$report"
  echo "FAIL: mandoc -Tlint reports on $page (status $status)"
  exit 1
fi
echo ok
