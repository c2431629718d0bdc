#!/usr/bin/env bash
# Where one run of zentrova spends its processor time, by stage: a profile of the
# whole run (perf record, Debian package linux-perf) whose samples are sorted by the
# function they hit and, inside the kernel, by the system call they belong to.
#
#   bench/stages.sh DIR SETTINGS [BIN] [CPUS]
#
# runs BIN (default build-bench/bin/zentrova) with -cSETTINGS in DIR (a board of zbench
# base, e.g. build-bench/bench-data/lists-1000000), on the processors CPUS (taskset
# -c; default all), and prints each stage's share of the samples and its seconds
# (the samples at 10 kHz of every thread).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=$1 prm=$2
bin=$(realpath "${3:-$here/../build-bench/bin/zentrova}")
cpus=${4:-}
command -v perf >/dev/null || { echo "stages.sh: perf not found (Debian package linux-perf)" >&2; exit 2; }
data=$(mktemp)
trap 'rm -f "$data"' EXIT
pin=()
[ -n "$cpus" ] && pin=(taskset -c "$cpus")
(cd "$dir" && "${pin[@]}" perf record -q -g -F 10000 -o "$data" "$bin" "-c$prm" >/dev/null)
# One sample: its leaf (the first frame) and the system call among its kernel frames.
perf script -i "$data" -F ip,sym,dso 2>/dev/null | awk '
  function stage(leaf, dso, call) {
    if (call != "") return call
    if (dso ~ /kernel/) return "kernel, other (page faults, scheduling, exit)"
    if (dso ~ /libsqlite3/) return "SQLite: step and column decoding"
    if (leaf ~ /^FSYS|copy_text|column_bytes|pack_file_date|days_in_month|FsysFileBase|whole_text|current_row/)
      return "the library'"'"'s per-file calls"
    if (leaf ~ /reflow|join_words|blank_from/) return "re-flow of descriptions"
    if (leaf ~ /kept_description|keep_description/) return "kept descriptions"
    if (leaf ~ /expand_template|ListTemplate/) return "template expansion"
    if (leaf ~ /RecordedOutput|RecordingBuffers|formatted_block|replay/) return "recording and replay of the writer'"'"'s calls"
    if (leaf ~ /write_crlf|put_text/) return "line-end conversion"
    if (leaf ~ /write_file_block|file_block_capacity|to_chars|put_right_aligned|put_decimal|DirectOutput::block/)
      return "file blocks (columns, numbers, dates)"
    if (leaf ~ /memmove|memcpy/) return "copies (memcpy)"
    if (leaf ~ /memchr|strlen/) return "searches (memchr, strlen)"
    if (leaf ~ /read_area|walk|Part|Consumer|offer_piece|deliver/) return "the walk and its consumers"
    if (leaf ~ /BufferedWriter|ListFileWriter/) return "the writer'"'"'s buffer"
    if (leaf ~ /^web|Web|Spool|spool|Page|page|search_|html|Html/) return "web site"
    if (dso ~ /libc|libstdc|libm|ld-linux|libgcc/) return "C library, other"
    return "other"
  }
  function flush() {
    if (n == 0) return
    s = stage(leaf, leafdso, call); count[s]++; total++
    n = 0; call = ""
  }
  /^$/ { flush(); next }
  {
    dso = $NF; sym = $0
    sub(/^[ \t]*[0-9a-f]+ /, "", sym); sub(/ \([^()]*\)$/, "", sym)
    if (n == 0) { leaf = sym; leafdso = dso }
    n++
    if (call == "" && dso ~ /kernel/) {
      if (sym ~ /pread64/) call = "kernel: reading the base (pread)"
      else if (sym ~ /sys_write|ksys_write/) call = "kernel: write of the lists"
      else if (sym ~ /sync_file_range|fdatasync|fsync/) call = "kernel: starting and syncing disk writes"
      else if (sym ~ /rename/) call = "kernel: rename (freeing the old list)"
      else if (sym ~ /futex/) call = "kernel: waits and wake-ups (futex)"
      else if (sym ~ /sys_read$|ksys_read|sys_openat|newfstatat|getdents/) call = "kernel: opening and reading the settings"
    }
  }
  END {
    flush()
    for (s in count) printf "%6.1f%%  %6.3f s  %s\n", 100 * count[s] / total, count[s] / 10000, s
  }' | sort -rn
