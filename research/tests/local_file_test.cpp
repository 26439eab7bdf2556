// Local file names, shown addresses and the server table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "research/project_doc.h"
#include "storage/dexchange.h"

namespace {

class TempFolder {
 public:
  // mkdtemp replaces the X's with a unique name and creates the folder; path_ keeps the name it
  // returns.
  TempFolder() {
    char tmpl[] = "/tmp/orvalis-research-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  // The whole folder is removed through the shell; the single quotes keep the path one argument.
  ~TempFolder() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

TEST(LocalFile, NameAppendsIndexForAnExistingDirectory) {
  TempFolder tmp;
  C_ProjectDoc doc;
  // LocalFileName builds names below the project folder of proj.orx, with scheme, host and path as
  // folders joined by backslashes.
  doc.SetPath(tmp.path() + "/proj.orx");
  int32_t page = doc.FindOrAdd("http://host/dir/page.htm", 0);
  int32_t dir = doc.FindOrAdd("http://host/dir/", 0);
  std::string folder = doc.ProjectFolder().str();
  EXPECT_EQ(doc.LocalFileName(page).str(), folder + "http\\host\\dir\\page.htm");
  // An address that ends in a slash names a folder, so its file is _index.htm inside it.
  EXPECT_EQ(doc.LocalFileName(dir).str(), folder + "http\\host\\dir\\_index.htm");
  // A local path that names an existing directory gets "_index.htm".
  ASSERT_EQ(mkdir((tmp.path() + "/http").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((tmp.path() + "/http/host").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((tmp.path() + "/http/host/dir").c_str(), 0755), 0);
  // The last mkdir makes a directory named like the page's file; LocalFileName then finds it on
  // disk and puts the page inside it as _index.htm.
  ASSERT_EQ(mkdir((tmp.path() + "/http/host/dir/page.htm").c_str(), 0755), 0);
  EXPECT_EQ(doc.LocalFileName(page).str(), folder + "http\\host\\dir\\page.htm\\_index.htm");
  // A negative row gives an empty name.
  EXPECT_EQ(doc.LocalFileName(-1).str(), "");
}

TEST(LocalFile, AddressForView) {
  C_ProjectDoc doc;
  doc.SetPath("/p/proj.orx");
  int32_t page = doc.FindOrAdd("http://host/a.htm#x", 0);
  // Online view drops the fragment; local view gives the file below /p, written with backslashes.
  EXPECT_EQ(doc.AddressForView(page, false).str(), "http://host/a.htm");
  EXPECT_EQ(doc.AddressForView(page, true).str(), "\\p\\http\\host\\a.htm");
}

TEST(LocalFile, NewChildOfAStoredPageAsksForNoSubstitute) {
  struct Counter : DProjectEvents {
    // Counter counts the substitute pages the document asks its events to write.
    void WriteSubstitute(C_ProjectDoc&, int32_t, DLinkNode*) override { ++count; }
    int count = 0;
  } events;
  TempFolder tmp;
  C_ProjectDoc doc;
  doc.events = &events;
  doc.afterLoad(0);
  doc.SetPath(tmp.path() + "/proj.orx");
  DResearch* r = doc.AddResearch();
  int32_t page = doc.FindOrAdd("http://host/a.htm", 0);
  r->AddChild(page);
  // The page has no local file yet, so adding its node asks for one substitute.
  EXPECT_EQ(events.count, 1);
  // This creates the file at the path LocalFileName gives for the page, http/host/a.htm below the
  // project folder.
  std::system(("mkdir -p '" + tmp.path() + "/http/host' && touch '" + tmp.path() + "/http/host/a.htm'").c_str());
  r->AddChild(page);
  EXPECT_EQ(events.count, 1) << "the page has its local file";
}

TEST(ServerTable, FirstRowThatBeginsTheKey) {
  DServerTable t;
  // Keys are matched without case, and ModeOf returns the mode of the first added row that begins
  // the key: "host/dir2/" is not begun by "host/dir/" and falls to "HOST/". It returns -1 when no
  // row begins the key, as for "hos", "another/" and "".
  t.Add("host/dir/", 0);
  t.Add("HOST/", 1);
  t.Add("other/", 2);
  const struct {
    const char* key;
    int32_t mode;
  } cases[] = {
      {"host/dir/", 0},   {"Host/DIR/sub/", 0}, {"host/dir2/", 1}, {"host/", 1},
      {"other/x/", 2},    {"another/", -1},     {"hos", -1},       {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(t.ModeOf(c.key), c.mode) << c.key;
}

// Takes the first child out of a node the way a UI walk does, through the
// children's container slot.
class TakeFirstChild : public DExchange {
 public:
  TakeFirstChild() : DExchange(kModeEnumerate) {}
  std::unique_ptr<DObject> taken;

 protected:
  // An empty OnObject keeps the walk from entering nested objects, so only the research's own
  // containers are seen.
  void OnObject(DObject&) override {}  // stay out of nested objects
  void OnContainer(DContainerSlot& slot) override {
    // Only the first slot whose first element is a project node gives it up; once taken is set,
    // later slots are left alone.
    if (!taken && slot.Size() > 0 && dynamic_cast<DProjectNode*>(slot.At(0))) taken = slot.Take(0);
  }
};

TEST(LocalFile, TakingANodeThroughTheSlotKeepsTheIndexesInStep) {
  C_ProjectDoc doc;
  doc.afterLoad(0);
  DResearch* r = doc.AddResearch();
  r->store.writePlaceholders = false;
  int32_t a = doc.FindOrAdd("http://h/a.htm", 0);
  int32_t b = doc.FindOrAdd("http://h/b.htm", 0);
  DLinkNode* na = r->AddChild(a);
  DLinkNode* nb = na->AddChild(b);
  int32_t idB = nb->id;
  TakeFirstChild walk;
  // exchange hands each container of r to the walk, which takes na out with nb still below it.
  r->exchange(walk);
  ASSERT_NE(walk.taken, nullptr);
  EXPECT_EQ(walk.taken.get(), na);
  EXPECT_TRUE(r->children.empty());
  // Neither page is found through the research any more, nor nb by its id, so taking na through
  // the slot updated the indexes for its whole subtree.
  EXPECT_EQ(doc.NodeFor(*r, a), nullptr);
  EXPECT_EQ(doc.NodeFor(*r, b), nullptr);
  EXPECT_EQ(doc.NodeById(idB), nullptr);
}

}  // namespace
