/*
 * Joins directory and database name, then has the platform layer resolve the result.
 */
#include "filebase/database_path.h"

#include "filebase/schema.h"
#include "platform/path_resolver.h"

std::string database_host_path(std::string_view directory) {
  std::string path(directory);
  // An empty directory gets no separator, leaving the bare database name.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += kFileBaseDatabaseName;
  return platform::resolve_path(path);
}
