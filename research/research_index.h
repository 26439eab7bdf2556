// Indexes of one research's page nodes, kept in step with node creation,
// deletion and merging and with the page rows' redirects and fetch results:
//  - by page: the nodes whose page, or a page of whose redirect chain, is a
//    given page ("does the research already have a node for this page");
//  - by own page: the nodes that stand for a page;
//  - by content identity: the nodes whose page has a given size and
//    checksum (duplicate detection).
// Where several nodes qualify, the one with the lowest node number (the
// earliest made) is the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

class DLinkNode;
class DPageTable;

class ResearchIndex {
 public:
  void Clear();

  void Add(DLinkNode* node, const DPageTable& pages);
  void Remove(DLinkNode* node, const DPageTable& pages);

  // The redirect of page changed from oldTarget to its present target.
  void RedirectChanged(int32_t page, int32_t oldTarget, const DPageTable& pages);
  // Size or checksum of page changed from the old values.
  void IdentityChanged(int32_t page, int64_t oldSize, int32_t oldChecksum, const DPageTable& pages);

  // First node whose page, or a page in its redirect chain, is page.
  DLinkNode* NodeFor(int32_t page) const;
  bool HasNodeFor(int32_t page) const { return NodeFor(page) != nullptr; }
  // First node whose own page has this size and checksum (size -1, "no
  // size", never matches).
  DLinkNode* NodeWithIdentity(int64_t size, int32_t checksum) const;
  size_t NodeCount() const { return count_; }

 private:
  using NodeSet = std::map<int32_t, DLinkNode*>;  // by node number
  struct Identity {
    int64_t size;
    int32_t checksum;
    bool operator==(const Identity& o) const { return size == o.size && checksum == o.checksum; }
  };
  struct IdentityHash {
    size_t operator()(const Identity& k) const {
      return std::hash<int64_t>()(k.size) * 1000003u ^ std::hash<int32_t>()(k.checksum);
    }
  };
  template <class Map, class Key>
  static void Insert(Map& m, const Key& key, DLinkNode* n);
  template <class Map, class Key>
  static void Erase(Map& m, const Key& key, DLinkNode* n);
  // Pages of the chain that starts at page (page included).
  static void Chain(int32_t page, const DPageTable& pages, std::vector<int32_t>& out);

  std::unordered_map<int32_t, NodeSet> byChain_;
  std::unordered_map<int32_t, NodeSet> byPage_;
  std::unordered_map<Identity, NodeSet, IdentityHash> byIdentity_;
  size_t count_ = 0;
};
