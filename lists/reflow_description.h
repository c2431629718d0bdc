#pragma once
#include <string>
#include <string_view>

/// The description as it stands in a list's "Description : " line: its words joined
/// by single blanks and broken into indented lines at the length thresholds; an empty
/// description gives `no_desc` re-flowed the same way; a text without words gives "".
std::string reflow_description(std::string_view description, std::string_view no_desc);

/// The same into `result`, whose storage is reused (the list writer calls this once per
/// file and keeps one result string for the whole list).
void reflow_description_into(std::string_view description, std::string_view no_desc, std::string& result);
