#pragma once
// Sizes as a person reads them: bytes below one KB, then KB, MB, GB and TB (of 1024)
// with one decimal, rounded half up: "700 B", "12.1 KB", "2.8 GB".
#include <cstdint>
#include <string>

#include "core/byte_total.h"

namespace web {

/// `bytes` (below 0: 0) in the readable form, appended to `out`.
void append_readable_size(std::string& out, std::int64_t bytes);

/// The same as a string of its own.
std::string readable_size(std::int64_t bytes);

/// A total in the readable form.
std::string readable_size(const ByteTotal& bytes);

}  // namespace web
