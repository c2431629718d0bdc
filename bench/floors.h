#pragma once
// What the lists cannot cost less than on this machine, as two programs of their own:
// reading the listed rows, and writing a list of their size. Neither formats anything;
// cores.sh times them beside the lists and the shell.

namespace bench {

/// `zbench read-floor BASE AREAS`: reads the files of the areas AREAS (numbers,
/// comma-separated, in that order) of the database BASE as the list generator's
/// library lists an area: one read-only connection with the same page cache, one
/// listing per area with the same statement, every column of every row read as the
/// lists read them, nothing written. Prints the number of rows. 0, or 1 on an error.
int read_floor(int argc, char** argv);

/// `zbench write-floor FILE BYTES`: writes BYTES bytes into a new file FILE.write-floor
/// (an error when something stands at that name) as the list writer does (256 KiB at a
/// time, the disk writes of every 8 MiB started at once, a sync at the end) and renames
/// it over FILE. 0, or 1 on an error.
int write_floor(int argc, char** argv);

}  // namespace bench
