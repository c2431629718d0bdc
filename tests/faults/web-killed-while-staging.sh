#!/usr/bin/env bash
# A run killed while it stages its web pages leaves its staging directory behind (the
# previous site stays as it was); the next run of the same user removes it, through its
# descriptor, before it stages its own. What is not its own stays: the staging
# directory of another user, another user's link of that name, whose target is not
# touched, and a directory of root's own that the other user has renamed so (a run
# removes only a directory that a run made for staging). The first run waits on its
# AREAHEADER, a FIFO that the test holds open, after it has made its staging directory
# (marked .staging); it is killed there.
source "$(dirname "$0")/lib.sh" "$1"
need_other_user

make_board
printf 'WEBFILES WWW\nAREAHEADER AREAHEAD.TXT\n' >> "$work/zentrova.prm"
mkdir "$work/WWW" && chown 65534:65534 "$work/WWW"
printf '<title>the previous index</title>\n' > "$work/WWW/index.html"
mkfifo "$work/AREAHEAD.TXT"
mkdir "$work/WWW/images" && printf 'a picture\n' > "$work/WWW/images/logo.png"
mkdir -p "$scratch/victim" && printf 'a file of root'"'"'s\n' > "$scratch/victim/keep.txt"
"${other_user[@]}" sh -c 'cd "$1" && mkdir .web-pages.OTHERS && echo page > .web-pages.OTHERS/new.html &&
  ln -s "$2" .web-pages.LINKED' sh "$work/WWW" "$scratch/victim"

begin_case "killed while staging"
exec 8<> "$work/AREAHEAD.TXT"
run_prefix=(sh -c 'exec 8>&- "$@"' sh)
start_zentrova -czentrova.prm
run_prefix=()
staging=
for ((tries = 0; tries < 3000; tries++)); do
  staging=$(cd "$work/WWW" && find . -maxdepth 2 -path './.web-pages.*/.staging' -uid 0 -printf '%h\n' | head -1)
  [ -n "$staging" ] && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.01
done
kill -KILL "$pid"
wait_zentrova
exec 8>&-
[ "$status" = 137 ] || fail "$case_name: the run ended by itself (status $status) before it could be killed"
[ -n "$staging" ] && [ -d "$work/WWW/$staging" ] || fail "$case_name: no staging directory of the run's was left"
# What the killed run had staged by then (its pages of the area, perhaps), to be removed.
mapfile -t staged < <(cd "$work/WWW" && find "${staging#./}" -mindepth 1 -printf 'WWW/%p\n')
grep -q 'the previous index' "$work/WWW/index.html" || fail "$case_name: the previous index is gone"

begin_case "the next run removes what the killed one left"
"${other_user[@]}" mv "$work/WWW/images" "$work/WWW/.web-pages.IMAGES"
rm "$work/AREAHEAD.TXT" && : > "$work/AREAHEAD.TXT"
run_zentrova -czentrova.prm
expect_status 0
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\nget Webpages for WWW\n'; console_ready; } | expect_stdout
left=$(cd "$work/WWW" && find . -maxdepth 1 -name '.web-pages.*' -printf '%f ' | tr ' ' '\n' | sort | tr '\n' ' ')
[ "$left" = ".web-pages.IMAGES .web-pages.LINKED .web-pages.OTHERS " ] || fail "$case_name: staging entries left: $left"
[ "$(cat "$work/WWW/.web-pages.IMAGES/logo.png")" = "a picture" ] || fail "$case_name: root's own directory was emptied"
[ "$(cat "$scratch/victim/keep.txt" 2> /dev/null)" = "a file of root's" ] || fail "$case_name: the linked directory was touched"
[ "$(cat "$work/WWW/.web-pages.OTHERS/new.html")" = page ] || fail "$case_name: the other user's directory was touched"
expect_only_changed LISTS/ALL.TXT WWW/index.html WWW/new.html WWW/area-1.html WWW/search.html WWW/search-area-1.js \
  "WWW/${staging#./}" "${staged[@]}"
finish
