#pragma once
// Finding the file that an operator names in an area: the one of exactly that name,
// else the one whose name is equal ignoring ASCII case.
#include <cstdint>
#include <string>

#include "maintenance/common/result.h"
#include "maintenance/storage/writable_base.h"

/// The file's id and stored name; a failure when the area holds no such file, or
/// several that differ only in case and none of exactly that name.
Result<NamedFile> find_file(WritableBase& base, std::int64_t area, const std::string& name);
