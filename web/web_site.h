#pragma once
// The board's file lists as a small static web site, written in the same run as the
// text lists and from the same walk of the base:
//   index.html          the header template as the board's art, the listed areas that
//                       have files with their counts (and counts of new files) and
//                       sizes, and the sum;
//   area-<n>.html       the pages of each listed area that has files, its files in
//   area-<n>-2.html...  the order of the base, at most WEBPAGEFILES a page, the files
//                       newer than the new-files cut-off marked;
//   new.html, new-2...  the files newer than the new-files cut-off, grouped by area;
//   search.html         the search of the whole board (search_page.h), with an index
//   search-<page>.js    script beside each area page (search_index.h).
// (The pages' names are config/web_page_names.h's, which `filebase check` reads too.)
// Only index.html and new.html show the run's time and the cut-off, so
// that every other page stays the same while its files do. The site is built in a
// staging directory and replaces the previous one only when it is complete
// (platform/staged_pages.h); pages that a smaller board no longer has are removed in
// the same step.
//
// The walk feeds it area by area: for each listed area a part is made of the area's
// files, wherever the walk reads them; it writes the area's pages and
// their indexes itself, once the area's last file has come (a pager needs the page
// count). What must come in the area list's order (the area's rows of the new files'
// pages, its row of the index) is handed to deliver() in that order, whole or in
// pieces. Texts of the base and of the templates are shown in the board's code page
// (WEBCODEPAGE, default 437) converted to UTF-8.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "config/area_list.h"
#include "config/run_settings.h"
#include "core/step_outcome.h"
#include "lists/area_walk.h"
#include "platform/local_time.h"

namespace web {

/// The times of a run's site.
struct SiteTimes {
  std::int64_t listed = 0;        // the run's time (seconds since 1970 UTC)
  std::uint32_t new_cutoff = 0;   // files uploaded later are new
  /// The board's local time of an instant (the clock of the lists' time line). Called
  /// on the walk's readers' threads.
  std::function<platform::LocalTime(std::int64_t)> local_time;
};

class WebSite {
 public:
  /// Prepares a new site for the WEBFILES directory of `settings` and the run's
  /// `areas` (which stay in place until the site is finished) at `times`. Empty after
  /// a message on `console`, with the outcome in `outcome`, when WEBCODEPAGE names no
  /// code page that it knows, WEBLINK cannot make a file's address (no {F}),
  /// WEBPAGEFILES is not a number of at least 1, or the directory is missing, reached
  /// through another user's link (platform/link_owner_rule.h) or cannot be written.
  static std::optional<WebSite> begin(const RunSettings& settings, SiteTimes times, const AreaList& areas,
                                      std::ostream& console, StepOutcome& outcome);

  WebSite(WebSite&&) noexcept;
  WebSite& operator=(WebSite&&) noexcept;
  ~WebSite();  // a site that was not finished leaves the previous one as it was

  /// The site as a consumer of the run's walk of the base: for each listed area a part,
  /// made on the walk's readers, writes the area's pages itself once the area's last
  /// file has come, and keeps its rows of the new files' pages and of the index until
  /// it is delivered, in the area list's order (each one's pieces in order, the last
  /// after its end). The walk takes every file (cut-off 0), and its `newer` is the
  /// new-files cut-off: the file belongs on the new files' pages too.
  WalkConsumer& walk_consumer();
  /// True when the pages need each file's directory (WEBLINK's {P}).
  bool needs_directories() const;

  /// Writes index.html, the new files' pages and search.html, and puts the whole site
  /// in place. Prints the site's console line, and its failure message if it fails.
  StepOutcome finish(std::ostream& console);

 private:
  struct Impl;
  explicit WebSite(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
