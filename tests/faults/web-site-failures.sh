#!/usr/bin/env bash
# The web site is replaced whole or not at all. Each case gives the board a previous
# site in WWW (an index and the pages of two areas) and breaks the run: the web
# directory missing or read-only, a page's name taken by a directory, a file base that
# cannot be read, the web directory full (a small tmpfs, root only). The run ends with
# exit status 1 and its documented message, the previous site is whole, and nothing
# else has appeared: no page and no staging directory.
source "$(dirname "$0")/lib.sh" "$1"

cannot_write='get Webpages for WWW\ncan'"'"'t write web directory : WWW\n'

# make_web_board: the board of lib.sh, with WEBFILES WWW and a previous site there.
make_web_board() {
  make_board
  printf 'WEBFILES WWW\n' >> "$work/zentrova.prm"
  mkdir -p "$work/WWW"
  local page
  for page in index.html area-1.html area-7.html; do
    printf '<!DOCTYPE html>\n<title>the previous %s</title>\n' "$page" > "$work/WWW/$page"
  done
  rm -rf "$scratch/previous-site" && cp -a "$work/WWW" "$scratch/previous-site"
}

expect_previous_site() {
  local page
  for page in index.html area-1.html area-7.html; do
    expect_file "WWW/$page" < "$scratch/previous-site/$page"
  done
}

begin_case "web directory missing: nothing is written, not even the list"
make_web_board
rm -rf "$work/WWW"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Webpages for WWW\ncan'"'"'t open web directory : WWW\n'; } | expect_stdout
expect_previous_list
expect_only_changed

begin_case "a page's name taken by a directory"
make_web_board
mkdir "$work/WWW/new.html"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\n'
  printf 'get Webpages for WWW\ncan'"'"'t replace web pages in WWW : a page'"'"'s name is not a regular file\n'; } |
  expect_stdout
expect_previous_site
expect_only_changed LISTS/ALL.TXT

begin_case "file base unreadable"
make_web_board
: > "$work/base/filebase.db"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'
  printf '\ncan'"'"'t open file base : BASE\\\n'; } | expect_stdout
expect_previous_site
expect_previous_list
expect_only_changed

begin_case "web directory read-only"
need_unprivileged
make_web_board
chmod 555 "$work/WWW"
run_prefix=("${unprivileged[@]}")
run_zentrova -czentrova.prm
run_prefix=()
expect_status 1
{ console_start; printf "$cannot_write"; } | expect_stdout
expect_previous_site
expect_previous_list
expect_only_changed

begin_case "web directory full"
if [ "$(id -u)" -ne 0 ] || ! (cd "$scratch" && mkdir -p m && unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs m'); then
  echo "SKIP: web directory full: mounting a tmpfs needs root"
  finish
fi
rmdir "$scratch/m"
make_web_board
add_files 2000  # pages of about 1 MB
mkdir -p "$scratch/after"
# In a private mount namespace: a tmpfs over WWW with the previous site in it, the run,
# then a copy of everything on the tmpfs (hidden names included) for the checks below.
in_tmpfs='mount -t tmpfs -o size=64k tmpfs WWW && cp -a "$0/previous-site/." WWW/ &&
  { "$@"; s=$?; cp -a WWW/. "$0/after/"; exit $s; }'
run_prefix=(unshare -m sh -c "$in_tmpfs" "$scratch")
run_zentrova -czentrova.prm
run_prefix=()
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\n'; printf "$cannot_write"; } | expect_stdout
entries=$(cd "$scratch/after" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$entries" = "./area-1.html ./area-7.html ./index.html " ] || fail "the tmpfs holds: $entries"
for page in index.html area-1.html area-7.html; do
  cmp -s "$scratch/after/$page" "$scratch/previous-site/$page" || fail "$page on the tmpfs is not the previous one"
done
expect_only_changed LISTS/ALL.TXT
finish
