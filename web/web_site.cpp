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
// A part holding more than this is delivered before its area ends (the current walk).
constexpr std::size_t kPieceSize = 256 * 1024;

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

/// What every page shares, fixed once the site has begun (so parts read it from any
/// thread).
struct PageStyle {
  CodePage code_page = CodePage::cp437;
  std::optional<std::string> web_header;
  std::optional<std::string> web_footer;
  std::string built_in_bottom;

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

  /// The top of a page: WEBHEADER sees the page's area and counters of 0, as an area
  /// header does; the bottom: WEBFOOTER sees the page's area and its counts.
  std::string top(const AreaRecord* current) const {
    return web_header ? expand(*web_header, current, 0, ByteTotal()) : built_in_top();
  }
  std::string bottom(const AreaRecord* current, std::int64_t files, const ByteTotal& bytes) const {
    return web_footer ? expand(*web_footer, current, files, bytes) : built_in_bottom;
  }

  /// The end of a page: its count, its bottom and the script.
  void end_page(std::string& out, const AreaRecord* current, std::int64_t files, const ByteTotal& bytes) const {
    append_paragraph(out, files_and_size(files, bytes));
    append_page_end(out, bottom(current, files, bytes));
  }
};

}  // namespace

struct WebAreaPart::Impl {
  const PageStyle& style;
  const AreaRecord& area;
  bool area_page = true;
  std::string page_text;  // of the area's page, not yet delivered
  std::string new_text;   // of its group on new.html, not yet delivered
  std::int64_t files = 0;
  ByteTotal bytes;
  std::int64_t new_files = 0;
  ByteTotal new_bytes;
  bool ended = false;

  Impl(const PageStyle& page_style, const AreaRecord& listed, bool with_page)
      : style(page_style), area(listed), area_page(with_page) {}

  void file(const FileBlockValues& values, bool newer) {
    if (area_page) {
      if (files == 0) {
        const std::string title = area_title(area, style.code_page);
        append_page_start(page_text, title, style.top(&area));
        append_heading(page_text, 1, title);
        append_filter_box(page_text);
        append_file_table_start(page_text);
      }
      ++files;
      bytes.add(values.size);
    }
    const std::size_t row = page_text.size();
    if (area_page) append_file_row(page_text, values, style.code_page);
    if (!newer) return;
    if (new_files == 0) {
      append_section_start(new_text, area_title(area, style.code_page), area_page_name(area.number));
      append_file_table_start(new_text);
    }
    ++new_files;
    new_bytes.add(values.size);
    if (area_page) {
      new_text.append(page_text, row, std::string::npos);  // the same row, formatted once
    } else {
      append_file_row(new_text, values, style.code_page);
    }
  }

  void end() {
    if (files > 0) {
      append_file_table_end(page_text);
      style.end_page(page_text, &area, files, bytes);
    }
    if (new_files > 0) {
      append_file_table_end(new_text);
      append_section_end(new_text);
    }
    ended = true;
  }
};

WebAreaPart::WebAreaPart(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebAreaPart::~WebAreaPart() = default;
void WebAreaPart::file(const FileBlockValues& values, bool newer) { impl_->file(values, newer); }
void WebAreaPart::end() { impl_->end(); }
std::size_t WebAreaPart::held() const { return impl_->page_text.size() + impl_->new_text.size(); }

struct WebSite::Impl {
  std::string directory;  // as the settings name it, for the console
  platform::StagedPages pages;
  PageStyle style;
  std::string header_art;  // the header template expanded; empty: none
  std::int32_t new_days = 0;

  // The index: each area with files and its counts in the all-files list, and the sum.
  std::vector<AreaRecord> index_rows;
  std::int64_t all_files = 0;
  ByteTotal all_bytes;

  // The area page being delivered; an area whose number has had its page already
  // lists the same files, so it gets none of its own.
  const WebAreaPart::Impl* delivering = nullptr;
  std::optional<platform::StagedPage> area_page;
  std::unordered_set<std::int32_t> area_numbers;

  // new.html, delivered along the walk.
  std::optional<platform::StagedPage> new_page;
  std::int64_t new_files = 0;
  ByteTotal new_bytes;

  Impl(std::string directory_setting, platform::StagedPages staged)
      : directory(std::move(directory_setting)), pages(std::move(staged)) {}

  void start_new_page() {
    new_page = pages.start(kNewPage);
    std::string out;
    append_page_start(out, "New files", style.top(nullptr));
    append_heading(out, 1, "New files");
    append_paragraph(out, "Files uploaded in the last " + std::to_string(new_days) +
                              (new_days == 1 ? " day." : " days."));
    append_filter_box(out);
    new_page->write(out);
  }

  void deliver(WebAreaPart::Impl& part) {
    if (!part.page_text.empty()) {
      if (delivering != &part) {
        delivering = &part;
        if (area_numbers.insert(part.area.number).second) area_page = pages.start(area_page_name(part.area.number));
      }
      if (area_page) area_page->write(part.page_text);
      part.page_text.clear();
    }
    if (!part.new_text.empty()) {
      new_page->write(part.new_text);
      part.new_text.clear();
    }
    if (!part.ended) return;
    if (delivering == &part && area_page) pages.finish(*area_page);
    area_page.reset();
    delivering = nullptr;
    if (part.files > 0) {
      AreaRecord row = part.area;
      row.file_count = static_cast<std::int32_t>(part.files);
      row.byte_total = part.bytes;
      index_rows.push_back(std::move(row));
      all_files += part.files;
      all_bytes += part.bytes;
    }
    new_files += part.new_files;
    new_bytes += part.new_bytes;
  }

  void end_new_page() {
    std::string out;
    if (new_files == 0) append_paragraph(out, "No new files.");
    style.end_page(out, nullptr, new_files, new_bytes);
    new_page->write(out);
    pages.finish(*new_page);
  }

  void write_index() {
    platform::StagedPage index = pages.start(kIndexPage);
    std::string out;
    append_page_start(out, "File areas", style.top(nullptr));
    if (!header_art.empty()) append_art(out, header_art, style.code_page);
    append_heading(out, 1, "File areas");
    append_filter_box(out);
    append_area_table_start(out);
    for (const AreaRecord& row : index_rows) append_area_row(out, row, style.code_page);
    append_area_table_end(out, all_files, all_bytes);
    out += "<p><a href=\"new.html\">New files</a>: " + files_and_size(new_files, new_bytes) + ".</p>\n";
    append_page_end(out, style.bottom(nullptr, all_files, all_bytes));
    index.write(out);
    pages.finish(index);
  }

  // The current walks, one per list, as they tell of their files.
  struct Walk final : ListObserver {
    Walk(Impl& owner, bool for_area_pages) : site(owner), area_pages(for_area_pages) {}
    void area_files_begin(const AreaRecord& area) override {
      part = std::make_unique<WebAreaPart::Impl>(site.style, area, area_pages);
    }
    void file(const AreaRecord&, const FileBlockValues& values) override {
      part->file(values, !area_pages);
      if (part->page_text.size() + part->new_text.size() >= kPieceSize) site.deliver(*part);
    }
    void area_files_end(const AreaRecord&) override {
      part->end();
      site.deliver(*part);
      part.reset();
    }
    Impl& site;
    bool area_pages;
    std::unique_ptr<WebAreaPart::Impl> part;
  };
  Walk all_files_walk{*this, true};
  Walk new_files_walk{*this, false};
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
  impl->style.code_page = code_page;
  impl->style.built_in_bottom = built_in_bottom(listed);
  impl->style.web_header = read_web_template(settings.web_header, console);
  impl->style.web_footer = read_web_template(settings.web_footer, console);
  impl->new_days = settings.new_days;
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

std::unique_ptr<WebAreaPart> WebSite::part(const AreaRecord& area, bool area_page) const {
  return std::unique_ptr<WebAreaPart>(
      new WebAreaPart(std::make_unique<WebAreaPart::Impl>(impl_->style, area, area_page)));
}

void WebSite::deliver(WebAreaPart& part) { impl_->deliver(*part.impl_); }

ListObserver& WebSite::all_files() { return impl_->all_files_walk; }
ListObserver& WebSite::new_files() { return impl_->new_files_walk; }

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
