/*
 * Keeps the project tree, the node pool and the per-research indexes consistent. Every structural
 * change goes through Register or ForgetSubtree, and both walk a subtree in pre-order with
 * ForEachNode. Register sets back links and numbers, caches each crawl node's research, then adds
 * link nodes to their research's index; ForgetSubtree undoes this. RebuildTree redoes everything
 * after a load or a Compact. The page table reports redirect and identity changes through the
 * listener methods so the indexes can follow.
 */
#include "research/project_doc.h"

#include <algorithm>

#include "platform/file_system.h"
#include "storage/dexchange.h"
#include "web/directory_of.h"

namespace {

// A shared listener that does nothing, so events is never null in a fresh document.
DProjectEvents& NoEvents() {
  static DProjectEvents none;
  return none;
}

// Pre-order walk of a subtree.
template <class F>
void ForEachNode(DProjectNode* top, F f) {
  std::vector<DProjectNode*> stack{top};
  while (!stack.empty()) {
    DProjectNode* n = stack.back();
    stack.pop_back();
    f(n);
    // Children are pushed last-first so the first child is popped next, which gives tree order.
    for (size_t i = n->children.size(); i-- > 0;) stack.push_back(n->children[i].get());
  }
}

bool FileExists(std::string_view path) {
  FileStatus st;
  return ReadFileStatus(path, st);
}

}  // namespace

bool C_ProjectDoc::HasLocalFile(int32_t page) const {
  // The run's stored knowledge of the page is used first. Only an unknown state reaches the disk,
  // and the answer is stored so later calls skip the disk.
  switch (pages.localFiles.Of(page)) {
    case LocalFileMemory::Known::Absent:
      return false;
    case LocalFileMemory::Known::Exists:
    case LocalFileMemory::Known::Kind:
      return true;
    case LocalFileMemory::Known::Nothing:
      break;
  }
  const DString file = LocalFileName(page);
  // A file inside the current run's folder counts as absent without asking the disk.
  const bool exists = !pages.localFiles.InFolderOfRun(file.view()) && FileExists(file.view());
  if (exists) {
    pages.localFiles.SetExists(page);
  } else {
    pages.localFiles.SetKind(page, PageState::None);
  }
  return exists;
}

namespace {

// Sets the cached research of n from its parent (pre-order: the parent's is
// already set).
void CacheResearch(DProjectNode* n) {
  DCrawlNode* c = n->AsCrawl();
  if (!c) return;
  if (DResearchBase* r = n->AsResearchBase()) {
    c->researchCache = r;
    return;
  }
  // Cleared first so that the fallback c->Research() walks the parents instead of returning a
  // stale cache.
  c->researchCache = nullptr;
  DCrawlNode* parent = n->parent ? n->parent->AsCrawl() : nullptr;
  c->researchCache = parent && parent->researchCache ? parent->researchCache : c->Research();
}

}  // namespace

C_ProjectDoc::C_ProjectDoc() : events(&NoEvents()) {
  pages.listener = this;
  // The page table calls back into this document both as listener and for the folder; the
  // destructor unhooks both.
  pages.projectFolder = [this] { return ProjectFolder(); };
  root_.doc = this;
  root_.id = NewId();
  pool_[root_.id] = &root_;
}

C_ProjectDoc::~C_ProjectDoc() {
  pages.listener = nullptr;
  pages.projectFolder = nullptr;
}

void C_ProjectDoc::exchange(DExchange& ex) {
  ex.Bool(baseFlag, 16, kMaskFileOnly);
  ex.Object(root_, kMaskPersist);
  ex.Object(pages, 37851);
  ex.String(description, 1074, kMaskPersist);
  ex.Int32(runNumber, 1153, 46019);
  ex.String(title, 1183, kMaskPersist);
  ex.String(folderText, 1199, kMaskPersist);
  ex.String(text1187, 1187, 46016);
  ex.Int32(pages.QueryCounter(), 1227, 46019);
  ex.Int32(folderMode, 1188, 46019);
  ex.Bool(updateMapPages, 1231, kMaskPersist);
  ex.Bool(browsedByBanner, 1234, kMaskPersist);
  // The path goes through a copy so that SetPath runs only when the exchange changed it, which
  // keeps shortName_ in step.
  DString p = path_;
  ex.String(p, 1240, 64);
  if (!(p == path_)) SetPath(p.view());
  ex.Int32(linkMode, 1258, kMaskPersist);
}

void C_ProjectDoc::afterLoad(int32_t arg) {
  RebuildTree();
  pagesNode_ = nullptr;
  // A new document gets a fresh pages node under the root; after a load, the first pages node in
  // tree order is taken.
  if (arg == 0) {
    pagesNode_ = MakeNode<DPagesNode>(root_);
    return;
  }
  ForEachNode(&root_, [this](DProjectNode* n) {
    if (!pagesNode_ && n->classId() == kClassPagesNode) pagesNode_ = static_cast<DPagesNode*>(n);
  });
}

void C_ProjectDoc::SetPath(std::string_view p) {
  path_ = DString(p);
  // Either separator ends the folder part, and the last dot ends the short name:
  // "C:\p\site.v2.prj" gives "site.v2", and "notes" gives "notes_".
  size_t slash = p.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? p : p.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    shortName_ = DString(name);
    shortName_.Append('_');
  } else {
    shortName_ = DString(name.substr(0, dot));
  }
}

DString C_ProjectDoc::ProjectFolder() const {
  DString folder;
  if (folderMode == 1) {
    folder = folderText;
    folder.Append('\\');
  } else if (!path_.IsEmpty()) {
    DirectoryOf(folder, path_.view());
  }
  // Runs after both branches, so a folderText written with "/" also comes out with backslashes.
  for (size_t i = 0; i < folder.Size(); ++i)
    if (folder[i] == '/') folder[i] = '\\';
  return folder;
}

DString C_ProjectDoc::AddressForView(int32_t page, bool localView) const {
  if (localView) return LocalFileName(page);
  const DPage* p = pages.Page(page);
  return p ? p->url : DString();
}

std::vector<DResearch*> C_ProjectDoc::Researches() {
  std::vector<DResearch*> out;
  for (auto& c : root_.children)
    if (c->classId() == kClassResearch) out.push_back(static_cast<DResearch*>(c.get()));
  return out;
}

DProjectNode* C_ProjectDoc::NodeById(int32_t id) const {
  auto it = pool_.find(id);
  return it == pool_.end() ? nullptr : it->second;
}

void C_ProjectDoc::Register(DProjectNode* subtree) {
  ForEachNode(subtree, [this](DProjectNode* n) {
    n->doc = this;
    for (auto& c : n->children) c->parent = n;
    auto it = pool_.find(n->id);
    // A number that is unset, or held in the pool by another node, is renewed; otherwise the node
    // keeps its number.
    if (n->id <= 0 || (it != pool_.end() && it->second != n)) n->id = NewId();
    // Keeps nextId_ above every number seen, so later NewId calls never hand out a kept number.
    if (n->id >= nextId_) nextId_ = n->id + 1;
    pool_[n->id] = n;
    CacheResearch(n);
    if (DResearchBase* r = n->AsResearchBase()) researchBases_.push_back(r);
  });
  // Links are indexed in a second walk, once every node of the subtree has its doc, parent link
  // and cached research.
  ForEachNode(subtree, [this](DProjectNode* n) {
    if (DLinkNode* l = n->AsLink())
      if (DResearchBase* r = l->Research()) r->index.Add(l, pages);
  });
}

void C_ProjectDoc::ForgetSubtree(DProjectNode* node) {
  if (!node) return;
  // Links leave their research's index while the indexes are still intact; the next walk clears
  // the indexes of researches inside the subtree.
  ForEachNode(node, [this](DProjectNode* n) {
    if (DLinkNode* l = n->AsLink())
      if (DResearchBase* r = l->Research()) r->index.Remove(l, pages);
  });
  ForEachNode(node, [this](DProjectNode* n) {
    auto it = pool_.find(n->id);
    // The entry is erased only when it is this very node, so another node with the same number
    // stays pooled.
    if (it != pool_.end() && it->second == n) pool_.erase(it);
    if (DResearchBase* r = n->AsResearchBase()) {
      r->index.Clear();
      researchBases_.erase(std::remove(researchBases_.begin(), researchBases_.end(), r),
                           researchBases_.end());
    }
    if (n == pagesNode_) pagesNode_ = nullptr;
  });
  ForEachNode(node, [](DProjectNode* n) {
    if (DCrawlNode* c = n->AsCrawl()) c->researchCache = nullptr;
  });
}

DProjectNode* C_ProjectDoc::InsertNode(DProjectNode& parent, std::unique_ptr<DProjectNode> node,
                                      int32_t index) {
  if (!node) return nullptr;
  DProjectNode* n = node.get();
  n->parent = &parent;
  auto& c = parent.children;
  // An index of -1, or one past the end, appends.
  if (index < 0 || size_t(index) > c.size())
    c.push_back(std::move(node));
  else
    c.insert(c.begin() + index, std::move(node));
  // Registration comes before the event, so listeners see a numbered and indexed node.
  Register(n);
  events->NodeInserted(*n);
  return n;
}

DResearch* C_ProjectDoc::AddResearch(std::string_view startUrl) {
  DResearch* r = MakeNode<DResearch>(root_);
  r->startUrl = DString(startUrl);
  return r;
}

DLinkNode* C_ProjectDoc::AddChild(DCrawlNode& parent, int32_t page) {
  auto child = std::make_unique<DLinkNode>();
  child->flags = kNodeNew;
  if (parent.Has(kNodeFollow)) child->flags |= kNodeFollow;
  // The child also takes the parent's run stamp and one less depth: a parent at depth 3 gives 2.
  child->flags |= parent.flags & (kNodeUpdate | kNodeDepthLimit | kNodeFollowOther | kNodeAvailableOther);
  child->runStamp = parent.runStamp;
  child->page = page;
  child->remainingDepth = parent.remainingDepth - 1;
  DLinkNode* n = static_cast<DLinkNode*>(InsertNode(parent, std::move(child)));
  DResearchBase* r = n->Research();
  const DPage* p = pages.Page(page);
  if (p) {
    DRuleTable* rules = r ? r->Rules() : nullptr;
    // The research's rule table decides the category from the URL; without a table, the page's
    // stored category is used.
    n->category = rules ? rules->CategoryOfUrl(p->url.view()) : p->category;
  }
  if (p && r && r->store.WritesPlaceholders() && !HasLocalFile(page)) events->WriteSubstitute(*this, page, n);
  return n;
}

std::unique_ptr<DProjectNode> C_ProjectDoc::DetachNode(DProjectNode* node) {
  if (!node || !node->parent || node == &root_) return nullptr;
  // Listeners hear of the removal while the subtree is still numbered and indexed; only then is it
  // forgotten and handed to the caller.
  events->NodeRemoving(*node);
  ForgetSubtree(node);
  auto& c = node->parent->children;
  for (size_t i = 0; i < c.size(); ++i) {
    if (c[i].get() == node) {
      std::unique_ptr<DProjectNode> out = std::move(c[i]);
      c.erase(c.begin() + long(i));
      out->parent = nullptr;
      return out;
    }
  }
  return nullptr;
}

bool C_ProjectDoc::DeleteNode(DProjectNode* node) { return DetachNode(node) != nullptr; }

int32_t C_ProjectDoc::MergeNode(DLinkNode* a, DLinkNode* b) {
  if (!b) return -1;
  // Returns b's final page; a is deleted only when it is given and is not b itself.
  int32_t final = FinalPage(b->page);
  if (a && a != b) DeleteNode(a);
  return final;
}

void C_ProjectDoc::SetNodePage(DLinkNode& node, int32_t page) {
  DResearchBase* r = node.doc == this ? node.Research() : nullptr;
  // The node leaves the index under its old page and rejoins under the new one; a node of another
  // document only gets its page changed.
  if (r) r->index.Remove(&node, pages);
  node.page = page;
  if (r) r->index.Add(&node, pages);
}

void C_ProjectDoc::RedirectChanged(int32_t page, int32_t oldTarget) {
  for (DResearchBase* r : researchBases_) r->index.RedirectChanged(page, oldTarget, pages);
}

void C_ProjectDoc::IdentityChanged(int32_t page, int64_t oldSize, int32_t oldChecksum) {
  for (DResearchBase* r : researchBases_) r->index.IdentityChanged(page, oldSize, oldChecksum, pages);
}

void C_ProjectDoc::RebuildTree() {
  pool_.clear();
  researchBases_.clear();
  root_.parent = nullptr;
  // Stored numbers are kept; a number met twice (or unset) is renewed after
  // the others are known.
  std::vector<DProjectNode*> renew;
  int32_t maxId = 0;
  ForEachNode(&root_, [&](DProjectNode* n) {
    n->doc = this;
    for (auto& c : n->children) c->parent = n;
    // A number met a second time in pre-order, or an unset one, waits in renew, while the first
    // holder of a number keeps it.
    if (n->id <= 0 || pool_.count(n->id)) {
      renew.push_back(n);
    } else {
      pool_[n->id] = n;
      maxId = std::max(maxId, n->id);
    }
    CacheResearch(n);
    if (DResearchBase* r = n->AsResearchBase()) {
      r->index.Clear();
      researchBases_.push_back(r);
    }
  });
  // Kept numbers 1 and 5, plus a repeated 5 and an unset 0, give the repeat 6 and the unset node
  // 7, provided nextId_ was at most 6.
  nextId_ = std::max(nextId_, maxId + 1);
  for (DProjectNode* n : renew) {
    n->id = NewId();
    pool_[n->id] = n;
  }
  ForEachNode(&root_, [this](DProjectNode* n) {
    if (DLinkNode* l = n->AsLink())
      if (DResearchBase* r = l->Research()) r->index.Add(l, pages);
  });
}

size_t C_ProjectDoc::Compact() {
  size_t n = pages.Size();
  // 2: reached by a node (content and redirect kept); 1: only as a link.
  std::vector<uint8_t> mark(n, 0);
  ForEachNode(&root_, [&](DProjectNode* node) {
    DLinkNode* l = node->AsLink();
    if (!l) return;
    size_t steps = 0;
    // Follows each link node's page along its redirect chain, stopping at a row already marked 2
    // or after n + 1 steps, so a redirect cycle ends.
    for (int32_t q = l->page; pages.Page(q) && mark[size_t(q)] != 2 && steps++ <= n;
         q = pages.Page(q)->redirect)
      mark[size_t(q)] = 2;
  });
  // Style sheets keep their content as the pages that use them do, so the
  // files they load stay known.
  std::vector<int32_t> sheets;
  for (size_t i = 0; i < n; ++i)
    if (mark[i] == 2) sheets.push_back(int32_t(i));
  // Each newly kept row is scanned for embedded links, and each target it marks is pushed, so the
  // rows that target embeds are kept too.
  while (!sheets.empty()) {
    const DPage* p = pages.Page(sheets.back());
    sheets.pop_back();
    if (!p || !p->content) continue;
    for (const auto& e : p->content->links) {
      if (e->Type() != LinkType::Embedded) continue;
      const DPage* f = pages.Page(pages.FinalPage(e->page));
      if (!f || !f->content) continue;
      size_t steps = 0;
      for (int32_t q = e->page; pages.Page(q) && mark[size_t(q)] != 2 && steps++ <= n; q = pages.Page(q)->redirect) {
        mark[size_t(q)] = 2;
        sheets.push_back(q);
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    if (mark[i] != 2) continue;
    DPage* p = pages.Page(int32_t(i));
    if (!p->content) continue;
    // Every page named in a kept row's content survives at least as a link.
    p->content->ForEachPage([&](int32_t& q) {
      if (q >= 0 && size_t(q) < n && mark[size_t(q)] == 0) mark[size_t(q)] = 1;
    });
  }
  std::vector<bool> keep(n);
  size_t removed = 0;
  // With five rows, a node at row 0 that redirects to row 2, and row 2's content linking row 3,
  // the marks are 2,0,2,1,0: rows 1 and 4 are removed and row 3 is emptied.
  for (size_t i = 0; i < n; ++i) {
    keep[i] = mark[i] != 0;
    if (!keep[i]) ++removed;
    if (mark[i] == 1) {
      DPage* p = pages.Page(int32_t(i));
      p->content.reset();
      p->redirect = -1;
    }
  }
  // The returned map gives each old row's new number; link nodes are renumbered from it, and a
  // page outside the map becomes -1.
  std::vector<int32_t> map = pages.Compact(keep);
  ForEachNode(&root_, [&](DProjectNode* node) {
    if (DLinkNode* l = node->AsLink())
      l->page = l->page >= 0 && size_t(l->page) < map.size() ? map[size_t(l->page)] : -1;
  });
  // The indexes are keyed by page number, so they are rebuilt after the renumbering.
  RebuildTree();
  return removed;
}
