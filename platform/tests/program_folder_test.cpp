/*
 * Checks that ProgramFolder returns an absolute folder ending in '/' that holds this test
 * executable, and that the result stays the same after the current folder moves to '/'.
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace {

TEST(ProgramFolder, IsTheFolderOfThisTestProgram) {
  DString folder = ProgramFolder();
  ASSERT_FALSE(folder.IsEmpty());
  EXPECT_EQ(folder[0], '/');
  EXPECT_TRUE(folder.EndsWith("/"));
  EXPECT_TRUE(IsDirectory(folder));
  EXPECT_EQ(::access((folder.str() + "platform_tests").c_str(), X_OK), 0) << folder.str();
}

TEST(ProgramFolder, DoesNotDependOnTheCurrentDirectory) {
  DString before = ProgramFolder();
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_TRUE(ChangeDirectory("/"));
  DString after = ProgramFolder();
  ASSERT_TRUE(ChangeDirectory(old));
  EXPECT_EQ(before, after);
}

}  // namespace
