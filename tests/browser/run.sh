#!/usr/bin/env bash
# The web site of the example board in a real browser: the list generator writes the
# site of the example board (as the whole-program case web-example sets it up), and
# browser_test.mjs opens its pages in Debian's chromium, headless, through
# puppeteer-core (installed from this directory's package-lock.json by
# scripts/install-deps.sh), and the site of the case web-odd-values beside it. The
# screenshots stay in OUTPUT_DIR for a person to look at.
#   run.sh ZENTROVA_BINARY OUTPUT_DIR
set -euo pipefail
zentrova=$(realpath "$1")
output=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
command -v chromium > /dev/null || { echo "chromium not found (Debian package chromium)"; exit 1; }
command -v node > /dev/null || { echo "node not found (Debian package nodejs)"; exit 1; }
[ -d "$here/node_modules/puppeteer-core" ] ||
  { echo "puppeteer-core not installed: run scripts/install-deps.sh"; exit 1; }

rm -rf "$output"
mkdir -p "$output/board" "$output/screenshots"
(cd "$output/board" && SCHEMA="$source_dir/tests/schema/filebase.sql" bash "$source_dir/tests/cases/web-example/setup")
(cd "$output/board" && "$zentrova" -czentrova.prm > "$output/console.txt")
# A board of values that the lists cut (the whole-program case web-odd-values): a name of
# 255 bytes without a break among them.
mkdir -p "$output/odd-board"
(cd "$output/odd-board" && SCHEMA="$source_dir/tests/schema/filebase.sql" bash "$source_dir/tests/cases/web-odd-values/setup")
(cd "$output/odd-board" && "$zentrova" -czentrova.prm > "$output/odd-console.txt")

SITE_DIR="$output/board/www" ODD_SITE_DIR="$output/odd-board/www" SCREENSHOT_DIR="$output/screenshots" CHROMIUM=$(command -v chromium) \
  node --test "$here/browser_test.mjs"
