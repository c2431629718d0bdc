#pragma once
// The markup of the web pages, from plain values. Each function appends one piece of
// a page to a reused buffer; every text of the board goes in converted from its code
// page and escaped (html_text.h), so the pieces are valid HTML whatever the base holds.
//
// A page: the head with its styles, the top (the built-in navigation or the operator's
// WEBHEADER with the navigation), the page's own content in <main> with a filter box
// (shown only where its script runs), the bottom (the built-in time line or the
// operator's WEBFOOTER) and the page's script: the filter box and the sorting of the
// tables by a click on a column header (sort_script.h). Tables have column headers
// and, per row, the file name or area as the row header; each file's row has an
// anchor of its own (row_anchor.h). On a narrow screen each file is a card: its name,
// its description, then date, size and downloads on one line. Nothing is loaded from
// elsewhere: each page stands alone.
#include <cstdint>
#include <string>
#include <string_view>

#include "config/area_list.h"
#include "core/byte_total.h"
#include "lists/area_walk.h"
#include "platform/local_time.h"
#include "web/code_page.h"

namespace web {

/// The area as the pages name it (HTML text): its description, else its name, else
/// "Area <number>".
std::string area_title(const AreaRecord& area, CodePage page);

/// The page up to the start of its content: doctype, head with `title` (HTML text),
/// styles and `top` (markup).
void append_page_start(std::string& out, std::string_view title, std::string_view top);

/// The filter box, hidden until the page's script shows it.
void append_filter_box(std::string& out);

/// The page from the end of its content: `bottom` (markup), `script` (the page's
/// own; by default the filter box and the sorting), the end.
void append_page_end(std::string& out, std::string_view bottom);
void append_page_end(std::string& out, std::string_view bottom, std::string_view script);

/// The links to the site's three main pages.
std::string navigation();

/// The built-in top of every page: the navigation.
std::string built_in_top();

/// The built-in bottom of index.html and new.html: when the list was made, `listed`
/// being the local time of the instant `unix_time`.
std::string built_in_bottom(const platform::LocalTime& listed, std::int64_t unix_time);

/// The built-in bottom of every other page: nothing of the run, so that a page whose
/// files did not change stays the same.
std::string built_in_plain_bottom();

/// A heading of level 1 or 2 with HTML text; `link`, when not empty, is a page to link.
void append_heading(std::string& out, int level, std::string_view text, std::string_view link = {});

/// The page's main heading: `text`, with the board's name (HTML text, WEBTITLE) above
/// it when there is one.
void append_page_heading(std::string& out, std::string_view text, std::string_view board);

/// A group of the new files' page: a section headed by the area (HTML text) with a
/// link to its page, then its table; and the section's end.
void append_section_start(std::string& out, std::string_view heading, std::string_view link);
void append_section_end(std::string& out);

/// A template's text shown as drawn: preformatted, in `page` converted and escaped.
void append_art(std::string& out, std::string_view text, CodePage page);

/// A paragraph of HTML text.
void append_paragraph(std::string& out, std::string_view text);

/// What a file's row shows besides the file's values.
struct RowExtras {
  std::string_view anchor;    // the row's id (row_anchor.h); empty: none
  std::string_view url;       // the file's link as HTML attribute text; empty: no link
  bool is_new = false;        // newer than the new-files cut-off: marked so
  std::string_view uploaded;  // markup of the upload time's cell (new files' pages); empty: no such column
};

/// The table of the files of one area: start, one row per file, end. `uploaded`: the
/// table has the upload time's column (the new files' pages).
void append_file_table_start(std::string& out, bool uploaded = false);
/// `no_desc` stands for a description that is empty.
void append_file_row(std::string& out, const FileBlockValues& file, std::string_view no_desc, CodePage page,
                     const RowExtras& extras = {});
void append_file_table_end(std::string& out);

/// The table of the areas on the index: start, a row per area that has files (linked
/// to its page) with its count of new files, and the end with the sums.
void append_area_table_start(std::string& out);
void append_area_row(std::string& out, const AreaRecord& area, std::int64_t new_files, CodePage page);
void append_area_table_end(std::string& out, std::int64_t files, std::int64_t new_files, const ByteTotal& bytes);

/// A file count and size as the pages write them: "1 file, 700 B", "12 files, 2.8 MB".
std::string files_and_size(std::int64_t files, const ByteTotal& bytes);

/// The packed MS-DOS date as YYYY-MM-DD, appended to `out` or as a string of its own;
/// "unknown" for a packed value that is no calendar date (the base's 0 for a date it
/// cannot read, a month 0, ...).
void append_iso_date(std::string& out, std::uint32_t packed_date);
std::string iso_date(std::uint32_t packed_date);

}  // namespace web
