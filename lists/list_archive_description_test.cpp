/*
 * Compares whole description texts, line ends included, for both kinds of list, for singular and
 * plural counts and for names on either side of the width limit.
 */
#include "lists/list_archive_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets the date fields alone; the expected texts show no time of day.
platform::LocalTime day(int year, int month, int day_of_month) {
  platform::LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day_of_month;
  return time;
}

TEST(ListArchiveDescription, SaysWhichListOfWhenWithHowManyFiles) {
  struct Case {
    ListArchiveFacts facts;
    std::string text;
  };
  using NewFiles = ListArchiveFacts::NewFiles;
  // Zero takes the plural, "0 files", and only 1 the singular. At the width limit, 15 + 3 + 27 =
  // 45 columns stay on one line, while the name of 20 characters would need 50 and so stands
  // alone, with the text after it capitalized.
  const std::vector<Case> cases = {
      {{"ALLFILES.TXT", day(2026, 12, 22), 810057, 900, std::nullopt},
       "ALLFILES.TXT - all-files list of the board\r\nas of 12/22/2026: 810057 files in 900 areas\r\n"},
      {{"NEWFILES.TXT", day(2026, 12, 22), 1, 1, NewFiles{day(2026, 11, 22), 30}},
       "NEWFILES.TXT - new-files list of the board\r\nas of 12/22/2026: 1 file in 1 area\r\n"
       "new since 11/22/2026 (30 days)\r\n"},
      {{"NEW.TXT", day(2027, 1, 1), 0, 0, NewFiles{day(2026, 12, 31), 1}},
       "NEW.TXT - new-files list of the board\r\nas of 01/01/2027: 0 files in 0 areas\r\n"
       "new since 12/31/2026 (1 day)\r\n"},
      // A name too long for one line of 45 columns stands on a line of its own.
      {{"THE-BOARDS-FILES.TXT", day(2026, 12, 22), 2, 2, std::nullopt},
       "THE-BOARDS-FILES.TXT\r\nAll-files list of the board\r\nas of 12/22/2026: 2 files in 2 areas\r\n"},
      {{"ALLFILES-23.TXT", day(2026, 12, 22), 2, 2, std::nullopt},  // 45 columns: one line
       "ALLFILES-23.TXT - all-files list of the board\r\nas of 12/22/2026: 2 files in 2 areas\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(list_archive_description(c.facts), c.text) << c.facts.list_name;
}

}  // namespace
