#include "site/html_text.h"

#include <gtest/gtest.h>

namespace {

// Checks both escapers: the plain one appends after existing text, and the nbsp one also turns
// spaces and tabs into &nbsp;.
TEST(HtmlText, Escaping) {
  struct Case {
    const char* in;
    const char* plain;
    const char* nbsp;
  } cases[] = {
      {"", "", ""},
      {"Start Seite", "Start Seite", "Start&nbsp;Seite"},
      {"a\tb", "a\tb", "a&nbsp;b"},
      {"<script>", "&lt;script&gt;", "&lt;script&gt;"},
      {"a & b", "a &amp; b", "a&nbsp;&amp;&nbsp;b"},
      {"\"q\"", "&quot;q&quot;", "&quot;q&quot;"},
      {"&amp;", "&amp;amp;", "&amp;amp;"},
      {"'x'", "'x'", "'x'"},
      {"Größe\n", "Größe\n", "Größe\n"},
  };
  // For example, "a & b" becomes "a &amp; b" plain and "a&nbsp;&amp;&nbsp;b" with nbsp. Newlines,
  // apostrophes and non-ASCII bytes stay as they are.
  for (const Case& k : cases) {
    DString plain("pre:");
    AppendEscaped(plain, k.in);
    EXPECT_EQ(plain.str(), std::string("pre:") + k.plain) << k.in;
    DString nbsp;
    AppendEscapedNbsp(nbsp, k.in);
    EXPECT_EQ(nbsp.str(), k.nbsp) << k.in;
  }
}

}  // namespace
