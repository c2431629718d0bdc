# Shared by the fault tests, which break a run of the list generator on purpose and
# check, byte for byte, that nothing is lost: the exit status and the console text are
# the documented ones, the previous list is still whole, and no temporary file or any
# other file has appeared. A test script sources this file with the binary as $1:
#
#   source "$(dirname "$0")/lib.sh" "$1"
#   make_board; run_zentrova -czentrova.prm; expect_status 1; ...; finish
#
# The board: settings zentrova.prm (FILESBASE base, FILESCONFIG areas.cfg, ALLFILES
# LISTS/ALL.TXT), one listed area (number 1, "Utilities") with one file, and a previous
# list LISTS/ALL.TXT whose bytes no run would write. Settings values are upper-cased
# by the program, so every name it writes or reads is upper case here.
# The clock is frozen at $FAKETIME by libfaketime and TZ is EST5EDT, as in run_case.sh
# ($run_tz: a script may give its runs another TZ, or none);
# the banner's build date is replaced by @BUILD@ after its format has been checked.
# Exit status 77 means skipped (CTest SKIP_RETURN_CODE).
set -u
shopt -s lastpipe  # so that a check at the end of a pipeline (... | expect_file) counts
zentrova=$(realpath "$1")
source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
schema=$source_dir/tests/schema/filebase.sql
export FAKETIME=${FAKETIME_AT:-1798000000}

faketime_lib=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$candidate" ] && faketime_lib=$candidate && break
done
[ -n "$faketime_lib" ] || { echo "libfaketime not found (Debian package faketime)"; exit 1; }
command -v sqlite3 > /dev/null || { echo "sqlite3 not found (Debian package sqlite3)"; exit 1; }

scratch=$(mktemp -d)
work=$scratch/work
mkdir -p "$work"
cleanup_hooks=()
cleanup() {
  local hook
  for hook in "${cleanup_hooks[@]}"; do eval "$hook"; done
  chmod -R u+rwx "$scratch" 2> /dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

failed=0
fail() { echo "FAIL: $*"; failed=1; }
skip() { echo "SKIP: $*"; exit 77; }
finish() { [ "$failed" = 0 ] && echo ok; exit "$failed"; }
# Names a case in the output, for scripts that check several.
case_name=
begin_case() { case_name=$1; echo "-- $1"; }

## The board ##########################################################################

sql() { sqlite3 -batch "$1" "$2" > /dev/null || { echo "sqlite3 failed on $1"; exit 1; }; }

# make_board: the settings, the areas, the base with its one file and the previous list.
make_board() {
  rm -rf "$work" && mkdir -p "$work/base" "$work/LISTS"
  printf 'FILESBASE base\nFILESCONFIG areas.cfg\nALLFILES LISTS/ALL.TXT\n' > "$work/zentrova.prm"
  printf 'AREABEGIN\nNAME Utils\nNUMBER 1\nDESC Utilities\nFLAGS 0\nAREAEND\n' > "$work/areas.cfg"
  sql "$work/base/filebase.db" ".read '$schema'"
  sql "$work/base/filebase.db" "INSERT INTO files (area, name, size, file_date, uploaded, uploader,
      downloads, description) VALUES (1, 'TOOLS.ZIP', 12345, '1995-07-03', 1700000000, 'Sysop', 7,
      'Handy tools');"
  write_previous_list
}

# write_previous_list: LISTS/ALL.TXT with bytes of its own, also kept as $scratch/previous.
write_previous_list() {
  { printf 'The previous list.\r\n'; seq -f 'line %g of the previous list, which must survive' 1 2000 |
      sed 's/$/\r/'; } > "$scratch/previous"
  cp "$scratch/previous" "$work/LISTS/ALL.TXT"
}

# add_files COUNT: COUNT more files in area 1, each with a description of about 200
# bytes, so that their list is about 400 bytes a file.
add_files() {
  sql "$work/base/filebase.db" "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n
      WHERE i < $1) INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads,
      description) SELECT 1, 'FILE' || i || '.ZIP', i * 10, '2001-02-03', 1700000000, 'Uploader',
      i % 100, 'A description of file number ' || i || ' that runs on for a while, so that the '
      || 'list grows: ' || substr(printf('%0150d', i), 1, 150) FROM n;"
}

# make_entry KIND PATH: a directory, FIFO, device (with the null device's numbers; only
# as root) or socket at PATH in place of what stands there; fails where this machine
# cannot make one. $entry_test is then the test(1) option that the entry passes.
make_entry() {
  rm -rf "$2"
  case $1 in
    directory) entry_test=-d; mkdir "$2" ;;
    fifo) entry_test=-p; mkfifo "$2" ;;
    device) entry_test=-c; [ "$(id -u)" = 0 ] && mknod "$2" c 1 3 2> /dev/null ;;
    socket)
      entry_test=-S
      perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0], Listen => 1) or exit 1' "$2" ;;
    *) echo "make_entry: unknown kind $1"; exit 1 ;;
  esac
}

## Running ############################################################################

# Prefix for a run without the power to override file permissions: empty for a normal
# user; as root, setpriv drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH, so that
# permission bits bind root too. Skips the test when neither is possible.
unprivileged=()
need_unprivileged() {
  if [ "$(id -u)" -ne 0 ]; then unprivileged=(); return; fi
  command -v setpriv > /dev/null || skip "running as root without setpriv: permissions cannot be tested"
  unprivileged=(setpriv --bounding-set=-dac_override,-dac_read_search --)
  local probe=$scratch/probe
  mkdir -p "$probe" && chmod 555 "$probe"
  if "${unprivileged[@]}" touch "$probe/x" 2> /dev/null; then
    skip "setpriv could not drop the permission override"
  fi
  chmod 755 "$probe" && rm -rf "$probe"
}

# Another local user, 65534: the board's own unprivileged user, who owns the board's
# directories, or anyone else on the machine. need_other_user skips the test unless it
# runs as root and setpriv can run a command as that user; it opens $scratch to that
# user's search, so that the board below it can be reached, and runs the program from
# a copy there (the build may lie below a directory that only root may search).
# `"${other_user[@]}" CMD` then runs CMD as that user (files it makes are that user's).
other_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
need_other_user() {
  [ "$(id -u)" -eq 0 ] || skip "another user's files can be staged only as root"
  command -v setpriv > /dev/null || skip "setpriv not found (Debian package util-linux)"
  [ "$("${other_user[@]}" id -u 2> /dev/null)" = 65534 ] || skip "setpriv cannot run a command as user 65534"
  chmod 711 "$scratch"
  cp "$zentrova" "$scratch/zentrova" && chmod 755 "$scratch/zentrova" && zentrova=$scratch/zentrova
}

# need_tmpfs: skips the test unless it may mount a tmpfs in a private mount namespace
# (root only), which the full-disk cases use for a small directory.
need_tmpfs() {
  [ "$(id -u)" -eq 0 ] || skip "mounting a tmpfs needs root"
  (cd "$scratch" && mkdir -p m && unshare -m sh -c 'mount -t tmpfs -o size=256k tmpfs m') ||
    skip "cannot mount a tmpfs here"
  rmdir "$scratch/m"
}

# run_zentrova ARG...: one run in $work; $out/stdout (banner date normalised),
# $out/stderr, $status. $run_prefix (an array) goes before the binary.
out=$scratch/out
run_prefix=()
run_tz=(TZ=EST5EDT)
run_zentrova() {
  start_zentrova "$@"
  wait_zentrova
}

# start_zentrova ARG...: the same run in the background; its process id is $pid.
start_zentrova() {
  mkdir -p "$out"
  snapshot > "$out/before"
  (cd "$work" && exec "${run_prefix[@]}" env -u TZ "${run_tz[@]}" LD_PRELOAD="$faketime_lib" FAKETIME_FMT=%s \
     ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0" \
     "$zentrova" "$@" > "$out/stdout" 2> "$out/stderr") &
  pid=$!
}

# wait_zentrova: waits for the run that start_zentrova began; sets $status.
wait_zentrova() {
  wait "$pid" 2> /dev/null  # quiet about a run that a test killed
  status=$?
  normalise_banner "$out/stdout"
}

normalise_banner() {
  sed -E -i '2s/^Compiled at [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}, [0-2][0-9]:[0-5][0-9]:[0-5][0-9] in sunny Saltbay\.$/Compiled at @BUILD@ in sunny Saltbay./' "$1"
}

# Relative path and checksum of every entry under $work, hidden ones included; a
# symbolic link with its text (a link is not followed: it may point anywhere, or at
# nothing yet).
snapshot() {
  (cd "$work" && find . -mindepth 1 -type f -print0 | sort -z | xargs -0 -r sha256sum
   cd "$work" && find . -mindepth 1 -type l -printf 'link %l %p\n' | sort
   cd "$work" && find . -mindepth 1 -type d | sort)
}

## Expected console text ##############################################################

# The console up to the list: banner, settings file $1 (default zentrova.prm), $2
# "uknown keyword" lines (default 0), the area file.
console_start() {
  local settings=${1:-zentrova.prm} unknown=${2:-0} i
  printf 'Allfiles-List-Generator to Vellmar-Filebase by the Zentrova project, v1.0\n'
  printf 'Compiled at @BUILD@ in sunny Saltbay.\n'
  printf 'type zentrova -? displays commandline-help\n\n'
  printf 'Using FileArea-Configfile : \\Vellmar\\System\\File_Areas\n'
  printf 'Using ZENTROVA-Configfile  : %s\n' "$settings"
  printf '\nparsing config-file ... '
  for ((i = 0; i < unknown; i++)); do printf '\nuknown keyword in configfile-line'; done
  printf '\nparsing area-file ... \n'
}
console_ready() { printf '\n... ready \a\n'; }

## Expected list ######################################################################

# pad ESCAPED WIDTH: the printf-escaped text, then blanks up to WIDTH bytes.
pad() {
  local length
  length=$(printf "$1" | wc -c)
  printf "$1"
  if [ "$length" -lt "$2" ]; then printf '%*s' $(($2 - length)) ''; fi
}
rule() { head -c 75 /dev/zero | tr '\0' '\304'; printf '\r\n'; }

# reference_list [AREA_DESCRIPTION [FILE_DESCRIPTION]]: the list of the board, both
# texts printf-escaped; AREA_DESCRIPTION "-" means no area at all (an empty list).
reference_list() {
  local area=${1:-Utilities} description=${2:-Handy tools}
  if [ "$area" != - ]; then
    printf 'File-Name   : %-35s\r\n' TOOLS.ZIP
    printf 'File-Date   : 07/03/1995         Downloaded  : 7 times\r\n'
    printf 'File-Size   :    12345 Bytes   Uploader    : Sysop\r\n'
    printf 'Description : '; printf "$description"; printf '\r\n\r\n'
  fi
  printf '\r\n\r\n'
  printf '%-56s %5s   %-9s\r\n' File-Area FCount '  FSize'
  rule
  if [ "$area" != - ]; then pad "$area" 56; printf ' - %4d - %9d\r\n' 1 12345; fi
  rule
  printf '%-56s - %4d - %9d\r\n' Sum "$([ "$area" != - ] && echo 1 || echo 0)" \
    "$([ "$area" != - ] && echo 12345 || echo 0)"
  printf '\r\n\r\n%19sAllfiles-List generated by Zentrova 1.0\r\n' ''
  printf "        at 26 minutes after 23 o'clock (EST)  Tuesday, December 22 2026\r\n"
}

## Checks #############################################################################

# od listing of where two files differ, for the report.
show_difference() {
  diff <(od -An -c "$1") <(od -An -c "$2") | head -12
}

expect_status() {
  [ "$status" = "$1" ] || fail "${case_name:+$case_name: }exit status $status, expected $1"
  if [ -s "$out/stderr" ]; then
    fail "${case_name:+$case_name: }unexpected standard error:"
    head -10 "$out/stderr"
  fi
}

# expect_stdout: the expected console text on standard input.
expect_stdout() {
  cat > "$out/expected-stdout"
  if ! cmp -s "$out/stdout" "$out/expected-stdout"; then
    fail "${case_name:+$case_name: }standard output differs (expected <, actual >):"
    show_difference "$out/expected-stdout" "$out/stdout"
  fi
}

# expect_file PATH: the file under $work holds exactly the bytes on standard input.
expect_file() {
  cat > "$out/expected-file"
  if [ ! -f "$work/$1" ]; then
    fail "${case_name:+$case_name: }$1 is missing"
  elif ! cmp -s "$work/$1" "$out/expected-file"; then
    fail "${case_name:+$case_name: }$1 differs from what was expected (expected <, actual >):"
    show_difference "$out/expected-file" "$work/$1"
  fi
}

# expect_complete_run [UNKNOWN [AREA_DESCRIPTION [FILE_DESCRIPTION]]]: the run wrote
# LISTS/ALL.TXT as reference_list gives it and ended well, after UNKNOWN "uknown
# keyword" lines (default 0), and changed nothing else.
expect_complete_run() {
  expect_status 0
  { console_start zentrova.prm "${1:-0}"; printf 'get Filesdata for LISTS/ALL.TXT\n'; console_ready; } |
    expect_stdout
  reference_list "${2:-Utilities}" "${3:-Handy tools}" | expect_file LISTS/ALL.TXT
  expect_only_changed LISTS/ALL.TXT
}

# expect_failed_run MESSAGE: the run ended with exit status 1 after the printf-escaped
# MESSAGE, which follows "get Filesdata for LISTS/ALL.TXT"; the previous list is whole
# and nothing has changed.
expect_failed_run() {
  expect_status 1
  { console_start; printf 'get Filesdata for LISTS/ALL.TXT'; printf "$1"; } | expect_stdout
  expect_previous_list
  expect_only_changed
}

expect_previous_list() {
  expect_file LISTS/ALL.TXT < "$scratch/previous"
}

# expect_only_changed [PATH...]: apart from the named paths, every entry under $work is
# as it was before the run, and none has appeared or gone: no temporary file is left.
expect_only_changed() {
  snapshot > "$out/after"
  local changes line path
  changes=$(diff "$out/before" "$out/after" | sed -n 's/^[<>] .* //p; s/^[<>] \([^ ]*\)$/\1/p' | sort -u)
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    path=${line#./}
    local allowed=0 p
    for p in "$@"; do [ "$path" = "$p" ] && allowed=1; done
    [ "$allowed" = 1 ] || fail "${case_name:+$case_name: }$path was created, changed or removed"
  done <<< "$changes"
}

## A writer or a reader in another process ###########################################

# hold_base: the sqlite3 shell takes an exclusive lock on the board's base (BEGIN
# EXCLUSIVE) and keeps it until release_base; returns once the lock is held.
hold_base() {
  mkfifo "$scratch/holder"
  sqlite3 -batch "$work/base/filebase.db" < "$scratch/holder" > "$scratch/holder.out" 2>&1 &
  holder_pid=$!
  exec 9> "$scratch/holder"
  cleanup_hooks+=('release_base')
  # The writer waits for readers itself, such as the probe below.
  printf '.timeout 10000\nBEGIN EXCLUSIVE;\n' >&9
  local tries=0
  # The lock is held once a reader without a busy wait is refused.
  while sqlite3 -batch "$work/base/filebase.db" 'SELECT 1 FROM files LIMIT 1' > /dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] || { echo "the writer did not get its lock:"; cat "$scratch/holder.out"; exit 1; }
    sleep 0.02
  done
}

# release_base: the writer commits and ends.
release_base() {
  [ -n "${holder_pid:-}" ] || return 0
  { echo 'COMMIT;' >&9; exec 9>&-; } 2> /dev/null
  wait "$holder_pid" 2> /dev/null
  holder_pid=
}

# hold_read FILES: the sqlite3 shell opens a read transaction on the board's base and
# keeps it open until end_read, so that a writer's commit waits for it; returns once
# its read has given the count of files, which must be FILES.
hold_read() {
  mkfifo "$scratch/reader"
  sqlite3 -batch "$work/base/filebase.db" < "$scratch/reader" > "$scratch/reader.out" 2>&1 &
  reader_pid=$!
  exec 8> "$scratch/reader"
  cleanup_hooks+=('end_read')
  printf 'BEGIN;\nSELECT count(*) FROM files;\n' >&8
  local tries=0
  until grep -q "^$1\$" "$scratch/reader.out" 2> /dev/null; do
    tries=$((tries + 1)); [ "$tries" -lt 500 ] || { echo "the reader did not start"; exit 1; }
    sleep 0.02
  done
}

# end_read: the reader's transaction ends with its input, and the reader with it.
end_read() {
  [ -n "${reader_pid:-}" ] || return 0
  exec 8>&- 2> /dev/null
  wait "$reader_pid" 2> /dev/null
  reader_pid=
}
