// C_ProjectDoc: the project document's model. It owns the page table, the
// project tree (folders, notes, researches and their page nodes) and the
// project-wide settings, keeps the node pool (node numbers survive a save
// and a load) and the per-research node indexes in step with every change
// of the tree and of the page rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/dstring.h"
#include "research/page_table.h"
#include "research/project_node.h"
#include "storage/dobject.h"

class Url;

constexpr int32_t kClassProjectDoc = 1024;

// What the project tells the views and the site writer. The defaults do
// nothing.
class DProjectEvents {
 public:
  virtual ~DProjectEvents() = default;
  virtual void NodeInserted(DProjectNode& /*node*/) {}
  virtual void NodeChanged(DProjectNode& /*node*/) {}
  // Called before the node and its subtree leave the tree.
  virtual void NodeRemoving(DProjectNode& /*node*/) {}
  // A new child node stands for a page that has no local file yet, in a
  // research that stores pages and writes placeholder pages: the site writer
  // writes the substitute page.
  virtual void WriteSubstitute(C_ProjectDoc& /*doc*/, int32_t /*page*/, DLinkNode* /*node*/) {}
};

class C_ProjectDoc : public DObject, private DPageTableListener {
 public:
  C_ProjectDoc();
  ~C_ProjectDoc() override;
  C_ProjectDoc(const C_ProjectDoc&) = delete;
  C_ProjectDoc& operator=(const C_ProjectDoc&) = delete;

  int32_t classId() const override { return kClassProjectDoc; }
  int32_t modeMask() const override { return 48347; }
  void exchange(DExchange& ex) override;
  // 0: a new document (gets its 1205 node); 1: after a load (finds it).
  // Both rebuild the node pool and the indexes.
  void afterLoad(int32_t arg) override;

  // Document state.
  void SetPath(std::string_view p);
  const DString& Path() const { return path_; }
  // File name of the path up to its last "."; without a ".", the name + "_".
  const DString& ShortName() const { return shortName_; }
  bool untitled = true;
  bool modified = false;

  // Folder of the project file (folder mode 0) or member 1199 + "\" (mode
  // 1), every "/" turned into "\"; empty for mode 0 without a path.
  DString ProjectFolder() const;

  // Pages.
  int32_t FindOrAdd(const Url& url, int32_t category) { return pages.FindOrAdd(url, category); }
  int32_t FindOrAdd(std::string_view url, int32_t category) { return pages.FindOrAdd(url, category); }
  int32_t Find(std::string_view url) const { return pages.Find(url); }
  int32_t FinalPage(int32_t page) const { return pages.FinalPage(page); }
  bool SetRedirect(int32_t page, int32_t target) { return pages.SetRedirect(page, target); }
  void SetPageIdentity(int32_t page, int64_t size, int32_t checksum) {
    pages.SetIdentity(page, size, checksum);
  }
  DString LocalFileName(int32_t page) const { return pages.LocalFileName(page); }
  // Whether the page's local file exists; asks the disk only when the run
  // does not know it yet.
  bool HasLocalFile(int32_t page) const;
  // The local file name when the view shows local copies, else the URL.
  DString AddressForView(int32_t page, bool localView) const;

  // Tree.
  DFolderNode& Root() { return root_; }
  DPagesNode* PagesNode() const { return pagesNode_; }
  // Researches directly under the root, in tree order.
  std::vector<DResearch*> Researches();
  DProjectNode* NodeById(int32_t id) const;
  // Inserts a node (with its subtree) under parent at index (-1: last);
  // nodes whose number is taken or unset get a new one.
  DProjectNode* InsertNode(DProjectNode& parent, std::unique_ptr<DProjectNode> node, int32_t index = -1);
  template <class T>
  T* MakeNode(DProjectNode& parent) {
    return static_cast<T*>(InsertNode(parent, std::make_unique<T>()));
  }
  DResearch* AddResearch(std::string_view startUrl = {});
  // A child node for the page under parent: flags 0x04, 0x10 when the parent
  // has it, 0x20 0x40 0x400 0x800 copied; run stamp, depth - 1; category by
  // the research's rule table; a substitute page when needed.
  DLinkNode* AddChild(DCrawlNode& parent, int32_t page);
  // Removes the node with its subtree (not the root).
  bool DeleteNode(DProjectNode* node);
  std::unique_ptr<DProjectNode> DetachNode(DProjectNode* node);
  // Merges node a into b (same research): a leaves the tree with its
  // subtree; the result is b's final page.
  int32_t MergeNode(DLinkNode* a, DLinkNode* b);
  // Makes the node stand for another page (the indexes follow).
  void SetNodePage(DLinkNode& node, int32_t page);
  // Takes the subtree out of the pool and the indexes; the tree is unchanged.
  void ForgetSubtree(DProjectNode* node);

  // Does the research have a node for the page, through redirect chains?
  DLinkNode* NodeFor(DResearchBase& research, int32_t page) const { return research.index.NodeFor(page); }
  // The first page node of the research whose page has this size and checksum.
  DLinkNode* NodeWithIdentity(DResearchBase& research, int64_t size, int32_t checksum) const {
    return research.index.NodeWithIdentity(size, checksum);
  }

  // Drops rows no node reaches and the content and redirect of rows reached
  // only as links; renumbers pages everywhere. Returns the rows removed.
  size_t Compact();
  // Parents, pool and indexes from the tree as it stands.
  void RebuildTree();

  DProjectEvents* events;

  // Project members.
  bool baseFlag = false;         // 16
  DString description;           // 1074
  int32_t runNumber = 1;         // 1153
  DString title;                 // 1183
  DString folderText;            // 1199
  DString text1187;              // 1187, not stored
  int32_t folderMode = 0;        // 1188
  bool updateMapPages = true;    // 1231
  bool browsedByBanner = true;   // 1234
  int32_t linkMode = 0;          // 1258
  DPageTable pages;              // the query counter (1227) lives in it

 private:
  void RedirectChanged(int32_t page, int32_t oldTarget) override;
  void IdentityChanged(int32_t page, int64_t oldSize, int32_t oldChecksum) override;
  void Register(DProjectNode* subtree);
  int32_t NewId() { return nextId_++; }

  DString path_;
  DString shortName_;
  DFolderNode root_;
  DPagesNode* pagesNode_ = nullptr;
  std::unordered_map<int32_t, DProjectNode*> pool_;
  int32_t nextId_ = 1;
  std::vector<DResearchBase*> researchBases_;
};
