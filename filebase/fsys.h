#pragma once
// The board's file-base library: the 14 calls by which the list generator reads the
// file base, and the few more that the web pages ask for. The base is the directory
// that FILESBASE names; the data is the SQLite database "filebase.db" in it (table
// `files`, documented in README.md, and the maintenance program's `file_origins`).
// The library only reads: a base is opened read-only and never created or changed
// here.
//
// Texts are bytes in the board's code page and are not converted. What a buffer
// cannot hold is cut: a name at 35 bytes, an uploader at 59, a description at 4,095;
// a NUL byte ends a text. Sizes are 64-bit.
#include <cstdint>

using FileBaseHandle = std::uint32_t;

/// Sizes of the caller's buffers, terminating zero included.
inline constexpr int kFileNameBufferSize = 36;
inline constexpr int kDescriptionBufferSize = 4096;
inline constexpr int kUploaderBufferSize = 60;

/// Results of FSYSLISTFIRST and FSYSLISTNEXT besides 0 (stands on a file).
inline constexpr int kFsysNoMoreFiles = 1;
inline constexpr int kFsysReadError = -1;

/// 0: ready. Cheap; may be called again after FSYSDEINIT.
int FSYSINIT();
/// Closes whatever is still open and sets the wait back to 5,000 ms. Harmless when
/// nothing was initialised.
int FSYSDEINIT();
/// How long each following FSYSOPEN or FSYSOPENREADERS waits, in all, for writers that
/// hold the base before it fails: 5,000 ms until set (the list generator keeps that).
/// 0 on success; non-zero, the wait unchanged, for a negative one.
int FSYSSETWAIT(int milliseconds);
/// Opens the base in `directory` (path translation applies) read-only and stores its
/// handle. 0 on success; non-zero when the directory or database is missing,
/// unreadable, not a regular file (a FIFO, device or socket, which is not opened at
/// all, so that it cannot block) or not a file base (no `files` table). `mode` is
/// accepted and unused. It waits for a writer that holds the base as FSYSSETWAIT says.
/// The handle reads the base as it was when it was opened: one read transaction from
/// FSYSOPEN to FSYSCLOSE, for which a writer's commit waits (rollback journal; in WAL
/// mode writers go on and the handle keeps its snapshot).
int FSYSOPEN(const char* directory, FileBaseHandle* handle, int mode);
/// Opens up to `count` handles on the base in `directory` that all read the base as it
/// was at one and the same moment, and stores them in `handles[0]` to
/// `handles[*opened - 1]`. 0 on success, with at least one handle; non-zero, and no
/// handle open, when FSYSOPEN would fail. Fewer handles than asked for (down to one)
/// when no more connections can be had or other programs kept committing while the
/// handles were begun. The handles of one call may be used on different threads at
/// once, one thread per handle, as long as no handle is opened or closed meanwhile.
int FSYSOPENREADERS(const char* directory, FileBaseHandle* handles, int count, int* opened);
int FSYSCLOSE(FileBaseHandle handle);
/// From the next FSYSLISTFIRST on, the handle also tells of each file whether it is
/// newer than `cutoff` (0, the default: every file is). 0 on success.
int FSYSMARKNEWER(FileBaseHandle handle, std::uint32_t cutoff);
/// 1 when the current file is one that FSYSLISTFIRST with the cut-off of
/// FSYSMARKNEWER yields (the same comparison decides), else 0; 0 without a file.
std::int32_t FSYSISNEWER(FileBaseHandle handle);
/// Stands on the first file of `area`, in `id` order, whose `uploaded` is later than
/// `cutoff` (unsigned 32-bit; 0 yields every file). `what` (12) and `order` ("A") are
/// accepted and unused. 0: stands on a file; kFsysNoMoreFiles: none;
/// kFsysReadError: the base could not be read (busy beyond the wait, corrupt, ...).
int FSYSLISTFIRST(FileBaseHandle handle, std::int32_t area, std::int32_t what, std::uint32_t cutoff,
                  const char* order);
/// Moves to the next such file: 0, kFsysNoMoreFiles after the last, or kFsysReadError.
int FSYSLISTNEXT(FileBaseHandle handle);
/// The area of the current file; -1 when there is none (harmless after a failed list call).
std::int32_t FSYSGETFILEAREA(FileBaseHandle handle);
/// The `listable` column of the current file: exactly 1 means list it.
std::int32_t FSYSGETLISTABLE(FileBaseHandle handle);
/// The size in bytes; a size below 0 in the base is not a size and gives 0.
std::int64_t FSYSGETFILESIZE(FileBaseHandle handle);
/// Fills `buffer` (kFileNameBufferSize bytes) with the name. Result: its length, the
/// bytes before the terminating zero (the board's callers ignore it; the list writer
/// spares itself a search for the zero).
int FSYSGETFILENAME(FileBaseHandle handle, char* buffer);
/// The whole name, up to its first zero byte, as `*text` (a view of the base's own row,
/// valid until the handle moves) and its length as the result; FSYSGETFILENAME cuts it
/// to its buffer. For the web pages, which show a name as long as it is.
int FSYSGETWHOLEFILENAME(FileBaseHandle handle, const char** text);
/// The whole description, up to its first zero byte, as `*text` (a view of the base's
/// own row, valid until the handle moves) and its length as the result;
/// FSYSGETFILEDESCRIPTION cuts it to its buffer. For the web pages, which show a
/// description whole (a base stores up to 65,536 bytes of one).
int FSYSGETWHOLEFILEDESCRIPTION(FileBaseHandle handle, const char** text);
/// Stores the MS-DOS packed date of `file_date` (day bits 0-4, month 5-8, years since
/// 1980 in 9-15) in the low 16 bits of `*date`. Result 0.
int FSYSGETFILEDATE(FileBaseHandle handle, std::uint32_t* date);
/// Fills `buffer` (kDescriptionBufferSize bytes) with the description. Result: its
/// length, as for FSYSGETFILENAME.
int FSYSGETFILEDESCRIPTION(FileBaseHandle handle, char* buffer);
/// The uploader's name, never null, at most 59 characters; also copied into `buffer`
/// (kUploaderBufferSize bytes).
const char* FSYSGETUPLOADER(FileBaseHandle handle, char* buffer);
std::int32_t FSYSGETTIMESDL(FileBaseHandle handle);
/// The download count as stored, all 64 bits of it (FSYSGETTIMESDL clamps it to 32);
/// 0 without a file. For the web pages.
std::int64_t FSYSGETWHOLETIMESDL(FileBaseHandle handle);
/// The `uploaded` column, seconds since 1970-01-01 UTC, as stored; 0 without a file.
/// For the web pages, which show when a new file joined the base.
std::int64_t FSYSGETUPLOADED(FileBaseHandle handle);
/// The current file's directory below the root from which the maintenance program
/// imported it ('/'-separated, empty at the top), from that program's table
/// `file_origins` (own_tables.h: the row of files.id whose area and name are still the
/// file's, kOriginDirectorySql), up to its first zero byte, as `*text` (valid until
/// the next call on the handle) and its length as the result. Empty when the base has
/// no such table (an older base), no row that belongs to the file (none, or a stale one
/// left by a file that had the id before), or the handle stands on no file. For the
/// web pages' download links.
int FSYSGETFILEDIRECTORY(FileBaseHandle handle, const char** text);
