#!/usr/bin/env bash
# Builds both programs, makes the example board's file base with `filebase`, writes the
# board's lists and its web site with `zentrova`, and shows where they are.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DZENTROVA_TESTS=OFF >/dev/null
cmake --build build/release -j"${JOBS:-$(nproc)}" >/dev/null
bin=$PWD/build/release/bin

# A fresh copy of the board, so that the example itself stays as it is.
board=$PWD/build/example
rm -rf "$board"
cp -a example "$board"
cd "$board"
find files -type f -exec touch {} +
while read -r path day clock; do
  case $path in '#'* | '') continue ;; esac
  touch -d "$day $clock" "$path"
done < dates
mkdir -p lists www

"$bin/filebase" init base
"$bin/filebase" import base 1 files/utils
"$bin/filebase" import base 2 files/games
"$bin/filebase" import base 3 files/docs
"$bin/filebase" import base 4 files/sysop
echo
# What the settings check says of the board: nothing but its hidden Sysop area.
"$bin/filebase" check zentrova.prm
echo
"$bin/zentrova" -czentrova.prm
echo
echo "The example board's lists were written to:"
for list in lists/*; do echo "  $board/$list"; done
echo "and its web site to $board/www/ (open $board/www/index.html in a browser)"
