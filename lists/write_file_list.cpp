// The list writer: one complete list file from the area list and the file base.
//
// Order of one list: console line, list counters reset, time of the trailer taken,
// new list file created (beside the old one), file base opened, header template,
// the area walk (per listed area: area header, one block per listable file, area
// footer, counts stored in the area's record), summary table, footer template,
// trailer and time line, then the new file is put in place and the base closed.
//
// The library calls per listed area are: list_first, file_area (does the area have
// files?), then while the last positioning call gave 0 and a fresh file_area is the
// area's number: listable; for a file to list file_size twice (area and list byte
// counters), name, date, description, uploader, downloads, file_size (for the block);
// then list_next.
//
// The previous list stays in place until the new one is complete: when the base
// cannot be opened or read, or the new file cannot be written, the new file is
// discarded and the run ends with the library released. A list never replaces a file
// that the run reads (the base's database, the settings and area files, a template):
// such a list path cannot be opened, like a path at which no regular file can be.
#include "lists/write_file_list.h"

#include <optional>
#include <string_view>
#include <vector>

#include "filebase/database_path.h"
#include "lists/expand_template.h"
#include "lists/list_layout.h"
#include "lists/time_line.h"
#include "platform/clock.h"
#include "platform/list_file_writer.h"
#include "platform/local_time.h"
#include "platform/path_resolver.h"

namespace {

enum class WalkResult { complete, read_failed, write_failed };

/// The host paths of the files that the run reads, which no list may replace.
std::vector<std::string> files_read_by_the_run(const RunSettings& settings) {
  std::vector<std::string> paths = {database_host_path(settings.files_base)};
  for (const std::string* path : {&settings.settings_file_path, &settings.area_file_path, &settings.header,
                                  &settings.footer, &settings.area_header, &settings.area_footer}) {
    if (!path->empty()) paths.push_back(platform::resolve_path(*path));
  }
  return paths;
}

void write_template(platform::ListFileWriter& list, const std::string& template_path, const ListState& state,
                    std::ostream& console) {
  if (template_path.empty()) return;
  list.write(expand_template(template_path, state, console));
}

// The area header or footer: expanded for every area that has files, so its file is
// read once per list rather than once per area (a base has hundreds of areas).
class AreaTemplate {
 public:
  explicit AreaTemplate(const std::string& path) : path_(path) {
    if (!path_.empty()) text_ = read_template(path_);
  }

  void write(platform::ListFileWriter& list, const ListState& state, std::ostream& console) const {
    if (path_.empty()) return;
    if (!text_) {
      report_missing_template(path_, console);
      return;
    }
    list.write(expand_template_text(*text_, state));
  }

 private:
  const std::string& path_;
  std::optional<std::string> text_;
};

// Writes the blocks of the area's listable files and counts them. Stops at once when
// the base cannot be read or the list cannot be written (a full disk, say).
WalkResult list_area_files(int position, const AreaRecord& area, ListContext& context,
                           platform::ListFileWriter& list) {
  FileBaseAccess& base = context.file_base;
  ListTotals& totals = context.state.totals;
  while (position == 0 && base.file_area() == area.number) {
    if (base.listable() == 1) {
      ++totals.area_files;
      ++totals.list_files;
      totals.area_bytes.add(base.file_size());
      totals.grand_bytes.add(base.file_size());
      // Views into the base's own buffers, valid until list_next.
      const std::string_view name = base.file_name();
      const std::uint32_t packed_date = base.file_date();
      const std::string_view description = base.description();
      const std::string_view uploader = base.uploader();
      const std::int32_t downloads = base.downloads();
      const std::int64_t size = base.file_size();
      const FileBlockValues block{.name = name,
                                  .packed_date = packed_date,
                                  .downloads = downloads,
                                  .size = size,
                                  .uploader = uploader,
                                  .description = description,
                                  .no_desc = context.settings.no_desc};
      // Formatted in place in the writer's buffer, CR LF and all: no copy of its own.
      char* const room = list.reserve(file_block_capacity(block));
      list.advance(static_cast<std::size_t>(write_file_block(room, block) - room));
      if (list.failed()) return WalkResult::write_failed;
      if (context.observer != nullptr) context.observer->file(area, block);
    }
    position = base.list_next();
    if (position == kFsysReadError) return WalkResult::read_failed;
  }
  return WalkResult::complete;
}

// The area walk: every area of the list in order, with current_area on it.
WalkResult walk_areas(std::uint32_t cutoff, ListContext& context, platform::ListFileWriter& list) {
  const RunSettings& settings = context.settings;
  ListState& state = context.state;
  const AreaTemplate area_header(settings.area_header);
  const AreaTemplate area_footer(settings.area_footer);
  for (AreaRecord& area : context.areas) {
    state.current_area = &area;
    state.totals.area_files = 0;
    state.totals.area_bytes = ByteTotal();
    if (area.listed != 1) continue;

    if (context.observer != nullptr) context.observer->area_files_begin(area);
    const int position = context.file_base.list_first(area.number, cutoff);
    if (position == kFsysReadError) return WalkResult::read_failed;
    // The area check is asked of the library also after a list_first that found nothing.
    const bool has_files = context.file_base.file_area() == area.number && position == 0;
    if (has_files) area_header.write(list, state, context.console);

    const WalkResult files = list_area_files(position, area, context, list);
    if (files != WalkResult::complete) return files;
    area.file_count = state.totals.area_files;
    area.byte_total = state.totals.area_bytes;
    if (context.observer != nullptr) context.observer->area_files_end(area);

    if (has_files) area_footer.write(list, state, context.console);
    if (list.failed()) return WalkResult::write_failed;
  }
  state.current_area = nullptr;
  return WalkResult::complete;
}

void write_summary(const ListContext& context, platform::ListFileWriter& list) {
  std::string text = "\n\n";
  append_summary_heading(text);
  append_rule(text);
  for (const AreaRecord& area : context.areas) {
    if (area.listed == 1 && area.file_count != 0) {
      append_summary_row(text, area.description, area.file_count, area.byte_total);
    }
  }
  append_rule(text);
  append_summary_row(text, "Sum", context.state.totals.list_files, context.state.totals.grand_bytes);
  list.write(text);
}

}  // namespace

StepOutcome write_file_list(const std::string& list_path, std::uint32_t cutoff, ListContext& context) {
  std::ostream& console = context.console;
  const RunSettings& settings = context.settings;
  ListState& state = context.state;
  FileBaseAccess& base = context.file_base;

  console << "get Filesdata for " << list_path;
  console.flush();  // operators see which list is under way

  state.totals.list_files = 0;
  state.totals.grand_bytes = ByteTotal();

  // The clock and TZ of the host unless the caller supplies its own.
  const std::int64_t now = context.now ? context.now() : platform::current_unix_time();
  const std::optional<std::string> tz = context.tz ? context.tz() : platform::tz_environment();
  const platform::LocalTime begun = platform::to_local_time(now, platform::parse_time_zone(tz));

  std::optional<platform::ListFileWriter> list =
      platform::ListFileWriter::create(list_path, files_read_by_the_run(settings));
  if (!list) {
    console << "can`t open file " << list_path << '\n';
    console.flush();
    return StepOutcome::fatal;
  }

  if (base.open(settings.files_base) != 0) {
    console << "\ncan't open file base : " << settings.files_base << '\n';
    console.flush();
    return StepOutcome::fatal_release_library;  // the new file is discarded with `list`
  }

  state.current_area = context.areas.empty() ? nullptr : &context.areas.front();
  write_template(*list, settings.header, state, console);

  const WalkResult walk = walk_areas(cutoff, context, *list);
  if (walk == WalkResult::complete) {
    write_summary(context, *list);
    write_template(*list, settings.footer, state, console);
    std::string ending;
    append_trailer(ending);
    ending += format_time_line(begun);
    list->write(ending);
  }

  const bool written = walk == WalkResult::complete && list->commit();
  list.reset();  // an uncommitted new file is discarded here
  base.close();

  if (walk == WalkResult::read_failed) {
    console << "\ncan't read file base : " << settings.files_base << '\n';
  } else if (!written) {
    console << "\ncan`t write file " << list_path << '\n';
  } else {
    console << '\n';
  }
  console.flush();
  return written ? StepOutcome::ok : StepOutcome::fatal_release_library;
}
