#pragma once
// The board's file lists as a small static web site, written in the same run as the
// text lists and from the same walk of the base:
//   index.html        the header template as the board's art, the listed areas that
//                     have files with their counts and sizes, and the sum;
//   area-<n>.html     one page per listed area that has files, its files in the
//                     order of the base;
//   new.html          the files newer than the new-files cut-off, grouped by area.
// The site is built in a staging directory and replaces the previous one only when
// it is complete (platform/staged_pages.h); pages of areas that have no files any
// more are removed in the same step.
//
// The walk feeds it: area_files_begin / file / area_files_end for the files of every
// listed area, in the order of the area list, and new_file for each file of the
// new-files list, in the same order. Texts of the base and of the templates are shown
// in the board's code page (WEBCODEPAGE, default 437) converted to UTF-8.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "config/area_list.h"
#include "config/run_settings.h"
#include "filebase/step_outcome.h"
#include "lists/list_layout.h"
#include "lists/list_observer.h"
#include "platform/local_time.h"

namespace web {

class WebSite {
 public:
  /// Prepares a new site for the WEBFILES directory of `settings`, listed at `listed`
  /// (the pages show that time) with the first area `first_area` (none: no area) for
  /// the header template. Empty after a message on `console`, with the outcome in
  /// `outcome`, when the directory is missing or cannot be written or WEBCODEPAGE names
  /// no code page that it knows.
  static std::optional<WebSite> begin(const RunSettings& settings, const platform::LocalTime& listed,
                                      const AreaRecord* first_area, std::ostream& console,
                                      StepOutcome& outcome);

  WebSite(WebSite&&) noexcept;
  WebSite& operator=(WebSite&&) noexcept;
  ~WebSite();  // a site that was not finished leaves the previous one as it was

  /// The files of `area` (a listed area) follow; its page is written only if it has any.
  void area_files_begin(const AreaRecord& area);
  /// One listable file of the area begun last.
  void file(const FileBlockValues& file);
  /// The area's files are complete; its record holds its counts.
  void area_files_end(const AreaRecord& area);

  /// One file of the new-files list in `area`.
  void new_file(const AreaRecord& area, const FileBlockValues& file);

  /// The same calls as the walks of the two lists make them: the all-files list's
  /// walk tells of the area pages' files, the new-files list's of new.html's.
  ListObserver& all_files();
  ListObserver& new_files();

  /// Writes index.html and puts the whole site in place. Prints the site's console
  /// line, and its failure message if it fails.
  StepOutcome finish(std::ostream& console);

 private:
  struct Impl;
  explicit WebSite(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
