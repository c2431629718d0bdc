#!/usr/bin/env bash
# Runs the bash completion of filebase against the built program: a table of command
# lines (the cursor in the last word) and the words offered.
#   completion_test.sh FILEBASE_BINARY COMPLETION_SCRIPT
set -u
filebase=$(realpath "$1")
source "$2"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" && mkdir base utils games && touch GAME.ZIP
failed=0

# expect "COMMAND LINE" "WORDS OFFERED": the line's last word is the one completed
# ("" for an empty one: end the line with a blank).
expect() {
  local line=$1 want=$2 got
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _filebase "$filebase" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | xargs)
  want=$(printf '%s\n' $want | sort | xargs)
  [ "$got" = "$want" ] || { echo "FAIL: '$line': offered '$got', expected '$want'"; failed=1; }
}

expect "filebase "                       "init import add list set move remove prune export check --help --version"
expect "filebase im"                     "import"
expect "filebase import --u"             "--uploaded --uploader"
expect "filebase import --re"            "--recursive --refresh"
expect "filebase import --recursive base 1 " "base games utils"
expect "filebase import --uploaded "     "file now date"
expect "filebase import --date l"        "list"
expect "filebase import --uploader "     ""
expect "filebase import base 1 "         "base games utils"
expect "filebase import base 1 utils g"  "games"
expect "filebase import --uploader Bob base 1 u" "utils"
expect "filebase add base 2 G"           "GAME.ZIP"
expect "filebase list base 1 "           ""
expect "filebase set base 1 GAME.ZIP --h" "--help --hidden"
expect "filebase export base 1 --"       "--counters --codepage --raw --wait --help"
expect "filebase list --codepage "       "437 850 866 1252 utf-8"
expect "filebase list --codepage 1252 base 1 --r" "--raw"
expect "filebase prune base 1 utils g"   "games"
expect "filebase move base 1 GAME.ZIP "  ""
expect "filebase check G"                 "GAME.ZIP"
expect "filebase check --"                "--strict --codepage --raw --wait --help"
expect "filebase bogus "                 ""

[ $failed = 0 ] && echo ok
exit $failed
