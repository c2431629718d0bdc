#include "platform/clock.h"

#include <cstdlib>
#include <ctime>

namespace platform {

std::int64_t current_unix_time() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::optional<std::string> tz_environment() {
  const char* value = std::getenv("TZ");
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace platform
