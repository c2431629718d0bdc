#!/usr/bin/env bash
# The speed and memory benchmark of the list generator and the maintenance tool.
#
#   bench/run.sh [--sizes 10000,100000,1000000] [--rounds 5] [--import-files 100000]
#                [--workdir DIR] [--skip-lists] [--skip-import] [--browser]
#                [--zentrova BIN] [--filebase BIN] [--cpus LIST] [--baseline BIN]
#
# Builds the programs in build-bench (Release, -O2), makes a board for every size
# (zbench base), and measures, alternating round by round:
#   zentrova writing the all-files list only, zentrova writing both lists, zentrova
#   writing the all-files list and the web site (over the site of the round before, a
#   base that did not change; after a change of one file in each of 1% of the areas;
#   into an empty web directory), zentrova writing the all-files list with its ZIP
#   copy, and the sqlite3 shell writing the same columns of the same rows to a file;
# then, with --browser, the web site in headless chromium: the search page's first
# result and its end for 100,000 and 1,000,000 files, and the load of an area page of
# a 50,000-file area (a board of its own);
# then a directory of --import-files files with a FILES.BBS (zbench import-dir), timing
# `filebase init` + `filebase import --quiet` against `find` over the same directory.
# Prints medians, ratios, output sizes and peak resident memory. It never fails on a
# time: the figures are for reading, and the machines are shared. --zentrova and
# --filebase measure other builds of the programs (the build step is then skipped);
# --cpus runs every timed command on those processors only (taskset -c LIST).
# --baseline BIN (another build of zentrova, say the one before a change) first makes
# every board's lists, consoles and web site with BIN and with the measured build,
# untimed, and compares them byte for byte (compare_outputs.sh): a difference ends
# the run with status 1.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-bench"
source "$here/build.sh"
sizes=10000,100000,1000000
rounds=5
import_files=100000
workdir="$build/bench-data"
run_lists=1
run_import=1
run_browser=0
zentrova=""
filebase=""
cpus=""
baseline=""

while [ $# -gt 0 ]; do
  case "$1" in
    --sizes) sizes=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --import-files) import_files=$2; shift 2 ;;
    --workdir) workdir=$2; shift 2 ;;
    --skip-lists) run_lists=0; shift ;;
    --skip-import) run_import=0; shift ;;
    --browser) run_browser=1; shift ;;
    --zentrova) zentrova=$(realpath "$2"); shift 2 ;;
    --filebase) filebase=$(realpath "$2"); shift 2 ;;
    --cpus) cpus=$2; shift 2 ;;
    --baseline) baseline=$(realpath "$2"); shift 2 ;;
    -h|--help) sed -n '2,27p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

# --- build ---------------------------------------------------------------------------
targets=()
[ -z "$zentrova" ] && [ "$run_lists" = 1 ] && targets+=(zentrova)
[ -z "$filebase" ] && [ "$run_import" = 1 ] && targets+=(filebase)
if [ ${#targets[@]} -gt 0 ]; then
  build_release "${targets[@]}"
fi
zentrova=${zentrova:-$build/bin/zentrova}
filebase=${filebase:-$build/bin/filebase}

build_zbench

mkdir -p "$workdir"
run_time=$(date +%s)
results="$workdir/results.txt"
: >"$results"
say() { echo "$*" | tee -a "$results"; }

say "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo)"
say "sqlite3 shell $(sqlite3 --version | cut -d' ' -f1), $(date -u '+%Y-%m-%d %H:%M UTC'), $rounds rounds," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
say "programs: $zentrova, $filebase (source $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown))"
[ -n "$cpus" ] && say "every timed command on processors $cpus only (taskset -c $cpus)"

# median of the numbers on standard input
median() { sort -g | awk '{v[NR]=$1} END {if (NR%2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
maximum() { sort -g | tail -n1; }
# timed RUN... : appends "wall user sys rss status" of one run to the file named by $log
timed() {
  if [ -n "$cpus" ]; then taskset -c "$cpus" "$zbench" time "$@" >>"$log"; else "$zbench" time "$@" >>"$log"; fi
}
# field N of every line of a log, one number a line
field() { awk -v c="$2" '{print $c}' "$1"; }
check_status() {  # log name: every run must have ended with status 0
  if awk '$5 != 0 {bad=1} END {exit !bad}' "$1"; then
    echo "run.sh: $2 failed (exit status $(awk '$5 != 0 {print $5; exit}' "$1")); console output:" >&2
    return 1
  fi
}
mib() { awk -v b="$1" 'BEGIN {printf "%.1f MB", b/1e6}'; }
sum_row_files() { LC_ALL=C grep -a '^Sum ' "$1" | awk '{print $(NF-2)}'; }

# first_bytes DIR: when the first byte of each list is written (to the new, still unnamed
# file), in ms after the program starts: one run of both lists under strace, which
# slows it a little. Skipped without strace (Debian package strace).
first_bytes() {
  command -v strace >/dev/null || { echo "first byte: no strace"; return 0; }
  (cd "$1" && strace --seccomp-bpf -f -ttt -e trace=execve,openat,write -o "$1/strace.log" "$zentrova" -cboth.prm >/dev/null)
  awk '
    /execve\(/ && !start {start = $2}
    /O_TMPFILE/ && /= [0-9]+$/ {fd[$NF] = ++lists}
    match($0, /write\([0-9]+,/) {
      f = substr($0, RSTART + 6, RLENGTH - 7)
      if ((f in fd) && !(f in seen)) {
        seen[f] = 1
        printf "first byte of list %d after %.0f ms (traced)\n", fd[f], ($2 - start) * 1000
      }
    }' "$1/strace.log"
}

# --- lists ---------------------------------------------------------------------------
if [ "$run_lists" = 1 ]; then
  summary=()
  for n in ${sizes//,/ }; do
    dir="$workdir/lists-$n"
    say ""
    say "== $n files"
    # Upload times relative to the time of this run, so that the new-files list holds
    # its tenth of the files (the last NEWDAYS days before the run).
    "$zbench" base "$dir" "$n" 1 30 "$run_time" | tee -a "$results"
    query=$(cat "$dir/query.sql")
    if [ -n "$baseline" ]; then
      "$here/compare_outputs.sh" "$dir" "$zentrova" "$baseline" "$run_time" || exit 1
      say "lists, consoles and web site: the same bytes as those of $baseline"
    fi
    run_all() { timed --cwd "$dir" -- "$zentrova" -call.prm; }
    run_both() { timed --cwd "$dir" -- "$zentrova" -cboth.prm; }
    run_web() { timed --cwd "$dir" -- "$zentrova" -cweb.prm; }
    run_zip() { timed --cwd "$dir" -- "$zentrova" -czip.prm; }
    run_shell() { timed --cwd "$dir" --stdout "$dir/shell.out" -- sqlite3 -batch base/filebase.db "$query"; }
    # Untimed: one file more in each of 1% of the areas changes its description (areas
    # 1, 101, 201, ...: all listed); and the web directory emptied.
    change_areas() {
      sqlite3 -batch "$dir/base/filebase.db" "UPDATE files SET description = description || ' (round $1)'
        WHERE id IN (SELECT min(id) FROM files WHERE area % 100 = 1 AND listable = 1 GROUP BY area);"
    }
    empty_site() { rm -rf "$dir/www" && mkdir "$dir/www"; }
    # one untimed round fills the page cache with the database
    log=/dev/null; run_all; run_both; run_web; run_zip; run_shell
    for kind in all both web web1 webfirst zip shell; do : >"$dir/$kind.log"; done
    for ((r = 1; r <= rounds; r++)); do
      log="$dir/all.log"; run_all
      log="$dir/web.log"; run_web
      change_areas "$r"
      log="$dir/web1.log"; run_web
      empty_site
      log="$dir/webfirst.log"; run_web
      log="$dir/both.log"; run_both
      log="$dir/zip.log"; run_zip
      log="$dir/shell.log"; run_shell
    done
    if ! check_status "$dir/all.log" "zentrova -call.prm" || ! check_status "$dir/both.log" "zentrova -cboth.prm"; then
      (cd "$dir" && "$zentrova" -cboth.prm) >&2 || true
      exit 1
    fi
    if ! check_status "$dir/web.log" "zentrova -cweb.prm" || ! check_status "$dir/web1.log" "zentrova -cweb.prm" ||
       ! check_status "$dir/webfirst.log" "zentrova -cweb.prm"; then
      (cd "$dir" && "$zentrova" -cweb.prm) >&2 || true
      exit 1
    fi
    if ! check_status "$dir/zip.log" "zentrova -czip.prm"; then
      (cd "$dir" && "$zentrova" -czip.prm) >&2 || true
      exit 1
    fi
    zip_s=$(field "$dir/zip.log" 1 | median)
    zip_rss=$(field "$dir/zip.log" 4 | maximum)
    zip_size=$(stat -c %s "$dir/lists/ALLFILES.ZIP")
    check_status "$dir/shell.log" "sqlite3" || exit 1
    web_s=$(field "$dir/web.log" 1 | median)
    web1_s=$(field "$dir/web1.log" 1 | median)
    webfirst_s=$(field "$dir/webfirst.log" 1 | median)
    web_rss=$(cat "$dir/web.log" "$dir/web1.log" "$dir/webfirst.log" | field /dev/stdin 4 | maximum)
    web_size=$(du -sb "$dir/www" | cut -f1)
    web_pages=$(find "$dir/www" -name '*.html' | wc -l)
    index_size=$(find "$dir/www" -name 'search-*.js' -printf '%s\n' | awk '{s += $1} END {print s + 0}')
    index_scripts=$(find "$dir/www" -name 'search-*.js' | wc -l)
    index_largest=$(find "$dir/www" -name 'search-*.js' -printf '%s\n' | maximum)
    all_s=$(field "$dir/all.log" 1 | median)
    both_s=$(field "$dir/both.log" 1 | median)
    shell_s=$(field "$dir/shell.log" 1 | median)
    all_rss=$(field "$dir/all.log" 4 | maximum)
    both_rss=$(field "$dir/both.log" 4 | maximum)
    shell_rss=$(field "$dir/shell.log" 4 | maximum)
    all_size=$(stat -c %s "$dir/lists/ALLFILES.TXT")
    new_size=$(stat -c %s "$dir/lists/NEWFILES.TXT")
    shell_size=$(stat -c %s "$dir/shell.out")
    say "outputs: all-files list $(mib "$all_size") ($(sum_row_files "$dir/lists/ALLFILES.TXT") files)," \
      "new-files list $(mib "$new_size") ($(sum_row_files "$dir/lists/NEWFILES.TXT") files), shell $(mib "$shell_size")"
    {
      printf '%-28s %10s %10s %10s %12s\n' "median of $rounds" "wall s" "user s" "sys s" "peak RSS KiB"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "zentrova, all-files list" "$all_s" \
        "$(field "$dir/all.log" 2 | median)" "$(field "$dir/all.log" 3 | median)" "$all_rss"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "zentrova, both lists" "$both_s" \
        "$(field "$dir/both.log" 2 | median)" "$(field "$dir/both.log" 3 | median)" "$both_rss"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "zentrova, all + web, same" "$web_s" \
        "$(field "$dir/web.log" 2 | median)" "$(field "$dir/web.log" 3 | median)" "$(field "$dir/web.log" 4 | maximum)"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "zentrova, all + web, 1% new" "$web1_s" \
        "$(field "$dir/web1.log" 2 | median)" "$(field "$dir/web1.log" 3 | median)" "$(field "$dir/web1.log" 4 | maximum)"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "zentrova, all + web, empty" "$webfirst_s" \
        "$(field "$dir/webfirst.log" 2 | median)" "$(field "$dir/webfirst.log" 3 | median)" \
        "$(field "$dir/webfirst.log" 4 | maximum)"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "zentrova, all-files + ZIP" "$zip_s" \
        "$(field "$dir/zip.log" 2 | median)" "$(field "$dir/zip.log" 3 | median)" "$zip_rss"
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "sqlite3 -batch SELECT" "$shell_s" \
        "$(field "$dir/shell.log" 2 | median)" "$(field "$dir/shell.log" 3 | median)" "$shell_rss"
      awk -v a="$all_s" -v b="$both_s" -v s="$shell_s" \
        'BEGIN {printf "ratio all-files / shell %.2f, both lists / shell %.2f\n", a/s, b/s}'
      awk -v a="$all_s" -v w="$web_s" -v w1="$web1_s" -v wf="$webfirst_s" -v p="$web_pages" -v z="$web_size" \
        'BEGIN {printf "web site: %d pages, %.1f MB; all-files list + web site / all-files list: %.2f over the same " \
                "base, %.2f with 1%% of the areas changed, %.2f into an empty directory\n", p, z/1e6, w/a, w1/a, wf/a}'
      awk -v s="$index_size" -v n="$index_scripts" -v l="$index_largest" \
        'BEGIN {printf "search index: %d scripts, %.1f MB, the largest %.1f KB\n", n, s/1e6, l/1e3}'
      awk -v a="$all_s" -v z="$zip_s" -v l="$all_size" -v c="$zip_size" \
        'BEGIN {printf "ZIP copy: %.1f MB, %.3f of the list; all-files list + ZIP / all-files list %.2f\n", c/1e6, c/l, z/a}'
      for kind in all both web webfirst zip shell; do
        awk '{print $2 + $3}' "$dir/$kind.log" | median |
          awk -v k="$kind" '{printf "CPU time (user + sys, median), %s: %.3f s\n", k, $1}'
      done
      first_bytes "$dir"
    } | tee -a "$results"
    summary+=("$(awk -v n="$n" -v a="$all_s" -v b="$both_s" -v s="$shell_s" -v ra="$all_rss" -v rb="$both_rss" \
      -v rs="$shell_rss" -v w="$web_s" -v rw="$web_rss" 'BEGIN {printf "%9d %9.3f %9.3f %9.3f %7.2f %7.2f %8.2f %9d %9d %9d %9.3f %7.2f %9d",
        n, a, b, s, a/s, b/s, a*1e6/n, ra, rb, rs, w, w/a, rw}')")
  done
  say ""
  say "== lists, summary (seconds are medians; µs/file is the all-files list per file of the base)"
  say "$(printf '%9s %9s %9s %9s %7s %7s %8s %9s %9s %9s %9s %7s %9s' files all_s both_s shell_s all/sh both/sh us/file \
    rss_all rss_both rss_sh web_s web/all rss_web)"
  for line in "${summary[@]}"; do say "$line"; done
fi

# --- the site in a browser -----------------------------------------------------------
if [ "$run_browser" = 1 ]; then
  if ! command -v chromium >/dev/null || ! command -v node >/dev/null ||
     [ ! -d "$root/tests/browser/node_modules/puppeteer-core" ]; then
    say "browser: skipped (chromium, node or the browser test's npm packages missing: scripts/install-deps.sh)"
  else
    say ""
    say "== the web site in headless chromium (medians of $rounds)"
    for n in ${sizes//,/ }; do
      dir="$workdir/lists-$n"
      [ -f "$dir/www/search.html" ] || continue
      say "$n files: $(node "$here/browser_times.mjs" search "$dir/www" utility "$rounds")"
      # the name of the last listed file of the last listed area: its one result comes last
      last=$(sqlite3 -batch "$dir/base/filebase.db" "SELECT name FROM files WHERE listable = 1 AND area % 10 != 0
        ORDER BY area DESC, id DESC LIMIT 1")
      say "$n files: $(node "$here/browser_times.mjs" search "$dir/www" "$last" "$rounds")"
    done
    big="$workdir/area-50000"
    "$zbench" base "$big" 50000 1 30 "$run_time" 50000 | tee -a "$results"
    (cd "$big" && "$zentrova" -cweb.prm >/dev/null)
    say "one area of 50,000 files, at 1000 a page: $(node "$here/browser_times.mjs" page "$big/www" area-1.html "$rounds")," \
      "$(find "$big/www" -name 'area-1*.html' | wc -l) pages, the first $(($(stat -c %s "$big/www/area-1.html") / 1000)) KB"
    printf 'WEBPAGEFILES 50000\n' >> "$big/web.prm"
    rm -rf "$big/www" && mkdir "$big/www" && (cd "$big" && "$zentrova" -cweb.prm >/dev/null)
    say "the same area on one page (WEBPAGEFILES 50000): $(node "$here/browser_times.mjs" page "$big/www" area-1.html \
      "$rounds"), $(($(stat -c %s "$big/www/area-1.html") / 1000000)) MB"
  fi
fi

# --- import --------------------------------------------------------------------------
if [ "$run_import" = 1 ]; then
  dir="$workdir/import"
  say ""
  say "== import of $import_files files"
  "$zbench" import-dir "$dir/files" "$import_files" | tee -a "$results"
  run_find() { timed -- find "$dir/files" -type f -printf '%s %T@ %p\n'; }
  run_init() { rm -rf "$dir/base"; timed -- "$filebase" init "$dir/base"; }
  run_import() { timed -- "$filebase" import --quiet "$dir/base" 1 "$dir/files"; }
  log=/dev/null; run_find; run_init; run_import
  for kind in find init import; do : >"$dir/$kind.log"; done
  for ((r = 1; r <= rounds; r++)); do
    log="$dir/find.log"; run_find
    log="$dir/init.log"; run_init
    log="$dir/import.log"; run_import
  done
  check_status "$dir/init.log" "filebase init" || exit 1
  if ! check_status "$dir/import.log" "filebase import"; then
    rm -rf "$dir/base"; "$filebase" init "$dir/base" >&2 || true
    "$filebase" import "$dir/base" 1 "$dir/files" >&2 || true
    exit 1
  fi
  rows=$(sqlite3 -batch "$dir/base/filebase.db" "SELECT count(*) FROM files")
  find_s=$(field "$dir/find.log" 1 | median)
  init_s=$(field "$dir/init.log" 1 | median)
  import_s=$(field "$dir/import.log" 1 | median)
  {
    echo "base after import: $rows files, $(mib "$(stat -c %s "$dir/base/filebase.db")")"
    printf '%-28s %10s %10s %10s %12s\n' "median of $rounds" "wall s" "user s" "sys s" "peak RSS KiB"
    for kind in find init import; do
      printf '%-28s %10.3f %10.3f %10.3f %12d\n' "$kind" "$(field "$dir/$kind.log" 1 | median)" \
        "$(field "$dir/$kind.log" 2 | median)" "$(field "$dir/$kind.log" 3 | median)" \
        "$(field "$dir/$kind.log" 4 | maximum)"
    done
    awk -v f="$find_s" -v i="$init_s" -v m="$import_s" \
      'BEGIN {printf "ratio import / find %.2f, (init + import) / find %.2f\n", m/f, (i+m)/f}'
  } | tee -a "$results"
fi
echo ""
echo "figures written to $results"
