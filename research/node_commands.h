// Commands of the project tree's nodes that only change the model: visited
// marks, note nodes, the two marked nodes, and which node members are
// available. The window calls them for the node a command addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/dstring.h"

class C_ProjectDoc;
class DCrawlNode;
class DNoteNode;
class DProjectNode;

// Command and member ids.
constexpr int32_t kCmdMarkFirst = 1052;
constexpr int32_t kCmdMarkSecond = 1053;
constexpr int32_t kCmdNewNote = 1073;
constexpr int32_t kCmdMarkVisited = 1223;
constexpr int32_t kCmdMarkNotVisited = 1224;
constexpr int32_t kMemberRemainingDepth = 1077;
constexpr int32_t kMemberFollowOtherServers = 1161;
constexpr int32_t kMemberAvailableOtherServers = 1214;

// Message shown instead of a run in a project without a research.
enum NodeCommandMessage : int32_t {
  kMsgRunWithoutResearch = 1040,
};

// Every page node of the subtree (the node itself included) that is not
// visited gets flag 0x08 and loses flag 0x04, and its page (with the final
// page of its redirect chain) loses the changed flag. Each changed node is
// announced to the views; the document is modified when any changed.
// Returns the number of nodes changed.
size_t MarkVisited(C_ProjectDoc& doc, DProjectNode& node);

// Clears flag 0x08 on every page node of the subtree (the node itself
// included) that has it; announced as above. Returns the number changed.
size_t MarkNotVisited(C_ProjectDoc& doc, DProjectNode& node);

// A new note node as the last child of node.
DNoteNode* AddNoteNode(C_ProjectDoc& doc, DProjectNode& node);

// What the browser pane shows for a note: "about: ", its name, "<br>", its text.
DString NoteViewAddress(const DNoteNode& note);

// The two marked nodes of the project tree: researches or the project's
// node for pages outside any research.
class MarkedNodes {
 public:
  // Command 1052 makes node the first, 1053 the second marked node; both
  // the node and the one it replaces are announced to the views. False
  // (nothing changed) for other commands and for other kinds of node.
  bool Mark(C_ProjectDoc& doc, DProjectNode& node, int32_t command);
  // The marked nodes; null when none is marked or it left the tree.
  DProjectNode* First(const C_ProjectDoc& doc) const;
  DProjectNode* Second(const C_ProjectDoc& doc) const;
  void Clear() { first_ = second_ = 0; }

 private:
  int32_t first_ = 0;  // node ids; 0 none
  int32_t second_ = 0;
};

// Availability of node members in property lists and dialogs: the remaining
// depth (1077) only with the depth limit (flag 0x40); following links to
// other servers (1161) only when links are followed (0x10); available pages
// for other servers (1214) only with 0x10 and 0x400 both. Every other
// member is available.
bool NodeMemberAvailable(const DCrawlNode& node, int32_t member);

// 0 when a run may start in the project, else the message to show (a
// project without any research: 1040).
int32_t RunRefusal(C_ProjectDoc& doc);
