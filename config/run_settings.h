#pragma once
// The settings of one run. Filled once (defaults, command line, settings file) before
// any list is written, and only read afterwards.
#include <cstdint>
#include <string>

/// Longest text of a path field (a 260-byte field with its terminator).
inline constexpr std::size_t kMaxPathLength = 259;
/// Longest NODESC text (a 60-byte field with its terminator).
inline constexpr std::size_t kMaxNoDescLength = 59;

inline constexpr const char* kDefaultAreaFilePath = "\\Vellmar\\System\\File_Areas";
inline constexpr const char* kDefaultSettingsFilePath = "zentrova.prm";

/// How the lists show a file's description (DESCLAYOUT).
enum class DescLayout : std::uint8_t {
  flow,  // FLOW, the default: the words re-flowed into lines at the length thresholds
  keep,  // KEEP: each stored line a line of its own, wrapped to the list's 79 columns
};

struct RunSettings {
  std::string settings_file_path;
  std::string files_base;      // FILESBASE; once set it ends with a backslash
  std::string area_file_path;  // FILESCONFIG
  std::string all_files;       // ALLFILES; empty: no all-files list
  std::string new_files;       // NEWFILES; empty: no new-files list
  std::string inf_files;       // INFFILES; kept, read by nothing
  std::string header;          // HEADER template; empty: none
  std::string footer;          // FOOTER template
  std::string area_header;     // AREAHEADER template
  std::string area_footer;     // AREAFOOTER template
  std::string no_desc;         // NODESC: shown for a file without description
  std::int32_t new_days = 0;   // NEWDAYS
  std::string web_files;       // WEBFILES: directory of the web pages; empty: none
  std::string web_header;      // WEBHEADER template (HTML): the top of every page
  std::string web_footer;      // WEBFOOTER template (HTML): the bottom of every page
  std::string web_code_page;   // WEBCODEPAGE: the code page of the board's texts
  DescLayout desc_layout = DescLayout::flow;  // DESCLAYOUT
  std::string all_files_zip;   // ALLFILESZIP: the all-files list's ZIP copy; empty: none
  std::string new_files_zip;   // NEWFILESZIP: the new-files list's ZIP copy; empty: none
  std::string new_header;      // NEWHEADER template: the new-files list's own header; empty: HEADER
  std::string new_footer;      // NEWFOOTER template: its own footer; empty: FOOTER
  std::string web_link;        // WEBLINK: the URL template of each file's download link; empty: no links
  std::string web_page_files;  // WEBPAGEFILES: the most files a page shows, as written; empty: the default
  std::string web_title;       // WEBTITLE: the board's name on every page; empty: none
};
