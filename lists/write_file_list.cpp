// The list writer: the run's list files from the area list and the file base.
//
// Order of one list: console line, list counters reset, time of the trailer taken,
// new list file created (beside the old one), file base opened, header template,
// the area walk (per listed area: area header, one block per listable file, area
// footer, counts stored in the area's record), summary table, footer template,
// trailer and time line, then the new file is put in place and the base closed.
//
// Both lists of a run come from one read of the base (area_walk.h): the new-files list
// is made during the all-files list's walk, from the files that the library finds
// newer than its cut-off, into a list file of its own created at the start. What it
// shows, on the console and in its file, is exactly what a walk of its own would
// show after the all-files list: its console text is held back until the all-files
// list is complete, its time line is taken then, and its header, which may show the
// counters that the all-files list leaves behind, is put before its body once those
// are known. Whenever the shared walk cannot give that (its file cannot be created at
// the start or fails midway, the disk is full), the new-files list is left out of the
// walk and written afterwards on its own, from the same moment of the base, exactly as
// a list alone is written. A write of the all-files list that fails for want of space
// while the new-files list is also being written first gives up the new-files list,
// which frees its space, and tries once more, as the all-files list alone would have
// had that space.
//
// The previous list stays in place until the new one is complete: when the base
// cannot be opened or read, or the new file cannot be written, the new file is
// discarded and the run ends with the library released.
#include "lists/write_file_list.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "filebase/database_path.h"
#include "lists/area_walk.h"
#include "lists/expand_template.h"
#include "lists/list_layout.h"
#include "lists/list_output.h"
#include "lists/time_line.h"
#include "platform/clock.h"
#include "platform/list_file_writer.h"
#include "platform/local_time.h"
#include "platform/path_resolver.h"

namespace {

constexpr int kMostReaders = 6;

/// Readers for a run on this machine: one per processor the process may use, at most
/// kMostReaders; one (no thread at all) on a single processor.
int automatic_readers() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp(cpus, 1, kMostReaders);
}

/// The host paths of the files that the run reads, which no list may replace.
std::vector<std::string> files_read_by_the_run(const RunSettings& settings) {
  std::vector<std::string> paths = {database_host_path(settings.files_base)};
  for (const std::string* path : {&settings.settings_file_path, &settings.area_file_path, &settings.header,
                                  &settings.footer, &settings.area_header, &settings.area_footer}) {
    if (!path->empty()) paths.push_back(platform::resolve_path(*path));
  }
  return paths;
}

std::optional<platform::ListFileWriter> create_list_file(const std::string& path, const RunSettings& settings) {
  return platform::ListFileWriter::create(path, files_read_by_the_run(settings));
}

platform::LocalTime begin_time(const ListContext& context) {
  // The clock, TZ and zone rules of the host unless the caller supplies its own.
  const std::int64_t now = context.now ? context.now() : platform::current_unix_time();
  const std::optional<std::string> tz = context.tz ? context.tz() : platform::tz_environment();
  return platform::board_local_time(now, tz, context.system_zone ? context.system_zone : platform::system_local_time);
}

std::string missing_template_message(const std::string& path) {
  std::ostringstream message;
  report_missing_template(path, message);
  return message.str();
}

// A template of the list, read once: the area header and footer are expanded for
// every area that has files, so their files are not read once per area (a base has
// hundreds of areas).
class ListTemplate {
 public:
  explicit ListTemplate(const std::string& path) : path_(path) {
    if (!path_.empty()) text_ = read_template(path_);
  }

  void write(ListOutput& out, const ListState& state) const {
    if (path_.empty()) return;
    if (!text_) {
      out.message(missing_template_message(path_));
      return;
    }
    out.write(expand_template_text(*text_, state));
  }

  /// Whether the expansion shows the area counters (D, E).
  bool shows_counters(const ListState& state) const {
    if (!text_) return false;
    ListState other = state;
    other.totals.area_files += 1;
    other.totals.area_bytes.add(1);
    return expand_template_text(*text_, state) != expand_template_text(*text_, other);
  }

 private:
  const std::string& path_;
  std::optional<std::string> text_;
};

struct AreaCounts {
  std::int32_t files = 0;
  ByteTotal bytes;
};

// One list as a consumer of the walk: its parts count and format an area's files, and
// deliver the text into the list's output in the area list's order.
class ListConsumer final : public WalkConsumer {
 public:
  /// `new_files_only`: the list of the walk's second cut-off, whose counts go into the
  /// area records only after the first list is complete; the first list's go there as
  /// each area is delivered.
  ListConsumer(const ListTemplate& area_header, const ListTemplate& area_footer, std::string_view no_desc,
               DescLayout layout, bool new_files_only, DirectOutput& out)
      : area_header_(area_header), area_footer_(area_footer), no_desc_(no_desc), layout_(layout),
        new_files_only_(new_files_only), out_(out) {}

  std::unique_ptr<AreaPart> part(const AreaRecord& area, bool alone) override;
  bool stopped() const override { return stopped_.load(std::memory_order_relaxed); }
  void stop() { stopped_.store(true, std::memory_order_relaxed); }

  /// The counts of each listed area that the walk completed, in delivery order.
  const std::vector<std::pair<const AreaRecord*, AreaCounts>>& counts() const { return counts_; }

 private:
  friend class ListPart;
  const ListTemplate& area_header_;
  const ListTemplate& area_footer_;
  std::string_view no_desc_;
  DescLayout layout_;
  bool new_files_only_;
  DirectOutput& out_;
  RecordingBuffers buffers_;
  std::atomic<bool> stopped_{false};
  std::vector<std::pair<const AreaRecord*, AreaCounts>> counts_;
};

class ListPart final : public AreaPart {
 public:
  ListPart(ListConsumer& list, const AreaRecord& area, bool alone)
      : list_(list), area_(area), alone_(alone), recorded_(list.buffers_) {}

  // The all-files list's area has files when its listing stands on one; the new-files
  // list's, once a file of it is new (listable or not), and its header goes before it.
  void begin(bool has_files) override {
    if (!list_.new_files_only_) start(has_files);
  }

  void any_file(bool newer) override {
    if (list_.new_files_only_ && newer && !has_files_) start(true);
  }

  void file(const FileBlockValues& values, bool newer) override {
    if (list_.stopped() || (list_.new_files_only_ && !newer)) return;
    ++counts_.files;
    counts_.bytes.add(values.size);
    FileBlockValues block = values;
    block.no_desc = list_.no_desc_;
    block.layout = list_.layout_;
    output().block(block);
    check();
  }

  void end() override {
    if (stopped()) return;
    ended_ = true;
    if (has_files_) list_.area_footer_.write(output(), state());
    check();
  }

  std::size_t held() const override { return alone_ ? 0 : recorded_.size(); }

  bool deliver() override {
    if (list_.stopped()) return false;
    if (!alone_ && !recorded_.replay(list_.out_)) {
      list_.stop();
      return false;
    }
    if (ended_ && !counted_) {
      list_.counts_.emplace_back(&area_, counts_);
      counted_ = true;
      if (!list_.new_files_only_) {
        AreaRecord& record = const_cast<AreaRecord&>(area_);  // one of the run's areas
        record.file_count = counts_.files;
        record.byte_total = counts_.bytes;
      }
    }
    return true;
  }

 private:
  void start(bool has_files) {
    if (list_.stopped()) return;
    has_files_ = has_files;
    if (has_files_) list_.area_header_.write(output(), state());
  }
  ListOutput& output() { return alone_ ? static_cast<ListOutput&>(list_.out_) : recorded_; }
  bool stopped() const { return alone_ && list_.stopped(); }
  void check() {
    if (output().failed()) list_.stop();  // only a direct output answers now
  }
  ListState state() const {
    ListState state;
    state.current_area = &area_;
    state.totals.area_files = counts_.files;
    state.totals.area_bytes = counts_.bytes;
    return state;
  }

  ListConsumer& list_;
  const AreaRecord& area_;
  bool alone_;
  RecordedOutput recorded_;
  AreaCounts counts_;
  bool has_files_ = false;
  bool ended_ = false;
  bool counted_ = false;
};

std::unique_ptr<AreaPart> ListConsumer::part(const AreaRecord& area, bool alone) {
  return std::make_unique<ListPart>(*this, area, alone);
}

/// After a complete walk: the area records and counters as the list's walk leaves
/// them (each listed area's counts; the counters those of the last area, 0 when it is
/// not listed), the current area none.
void take_counts(const ListConsumer& list, ListContext& context) {
  ListTotals& totals = context.state.totals;
  for (const auto& [area, counts] : list.counts()) {
    AreaRecord& record = const_cast<AreaRecord&>(*area);  // one of context.areas
    record.file_count = counts.files;
    record.byte_total = counts.bytes;
    totals.list_files += counts.files;
    totals.grand_bytes += counts.bytes;
  }
  totals.area_files = 0;
  totals.area_bytes = ByteTotal();
  if (!context.areas.empty() && context.areas.back().listed == 1) {
    totals.area_files = context.areas.back().file_count;
    totals.area_bytes = context.areas.back().byte_total;
  }
  context.state.current_area = nullptr;
}

void write_summary(const ListContext& context, ListOutput& out) {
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
  out.write(text);
}

/// The end of a list after its walk: summary, footer template, trailer and time line.
void write_ending(ListContext& context, ListOutput& out, const platform::LocalTime& begun) {
  write_summary(context, out);
  ListTemplate(context.settings.footer).write(out, context.state);
  std::string ending;
  append_trailer(ending);
  ending += format_time_line(begun);
  out.write(ending);
}

/// The console text that ends a list: its outcome.
std::string list_outcome(WalkEnd walk, bool written, const ListContext& context, const std::string& path) {
  if (walk == WalkEnd::read_failed) return "\ncan't read file base : " + context.settings.files_base + "\n";
  if (!written) return "\ncan`t write file " + path + "\n";
  return "\n";
}

void print(std::ostream& console, std::string_view text) {
  console << text;
  console.flush();
}

/// The new-files list while it is made in the all-files list's walk.
struct JoinedList {
  JoinedList(const ListRequest& list, const RunSettings& settings)
      : request(list), file(create_list_file(list.path, settings)) {}

  const ListRequest& request;
  std::optional<platform::ListFileWriter> file;  // the list, or with `spooled` its body
  std::ostringstream console;                   // its console text, held back
  std::optional<DirectOutput> out;
  std::optional<ListConsumer> consumer;
  bool spooled = false;  // the header is written before the body once it is known
  bool given_up = false;

  void give_up() {
    if (consumer) consumer->stop();
    given_up = true;
    file.reset();  // frees what it has written
  }
};

/// Writes one list on its own, on a base that is open already; closes the base when
/// the list fails.
StepOutcome write_alone(const ListRequest& request, ListContext& context) {
  std::ostream& console = context.console;
  const RunSettings& settings = context.settings;
  ListState& state = context.state;
  FileBaseAccess& base = context.file_base;

  print(console, "get Filesdata for " + request.path);  // operators see which list is under way
  state.totals.list_files = 0;
  state.totals.grand_bytes = ByteTotal();
  const platform::LocalTime begun = begin_time(context);

  std::optional<platform::ListFileWriter> list = create_list_file(request.path, settings);
  if (!list) {
    base.close();  // as the list that ends here would never have opened it
    print(console, "can`t open file " + request.path + "\n");
    return StepOutcome::fatal;
  }
  DirectOutput out(*list, console);
  state.current_area = context.areas.empty() ? nullptr : &context.areas.front();
  ListTemplate(settings.header).write(out, state);

  const ListTemplate area_header(settings.area_header);
  const ListTemplate area_footer(settings.area_footer);
  ListConsumer consumer(area_header, area_footer, settings.no_desc, settings.desc_layout, false, out);
  std::vector<WalkConsumer*> consumers{&consumer};
  WalkPlan plan;
  plan.cutoff = request.cutoff;
  WalkEnd walk = walk_listed_areas(base, context.areas, consumers, plan);
  if (walk == WalkEnd::complete) {
    take_counts(consumer, context);
    write_ending(context, out, begun);
  }
  const bool written = walk == WalkEnd::complete && list->commit();
  list.reset();  // an uncommitted new file is discarded here
  if (!written) base.close();
  print(console, list_outcome(walk, written, context, request.path));
  return written ? StepOutcome::ok : StepOutcome::fatal_release_library;
}

/// The site's own walk, for a run without an all-files list: every file, the new ones
/// marked; then the lists on the same readers, so that all show one moment of the base.
StepOutcome write_site_then_lists(const std::vector<ListRequest>& lists, ListContext& context) {
  std::ostream& console = context.console;
  const RunSettings& settings = context.settings;
  FileBaseAccess& base = context.file_base;
  const int readers = context.readers > 0 ? context.readers : automatic_readers();
  if (base.open_readers(settings.files_base, readers) != 0) {
    print(console, "get Webpages for " + settings.web_files + "\ncan't open file base : " + settings.files_base + "\n");
    return StepOutcome::fatal_release_library;
  }
  for (int i = 0; i < base.readers(); ++i) base.reader(i).mark_newer(context.site_newer_cutoff);
  WalkPlan plan;
  plan.ask_newer = true;
  plan.whole_values = true;
  if (walk_listed_areas(base, context.areas, {context.site}, plan) != WalkEnd::complete) {
    base.close();
    print(console, "get Webpages for " + settings.web_files + "\ncan't read file base : " + settings.files_base + "\n");
    return StepOutcome::fatal_release_library;
  }
  for (const ListRequest& list : lists) {
    // write_alone closes the base when its list fails.
    if (const StepOutcome outcome = write_alone(list, context); outcome != StepOutcome::ok) {
      return outcome;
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
  std::ostream& console = context.console;
  const RunSettings& settings = context.settings;
  ListState& state = context.state;
  FileBaseAccess& base = context.file_base;
  const ListRequest& first = lists.front();

  print(console, "get Filesdata for " + first.path);
  state.totals.list_files = 0;
  state.totals.grand_bytes = ByteTotal();
  const platform::LocalTime begun = begin_time(context);

  std::optional<platform::ListFileWriter> list = create_list_file(first.path, settings);
  if (!list) {
    print(console, "can`t open file " + first.path + "\n");
    return StepOutcome::fatal;
  }

  // The second list joins the walk when the first takes every file and its own file
  // can be had now; otherwise it is written on its own afterwards.
  std::optional<JoinedList> joined;
  if (lists.size() > 1 && first.cutoff == 0 && lists[1].cutoff != 0) {
    joined.emplace(lists[1], settings);
    if (!joined->file) joined.reset();
  }

  const int readers = context.readers > 0 ? context.readers : automatic_readers();
  if (base.open_readers(settings.files_base, readers) != 0) {
    print(console, "\ncan't open file base : " + settings.files_base + "\n");
    return StepOutcome::fatal_release_library;  // the new files are discarded
  }

  DirectOutput out(*list, console, [&] {
    if (!joined || joined->given_up) return false;
    joined->give_up();
    return list->retry_failed_write();
  });
  state.current_area = context.areas.empty() ? nullptr : &context.areas.front();
  ListTemplate(settings.header).write(out, state);

  const ListTemplate header(settings.header);
  const ListTemplate area_header(settings.area_header);
  const ListTemplate area_footer(settings.area_footer);
  ListConsumer consumer(area_header, area_footer, settings.no_desc, settings.desc_layout, false, out);
  std::vector<WalkConsumer*> consumers{&consumer};
  WalkPlan plan;
  plan.cutoff = first.cutoff;

  // The state in which the second list's header is expanded: its list counters 0, the
  // first area current, the area counters as the first list leaves them.
  ListState joined_header_state;
  joined_header_state.current_area = state.current_area;
  if (joined) {
    joined->out.emplace(*joined->file, joined->console);
    // Its header may show the area counters that the first list leaves behind: they
    // are known before the walk only when the last area is not listed (then 0).
    const bool counters_known = context.areas.empty() || context.areas.back().listed != 1;
    joined->spooled = !counters_known && header.shows_counters(joined_header_state);
    if (!joined->spooled) header.write(*joined->out, joined_header_state);
    joined->consumer.emplace(area_header, area_footer, settings.no_desc, settings.desc_layout, true,
                             *joined->out);
    consumers.push_back(&*joined->consumer);
    for (int i = 0; i < base.readers(); ++i) base.reader(i).mark_newer(joined->request.cutoff);
    plan.ask_newer = true;
  }
  if (context.site != nullptr) {
    consumers.push_back(context.site);
    plan.whole_values = true;
    if (!joined) {
      for (int i = 0; i < base.readers(); ++i) base.reader(i).mark_newer(context.site_newer_cutoff);
      plan.ask_newer = true;
    }
  }
  const WalkEnd walk = walk_listed_areas(base, context.areas, consumers, plan);
  if (walk == WalkEnd::complete) {
    take_counts(consumer, context);
    write_ending(context, out, begun);
    // The last of the list written out before the commit, where a write that fails for
    // want of space can still be given the second list's room.
    list->flush();
  }
  const bool written = walk == WalkEnd::complete && !out.failed() && list->commit();
  list.reset();
  print(console, list_outcome(walk, written, context, first.path));
  if (!written) {
    base.close();
    return StepOutcome::fatal_release_library;
  }

  bool second_written = false;
  if (joined && !joined->given_up && !joined->consumer->stopped()) {
    // The second list as if it began now: its counters reset, its own time.
    joined_header_state.totals.area_files = state.totals.area_files;
    joined_header_state.totals.area_bytes = state.totals.area_bytes;
    state.totals.list_files = 0;
    state.totals.grand_bytes = ByteTotal();
    const platform::LocalTime joined_begun = begin_time(context);
    // A spooled body goes after its header in a file of its own (a header that shows
    // the counters exists, so it has no console message).
    std::optional<platform::ListFileWriter> final_file;
    std::optional<DirectOutput> final_out;
    if (joined->spooled) {
      final_file = create_list_file(joined->request.path, settings);
      if (final_file) {
        final_out.emplace(*final_file, joined->console);
        header.write(*final_out, joined_header_state);
        if (!final_file->append_written(*joined->file)) final_file.reset();
      }
    }
    platform::ListFileWriter* const target = joined->spooled ? (final_file ? &*final_file : nullptr) : &*joined->file;
    if (target != nullptr) {
      take_counts(*joined->consumer, context);
      write_ending(context, joined->spooled ? *final_out : *joined->out, joined_begun);
      second_written = target->commit();
    }
    if (second_written) {
      print(console, "get Filesdata for " + joined->request.path + joined->console.str() + "\n");
    } else {
      joined->give_up();
    }
  }
  joined.reset();
  if (lists.size() > 1 && !second_written) return write_alone(lists[1], context);
  base.close();
  return StepOutcome::ok;
}

StepOutcome write_file_list(const std::string& list_path, std::uint32_t cutoff, ListContext& context) {
  return write_file_lists({ListRequest{list_path, cutoff}}, context);
}
