#include "research/relative_path.h"

#include <gtest/gtest.h>

namespace {

TEST(RelativePath, Cases) {
  const struct {
    const char* from;
    const char* to;
    const char* link;
  } cases[] = {
      // x.htm in a\b linking to y.htm in a\c.
      {"a\\b\\x.htm", "a\\c\\y.htm", "../c/y.htm"},
      // A page linking to itself: its bare file name.
      {"http\\h\\d\\x.htm", "http\\h\\d\\x.htm", "x.htm"},
      {"http\\h\\x.htm", "http\\h\\d\\e\\y.htm", "d/e/y.htm"},
      {"http\\h\\d\\e\\x.htm", "http\\h\\y.htm", "../../y.htm"},
      {"http\\h1\\x.htm", "http\\h2\\y.htm", "../h2/y.htm"},
      {"http\\h\\x.htm", "file\\C\\y.htm", "../../file/C/y.htm"},
      // Letter case matters and the separators differ from each other; the
      // link is written with "/" whatever the separators of the paths.
      {"http\\H\\x.htm", "http\\h\\y.htm", "../h/y.htm"},
      {"http/h/x.htm", "http\\h\\y.htm", "../../http/h/y.htm"},
      // Common prefix that ends inside a name.
      {"http\\host\\x.htm", "http\\hostname\\y.htm", "../hostname/y.htm"},
      {"p.htm", "q.htm", "q.htm"},
      {"", "a\\b.htm", "a/b.htm"},
      {"a\\b.htm", "", "../"},
      // Map pages under the project name folder.
      {"proj\\p12.htm", "http\\h\\_index.htm", "../http/h/_index.htm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RelativePath(c.from, c.to).str(), c.link) << c.from << " -> " << c.to;
}

}  // namespace
