#!/usr/bin/env bash
# The real file area of tests/realdata/area-bfds in the kept layout (DESCLAYOUT KEEP):
# its 40 archives imported twice, once described by their FILES.BBS (area 1) and once
# by their own FILE_ID.DIZ (area 2). No line of the list is wider than 79 columns; a
# description whose lines fit the 65 columns after the label, as every FILE_ID.DIZ
# box of the area does, shows line for line as stored (each box as drawn), and a wider
# one keeps every word. The same base in the default layout shows the re-flow, as
# before; the console says how many of its descriptions have lines wider than 79.
# Arguments: the list generator and the filebase program; skipped when the filebase
# program is not built.
source "$(dirname "$0")/lib.sh" "$1"
[ -n "${2:-}" ] || skip "the filebase program is not built"
filebase=$(realpath "$2")
area=$source_dir/tests/realdata/area-bfds

mkdir -p "$work/base" "$work/LISTS" "$scratch/diz-only"
cp "$area"/*.[Zz][Ii][Pp] "$scratch/diz-only/"
"$filebase" init "$work/base" > /dev/null || { echo "filebase init failed"; exit 1; }
"$filebase" import --quiet "$work/base" 1 "$area" > /dev/null || { echo "import of FILES.BBS failed"; exit 1; }
"$filebase" import --quiet "$work/base" 2 "$scratch/diz-only" > /dev/null ||
  { echo "import of FILE_ID.DIZ failed"; exit 1; }
printf 'AREABEGIN\nNAME Batch\nNUMBER 1\nDESC By FILES.BBS\nFLAGS 0\nAREAEND\n' > "$work/areas.cfg"
printf 'AREABEGIN\nNAME Diz\nNUMBER 2\nDESC By FILE_ID.DIZ\nFLAGS 0\nAREAEND\n' >> "$work/areas.cfg"
printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL.TXT\nDESCLAYOUT KEEP\n' > "$work/zentrova.prm"

# block_description AREA NAME: the description lines of the file's block in the list,
# in the order of the list's areas, without CR and without the empty lines after it.
block_description() {
  LC_ALL=C awk -v wanted="$2" -v area="$1" '
    { sub(/\r$/, "") }
    /^File-Area/ { inside = 0 }
    /^File-Name   : / {
      inside = 0; name = substr($0, 15); sub(/ +$/, "", name)
      if (name == wanted && ++seen == area) inside = 1
    }
    inside && $0 !~ /^File-(Name|Date|Size)   : / { lines[++count] = $0 }
    END { while (count > 0 && lines[count] == "") count--; for (i = 1; i <= count; i++) print lines[i] }
  ' "$work/LISTS/ALL.TXT"
}

# kept_model FILE: the stored description in FILE as the kept layout shows it, when
# every line fits; exit status 1 when a line does not.
kept_model() {
  LC_ALL=C awk '
    length($0) > 65 || /\t/ { wide = 1 }
    { line[NR] = $0 }
    END {
      if (wide) exit 1
      if (NR == 0) { print "Description : "; exit 0 }
      for (i = 1; i <= NR; i++) {
        if (i == 1) print "Description : " line[i]
        else if (line[i] == "") print ""
        else print "              " line[i]
      }
    }' "$1"
}

run_zentrova -czentrova.prm
expect_status 0
wide=$(LC_ALL=C awk '{ sub(/\r$/, "") } length($0) > 79' "$work/LISTS/ALL.TXT" | wc -l)
[ "$wide" = 0 ] || fail "the kept layout has $wide lines wider than 79 columns"

checked=0; drawn=0
while IFS='|' read -r area_number id name; do
  sqlite3 -batch "$work/base/filebase.db" "SELECT writefile('$scratch/stored', description) FROM files WHERE id = $id" \
    > /dev/null
  block_description "$area_number" "$name" > "$scratch/shown"
  if kept_model "$scratch/stored" > "$scratch/model"; then
    if cmp -s "$scratch/model" "$scratch/shown"; then
      drawn=$((drawn + 1))
    else
      fail "area $area_number $name does not show as stored:"
      show_difference "$scratch/model" "$scratch/shown"
    fi
  else
    # Wrapped: the same words, in the same order.
    stored_words=$(LC_ALL=C tr -d ' \t\n' < "$scratch/stored")
    shown_words=$(sed '1s/^Description : //' "$scratch/shown" | LC_ALL=C tr -d ' \t\n')
    [ "$stored_words" = "$shown_words" ] || fail "area $area_number $name lost text in its wrapped lines"
  fi
  checked=$((checked + 1))
done < <(sqlite3 -batch -separator '|' "$work/base/filebase.db" "SELECT area, id, name FROM files ORDER BY area, name")
[ "$checked" -gt 0 ] || fail "no file was checked"
diz_files=$(sqlite3 -batch "$work/base/filebase.db" "SELECT count(*) FROM files WHERE area = 2 AND description <> ''")
echo "kept layout: $drawn of $checked descriptions line for line as stored, $diz_files of them FILE_ID.DIZ; no line wider than 79"

# The default layout: the re-flow of before.
sed -i '/^DESCLAYOUT/d' "$work/zentrova.prm"
run_zentrova -czentrova.prm
expect_status 0
LC_ALL=C awk '{ sub(/\r$/, "") } /^File-Name/ { block++ } length($0) > 79 { wide[block] = 1 }
  END { n = 0; for (b in wide) n++; print "re-flow: " n " of " block " descriptions have lines wider than 79" }' \
  "$work/LISTS/ALL.TXT"
finish
