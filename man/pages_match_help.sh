#!/usr/bin/env bash
# Compares the manual pages with the programs' own help, so that neither drifts:
#  - zentrova(1): the options of the option list are those that `zentrova -?` shows;
#  - filebase(1): the subsections of COMMANDS are the commands of `filebase --help`,
#    and each command's subsection lists the options of `filebase COMMAND --help`
#    except those that the page describes once for every command.
#   pages_match_help.sh ZENTROVA FILEBASE PAGE_DIR
set -uf  # no globbing: option words such as "?" stay as they are
zentrova=$1
filebase=$2
pages=$3
failed=0

# compare WHAT HELP_WORDS PAGE_WORDS: reports the words that only one side has.
compare() {
  local only_help only_page
  only_help=$(comm -23 <(printf '%s\n' $2 | sort -u) <(printf '%s\n' $3 | sort -u))
  only_page=$(comm -13 <(printf '%s\n' $2 | sort -u) <(printf '%s\n' $3 | sort -u))
  if [ -n "$only_help" ]; then
    echo "FAIL: $1: in the help, not in the page:" $only_help; failed=1
  fi
  if [ -n "$only_page" ]; then
    echo "FAIL: $1: in the page, not in the help:" $only_page; failed=1
  fi
}

# The option words of the .It Fl lines of mdoc text on standard input: "-wait" for
# ".It Fl \-wait Ar seconds", "?" for ".It Fl \&?", "c" for ".It Fl c Ns Ar settings";
# a line ".It Fl h , Fl \-help" gives both.
page_options() {
  grep -E '^\.It Fl ' | sed -E 's/\\&//g; s/\\-/-/g' |
    awk '{ for (i = 2; i <= NF; i++) if ($i == "Fl") print $(i + 1) }'
}

# The lines of section $1 (.Sh) of page $2.
section() {
  awk -v name="$1" '/^\.Sh / { inside = ($0 == ".Sh " name); next } inside' "$2"
}

# zentrova: "-?" and "-c<filename>" give "?" and "c".
help_words=$("$zentrova" -? | grep -E '^[-/].' | cut -c2)
compare "zentrova options" "$help_words" "$(section DESCRIPTION "$pages/zentrova.1" | page_options)"

# filebase: commands.
page=$pages/filebase.1
help_commands=$("$filebase" --help | awk '/^Commands:/ { inside = 1; next } inside && NF == 0 { exit } inside { print $1 }')
page_commands=$(section COMMANDS "$page" | sed -n 's/^\.Ss //p')
compare "filebase commands" "$help_commands" "$page_commands"

# filebase: options, per command; those described for every command stand in
# DESCRIPTION and must be in the help of every command.
common=$(section DESCRIPTION "$page" | page_options | sed 's/^-//')
for command in $help_commands; do
  help_options=$("$filebase" "$command" --help | sed -nE 's/^  --([a-z][a-z0-9-]*).*/\1/p')
  own=$(section COMMANDS "$page" |
        awk -v name="$command" '/^\.Ss / { inside = ($0 == ".Ss " name); next } inside' |
        page_options | sed 's/^-//')
  expected=$(comm -23 <(printf '%s\n' $help_options | sort -u) <(printf '%s\n' $common | sort -u))
  compare "filebase $command options" "$expected" "$own"
  for option in $common; do
    case $option in h | help) continue ;; esac
    printf '%s\n' $help_options | grep -qxF -- "$option" ||
      { echo "FAIL: filebase $command --help lacks --$option, which the page gives every command"; failed=1; }
  done
done

[ $failed = 0 ] && echo ok
exit $failed
