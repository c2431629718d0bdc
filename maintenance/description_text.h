#pragma once
// The form in which descriptions are stored, whatever they came from (a FILE_ID.DIZ, a
// FILES.BBS or DESCRIPT.ION entry, a --desc argument):
//   - the text is read like a text file: carriage returns dropped, a Ctrl-Z ends it;
//     a NUL byte ends it too, as it ends a text that the list generator reads;
//   - its lines are joined by line feeds;
//   - trailing blanks (byte 32) of every line are dropped; tabs and all other bytes stay;
//   - empty lines at the start and at the end are dropped; empty lines inside stay.
// A text that holds nothing else becomes the empty description.
#include <string>
#include <string_view>

std::string normalise_description(std::string_view text);
