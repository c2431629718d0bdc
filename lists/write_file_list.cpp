// The list writer: the run's list files from the area list and the file base.
//
// Order of one list: console line, list counters reset, time of the trailer taken,
// new list file created (beside the old one), file base opened, header template, the
// area walk (per listed area: area header, one block per listable file, area footer;
// list_part.h), the ending (counts stored in the area records, summary table, footer
// template, trailer and time line; list_ending.h), then the new file is put in place
// and the base closed.
//
// Both lists of a run come from one read of the base (area_walk.h): the new-files list
// is made during the all-files list's walk, from the files that the library finds
// newer than its cut-off, into a list file of its own created at the start. What it
// shows, on the console and in its file, is exactly what a walk of its own would show
// after the all-files list. Its header is written at once: the area counters that it
// may show are those that the all-files list leaves behind, its last area's, and are
// counted before the walk, at the same moment of the base. The console text of both
// lists is held back until the walk's outcome is known (the first line of the
// all-files list aside), and the new-files list's time line is taken once the
// all-files list is complete.
//
// Whenever the joined walk fails, the lists are written alone instead, from the same
// moment of the base, as a run without the joined walk writes them: a new-files list
// whose file cannot be written (a full disk, say) is written alone after the all-files
// list; when the all-files list's file cannot be written, the new-files list's file is
// given up with it, which frees its room, and both are written alone.
//
// The previous list stays in place until the new one is complete: when the base
// cannot be opened or read, or the new file cannot be written, the new file is
// discarded and the run ends. A list's ZIP copy (list_file.h) is created, written and
// put in place with it, and so fails with it: an archive that cannot be created or
// written is named as a list file would be, and both old files stay.
#include "lists/write_file_list.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "filebase/database_path.h"
#include "lists/area_walk.h"
#include "lists/list_archive_description.h"
#include "lists/list_ending.h"
#include "lists/list_file.h"
#include "lists/list_output.h"
#include "lists/list_part.h"
#include "lists/list_template.h"
#include "lists/time_line.h"
#include "platform/clock.h"
#include "platform/list_file_writer.h"
#include "platform/local_time.h"
#include "platform/path_resolver.h"
#include "platform/usable_processors.h"

namespace {

constexpr int kMostReaders = 6;
constexpr int kMostZipThreads = 8;

void print_to(std::ostream& console, std::string_view text) {
  console << text;
  console.flush();
}

/// The processors that a run's threads share: as the context says, or those that the
/// process may use.
int processors_for(const ListContext& context) {
  return context.processors > 0 ? context.processors : platform::usable_processors();
}

/// Readers for a run: as the context asks, or one per processor, at most kMostReaders;
/// one (no thread at all) on a single processor.
int readers_for(const ListContext& context) {
  if (context.readers > 0) return context.readers;
  return std::clamp(processors_for(context), 1, kMostReaders);
}

/// The plan of a walk on the open readers of the run's base: the readers deliver the
/// areas themselves where no processor is left for the calling thread beside theirs.
WalkPlan walk_plan(const ListContext& context) {
  WalkPlan plan;
  const int readers = context.file_base.readers();
  plan.readers_deliver = readers > 1 && readers >= processors_for(context);
  return plan;
}

/// Threads that deflate a ZIP copy: as the context asks, or one per processor but the
/// one that writes the lists, at most kMostZipThreads.
int zip_threads_for(const ListContext& context) {
  if (context.zip_threads > 0) return context.zip_threads;
  return std::clamp(processors_for(context) - 1, 0, kMostZipThreads);
}

/// The host paths of the files that the run reads, which no list may replace.
std::vector<std::string> files_read_by_the_run(const RunSettings& settings) {
  std::vector<std::string> paths = {database_host_path(settings.files_base)};
  for (const std::string* path : {&settings.settings_file_path, &settings.area_file_path, &settings.header,
                                  &settings.footer, &settings.area_header, &settings.area_footer,
                                  &settings.new_header, &settings.new_footer}) {
    if (!path->empty()) paths.push_back(platform::resolve_path(*path));
  }
  return paths;
}

/// The new file of the list that `request` asks for, with its ZIP copy; none when
/// either cannot be created, and `failed_path` names which.
std::optional<ListFile> create_list_file(const ListRequest& request, const ListContext& context,
                                         std::string& failed_path) {
  const RunSettings& settings = context.settings;
  ListFile::Paths paths{request.path, request.zip_path, files_read_by_the_run(settings), {}};
  for (const std::string* list : {&settings.all_files, &settings.new_files}) {
    if (!list->empty()) paths.other_lists.push_back(platform::resolve_path(*list));
  }
  return ListFile::create(paths, zip_threads_for(context), failed_path);
}

/// The board's local time of `unix_time`, under the TZ and zone rules of the host
/// unless the caller supplies its own.
platform::LocalTime board_time(const ListContext& context, std::int64_t unix_time) {
  const std::optional<std::string> tz = context.tz ? context.tz() : platform::tz_environment();
  return platform::board_local_time(unix_time, tz,
                                    context.system_zone ? context.system_zone : platform::system_local_time);
}

platform::LocalTime begin_time(const ListContext& context) {
  return board_time(context, context.now ? context.now() : platform::current_unix_time());
}

/// The FILE_ID.DIZ of the list's ZIP copy, once its ending has stored its counts.
std::string archive_description(const ListRequest& request, const platform::LocalTime& begun,
                                const ListContext& context) {
  ListArchiveFacts facts;
  facts.list_name = ListFile::member_name(request.path);
  facts.made = begun;
  facts.files = context.state.totals.list_files;
  for (const AreaRecord& area : context.areas) {
    if (area.listed == 1 && area.file_count != 0) ++facts.areas;
  }
  if (request.kind == ListKind::new_files) {
    facts.new_files = ListArchiveFacts::NewFiles{board_time(context, request.cutoff), context.settings.new_days};
  }
  return list_archive_description(facts);
}

/// Puts a complete list (its ending written) in place with its ZIP copy.
bool commit_list(ListFile& file, const ListRequest& request, const platform::LocalTime& begun,
                 const ListContext& context) {
  return file.commit(request.zip_path.empty() ? std::string() : archive_description(request, begun, context), begun);
}

/// The start of a list: its console line, its list counters reset, the time that its
/// time line shows.
platform::LocalTime begin_list(const ListRequest& request, ListContext& context) {
  print_to(context.console, "get Filesdata for " + request.path);  // operators see which list is under way
  context.state.totals.list_files = 0;
  context.state.totals.grand_bytes = ByteTotal();
  return begin_time(context);
}

/// The console text that ends a list: its outcome.
std::string list_outcome(WalkEnd walk, bool written, const ListContext& context, const std::string& path) {
  if (walk == WalkEnd::read_failed) return "\ncan't read file base : " + context.settings.files_base + "\n";
  if (!written) return "\ncan`t write file " + path + "\n";
  return "\n";
}

/// From the next listing on, each file's `newer` tells whether the library finds it
/// newer than `cutoff`.
void ask_newer(FileBaseAccess& base, std::uint32_t cutoff, WalkPlan& plan) {
  for (int i = 0; i < base.readers(); ++i) base.reader(i).mark_newer(cutoff);
  plan.ask_newer = true;
}

/// Has the walk ask of each file what the web site's pages show of it.
void ask_site_values(const ListContext& context, WalkPlan& plan) {
  plan.whole_values = true;
  plan.directories = context.site_directories;
}

/// The header and footer of the list that `request` asks for.
const ListTemplate& header_of(const ListRequest& request, const ListTemplates& templates) {
  return request.kind == ListKind::new_files ? templates.new_files_header : templates.header;
}
const ListTemplate& footer_of(const ListRequest& request, const ListTemplates& templates) {
  return request.kind == ListKind::new_files ? templates.new_files_footer : templates.footer;
}

/// The values of F and G in the new-files list's own templates: its cut-off as the
/// board's day, and NEWDAYS.
NewFilesValues new_files_values(const std::vector<ListRequest>& lists, const ListContext& context) {
  NewFilesValues values;
  values.new_days = context.settings.new_days;
  for (const ListRequest& list : lists) {
    if (list.kind == ListKind::new_files) values.cutoff_date = format_list_date(board_time(context, list.cutoff));
  }
  return values;
}

/// The state in which the header is expanded: the first area current.
void stand_on_first_area(ListContext& context) {
  context.state.current_area = context.areas.empty() ? nullptr : &context.areas.front();
}

/// Writes the list begun at `begun` on its own into `file`, just created, on the open
/// base; the site, when given, takes part in its walk. Closes the base when the list
/// fails.
StepOutcome write_alone_into(const ListRequest& request, const platform::LocalTime& begun,
                             std::optional<ListFile>& file, ListContext& context, const ListTemplates& templates,
                             WalkConsumer* site) {
  FileBaseAccess& base = context.file_base;
  DirectOutput out(file->text(), context.console);
  stand_on_first_area(context);
  header_of(request, templates).write(out, context.state);

  ListConsumer list(context.areas, templates, context.settings.no_desc, context.settings.desc_layout,
                    ListFiles::of_the_cutoff, out);
  std::vector<WalkConsumer*> consumers{&list};
  WalkPlan plan = walk_plan(context);
  plan.cutoff = request.cutoff;
  if (site != nullptr) {
    consumers.push_back(site);
    ask_site_values(context, plan);
    ask_newer(base, context.site_newer_cutoff, plan);
  }
  const WalkEnd walk = walk_listed_areas(base, context.areas, consumers, plan);
  if (walk == WalkEnd::complete) {
    end_list(list.counts(), footer_of(request, templates), begun, context.areas, context.state, out);
  }
  const bool written = walk == WalkEnd::complete && commit_list(*file, request, begun, context);
  const std::string failed_path = file->failed_path();
  file.reset();  // an uncommitted new file is discarded here
  if (!written) base.close();
  print_to(context.console, list_outcome(walk, written, context, failed_path));
  return written ? StepOutcome::ok : StepOutcome::failed;
}

/// Writes the list begun at `begun` on its own, on the open base. Closes the base when
/// the list fails.
StepOutcome write_begun(const ListRequest& request, const platform::LocalTime& begun, ListContext& context,
                        const ListTemplates& templates) {
  std::string failed_path;
  std::optional<ListFile> file = create_list_file(request, context, failed_path);
  if (!file) {
    context.file_base.close();  // as the list that ends here would never have opened it
    print_to(context.console, "can`t open file " + failed_path + "\n");
    return StepOutcome::failed;
  }
  return write_alone_into(request, begun, file, context, templates, nullptr);
}

/// Writes a list on its own, from its start, on the open base. Closes the base when
/// the list fails.
StepOutcome write_alone(const ListRequest& request, ListContext& context, const ListTemplates& templates) {
  const platform::LocalTime begun = begin_list(request, context);
  return write_begun(request, begun, context, templates);
}

/// Counts the listable files of a walk of one area and their bytes, as a list of the
/// walk's cut-off counts them.
class FileCounter final : public WalkConsumer {
 public:
  std::unique_ptr<AreaPart> part(const AreaRecord&, bool) override { return std::make_unique<Part>(counts_); }
  bool stopped() const override { return false; }
  const AreaCounts& counts() const { return counts_; }

 private:
  struct Part final : AreaPart {
    explicit Part(AreaCounts& counts) : total(counts) {}
    void begin(bool) override {}
    void any_file(bool) override {}
    void file(const FileBlockValues& values, bool) override {
      ++own.files;
      own.bytes.add(values.size);
    }
    void end() override {}
    std::size_t held() const override { return 0; }
    bool deliver() override {
      total = own;  // on the delivering thread; the counts so far, then all of them
      return true;
    }
    AreaCounts& total;
    AreaCounts own;
  };
  AreaCounts counts_;
};

/// The state in which `header`, of a list that follows a list of cut-off `cutoff`, is
/// expanded: the first area current, the area counters as that list leaves them (its
/// last area's, read on the open base, when the header shows them). None when the
/// base cannot be read.
std::optional<ListState> header_state_after(std::uint32_t cutoff, ListContext& context, const ListTemplate& header) {
  ListState state;
  state.current_area = context.areas.empty() ? nullptr : &context.areas.front();
  if (context.areas.empty() || context.areas.back().listed != 1 || !header.shows_counters(state)) {
    return state;  // the counters are 0, or not shown
  }
  const AreaList last_area = {context.areas.back()};
  FileCounter counter;
  WalkPlan plan = walk_plan(context);
  plan.cutoff = cutoff;
  if (walk_listed_areas(context.file_base, last_area, {&counter}, plan) != WalkEnd::complete) return std::nullopt;
  state.totals.area_files = counter.counts().files;
  state.totals.area_bytes = counter.counts().bytes;
  return state;
}

/// Writes `first` (begun at `begun`, into `file`) and `second` (into `second_file`)
/// from one walk of the open base, the site taking part when given, with the header
/// of `second` expanded in `second_header`. Falls back to each list alone when the
/// joined walk fails. Closes the base when a list fails.
StepOutcome write_joined(const ListRequest& first, const ListRequest& second, const platform::LocalTime& begun,
                         std::optional<ListFile>& file, std::optional<ListFile>& second_file,
                         const ListState& second_header,
                         ListContext& context, const ListTemplates& templates) {
  FileBaseAccess& base = context.file_base;
  ListState& state = context.state;
  std::ostringstream first_console;  // both lists' console texts, held back
  std::ostringstream second_console;
  DirectOutput out(file->text(), first_console);
  DirectOutput second_out(second_file->text(), second_console);
  stand_on_first_area(context);
  header_of(first, templates).write(out, state);
  second_console << "get Filesdata for " << second.path;
  header_of(second, templates).write(second_out, second_header);

  const std::string_view no_desc = context.settings.no_desc;
  const DescLayout layout = context.settings.desc_layout;
  ListConsumer list(context.areas, templates, no_desc, layout, ListFiles::of_the_cutoff, out);
  ListConsumer second_list(context.areas, templates, no_desc, layout, ListFiles::newer_only, second_out, &list);
  std::vector<WalkConsumer*> consumers{&list, &second_list};
  WalkPlan plan = walk_plan(context);
  plan.cutoff = first.cutoff;
  ask_newer(base, second.cutoff, plan);
  if (context.site != nullptr) {
    consumers.push_back(context.site);
    ask_site_values(context, plan);
  }
  const WalkEnd walk = walk_listed_areas(base, context.areas, consumers, plan);
  if (walk == WalkEnd::read_failed) {
    base.close();
    print_to(context.console, first_console.str() + list_outcome(walk, false, context, first.path));
    return StepOutcome::failed;
  }

  bool written = walk == WalkEnd::complete && !list.stopped();
  if (written) {
    end_list(list.counts(), footer_of(first, templates), begun, context.areas, state, out);
    written = commit_list(*file, first, begun, context);
  }
  file.reset();
  if (!written) {
    // Each list alone; the first from its start, its console line already shown.
    second_file.reset();
    if (const StepOutcome outcome = write_begun(first, begun, context, templates); outcome != StepOutcome::ok) {
      return outcome;
    }
    return write_alone(second, context, templates);
  }
  print_to(context.console, first_console.str() + "\n");

  if (!second_list.stopped()) {
    // The second list as if it began now: its counters reset, its own time.
    state.totals.list_files = 0;
    state.totals.grand_bytes = ByteTotal();
    const platform::LocalTime second_begun = begin_time(context);
    end_list(second_list.counts(), footer_of(second, templates), second_begun, context.areas, state, second_out);
    if (commit_list(*second_file, second, second_begun, context)) {
      print_to(context.console, second_console.str() + "\n");
      return StepOutcome::ok;
    }
  }
  second_file.reset();
  return write_alone(second, context, templates);
}

/// The site's own walk, for a run without an all-files list: every file, the new ones
/// marked; then the lists on the same readers, so that all show one moment of the base.
StepOutcome write_site_then_lists(const std::vector<ListRequest>& lists, ListContext& context) {
  std::ostream& console = context.console;
  const RunSettings& settings = context.settings;
  FileBaseAccess& base = context.file_base;
  if (base.open_readers(settings.files_base, readers_for(context)) != 0) {
    print_to(console, "get Webpages for " + settings.web_files + "\ncan't open file base : " + settings.files_base + "\n");
    return StepOutcome::failed;
  }
  WalkPlan plan = walk_plan(context);
  ask_site_values(context, plan);
  ask_newer(base, context.site_newer_cutoff, plan);
  if (walk_listed_areas(base, context.areas, {context.site}, plan) != WalkEnd::complete) {
    base.close();
    print_to(console, "get Webpages for " + settings.web_files + "\ncan't read file base : " + settings.files_base + "\n");
    return StepOutcome::failed;
  }
  const ListTemplates templates(settings, new_files_values(lists, context));
  for (const ListRequest& list : lists) {
    if (const StepOutcome outcome = write_alone(list, context, templates); outcome != StepOutcome::ok) {
      return outcome;  // the base is closed
    }
  }
  base.close();
  return StepOutcome::ok;
}

}  // namespace

StepOutcome write_file_lists(const std::vector<ListRequest>& lists, ListContext& context) {
  if (context.site != nullptr && (lists.empty() || lists.front().cutoff != 0)) {
    return write_site_then_lists(lists, context);
  }
  if (lists.empty()) return StepOutcome::ok;
  const RunSettings& settings = context.settings;
  FileBaseAccess& base = context.file_base;
  const ListRequest& first = lists.front();

  const platform::LocalTime begun = begin_list(first, context);
  std::string failed_path;
  std::optional<ListFile> file = create_list_file(first, context, failed_path);
  if (!file) {
    print_to(context.console, "can`t open file " + failed_path + "\n");
    return StepOutcome::failed;
  }
  // The second list joins the walk when the first takes every file and its own file
  // can be had now; otherwise it is written on its own afterwards.
  std::optional<ListFile> second_file;
  if (lists.size() > 1 && first.cutoff == 0 && lists[1].cutoff != 0) {
    second_file = create_list_file(lists[1], context, failed_path);
  }
  if (base.open_readers(settings.files_base, readers_for(context)) != 0) {
    print_to(context.console, "\ncan't open file base : " + settings.files_base + "\n");
    return StepOutcome::failed;  // the new files are discarded
  }

  const ListTemplates templates(settings, new_files_values(lists, context));
  std::optional<ListState> second_header;
  if (second_file) second_header = header_state_after(first.cutoff, context, header_of(lists[1], templates));
  std::size_t next = 1;  // the next list to write alone
  StepOutcome outcome = StepOutcome::ok;
  if (second_header) {
    outcome = write_joined(first, lists[1], begun, file, second_file, *second_header, context, templates);
    next = 2;
  } else {
    second_file.reset();
    outcome = write_alone_into(first, begun, file, context, templates, context.site);
  }
  for (; outcome == StepOutcome::ok && next < lists.size(); ++next) {
    outcome = write_alone(lists[next], context, templates);
  }
  if (outcome == StepOutcome::ok) base.close();
  return outcome;
}
