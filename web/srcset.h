// The candidate addresses of a srcset attribute ("a.png 1x, b.png 2x"), read
// as browsers read them: an address runs up to a blank; commas at its end
// separate it from the next candidate; descriptors ("2x", "640w") may hold
// brackets with commas inside. Never fails.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

struct SrcsetCandidate {
  size_t begin = 0;  // the address in the attribute value
  size_t end = 0;
};

std::vector<SrcsetCandidate> SrcsetCandidates(std::string_view value);
