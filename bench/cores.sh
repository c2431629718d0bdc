#!/usr/bin/env bash
# The lists against the sqlite3 shell on one, two and all processors.
#
#   bench/cores.sh [--sizes 10000,100000,1000000] [--rounds 5] [--cpus "0 0,1 all"]
#                  [--workdir DIR] [--zentrova BIN] [--baseline BIN]
#
# Builds zentrova in build-bench (Release, -O2) as run.sh does, makes a board for every
# size (zbench base), and for every processor set (taskset -c SET; "all": no taskset)
# runs, alternating round by round after one untimed round: zentrova writing the
# all-files list, both lists, the all-files list with the web site over the site of
# the round before (a base that did not change), and the sqlite3 shell writing the
# same columns of the same rows. Prints medians of wall time, the ratios to the shell,
# the CPU time (user + system) and its ratio to the shell's, and the peak resident
# memory. With --baseline, the lists, consoles and web site of BIN (another build) and
# of the measured build are first made once each, untimed, and compared byte for byte
# (compare_outputs.sh); a difference ends the script with status 1.
#
# Beside them, in the same alternation, the two floors of a list on one thread (zbench
# read-floor and write-floor): reading the listed rows as the library's listing does,
# writing nothing; and writing as many bytes as the all-files list has, as the list
# writer does, without reading anything. Their ratios to the shell say how far below
# the shell a list can get on this machine at all.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-bench"
source "$here/build.sh"
sizes=10000,100000,1000000
rounds=5
cpu_sets="0 0,1 all"
workdir="$build/bench-data"
zentrova=""
baseline=""

while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --cpus) cpu_sets=$2; shift 2 ;;
    --workdir) workdir=$2; shift 2 ;;
    --zentrova) zentrova=$(realpath "$2"); shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    -h|--help) sed -n '2,/^set /p' "$0" | grep '^#' | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "cores.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

if [ -z "$zentrova" ]; then
  build_release zentrova
  zentrova=$build/bin/zentrova
fi
build_zbench

mkdir -p "$workdir"
run_time=$(date +%s)
results="$workdir/cores.txt"
: >"$results"
say() { echo "$*" | tee -a "$results"; }
say "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'); sqlite3 shell" \
  "$(sqlite3 --version | cut -d' ' -f1); $(date -u '+%Y-%m-%d %H:%M UTC'); $rounds rounds;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
say "program: $zentrova (source $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown))"

median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
maximum() { sort -g | tail -n1; }
field() { awk -v c="$2" '{print $c}' "$1"; }
cpu_of() { awk '{print $2 + $3}' "$1" | median; }
bad_status() { awk '$5 != 0 {bad=1} END {exit !bad}' "$1"; }

rows=()
for n in ${sizes//,/ }; do
  dir="$workdir/cores-$n"
  say ""
  say "== $n files"
  "$zbench" base "$dir" "$n" 1 30 "$run_time" | tee -a "$results"
  query=$(cat "$dir/query.sql")
  if [ -n "$baseline" ]; then
    "$here/compare_outputs.sh" "$dir" "$zentrova" "$baseline" "$run_time" || exit 1
    say "lists, consoles and web site: the same bytes as those of $baseline"
  fi
  rm -rf "$dir/www" && mkdir "$dir/www"
  for set in $cpu_sets; do
    pin=()
    [ "$set" != all ] && pin=(taskset -c "$set")
    timed() { "${pin[@]}" "$zbench" time "$@" >>"$log"; }
    run_all() { timed --cwd "$dir" -- "$zentrova" -call.prm; }
    run_both() { timed --cwd "$dir" -- "$zentrova" -cboth.prm; }
    run_web() { timed --cwd "$dir" -- "$zentrova" -cweb.prm; }
    run_shell() { timed --cwd "$dir" --stdout "$dir/shell.out" -- sqlite3 -batch base/filebase.db "$query"; }
    run_read_floor() { timed --cwd "$dir" -- "$zbench" read-floor base/filebase.db "$listed"; }
    run_write_floor() { timed --cwd "$dir" -- "$zbench" write-floor lists/FLOOR.TXT "$list_bytes"; }
    log=/dev/null; run_all; run_both; run_web; run_shell
    listed=$(sed -n 's/.*area IN (\([0-9,]*\)).*/\1/p' "$dir/query.sql")
    list_bytes=$(stat -c %s "$dir/lists/ALLFILES.TXT")
    run_read_floor; run_write_floor
    for kind in all both web shell read write; do : >"$dir/$kind.log"; done
    for ((r = 1; r <= rounds; r++)); do
      log="$dir/all.log"; run_all
      log="$dir/both.log"; run_both
      log="$dir/web.log"; run_web
      log="$dir/shell.log"; run_shell
      log="$dir/read.log"; run_read_floor
      log="$dir/write.log"; run_write_floor
    done
    rm -f "$dir/lists/FLOOR.TXT"
    for kind in all both web shell read write; do
      if bad_status "$dir/$kind.log"; then echo "cores.sh: a run of $kind failed" >&2; exit 1; fi
    done
    all_s=$(field "$dir/all.log" 1 | median); both_s=$(field "$dir/both.log" 1 | median)
    web_s=$(field "$dir/web.log" 1 | median); shell_s=$(field "$dir/shell.log" 1 | median)
    read_s=$(field "$dir/read.log" 1 | median); write_s=$(field "$dir/write.log" 1 | median)
    rows+=("$(awk -v n="$n" -v c="$set" -v a="$all_s" -v b="$both_s" -v w="$web_s" -v s="$shell_s" \
      -v fr="$read_s" -v fw="$write_s" \
      -v ca="$(cpu_of "$dir/all.log")" -v cb="$(cpu_of "$dir/both.log")" -v cw="$(cpu_of "$dir/web.log")" \
      -v cs="$(cpu_of "$dir/shell.log")" -v ra="$(field "$dir/all.log" 4 | maximum)" \
      -v rb="$(field "$dir/both.log" 4 | maximum)" -v rw="$(field "$dir/web.log" 4 | maximum)" \
      -v rs="$(field "$dir/shell.log" 4 | maximum)" 'BEGIN {
        printf "| %s | %s | %.3f / %.3f / %.3f / %.3f s | %.2f | %.2f | %.2f | %.2f / %.2f / %.2f | %.1f / %.1f / %.1f / %.1f | %.2f / %.2f |",
          n, c, a, b, w, s, a/s, b/s, w/a, ca/cs, cb/cs, cw/cs, ra/1024, rb/1024, rw/1024, rs/1024, fr/s, fw/s}')")
    say "${rows[-1]}"
  done
done

say ""
say "== summary (medians of $rounds; CPU is user + system; peak RSS in MiB)"
say "| files | processors | wall all / both / web / shell | all / shell | both / shell | web / all | CPU all / both / web per shell | peak RSS all / both / web / shell | floors read / write per shell |"
say "|---:|---|---|---:|---:|---:|---|---|---|"
for row in "${rows[@]}"; do say "$row"; done
echo ""
echo "figures written to $results"
