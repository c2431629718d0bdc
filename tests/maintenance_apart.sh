#!/usr/bin/env bash
# The maintenance program stands apart from the list generator's output side: no file
# of maintenance/ reaches, through any chain of includes, web/, driver/ or the list
# writer (lists/write_file_list*), and the built program holds no symbol of the site.
#   maintenance_apart.sh SOURCE_DIR FILEBASE_PROGRAM
set -euo pipefail
source_dir=$1
program=$2
cd "$source_dir"

declare -A seen=()
queue=()
while IFS= read -r file; do
  seen[$file]=1
  queue+=("$file")
done < <(find maintenance -name '*.cpp' -o -name '*.h' | sort)

status=0
while ((${#queue[@]} > 0)); do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r included; do
    case $included in
      web/* | driver/* | lists/write_file_list*)
        echo "$file includes $included" >&2
        status=1
        ;;
    esac
    if [[ -f $included && -z ${seen[$included]:-} ]]; then
      seen[$included]=1
      queue+=("$included")
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done

symbols=$(nm -C "$program" | grep -c 'web::' || true)
if [[ $symbols != 0 ]]; then
  echo "$program holds $symbols symbols of web::" >&2
  status=1
fi
exit $status
