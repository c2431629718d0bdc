#!/usr/bin/env bash
# filebase on a real terminal: the pseudo-terminal that script(1) of util-linux
# (Debian package bsdutils) gives it. A caller's name that would set the terminal's
# title and a description that would clear the screen are shown escaped or, on a UTF-8 terminal, as the symbols of
# code page 437; piped, or with --raw, their bytes are kept.
#   terminal_test.sh FILEBASE_BINARY
set -u
filebase=$(realpath "$1")
command -v script > /dev/null || { echo "SKIP: script not found (Debian package bsdutils)"; exit 77; }
command -v sqlite3 > /dev/null || { echo "sqlite3 not found (Debian package sqlite3)"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

"$filebase" init "$scratch/base" --quiet || exit 1
sqlite3 "$scratch/base/filebase.db" "INSERT INTO files (area, name, size, file_date, uploaded, description)
  VALUES (1, 'T' || char(27) || ']0;X' || char(7) || '.ZIP', 1, '2001-01-01', 0, 'clear' || char(27) || '[2J')" ||
  exit 1

# on_terminal LOCALE ARG...: what filebase ARG... writes on a terminal in LOCALE, without
# the carriage returns that the terminal adds to each line end.
on_terminal() {
  local locale=$1 command
  shift
  printf -v command '%q ' "$filebase" "$@"
  LC_ALL=$locale script -qec "$command" /dev/null < /dev/null | tr -d '\r'
}

# expect WHAT TEXT ESCAPED: TEXT holds the printf-escaped ESCAPED.
expect() {
  local wanted
  wanted=$(printf "$3")
  case $2 in
    *"$wanted"*) ;;
    *) echo "FAIL: $1: no $(printf '%q' "$wanted") in:"; printf '%s\n' "$2" | od -c | head -8; failed=1 ;;
  esac
}

expect "piped" "$("$filebase" list "$scratch/base")" 'T\033]0;X\007.ZIP'
expect "a terminal in the C locale" "$(on_terminal C list "$scratch/base")" 'T\\x1b]0;X\\x07.ZIP'
expect "the bytes asked for" "$(on_terminal C list "$scratch/base" --raw)" 'clear\033[2J'
if locale -a 2> /dev/null | grep -qixE 'c\.utf-?8'; then
  expect "a UTF-8 terminal" "$(on_terminal C.UTF-8 list "$scratch/base")" 'T\342\206\220]0;X\342\200\242.ZIP'
  expect "a UTF-8 terminal, code page 1252" "$(on_terminal C.UTF-8 list "$scratch/base" --codepage 1252)" \
    'clear\\x1b[2J'
else
  echo "no C.UTF-8 locale here: the UTF-8 terminal is left out"
fi

[ $failed = 0 ] && echo ok
exit $failed
