#include "maintenance/import/import_files.h"

#include <fnmatch.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>

#include "maintenance/archives/archive_reader.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/common/calendar.h"
#include "maintenance/common/case_folded_names.h"
#include "maintenance/common/local_date.h"
#include "maintenance/common/path_in.h"
#include "maintenance/common/stop_signals.h"
#include "maintenance/common/text_hash.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/written_date.h"
#include "maintenance/import/batch_inserter.h"
#include "maintenance/import/directory_descriptions.h"
#include "maintenance/import/directory_listing.h"
#include "maintenance/import/directory_tree.h"
#include "maintenance/import/import_order.h"
#include "maintenance/import/parallel_work.h"

namespace {

// The list generator's name buffer holds 35 bytes; a longer name shows cut.
constexpr std::size_t kLongestListedName = 35;
// The list generator reads downloads as a signed 32-bit number.
constexpr std::int64_t kMostDownloads = 2147483647;
// New rows stored by one call of WritableBase::insert.
constexpr std::size_t kRowsPerBatch = 16 * WritableBase::kRowsPerInsert;
// How many files ahead the storing asks for their names' slots (CaseFoldedNames::prefetch).
constexpr std::size_t kLookAhead = 8;

DescriptionSource description_source_of(const NameDescription& described) {
  if (described.description.empty()) return DescriptionSource::none;
  return described.from_descript_ion ? DescriptionSource::descript_ion : DescriptionSource::files_bbs;
}

bool has_control_byte(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

/// A warning about what `file` holds: its cause is the line and the file's size and
/// time, since a new archive of the same name may give the same line.
void warn_about_content(Console& console, const ImportFile& file, const std::string& line) {
  console.warning(line, line + '\0' + std::to_string(file.size) + ' ' + std::to_string(file.modified));
}

/// The description of a file that no description file described, from what the
/// archive reader found in it. A broken archive fails when `strict`, else it is a warning.
Status describe_from_archive(ImportFile& file, const ArchiveContents& contents, bool strict, Console& console) {
  switch (contents.outcome) {
    case ArchiveContents::Outcome::found:
      file.description = contents.description;
      if (!file.description.empty()) file.description_source = DescriptionSource::file_id_diz;
      if (contents.description_cut) {
        warn_about_content(console, file,
                           file.path + ": its FILE_ID.DIZ is longer than " + std::to_string(kLongestDescription) +
                               " bytes, cut");
      }
      break;
    case ArchiveContents::Outcome::none:
    case ArchiveContents::Outcome::not_an_archive:
    case ArchiveContents::Outcome::needs_unar:  // one warning for all of them, at the end
      break;
    case ArchiveContents::Outcome::member_unusable:
      warn_about_content(console, file,
                         file.path + ": its FILE_ID.DIZ cannot be unpacked (" + contents.reason + "); imported without it");
      break;
    case ArchiveContents::Outcome::not_text:
      warn_about_content(console, file,
                         file.path + ": its FILE_ID.DIZ is not text (" + contents.reason + "); imported without it");
      break;
    case ArchiveContents::Outcome::broken_archive:
      if (strict) return Failure{file.path + ": not a readable archive (" + contents.reason + ")"};
      warn_about_content(console, file,
                         file.path + ": not a readable archive (" + contents.reason + "); imported without a FILE_ID.DIZ");
      break;
  }
  return success();
}

/// Where a file's FILES.BBS entry stands and the date written on it, if any.
struct ListedDate {
  std::string written;
  std::string where;  ///< "PATH:LINE"
};

/// The date of a file's FILES.BBS entry that dates it, when `source` takes one from there.
std::optional<std::string> list_date(const ListedDate& listed, DateSource source) {
  if ((source != DateSource::list && source != DateSource::automatic) || listed.written.empty()) return std::nullopt;
  return calendar_date_of_written(listed.written);
}

/// What describe_and_date asks of the file's archive: nothing, or a reading with or
/// without the newest member's date.
struct ArchiveQuestion {
  bool read = false;
  bool want_date = false;
};

ArchiveQuestion archive_question(const ImportFile& file, bool describe, const ListedDate& listed, DateSource source) {
  ArchiveQuestion question;
  question.want_date =
      !list_date(listed, source) && (source == DateSource::archive || source == DateSource::automatic);
  question.read = (describe || question.want_date) && file.size > 0;
  return question;
}

/// Describes `file` from its archive when `describe` holds (no description file did),
/// and dates it as `source` says (see the rules at the top of import_files.h); `read`
/// is the reading of its archive that archive_question asked for (null when it asked
/// for none).
Status describe_and_date(ImportFile& file, bool describe, bool strict, const ListedDate& listed, DateSource source,
                         const ArchiveContents* read, LocalDates& dates, Console& console) {
  std::optional<std::string> date = list_date(listed, source);
  const bool unreadable_list_date = !date && (source == DateSource::list || source == DateSource::automatic) &&
                                    !listed.written.empty();
  const ArchiveQuestion question = archive_question(file, describe, listed, source);
  const bool want_archive_date = question.want_date;
  bool from_archive = false;
  if (question.read && read != nullptr) {
    const ArchiveContents& contents = *read;
    if (describe) {
      if (Status described = describe_from_archive(file, contents, strict, console); !described.ok()) return described;
    } else if (contents.outcome == ArchiveContents::Outcome::broken_archive && source == DateSource::archive) {
      warn_about_content(console, file,
                         file.path + ": not a readable archive (" + contents.reason + "); dated by the file instead");
    }
    if (want_archive_date && contents.newest_date) {
      date = contents.newest_date;
      from_archive = true;
    }
  }
  if (!date) date = dates.of(file.modified);
  if (unreadable_list_date) {
    console.warning(listed.where + ": " + std::string(file.name()) + ": " + printable(listed.written) +
                    " is not a calendar date; dated by the " + (from_archive ? "archive" : "file") + " instead");
  }
  file.file_date = std::move(*date);
  return success();
}

/// The file `entry` of the listing, not yet described.
ImportFile file_of(const DirectoryListing& listing, const DirectoryEntry& entry) {
  ImportFile file;
  file.path = path_in(listing.path, entry.name);
  file.name_start = file.path.size() - entry.name.size();
  file.size = entry.size;
  file.modified = entry.modified;
  return file;
}

ListedDate listed_date(const DirectoryDescriptions& descriptions, const NameDescription& described) {
  if (described.written_date.empty()) return {};
  return {described.written_date, descriptions.files_bbs_path + ":" + std::to_string(described.files_bbs_line)};
}

constexpr std::size_t kNoReading = static_cast<std::size_t>(-1);
// The files gathered at a time: their archives are read together.
constexpr std::size_t kFilesAtATime = 1024;
// Files opened at once to tell whether they are archives; the archives among them wait
// for a reader process (reader_process.h), of which there are fewer.
constexpr std::size_t kArchiveReaders = 8;

/// What an import asks of one file that may be an archive.
struct ArchiveRequest {
  const std::string* name;  ///< in the listed directory
  const std::string* path;  ///< for messages
  bool want_date;
};

/// The files of `requests` in the directory of `listing`, the readings in the order of
/// the requests: first each is looked at, by several threads; then, back on this one
/// thread, readers are made for the archives among them; then those are read, by
/// several threads again.
std::vector<ArchiveContents> read_archives(ArchiveReader& archives, const DirectoryListing& listing,
                                           const std::vector<ArchiveRequest>& requests) {
  std::vector<std::optional<ArchiveContents>> known(requests.size());
  const auto in_parallel = [&requests](const std::function<void(std::size_t)>& each) {
    std::atomic<std::size_t> next{0};
    run_in_parallel(std::min(requests.size(), kArchiveReaders), [&](std::size_t) {
      for (std::size_t i = next++; i < requests.size(); i = next++) each(i);
    });
  };
  in_parallel([&](std::size_t i) { known[i] = archives.examine(listing.directory.get(), *requests[i].name); });
  archives.prepare(static_cast<std::size_t>(
      std::count_if(known.begin(), known.end(), [](const std::optional<ArchiveContents>& k) { return !k; })));
  std::vector<ArchiveContents> read(requests.size());
  in_parallel([&](std::size_t i) {
    const ArchiveRequest& request = requests[i];
    read[i] = known[i] ? std::move(*known[i])
                       : archives.read(listing.directory.get(), *request.name, *request.path, request.want_date);
  });
  return read;
}

void warn_about_long_name(const ImportFile& file, Console& console) {
  if (file.name().size() > kLongestListedName) {
    console.warning(file.path + ": name longer than 35 bytes; the lists show it cut");
  }
}

}  // namespace

bool is_left_out(std::string_view name, const GatherOptions& options) {
  if (!options.include_hidden && !name.empty() && name.front() == '.') return true;
  const std::string text(name);
  return std::any_of(options.excluded.begin(), options.excluded.end(), [&text](const std::string& pattern) {
    return fnmatch(pattern.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
  });
}

namespace {

/// The files of one listed directory, `relative` below the root of the import, added
/// to `files` (see gather_directory).
Status gather_listing(const DirectoryListing& listing, const std::string& relative,
                      const GatherOptions& options, Console& console, ImportCounts& counts,
                      std::vector<ImportFile>& files) {
  const std::string& directory = listing.path;
  Result<DirectoryDescriptions> read = read_directory_descriptions(listing, options.recursive);
  if (!read.ok()) return read.failure();
  DirectoryDescriptions& descriptions = read.value();
  for (const std::string& line : descriptions.warnings) console.warning(line);
  for (const std::string& line : descriptions.unmatched) {
    console.warning(line);
    ++counts.skipped;
  }
  for (const RefusedLink& refused : listing.refused) {
    const DirectoryEntry& entry = listing.entries[refused.entry];
    if (is_left_out(entry.name, options)) continue;
    console.warning(printable(path_in(directory, entry.name)) + ": " + refused.reason + "; skipped");
    ++counts.skipped;
  }

  // A part of the files at a time: first what each file is, without a word on the
  // console; then the archives among them are read, on several threads at once; then
  // each file in turn is described, dated and warned about, in the order of the import.
  struct Pending {
    ImportFile file;
    ListedDate listed;
    std::optional<std::string> cut_warning;
    bool control_bytes = false;
    bool describe = false;
    std::size_t reading = kNoReading;  ///< its place in `questions`
  };
  const std::vector<ImportCandidate> order = import_order(listing, descriptions);
  // Room for this directory's files, growing by at least half as a tree's many
  // directories add theirs.
  const std::size_t needed = files.size() + order.size();
  if (needed > files.capacity()) files.reserve(std::max(needed, files.capacity() + files.capacity() / 2));
  LocalDates dates;
  std::vector<Pending> pending;
  std::vector<ArchiveRequest> questions;
  for (std::size_t start = 0; start < order.size(); start += kFilesAtATime) {
    const std::size_t end = std::min(order.size(), start + kFilesAtATime);
    pending.clear();
    questions.clear();
    for (std::size_t i = start; i < end; ++i) {
      const ImportCandidate& candidate = order[i];
      const DirectoryEntry& entry = listing.entries[candidate.entry];
      if (is_left_out(entry.name, options)) continue;
      Pending& next = pending.emplace_back();
      next.file = file_of(listing, entry);
      ImportFile& file = next.file;
      file.directory = relative;
      if (candidate.description != CaseFoldedNames::npos) {
        NameDescription& described = descriptions.descriptions[candidate.description];
        file.downloads = described.downloads;
        next.listed = listed_date(descriptions, described);
        next.cut_warning = cut_description_warning(descriptions, described, file.name());
        file.description_source = description_source_of(described);
        // Files whose names differ only in case share one description: it is copied.
        if (candidate.shares_description) {
          file.description = described.description;
        } else {
          file.description = std::move(described.description);
        }
      }
      next.control_bytes = has_control_byte(file.name());
      next.describe = file.description.empty();
      const ArchiveQuestion question = archive_question(file, next.describe, next.listed, options.date);
      if (!next.control_bytes && question.read) {
        next.reading = questions.size();
        questions.push_back(ArchiveRequest{&entry.name, nullptr, question.want_date});
      }
    }
    // The paths are taken once `pending` has stopped growing.
    for (const Pending& next : pending) {
      if (next.reading != kNoReading) questions[next.reading].path = &next.file.path;
    }
    const std::vector<ArchiveContents> readings = read_archives(*options.archives, listing, questions);
    if (stop_signal() != 0) return Failure{stop_message()};

    for (Pending& next : pending) {
      ImportFile& file = next.file;
      if (next.cut_warning) console.warning(*next.cut_warning);
      if (next.control_bytes) {
        console.warning(printable(file.path) + ": name holds control characters, skipped");
        ++counts.skipped;
        continue;
      }
      warn_about_long_name(file, console);
      const ArchiveContents* reading = next.reading != kNoReading ? &readings[next.reading] : nullptr;
      if (Status done = describe_and_date(file, next.describe, options.strict, next.listed, options.date, reading,
                                          dates, console);
          !done.ok()) {
        return done.failure();
      }
      files.push_back(std::move(file));
      console.progress("reading files:", files.size());
    }
  }
  return success();
}

}  // namespace

Result<std::vector<ImportFile>> gather_directory(const std::string& directory, const GatherOptions& options,
                                                 Console& console, ImportCounts& counts) {
  std::vector<ImportFile> files;
  TreeWalk walk;
  walk.enter = [&options](const DirectoryEntry& entry) { return !is_left_out(entry.name, options); };
  walk.visit = [&](const DirectoryListing& listing, const std::string& relative) {
    return gather_listing(listing, relative, options, console, counts, files);
  };
  walk.reached_again = [&console](const std::string& path, const std::string& first) {
    console.warning(printable(path) + ": the same directory as " + printable(first) +
                    " (reached through a symbolic link), not walked again");
  };
  if (Status walked = walk_directories(directory, options.recursive, walk); !walked.ok()) return walked.failure();
  return files;
}

Result<ImportFile> gather_file(const std::string& path, const GatherOptions& options, Console& console,
                               bool find_description) {
  const std::size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Failure{path + ": not a file"};

  Result<DirectoryListing> listing = list_directory(directory);
  if (!listing.ok()) return listing.failure();
  const auto entry = std::find_if(listing.value().entries.begin(), listing.value().entries.end(),
                                  [&](const DirectoryEntry& e) { return e.name == name; });
  if (entry == listing.value().entries.end()) return Failure{path + ": no such file"};
  for (const RefusedLink& refused : listing.value().refused) {
    if (&listing.value().entries[refused.entry] == &*entry) return Failure{printable(path) + ": " + refused.reason};
  }
  if (!entry->regular) return Failure{path + ": not a regular file"};

  if (has_control_byte(name)) return Failure{printable(path) + ": name holds control characters"};
  ImportFile file = file_of(listing.value(), *entry);
  file.path = path;
  file.name_start = path.size() - name.size();
  ListedDate listed;
  const bool needs_descriptions = find_description || options.date == DateSource::list ||
                                  options.date == DateSource::automatic;
  if (needs_descriptions) {
    Result<DirectoryDescriptions> read = read_directory_descriptions(listing.value());
    if (!read.ok()) return read.failure();
    const DirectoryDescriptions& descriptions = read.value();
    for (const std::string& line : descriptions.warnings) console.warning(line);
    const auto index = static_cast<std::size_t>(entry - listing.value().entries.begin());
    const std::size_t described = descriptions.description_of_name[descriptions.name_of_entry[index]];
    if (described != CaseFoldedNames::npos) {
      const NameDescription& description = descriptions.descriptions[described];
      listed = listed_date(descriptions, description);
      if (find_description) {
        file.description = description.description;
        file.description_source = description_source_of(description);
        file.downloads = description.downloads;
        if (const auto cut = cut_description_warning(descriptions, description, file.name())) console.warning(*cut);
      }
    }
  }
  warn_about_long_name(file, console);
  LocalDates dates;
  const bool describe = find_description && file.description.empty();
  const ArchiveQuestion question = archive_question(file, describe, listed, options.date);
  std::optional<ArchiveContents> read;
  if (question.read) {
    const int directory_fd = listing.value().directory.get();
    read = options.archives->examine(directory_fd, name);
    if (!read) {
      options.archives->prepare(1);
      read = options.archives->read(directory_fd, name, path, question.want_date);
    }
  }
  if (stop_signal() != 0) return Failure{stop_message()};
  if (Status done = describe_and_date(file, describe, true, listed, options.date, read ? &*read : nullptr, dates,
                                      console);
      !done.ok()) {
    return done.failure();
  }
  return file;
}

namespace {

/// The upload time of a file new to the area, or newly replaced.
std::int64_t upload_time(const StoreSettings& settings, const ImportFile& file) {
  switch (settings.uploaded) {
    case UploadTime::now:
      return settings.now;
    case UploadTime::date:
      return noon_utc(file.file_date);
    case UploadTime::file:
      break;
  }
  return file.modified;
}

const char* source_name(DescriptionSource source) {
  switch (source) {
    case DescriptionSource::files_bbs:
      return "FILES.BBS";
    case DescriptionSource::descript_ion:
      return "DESCRIPT.ION";
    case DescriptionSource::file_id_diz:
      return "its FILE_ID.DIZ";
    case DescriptionSource::none:
    case DescriptionSource::given:
      break;
  }
  return "its source";
}

// How much of a new description the warning about a kept one quotes.
constexpr std::size_t kQuotedDescription = 60;

/// "PATH: description kept as set; FILES.BBS now says "FIRST LINE..."".
std::string kept_description_warning(const ImportFile& file) {
  const std::string_view text = file.description;
  std::string_view first = text.substr(0, text.find('\n'));
  const bool more = first.size() < text.size() || first.size() > kQuotedDescription;
  first = first.substr(0, kQuotedDescription);
  return file.path + ": description kept as set; " + source_name(file.description_source) + " now says \"" +
         std::string(first) + (more ? "...\"" : "\"");
}

/// What an import does to a file that the area holds already: the row's new values,
/// the file's new origin, and how it counts.
struct Renewal {
  FileRenewal row;               ///< the fields of `files` to write; all when `changed`
  std::optional<std::int64_t> listable;
  bool changed = false;          ///< some field of the row changes
  bool replaced = false;
  FileOrigin origin;
  std::optional<std::string> warning;
};

/// Decides a file's renewal by the rules at the top of import_files.h. `stored_description`
/// gives the stored description, read only when it is needed.
Result<Renewal> renewal_of(const StoredFile& row, const ImportFile& file, const StoreSettings& settings,
                           const std::function<Result<std::string>()>& stored_description) {
  Renewal renewal;
  const FileOrigin* before = row.origin ? &*row.origin : nullptr;
  FileOrigin& origin = renewal.origin;
  if (before != nullptr) origin = *before;
  if (settings.refresh) origin.kept = 0;
  origin.directory = file.directory;
  origin.disk_size = file.size;
  origin.disk_modified = file.modified;
  const bool knows_disk = before != nullptr && before->disk_size && before->disk_modified;
  renewal.replaced = knows_disk ? *before->disk_size != file.size || *before->disk_modified != file.modified
                                : row.size != file.size;

  renewal.row.name.assign(file.name());
  renewal.row.size = file.size;
  renewal.changed = row.name != file.name() || row.size != file.size;

  // The description.
  if (!file.description.empty()) {
    const std::int64_t seen = stored_hash(text_hash(file.description));
    bool take = false;
    if (file.description_source == DescriptionSource::given) {
      take = true;
      origin.kept |= kKeptDescription;
    } else if ((origin.kept & kKeptDescription) != 0) {
      // Told when the source says something new, unless it says what was set.
      const bool set_alike = row.description && *row.description == file.description;
      if (origin.description_seen != seen && !set_alike) renewal.warning = kept_description_warning(file);
    } else if (!origin.description_seen) {
      // Its first import here: what the base holds may be an edit made before.
      const std::string& stored = *row.description;
      if (!stored.empty() && stored != file.description && !renewal.replaced) {
        origin.kept |= kKeptDescription;
        renewal.warning = kept_description_warning(file);
      } else {
        take = true;
      }
    } else {
      take = *origin.description_seen != seen || settings.refresh;
    }
    origin.description_seen = seen;
    if (take) {
      if (row.description) {
        renewal.changed = renewal.changed || *row.description != file.description;
      } else {
        Result<std::string> stored = stored_description();
        if (!stored.ok()) return stored.failure();
        renewal.changed = renewal.changed || stored.value() != file.description;
      }
      renewal.row.description = file.description;
    }
  }

  // The date.
  bool take_date = false;
  if ((origin.kept & kKeptDate) == 0) {
    if (!origin.date_seen) {
      if (row.file_date != file.file_date && !renewal.replaced) {
        origin.kept |= kKeptDate;
      } else {
        take_date = true;
      }
    } else {
      take_date = *origin.date_seen != file.file_date || renewal.replaced || settings.refresh;
    }
  }
  origin.date_seen = file.file_date;
  renewal.row.file_date = take_date ? file.file_date : row.file_date;
  renewal.changed = renewal.changed || renewal.row.file_date != row.file_date;

  if (renewal.replaced && (origin.kept & kKeptUploaded) == 0) {
    renewal.row.uploaded = upload_time(settings, file);
    renewal.changed = true;
  }
  if (settings.renew_uploader && (settings.named_file || (origin.kept & kKeptUploader) == 0) &&
      row.uploader != settings.uploader) {
    renewal.row.uploader = settings.uploader;
    renewal.changed = true;
  }
  if (settings.renewed_listable && (settings.named_file || (origin.kept & kKeptListing) == 0) &&
      row.listable != *settings.renewed_listable) {
    renewal.listable = settings.renewed_listable;
    renewal.changed = true;
  }
  return renewal;
}

/// The origin of a file new to the area.
FileOrigin new_origin(const ImportFile& file) {
  FileOrigin origin;
  origin.directory = file.directory;
  origin.disk_size = file.size;
  origin.disk_modified = file.modified;
  if (!file.description.empty()) origin.description_seen = stored_hash(text_hash(file.description));
  if (file.description_source == DescriptionSource::given) origin.kept |= kKeptDescription;
  origin.date_seen = file.file_date;
  return origin;
}

}  // namespace

Status store_files(WritableBase& base, const StoreSettings& settings, std::vector<ImportFile> files, Console& console,
                   ImportCounts& counts) {
  if (Status forgotten = base.forget_origins_beyond_files(); !forgotten.ok()) return forgotten;
  Result<std::vector<StoredFile>> present = base.files_for_import(settings.area);
  if (!present.ok()) return present.failure();
  // The ids that new files will get: one after the largest, as SQLite gives them (with
  // no room left above it, SQLite chooses them, and the insert looks them up).
  Result<std::int64_t> largest = base.largest_id();
  if (!largest.ok()) return largest.failure();
  std::int64_t next_id = largest.value() < std::numeric_limits<std::int64_t>::max() - static_cast<std::int64_t>(files.size())
                             ? largest.value() + 1
                             : 0;
  // The names of the area's files and then of the files stored by this import, ignoring
  // case. The numbers below `in_area` are the area's files (of several of one name,
  // the first in id order); `stored` tells their rows; `taken_by` tells which file of
  // this import took a name (npos: none yet).
  constexpr std::size_t kNotTaken = static_cast<std::size_t>(-1);
  CaseFoldedNames names;
  std::vector<const StoredFile*> stored;
  names.reserve(present.value().size() + files.size());
  for (const StoredFile& named : present.value()) {
    if (names.insert(named.name).second) stored.push_back(&named);
  }
  const std::size_t in_area = names.size();
  std::vector<std::size_t> taken_by(in_area, kNotTaken);

  // New files go to the base a batch at a time, stored while the next one is filled.
  BatchInserter inserter(base, kRowsPerBatch);
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (stop_signal() != 0) return Failure{stop_message()};
    ImportFile& file = files[i];
    console.progress("storing files:", i + 1);
    if (i + kLookAhead < files.size()) names.prefetch(files[i + kLookAhead].name());
    const auto [number, is_new] = names.insert(file.name());
    if (is_new) taken_by.push_back(i);
    if (!is_new && taken_by[number] != kNotTaken) {
      console.warning(file.path + ": same name as another file of this import (ignoring case), skipped; " +
                      files[taken_by[number]].path + " is kept");
      ++counts.skipped;
      continue;
    }
    if (!is_new) {
      taken_by[number] = i;
      if (Status paused = inserter.pause(); !paused.ok()) return paused;
      const StoredFile& row = *stored[number];
      Result<Renewal> decided =
          renewal_of(row, file, settings, [&base, &row] { return base.description_of(row.id); });
      if (!decided.ok()) return decided.failure();
      Renewal& renewal = decided.value();
      if (renewal.warning) console.warning(*renewal.warning);
      if (renewal.changed) {
        if (Status renewed_file = base.renew(row.id, renewal.row); !renewed_file.ok()) return renewed_file;
        if (renewal.listable) {
          FileChanges listing;
          listing.listable = renewal.listable;
          if (Status changed = base.change(row.id, listing); !changed.ok()) return changed;
        }
      }
      if (!row.origin || renewal.origin != *row.origin || row.name != file.name()) {
        if (Status recorded = base.record_origin(row.id, settings.area, renewal.row.name, renewal.origin);
            !recorded.ok()) {
          return recorded;
        }
      }
      ++(renewal.replaced ? counts.replaced : renewal.changed ? counts.updated : counts.unchanged);
      continue;
    }
    FileRow& row = inserter.next_row();
    row.id = next_id == 0 ? 0 : next_id++;  // expected
    row.area = settings.area;
    row.name.assign(file.name());
    row.size = file.size;
    row.file_date = file.file_date;
    row.uploaded = upload_time(settings, file);
    row.uploader = settings.uploader;
    row.downloads = std::min(file.downloads.value_or(0), kMostDownloads);
    row.listable = settings.listable;
    inserter.next_origin() = new_origin(file);
    row.description = std::move(file.description);
    if (Status handed = inserter.row_filled(); !handed.ok()) return handed;
  }
  if (Status finished = inserter.finish(); !finished.ok()) return finished;
  counts.added += inserter.stored();
  return success();
}
