#!/usr/bin/env bash
# Archives as an import reads them, each case a file that sysops meet:
#  - a ZIP whose first extra field runs past its end, which libarchive rejects: the
#    helpers read it whole, and it is imported with its FILE_ID.DIZ and its own date;
#  - a ZIP whose FILE_ID.DIZ is a PGP signature: one warning names it, and nothing of
#    it is stored; one whose only FILE_ID.DIZ is SIG/FILE_ID.DIZ has none;
#  - ARJ and ARC archives whose newest member was made half an hour after midnight,
#    local time, under UTC and under a zone half a day east, with a FILE_ID.DIZ added
#    later: --date archive gives the member's local date in either zone.
# Arguments: the list generator (unused here) and the filebase program; skipped when
# the filebase program is not built.
source "$(dirname "$0")/lib.sh" "$1"
[ -n "${2:-}" ] || skip "the filebase program is not built"
filebase=$(realpath "$2")
for tool in zip arj arc lsar unar; do
  command -v "$tool" > /dev/null || { echo "$tool is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -e /usr/share/zoneinfo/Pacific/Auckland ] || skip "no zone files (Debian package tzdata)"

# import_into UPLOADS TZ [OPTION...]: a new base of the import of UPLOADS into area 1;
# its output in $scratch/stdout and $scratch/stderr, its status in $status.
import_into() {
  local uploads=$1 zone=$2
  shift 2
  rm -rf "$work/base" && mkdir -p "$work/base"
  "$filebase" init "$work/base" > /dev/null || { echo "filebase init failed"; exit 1; }
  TZ=$zone "$filebase" import "$work/base" 1 "$uploads" "$@" > "$scratch/stdout" 2> "$scratch/stderr"
  status=$?
}
stored() { sqlite3 -batch "$work/base/filebase.db" "$1"; }

begin_case "archives that libarchive rejects or that hold no text"
uploads=$scratch/uploads
members=$scratch/members
mkdir -p "$uploads" "$members/SIG"
printf 'Grand utilities for the board.\r\n' > "$members/FILE_ID.DIZ"
printf 'Read me.\r\n' > "$members/README.TXT"
printf '\x89\x01\x15\x03\x05\x00\x35\x2e\x8c\x41\x96\x1d\x4b\x2e\x7a\x4d\x01\x01' > "$members/SIG/FILE_ID.DIZ"
TZ=UTC touch -d '1996-05-06 12:00' "$members/README.TXT"
TZ=UTC touch -d '2010-12-15 12:00' "$members/FILE_ID.DIZ" "$members/SIG/FILE_ID.DIZ"
(cd "$members" && zip -q "$uploads/OVERFLOW.ZIP" FILE_ID.DIZ README.TXT &&
  zip -q "$uploads/PGP-SIGS.ZIP" SIG/FILE_ID.DIZ README.TXT &&
  cp SIG/FILE_ID.DIZ FILE_ID.DIZ && zip -q "$uploads/SIGNED.ZIP" FILE_ID.DIZ README.TXT)
# The first member's first extra field says it is one byte longer than its member's
# extra data (the local header: its name length at byte 26, its extra length at 28).
le16() { od -An -tu2 -j "$1" -N2 --endian=little "$2" | tr -d ' '; }
name_length=$(le16 26 "$uploads/OVERFLOW.ZIP")
extra_length=$(le16 28 "$uploads/OVERFLOW.ZIP")
[ "$extra_length" -ge 4 ] || { echo "zip wrote no extra field"; exit 1; }
overflowing=$((extra_length - 4 + 1))
printf "\\x$(printf %02x $((overflowing & 255)))\\x$(printf %02x $((overflowing >> 8)))" |
  dd of="$uploads/OVERFLOW.ZIP" bs=1 seek=$((30 + name_length + 2)) conv=notrunc status=none
import_into "$uploads" UTC --date archive
[ "$status" = 0 ] || fail "exit status $status, expected 0"
expected="filebase: warning: $uploads/SIGNED.ZIP: its FILE_ID.DIZ is not text (it holds NUL bytes); imported without it"
[ "$(cat "$scratch/stderr")" = "$expected" ] || { fail "standard error:"; cat "$scratch/stderr"; }
[ "$(cat "$scratch/stdout")" = "area 1: 3 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped" ] || {
  fail "standard output:"; cat "$scratch/stdout"
}
rows=$(stored "SELECT name || '|' || file_date || '|' || description FROM files ORDER BY name")
expected=$(printf '%s\n' "OVERFLOW.ZIP|1996-05-06|Grand utilities for the board." "PGP-SIGS.ZIP|1996-05-06|" \
  "SIGNED.ZIP|1996-05-06|")
[ "$rows" = "$expected" ] || { fail "stored (name|date|description):"; echo "$rows"; }

for zone in UTC Pacific/Auckland; do
  begin_case "ARJ and ARC dated under TZ=$zone"
  rm -rf "$uploads" "$members" && mkdir -p "$uploads" "$members"
  printf 'Dated by its files.\r\n' > "$members/FILE_ID.DIZ"
  printf 'x\r\n' > "$members/AFTER.TXT"
  printf 'y\r\n' > "$members/BEFORE.TXT"
  TZ=$zone touch -d '2001-03-05 00:30' "$members/AFTER.TXT"
  TZ=$zone touch -d '2001-03-04 23:30' "$members/BEFORE.TXT"
  TZ=$zone touch -d '2001-03-06 12:00' "$members/FILE_ID.DIZ"
  (cd "$members" && TZ=$zone arj a -y "$uploads/AFTER.ARJ" FILE_ID.DIZ AFTER.TXT > /dev/null &&
    TZ=$zone arc a AFTER.ARC FILE_ID.DIZ AFTER.TXT > /dev/null &&
    TZ=$zone arj a -y "$uploads/BEFORE.ARJ" FILE_ID.DIZ BEFORE.TXT > /dev/null &&
    TZ=$zone arc a BEFORE.ARC FILE_ID.DIZ BEFORE.TXT > /dev/null && mv AFTER.ARC BEFORE.ARC "$uploads/") ||
    { echo "arj or arc failed"; exit 1; }
  import_into "$uploads" "$zone" --date archive
  [ "$status" = 0 ] && [ ! -s "$scratch/stderr" ] || { fail "exit status $status:"; cat "$scratch/stderr"; }
  rows=$(stored "SELECT name || '|' || file_date || '|' || description FROM files ORDER BY name")
  expected=$(printf '%s\n' "AFTER.ARC|2001-03-05|Dated by its files." "AFTER.ARJ|2001-03-05|Dated by its files." \
    "BEFORE.ARC|2001-03-04|Dated by its files." "BEFORE.ARJ|2001-03-04|Dated by its files.")
  [ "$rows" = "$expected" ] || { fail "stored (name|date|description):"; echo "$rows"; }
done
finish
