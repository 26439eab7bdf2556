/*
 * Checks that SrcsetCandidates splits a srcset value into candidate addresses. Each candidate's
 * begin and end offsets are turned back into text and compared with a table of expected addresses.
 */
#include "web/srcset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The candidates hold byte offsets into v, so each address is the substring from begin with length
// end minus begin.
std::vector<std::string> Addresses(std::string_view v) {
  std::vector<std::string> out;
  for (const SrcsetCandidate& c : SrcsetCandidates(v)) out.emplace_back(v.substr(c.begin, c.end - c.begin));
  return out;
}

TEST(SrcsetTest, CandidateAddresses) {
  struct Case {
    const char* value;
    std::vector<std::string> addresses;
  };
  // A comma right after an address is part of it, and only a comma after a blank or a descriptor
  // ends a candidate. Commas inside a parenthesised descriptor are skipped, and an unclosed
  // parenthesis swallows the rest.
  const Case cases[] = {
      {"a.png", {"a.png"}},
      {"a.png 1x, b.png 2x, c.png 3x", {"a.png", "b.png", "c.png"}},
      {"a.png 100w,b.png 200w", {"a.png", "b.png"}},
      {"  a.png  ,  b.png  ", {"a.png", "b.png"}},
      {"a.png,b.png", {"a.png,b.png"}},  // no blank: one address with a comma in it
      {"a.png, b.png,", {"a.png", "b.png"}},
      {"data:image/png;base64,AAA= 1x, b.png 2x", {"data:image/png;base64,AAA=", "b.png"}},
      {"a.png 1x (x, y), b.png", {"a.png", "b.png"}},
      {"a.png 1x (unclosed, b.png", {"a.png"}},
      {"", {}},
      {" , ,, ", {}},
      {"\ta.png\n2x,\nb.png", {"a.png", "b.png"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Addresses(c.value), c.addresses) << "srcset: " << c.value;
}

}  // namespace
