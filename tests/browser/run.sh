#!/usr/bin/env bash
# The web site of the example board in a real browser: the list generator writes the
# site of the example board (as the whole-program case web-example sets it up), and
# browser_test.mjs opens its pages in Debian's chromium, headless, through
# puppeteer-core (installed from this directory's package-lock.json by
# scripts/install-deps.sh), and the sites of the cases web-odd-values and
# web-links-and-pages beside it. The clock stands where the cases have it (libfaketime,
# TZ=EST5EDT), so that the same files are new. The screenshots stay in OUTPUT_DIR for
# a person to look at.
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

faketime_lib=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$candidate" ] && faketime_lib=$candidate && break
done
[ -n "$faketime_lib" ] || { echo "libfaketime not found (Debian package faketime)"; exit 1; }

rm -rf "$output"
mkdir -p "$output/screenshots"
# write_site DIRECTORY: the list generator run in the board DIRECTORY, its clock frozen.
write_site() {
  (cd "$output/$1" && env TZ=EST5EDT LD_PRELOAD="$faketime_lib" FAKETIME_FMT=%s FAKETIME=1798000000 \
     ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0" \
     "$zentrova" -czentrova.prm > "$output/$1.console.txt")
}
# board CASE DIRECTORY: the board of the whole-program case CASE, its site written.
board() {
  mkdir -p "$output/$2"
  (cd "$output/$2" && SCHEMA="$source_dir/tests/schema/filebase.sql" bash "$source_dir/tests/cases/$1/setup")
  write_site "$2"
}
board web-example board
# A board of values that the lists cut: a name of 255 bytes without a break among them.
board web-odd-values odd-board
# Download links over names with a blank, '#', '%', '&' and a letter beyond ASCII, and
# an area in three pages.
board web-links-and-pages link-board

# A page whose search index comes in pieces: 5,000 files on one page, each with a
# description word of its own (a piece ends at 4,096 words).
mkdir -p "$output/piece-board/base" "$output/piece-board/www"
(cd "$output/piece-board" &&
  printf 'FILESBASE base\nFILESCONFIG areas.cfg\nWEBFILES www\nWEBPAGEFILES 6000\nNEWDAYS 30\n' > zentrova.prm &&
  printf 'AREABEGIN\nNAME MANY\nNUMBER 1\nDESC Many files\nFLAGS 0\nAREAEND\n' > areas.cfg &&
  sqlite3 base/filebase.db < "$source_dir/tests/schema/filebase.sql" &&
  sqlite3 base/filebase.db "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
    INSERT INTO files (id, area, name, size, file_date, uploaded, uploader, description)
    SELECT i, 1, 'F' || i || '.ZIP', i, '2001-01-01', 900000000, 'Sysop', 'word' || i || ' common' FROM n;")
write_site piece-board

SITE_DIR="$output/board/www" ODD_SITE_DIR="$output/odd-board/www" LINK_SITE_DIR="$output/link-board/www" \
  PIECE_SITE_DIR="$output/piece-board/www" \
  SCREENSHOT_DIR="$output/screenshots" CHROMIUM=$(command -v chromium) \
  node --test "$here/browser_test.mjs"
