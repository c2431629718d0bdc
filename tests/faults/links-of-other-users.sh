#!/usr/bin/env bash
# A symbolic link is followed only when it belongs to the user the run runs as or to
# root. Another user (65534, who owns the board's directory here, as a board's own
# user does) plants links where a run of root's writes: the list's path, a directory
# on that path, the web directory. Each is refused as a list or web directory that
# cannot be opened (exit status 1), and nothing is written through it: the private
# file or the other site it points at stays as it was. Root's own link, and a run of
# the board's user through that user's own link, are followed; a third user's link
# is refused to that run too. What the run reads is judged by the same rule: a
# template of another user's link is one that cannot be read (nothing of the private
# file reaches a list or a page), and so are the settings file and the area file.
source "$(dirname "$0")/lib.sh" "$1"
need_other_user

# make_shared_board: the board of lib.sh in a directory of the other user's, and root's
# private files beside it: private/secret.conf and private/ALL.TXT (mode 600), and
# another site in othersite/.
make_shared_board() {
  make_board
  chown 65534:65534 "$work" "$work/LISTS"
  rm -rf "$scratch/private" "$scratch/othersite" && mkdir -m 700 "$scratch/private"
  printf 'root only\n' > "$scratch/private/secret.conf"
  printf 'a private list\n' > "$scratch/private/ALL.TXT"
  chmod 600 "$scratch/private/"*
  mkdir "$scratch/othersite"
  printf '<title>another site</title>\n' > "$scratch/othersite/index.html"
  printf '<title>a page of another site</title>\n' > "$scratch/othersite/area-5.html"
  outside_before=$(outside)
}

# Checksums and modes of root's files outside the board.
outside() { (cd "$scratch" && find private othersite -type f -printf '%p %m %U ' -exec sha256sum {} \; | sort); }

expect_outside_unchanged() {
  [ "$(outside)" = "$outside_before" ] || fail "$case_name: a file outside the board changed: $(outside)"
}

expect_link_kept() {
  [ -L "$work/$1" ] || fail "$case_name: the link $1 is gone"
}

begin_case "the list is another user's link to a private file"
make_shared_board
rm "$work/LISTS/ALL.TXT"
"${other_user[@]}" ln -s "$scratch/private/secret.conf" "$work/LISTS/ALL.TXT"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf 'can`t open file LISTS/ALL.TXT\n'; } | expect_stdout
expect_link_kept LISTS/ALL.TXT
expect_outside_unchanged
expect_only_changed

begin_case "a directory on the list's path is another user's link"
make_shared_board
sed -i 's|^ALLFILES .*|ALLFILES LISTS/OLD/ALL.TXT|' "$work/zentrova.prm"
"${other_user[@]}" ln -s "$scratch/private" "$work/LISTS/OLD"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/OLD/ALL.TXT'; printf 'can`t open file LISTS/OLD/ALL.TXT\n'; } |
  expect_stdout
expect_link_kept LISTS/OLD
expect_outside_unchanged
expect_only_changed

begin_case "the web directory is another user's link to another site"
make_shared_board
printf 'WEBFILES WWW\n' >> "$work/zentrova.prm"
"${other_user[@]}" ln -s "$scratch/othersite" "$work/WWW"
run_zentrova -czentrova.prm
expect_status 1
{ console_start; printf 'get Webpages for WWW\ncan'"'"'t open web directory : WWW\n'; } | expect_stdout
expect_link_kept WWW
expect_outside_unchanged
expect_previous_list
expect_only_changed

begin_case "root's own link is followed"
make_shared_board
rm "$work/LISTS/ALL.TXT"
mkdir "$scratch/published" && ln -s "$scratch/published/ALL.TXT" "$work/LISTS/ALL.TXT"
run_zentrova -czentrova.prm
expect_status 0
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\n'; console_ready; } | expect_stdout
reference_list > "$out/expected-published"
cmp -s "$scratch/published/ALL.TXT" "$out/expected-published" || fail "$case_name: the list is not at the link's end"
expect_link_kept LISTS/ALL.TXT
expect_only_changed
rm -rf "$scratch/published"

begin_case "a run of the board's user follows that user's own link, and not a third user's"
make_shared_board
chown -R 65534:65534 "$work"
mv "$work/LISTS/ALL.TXT" "$work/LISTS/REAL.TXT"
"${other_user[@]}" ln -s REAL.TXT "$work/LISTS/ALL.TXT"
run_prefix=("${other_user[@]}")
run_zentrova -czentrova.prm
expect_status 0
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT\n'; console_ready; } | expect_stdout
reference_list | expect_file LISTS/REAL.TXT
expect_link_kept LISTS/ALL.TXT
expect_only_changed LISTS/REAL.TXT
rm "$work/LISTS/ALL.TXT" && ln -s REAL.TXT "$work/LISTS/ALL.TXT" && chown -h 12345:12345 "$work/LISTS/ALL.TXT"
run_zentrova -czentrova.prm
run_prefix=()
expect_status 1
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf 'can`t open file LISTS/ALL.TXT\n'; } | expect_stdout
expect_only_changed
begin_case "a template is another user's link to a private file"
make_shared_board
"${other_user[@]}" ln -s "$scratch/private/secret.conf" "$work/HEAD.TPL"
printf 'HEADER HEAD.TPL\n' >> "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 0
{ console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf '\ncan`t open file HEAD.TPL\n'; console_ready; } |
  expect_stdout
reference_list | expect_file LISTS/ALL.TXT
expect_link_kept HEAD.TPL
expect_only_changed LISTS/ALL.TXT
# Each template, of the lists and of the web pages: named as one that cannot be read,
# and the private text in no list or page.
for keyword in HEADER FOOTER AREAHEADER AREAFOOTER WEBHEADER WEBFOOTER; do
  begin_case "$keyword is another user's link to a private file"
  make_shared_board
  mkdir "$work/WWW" && chown 65534:65534 "$work/WWW"
  "${other_user[@]}" ln -s "$scratch/private/secret.conf" "$work/TEMPLATE"
  printf '%s TEMPLATE\nWEBFILES WWW\n' "$keyword" >> "$work/zentrova.prm"
  run_zentrova -czentrova.prm
  expect_status 0
  grep -q 'can`t open file TEMPLATE' "$out/stdout" || fail "$case_name: the template is not named: $(cat "$out/stdout")"
  ! grep -rq 'root only' "$work/LISTS" "$work/WWW" || fail "$case_name: the private file was published"
  expect_link_kept TEMPLATE
  expect_outside_unchanged
done

begin_case "the area file is another user's link"
make_shared_board
mv "$work/areas.cfg" "$scratch/private/areas.cfg"
"${other_user[@]}" ln -s "$scratch/private/areas.cfg" "$work/AREAS.CFG"
run_zentrova -czentrova.prm
expect_status 1
{ console_start | head -c -1; printf "can't open area-file : AREAS.CFG\n"; } | expect_stdout
expect_previous_list
expect_only_changed

begin_case "the settings file is another user's link"
make_shared_board
mv "$work/zentrova.prm" "$scratch/private/zentrova.prm"
"${other_user[@]}" ln -s "$scratch/private/zentrova.prm" "$work/board.prm"
run_zentrova -cboard.prm
expect_status 1
{ console_start board.prm | head -n 8 | head -c -1; printf "can't open config-file : board.prm\n"; } | expect_stdout
expect_previous_list
expect_only_changed
finish
