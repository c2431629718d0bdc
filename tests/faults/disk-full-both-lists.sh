#!/usr/bin/env bash
# Both lists on a small tmpfs (in a private mount namespace, so root only). The two
# lists are made from one read of the base, but a full disk treats them as if written
# one after the other: with room for the all-files list and not for the new-files list
# as well, the all-files list is complete and in place, and the new-files list fails
# with "can`t write file"; with room for both, both are complete. Each list holds the
# bytes of a run on an ordinary disk, and the tmpfs holds nothing else.
source "$(dirname "$0")/lib.sh" "$1"
need_tmpfs

make_board
printf 'NEWFILES LISTS/NEW.TXT\nNEWDAYS 30\n' >> "$work/zentrova.prm"
add_files 12000  # an all-files list of about 5 MB, a new-files list beyond one buffer
sql "$work/base/filebase.db" "UPDATE files SET uploaded = $FAKETIME - 86400 WHERE id % 10 = 0"
rm "$work/LISTS/ALL.TXT"

# The lists as a run on an ordinary disk writes them.
run_zentrova -czentrova.prm
expect_status 0
cp "$work/LISTS/ALL.TXT" "$scratch/all" && cp "$work/LISTS/NEW.TXT" "$scratch/new"
rm "$work/LISTS/ALL.TXT" "$work/LISTS/NEW.TXT"
all_kib=$(( ($(stat -c %s "$scratch/all") + 4095) / 4096 * 4 ))
new_kib=$(( ($(stat -c %s "$scratch/new") + 4095) / 4096 * 4 ))

for room in "all-files list only:$((all_kib + new_kib / 2))" "both lists:$((all_kib + new_kib + 64))"; do
  begin_case "room for the ${room%%:*}"
  kib=${room##*:}
  rm -rf "$scratch/after" && mkdir -p "$scratch/after"
  in_tmpfs='mount -t tmpfs -o size='"$kib"'k tmpfs LISTS && { "$@"; s=$?; cp -a LISTS/. "$0/after/"; exit $s; }'
  run_prefix=(unshare -m sh -c "$in_tmpfs" "$scratch")
  run_zentrova -czentrova.prm
  entries=$(cd "$scratch/after" && find . -mindepth 1 | sort | tr '\n' ' ')
  cmp -s "$scratch/after/ALL.TXT" "$scratch/all" || fail "$case_name: the all-files list is not whole"
  if [ "${room%%:*}" = "both lists" ]; then
    expect_status 0
    { console_start; printf 'get Filesdata for LISTS/ALL.TXT\nget Filesdata for LISTS/NEW.TXT\n'; console_ready; } |
      expect_stdout
    cmp -s "$scratch/after/NEW.TXT" "$scratch/new" || fail "$case_name: the new-files list is not whole"
    [ "$entries" = "./ALL.TXT ./NEW.TXT " ] || fail "$case_name: the tmpfs holds: $entries"
  else
    expect_status 1
    { console_start; printf 'get Filesdata for LISTS/ALL.TXT\nget Filesdata for LISTS/NEW.TXT'
      printf '\ncan`t write file LISTS/NEW.TXT\n'; } | expect_stdout
    [ "$entries" = "./ALL.TXT " ] || fail "$case_name: the tmpfs holds: $entries"
  fi
  expect_only_changed
done
finish
