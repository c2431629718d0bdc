#pragma once
#include <cstddef>
#include <string>
#include <string_view>

/// The description as it stands in a list's "Description : " line: its words joined
/// by single blanks and broken into indented lines at the length thresholds; an empty
/// description gives `no_desc` re-flowed the same way; a text without words gives "".
std::string reflow_description(std::string_view description, std::string_view no_desc);

/// The same into `result`, whose storage is reused (the list writer calls this once per
/// file and keeps one result string for the whole list).
void reflow_description_into(std::string_view description, std::string_view no_desc, std::string& result);

/// The most bytes reflow_description_to writes for these texts and this line end.
std::size_t reflow_capacity(std::string_view description, std::string_view no_desc, std::string_view line_end);

/// The same re-flow written straight to `out` (room for reflow_capacity bytes), with
/// `line_end` where the breaks of reflow_description have their line feed ("\r\n" in
/// a list file; the thresholds count it as one character all the same). Returns the
/// number of bytes written. The list writer formats its file blocks in place this way.
std::size_t reflow_description_to(std::string_view description, std::string_view no_desc,
                                  std::string_view line_end, char* out);
