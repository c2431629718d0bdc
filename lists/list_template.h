#pragma once
// A template of the run's lists (HEADER, AREAHEADER, AREAFOOTER, FOOTER, and the
// new-files list's own NEWHEADER and NEWFOOTER), its file read once: the area header
// and footer are expanded for every area that has files, in every list, and a base has
// hundreds of areas.
#include <optional>
#include <string>

#include "config/run_settings.h"
#include "lists/expand_template.h"
#include "lists/list_output.h"
#include "lists/list_state.h"

class ListTemplate {
 public:
  /// Reads the template file at `path` (text mode, path translation); an empty path
  /// is a template that is not configured. With `new_files`, placeholders F and G
  /// show those values.
  explicit ListTemplate(const std::string& path, std::optional<NewFilesValues> new_files = std::nullopt);

  /// Writes the expansion for `state` into the list. A template that is not
  /// configured writes nothing; one whose file could not be read writes nothing
  /// either and gives its console message ("\ncan`t open file %s") instead, each time.
  void write(ListOutput& out, const ListState& state) const;

  /// Whether the expansion shows the area counters (placeholders D and E).
  bool shows_counters(const ListState& state) const;

 private:
  std::string path_;
  std::optional<std::string> text_;  // none: not configured, or not readable
  std::optional<NewFilesValues> new_files_;
};

/// The templates of the run's lists. The new-files list has a header and a footer of
/// its own where NEWHEADER and NEWFOOTER are set, with F and G the values given; the
/// header and footer of every list otherwise.
struct ListTemplates {
  ListTemplates(const RunSettings& settings, const NewFilesValues& new_files)
      : header(settings.header), area_header(settings.area_header), area_footer(settings.area_footer),
        footer(settings.footer),
        new_files_header(settings.new_header.empty() ? header : ListTemplate(settings.new_header, new_files)),
        new_files_footer(settings.new_footer.empty() ? footer : ListTemplate(settings.new_footer, new_files)) {}

  ListTemplate header;
  ListTemplate area_header;
  ListTemplate area_footer;
  ListTemplate footer;
  ListTemplate new_files_header;
  ListTemplate new_files_footer;
};
