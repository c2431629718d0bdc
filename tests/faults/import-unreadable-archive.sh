#!/usr/bin/env bash
# Archives that cannot be read in an upload directory: one cut short, one whose central
# directory is damaged, one whose FILE_ID.DIZ data is damaged, and a text file named
# .ZIP. The import goes on: one warning for each of them naming the file and the reason,
# every file stored (those four without a description), the good archive described by
# its FILE_ID.DIZ, exit status 0. With --strict the first of them stops the import:
# exit status 1, one error line, nothing stored.
# Arguments: the list generator (unused here) and the filebase program; skipped when
# the filebase program is not built.
source "$(dirname "$0")/lib.sh" "$1"
[ -n "${2:-}" ] || skip "the filebase program is not built"
filebase=$(realpath "$2")
whole=$source_dir/tests/realdata/area-bfds/m.zip
db=$work/base/filebase.db

# damaged FROM COUNT: m.zip with COUNT bytes from offset FROM overwritten.
damaged() {
  cp "$whole" "$scratch/damaged"
  head -c "$2" /dev/zero | tr '\0' '\125' | dd of="$scratch/damaged" bs=1 seek="$1" conv=notrunc status=none
  cat "$scratch/damaged"
}
uploads=$scratch/uploads
mkdir -p "$uploads"
cp "$whole" "$uploads/GOOD.ZIP"
head -c 3000 "$whole" > "$uploads/CUT.ZIP"
# The first central directory header, and the first name of the FILE_ID.DIZ (in its
# local header, before its data).
central=$(LC_ALL=C grep -obUaP 'PK\x01\x02' "$whole" | head -1 | cut -d: -f1)
diz=$(LC_ALL=C grep -obUaiP 'file_id\.diz' "$whole" | head -1 | cut -d: -f1)
[ -n "$central" ] && [ -n "$diz" ] || { echo "$whole is not the archive this test knows"; exit 1; }
damaged $((central + 40)) 40 > "$uploads/CENTRAL.ZIP"
damaged $((diz + 20)) 40 > "$uploads/DATA.ZIP"
printf 'Not an archive at all.\r\n' > "$uploads/TEXT.ZIP"
printf 'A plain text file.\r\n' > "$uploads/README.TXT"

begin_case "an import with four unreadable archives"
mkdir -p "$work/base"
"$filebase" init "$work/base" > /dev/null || { echo "filebase init failed"; exit 1; }
"$filebase" import "$work/base" 1 "$uploads" > "$scratch/stdout" 2> "$scratch/stderr"
status=$?
[ "$status" = 0 ] || fail "exit status $status, expected 0"
[ "$(cat "$scratch/stdout")" = "area 1: 6 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped" ] || {
  fail "standard output:"; cat "$scratch/stdout"
}
[ "$(wc -l < "$scratch/stderr")" = 4 ] || { fail "not four warnings:"; cat "$scratch/stderr"; }
for name in CUT CENTRAL DATA TEXT; do
  grep -qxE "filebase: warning: $uploads/$name\.ZIP: not a readable archive \(.+\); imported without a FILE_ID\.DIZ" \
    "$scratch/stderr" || { fail "no warning for $name.ZIP:"; cat "$scratch/stderr"; }
done
described=$(sqlite3 -batch "$db" "SELECT name || ':' || (description <> '') FROM files ORDER BY name")
expected=$(printf '%s\n' CENTRAL.ZIP:0 CUT.ZIP:0 DATA.ZIP:0 GOOD.ZIP:1 README.TXT:0 TEXT.ZIP:0)
[ "$described" = "$expected" ] || { fail "stored (name:described):"; echo "$described"; }
sqlite3 -batch "$db" "SELECT description FROM files WHERE name = 'GOOD.ZIP'" |
  grep -q '^This is a simple MS-DOS menuing system\.' || fail "GOOD.ZIP lacks its FILE_ID.DIZ"

begin_case "the same import with --strict"
rm -rf "$work/base" && mkdir -p "$work/base"
"$filebase" init "$work/base" > /dev/null || { echo "filebase init failed"; exit 1; }
"$filebase" import "$work/base" 1 "$uploads" --strict > "$scratch/stdout" 2> "$scratch/stderr"
status=$?
[ "$status" = 1 ] || fail "exit status $status, expected 1"
[ -s "$scratch/stdout" ] && { fail "standard output:"; cat "$scratch/stdout"; }
[ "$(wc -l < "$scratch/stderr")" = 1 ] &&
  grep -qE "^filebase: $uploads/[A-Z]+\.ZIP: not a readable archive \(.+\); nothing imported$" "$scratch/stderr" ||
  { fail "standard error:"; cat "$scratch/stderr"; }
count=$(sqlite3 -batch "$db" 'SELECT count(*) FROM files')
[ "$count" = 0 ] || fail "the base holds $count files after the failed import"
finish
