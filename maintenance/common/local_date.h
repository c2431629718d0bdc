#pragma once
// The date that the lists show for a file: its modification time as a local calendar
// date 'YYYY-MM-DD', under the time zone of the environment (TZ).
#include <cstdint>
#include <string>

std::string local_date(std::int64_t seconds_since_1970);

/// local_date for many files, which often share a modification time: the last answer
/// is kept.
class LocalDates {
 public:
  const std::string& of(std::int64_t seconds_since_1970);

 private:
  std::int64_t seconds_ = 0;
  std::string date_;
};
