#pragma once
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "lists/list_state.h"

/// The template text with its placeholders ("{" and a letter A to E, either case)
/// filled in from `state`.
std::string expand_template_text(std::string_view text, const ListState& state);

/// The same, with each placeholder's value (formatted as above) handed to
/// `append_value`, which appends it to the expansion in a form of its own (the web
/// pages convert and escape it); the template's own text is copied unchanged.
using AppendValue = std::function<void(std::string& expansion, std::string_view value)>;
std::string expand_template_text(std::string_view text, const ListState& state, const AppendValue& append_value);

/// The text of the template file at `path` (text mode, path translation); empty when
/// it cannot be opened.
std::optional<std::string> read_template(const std::string& path);

/// The console message for a template file that cannot be opened.
void report_missing_template(const std::string& path, std::ostream& console);
