#pragma once
// A template of the run's lists (HEADER, AREAHEADER, AREAFOOTER, FOOTER), its file
// read once: the area header and footer are expanded for every area that has files,
// in every list, and a base has hundreds of areas.
#include <optional>
#include <string>

#include "config/run_settings.h"
#include "lists/list_output.h"
#include "lists/list_state.h"

class ListTemplate {
 public:
  /// Reads the template file at `path` (text mode, path translation); an empty path
  /// is a template that is not configured.
  explicit ListTemplate(const std::string& path);

  /// Writes the expansion for `state` into the list. A template that is not
  /// configured writes nothing; one whose file could not be read writes nothing
  /// either and gives its console message ("\ncan`t open file %s") instead, each time.
  void write(ListOutput& out, const ListState& state) const;

  /// Whether the expansion shows the area counters (placeholders D and E).
  bool shows_counters(const ListState& state) const;

 private:
  std::string path_;
  std::optional<std::string> text_;  // none: not configured, or not readable
};

/// The four templates of the run's lists.
struct ListTemplates {
  explicit ListTemplates(const RunSettings& settings)
      : header(settings.header), area_header(settings.area_header), area_footer(settings.area_footer),
        footer(settings.footer) {}

  ListTemplate header;
  ListTemplate area_header;
  ListTemplate area_footer;
  ListTemplate footer;
};
