// After a run: stored copies whose references point at embedded files that
// could not be fetched (and have no local file) are changed to point at the
// files' online addresses, so that the copy shows what it can.
#pragma once

#include <cstdint>
#include <unordered_set>

class SiteContext;

// unfetched: the embedded files not fetched in the run; styleSheets: the
// stored copies that are style sheets (the others are HTML). Returns the
// number of stored copies changed.
int32_t RestoreOnlineReferences(const SiteContext& site, const std::unordered_set<int32_t>& unfetched,
                                const std::unordered_set<int32_t>& styleSheets);
