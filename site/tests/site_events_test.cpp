#include "site/site_events.h"

#include <string>
#include <vector>

#include "site/page_state.h"
#include "site/tests/site_fixture.h"

namespace {

class Views : public DProjectEvents {
 public:
  void NodeInserted(DProjectNode& n) override { seen.push_back("inserted " + std::to_string(n.id)); }
  void NodeChanged(DProjectNode& n) override { seen.push_back("changed " + std::to_string(n.id)); }
  void NodeRemoving(DProjectNode& n) override { seen.push_back("removing " + std::to_string(n.id)); }
  void WriteSubstitute(C_ProjectDoc&, int32_t page, DLinkNode*) override {
    seen.push_back("substitute " + std::to_string(page));
  }
  std::vector<std::string> seen;
};

class SiteEventsTest : public SiteFixture {
 protected:
  ~SiteEventsTest() override { doc.events = original; }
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
  EXPECT_NE(Read("http/www.example.com/docs/a.htm").find("#" + std::to_string(n->id) + "\""), std::string::npos);

  // A second node for the page finds the file and writes nothing.
  WriteFile("http/www.example.com/docs/a.htm", "stored");
  doc.AddChild(*n, page);
  EXPECT_EQ(Read("http/www.example.com/docs/a.htm"), "stored");

  const int32_t id = n->id;
  doc.DeleteNode(n);
  EXPECT_EQ(views.seen, (std::vector<std::string>{"inserted " + std::to_string(r->id),
                                                  "inserted " + std::to_string(id),
                                                  "substitute " + std::to_string(page),
                                                  "inserted " + std::to_string(id + 1),
                                                  "removing " + std::to_string(id)}));
}

TEST_F(SiteEventsTest, NoSubstituteWhenTheResearchWritesNoPlaceholders) {
  SiteProjectEvents events(nullptr, res, messages);
  doc.events = &events;
  DResearch* r = doc.AddResearch("http://www.example.com/");
  r->store.writePlaceholders = false;
  int32_t page = doc.FindOrAdd("http://www.example.com/docs/a.htm", 0);
  doc.AddChild(*r, page);
  EXPECT_FALSE(Exists("http"));
}

}  // namespace
