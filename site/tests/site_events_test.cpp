/*
 * Tests that SiteProjectEvents, once installed as the document's event sink, writes a substitute
 * page for a newly added node's page and passes node events on to a view sink. Views records each
 * callback as one text line, so a single expectation can check both the events and their order.
 * The fixture puts the document's earlier sink back on teardown, so the document never keeps a
 * pointer to a sink that lived only inside a test body.
 */
#include "site/site_events.h"

#include <string>
#include <string_view>
#include <vector>

#include "site/page_state.h"
#include "site/tests/site_fixture.h"

namespace {

// head, the number, tail; appended piece by piece (GCC's -Wrestrict takes
// literal + std::string&& for an overlapping copy at -O3).
std::string Numbered(std::string_view head, int32_t n, std::string_view tail = {}) {
  std::string s(head);
  s += std::to_string(n);
  s += tail;
  return s;
}

class Views : public DProjectEvents {
 public:
  void NodeInserted(DProjectNode& n) override { seen.push_back(Numbered("inserted ", n.id)); }
  void NodeChanged(DProjectNode& n) override { seen.push_back(Numbered("changed ", n.id)); }
  void NodeRemoving(DProjectNode& n) override { seen.push_back(Numbered("removing ", n.id)); }
  void WriteSubstitute(C_ProjectDoc&, int32_t page, DLinkNode*) override {
    seen.push_back(Numbered("substitute ", page));
  }
  std::vector<std::string> seen;
};

class SiteEventsTest : public SiteFixture {
 protected:
  ~SiteEventsTest() override { doc.events = original; }
  // Initialized after the SiteFixture base has been built, so it holds the sink the document had
  // once setup finished.
  DProjectEvents* original = doc.events;
};

TEST_F(SiteEventsTest, NewNodeGetsItsSubstitutePage) {
  Views views;
  SiteProjectEvents events(&views, res, messages);
  doc.events = &events;
  DResearch* r = doc.AddResearch("http://www.example.com/");
  int32_t page = doc.FindOrAdd("http://www.example.com/docs/a.htm", 0);
  DLinkNode* n = doc.AddChild(*r, page);
  EXPECT_EQ(ReadPageState(dir + "http/www.example.com/docs/a.htm"), PageState::Substitute);
  // The substitute page refers to the new node by its id, written as "#" + id + a closing quote;
  // for id 7 the search is for #7".
  EXPECT_NE(Read("http/www.example.com/docs/a.htm").find(Numbered("#", n->id, "\"")), std::string::npos);

  // A second node for the page finds the file and writes nothing.
  WriteFile("http/www.example.com/docs/a.htm", "stored");
  doc.AddChild(*n, page);
  EXPECT_EQ(Read("http/www.example.com/docs/a.htm"), "stored");

  const int32_t id = n->id;
  doc.DeleteNode(n);
  // The expected order shows that the substitute is written after its node's insert event and that
  // the second node gets none. Ids are handed out one after another, so the second child is id +
  // 1. Deleting n reports only n's own removing event.
  EXPECT_EQ(views.seen, (std::vector<std::string>{Numbered("inserted ", r->id),
                                                  Numbered("inserted ", id),
                                                  Numbered("substitute ", page),
                                                  Numbered("inserted ", id + 1),
                                                  Numbered("removing ", id)}));
}

TEST_F(SiteEventsTest, NoSubstituteWhenTheResearchWritesNoPlaceholders) {
  // No view sink here; the events object runs on its own.
  SiteProjectEvents events(nullptr, res, messages);
  doc.events = &events;
  DResearch* r = doc.AddResearch("http://www.example.com/");
  r->store.writePlaceholders = false;
  int32_t page = doc.FindOrAdd("http://www.example.com/docs/a.htm", 0);
  doc.AddChild(*r, page);
  // Not even the "http" folder of the page's path is created.
  EXPECT_FALSE(Exists("http"));
}

}  // namespace
