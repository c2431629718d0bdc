#!/usr/bin/env bash
# Compares what two builds of zentrova make of one board of the benchmark, byte for
# byte: the lists of all.prm, both.prm and web.prm, the console of each run (but for
# the moment of the build in the banner) and the web site, each build run once in DIR
# under one frozen clock (libfaketime, Debian package faketime; TZ=UTC), so that the
# time lines and the new-files cut-off agree.
#
#   bench/compare_outputs.sh DIR MEASURED BASELINE UNIX_TIME
#
# Exit status 0: the same bytes; 1: a difference (named on standard error); 2: no
# libfaketime. Leaves DIR's lists and web directory empty.
set -euo pipefail
dir=$(realpath "$1") measured=$(realpath "$2") baseline=$(realpath "$3") at=$4

faketime_lib=
for candidate in /usr/lib/*/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
  [ -e "$candidate" ] && faketime_lib=$candidate && break
done
[ -n "$faketime_lib" ] || { echo "compare_outputs.sh: libfaketime not found (Debian package faketime)" >&2; exit 2; }
frozen=$(date -u -d "@$at" '+%Y-%m-%d %H:%M:%S')

for kind in baseline measured; do
  bin=$measured
  [ "$kind" = baseline ] && bin=$baseline
  out="$dir/compare-$kind"
  rm -rf "$out" "$dir/www" && mkdir -p "$out" "$dir/www"
  rm -f "$dir"/lists/*
  for prm in all both web; do
    (cd "$dir" && LD_PRELOAD=$faketime_lib FAKETIME="$frozen" TZ=UTC "$bin" "-c$prm.prm" >"$out/$prm.console")
    # the banner's second line names the moment of the build
    sed -E -i '2s/^Compiled at .* in /Compiled at @BUILD@ in /' "$out/$prm.console"
    for list in "$dir"/lists/*; do
      [ -f "$list" ] && mv "$list" "$out/$prm-$(basename "$list")"
    done
  done
  mv "$dir/www" "$out/www"
done
mkdir -p "$dir/www"
if ! diff -r "$dir/compare-baseline" "$dir/compare-measured" >/dev/null; then
  echo "compare_outputs.sh: $measured and $baseline differ in $dir:" >&2
  diff -rq "$dir/compare-baseline" "$dir/compare-measured" >&2 || true
  exit 1
fi
rm -rf "$dir/compare-baseline" "$dir/compare-measured"
