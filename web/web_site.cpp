#include "web/web_site.h"

#include <unordered_map>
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
constexpr std::size_t kPageBuffer = 128 * 1024;  // an area page's text is written on in pieces of this size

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
  std::string no_desc;  // shown for a file without description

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

// An area's page is written by its part, wherever the walk reads the area: it is a
// file of its own, so it needs no order. What must come in the area list's order (the
// area's group on new.html, its row of the index) waits for deliver().
struct AreaPagePart {
  const PageStyle& style;
  const AreaRecord& area;
  platform::StagedPages& pages;
  bool owns_page;  // the first area of its number in the area list (the others list the same files)
  std::optional<platform::StagedPage> page;
  std::string page_text;  // of the area's page, not yet written
  std::string new_text;   // of its group on new.html, not yet delivered
  std::int64_t files = 0;
  ByteTotal bytes;
  std::int64_t new_files = 0;
  ByteTotal new_bytes;
  bool ended = false;

  AreaPagePart(const PageStyle& page_style, const AreaRecord& listed, platform::StagedPages& staged, bool owner)
      : style(page_style), area(listed), pages(staged), owns_page(owner) {}

  void file(const FileBlockValues& values, bool newer) {
    if (files == 0 && owns_page) {
      page = pages.start(area_page_name(area.number));
      const std::string title = area_title(area, style.code_page);
      append_page_start(page_text, title, style.top(&area));
      append_heading(page_text, 1, title);
      append_filter_box(page_text);
      append_file_table_start(page_text);
    }
    ++files;
    bytes.add(values.size);
    const std::size_t row = page_text.size();
    append_file_row(page_text, values, style.no_desc, style.code_page);
    if (newer) {
      if (new_files == 0) {
        append_section_start(new_text, area_title(area, style.code_page), area_page_name(area.number));
        append_file_table_start(new_text);
      }
      ++new_files;
      new_bytes.add(values.size);
      new_text.append(page_text, row, std::string::npos);  // the same row, formatted once
    }
    if (!owns_page) {
      page_text.clear();
    } else if (page_text.size() >= kPageBuffer) {
      page->write(page_text);
      page_text.clear();
    }
  }

  void end() {
    if (page) {
      append_file_table_end(page_text);
      style.end_page(page_text, &area, files, bytes);
      page->write(page_text);
      page_text.clear();
      pages.finish(*page);
      page.reset();
    }
    if (new_files > 0) {
      append_file_table_end(new_text);
      append_section_end(new_text);
    }
    ended = true;
  }
};

}  // namespace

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

  // The first listed area of each number, which has the page of that number.
  std::unordered_map<std::int32_t, const AreaRecord*> page_owners;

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

  std::unique_ptr<AreaPagePart> make_part(const AreaRecord& area) {
    const auto owner = page_owners.find(area.number);
    const bool owns = owner != page_owners.end() && owner->second == &area;
    return std::make_unique<AreaPagePart>(style, area, pages, owns);
  }

  void deliver(AreaPagePart& part) {
    if (!part.new_text.empty()) {
      new_page->write(part.new_text);
      part.new_text.clear();
    }
    if (!part.ended) return;
    part.ended = false;  // delivered once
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

  // The site as a consumer of the walk: rows formatted where the area is read.
  struct SitePart final : AreaPart {
    SitePart(Impl& owner, const AreaRecord& area) : site(owner), part(owner.make_part(area)) {}
    void begin(bool) override {}
    void any_file(bool) override {}
    void file(const FileBlockValues& values, bool newer) override { part->file(values, newer); }
    void end() override { part->end(); }
    std::size_t held() const override { return part->new_text.size(); }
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
    Impl& site;
  };
  SiteConsumer consumer{*this};
};

WebSite::WebSite(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WebSite::WebSite(WebSite&&) noexcept = default;
WebSite& WebSite::operator=(WebSite&&) noexcept = default;
WebSite::~WebSite() = default;

std::optional<WebSite> WebSite::begin(const RunSettings& settings, const platform::LocalTime& listed,
                                      const AreaList& areas, std::ostream& console, StepOutcome& outcome) {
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

  auto impl = std::make_unique<Impl>(directory, std::move(*staged));
  impl->style.code_page = code_page;
  impl->style.built_in_bottom = built_in_bottom(listed);
  impl->style.no_desc = settings.no_desc;
  impl->style.web_header = read_web_template(settings.web_header, console);
  impl->style.web_footer = read_web_template(settings.web_footer, console);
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
  impl->start_new_page();
  outcome = StepOutcome::ok;
  return WebSite(std::move(impl));
}

WalkConsumer& WebSite::walk_consumer() { return impl_->consumer; }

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
    case platform::StageError::refused_link:
    case platform::StageError::not_writable:
    case platform::StageError::write_failed:
      console << "\ncan't write web directory : " << site.directory << '\n';
      break;
  }
  return StepOutcome::failed;
}

}  // namespace web
