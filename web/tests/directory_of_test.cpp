/*
 * Checks that DirectoryOf keeps a path up to and including its last separator, turns backslashes
 * into forward slashes, and gives an empty result when there is no separator.
 */
#include <gtest/gtest.h>

#include "web/directory_of.h"

namespace {

TEST(DirectoryOf, DirectoryPartWithSlashes) {
  struct Case {
    const char* path;
    const char* dir;
  } cases[] = {
      {"C:\\data\\p.orx", "C:/data/"},
      {"C:/data/p.orx", "C:/data/"},
      {"C:\\data\\sub\\p.orx", "C:/data/sub/"},
      {"C:\\p.orx", "C:/"},
      {"/home/u/p.orx", "/home/u/"},
      {"/home/u/sub/p.orx", "/home/u/sub/"},
      {"/p.orx", "/"},
      {"C:\\data\\", "C:/data/"},
      {"/home/u/", "/home/u/"},
      {"/home/u/my dir/p.orx", "/home/u/my dir/"},
      {"C:\\a b\\\xc3\xa4.orx", "C:/a b/"},
      {"data\\p.orx", "data/"},
      {"p.orx", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The output starts non-empty, so the cases expecting "" show that DirectoryOf replaces the
    // old contents rather than appending to them.
    DString out("junk");
    DirectoryOf(out, c.path);
    EXPECT_EQ(out.str(), c.dir) << "path: \"" << c.path << "\"";
  }
}

}  // namespace
