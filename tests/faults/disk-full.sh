#!/usr/bin/env bash
# The disk fills up while the list is written, simulated by a file-size limit on the
# process (ulimit -f, with SIGXFSZ ignored so that the write fails with EFBIG instead of
# killing it): "can`t write file", exit status 1, the previous list whole, no temporary
# left. Once at the first flush of the output buffer, once after several flushes.
source "$(dirname "$0")/lib.sh" "$1"
write_failed='\ncan`t write file LISTS/ALL.TXT\n'

# files, limit in KiB: a list of about 120 KB under a 64 KiB limit fails when it is
# written out at the end; one of about 2 MB under 1 MiB fails in the middle.
for limits in "300 64" "5000 1024"; do
  read -r files kib <<< "$limits"
  begin_case "$files files, limit $kib KiB"
  make_board
  add_files "$files"
  run_prefix=(bash -c "trap '' XFSZ; ulimit -f $kib; exec \"\$@\"" bash)
  run_zentrova -czentrova.prm
  expect_failed_run "$write_failed"
done
finish
