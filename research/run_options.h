// Options of a download run started or updated from a node: the mode, the
// depth rule and the two switches for other servers.
#pragma once

#include <cstdint>

enum class RunMode : int32_t {
  Explore = 0,   // follow links from the pages already known
  Refetch = 1,   // fetch the pages again without following their links
  Both = 2,      // fetch again and follow links
  Continue = 3,  // restart only the nodes marked for a continue run
  Restart = 4,   // restart with the flags unchanged
};

enum class DepthMode : int32_t {
  NoLimit = 0,
  Limit = 1,     // to the depth given
  NodeOnly = 2,  // the node itself
};

struct CrawlRunOptions {
  RunMode mode = RunMode::Explore;
  DepthMode depthMode = DepthMode::Limit;
  int32_t depth = 2;
  bool followOtherServers = false;        // node flag 0x400
  bool availableForOtherServers = false;  // node flag 0x800
  bool showDownloadList = true;
};
