#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "lists/list_state.h"

/// The values of the two placeholders that only the new-files list's own templates
/// (NEWHEADER, NEWFOOTER) have: F, the day from which the list reaches, and G, NEWDAYS.
struct NewFilesValues {
  std::string cutoff_date;  // "MM/DD/YYYY"
  std::int32_t new_days = 0;
};

/// The template text with its placeholders ("{" and a letter A to E, either case;
/// also F and G with `new_files`) filled in from `state`.
std::string expand_template_text(std::string_view text, const ListState& state,
                                 const NewFilesValues* new_files = nullptr);

/// The same, with each placeholder's value (formatted as above) handed to
/// `append_value`, which appends it to the expansion in a form of its own (the web
/// pages convert and escape it); the template's own text is copied unchanged.
using AppendValue = std::function<void(std::string& expansion, std::string_view value)>;
std::string expand_template_text(std::string_view text, const ListState& state, const AppendValue& append_value,
                                 const NewFilesValues* new_files = nullptr);

/// The text of the template file at `path` (text mode, path translation); empty when
/// it cannot be opened.
std::optional<std::string> read_template(const std::string& path);

/// The console message for a template file that cannot be opened.
void report_missing_template(const std::string& path, std::ostream& console);
