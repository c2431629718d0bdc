#include "filebase/schema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "filebase/own_tables.h"
#include "testing/temp_dir.h"

namespace {

// The whole-program cases, the fault tests and the browser test make their bases with
// tests/schema/filebase.sql through the sqlite3 shell, and the maintenance program's
// own tables with tests/schema/own_tables.sql: they must be the programs' own schemas,
// byte for byte.
TEST(Schema, TheTestsSqlFilesAreTheProgramsSchemas) {
  const char* source = std::getenv("ZENTROVA_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ZENTROVA_SOURCE_DIR names the source tree (ctest sets it)";
  EXPECT_EQ(test_files::read_file(std::string(source) + "/tests/schema/filebase.sql"), kFileBaseSchema);
  EXPECT_EQ(test_files::read_file(std::string(source) + "/tests/schema/own_tables.sql"), kOwnTablesSchema);
}

}  // namespace
