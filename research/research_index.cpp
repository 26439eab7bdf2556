/*
 * Maps a page number, or a (size, checksum) identity, to sets of page nodes ordered by node
 * number, so begin() is the earliest node. Add and Remove enter or withdraw a node under its own
 * page, each page of its redirect chain and its identity. RedirectChanged and IdentityChanged move
 * nodes already entered; they read the page table as it is after the change and take the old
 * values as arguments.
 */
#include "research/research_index.h"

#include "research/page_table.h"
#include "research/project_node.h"

void ResearchIndex::Clear() {
  byChain_.clear();
  byPage_.clear();
  byIdentity_.clear();
  count_ = 0;
}

template <class Map, class Key>
void ResearchIndex::Insert(Map& m, const Key& key, DLinkNode* n) {
  m[key].emplace(n->id, n);
}

template <class Map, class Key>
void ResearchIndex::Erase(Map& m, const Key& key, DLinkNode* n) {
  auto it = m.find(key);
  if (it == m.end()) return;
  auto at = it->second.find(n->id);
  // Only this very node is taken out, and an emptied set is dropped so the maps keep no empty
  // keys.
  if (at != it->second.end() && at->second == n) it->second.erase(at);
  if (it->second.empty()) m.erase(it);
}

void ResearchIndex::Chain(int32_t page, const DPageTable& pages, std::vector<int32_t>& out) {
  out.clear();
  size_t limit = pages.Size();
  // The walk stops at the first number without a page row; the length cap ends a redirect cycle,
  // so a 3-row table yields at most 4 entries.
  for (int32_t q = page; pages.Page(q) && out.size() <= limit; q = pages.Page(q)->redirect)
    out.push_back(q);
}

void ResearchIndex::Add(DLinkNode* node, const DPageTable& pages) {
  // The count rises even for a node whose page has no row, although such a node enters no map.
  ++count_;
  const DPage* p = pages.Page(node->page);
  if (!p) return;
  Insert(byPage_, node->page, node);
  std::vector<int32_t> chain;
  Chain(node->page, pages, chain);
  for (int32_t q : chain) Insert(byChain_, q, node);
  // A negative size means no size, so such a page is not indexed by identity.
  if (p->size >= 0) Insert(byIdentity_, Identity{p->size, p->checksum}, node);
}

void ResearchIndex::Remove(DLinkNode* node, const DPageTable& pages) {
  if (count_ > 0) --count_;
  const DPage* p = pages.Page(node->page);
  if (!p) return;
  Erase(byPage_, node->page, node);
  std::vector<int32_t> chain;
  Chain(node->page, pages, chain);
  for (int32_t q : chain) Erase(byChain_, q, node);
  if (p->size >= 0) Erase(byIdentity_, Identity{p->size, p->checksum}, node);
}

void ResearchIndex::RedirectChanged(int32_t page, int32_t oldTarget, const DPageTable& pages) {
  auto it = byChain_.find(page);
  if (it == byChain_.end()) return;
  std::vector<DLinkNode*> covering;
  // The nodes are copied first because the Erase calls below change the sets of byChain_.
  for (const auto& [id, n] : it->second) covering.push_back(n);
  std::vector<int32_t> chain;
  // The old chain beyond page: walk from the old target. Pages past a
  // redirect that changed meanwhile are still found through the present
  // rows, which is what Add entered.
  Chain(oldTarget, pages, chain);
  for (int32_t q : chain)
    for (DLinkNode* n : covering) Erase(byChain_, q, n);
  const DPage* p = pages.Page(page);
  Chain(p ? p->redirect : -1, pages, chain);
  for (int32_t q : chain)
    for (DLinkNode* n : covering) Insert(byChain_, q, n);
}

void ResearchIndex::IdentityChanged(int32_t page, int64_t oldSize, int32_t oldChecksum,
                                    const DPageTable& pages) {
  auto it = byPage_.find(page);
  if (it == byPage_.end()) return;
  const DPage* p = pages.Page(page);
  for (const auto& [id, n] : it->second) {
    // A negative old size means the node was not in byIdentity_; a negative new size leaves it
    // out.
    if (oldSize >= 0) Erase(byIdentity_, Identity{oldSize, oldChecksum}, n);
    if (p && p->size >= 0) Insert(byIdentity_, Identity{p->size, p->checksum}, n);
  }
}

DLinkNode* ResearchIndex::NodeFor(int32_t page) const {
  auto it = byChain_.find(page);
  // begin() holds the lowest node number, the earliest node made.
  return it == byChain_.end() || it->second.empty() ? nullptr : it->second.begin()->second;
}

DLinkNode* ResearchIndex::NodeWithIdentity(int64_t size, int32_t checksum) const {
  if (size < 0) return nullptr;
  auto it = byIdentity_.find(Identity{size, checksum});
  return it == byIdentity_.end() || it->second.empty() ? nullptr : it->second.begin()->second;
}
