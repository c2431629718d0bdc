#!/usr/bin/env bash
# Every web page that a whole-program case expects (and so every page the program
# writes there, byte for byte) is valid HTML: `tidy -errors -q` reports nothing.
#   check_html.sh CASES_DIR
set -u
command -v tidy > /dev/null || { echo "tidy not found (Debian package tidy)"; exit 1; }
failed=0 checked=0
while IFS= read -r -d '' page; do
  checked=$((checked + 1))
  report=$(tidy -errors -q "$page" 2>&1)
  if [ -n "$report" ]; then
    echo "FAIL: ${page#"$1"/}:"
    echo "$report" | head -20
    failed=1
  fi
done < <(find "$1" -path '*/expected/files/*' -name '*.html' -print0 | sort -z)
[ "$checked" -gt 0 ] || { echo "FAIL: no web pages found under $1"; exit 1; }
[ $failed = 0 ] && echo ok
exit $failed
