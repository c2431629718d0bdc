#pragma once
// The date written on a FILES.BBS entry line (as the reader hands it on) as a calendar
// date. The forms, as list programs wrote them:
//   - MM/DD/YY, MM-DD-YY, MM/DD/YYYY, MM-DD-YYYY: month first, the American way
//     ("12/15/2010", "08-23-94");
//   - DD.MM.YY, DD.MM.YYYY: day first with dots, the European way;
//   - YYYY-MM-DD, YYYY/MM/DD, YYYY.MM.DD: year first.
// Month and day take one or two digits. A two-digit year is 19YY from 80 to 99 and
// 20YY below 80 (boards began in the 1980s).
#include <optional>
#include <string>
#include <string_view>

/// 'YYYY-MM-DD' of the date written so; nothing when it is not written in one of the
/// forms or names no day of the calendar (13/01/95, 02/30/96).
std::optional<std::string> calendar_date_of_written(std::string_view written);
