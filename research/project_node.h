// The nodes of the project tree: folders, notes, researches with their page
// nodes, and the project's node for pages outside any research.
//
// Every node class ends its members with the node part: member 16 (file
// only), member 4 (never stored), the node number (member 1) and the
// children as one container, each child an entry of its own class.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "research/research_index.h"
#include "research/rule_table.h"
#include "research/server_table.h"
#include "research/store_options.h"
#include "storage/dobject.h"

class C_ProjectDoc;
class DCrawlNode;
class DLinkNode;
class DResearchBase;

constexpr int32_t kClassLinkNode = 1202;
constexpr int32_t kClassFolderNode = 1203;
constexpr int32_t kClassResearch = 1204;
constexpr int32_t kClassPagesNode = 1205;
constexpr int32_t kClassNoteNode = 1206;

// Node flags.
enum NodeFlag : uint32_t {
  kNodeFlag01 = 0x01,
  kNodeExcluded = 0x02,      // never fetched
  kNodeNew = 0x04,           // not opened by the user since it was made
  kNodeVisited = 0x08,
  kNodeFollow = 0x10,        // follow links from this page
  kNodeUpdate = 0x20,        // fetch the page again
  kNodeDepthLimit = 0x40,
  kNodeQueued = 0x80,        // queued, transfer not yet started
  kNodeContinue = 0x100,     // marked for a continue run
  kNodeOtherServer = 0x200,  // page lies on another server than the start
  kNodeFollowOther = 0x400,  // follow links to other servers
  kNodeAvailableOther = 0x800,  // other servers get an available page
  kNodeOwnTitle = 0x1000,
};

// View state of a node (not stored): the icon in trees and lists.
enum class NodeViewState : int32_t { Idle = 0, Running = 1, Finished = 2, Queued = 3 };

class DProjectNode : public DObject {
 public:
  void exchange(DExchange& ex) override { ExchangeNodePart(ex); }

  virtual DCrawlNode* AsCrawl() { return nullptr; }
  virtual DLinkNode* AsLink() { return nullptr; }
  virtual DResearchBase* AsResearchBase() { return nullptr; }

  // Number of nodes of the subtree, this one included.
  size_t SubtreeSize() const;
  // Position among the parent's children, -1 for the root.
  int32_t IndexInParent() const;

  int32_t id = 0;  // project-wide node number
  DProjectNode* parent = nullptr;
  C_ProjectDoc* doc = nullptr;
  std::vector<std::unique_ptr<DProjectNode>> children;
  bool baseFlag = false;  // member 16

 protected:
  void ExchangeNodePart(DExchange& ex);

 private:
  int32_t member4_ = 0;
};

// Makes a node of a tree class; null for other class ids.
std::unique_ptr<DProjectNode> MakeNodeOfClass(int32_t classId);

// A plain folder node; the root of the project tree is one.
class DFolderNode : public DProjectNode {
 public:
  int32_t classId() const override { return kClassFolderNode; }
  int32_t stateFlags() const override { return 5; }
};

class DNoteNode : public DProjectNode {
 public:
  int32_t classId() const override { return kClassNoteNode; }
  void exchange(DExchange& ex) override;

  DString name = DString("  Info");  // member 1072
  DString text;                      // member 1074
};

// A node with flags, remaining depth and run stamp: page nodes, researches
// and the project's 1205 node.
class DCrawlNode : public DProjectNode {
 public:
  DCrawlNode* AsCrawl() override { return this; }

  // Flag 0x10 set, and either no depth limit or depth left.
  bool MayFollowLinks() const {
    return (flags & kNodeFollow) && (!(flags & kNodeDepthLimit) || remainingDepth > 0);
  }
  bool Has(uint32_t f) const { return (flags & f) != 0; }
  void Set(uint32_t f, bool on) { flags = on ? (flags | f) : (flags & ~f); }

  // Creates a child node for the page (C_ProjectDoc::AddChild).
  DLinkNode* AddChild(int32_t page);
  // First page node of this subtree (after start, when given) whose page or
  // a page of whose redirect chain is page; a walk of the subtree.
  DLinkNode* FindPage(int32_t page, const DProjectNode* start = nullptr);
  // The nearest research part above, this node included. Kept by the
  // project while the node is in its tree (no walk up the tree).
  DResearchBase* Research();
  DResearchBase* researchCache = nullptr;

  uint32_t flags = 0;
  int32_t remainingDepth = 0;
  int32_t runStamp = 0;
  int32_t viewState = 0;  // not stored

 protected:
  // The research part: flags, depth and run stamp with their bit members.
  void ExchangeResearchPart(DExchange& ex);
};

class DLinkNode : public DCrawlNode {
 public:
  DLinkNode() { flags = kNodeNew; }
  int32_t classId() const override { return kClassLinkNode; }
  void exchange(DExchange& ex) override;
  DLinkNode* AsLink() override { return this; }

  int32_t page = -1;  // member 1044; changed through C_ProjectDoc::SetNodePage
  DString ownTitle;   // member 1225, shown when flag 0x1000 is set
  DString comment;    // member 1074
  int32_t category = 0;  // member 1253: the research rule table's category
};

// Research part with store options: researches and the 1205 node.
class DResearchBase : public DCrawlNode {
 public:
  DResearchBase* AsResearchBase() override { return this; }
  // The rule table, null for the 1205 node.
  virtual DRuleTable* Rules() { return nullptr; }
  virtual DServerTable* Servers() { return nullptr; }

  DStoreOptions store;
  ResearchIndex index;  // its page nodes, kept by the project
};

class DResearch : public DResearchBase {
 public:
  DResearch() { remainingDepth = 1; }
  int32_t classId() const override { return kClassResearch; }
  void exchange(DExchange& ex) override;
  DRuleTable* Rules() override { return &rules; }
  DServerTable* Servers() override { return &servers; }

  DString name = DString("New Project");  // member 1037
  DString text;                           // member 1035
  DString startUrl;                       // member 1036
  DString description;                    // member 1074
  DRuleTable rules;
  DServerTable servers;
};

// The project's node for pages that belong to no research.
class DPagesNode : public DResearchBase {
 public:
  int32_t classId() const override { return kClassPagesNode; }
  void exchange(DExchange& ex) override;

  bool switch1216 = false;
};
