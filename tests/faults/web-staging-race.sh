#!/usr/bin/env bash
# The web directory belongs to another user (65534, the board's own user), who may
# rename anything in it at any moment, also the staging directory of a run of root's,
# and put a symbolic link in its place: to a directory of root's (whose files the run
# would then overwrite and remove) or to a directory of the user's own, with links
# named like the pages to a private file of root's (which the run would then
# overwrite). The run waits on its WEBHEADER, a FIFO that the test holds open, right
# after it has made the staging directory, so the swap comes at that moment every
# time. The run puts its site in place as usual; the directory of root's, the private
# file and the planted links stay exactly as they were.
source "$(dirname "$0")/lib.sh" "$1"
need_other_user

# Checksums, modes and link texts of everything outside the board.
outside() {
  (cd "$scratch" && find victim planted private \( -type f -printf '%p %m %U ' -exec sha256sum {} \; \) -o \
     \( -type l -printf '%p -> %l\n' \) | sort)
}

for target in victim planted; do
  begin_case "the staging directory swapped for a link to $target/"
  make_board
  printf 'WEBFILES WWW\nWEBHEADER WEBHEAD.HTM\n' >> "$work/zentrova.prm"
  mkdir "$work/WWW" && chown 65534:65534 "$work/WWW"
  mkfifo "$work/WEBHEAD.HTM"
  rm -rf "$scratch/victim" "$scratch/planted" "$scratch/private"
  mkdir "$scratch/victim" "$scratch/planted" && mkdir -m 700 "$scratch/private"
  printf 'root:*:19000:0:99999:7:::\n' > "$scratch/victim/shadow"
  printf '<title>the page of another site</title>\n' > "$scratch/victim/index.html"
  printf 'root only\n' > "$scratch/private/secret.conf" && chmod 600 "$scratch/private/secret.conf"
  for page in index.html new.html area-1.html; do ln -s "$scratch/private/secret.conf" "$scratch/planted/$page"; done
  chown -hR 65534:65534 "$scratch/planted"
  outside_before=$(outside)

  # A writer holds the FIFO open, so the run's reading of it waits; the run itself must
  # not inherit that descriptor.
  exec 8<> "$work/WEBHEAD.HTM"
  run_prefix=(sh -c 'exec 8>&- "$@"' sh)
  start_zentrova -czentrova.prm
  run_prefix=()
  staging=
  for ((tries = 0; tries < 3000; tries++)); do
    staging=$(cd "$work/WWW" && find . -maxdepth 1 -name '.web-pages.*' -printf '%f\n' | head -1)
    [ -n "$staging" ] && break
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.01
  done
  if [ -z "$staging" ]; then
    fail "$case_name: no staging directory appeared while the run waited on its WEBHEADER"
  else
    "${other_user[@]}" sh -c 'cd "$1" && mv "$2" moved && ln -s "$3" "$2"' sh "$work/WWW" "$staging" "$scratch/$target"
  fi
  printf '<header>The board</header>\n' >&8
  exec 8>&-
  wait_zentrova

  expect_status 0
  { console_start; printf 'get Filesdata for LISTS/ALL.TXT\nget Webpages for WWW\n'; console_ready; } | expect_stdout
  [ "$(outside)" = "$outside_before" ] || fail "$case_name: outside the board now: $(outside)"
  for page in index.html new.html area-1.html; do
    grep -q '<header>The board</header>' "$work/WWW/$page" 2> /dev/null || fail "$case_name: WWW/$page is not the new page"
  done
  [ -z "$staging" ] || [ -L "$work/WWW/$staging" ] || fail "$case_name: the planted link is gone"
  [ -z "$(ls -A "$work/WWW/moved" 2> /dev/null)" ] || fail "$case_name: the staging directory was not emptied"
  expect_only_changed LISTS/ALL.TXT WWW WWW/index.html WWW/new.html WWW/area-1.html WWW/search.html \
    WWW/search-area-1.js WWW/moved "WWW/$staging"
done
finish
