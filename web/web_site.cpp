#include "web/web_site.h"

#include <unordered_set>
#include <vector>

#include "lists/expand_template.h"
#include "lists/list_state.h"
#include "platform/staged_pages.h"
#include "web/code_page.h"
#include "web/html_text.h"
#include "web/page_layout.h"

namespace web {
namespace {

constexpr const char* kIndexPage = "index.html";
constexpr const char* kNewPage = "new.html";
constexpr std::size_t kPieceSize = 64 * 1024;  // a page's text is written on in pieces of about this size

/// "area-<number>.html", the pages that a site may leave behind when an area empties.
bool is_area_page(std::string_view name) {
  if (!name.starts_with("area-") || !name.ends_with(".html")) return false;
  std::string_view number = name.substr(5, name.size() - 10);
  if (number.starts_with('-')) number.remove_prefix(1);
  if (number.empty()) return false;
  for (const char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

/// A template's text, or none (after the usual message) when it cannot be read.
std::optional<std::string> read_web_template(const std::string& path, std::ostream& console) {
  if (path.empty()) return std::nullopt;
  std::optional<std::string> text = read_template(path);
  if (!text) report_missing_template(path, console);
  return text;
}

}  // namespace

struct WebSite::Impl {
  std::string directory;  // as the settings name it, for the console
  platform::StagedPages pages;
  CodePage code_page = CodePage::cp437;
  std::optional<std::string> web_header;
  std::optional<std::string> web_footer;
  std::string built_in_bottom;
  std::string header_art;  // the header template expanded; empty: none
  std::int32_t new_days = 0;
  std::string buffer;      // what an area page or the index has not yet written
  std::string new_buffer;  // the same for new.html, which is written alongside
  std::int64_t all_files = 0;  // the sum row of the index, as the all-files list counts it
  ByteTotal all_bytes;
  // The index's rows: each area with files and its counts in the all-files list (the
  // records hold those of the latest list, which may be the new-files list).
  std::vector<AreaRecord> index_rows;

  // The area page being written, started with the area's first file.
  const AreaRecord* area = nullptr;
  std::optional<platform::StagedPage> area_page;
  std::unordered_set<std::int32_t> area_numbers;  // of the areas given pages so far

  // new.html, written along the walk.
  std::optional<platform::StagedPage> new_page;
  const AreaRecord* new_area = nullptr;
  std::int64_t new_files = 0;
  ByteTotal new_bytes;

  Impl(std::string directory_setting, platform::StagedPages staged)
      : directory(std::move(directory_setting)), pages(std::move(staged)) {}

  /// The operator's template with its placeholders converted and escaped.
  std::string expand(const std::string& text, const AreaRecord* current, std::int32_t files,
                     const ByteTotal& bytes) const {
    ListState state;
    state.current_area = current;
    state.totals.area_files = files;
    state.totals.area_bytes = bytes;
    const CodePage page = code_page;
    return expand_template_text(text, state, [page](std::string& out, std::string_view value) {
      append_html_text(out, value, page);
    });
  }

  /// The top of a page: WEBHEADER sees the page's area and counters of 0, as an area
  /// header does; the bottom: WEBFOOTER sees the page's area and its counts.
  std::string top(const AreaRecord* current) const {
    return web_header ? expand(*web_header, current, 0, ByteTotal()) : built_in_top();
  }
  std::string bottom(const AreaRecord* current, std::int64_t files, const ByteTotal& bytes) const {
    return web_footer ? expand(*web_footer, current, static_cast<std::int32_t>(files), bytes) : built_in_bottom;
  }

  static void write(platform::StagedPage& page, std::string& out) {
    page.write(out);
    out.clear();
  }

  void end_page(platform::StagedPage& page, std::string& out, const AreaRecord* current, std::int64_t files,
                const ByteTotal& bytes) {
    append_paragraph(out, files_and_size(files, bytes));
    append_page_end(out, bottom(current, files, bytes));
    write(page, out);
    pages.finish(page);
  }

  void start_new_page() {
    new_page = pages.start(kNewPage);
    append_page_start(new_buffer, "New files", top(nullptr));
    append_heading(new_buffer, 1, "New files");
    append_paragraph(new_buffer, "Files uploaded in the last " + std::to_string(new_days) +
                                     (new_days == 1 ? " day." : " days."));
    append_filter_box(new_buffer);
  }

  void end_new_section() {
    if (new_area == nullptr) return;
    append_file_table_end(new_buffer);
    append_section_end(new_buffer);
    new_area = nullptr;
  }

  void end_new_page() {
    end_new_section();
    if (new_files == 0) append_paragraph(new_buffer, "No new files.");
    end_page(*new_page, new_buffer, nullptr, new_files, new_bytes);
  }

  void write_index() {
    platform::StagedPage index = pages.start(kIndexPage);
    buffer.clear();
    append_page_start(buffer, "File areas", top(nullptr));
    if (!header_art.empty()) append_art(buffer, header_art, code_page);
    append_heading(buffer, 1, "File areas");
    append_filter_box(buffer);
    append_area_table_start(buffer);
    for (const AreaRecord& row : index_rows) append_area_row(buffer, row, code_page);
    append_area_table_end(buffer, all_files, all_bytes);
    buffer += "<p><a href=\"new.html\">New files</a>: " + files_and_size(new_files, new_bytes) + ".</p>\n";
    append_page_end(buffer, bottom(nullptr, all_files, all_bytes));
    write(index, buffer);
    pages.finish(index);
  }

  void area_files_begin(const AreaRecord& listed) {
    area = &listed;
    area_page.reset();
  }

  void file(const FileBlockValues& values) {
    ++all_files;
    all_bytes.add(values.size);
    if (area == nullptr) return;
    if (!area_page) {
      // Two areas of one number list the same files: the first one's page shows them.
      if (!area_numbers.insert(area->number).second) {
        area = nullptr;
        return;
      }
      area_page = pages.start(area_page_name(area->number));
      const std::string title = area_title(*area, code_page);
      buffer.clear();
      append_page_start(buffer, title, top(area));
      append_heading(buffer, 1, title);
      append_filter_box(buffer);
      append_file_table_start(buffer);
    }
    append_file_row(buffer, values, code_page);
    if (buffer.size() >= kPieceSize) write(*area_page, buffer);
  }

  void area_files_end(const AreaRecord& listed) {
    if (listed.file_count != 0) index_rows.push_back(listed);
    if (area_page && area == &listed) {
      append_file_table_end(buffer);
      end_page(*area_page, buffer, &listed, listed.file_count, listed.byte_total);
    }
    area_page.reset();
    area = nullptr;
  }

  void new_file(const AreaRecord& listed, const FileBlockValues& values) {
    if (new_area != &listed) {
      end_new_section();
      new_area = &listed;
      append_section_start(new_buffer, area_title(listed, code_page), area_page_name(listed.number));
      append_file_table_start(new_buffer);
    }
    ++new_files;
    new_bytes.add(values.size);
    append_file_row(new_buffer, values, code_page);
    if (new_buffer.size() >= kPieceSize) write(*new_page, new_buffer);
  }

  // The two walks as they tell of their files.
  struct AllFiles final : ListObserver {
    explicit AllFiles(Impl& owner) : site(owner) {}
    void area_files_begin(const AreaRecord& listed) override { site.area_files_begin(listed); }
    void file(const AreaRecord&, const FileBlockValues& values) override { site.file(values); }
    void area_files_end(const AreaRecord& listed) override { site.area_files_end(listed); }
    Impl& site;
  };
  struct NewFiles final : ListObserver {
    explicit NewFiles(Impl& owner) : site(owner) {}
    void area_files_begin(const AreaRecord&) override {}
    void file(const AreaRecord& listed, const FileBlockValues& values) override { site.new_file(listed, values); }
    void area_files_end(const AreaRecord&) override {}
    Impl& site;
  };
  AllFiles all_files_observer{*this};
  NewFiles new_files_observer{*this};
};

WebSite::WebSite(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSite::WebSite(WebSite&&) noexcept = default;
WebSite& WebSite::operator=(WebSite&&) noexcept = default;
WebSite::~WebSite() = default;

std::optional<WebSite> WebSite::begin(const RunSettings& settings, const platform::LocalTime& listed,
                                      const AreaRecord* first_area, std::ostream& console,
                                      StepOutcome& outcome) {
  outcome = StepOutcome::fatal_release_library;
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
  platform::StageError error = platform::StageError::none;
  std::optional<platform::StagedPages> staged = platform::StagedPages::create(directory, error);
  if (!staged) {
    console << "get Webpages for " << directory
            << (error == platform::StageError::missing_directory ? "\ncan't open web directory : "
                                                                  : "\ncan't write web directory : ")
            << directory << '\n';
    return std::nullopt;
  }

  auto impl = std::make_unique<Impl>(directory, std::move(*staged));
  impl->code_page = code_page;
  impl->new_days = settings.new_days;
  impl->built_in_bottom = built_in_bottom(listed);
  impl->web_header = read_web_template(settings.web_header, console);
  impl->web_footer = read_web_template(settings.web_footer, console);
  if (!settings.header.empty()) {
    // As at the top of a list: the first area, counters of 0. A template that cannot
    // be read has been named on the console by the lists already.
    if (const std::optional<std::string> text = read_template(settings.header)) {
      ListState state;
      state.current_area = first_area;
      impl->header_art = expand_template_text(*text, state);
    }
  }
  impl->start_new_page();
  outcome = StepOutcome::ok;
  return WebSite(std::move(impl));
}

void WebSite::area_files_begin(const AreaRecord& area) { impl_->area_files_begin(area); }
void WebSite::file(const FileBlockValues& file) { impl_->file(file); }
void WebSite::area_files_end(const AreaRecord& area) { impl_->area_files_end(area); }
void WebSite::new_file(const AreaRecord& area, const FileBlockValues& file) { impl_->new_file(area, file); }
ListObserver& WebSite::all_files() { return impl_->all_files_observer; }
ListObserver& WebSite::new_files() { return impl_->new_files_observer; }

StepOutcome WebSite::finish(std::ostream& console) {
  Impl& site = *impl_;
  site.end_new_page();
  site.write_index();
  console << "get Webpages for " << site.directory;
  switch (site.pages.commit(is_area_page)) {
    case platform::StageError::none:
      console << '\n';
      return StepOutcome::ok;
    case platform::StageError::not_a_regular_file:
      console << "\ncan't replace web pages in " << site.directory << " : a page's name is not a regular file\n";
      break;
    case platform::StageError::missing_directory:
    case platform::StageError::not_writable:
    case platform::StageError::write_failed:
      console << "\ncan't write web directory : " << site.directory << '\n';
      break;
  }
  return StepOutcome::fatal_release_library;
}

}  // namespace web
