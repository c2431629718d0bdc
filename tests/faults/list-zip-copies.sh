#!/usr/bin/env bash
# The lists' ZIP copies (ALLFILESZIP, NEWFILESZIP), read back by two unzippers of
# their own (unzip and lsar): each archive tests sound, holds the list byte for byte
# as the text list and a FILE_ID.DIZ that says what it is, and replaces the previous
# archive keeping its permission bits. Then broken on purpose: an archive whose
# directory is missing ("can`t open file", nothing written), and a full disk (a small
# tmpfs, root only) under the archive or under the list ("can`t write file"): exit
# status 1, and the previous list and archive stay whole.
source "$(dirname "$0")/lib.sh" "$1"
command -v unzip > /dev/null || { echo "unzip not found (Debian package unzip)"; exit 1; }
command -v lsar > /dev/null || { echo "lsar not found (Debian package unar)"; exit 1; }

# check_archive ZIP LIST DIZ: ZIP tests sound with both unzippers and holds LIST's
# bytes under LIST's name and FILE_ID.DIZ with the printf-escaped DIZ, in that order.
check_archive() {
  local zip=$work/$1 name
  name=$(basename "$2")
  unzip -tq "$zip" > "$out/unzip" 2>&1 || { fail "$case_name: unzip -t $1:"; cat "$out/unzip"; }
  lsar -t "$zip" > "$out/lsar" 2>&1 || { fail "$case_name: lsar -t $1:"; cat "$out/lsar"; }
  [ "$(unzip -Z1 "$zip" | tr '\n' ' ')" = "$name FILE_ID.DIZ " ] ||
    fail "$case_name: $1 holds $(unzip -Z1 "$zip" | tr '\n' ' ')"
  unzip -p "$zip" "$name" > "$out/member"
  cmp -s "$out/member" "$work/$2" || fail "$case_name: the list in $1 is not $2 byte for byte"
  unzip -p "$zip" FILE_ID.DIZ > "$out/diz"
  printf "$3" | cmp -s - "$out/diz" || { fail "$case_name: FILE_ID.DIZ of $1:"; od -c "$out/diz" | head; }
}

begin_case "both lists with their archives"
make_board
printf 'NEWFILES LISTS/NEW.TXT\nNEWDAYS 30\nALLFILESZIP LISTS/ALL.ZIP\nNEWFILESZIP ZIPS/NEW.ZIP\n' >> "$work/zentrova.prm"
mkdir "$work/ZIPS"
add_files 3000  # a list of more than one piece to deflate
sql "$work/base/filebase.db" "UPDATE files SET uploaded = $FAKETIME - 86400 WHERE id % 10 = 0"
printf 'previous archive' > "$work/LISTS/ALL.ZIP" && chmod 640 "$work/LISTS/ALL.ZIP"
run_zentrova -czentrova.prm
expect_status 0
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\nget Filesdata for LISTS/NEW.TXT\n'; console_ready; } |
  expect_stdout
# 1798000000 is 12/22/2026 23:26 EST; 30 days before, 11/22/2026.
check_archive LISTS/ALL.ZIP LISTS/ALL.TXT \
  'ALL.TXT - all-files list of the board\r\nas of 12/22/2026: 3001 files in 1 area\r\n'
check_archive ZIPS/NEW.ZIP LISTS/NEW.TXT \
  'NEW.TXT - new-files list of the board\r\nas of 12/22/2026: 300 files in 1 area\r\nnew since 11/22/2026 (30 days)\r\n'
[ "$(stat -c %a "$work/LISTS/ALL.ZIP")" = 640 ] || fail "$case_name: the archive lost its permission bits"
expect_only_changed LISTS/ALL.TXT LISTS/NEW.TXT LISTS/ALL.ZIP ZIPS/NEW.ZIP

begin_case "archive directory missing"
make_board
printf 'previous archive' > "$work/LISTS/ALL.ZIP"
printf 'ALLFILESZIP NOWHERE/ALL.ZIP\n' >> "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_failed_run 'can`t open file NOWHERE/ALL.ZIP\n'

# In the namespace: a tmpfs of 128 KiB over DIR holding the previous file NAME, the
# run, then a copy of the tmpfs for the checks.
full_disk_under() {
  in_tmpfs='mount -t tmpfs -o size=128k tmpfs "$1" && cp "$0/previous-$2" "$1/$2" &&
    { shift 2; "$@"; s=$?; cp -a "$0/dir/." "$0/after/"; exit $s; }'
  rm -rf "$scratch/after" && mkdir -p "$scratch/after"
  ln -sfn "$work/$1" "$scratch/dir"
  run_prefix=(unshare -m sh -c "$in_tmpfs" "$scratch" "$1" "$2")
}

for full in archive list; do
  begin_case "full disk under the $full"
  make_board
  add_files 12000  # a list of about 5 MB, its archive beyond 128 KiB
  mkdir "$work/ZIPS"
  printf 'ALLFILESZIP ZIPS/ALL.ZIP\n' >> "$work/zentrova.prm"
  printf 'previous archive' > "$scratch/previous-ALL.ZIP"
  cp "$scratch/previous" "$scratch/previous-ALL.TXT"
  if [ $full = archive ]; then
    cp "$scratch/previous-ALL.ZIP" "$work/ZIPS/ALL.ZIP"
    full_disk_under ZIPS ALL.ZIP
    failing=ZIPS/ALL.ZIP
  else
    printf 'previous archive' > "$work/ZIPS/ALL.ZIP"
    full_disk_under LISTS ALL.TXT
    failing=LISTS/ALL.TXT
  fi
  run_zentrova -czentrova.prm
  run_prefix=()
  expect_failed_run "\\ncan\`t write file $failing\\n"
  file=${failing#*/}
  entries=$(cd "$scratch/after" && find . -mindepth 1 | sort)
  [ "$entries" = "./$file" ] || fail "$case_name: the tmpfs holds: $entries"
  cmp -s "$scratch/after/$file" "$scratch/previous-$file" || fail "$case_name: the previous $file is not whole"
  [ "$(cat "$work/ZIPS/ALL.ZIP")" = "previous archive" ] || fail "$case_name: the previous archive is not whole"
done
finish
