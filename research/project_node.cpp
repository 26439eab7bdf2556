/*
 * Writes and reads the project tree and answers searches over it. Each node class exchanges its
 * own members, then ExchangeNodePart, which passes the children to the exchange through ChildSlot.
 * Crawl nodes add ExchangeResearchPart, and researches and the pages node also add ResearchBits.
 * On load, ChildSlot first fills the children with link nodes, then replaces each one with the
 * node made by MakeNodeOfClass. Any node that ChildSlot removes is first forgotten by the
 * document, so the pool and the indexes stay in step.
 */
#include "research/project_node.h"

#include "research/page_table.h"
#include "research/project_doc.h"
#include "storage/dexchange.h"

namespace {

// The children of a node as a container of several classes.
class ChildSlot : public DContainerSlot {
 public:
  explicit ChildSlot(DProjectNode& owner) : owner_(owner) {}
  size_t Size() const override { return owner_.children.size(); }
  DObject* At(size_t i) override { return i < Size() ? owner_.children[i].get() : nullptr; }
  // Shrinking forgets each removed subtree in the document before it is destroyed; growing appends
  // plain link nodes as placeholders for MakeAt.
  void Resize(size_t n) override {
    while (owner_.children.size() > n) {
      Forget(owner_.children.back().get());
      owner_.children.pop_back();
    }
    while (owner_.children.size() < n) Adopt(std::make_unique<DLinkNode>(), owner_.children.size());
  }
  bool Move(size_t from, size_t to) override {
    auto& c = owner_.children;
    if (from >= c.size() || to >= c.size()) return false;
    std::unique_ptr<DProjectNode> p = std::move(c[from]);
    c.erase(c.begin() + long(from));
    // The insert position counts after the removal: moving 0 to 2 in A,B,C gives B,C,A.
    c.insert(c.begin() + long(to), std::move(p));
    return true;
  }
  std::unique_ptr<DObject> Take(size_t i) override {
    auto& c = owner_.children;
    if (i >= c.size()) return nullptr;
    // With a document, the node leaves through DetachNode, so listeners are told and the pool
    // forgets it.
    if (owner_.doc) return owner_.doc->DetachNode(c[i].get());
    std::unique_ptr<DProjectNode> p = std::move(c[i]);
    c.erase(c.begin() + long(i));
    p->parent = nullptr;
    return p;
  }
  DObject* MakeAt(size_t i, int32_t classId) override {
    if (i >= Size()) return nullptr;
    // An unknown class returns null and leaves the placeholder in place.
    std::unique_ptr<DProjectNode> n = MakeNodeOfClass(classId);
    if (!n) return nullptr;
    Forget(owner_.children[i].get());
    return Adopt(std::move(n), i);
  }

 private:
  void Forget(DProjectNode* n) {
    if (owner_.doc && n) owner_.doc->ForgetSubtree(n);
  }
  DProjectNode* Adopt(std::unique_ptr<DProjectNode> n, size_t i) {
    // Only parent and doc are set here; numbers, pool entries and indexes are not touched.
    n->parent = &owner_;
    n->doc = owner_.doc;
    DProjectNode* p = n.get();
    if (i < owner_.children.size())
      owner_.children[i] = std::move(n);
    else
      owner_.children.push_back(std::move(n));
    return p;
  }
  DProjectNode& owner_;
};

}  // namespace

std::unique_ptr<DProjectNode> MakeNodeOfClass(int32_t classId) {
  switch (classId) {
    case kClassLinkNode: return std::make_unique<DLinkNode>();
    case kClassFolderNode: return std::make_unique<DFolderNode>();
    case kClassResearch: return std::make_unique<DResearch>();
    case kClassPagesNode: return std::make_unique<DPagesNode>();
    case kClassNoteNode: return std::make_unique<DNoteNode>();
    default: return nullptr;
  }
}

void DProjectNode::ExchangeNodePart(DExchange& ex) {
  ex.Bool(baseFlag, 16, kMaskFileOnly);
  // The count is refreshed from the children before it is exchanged, so the written value matches
  // the list.
  member4_ = int32_t(children.size());
  ex.Int32(member4_, 4, kMaskUiOnly);
  ex.Number(id, 1, kMaskPersist);
  ChildSlot slot(*this);
  ex.Container(slot, kMaskPersist);
}

size_t DProjectNode::SubtreeSize() const {
  // The count includes the node itself, so a leaf gives 1.
  size_t n = 0;
  std::vector<const DProjectNode*> stack{this};
  while (!stack.empty()) {
    const DProjectNode* p = stack.back();
    stack.pop_back();
    ++n;
    for (const auto& c : p->children) stack.push_back(c.get());
  }
  return n;
}

int32_t DProjectNode::IndexInParent() const {
  // Returns -1 both without a parent and when the parent does not list this node.
  if (!parent) return -1;
  for (size_t i = 0; i < parent->children.size(); ++i)
    if (parent->children[i].get() == this) return int32_t(i);
  return -1;
}

void DNoteNode::exchange(DExchange& ex) {
  ex.String(name, 1072, kMaskPersist);
  ex.String(text, 1074, kMaskPersist);
  ExchangeNodePart(ex);
}

void DCrawlNode::ExchangeResearchPart(DExchange& ex) {
  ex.UInt32(flags, 1134, 46019);
  ex.Bit(1, flags, 1135, kMaskPersist);
  ex.Bit(6, flags, 1147, kMaskPersist);
  ex.Int32(remainingDepth, 1077, kMaskPersist);
  ex.Int32(runStamp, 1155, 46019);
}

DLinkNode* DCrawlNode::AddChild(int32_t page) {
  return doc ? doc->AddChild(*this, page) : nullptr;
}

DResearchBase* DCrawlNode::Research() {
  // The cached research is used when set; otherwise the walk starts at this node, so a research
  // base is its own research.
  if (researchCache) return researchCache;
  for (DProjectNode* n = this; n; n = n->parent)
    if (DResearchBase* r = n->AsResearchBase()) return r;
  return nullptr;
}

DLinkNode* DCrawlNode::FindPage(int32_t page, const DProjectNode* start) {
  const DPageTable* pages = doc ? &doc->pages : nullptr;
  // With a start node, every node up to and including start in tree order is skipped, and start's
  // own children are searched next. A start outside this subtree finds nothing.
  bool started = start == nullptr;
  // Depth-first, in tree order.
  std::vector<DProjectNode*> stack{this};
  while (!stack.empty()) {
    DProjectNode* n = stack.back();
    stack.pop_back();
    if (started) {
      if (DLinkNode* l = n->AsLink()) {
        if (l->page == page) return l;
        // A node also matches when the page table says its page leads to the wanted page.
        if (pages && l->page >= 0 && pages->LeadsTo(l->page, page)) return l;
      }
    } else if (n == start) {
      started = true;
    }
    for (size_t i = n->children.size(); i-- > 0;) stack.push_back(n->children[i].get());
  }
  return nullptr;
}

void DLinkNode::exchange(DExchange& ex) {
  ex.Bit(12, flags, 1226, kMaskPersist);
  ex.String(ownTitle, 1225, kMaskPersist);
  ex.Number(page, 1044, 67);
  ExchangeNodePart(ex);
  ExchangeResearchPart(ex);
  ex.Bit(0, flags, 1054, kMaskPersist);
  ex.Bit(3, flags, 1137, kMaskPersist);
  ex.Bit(4, flags, 1146, kMaskPersist);
  ex.Bit(10, flags, 1161, kMaskPersist);
  ex.Bit(11, flags, 1214, kMaskPersist);
  ex.Bit(5, flags, 1154, kMaskPersist);
  ex.Bit(7, flags, 1222, 46019);
  ex.String(comment, 1074, kMaskPersist);
  ex.Int32(category, 1253, 46019);
}

namespace {
// The bits listed after the research part of researches and the 1205 node.
void ResearchBits(DExchange& ex, uint32_t& flags) {
  // The same four bits are exchanged for researches and for the pages node, after their research
  // part.
  ex.Bit(4, flags, 1146, 46019);
  ex.Bit(10, flags, 1161, 46019);
  ex.Bit(11, flags, 1214, 46019);
  ex.Bit(5, flags, 1154, 46019);
}
}  // namespace

void DResearch::exchange(DExchange& ex) {
  ex.Object(rules, kMaskPersist);
  ex.Object(servers, kMaskPersist);
  ex.String(name, 1037, kMaskPersist);
  ex.String(text, 1035, kMaskPersist);
  ex.String(startUrl, 1036, kMaskPersist);
  ex.String(description, 1074, kMaskPersist);
  ex.Object(store, kMaskPersist);
  ExchangeNodePart(ex);
  ExchangeResearchPart(ex);
  ResearchBits(ex, flags);
}

void DPagesNode::exchange(DExchange& ex) {
  ex.Bool(switch1216, 1216, kMaskPersist);
  ex.Object(store, kMaskPersist);
  ExchangeNodePart(ex);
  ExchangeResearchPart(ex);
  ResearchBits(ex, flags);
}
