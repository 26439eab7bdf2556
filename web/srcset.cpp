/*
 * Splits a srcset value into the byte ranges of its candidate addresses, skipping descriptors and
 * the commas between candidates.
 */
#include "web/srcset.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

std::vector<SrcsetCandidate> SrcsetCandidates(std::string_view v) {
  std::vector<SrcsetCandidate> out;
  size_t i = 0;
  const size_t n = v.size();
  while (i < n) {
    while (i < n && (IsBlank(v[i]) || v[i] == ',')) ++i;
    if (i >= n) break;
    const size_t begin = i;
    while (i < n && !IsBlank(v[i])) ++i;
    size_t end = i;
    // An address holds no blank but may hold commas: "a.png,b.png" is one address, while in
    // "a.png, b.png" the comma ending "a.png," is stripped and no descriptor scan follows.
    if (v[end - 1] == ',') {
      // Commas at the end of an address end the candidate.
      while (end > begin && v[end - 1] == ',') --end;
    } else {
      // Descriptors up to a comma outside brackets.
      bool inBrackets = false;
      for (; i < n; ++i) {
        if (inBrackets) {
          if (v[i] == ')') inBrackets = false;
        } else if (v[i] == '(') {
          inBrackets = true;
        } else if (v[i] == ',') {
          ++i;
          break;
        }
      }
    }
    if (end > begin) out.push_back({begin, end});
  }
  return out;
}
