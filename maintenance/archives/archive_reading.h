#pragma once
// An archive open at a descriptor, read for its FILE_ID.DIZ and the date of its newest
// member by the readers, in this order:
//   1. libarchive (library_reading.h);
//   2. for a ZIP member that the library cannot unpack (stored "shrunk", "reduced",
//      "imploded" or with Deflate64): `unzip -p` (Debian package unzip);
//   3. for an archive the library cannot read (a format it lacks, or one it rejects),
//      and for such a member when unzip cannot help: `lsar` lists it and `unar`
//      unpacks its FILE_ID.DIZ (Debian package unar) (helper_reading.h).
// An archive of a format of the library's that the library rejects counts as read only
// when the helpers read all of it (lsar lists it without an error, unar unpacks its
// FILE_ID.DIZ, and a ZIP has its end record, which lsar does without); else it is
// damaged, for the library's reason. Without the helpers it is damaged at once.
// All of them together within the tools' time. A reading that the library cannot do
// within the memory of its process, or within the time, is final: no helper tries it
// again. This runs in a reader process (reader_process.h), never in the import itself.
#include "maintenance/archives/archive_contents.h"
#include "maintenance/archives/archive_signature.h"

/// The archive open at `fd`, whose first bytes gave `signature` (archive, program or
/// may_hold_archive). Without unar, what only unar reads is Outcome::needs_unar.
ArchiveContents read_open_archive(int fd, ArchiveSignature signature, bool want_date, const ArchiveTools& tools);
