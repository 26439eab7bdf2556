/*
 * Tests for the project document model. Most tests build a Project, which hooks a Recorder to the
 * document's events and calls afterLoad(0). They then add researches, add page rows with FindOrAdd
 * and add link nodes with AddChild, and check the results. They cover which flags a child
 * inherits, which category it gets, the per-research page index (NodeFor, NodeWithIdentity)
 * compared against tree walks, node numbering, and how Compact drops and renumbers page rows. The
 * remaining tests check path handling and MayFollowLinks on bare objects.
 */
#include "research/project_doc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Records in call order the ids of inserted and removed nodes and the page numbers for which the
// document asks for a substitute, so tests can check which events fired.
class Recorder : public DProjectEvents {
 public:
  void NodeInserted(DProjectNode& n) override { inserted.push_back(n.id); }
  void NodeRemoving(DProjectNode& n) override { removing.push_back(n.id); }
  // Every substitute request must come with the node it is for; a null node fails the test here.
  void WriteSubstitute(C_ProjectDoc&, int32_t page, DLinkNode* node) override {
    substitutes.push_back(page);
    EXPECT_NE(node, nullptr);
  }
  std::vector<int32_t> inserted, removing, substitutes;
};

// A new project as the document factory makes it.
struct Project {
  // Events are attached before afterLoad(0), so any node the document inserts from here on is
  // reported to the Recorder.
  Project() {
    doc.events = &events;
    doc.afterLoad(0);
  }
  C_ProjectDoc doc;
  Recorder events;
};

// A fresh document has run number 1, a zero query counter, both switches on, both modes at 0, and
// a root whose only child is the pages node.
TEST(ProjectDoc, NewDocument) {
  Project p;
  EXPECT_EQ(p.doc.runNumber, 1);
  EXPECT_EQ(p.doc.pages.QueryCounter(), 0);
  EXPECT_TRUE(p.doc.updateMapPages);
  EXPECT_TRUE(p.doc.browsedByBanner);
  EXPECT_EQ(p.doc.linkMode, 0);
  EXPECT_EQ(p.doc.folderMode, 0);
  ASSERT_NE(p.doc.PagesNode(), nullptr);
  EXPECT_EQ(p.doc.PagesNode()->parent, &p.doc.Root());
  EXPECT_EQ(p.doc.Root().children.size(), 1u);
}

// AddResearch gives a research named "New Project" with depth 1, pages and placeholders stored,
// and nine default rule rows. It is registered both in Researches() and in NodeById.
TEST(ProjectDoc, NewResearchDefaults) {
  Project p;
  DResearch* r = p.doc.AddResearch("http://host/");
  EXPECT_EQ(r->name.str(), "New Project");
  EXPECT_EQ(r->remainingDepth, 1);
  EXPECT_TRUE(r->store.storePages);
  EXPECT_TRUE(r->store.writePlaceholders);
  EXPECT_EQ(r->rules.rows.Size(), 9u);
  EXPECT_EQ(r->Research(), r);
  EXPECT_EQ(p.doc.Researches(), std::vector<DResearch*>{r});
  EXPECT_EQ(p.doc.NodeById(r->id), r);
  DNoteNode note;
  // A default note name starts with two spaces.
  EXPECT_EQ(note.name.str(), "  Info");
}

// Only a trailing ".orx" is removed: "my.site.orx" gives "my.site", while "report" has no such
// extension and gets a trailing underscore. Both kinds of separator become backslashes, and the
// folder always ends with one.
TEST(ProjectDoc, ShortNameAndFolder) {
  const struct {
    const char* path;
    const char* shortName;
    const char* folder;
  } cases[] = {
      {"/home/u/report", "report_", "\\home\\u\\"},
      {"/home/u/my.site.orx", "my.site", "\\home\\u\\"},
      {"C:\\data\\p.orx", "p", "C:\\data\\"},
      {"C:/data/x/p.orx", "p", "C:\\data\\x\\"},
  };
  for (const auto& c : cases) {
    C_ProjectDoc doc;
    doc.SetPath(c.path);
    EXPECT_EQ(doc.ShortName().str(), c.shortName) << c.path;
    EXPECT_EQ(doc.ProjectFolder().str(), c.folder) << c.path;
  }
  // Without a path the folder is empty. With folderMode 1 the folder comes from folderText
  // instead, normalised the same way.
  C_ProjectDoc doc;
  EXPECT_EQ(doc.ProjectFolder().str(), "");
  doc.folderMode = 1;
  doc.folderText = DString("D:/mirror/site");
  EXPECT_EQ(doc.ProjectFolder().str(), "D:\\mirror\\site\\");
}

// A child inherits only follow, update, depth limit, follow-other and available-other from its
// parent, and kNodeNew is always set. The all-ones row shows that this mask is the whole rule.
TEST(ProjectDoc, AddChildFlagsAndFields) {
  const struct {
    uint32_t parentFlags;
    uint32_t childFlags;
  } cases[] = {
      {0, kNodeNew},
      {kNodeFollow, kNodeNew | kNodeFollow},
      {kNodeUpdate | kNodeDepthLimit, kNodeNew | kNodeUpdate | kNodeDepthLimit},
      {kNodeFollowOther | kNodeAvailableOther, kNodeNew | kNodeFollowOther | kNodeAvailableOther},
      // Not inherited: excluded, visited, queued, continue, other server, own title.
      {kNodeExcluded | kNodeVisited | kNodeQueued | kNodeContinue | kNodeOtherServer | kNodeOwnTitle |
           kNodeFlag01,
       kNodeNew},
      {0xFFFFFFFF, kNodeNew | kNodeFollow | kNodeUpdate | kNodeDepthLimit | kNodeFollowOther |
                       kNodeAvailableOther},
  };
  for (const auto& c : cases) {
    Project p;
    DResearch* r = p.doc.AddResearch();
    // With placeholders off, AddChild makes no substitute request, so only the insert event is
    // left to check.
    r->store.writePlaceholders = false;
    r->flags = c.parentFlags;
    r->runStamp = 7;
    r->remainingDepth = 3;
    int32_t page = p.doc.FindOrAdd("http://h/a.gif", 0);
    DLinkNode* n = r->AddChild(page);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->flags, c.childFlags) << std::hex << c.parentFlags;
    EXPECT_EQ(n->runStamp, 7);
    // The child copies the run stamp and gets one less depth (3 gives 2). The default rule table
    // puts ".gif" in category 2.
    EXPECT_EQ(n->remainingDepth, 2);
    EXPECT_EQ(n->page, page);
    EXPECT_EQ(n->category, 2);
    EXPECT_EQ(n->parent, r);
    EXPECT_EQ(r->children.back().get(), n);
    EXPECT_EQ(p.events.inserted.back(), n->id);
  }
}

// The node's category comes from the research's rule table, so "dat" maps to the user row's 11.
// The page row's category comes from the extension alone. For "x.htm?q=1" the rule table sees the
// query and gives 0, while the row still gets 1.
TEST(ProjectDoc, AddChildTakesTheRuleTableCategoryAndAsksForASubstitute) {
  Project p;
  // Gives the document a project folder; the directory is not expected to exist.
  p.doc.SetPath("/nonexistent-orvalis-dir/p.orx");
  DResearch* r = p.doc.AddResearch();
  auto* user = r->rules.rows.Add(std::make_unique<DCategoryRow>("Eigene", 11));
  user->AddExtension("dat");
  int32_t a = p.doc.FindOrAdd("http://h/x.dat", 0);
  int32_t b = p.doc.FindOrAdd("http://h/x.htm?q=1", 0);
  DLinkNode* na = r->AddChild(a);
  DLinkNode* nb = na->AddChild(b);
  EXPECT_EQ(na->category, 11);
  EXPECT_EQ(p.doc.pages.Page(b)->category, 1) << "the page row goes by the extension";
  EXPECT_EQ(nb->category, 0) << "the rule table sees the query and matches nothing";
  // With pages stored and placeholders on, each AddChild asks for a substitute, in insertion
  // order.
  EXPECT_EQ(p.events.substitutes, (std::vector<int32_t>{a, b}));
  r->store.storePages = false;  // placeholders only while pages are stored
  r->AddChild(a);
  EXPECT_EQ(p.events.substitutes.size(), 2u);
}

// kNodeFollow is required. Depth matters only under kNodeDepthLimit, where it must be above 0:
// depth 1 may follow, but 0 and -1 may not.
TEST(ProjectDoc, MayFollowLinks) {
  const struct {
    uint32_t flags;
    int32_t depth;
    bool may;
  } cases[] = {
      {0, 5, false},
      {kNodeFollow, 0, true},
      {kNodeFollow, -3, true},
      {kNodeFollow | kNodeDepthLimit, 1, true},
      {kNodeFollow | kNodeDepthLimit, 0, false},
      {kNodeFollow | kNodeDepthLimit, -1, false},
      {kNodeDepthLimit, 4, false},
  };
  for (const auto& c : cases) {
    DLinkNode n;
    n.flags = c.flags;
    n.remainingDepth = c.depth;
    EXPECT_EQ(n.MayFollowLinks(), c.may) << std::hex << c.flags << " depth " << std::dec << c.depth;
  }
}

// FindPage follows a chain of redirects, so c, reached by a→b→c, finds the node for a. FinalPage
// gives the end of the chain.
TEST(ProjectDoc, FindPageThroughRedirectChains) {
  Project p;
  DResearch* r = p.doc.AddResearch();
  r->store.writePlaceholders = false;
  int32_t a = p.doc.FindOrAdd("http://h/a.htm", 0);
  int32_t b = p.doc.FindOrAdd("http://h/b.htm", 0);
  int32_t c = p.doc.FindOrAdd("http://h/c.htm", 0);
  int32_t d = p.doc.FindOrAdd("http://h/d.htm", 0);
  DLinkNode* na = r->AddChild(a);
  // Page d appears twice: nd under na comes first in the walk and nd2 directly under r comes after
  // it.
  DLinkNode* nd = na->AddChild(d);
  DLinkNode* nd2 = r->AddChild(d);
  ASSERT_TRUE(p.doc.SetRedirect(a, b));
  ASSERT_TRUE(p.doc.SetRedirect(b, c));
  EXPECT_EQ(r->FindPage(a), na);
  EXPECT_EQ(r->FindPage(c), na) << "a -> b -> c";
  EXPECT_EQ(r->FindPage(d), nd);
  // With a start node, the walk resumes after it, so nd gives nd2. Searched only under na, nothing
  // follows nd, so the result is null.
  EXPECT_EQ(r->FindPage(d, nd), nd2) << "the search starts after the start node";
  EXPECT_EQ(na->FindPage(d, nd), nullptr);
  EXPECT_EQ(p.doc.FinalPage(a), c);
  // The index gives the same answers.
  EXPECT_EQ(p.doc.NodeFor(*r, c), na);
  EXPECT_EQ(p.doc.NodeFor(*r, d), nd);
  EXPECT_EQ(p.doc.NodeFor(*r, p.doc.FindOrAdd("http://h/none.htm", 0)), nullptr);
}

// Checks the research's index against a walk of its tree for every page.
void ExpectIndexMatchesTree(C_ProjectDoc& doc, DResearchBase& r, const char* where) {
  // Only presence is compared, page by page, over every row in the document.
  for (int32_t page = 0; page < int32_t(doc.pages.Size()); ++page) {
    DLinkNode* walked = r.FindPage(page);
    DLinkNode* indexed = doc.NodeFor(r, page);
    EXPECT_EQ(walked != nullptr, indexed != nullptr) << where << ": page " << page;
  }
}

// Checks that the per-research index stays equal to a tree walk through inserts, redirects,
// identity changes, page changes, merges and deletions.
TEST(ProjectDoc, IndexesFollowAddDeleteMergeAndRedirects) {
  Project p;
  DResearch* r = p.doc.AddResearch();
  DResearch* other = p.doc.AddResearch();
  r->store.writePlaceholders = other->store.writePlaceholders = false;
  std::vector<int32_t> pg;
  for (int i = 0; i < 8; ++i) pg.push_back(p.doc.FindOrAdd("http://h/" + std::to_string(i) + ".htm", 0));
  DLinkNode* n0 = r->AddChild(pg[0]);
  DLinkNode* n1 = n0->AddChild(pg[1]);
  DLinkNode* n2 = n1->AddChild(pg[2]);
  DLinkNode* n3 = r->AddChild(pg[3]);
  other->AddChild(pg[4]);
  ExpectIndexMatchesTree(p.doc, *r, "after adding");
  // Each research has its own index, so r does not see other's node for pg[4].
  EXPECT_EQ(p.doc.NodeFor(*r, pg[4]), nullptr) << "another research's node";
  EXPECT_EQ(p.doc.NodeFor(*other, pg[4])->page, pg[4]);

  // A redirect made after the nodes exist.
  ASSERT_TRUE(p.doc.SetRedirect(pg[3], pg[5]));
  ASSERT_TRUE(p.doc.SetRedirect(pg[5], pg[6]));
  EXPECT_EQ(p.doc.NodeFor(*r, pg[6]), n3);
  ExpectIndexMatchesTree(p.doc, *r, "after redirects");
  ASSERT_TRUE(p.doc.SetRedirect(pg[5], pg[7]));
  EXPECT_EQ(p.doc.NodeFor(*r, pg[6]), nullptr);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[7]), n3);
  ExpectIndexMatchesTree(p.doc, *r, "after a changed redirect");

  // Content identity: the first node whose page has this size and checksum.
  p.doc.SetPageIdentity(pg[2], 100, 9);
  p.doc.SetPageIdentity(pg[1], 100, 9);
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, 100, 9), n1) << "the earlier node";
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, 100, 8), nullptr);
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, -1, 0), nullptr) << "no size never matches";
  p.doc.SetPageIdentity(pg[1], 101, 9);
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, 100, 9), n2);
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, 101, 9), n1);

  // A node that comes to stand for another page.
  p.doc.SetNodePage(*n3, pg[0]);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[7]), nullptr);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[0]), n0);
  p.doc.SetNodePage(*n3, pg[3]);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[7]), n3);

  // Merging n2 into n0 removes n2.
  int32_t n2id = n2->id;
  // MergeNode returns the page of the node that survives. It removes n2, fires NodeRemoving, and
  // clears n2's page and identity entries.
  EXPECT_EQ(p.doc.MergeNode(n2, n0), pg[0]);
  EXPECT_EQ(p.doc.NodeById(n2id), nullptr);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[2]), nullptr);
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, 100, 9), nullptr);
  EXPECT_EQ(p.events.removing.back(), n2id);
  ExpectIndexMatchesTree(p.doc, *r, "after merging");

  // Deleting a subtree takes all its nodes out.
  int32_t n1id = n1->id;
  // Deleting n0 removes its whole subtree from the id and page indexes and leaves n3 alone. The
  // root itself cannot be deleted.
  ASSERT_TRUE(p.doc.DeleteNode(n0));
  EXPECT_EQ(p.doc.NodeById(n1id), nullptr);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[0]), nullptr);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[1]), nullptr);
  EXPECT_EQ(p.doc.NodeWithIdentity(*r, 101, 9), nullptr);
  EXPECT_EQ(p.doc.NodeFor(*r, pg[3]), n3);
  ExpectIndexMatchesTree(p.doc, *r, "after deleting");
  EXPECT_FALSE(p.doc.DeleteNode(&p.doc.Root()));

  // Deleting a research forgets its index.
  EXPECT_TRUE(p.doc.DeleteNode(other));
  // The deleted research's index must already be dropped, because this identity change on its page
  // would otherwise reach it.
  p.doc.SetPageIdentity(pg[4], 5, 5);  // must not reach the deleted research
  EXPECT_EQ(p.doc.Researches(), std::vector<DResearch*>{r});
}

// Fifty siblings all get distinct numbers, each with its own NodeById entry.
TEST(ProjectDoc, NodeNumbersStayUnique) {
  Project p;
  DResearch* r = p.doc.AddResearch();
  r->store.writePlaceholders = false;
  int32_t page = p.doc.FindOrAdd("http://h/", 0);
  std::set<int32_t> ids{p.doc.Root().id, p.doc.PagesNode()->id, r->id};
  for (int i = 0; i < 50; ++i) {
    DLinkNode* n = r->AddChild(page);
    EXPECT_TRUE(ids.insert(n->id).second) << n->id;
    EXPECT_EQ(p.doc.NodeById(n->id), n);
  }
  // A subtree moved elsewhere keeps its numbers.
  DLinkNode* moved = static_cast<DLinkNode*>(r->children[3].get());
  int32_t id = moved->id;
  // DetachNode hands ownership back. InsertNode under r2 keeps the number and registers the node
  // in r2's page index.
  std::unique_ptr<DProjectNode> taken = p.doc.DetachNode(moved);
  DResearch* r2 = p.doc.AddResearch();
  p.doc.InsertNode(*r2, std::move(taken));
  EXPECT_EQ(moved->id, id);
  EXPECT_EQ(p.doc.NodeById(id), moved);
  EXPECT_EQ(p.doc.NodeFor(*r2, page), moved);
  // A node that brings a number already in use gets a new one.
  auto clash = std::make_unique<DLinkNode>();
  clash->id = r->id;
  // A number that is already in use is replaced, and the node that holds it stays registered.
  DProjectNode* c = p.doc.InsertNode(*r2, std::move(clash));
  EXPECT_NE(c->id, r->id);
  EXPECT_EQ(p.doc.NodeById(r->id), r);
}

// Compact keeps rows reached from nodes, through redirects, and through links of kept pages. It
// returns the number of rows it dropped and renumbers every reference.
TEST(ProjectDoc, CompactDropsUnreachedRows) {
  Project p;
  DResearch* r = p.doc.AddResearch();
  r->store.writePlaceholders = false;
  int32_t unused = p.doc.FindOrAdd("http://h/unused.htm", 0);
  int32_t start = p.doc.FindOrAdd("http://h/start.htm", 0);
  int32_t target = p.doc.FindOrAdd("http://h/target.htm", 0);
  int32_t linked = p.doc.FindOrAdd("http://h/linked.htm", 0);
  int32_t linkedTarget = p.doc.FindOrAdd("http://h/linked2.htm", 0);
  int32_t far = p.doc.FindOrAdd("http://h/far.htm", 0);
  ASSERT_TRUE(p.doc.SetRedirect(start, target));
  ASSERT_TRUE(p.doc.SetRedirect(linked, linkedTarget));
  DPage* t = p.doc.pages.Page(target);
  t->content = std::make_unique<DPageContent>();
  t->content->links.Add(std::make_unique<DLinkEntry>(linked, LinkType::Hyperlink));
  DPage* l = p.doc.pages.Page(linked);
  l->content = std::make_unique<DPageContent>();
  l->content->links.Add(std::make_unique<DLinkEntry>(far, LinkType::Hyperlink));
  // Trace: start (node) → target (redirect) → linked (hyperlink in target). Linked is reached only
  // as a link, so its own redirect and content are dropped. That leaves linked2 and far unreached,
  // and with unused they make 3.
  DLinkNode* n = r->AddChild(start);
  (void)unused;

  EXPECT_EQ(p.doc.Compact(), 3u);  // unused, linked2 (only behind a dropped redirect), far
  ASSERT_EQ(p.doc.pages.Size(), 3u);
  int32_t s2 = p.doc.Find("http://h/start.htm");
  int32_t t2 = p.doc.Find("http://h/target.htm");
  int32_t l2 = p.doc.Find("http://h/linked.htm");
  EXPECT_EQ(n->page, s2);
  EXPECT_EQ(p.doc.FinalPage(s2), t2);
  ASSERT_NE(p.doc.pages.Page(t2)->content, nullptr);
  EXPECT_EQ(p.doc.pages.Page(t2)->content->links[0]->page, l2);
  // A page reached only through a hyperlink keeps its row but loses its content and redirect.
  EXPECT_EQ(p.doc.pages.Page(l2)->content, nullptr) << "reached only as a link";
  EXPECT_EQ(p.doc.pages.Page(l2)->redirect, -1);
  EXPECT_EQ(p.doc.NodeFor(*r, t2), n);
}

// Embedded links keep the loaded file's content, so a.css and b.css keep their links. The walk
// must also end on the import cycle a.css → b.css → a.css.
TEST(ProjectDoc, CompactKeepsStyleSheetsWithTheFilesTheyLoad) {
  Project p;
  DResearch* r = p.doc.AddResearch();
  const int32_t page = p.doc.FindOrAdd("http://h/page.htm", 0);
  const int32_t sheet = p.doc.FindOrAdd("http://h/a.css", 0);
  const int32_t imported = p.doc.FindOrAdd("http://h/b.css", 0);
  const int32_t bg = p.doc.FindOrAdd("http://h/bg.png", 0);
  // Replaces the content of `from` with embedded links to each page in `to`.
  auto links = [&](int32_t from, std::vector<int32_t> to) {
    DPage* f = p.doc.pages.Page(from);
    f->content = std::make_unique<DPageContent>();
    for (int32_t t : to) f->content->links.Add(std::make_unique<DLinkEntry>(t, LinkType::Embedded));
  };
  links(page, {sheet});
  links(sheet, {imported});
  links(imported, {sheet, bg});  // an import cycle
  r->AddChild(page);
  // Every row is reached, bg.png only through b.css, so nothing is dropped.
  EXPECT_EQ(p.doc.Compact(), 0u);
  const DPage* s2 = p.doc.pages.Page(p.doc.Find("http://h/a.css"));
  const DPage* i2 = p.doc.pages.Page(p.doc.Find("http://h/b.css"));
  ASSERT_TRUE(s2 && i2);
  EXPECT_NE(s2->content, nullptr);
  ASSERT_NE(i2->content, nullptr);
  EXPECT_EQ(i2->content->links[1]->page, p.doc.Find("http://h/bg.png"));
}

}  // namespace
