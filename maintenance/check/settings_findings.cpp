// Rules of the settings file that the list generator applies without a word:
// - a line's first word is its keyword, found only when it equals one of the table;
//   a tab or a byte-order mark belongs to the word and so hides the keyword, and a
//   line whose keyword is not found (or that lacks its value) only prints
//   "uknown keyword in configfile-line";
// - a keyword takes one word, so a value stops at the first blank;
// - a read takes 79 characters: the rest of a longer line is read as a line of its own;
// - the last line of a keyword wins;
// - a DESCLAYOUT value other than FLOW or KEEP leaves the line out like an unknown
//   keyword;
// - the new-files list holds the files uploaded after the start of the run minus
//   NEWDAYS days, reckoned in 32 bits that wrap;
// - a list's ZIP copy, and the new-files list's own templates, are written or read
//   only with the list they belong to.
#include "maintenance/check/settings_findings.h"

#include <algorithm>
#include <ctime>
#include <map>

#include "codepage/code_page.h"
#include "config/area_file.h"
#include "config/keyword_line.h"
#include "config/web_link.h"
#include "config/web_page_names.h"
#include "lists/new_files_cutoff.h"
#include "platform/path_resolver.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kReadLength = kSettingsReadSize - 1;
constexpr const char* kIgnored = "the line is ignored (\"uknown keyword in configfile-line\")";

bool is_settings_keyword(std::string_view word) { return lookup_keyword(word, kSettingsKeywords) >= 0; }

std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// The first word of the line as written.
std::string written_keyword(const KeywordLine& line) {
  const std::string words = words_from(line.verbatim_text, 1);
  return words.substr(0, words.find(' '));
}

/// Why the keyword of `line` is not in the table, as the start of a finding.
std::string why_unknown(const KeywordLine& line) {
  std::string keyword = line.keyword;
  std::string why;
  if (line.line_number == 1 && !line.continued && keyword.starts_with(kByteOrderMark)) {
    keyword.erase(0, kByteOrderMark.size());
    const std::string hidden = keyword.substr(0, keyword.find('\t'));
    if (is_settings_keyword(hidden)) return "a UTF-8 byte-order mark before " + hidden + " hides the keyword";
    why = "a UTF-8 byte-order mark begins the file; ";
  }
  if (const std::size_t tab = keyword.find('\t'); tab != std::string::npos) {
    const std::string before = keyword.substr(0, tab);
    const std::size_t after_begin = keyword.find_first_not_of('\t', tab);
    const std::string after =
        after_begin == std::string::npos ? "" : keyword.substr(after_begin, keyword.find('\t', after_begin) - after_begin);
    if (before.empty() && is_settings_keyword(after)) return why + "a tab before " + after + " hides the keyword";
    if (is_settings_keyword(before)) return why + "a tab between " + before + " and its value makes them one word";
  }
  std::string text = why + "unknown keyword " + written_keyword(line);
  if (const std::string near = closest_keyword(keyword, kSettingsKeywords); !near.empty()) {
    text += " (did you mean " + near + "?)";
  } else if (lookup_keyword(keyword, kAreaKeywords) >= 0) {
    text += " (a keyword of the area file)";
  }
  return text;
}

/// NEWDAYS as the list generator reads it, with what it makes of the new-files list.
void check_new_days(const BoardReading& reading, std::int64_t now, Findings& findings) {
  const RunSettings& settings = reading.run_settings();
  if (settings.new_files.empty()) return;
  const std::size_t line = reading.line_of("NEWDAYS");
  const auto add = [&](Severity severity, std::string text) {
    findings.push_back({reading.settings_file, line, severity, std::move(text)});
  };
  if (line == 0) {
    add(Severity::error, "no NEWDAYS: the new-files list reaches back 0 days and stays empty");
    return;
  }
  const std::string word = reading.written_value("NEWDAYS");
  const std::int32_t days = settings.new_days;
  const std::size_t sign = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  if (word.size() <= sign || word[sign] < '0' || word[sign] > '9') {
    add(Severity::error, "NEWDAYS " + word + " is not a number: it is read as 0 and the new-files list stays empty");
    return;
  }
  if (word.find_first_not_of("0123456789", sign) != std::string::npos) {
    add(Severity::warning, "NEWDAYS " + word + " is read as " + std::to_string(days));
  }
  if (days == 0) {
    add(Severity::error, "NEWDAYS 0: the new-files list reaches back 0 days and stays empty");
  } else if (days < 0) {
    add(Severity::error, "NEWDAYS " + std::to_string(days) +
                             " is below 0: the cut-off lies after the run and the new-files list stays empty");
  } else {
    const std::int64_t meant = now - std::int64_t{days} * 86400;
    const std::uint32_t cutoff = new_files_cutoff(static_cast<std::uint32_t>(now), days);
    if (meant != std::int64_t{cutoff}) {
      const std::time_t when = cutoff;
      std::tm utc{};
      gmtime_r(&when, &utc);
      char date[16];
      std::strftime(date, sizeof date, "%Y-%m-%d", &utc);
      add(Severity::error, "NEWDAYS " + std::to_string(days) +
                               " reaches back before 1970: the cut-off wraps around and the new-files list holds "
                               "the files uploaded after " + date);
    }
  }
}

/// WEBCODEPAGE, which the list generator reads with WEBFILES only, and then stops at a
/// value that names no code page it knows.
void check_web_code_page(const BoardReading& reading, Findings& findings) {
  const RunSettings& settings = reading.run_settings();
  if (settings.web_files.empty() || settings.web_code_page.empty()) return;
  if (codepage::code_page_named(settings.web_code_page)) return;
  findings.push_back({reading.settings_file, reading.line_of("WEBCODEPAGE"), Severity::error,
                      "WEBCODEPAGE " + settings.web_code_page +
                          " names no code page of the web pages (437, 850, 866, 1252 or UTF-8): the list generator "
                          "stops with \"unknown code page in WEBCODEPAGE : " + settings.web_code_page + "\""});
}

/// WEBLINK and WEBPAGEFILES, which the list generator reads with WEBFILES only, and
/// then stops at a template that cannot make a file's address and at a page size that
/// is no number of at least 1.
void check_web_paging_and_links(const BoardReading& reading, Findings& findings) {
  const RunSettings& settings = reading.run_settings();
  if (settings.web_files.empty()) return;
  const std::size_t link_line = reading.line_of("WEBLINK");
  if (link_line != 0 && settings.web_link.empty()) {
    findings.push_back({reading.settings_file, link_line, Severity::warning,
                        "WEBLINK without a template: the file names on the web pages are not linked"});
  } else if (!settings.web_link.empty() && !parse_web_link(settings.web_link)) {
    findings.push_back({reading.settings_file, link_line, Severity::error,
                        "WEBLINK " + quoted(settings.web_link) +
                            " has no {F}, the file's name, so it makes no file's address: the list generator stops "
                            "with \"no {F} in WEBLINK : " + settings.web_link + "\""});
  }
  if (!settings.web_page_files.empty() && !parse_page_files(settings.web_page_files)) {
    findings.push_back({reading.settings_file, reading.line_of("WEBPAGEFILES"), Severity::error,
                        "WEBPAGEFILES " + settings.web_page_files +
                            " is not a number of at least 1: the list generator stops with \"WEBPAGEFILES is not a "
                            "number of at least 1 : " + settings.web_page_files + "\""});
  }
}

/// The settings that belong to one list, set without that list: nothing uses them.
void check_settings_of_one_list(const BoardReading& reading, Findings& findings) {
  const RunSettings& s = reading.run_settings();
  struct Belonging {
    const char* keyword;
    const std::string* value;
    const char* list;
    const std::string* list_value;
    const char* effect;
  };
  const Belonging settings[] = {
      {"ALLFILESZIP", &s.all_files_zip, "ALLFILES", &s.all_files, "no ZIP copy is written"},
      {"NEWFILESZIP", &s.new_files_zip, "NEWFILES", &s.new_files, "no ZIP copy is written"},
      {"NEWHEADER", &s.new_header, "NEWFILES", &s.new_files, "no list uses it"},
      {"NEWFOOTER", &s.new_footer, "NEWFILES", &s.new_files, "no list uses it"},
  };
  for (const Belonging& b : settings) {
    if (b.value->empty() || !b.list_value->empty()) continue;
    findings.push_back({reading.settings_file, reading.line_of(b.keyword), Severity::warning,
                        std::string(b.keyword) + " without " + b.list + ": " + b.effect});
  }
}

/// What the lists make of the descriptions under `layout`.
std::string layout_effect(DescLayout layout) {
  return layout == DescLayout::keep ? "the lists keep the descriptions' lines" : "the lists re-flow the descriptions";
}

/// A DESCLAYOUT line whose value is no layout: the line is ignored.
std::string unknown_layout(const KeywordLine& line, DescLayout layout) {
  const std::string words = words_from(line.verbatim_text, 2);
  const std::string written = words.substr(0, words.find(' '));
  std::string text = "DESCLAYOUT " + written + " is neither FLOW nor KEEP";
  if (const std::string near = closest_keyword(*line.value_word, kDescLayoutValues); !near.empty()) {
    text += " (did you mean " + near + "?)";
  }
  return text + ": " + kIgnored + " and " + layout_effect(layout);
}

/// The finding for a line longer than one read, whose rests follow it in `rests`.
void check_long_line(const BoardReading& reading, const SettingsLineNote& first,
                     const std::vector<const SettingsLineNote*>& rests, Findings& findings) {
  std::string text = "line longer than the " + std::to_string(kReadLength) + " characters a read takes";
  Severity severity = Severity::warning;
  const std::string& piece = first.line.verbatim_text;
  const std::string keyword = first.keyword_index >= 0 ? first.line.keyword : "";
  if (first.applied && keyword == "NODESC") {
    text += ": the NODESC text is cut there";
  } else if (first.applied && keyword == "WEBTITLE") {
    text += ": the WEBTITLE text is cut there";
  } else if (first.applied && keyword == "WEBLINK") {
    text += ": the WEBLINK template is cut there, to " + quoted(words_from(piece, 2)) +
            ", and the download links lack the rest";
    severity = Severity::error;
  } else if (first.applied && first.unused_words.empty() && !piece.empty() && piece.back() != ' ') {
    text += ": the " + keyword + " value is cut there: " + effect_of_value(keyword, *first.line.value_word);
    severity = Severity::error;
  }
  text += "; the rest is read as a line of its own";
  const SettingsLineNote& rest = *rests.front();
  if (!rest.applied) {
    text += " (\"uknown keyword in configfile-line\")";
  } else {
    text += ", which sets " + rest.line.keyword;
    severity = Severity::error;
  }
  findings.push_back({reading.settings_file, first.line.line_number, severity, std::move(text)});
}

}  // namespace

std::string closest_keyword(std::string_view word, std::span<const std::string_view> table) {
  std::string best;
  std::size_t best_distance = 3;  // two edits at most
  for (std::string_view keyword : table) {
    const std::size_t distance = edit_distance(word, keyword);
    if (distance < best_distance && distance * 2 < keyword.size()) {
      best = std::string(keyword);
      best_distance = distance;
    }
  }
  return best;
}

bool takes_a_path(std::string_view keyword) {
  return keyword == "FILESBASE" || keyword == "FILESCONFIG" || keyword == "ALLFILES" || keyword == "NEWFILES" ||
         keyword == "HEADER" || keyword == "FOOTER" || keyword == "AREAHEADER" || keyword == "AREAFOOTER" ||
         keyword == "WEBFILES" || keyword == "WEBHEADER" || keyword == "WEBFOOTER" || keyword == "ALLFILESZIP" ||
         keyword == "NEWFILESZIP" || keyword == "NEWHEADER" || keyword == "NEWFOOTER";
}

std::string effect_of_value(std::string_view keyword, const std::string& value) {
  const std::string host = platform::resolve_path(value);
  if (keyword == "FILESBASE") return "the file base is looked for in " + host;
  if (keyword == "FILESCONFIG") return "the area file is read from " + host;
  if (keyword == "ALLFILES" || keyword == "NEWFILES") return "the list will be written to " + host;
  if (keyword == "ALLFILESZIP" || keyword == "NEWFILESZIP") return "the ZIP copy will be written to " + host;
  if (keyword == "WEBFILES") return "the web pages will be written to " + host;
  if (takes_a_path(keyword)) return "the template is read from " + host;
  if (keyword == "NEWDAYS") return "NEWDAYS is " + std::to_string(read_number(value));
  if (keyword == "DESCLAYOUT") {
    const int layout = lookup_keyword(value, kDescLayoutValues);
    if (layout >= 0) return layout_effect(static_cast<DescLayout>(layout));
  }
  return std::string(keyword) + " is " + value;
}

void check_settings_lines(const BoardReading& reading, std::int64_t now, Findings& findings) {
  const std::string& file = reading.settings_file;
  const std::vector<SettingsLineNote>& lines = reading.settings.lines;
  std::map<std::string, std::size_t> first_line;  // of each keyword that a line set
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const SettingsLineNote& note = lines[i];
    const KeywordLine& line = note.line;
    if (line.continued) continue;  // told with the line it belongs to
    std::vector<const SettingsLineNote*> rests;
    for (std::size_t j = i + 1; j < lines.size() && lines[j].line.continued; ++j) rests.push_back(&lines[j]);

    const auto add = [&](Severity severity, std::string text) {
      findings.push_back({file, line.line_number, severity, std::move(text)});
    };
    if (note.keyword_index < 0) {
      add(Severity::error, why_unknown(line) + ": " + kIgnored);
    } else if (!note.applied && line.keyword == "DESCLAYOUT" && line.value_word) {
      add(Severity::warning, unknown_layout(line, reading.run_settings().desc_layout));
    } else if (!note.applied) {
      add(Severity::error, line.keyword + " without a value: " + kIgnored);
    } else {
      const std::string& keyword = line.keyword;
      if (!note.unused_words.empty()) {
        add(takes_a_path(keyword) ? Severity::error : Severity::warning,
            keyword + " value cut at the blank: " + effect_of_value(keyword, *line.value_word) + " (" +
                quoted(note.unused_words) + " is ignored)");
      }
      if (note.cut) {
        add(Severity::warning, keyword + " text longer than " + std::to_string(kMaxNoDescLength) +
                                   " characters is cut to " + quoted(words_from(line.verbatim_text, 2).substr(0, kMaxNoDescLength)));
      }
      if (const auto [it, is_first] = first_line.emplace(keyword, line.line_number); !is_first) {
        add(Severity::warning, keyword + " given again (first on line " + std::to_string(it->second) +
                                   "): this line wins");
      }
    }
    if (!rests.empty()) check_long_line(reading, note, rests, findings);
  }

  const RunSettings& settings = reading.run_settings();
  if (settings.files_base.empty()) {
    findings.push_back({file, 0, Severity::error,
                        "no FILESBASE: the list generator stops with \"FILESBASE-Statement not configured\""});
  }
  if (settings.all_files.empty() && settings.new_files.empty()) {
    findings.push_back({file, 0, Severity::error, "neither ALLFILES nor NEWFILES: no list is written"});
  }
  check_new_days(reading, now, findings);
  check_web_code_page(reading, findings);
  check_settings_of_one_list(reading, findings);
  check_web_paging_and_links(reading, findings);
}
