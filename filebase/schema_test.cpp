#include "filebase/schema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testing/temp_dir.h"

namespace {

// The whole-program cases, the fault tests and the browser test make their bases with
// tests/schema/filebase.sql through the sqlite3 shell: it must be the program's own
// schema, byte for byte.
TEST(Schema, TheTestsSqlFileIsTheProgramsSchema) {
  const char* source = std::getenv("ZENTROVA_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ZENTROVA_SOURCE_DIR names the source tree (ctest sets it)";
  EXPECT_EQ(test_files::read_file(std::string(source) + "/tests/schema/filebase.sql"), kFileBaseSchema);
}

}  // namespace
