/*
 * Appends markup to a string the caller owns and keeps no state between calls but one joined
 * script text. The pieces make a well-formed page only in order: append_page_start leaves main
 * open, headings, filter box and tables go inside it, and append_page_end closes it; tables and
 * sections need their own start and end in the same way. Board texts are converted and escaped
 * here with their code page, while titles, headings, links and anchors are copied as they are and
 * must arrive ready for HTML. Styles and filter script find cells by position, class and id, so a
 * change of columns concerns them too.
 */
#include "web/page_layout.h"

#include <algorithm>
#include <charconv>

#include "config/web_page_names.h"
#include "filebase/date_packing.h"

#include "web/html_text.h"
#include "web/size_text.h"
#include "web/sort_script.h"
#include "web/time_text.h"

namespace web {
namespace {

// Styles: readable on a phone, where each file is a card (its name, its description,
// then date, size and downloads on one line, the uploader below) and nothing scrolls
// sideways; art and descriptions in a monospace font with their own line breaks, and
// lines close enough that box characters join. A file's name may break anywhere, so
// that a long one without a break (up to 255 bytes) stays within its column, which is
// at least wide enough for a short name and at most 20em. The new files' tables
// (class news) have the upload time after the date.
constexpr std::string_view kStyle =
    "body{margin:0 auto;max-width:75em;padding:0 .6em;font-family:sans-serif;line-height:1.4;"
    "color:#111;background:#fff}\n"
    "nav a{margin-right:1em}\n"
    "h1 .board{display:block;font-size:.55em;font-weight:normal;color:#444}\n"
    "pre,.files td:nth-child(2){font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Consolas,monospace;"
    "font-size:.9em}\n"
    "pre{line-height:1.2;overflow-x:auto}\n"
    ".wide{overflow-x:auto}\n"
    "table{border-collapse:collapse;width:100%}\n"
    "th,td{padding:.25em .5em;text-align:left;vertical-align:top;border-bottom:1px solid #ccc}\n"
    "thead th{border-bottom:2px solid #555}\n"
    "thead button{font:inherit;color:inherit;background:none;border:0;padding:0;cursor:pointer;"
    "text-decoration:underline dotted}\n"
    "th[aria-sort=ascending] button::after{content:\" \\25B2\"}\n"
    "th[aria-sort=descending] button::after{content:\" \\25BC\"}\n"
    "tbody th{overflow-wrap:break-word}\n"
    ".files tbody th{overflow-wrap:anywhere;min-width:10em;max-width:20em}\n"
    ".files td:nth-child(2){white-space:pre-wrap;line-height:1.2}\n"
    ".files td:nth-child(3),.news td:nth-child(4),.files td:last-child{white-space:nowrap}\n"
    ".files td[title],.files td:nth-last-child(2),.areas td{text-align:right;white-space:nowrap}\n"
    ".new{font-size:.7em;font-weight:bold;color:#fff;background:#a8380c;border-radius:.3em;padding:0 .35em;"
    "white-space:nowrap}\n"
    "tr:target{background:#fff2a8}\n"
    ".pager span,.pager a{margin-right:.6em}\n"
    "#filter-box{margin:1em 0}\n"
    "#results{overflow-wrap:anywhere}\n"
    "@media (max-width:40em){th,td{padding:.2em .25em}pre{font-size:.75em}\n"
    ".files,.files tbody,.files tr{display:block}\n"
    ".files thead tr{display:flex;flex-wrap:wrap;gap:.2em 1em}\n"
    ".files thead th{border:0;padding:0}\n"
    ".files thead th:not([data-sort]){display:none}\n"
    ".files tbody tr{padding:.4em 0;border-bottom:1px solid #ccc}\n"
    ".files tbody th,.files td{display:inline;padding:0;border:0}\n"
    ".files tbody th{display:block;min-width:0;max-width:none}\n"
    ".files td:nth-child(2){display:block;margin:.2em 0;font-size:.75em;overflow-wrap:anywhere}\n"
    ".files td:nth-child(n+3){margin-right:.8em}\n"
    ".files td:nth-last-child(2)::after{content:\" downloads\"}\n"
    ".files td:last-child{display:block;font-size:.85em;color:#444}}\n";

// The filter box: each word typed must occur in a row for the row to stay; a group of
// the new files' page whose rows are all hidden is hidden with them.
constexpr std::string_view kFilterScript =
    "(function () {\n"
    "  var box = document.getElementById(\"filter\");\n"
    "  var shown = document.getElementById(\"shown\");\n"
    "  var rows = document.querySelectorAll(\"tbody tr\");\n"
    "  var sections = document.querySelectorAll(\"main section\");\n"
    "  var texts = [];\n"
    "  for (var i = 0; i < rows.length; i++) texts.push(rows[i].textContent.toLowerCase());\n"
    "  document.getElementById(\"filter-box\").hidden = false;\n"
    "  box.addEventListener(\"input\", function () {\n"
    "    var words = box.value.toLowerCase().split(/\\s+/).filter(function (w) { return w; });\n"
    "    var count = 0;\n"
    "    for (var i = 0; i < rows.length; i++) {\n"
    "      var match = true;\n"
    "      for (var j = 0; j < words.length && match; j++) match = texts[i].indexOf(words[j]) >= 0;\n"
    "      rows[i].hidden = !match;\n"
    "      if (match) count++;\n"
    "    }\n"
    "    for (var k = 0; k < sections.length; k++) {\n"
    "      sections[k].hidden = !sections[k].querySelector(\"tbody tr:not([hidden])\");\n"
    "    }\n"
    "    shown.textContent = words.length ? count + \" of \" + rows.length + \" rows shown\" : \"\";\n"
    "  });\n"
    "})();\n";

// The longest value, -9223372036854775808, has 20 characters, so the buffer of 24 holds every
// result and the error code needs no test. to_chars writes no terminating zero, hence the append
// up to result.ptr.
void append_decimal(std::string& out, std::int64_t value) {
  char digits[24];
  const std::to_chars_result result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

/// A size cell: readable, the exact bytes on hover.
void append_size_cell(std::string& out, std::string_view readable, std::string_view exact) {
  out += "<td title=\"";
  out += exact;
  out += " bytes\">";
  out += readable;
  out += "</td>";
}

// Pads to two places: 7 gives "07", 12 gives "12". The tens are taken modulo 10 too, so a value
// above 99 would lose its higher digits; the months and days passed here stay below that.
void append_two_digits(std::string& out, unsigned value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

/// The text without line ends, blanks and tabs at its end.
std::string_view without_trailing_space(std::string_view text) {
  // The result is a view into the caller's text, which must outlive it. A text of nothing but
  // these characters comes out empty, and append_file_row relies on that to show its substitute.
  std::size_t end = text.size();
  while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' ||
                     text[end - 1] == '\t')) {
    --end;
  }
  return text.substr(0, end);
}

}  // namespace

// The result is already converted and escaped, so append_area_row can put it straight into a link;
// escaping it a second time would show the entities to the reader.
std::string area_title(const AreaRecord& area, CodePage page) {
  if (!area.description.empty()) return html_text(area.description, page);
  if (!area.name.empty()) return html_text(area.name, page);
  return "Area " + std::to_string(area.number);
}

void append_page_start(std::string& out, std::string_view title, std::string_view top) {
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  out += title;
  out += "</title>\n<style>\n";
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
  // The top stays outside main, because the filter script looks for the sections it may hide
  // inside main.
  out += top;
  out += "<main>\n";
}

// The ids filter-box, filter and shown are the ones kFilterScript looks up, and it uses the box
// without a test for null. A page that ends with the default script therefore needs this piece;
// without it the script would stop at its first use of the box, before the sorting part that
// follows it.
void append_filter_box(std::string& out) {
  out += "<p id=\"filter-box\" hidden><label for=\"filter\">Filter</label> "
         "<input id=\"filter\" type=\"search\" autocomplete=\"off\"> <span id=\"shown\" role=\"status\"></span></p>\n";
}

void append_page_end(std::string& out, std::string_view bottom) {
  // Joined on the first call and reused by later ones. The filter part is a complete statement
  // with its own semicolon and scope, so the sorting part can follow it directly.
  static const std::string script = std::string(kFilterScript).append(kSortScript);
  append_page_end(out, bottom, script);
}

void append_page_end(std::string& out, std::string_view bottom, std::string_view script) {
  out += "</main>\n";
  out += bottom;
  // The script stands after the content because the filter collects the rows as soon as it runs;
  // in the head it would find none.
  out += "<script>\n";
  out += script;
  out += "</script>\n</body>\n</html>\n";
}

std::string navigation() {
  return "<nav><a href=\"index.html\">File areas</a> <a href=\"new.html\">New files</a> "
         "<a href=\"search.html\">Search</a></nav>\n";
}

std::string built_in_top() { return "<header>\n" + navigation() + "</header>\n"; }

std::string built_in_bottom(const platform::LocalTime& listed, std::int64_t unix_time) {
  std::string out = "<footer>\n<p>Listed ";
  append_time(out, listed, unix_time, TimeForm::full);
  out += ".</p>\n</footer>\n";
  return out;
}

std::string built_in_plain_bottom() { return {}; }

void append_heading(std::string& out, int level, std::string_view text, std::string_view link) {
  // Only one character is made, so the level must be a single digit; the same character closes the
  // element.
  const char digit = static_cast<char>('0' + level);
  out += "<h";
  out += digit;
  out += '>';
  if (!link.empty()) {
    out += "<a href=\"";
    out += link;
    out += "\">";
  }
  out += text;
  if (!link.empty()) out += "</a>";
  out += "</h";
  out += digit;
  out += ">\n";
}

void append_page_heading(std::string& out, std::string_view text, std::string_view board) {
  if (board.empty()) {
    append_heading(out, 1, text);
    return;
  }
  // The blank after the span keeps board name and heading apart when the page is read as plain
  // text; the styles put the name on a line of its own.
  out += "<h1><span class=\"board\">";
  out += board;
  out += "</span> ";
  out += text;
  out += "</h1>\n";
}

void append_section_start(std::string& out, std::string_view heading, std::string_view link) {
  out += "<section>\n";
  append_heading(out, 2, heading, link);
}

void append_section_end(std::string& out) { out += "</section>\n"; }

void append_art(std::string& out, std::string_view text, CodePage page) {
  // A line feed right after <pre> would be dropped by the parser: one more keeps it.
  out += "<pre class=\"art\">";
  // The test looks at the text before trimming. Art of nothing but line ends thus gets this one
  // line feed, which the parser drops, and shows as an empty block.
  if (!text.empty() && (text.front() == '\n' || text.front() == '\r')) out += '\n';
  append_html_text(out, without_trailing_space(text), page);
  out += "</pre>\n";
}

void append_paragraph(std::string& out, std::string_view text) {
  out += "<p>";
  out += text;
  out += "</p>\n";
}

// The description comes right after the name, so that on a narrow screen the two
// show first and the rest of the row lies to the right.
void append_file_table_start(std::string& out, bool uploaded) {
  // The class news goes with the extra column: the styles count it as the fourth cell, and reach
  // downloads and uploader from the row's end so that both forms of the table work. `uploaded`
  // must agree with the rows: each row needs a non-empty extras.uploaded when it is true and an
  // empty one when it is false, or the cells slip under the wrong headers.
  out += uploaded ? "<div class=\"wide\"><table class=\"files news\">\n" : "<div class=\"wide\"><table class=\"files\">\n";
  out += "<thead><tr><th scope=\"col\" data-sort=\"name\">File</th><th scope=\"col\">Description</th>"
         "<th scope=\"col\" data-sort=\"date\">Date</th>";
  if (uploaded) out += "<th scope=\"col\" data-sort=\"time\">Uploaded</th>";
  out += "<th scope=\"col\" data-sort=\"size\">Size</th><th scope=\"col\" data-sort=\"count\">Downloads</th>"
         "<th scope=\"col\">Uploader</th></tr></thead>\n<tbody>\n";
}

void append_file_row(std::string& out, const FileBlockValues& file, std::string_view no_desc, CodePage page,
                     const RowExtras& extras) {
  if (extras.anchor.empty()) {
    out += "<tr>";
  } else {
    out += "<tr id=\"";
    out += extras.anchor;
    out += "\">";
  }
  out += "<th scope=\"row\">";
  if (!extras.url.empty()) {
    out += "<a href=\"";
    out += extras.url;
    out += "\">";
  }
  // The name in `name` can be a shortened one, so whole_name wins whenever it is filled; the link
  // and the anchor come from the caller and do not depend on this choice.
  append_html_text(out, file.whole_name.empty() ? file.name : file.whole_name, page);
  if (!extras.url.empty()) out += "</a>";
  if (extras.is_new) out += " <span class=\"new\">new</span>";
  out += "</th><td>";
  // The whole description is chosen before trimming, so one that holds only blanks leads to
  // no_desc and not to the shorter description. no_desc is board text as well and gets the same
  // conversion and escaping.
  const std::string_view description =
      without_trailing_space(file.whole_description.empty() ? file.description : file.whole_description);
  append_html_text(out, description.empty() ? no_desc : description, page);
  out += "</td><td>";
  append_iso_date(out, file.packed_date);
  out += "</td>";
  if (!extras.uploaded.empty()) {
    out += "<td>";
    out += extras.uploaded;
    out += "</td>";
  }
  // Hover text and readable size both treat a negative size as 0: a size of -1 gives "0 bytes" and
  // "0 B". The digits go straight into the buffer, where append_size_cell would need both texts
  // made beforehand.
  out += "<td title=\"";
  append_decimal(out, size_or_zero(file.size));
  out += " bytes\">";
  append_readable_size(out, file.size);
  out += "</td><td>";
  // The stored count is 64 bits wide and replaces the narrower one when present:
  // 9223372036854775807 is shown in full even though downloads holds 2147483647.
  append_decimal(out, std::max<std::int64_t>(0, file.whole_downloads.value_or(file.downloads)));  // below 0 is no count
  out += "</td><td>";
  append_html_text(out, file.uploader, page);
  out += "</td></tr>\n";
}

void append_file_table_end(std::string& out) { out += "</tbody>\n</table></div>\n"; }

void append_area_table_start(std::string& out) {
  out += "<div class=\"wide\"><table class=\"areas\">\n<thead><tr><th scope=\"col\">Area</th><th scope=\"col\">Files</th>"
         "<th scope=\"col\">New</th><th scope=\"col\">Size</th></tr></thead>\n<tbody>\n";
}

void append_area_row(std::string& out, const AreaRecord& area, std::int64_t new_files, CodePage page) {
  out += "<tr><th scope=\"row\"><a href=\"";
  out += area_page_name(area.number);
  out += "\">";
  out += area_title(area, page);
  out += "</a></th><td>";
  // These cells must keep the order of the headers in append_area_table_start: files, new, size.
  append_decimal(out, area.file_count);
  out += "</td><td>";
  append_decimal(out, new_files);
  out += "</td>";
  // The exact total comes as text from decimal() because a sum of sizes can pass 64 bits, more
  // than append_decimal can take.
  append_size_cell(out, readable_size(area.byte_total), area.byte_total.decimal());
  out += "</tr>\n";
}

void append_area_table_end(std::string& out, std::int64_t files, std::int64_t new_files, const ByteTotal& bytes) {
  // The sums stand in a tfoot, outside the "tbody tr" rows the filter works on, so they stay
  // visible and keep the full totals while rows are hidden.
  out += "</tbody>\n<tfoot><tr><th scope=\"row\">Sum</th><td>";
  append_decimal(out, files);
  out += "</td><td>";
  append_decimal(out, new_files);
  out += "</td>";
  append_size_cell(out, readable_size(bytes), bytes.decimal());
  out += "</tr></tfoot>\n</table></div>\n";
}

std::string files_and_size(std::int64_t files, const ByteTotal& bytes) {
  // Only exactly 1 takes the singular; 0 gives "0 files, ".
  return std::to_string(files) + (files == 1 ? " file, " : " files, ") + readable_size(bytes);
}

void append_iso_date(std::string& out, std::uint32_t packed_date) {
  // The check comes first because the fields below are cut out blindly: a month of 13 or a 31
  // April would otherwise be printed as if it were a date.
  if (!is_packed_date(packed_date)) {
    out += "unknown";
    return;
  }
  // Bits 0 to 4 hold the day, 5 to 8 the month, 9 to 15 the years since 1980. For 7907 that is 3,
  // 7 and 15, so 1995-07-03. The masks ignore higher bits, and the year stays within 1980 to 2107,
  // so it has four digits without padding.
  const unsigned day = packed_date & 0x1F;
  const unsigned month = (packed_date >> 5) & 0x0F;
  const unsigned year = 1980 + ((packed_date >> 9) & 0x7F);
  append_decimal(out, year);
  out += '-';
  append_two_digits(out, month);
  out += '-';
  append_two_digits(out, day);
}

std::string iso_date(std::uint32_t packed_date) {
  std::string out;
  append_iso_date(out, packed_date);
  return out;
}

}  // namespace web
