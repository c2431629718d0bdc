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
// The walk feeds it area by area: for each listed area a part is made of the area's
// files, wherever the walk reads them, and handed to deliver() in the
// order of the area list, whole or in pieces. Texts of the base and of the templates
// are shown in the board's code page (WEBCODEPAGE, default 437) converted to UTF-8.
#include <cstddef>
#include <cstdint>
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

class WebSite {
 public:
  /// Prepares a new site for the WEBFILES directory of `settings` and the run's
  /// `areas` (which stay in place until the site is finished), listed at `listed` (the
  /// pages show that time). Empty after a message on `console`, with the outcome in
  /// `outcome`, when the directory is missing, reached through another user's link
  /// (platform/link_owner_rule.h) or cannot be written, or WEBCODEPAGE names no code
  /// page that it knows.
  static std::optional<WebSite> begin(const RunSettings& settings, const platform::LocalTime& listed,
                                      const AreaList& areas, std::ostream& console, StepOutcome& outcome);

  WebSite(WebSite&&) noexcept;
  WebSite& operator=(WebSite&&) noexcept;
  ~WebSite();  // a site that was not finished leaves the previous one as it was

  /// The site as a consumer of the run's walk of the base: for each listed area a part,
  /// made on the walk's readers, writes the area's page itself and keeps its rows of
  /// new.html and the index until it is delivered, in the area list's order (each
  /// one's pieces in order, the last after its end). The walk takes every file
  /// (cut-off 0), and its `newer` is the new-files cut-off: the file belongs on
  /// new.html too.
  WalkConsumer& walk_consumer();

  /// Writes index.html and puts the whole site in place. Prints the site's console
  /// line, and its failure message if it fails.
  StepOutcome finish(std::ostream& console);

 private:
  struct Impl;
  explicit WebSite(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace web
