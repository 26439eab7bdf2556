/*
 * Applies the project tree's commands that change only the model. The visited marks walk a subtree
 * with an explicit stack, change the flags of each page node and announce it through the
 * document's events. The marked-node slots hold node ids and look the nodes up again on every
 * read, so a removed node simply reads as null. RunRefusal searches the whole tree for a research.
 * The visit and note commands set the document's modified flag.
 */
#include "research/node_commands.h"

#include <vector>

#include "research/project_doc.h"
#include "research/project_node.h"

namespace {

// Calls f for every page node of the subtree, node included, in tree order.
template <class F>
void ForEachPageNode(DProjectNode& node, F f) {
  // Children are pushed in reverse so the first child is popped first. This gives pre-order: for
  // children A and B the order is the node, then all of A's subtree, then B's.
  std::vector<DProjectNode*> stack{&node};
  while (!stack.empty()) {
    DProjectNode* n = stack.back();
    stack.pop_back();
    // Nodes of other classes are not passed to f but are still descended into.
    if (n->classId() == kClassLinkNode) f(static_cast<DLinkNode&>(*n));
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(it->get());
  }
}

void ClearChanged(C_ProjectDoc& doc, int32_t page) {
  if (DPage* p = doc.pages.Page(page)) p->flags &= ~uint32_t(kPageChanged);
}

bool IsMarkable(const DProjectNode& node) {
  return node.classId() == kClassResearch || node.classId() == kClassPagesNode;
}

}  // namespace

size_t MarkVisited(C_ProjectDoc& doc, DProjectNode& node) {
  size_t changed = 0;
  ForEachPageNode(node, [&](DLinkNode& link) {
    if (link.Has(kNodeVisited)) return;
    // Setting visited also clears the new mark in the same step.
    link.flags = (link.flags | kNodeVisited) & ~uint32_t(kNodeNew);
    ClearChanged(doc, link.page);
    // ClearChanged skips a row the table doesn't return, so a missing page or chain end does no
    // harm.
    ClearChanged(doc, doc.FinalPage(link.page));
    ++changed;
    doc.events->NodeChanged(link);
  });
  if (changed) doc.modified = true;
  return changed;
}

size_t MarkNotVisited(C_ProjectDoc& doc, DProjectNode& node) {
  size_t changed = 0;
  ForEachPageNode(node, [&](DLinkNode& link) {
    if (!link.Has(kNodeVisited)) return;
    link.flags &= ~uint32_t(kNodeVisited);
    ++changed;
    doc.events->NodeChanged(link);
  });
  if (changed) doc.modified = true;
  return changed;
}

DNoteNode* AddNoteNode(C_ProjectDoc& doc, DProjectNode& node) {
  DNoteNode* note = doc.MakeNode<DNoteNode>(node);
  doc.modified = true;
  return note;
}

DString NoteViewAddress(const DNoteNode& note) {
  DString out("about: ");
  out.Append(note.name.view());
  out.Append("<br>");
  out.Append(note.text.view());
  return out;
}

bool MarkedNodes::Mark(C_ProjectDoc& doc, DProjectNode& node, int32_t command) {
  if (!IsMarkable(node) || (command != kCmdMarkFirst && command != kCmdMarkSecond)) return false;
  int32_t& slot = command == kCmdMarkFirst ? first_ : second_;
  // The old node is looked up before the slot changes. It is announced only when it still exists
  // and differs, so marking the same node twice announces it once.
  DProjectNode* old = slot != 0 ? doc.NodeById(slot) : nullptr;
  slot = node.id;
  if (old && old != &node) doc.events->NodeChanged(*old);
  doc.events->NodeChanged(node);
  return true;
}

DProjectNode* MarkedNodes::First(const C_ProjectDoc& doc) const {
  DProjectNode* n = first_ != 0 ? doc.NodeById(first_) : nullptr;
  // The stored id may now name a node of another class or no node; both give null.
  return n && IsMarkable(*n) ? n : nullptr;
}

DProjectNode* MarkedNodes::Second(const C_ProjectDoc& doc) const {
  DProjectNode* n = second_ != 0 ? doc.NodeById(second_) : nullptr;
  return n && IsMarkable(*n) ? n : nullptr;
}

bool NodeMemberAvailable(const DCrawlNode& node, int32_t member) {
  switch (member) {
    case kMemberRemainingDepth:
      return node.Has(kNodeDepthLimit);
    case kMemberFollowOtherServers:
      return node.Has(kNodeFollow);
    case kMemberAvailableOtherServers:
      return node.Has(kNodeFollow) && node.Has(kNodeFollowOther);
    default:
      return true;
  }
}

// The root always holds the node for pages outside any research, so the
// test is for a research anywhere in the tree.
int32_t RunRefusal(C_ProjectDoc& doc) {
  // Depth-first search that stops at the first research found.
  std::vector<const DProjectNode*> stack{&doc.Root()};
  while (!stack.empty()) {
    const DProjectNode* n = stack.back();
    stack.pop_back();
    if (n->classId() == kClassResearch) return 0;
    for (const auto& c : n->children) stack.push_back(c.get());
  }
  return kMsgRunWithoutResearch;
}
