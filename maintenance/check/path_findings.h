#pragma once
// The findings about the paths that the settings name: the file base's directory,
// the area file, the templates, the two lists and the web directory with its pages,
// each looked up with the list generator's own path translation.
#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/check/board_reading.h"
#include "maintenance/check/finding.h"

void check_setting_paths(const BoardReading& reading, Findings& findings);

/// With WEBFILES: its directory, and `pages`, the names of the pages that the site
/// writes there.
void check_web_pages(const BoardReading& reading, const std::vector<std::string>& pages, Findings& findings);

/// The symbolic link on the way to what `path` names that the link rule does not
/// follow, in words: "lists is a symbolic link of another user (uid 1000), not
/// followed"; "" when there is none.
std::string refused_link_words(std::string_view path);

/// Where a path that does not resolve stops: "nothing in /srv/bbs is named LISTS in
/// any case"; "" when every component of it was found.
std::string where_translation_stops(std::string_view path);
