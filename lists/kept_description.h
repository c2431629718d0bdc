#pragma once
#include <cstddef>
#include <string>
#include <string_view>

/// The description as it stands in a list's "Description : " line in the kept layout
/// (DESCLAYOUT KEEP): each stored line a line of its own under the description column,
/// wrapped to the list's 79 columns; an empty description gives `no_desc` laid out the
/// same way; a text that shows nothing gives "". Line feeds stand for the line ends.
std::string keep_description(std::string_view description, std::string_view no_desc);

/// The number of bytes keep_description_to writes for these texts and this line end.
std::size_t kept_description_size(std::string_view description, std::string_view no_desc,
                                   std::string_view line_end);

/// The same layout written straight to `out` (room for kept_description_size bytes),
/// with `line_end` for each line end ("\r\n" in a list file). Returns the number of
/// bytes written. The list writer formats its file blocks in place this way.
std::size_t keep_description_to(std::string_view description, std::string_view no_desc,
                                std::string_view line_end, char* out);
