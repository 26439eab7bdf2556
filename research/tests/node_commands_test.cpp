// Model commands of tree nodes: visited marks, notes, marked nodes and the
// availability of node members.
#include "research/node_commands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "research/project_doc.h"

namespace {

// Changes counts the change announcements per node id and records inserted node ids in order.
struct Changes : DProjectEvents {
  void NodeChanged(DProjectNode& node) override { ++changed[node.id]; }
  void NodeInserted(DProjectNode& node) override { inserted.push_back(node.id); }
  std::map<int32_t, int> changed;
  std::vector<int32_t> inserted;
};

// A research with a page node a and below it b (whose page redirects to a
// second page) and c; every page changed.
struct Tree {
  Changes events;
  C_ProjectDoc doc;
  DResearch* research = nullptr;
  DLinkNode *a = nullptr, *b = nullptr, *c = nullptr;
  int32_t pageB = -1, pageB2 = -1;

  // The events and flags are reset at the end of the constructor, so the tests only see what the
  // command under test does.
  Tree() {
    doc.afterLoad(0);
    doc.events = &events;
    research = doc.AddResearch("http://h/");
    a = doc.AddChild(*research, doc.FindOrAdd("http://h/a.htm", 0));
    pageB = doc.FindOrAdd("http://h/b.htm", 0);
    pageB2 = doc.FindOrAdd("http://h/b2.htm", 0);
    // pageB redirects to pageB2, so commands on b reach pageB2 as the final page of the chain.
    EXPECT_TRUE(doc.SetRedirect(pageB, pageB2));
    b = doc.AddChild(*a, pageB);
    c = doc.AddChild(*a, doc.FindOrAdd("http://h/c.htm", 0));
    // kPageContent is set only to check that other page flags survive the commands.
    for (int32_t p : {a->page, pageB, pageB2, c->page}) doc.pages.Page(p)->flags |= kPageChanged | kPageContent;
    events.changed.clear();
    doc.modified = false;
  }
};

TEST(NodeCommands, MarkVisitedSetsVisitedClearsNewAndChanged) {
  Tree t;
  t.b->flags |= kNodeVisited;  // already visited: left alone, its page too
  // The count is the nodes newly marked: a and c, since b was already visited; only those two are
  // announced and lose kNodeNew, and b's chain keeps kPageChanged.
  EXPECT_EQ(MarkVisited(t.doc, *t.research), 2u);
  for (DLinkNode* n : {t.a, t.b, t.c}) EXPECT_TRUE(n->Has(kNodeVisited)) << n->id;
  EXPECT_FALSE(t.a->Has(kNodeNew));
  EXPECT_TRUE(t.b->Has(kNodeNew)) << "b was not changed";
  EXPECT_FALSE(t.c->Has(kNodeNew));
  EXPECT_FALSE(t.doc.pages.Page(t.a->page)->flags & kPageChanged);
  EXPECT_TRUE(t.doc.pages.Page(t.pageB2)->flags & kPageChanged);
  EXPECT_TRUE(t.doc.pages.Page(t.a->page)->flags & kPageContent) << "other page flags stay";
  EXPECT_EQ(t.events.changed, (std::map<int32_t, int>{{t.a->id, 1}, {t.c->id, 1}}));
  EXPECT_TRUE(t.doc.modified);

  // All visited: nothing changes, nothing is announced.
  t.events.changed.clear();
  t.doc.modified = false;
  // A second call finds every node visited, returns 0 and leaves modified false.
  EXPECT_EQ(MarkVisited(t.doc, *t.research), 0u);
  EXPECT_TRUE(t.events.changed.empty());
  EXPECT_FALSE(t.doc.modified);

  // Not visited afterwards clears every page node below.
  EXPECT_EQ(MarkNotVisited(t.doc, *t.research), 3u);
  for (DLinkNode* n : {t.a, t.b, t.c}) EXPECT_FALSE(n->Has(kNodeVisited)) << n->id;
  EXPECT_EQ(t.events.changed.size(), 3u);
  EXPECT_EQ(MarkNotVisited(t.doc, *t.research), 0u);
}

TEST(NodeCommands, MarkVisitedOnOneNodeTakesItsSubtreeOnly) {
  Tree t;
  // Marking b alone counts 1, clears kNodeNew on b and kPageChanged on pageB and on pageB2, and
  // leaves its parent and sibling untouched.
  EXPECT_EQ(MarkVisited(t.doc, *t.b), 1u);
  EXPECT_TRUE(t.b->Has(kNodeVisited));
  EXPECT_FALSE(t.b->Has(kNodeNew));
  EXPECT_FALSE(t.doc.pages.Page(t.pageB)->flags & kPageChanged);
  EXPECT_FALSE(t.doc.pages.Page(t.pageB2)->flags & kPageChanged) << "the final page of the chain";
  EXPECT_FALSE(t.a->Has(kNodeVisited));
  EXPECT_FALSE(t.c->Has(kNodeVisited));
  // A node with no page nodes below changes nothing.
  EXPECT_EQ(MarkVisited(t.doc, *t.doc.PagesNode()), 0u);
}

TEST(NodeCommands, NoteNodes) {
  Tree t;
  // AddNoteNode appends the note as the last child of the given node, gives it a nonzero id that
  // NodeById finds, announces the insertion and sets modified.
  DNoteNode* note = AddNoteNode(t.doc, *t.a);
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->parent, t.a);
  EXPECT_EQ(t.a->children.back().get(), note);
  EXPECT_NE(note->id, 0);
  EXPECT_EQ(t.doc.NodeById(note->id), note);
  EXPECT_EQ(t.events.inserted.back(), note->id);
  EXPECT_TRUE(t.doc.modified);
  note->name = DString("Notiz");
  note->text = DString("Text");
  // The view address joins "about: ", the name, "<br>" and the text.
  EXPECT_EQ(NoteViewAddress(*note), "about: Notiz<br>Text");
  // A note below the root and below another note.
  EXPECT_EQ(AddNoteNode(t.doc, t.doc.Root())->parent, &t.doc.Root());
  // Notes can also be added below the root and below another note.
  EXPECT_EQ(AddNoteNode(t.doc, *note)->parent, note);
}

TEST(NodeCommands, TwoMarkedNodes) {
  Tree t;
  // MarkedNodes holds a first and a second mark and looks each up through the document, so a node
  // that leaves the tree reads as null.
  MarkedNodes marked;
  DResearch* second = t.doc.AddResearch("http://k/");
  t.events.changed.clear();
  // Mark refuses a page node and any command other than kCmdMarkFirst or kCmdMarkSecond; each
  // refusal returns false and announces nothing.
  EXPECT_FALSE(marked.Mark(t.doc, *t.a, kCmdMarkFirst)) << "a page node is not marked";
  EXPECT_FALSE(marked.Mark(t.doc, *t.research, 1054)) << "another command";
  EXPECT_EQ(marked.First(t.doc), nullptr);
  EXPECT_TRUE(t.events.changed.empty());

  EXPECT_TRUE(marked.Mark(t.doc, *t.research, kCmdMarkFirst));
  // The node for outside pages can carry the second mark.
  EXPECT_TRUE(marked.Mark(t.doc, *t.doc.PagesNode(), kCmdMarkSecond));
  EXPECT_EQ(marked.First(t.doc), t.research);
  EXPECT_EQ(marked.Second(t.doc), t.doc.PagesNode());
  // Replacing the first announces the old and the new one.
  t.events.changed.clear();
  EXPECT_TRUE(marked.Mark(t.doc, *second, kCmdMarkFirst));
  EXPECT_EQ(t.events.changed, (std::map<int32_t, int>{{t.research->id, 1}, {second->id, 1}}));
  EXPECT_EQ(marked.First(t.doc), second);
  // A marked node that leaves the tree is no longer marked.
  ASSERT_TRUE(t.doc.DeleteNode(second));
  EXPECT_EQ(marked.First(t.doc), nullptr);
  // Deleting the first marked node leaves the second mark unchanged.
  EXPECT_EQ(marked.Second(t.doc), t.doc.PagesNode());
}

// Remaining depth needs kNodeDepthLimit, following other servers needs kNodeFollow, and the member
// for available other servers needs both kNodeFollow and kNodeFollowOther. The member 1225,
// outside those three, is available with no flags set.
TEST(NodeCommands, MemberAvailability) {
  const struct {
    uint32_t flags;
    int32_t member;
    bool available;
  } cases[] = {
      {0, kMemberRemainingDepth, false},
      {kNodeDepthLimit, kMemberRemainingDepth, true},
      {0, kMemberFollowOtherServers, false},
      {kNodeFollow, kMemberFollowOtherServers, true},
      {kNodeFollowOther, kMemberFollowOtherServers, false},
      {kNodeFollow, kMemberAvailableOtherServers, false},
      {kNodeFollowOther, kMemberAvailableOtherServers, false},
      {kNodeFollow | kNodeFollowOther, kMemberAvailableOtherServers, true},
      {0, 1225, true},
  };
  for (const auto& c : cases) {
    // A fresh node per case, so only that case's flags are set.
    DLinkNode n;
    n.flags = c.flags;
    EXPECT_EQ(NodeMemberAvailable(n, c.member), c.available) << "flags " << c.flags << " member " << c.member;
  }
}

TEST(NodeCommands, RunNeedsAResearch) {
  C_ProjectDoc doc;
  doc.afterLoad(0);
  // Right after afterLoad the tree holds only the node for outside pages, so a run is refused; an
  // empty folder does not change that.
  EXPECT_EQ(RunRefusal(doc), kMsgRunWithoutResearch) << "only the node for outside pages";
  DFolderNode* folder = doc.MakeNode<DFolderNode>(doc.Root());
  EXPECT_EQ(RunRefusal(doc), kMsgRunWithoutResearch);
  doc.InsertNode(*folder, std::make_unique<DResearch>());
  // RunRefusal returns 0 once a research exists, even one nested inside a folder.
  EXPECT_EQ(RunRefusal(doc), 0) << "a research inside a folder";
}

}  // namespace
