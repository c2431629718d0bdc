#include "web/web_site.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "config/web_page_names.h"
#include "lists/expand_template.h"
#include "lists/list_state.h"
#include "platform/staged_pages.h"
#include "platform/usable_processors.h"
#include "web/area_state.h"
#include "web/code_page.h"
#include "web/file_record.h"
#include "web/html_text.h"
#include "web/link_template.h"
#include "web/page_layout.h"
#include "web/paging.h"
#include "web/row_anchor.h"
#include "web/row_pieces.h"
#include "web/row_spool.h"
#include "web/script_text.h"
#include "web/search_index.h"
#include "web/search_page.h"
#include "web/time_text.h"

namespace web {
namespace {

constexpr std::size_t kSpoolMemory = 256 * 1024;  // rows held in memory before they go to a scratch file
constexpr std::size_t kNewRowsPiece = 64 * 1024;  // an area's rows of the new files' pages written at a time
// A piece of a page's search index ends at so many words, or rows of words.
constexpr std::size_t kIndexPieceWords = 4096;
constexpr std::size_t kIndexPieceRows = 16384;
// The new files' pages are made on up to so many threads, each taking at least so many
// pages.
constexpr std::size_t kMostPageThreads = 4;
constexpr std::size_t kNewPagesPerThread = 4;

/// Threads for making pages side by side: one per processor that the process may use,
/// at most kMostPageThreads.
std::size_t page_threads() {
  return std::clamp<std::size_t>(static_cast<std::size_t>(platform::usable_processors()), 1, kMostPageThreads);
}

/// A template's text, or none (after the usual message) when it cannot be read.
std::optional<std::string> read_web_template(const std::string& path, std::ostream& console) {
  if (path.empty()) return std::nullopt;
  std::optional<std::string> text = read_template(path);
  if (!text) report_missing_template(path, console);
  return text;
}

/// WEBHEADER's text before and after its navigation placeholder: "{N" (either case,
/// its closing brace taken with it). Without one, the navigation comes after it all.
struct HeaderParts {
  std::string before;
  std::string after;
};
HeaderParts split_at_navigation(const std::string& text) {
  for (std::size_t pos = 0; pos + 1 < text.size(); ++pos) {
    if (text[pos] != '{') continue;
    const char next = text[pos + 1];
    if (next == 'N' || next == 'n') {
      std::size_t rest = pos + 2;
      if (rest < text.size() && text[rest] == '}') ++rest;
      return {text.substr(0, pos), text.substr(rest)};
    }
    ++pos;  // "{{" and "{X" are two characters of the template's own
  }
  return {text, {}};
}

/// What every page shares, fixed once the site has begun (so parts read it from any
/// thread).
struct PageStyle {
  CodePage code_page = CodePage::cp437;
  std::optional<HeaderParts> web_header;
  std::optional<std::string> web_footer;
  std::string board;    // WEBTITLE as HTML text; empty: none
  std::string no_desc;  // shown for a file without description
  std::optional<LinkTemplate> link;
  std::size_t per_page = kDefaultPageFiles;
  SiteTimes times;
  std::string listed_bottom;  // the built-in bottom with the run's time
  std::string shape;          // the settings that shape an area's pages, for its state

  /// The operator's template with its placeholders converted and escaped.
  std::string expand(const std::string& text, const AreaRecord* current, std::int64_t files,
                     const ByteTotal& bytes) const {
    ListState state;
    state.current_area = current;
    state.totals.area_files = static_cast<std::int32_t>(files);
    state.totals.area_bytes = bytes;
    const CodePage page = code_page;
    return expand_template_text(text, state, [page](std::string& out, std::string_view value) {
      append_html_text(out, value, page);
    });
  }

  /// A page's <title>: its own, and the board's name.
  std::string title(const std::string& own) const { return board.empty() ? own : own + " \u2013 " + board; }

  /// The top of a page: WEBHEADER sees the page's area and counters of 0, as an area
  /// header does, and keeps the navigation.
  std::string top(const AreaRecord* current) const {
    if (!web_header) return built_in_top();
    return expand(web_header->before, current, 0, ByteTotal()) + navigation() +
           expand(web_header->after, current, 0, ByteTotal());
  }
  /// The bottom: WEBFOOTER sees the page's area and its counts; the built-in one has
  /// the run's time only where `timed`.
  std::string bottom(const AreaRecord* current, std::int64_t files, const ByteTotal& bytes, bool timed) const {
    if (web_footer) return expand(*web_footer, current, files, bytes);
    return timed ? listed_bottom : built_in_plain_bottom();
  }

  void append_time_of(std::string& out, std::int64_t instant, TimeForm form) const {
    append_time(out, times.local_time(instant), instant, form);
  }
};

/// Where the rows of a spool begin: of each page, and (on the new files' pages) of
/// each area's group.
struct RowMark {
  std::int64_t row;
  std::uint64_t offset;
};

/// A page of the site written in pieces; the part of its rows may come from a spool.
class PageWriter {
 public:
  PageWriter(platform::StagedPages& pages, const std::string& name) : pages_(pages), page_(pages.start(name)) {}
  void add(std::string_view text) { page_.write(text); }
  /// False when the rows could not be read back.
  bool add_rows(const RowPieces& rows, std::uint64_t from, std::uint64_t to) {
    return rows.read(from, to, [this](std::string_view piece) { page_.write(piece); });
  }
  void finish() { pages_.finish(page_); }

 private:
  platform::StagedPages& pages_;
  platform::StagedPage page_;
};

// An area's pages are written by its part, wherever the walk reads the area: they are
// files of their own, so they need no order. Its files' values wait in a spool until
// the area's last file has come, since each page's pager names the last page; then the
// area's state (area_state.h) tells whether its pages in place are what they would be
// made of, and only where they are not are the pages and their search indexes made.
// What must come in the area list's order (the area's groups on the new files' pages,
// its row of the index) waits for deliver(); its rows of the new files' pages are
// written into the site's row pieces as they are made, and deliver() puts them in the
// stream of those pages' rows.
struct AreaPagePart {
  const PageStyle& style;
  const AreaRecord& area;
  platform::StagedPages& pages;
  RowPieces& new_rows;
  std::atomic<bool>& failed;
  bool owns_page;          // the first area of its number in the area list (the others list the same files)
  std::string new_prefix;  // of the anchors of its rows on the new files' pages
  RowSpool records;        // of the area's files, until its last has come
  AreaState state;
  RowAnchors new_anchors;
  std::string url;
  std::string uploaded;
  std::string new_text;  // its rows of the new files' pages, not yet written
  // Its rows of the new files' pages that are not yet delivered: each one's size, in
  // order, and the pieces of them written (each holds whole rows).
  std::vector<std::uint32_t> new_row_sizes;
  std::size_t unwritten_rows = 0;  // the last of them, in new_text
  struct Written {
    std::uint64_t place;
    std::uint64_t size;
  };
  std::vector<Written> written;
  std::int64_t files = 0;
  ByteTotal bytes;
  std::int64_t new_files = 0;
  ByteTotal new_bytes;
  std::optional<std::int64_t> newest_upload;
  bool group_begun = false;  // its group on the new files' pages has been delivered
  bool ended = false;

  AreaPagePart(const PageStyle& page_style, const AreaRecord& listed, platform::StagedPages& staged,
               RowPieces& new_row_pieces, std::atomic<bool>& site_failed, bool owner, std::size_t position)
      : style(page_style),
        area(listed),
        pages(staged),
        new_rows(new_row_pieces),
        failed(site_failed),
        owns_page(owner),
        new_prefix("n" + std::to_string(position) + "-"),
        records([&staged] { return staged.scratch_file(); }, kSpoolMemory) {}

  std::string page_name(std::size_t page) const { return area_page_name(area.number, page); }

  /// The file's link as HTML attribute text, in `url`; empty without one.
  void make_url(const FileBlockValues& values) {
    url.clear();
    if (!style.link) return;
    const std::string_view name = values.whole_name.empty() ? values.name : values.whole_name;
    style.link->append_url(url, {area.number, area.name, values.directory, name});
  }

  void file(const FileBlockValues& values, bool newer) {
    if (owns_page) {
      const std::string_view record = records.append_made(
          file_record_size(values), [&](char* at) { write_file_record(at, values, newer); });
      state.add_stream(record);
    }
    ++files;
    bytes.add(values.size);
    if (!newest_upload || values.uploaded > *newest_upload) newest_upload = values.uploaded;
    if (newer) {
      ++new_files;
      new_bytes.add(values.size);
      make_url(values);
      uploaded.clear();
      style.append_time_of(uploaded, values.uploaded, TimeForm::short_);
      const std::string_view name = values.whole_name.empty() ? values.name : values.whole_name;
      const std::string anchor = new_prefix + new_anchors.next(name, style.code_page);
      const std::size_t before = new_text.size();
      append_file_row(new_text, values, style.no_desc, style.code_page, {anchor, url, false, uploaded});
      new_row_sizes.push_back(static_cast<std::uint32_t>(new_text.size() - before));
      ++unwritten_rows;
      if (new_text.size() >= kNewRowsPiece) write_new_rows();
    }
  }

  /// Writes the rows made since the last piece as a piece of their own.
  void write_new_rows() {
    if (new_text.empty()) return;
    const std::optional<std::uint64_t> place = new_rows.write(new_text);
    if (place) {
      written.push_back({*place, new_text.size()});
    } else {
      failed = true;  // the site fails; its rows are not delivered
      new_row_sizes.resize(new_row_sizes.size() - unwritten_rows);
    }
    unwritten_rows = 0;
    new_text.clear();
  }

  /// The area's state, as every page of it shows it.
  std::string summary() const {
    std::string text = "<p>" + files_and_size(files, bytes);
    if (new_files > 0) text += " (" + std::to_string(new_files) + " new)";
    if (newest_upload) {
      text += "; the newest uploaded ";
      style.append_time_of(text, *newest_upload, TimeForm::short_);
    }
    return text + ".</p>\n";
  }

  /// The pages and indexes of the area, when they are in place, keep their state.
  bool keep_pages_in_place(std::size_t count, const std::string& hex) {
    for (std::size_t page = 1; page <= count; ++page) {
      if (!pages.has_page(page_name(page)) || !pages.has_page(index_script_name(page_name(page)))) return false;
    }
    const std::optional<std::string> tail = pages.page_tail(page_name(1), kStateTailSize);
    if (!tail || state_in_tail(*tail) != hex) return false;
    for (std::size_t page = 1; page <= count; ++page) {
      pages.keep(page_name(page));
      pages.keep(index_script_name(page_name(page)));
    }
    return true;
  }

  void write_pages() {
    const std::size_t count = page_count(files, style.per_page);
    const std::string title = area_title(area, style.code_page);
    const std::string own_summary = summary();
    const std::string top = style.top(&area);
    std::string end;  // of every page: the summary, the bottom and the script
    end += own_summary;
    append_page_end(end, style.bottom(&area, files, bytes, false));
    // Everything else that shapes the pages, besides the files' values.
    state.add(style.shape);
    state.add(title);
    state.add(top);
    state.add(end);
    state.add_number(static_cast<std::uint64_t>(files));
    const std::string hex = state.hex();
    if (keep_pages_in_place(count, hex)) return;

    RowAnchors anchors;
    PageIndex index(style.code_page, kIndexPieceWords, kIndexPieceRows);
    std::optional<PageWriter> writer;
    std::optional<PageWriter> index_script;
    std::string row;
    std::string index_text;
    std::size_t page = 0;
    std::int64_t on_page = 0;
    const auto end_page = [&] {
      index_text.clear();
      index.write_piece(index_text, page_name(page));
      index_script->add(index_text);
      index_script->finish();
      index_script.reset();
      index.next_page();
      std::string text;
      append_file_table_end(text);
      if (count > 1) append_pager(text, page, count, [this](std::size_t k) { return page_name(k); });
      text += end;
      if (page == 1) text.insert(text.size() - std::string_view("</body>\n</html>\n").size(), state_comment(hex));
      writer->add(text);
      writer->finish();
      writer.reset();
    };
    FileRecordReader reader;
    const bool read = records.read(0, records.size(), [&](std::string_view piece) {
      reader.feed(piece, [&](const FileRecord& file) {
        if (!writer) {
          ++page;
          on_page = 0;
          anchors.clear();
          writer.emplace(pages, page_name(page));
          index_script.emplace(pages, index_script_name(page_name(page)));
          std::string text;
          append_page_start(text, style.title(page > 1 ? title + ", page " + std::to_string(page) : title), top);
          append_page_heading(text, title, style.board);
          if (count > 1) append_pager(text, page, count, [this](std::size_t k) { return page_name(k); });
          append_filter_box(text);
          append_file_table_start(text);
          writer->add(text);
        }
        const FileBlockValues& values = file.values;
        make_url(values);
        row.clear();
        append_file_row(row, values, style.no_desc, style.code_page,
                        {anchors.next(values.name, style.code_page), url, file.newer, {}});
        writer->add(row);
        index.add(values.name, values.description);
        if (index.full()) {
          index_text.clear();
          index.write_piece(index_text, page_name(page));
          index_script->add(index_text);
        }
        if (++on_page == static_cast<std::int64_t>(style.per_page)) end_page();
      });
    });
    if (writer) end_page();
    if (!read || !reader.done() || page != count) failed = true;
  }

  void end() {
    write_new_rows();
    if (owns_page && files > 0) write_pages();
    if (records.failed()) failed = true;
    records.release();
    ended = true;
  }
};

}  // namespace

struct WebSite::Impl {
  std::string directory;  // as the settings name it, for the console
  platform::StagedPages pages;
  const AreaList& areas;
  PageStyle style;
  std::string header_art;  // the header template expanded; empty: none
  std::int32_t new_days = 0;
  std::atomic<bool> failed{false};

  // The index: each area with files, its counts in the all-files list and its new
  // files, and the sums.
  struct IndexRow {
    AreaRecord area;
    std::int64_t new_files;
  };
  std::vector<IndexRow> index_rows;
  std::int64_t all_files = 0;
  ByteTotal all_bytes;

  // The first listed area of each number, which has the pages of that number.
  std::unordered_map<std::int32_t, const AreaRecord*> page_owners;
  // The area pages in the area list's order, for the search page.
  std::vector<SearchablePage> searchable;

  // The new files' rows, delivered along the walk, with where each page and each
  // area's group begins.
  RowPieces new_rows;
  struct Group {
    std::string title;
    std::string link;
    std::int64_t first_row;
  };
  std::vector<Group> groups;
  std::vector<RowMark> new_marks;  // at each group's and each page's first row
  std::int64_t new_files = 0;
  ByteTotal new_bytes;

  Impl(std::string directory_setting, platform::StagedPages staged, const AreaList& run_areas)
      : directory(std::move(directory_setting)),
        pages(std::move(staged)),
        areas(run_areas),
        new_rows([this] { return pages.scratch_file(); }) {}

  std::unique_ptr<AreaPagePart> make_part(const AreaRecord& area) {
    const auto owner = page_owners.find(area.number);
    const bool owns = owner != page_owners.end() && owner->second == &area;
    const auto position = static_cast<std::size_t>(&area - areas.data());
    return std::make_unique<AreaPagePart>(style, area, pages, new_rows, failed, owns, position);
  }

  /// Row `row` of the new files' pages begins at `offset` of their stream.
  void mark_new_row(std::int64_t row, std::uint64_t offset) {
    if (new_marks.empty() || new_marks.back().row != row) new_marks.push_back({row, offset});
  }

  void deliver(AreaPagePart& part) {
    // The part's rows written so far, piece by piece, go on the new files' pages.
    std::size_t rows = 0;
    for (const AreaPagePart::Written& piece : part.written) {
      std::uint64_t offset = new_rows.size();
      for (std::uint64_t left = piece.size; left > 0; ++rows) {
        if (!part.group_begun) {  // the part's first new row: its area's group begins
          part.group_begun = true;
          groups.push_back({area_title(part.area, style.code_page), area_page_name(part.area.number), new_files});
          mark_new_row(new_files, offset);
        }
        if (static_cast<std::size_t>(new_files) % style.per_page == 0) mark_new_row(new_files, offset);
        const std::uint32_t size = part.new_row_sizes[rows];
        offset += size;
        left -= size;
        ++new_files;
      }
      new_rows.add(piece.place, piece.size);
    }
    part.written.clear();
    part.new_row_sizes.erase(part.new_row_sizes.begin(), part.new_row_sizes.begin() + static_cast<std::ptrdiff_t>(rows));
    if (!part.ended) return;
    part.ended = false;  // delivered once
    if (part.files > 0) {
      AreaRecord row = part.area;
      row.file_count = static_cast<std::int32_t>(part.files);
      row.byte_total = part.bytes;
      index_rows.push_back({std::move(row), part.new_files});
      all_files += part.files;
      all_bytes += part.bytes;
      if (part.owns_page) {
        std::string title;
        append_script_text(title, part.area.description.empty() ? part.area.name : part.area.description,
                           style.code_page);
        if (part.area.description.empty() && part.area.name.empty()) title = "Area " + std::to_string(part.area.number);
        const std::size_t count = page_count(part.files, style.per_page);
        for (std::size_t page = 1; page <= count; ++page) {
          searchable.push_back({area_page_name(part.area.number, page), title, page, count});
        }
      }
    }
    new_bytes += part.new_bytes;
  }

  /// The offset in new_rows of a row at which a group or a page begins, or of the end.
  std::uint64_t new_offset(std::int64_t row) const {
    if (row >= new_files) return new_rows.size();
    const auto mark = std::lower_bound(new_marks.begin(), new_marks.end(), row,
                                       [](const RowMark& m, std::int64_t r) { return m.row < r; });
    return mark->offset;
  }

  std::string cutoff_text() const {
    std::string text;
    style.append_time_of(text, style.times.new_cutoff, TimeForm::short_);
    return text;
  }

  /// The new files' pages: each is made of its share of the rows, so they are made on
  /// several threads at once (the pages are files of their own), each page on one.
  void write_new_pages() {
    if (failed || new_rows.failed()) return;  // the site fails
    const std::size_t count = page_count(new_files, style.per_page);
    NewPages shared;
    shared.count = count;
    shared.top = style.top(nullptr);
    // Only the first page shows the run's time and the cut-off: the others stay the same
    // while their files do.
    shared.first_bottom = style.bottom(nullptr, new_files, new_bytes, true);
    shared.bottom = style.bottom(nullptr, new_files, new_bytes, false);
    shared.since = "<p>Files uploaded in the last " + std::to_string(new_days) + (new_days == 1 ? " day" : " days") +
                   ": new since " + cutoff_text() + ".</p>\n";
    // The first group that has rows on each page; one begun on an earlier page goes on.
    shared.first_groups.reserve(count);
    std::size_t group = 0;
    for (std::size_t page = 1; page <= count; ++page) {
      const auto first = static_cast<std::int64_t>((page - 1) * style.per_page);
      while (group < groups.size() && (group + 1 < groups.size() ? groups[group + 1].first_row : new_files) <= first) {
        ++group;
      }
      shared.first_groups.push_back(group);
    }
    std::atomic<std::size_t> next{1};
    const auto work = [&] {
      for (std::size_t page = next++; page <= count && !failed; page = next++) write_new_page(page, shared);
    };
    std::vector<std::thread> helpers;
    const std::size_t wanted = std::min(count / kNewPagesPerThread, page_threads());
    for (std::size_t i = 1; i < wanted; ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // fewer threads: the others take their pages
      }
    }
    work();
    for (std::thread& helper : helpers) helper.join();
  }

  /// What every new files' page shares.
  struct NewPages {
    std::size_t count = 0;
    std::string top;
    std::string first_bottom;
    std::string bottom;
    std::string since;
    std::vector<std::size_t> first_groups;  // of each page
  };

  void write_new_page(std::size_t page, const NewPages& shared) {
    const std::size_t count = shared.count;
    std::string pager;
    if (count > 1) append_pager(pager, page, count, new_page_name);
    PageWriter writer(pages, new_page_name(page));
    std::string text;
    append_page_start(text, style.title(page > 1 ? "New files, page " + std::to_string(page) : "New files"),
                      shared.top);
    append_page_heading(text, "New files", style.board);
    if (page == 1) text += shared.since;
    text += pager;
    append_filter_box(text);
    if (new_files == 0) append_paragraph(text, "No new files.");
    const auto first = static_cast<std::int64_t>((page - 1) * style.per_page);
    const std::int64_t last = std::min<std::int64_t>(new_files, first + static_cast<std::int64_t>(style.per_page));
    for (std::size_t g = count > 0 ? shared.first_groups[page - 1] : 0; g < groups.size() && groups[g].first_row < last;
         ++g) {
      const std::int64_t from = std::max(first, groups[g].first_row);
      const std::int64_t to = std::min(last, g + 1 < groups.size() ? groups[g + 1].first_row : new_files);
      append_section_start(text, groups[g].first_row < first ? groups[g].title + " (continued)" : groups[g].title,
                           groups[g].link);
      append_file_table_start(text, true);
      writer.add(text);
      text.clear();
      if (!writer.add_rows(new_rows, new_offset(from), new_offset(to))) {
        failed = true;
        return;
      }
      append_file_table_end(text);
      append_section_end(text);
    }
    text += pager;
    append_paragraph(text, files_and_size(new_files, new_bytes));
    append_page_end(text, page == 1 ? shared.first_bottom : shared.bottom);
    writer.add(text);
    writer.finish();
  }

  void write_index() {
    PageWriter index(pages, kIndexPageName);
    std::string out;
    append_page_start(out, style.title("File areas"), style.top(nullptr));
    if (!header_art.empty()) append_art(out, header_art, style.code_page);
    append_page_heading(out, "File areas", style.board);
    append_filter_box(out);
    append_area_table_start(out);
    std::int64_t new_sum = 0;
    for (const IndexRow& row : index_rows) {
      append_area_row(out, row.area, row.new_files, style.code_page);
      new_sum += row.new_files;
      index.add(out);
      out.clear();
    }
    append_area_table_end(out, all_files, new_sum, all_bytes);
    out += "<p><a href=\"new.html\">New files</a>: " + files_and_size(new_files, new_bytes) + ", new since " +
           cutoff_text() + ".</p>\n";
    append_page_end(out, style.bottom(nullptr, all_files, all_bytes, true));
    index.add(out);
    index.finish();
  }

  void write_search_page() {
    PageWriter search(pages, kSearchPageName);
    std::string out;
    append_page_start(out, style.title("Search"), style.top(nullptr));
    append_page_heading(out, "Search", style.board);
    std::string links = "<ul>\n";
    for (const IndexRow& row : index_rows) {
      links += "<li><a href=\"" + area_page_name(row.area.number) + "\">" + area_title(row.area, style.code_page) +
               "</a></li>\n";
    }
    links += "</ul>\n";
    if (index_rows.empty()) links = "<p>No area has files.</p>\n";
    append_search_content(out, links);
    append_page_end(out, style.bottom(nullptr, all_files, all_bytes, false), search_script(searchable));
    search.add(out);
    search.finish();
  }

  // The site as a consumer of the walk: rows formatted where the area is read.
  struct SitePart final : AreaPart {
    SitePart(Impl& owner, const AreaRecord& area) : site(owner), part(owner.make_part(area)) {}
    void begin(bool) override {}
    void any_file(bool) override {}
    void file(const FileBlockValues& values, bool newer) override { part->file(values, newer); }
    void end() override { part->end(); }
    std::size_t held() const override {
      return part->new_text.size() + part->new_row_sizes.size() * sizeof(std::uint32_t) +
             part->written.size() * sizeof(AreaPagePart::Written);
    }
    bool deliver() override {
      site.deliver(*part);
      return true;
    }
    Impl& site;
    std::unique_ptr<AreaPagePart> part;
  };
  struct SiteConsumer final : WalkConsumer {
    explicit SiteConsumer(Impl& owner) : site(owner) {}
    std::unique_ptr<AreaPart> part(const AreaRecord& area, bool) override {
      return std::make_unique<SitePart>(site, area);
    }
    bool stopped() const override { return false; }  // the site fails, if at all, when it is put in place
    void walk_complete() override { site.start_preparing(); }
    Impl& site;
  };
  SiteConsumer consumer{*this};

  // Once the walk is complete, the pages made of the whole (the new files', the index,
  // the search page) are made and every page is brought to the disk on a thread of
  // their own, while the run puts its lists in place; finish() waits for it and puts
  // the site in place. On one processor, or without a thread, finish() makes them.
  std::thread preparer;
  bool prepared = false;
  bool rows_failed = false;

  void prepare() {
    write_new_pages();
    // The rows' scratch file goes before the pages are synced, so that no sync writes it.
    rows_failed = new_rows.failed();
    new_rows.release();
    write_index();
    write_search_page();
    if (!failed && !rows_failed) pages.sync();
    prepared = true;
  }

  void start_preparing() {
    if (prepared || preparer.joinable() || page_threads() <= 1) return;
    try {
      preparer = std::thread([this] { prepare(); });
    } catch (const std::system_error&) {
      // finish() prepares the pages itself
    }
  }

  /// The pages are prepared, here or on their thread.
  void wait_until_prepared() {
    if (preparer.joinable()) preparer.join();
    if (!prepared) prepare();
  }

  ~Impl() {
    if (preparer.joinable()) preparer.join();
  }
};

WebSite::WebSite(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSite::WebSite(WebSite&&) noexcept = default;
WebSite& WebSite::operator=(WebSite&&) noexcept = default;
WebSite::~WebSite() = default;

std::optional<WebSite> WebSite::begin(const RunSettings& settings, SiteTimes times, const AreaList& areas,
                                      std::ostream& console, StepOutcome& outcome) {
  outcome = StepOutcome::failed;
  const std::string& directory = settings.web_files;
  CodePage code_page = CodePage::cp437;
  if (!settings.web_code_page.empty()) {
    const std::optional<CodePage> named = code_page_named(settings.web_code_page);
    if (!named) {
      console << "get Webpages for " << directory << "\nunknown code page in WEBCODEPAGE : "
              << settings.web_code_page << '\n';
      return std::nullopt;
    }
    code_page = *named;
  }
  std::optional<LinkTemplate> link;
  if (!settings.web_link.empty()) {
    link = LinkTemplate::parse(settings.web_link, code_page);
    if (!link) {
      console << "get Webpages for " << directory << "\nno {F} in WEBLINK : " << settings.web_link << '\n';
      return std::nullopt;
    }
  }
  std::size_t per_page = kDefaultPageFiles;
  if (!settings.web_page_files.empty()) {
    const std::optional<std::size_t> value = parse_page_files(settings.web_page_files);
    if (!value) {
      console << "get Webpages for " << directory << "\nWEBPAGEFILES is not a number of at least 1 : "
              << settings.web_page_files << '\n';
      return std::nullopt;
    }
    per_page = *value;
  }
  platform::StageError error = platform::StageError::none;
  std::optional<platform::StagedPages> staged = platform::StagedPages::create(directory, error);
  if (!staged) {
    console << "get Webpages for " << directory
            << (error == platform::StageError::missing_directory || error == platform::StageError::refused_link
                    ? "\ncan't open web directory : "
                    : "\ncan't write web directory : ")
            << directory << '\n';
    return std::nullopt;
  }

  auto impl = std::make_unique<Impl>(directory, std::move(*staged), areas);
  PageStyle& style = impl->style;
  style.code_page = code_page;
  style.link = std::move(link);
  style.per_page = per_page;
  style.board = html_text(settings.web_title, code_page);
  style.listed_bottom = built_in_bottom(times.local_time(times.listed), times.listed);
  style.times = std::move(times);
  style.no_desc = settings.no_desc;
  style.shape = "area pages 1\n" + std::to_string(static_cast<int>(code_page)) + "\n" + std::to_string(per_page) +
                "\n" + settings.web_link + "\n" + settings.web_title + "\n" + settings.no_desc + "\n";
  if (std::optional<std::string> header = read_web_template(settings.web_header, console)) {
    style.web_header = split_at_navigation(*header);
  }
  style.web_footer = read_web_template(settings.web_footer, console);
  impl->new_days = settings.new_days;
  if (!settings.header.empty()) {
    // As at the top of a list: the first area, counters of 0. A template that cannot
    // be read has been named on the console by the lists already.
    if (const std::optional<std::string> text = read_template(settings.header)) {
      ListState state;
      state.current_area = areas.empty() ? nullptr : &areas.front();
      impl->header_art = expand_template_text(*text, state);
    }
  }
  for (const AreaRecord& area : areas) {
    if (area.listed == 1) impl->page_owners.emplace(area.number, &area);
  }
  outcome = StepOutcome::ok;
  return WebSite(std::move(impl));
}

WalkConsumer& WebSite::walk_consumer() { return impl_->consumer; }

bool WebSite::needs_directories() const { return impl_->style.link && impl_->style.link->uses_directory(); }

StepOutcome WebSite::finish(std::ostream& console) {
  Impl& site = *impl_;
  site.wait_until_prepared();
  console << "get Webpages for " << site.directory;
  const platform::StageError error = site.failed || site.rows_failed ? platform::StageError::write_failed
                                                                     : site.pages.commit(is_stale_page_name);
  switch (error) {
    case platform::StageError::none:
      console << '\n';
      return StepOutcome::ok;
    case platform::StageError::not_a_regular_file:
      console << "\ncan't replace web pages in " << site.directory << " : a page's name is not a regular file\n";
      break;
    case platform::StageError::missing_directory:
    case platform::StageError::refused_link:
    case platform::StageError::not_writable:
    case platform::StageError::write_failed:
      console << "\ncan't write web directory : " << site.directory << '\n';
      break;
  }
  return StepOutcome::failed;
}

}  // namespace web
