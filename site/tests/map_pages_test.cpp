/*
 * Checks the HTML map pages built from a project: one overview page for the project and one page
 * per research, each compared byte for byte with a golden file. The fixture builds a fixed model,
 * and the node ids in that model decide the page file names, so ModelAsTheGoldenFilesExpectIt
 * guards the numbering every other test relies on. The remaining tests cover the counting of page
 * nodes, captions chosen by address kind, the rewrite when a research is added, the switch that
 * turns map updates off, the need for a project folder, and the escaping of text that comes from
 * outside.
 */
#include "site/map_pages.h"

#include <memory>
#include <string>

#include "research/file_category.h"
#include "base/native_path.h"
#include "research/page_content.h"
#include "site/tests/site_fixture.h"

namespace {

// Three researches (one with a tree of pages, an empty one, one that does
// not store pages) with a note between the first two, and a loose page node
// under the project's node for pages outside any research.
class MapPagesTest : public SiteFixture {
 protected:
  // The order of steps matters because nodes get their ids in creation order here: first 3, nodeA
  // 4, nodeB 5, nodeC 6, nodeD 7, the note 8, empty 9, online 10 and nodeE 11. Moving or adding a
  // step shifts the file names p3, p9 and p10 that the golden files expect.
  MapPagesTest() {
    doc.title = DString("Meine Recherchen");
    doc.description = DString("Sammlung zum Wetter");
    first = doc.AddResearch("http://www.example.com/docs/a.htm");
    first->name = DString("Wetter Daten");
    first->description = DString("Messreihen");
    a = doc.FindOrAdd("http://www.example.com/docs/a.htm", 0);
    b = doc.FindOrAdd("http://www.example.com/img/b.gif", 0);
    c = doc.FindOrAdd("http://other.example.org/x/", 0);
    d = doc.FindOrAdd("http://www.example.com/r/old.htm", 0);
    // Only page a gets content, so a caption comes from its content title, while the other pages
    // fall back to an own title or to their address.
    doc.pages.Page(a)->content = std::make_unique<DPageContent>();
    doc.pages.Page(a)->content->title = DString("Start Seite");
    // Makes d redirect to a, and the expectation fails the fixture at once if the document refuses
    // the redirect.
    EXPECT_TRUE(doc.SetRedirect(d, a));
    nodeA = doc.AddChild(*first, a);
    nodeB = doc.AddChild(*nodeA, b);
    nodeB->comment = DString("ein Bild");
    nodeC = doc.AddChild(*nodeA, c);
    // The other-server flag on c puts such a row into the golden page of the first research.
    nodeC->Set(kNodeOtherServer, true);
    nodeD = doc.AddChild(*first, d);
    nodeD->Set(kNodeOwnTitle, true);
    nodeD->ownTitle = DString("Eigener Titel");
    // The note sits at the root between the first and second research and takes id 8, which
    // AllMapPagesAndResFiles checks gets no page.
    doc.MakeNode<DNoteNode>(doc.Root());
    empty = doc.AddResearch();
    empty->name = DString("Leer");
    online = doc.AddResearch("file:///home/u/notes.txt");
    online->name = DString("Online Quellen");
    // With page storage off, the last research covers a research that keeps no local copies.
    online->store.storePages = false;
    e = doc.FindOrAdd("file:///home/u/notes.txt", 0);
    nodeE = doc.AddChild(*online, e);
    // A second node for page a under the project's pages node, which CountPageNodes on the root
    // must skip.
    doc.AddChild(*doc.PagesNode(), a);
  }

  DResearch* first = nullptr;
  DResearch* empty = nullptr;
  DResearch* online = nullptr;
  int32_t a = -1, b = -1, c = -1, d = -1, e = -1;
  DLinkNode *nodeA = nullptr, *nodeB = nullptr, *nodeC = nullptr, *nodeD = nullptr, *nodeE = nullptr;
};

// Pins the ids and categories the golden files were made with; if this test fails, the golden
// comparisons below fail for the same cause.
TEST_F(MapPagesTest, ModelAsTheGoldenFilesExpectIt) {
  EXPECT_EQ(first->id, 3);
  EXPECT_EQ(nodeA->id, 4);
  EXPECT_EQ(nodeD->id, 7);
  EXPECT_EQ(empty->id, 9);
  EXPECT_EQ(online->id, 10);
  EXPECT_EQ(nodeE->id, 11);
  // The categories follow from the file kinds of b, which is a .gif, and e, which is a .txt.
  EXPECT_EQ(nodeB->category, int32_t(FileCategory::Image));
  EXPECT_EQ(nodeE->category, int32_t(FileCategory::Text));
}

TEST_F(MapPagesTest, CountPageNodes) {
  // first holds nodeA, nodeB, nodeC and nodeD, so 4. nodeA counts itself and its two children, so
  // 3. The root adds nodeE of online to the 4 of first, so 5.
  EXPECT_EQ(CountPageNodes(*first), 4);
  EXPECT_EQ(CountPageNodes(*empty), 0);
  EXPECT_EQ(CountPageNodes(*nodeA), 3);
  // The loose node under the project's own node is not counted.
  EXPECT_EQ(CountPageNodes(doc.Root()), 5);
}

TEST_F(MapPagesTest, OverviewPage) {
  // The overview goes into proj.htm, and research pages go into the proj subfolder as p<id>.htm.
  ASSERT_TRUE(WriteOverviewPage(site));
  EXPECT_EQ(Read("proj.htm"), Golden("overview.htm"));
}

TEST_F(MapPagesTest, FirstResearchWithItsTree) {
  ASSERT_TRUE(WriteResearchPage(site, *first));
  EXPECT_EQ(Read("proj/p3.htm"), Golden("research_first.htm"));
}

TEST_F(MapPagesTest, EmptyResearch) {
  ASSERT_TRUE(WriteResearchPage(site, *empty));
  EXPECT_EQ(Read("proj/p9.htm"), Golden("research_empty.htm"));
}

TEST_F(MapPagesTest, LastResearchThatDoesNotStorePages) {
  ASSERT_TRUE(WriteResearchPage(site, *online));
  EXPECT_EQ(Read("proj/p10.htm"), Golden("research_last.htm"));
}

// A lone research has neither a previous nor a next research, so both navigation slots after the
// up button hold blank images. The page title is New Project because no title was set.
TEST_F(MapPagesTest, OnlyResearchHasTwoBlankButtons) {
  C_ProjectDoc other;
  other.afterLoad(0);
  // Giving the project a path gives it a folder; without one nothing is written, as
  // NothingWithoutAProjectFolder shows.
  other.SetPath(dir + "solo.orx");
  DResearch* r = other.AddResearch();
  SiteContext solo(other, res, messages);
  ASSERT_TRUE(WriteResearchPage(solo, *r));
  const std::string page = Read("solo/p" + std::to_string(r->id) + ".htm");
  EXPECT_NE(page.find("nav_up.gif\"></a><img border=0 src=\"../res/blank.gif\"><img border=0 "
                      "src=\"../res/blank.gif\"></td>\n"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<TITLE>New Project</TITLE>"), std::string::npos);
}

TEST_F(MapPagesTest, CaptionsByAddressKind) {
  // Pages without content and without an own title are captioned by their
  // address: host and path for http (port and query left out), drive and
  // path for a Windows file, the path for a POSIX file, the text otherwise.
  struct Case {
    const char* url;
    const char* caption;
  } cases[] = {
      {"http://www.example.com:8080/a/b c.htm?q=1", "<b>www.example.com/a/b%20c.htm</b>"},
      {"C:\\data\\my file.htm", "<b>C:/data/my&nbsp;file.htm</b>"},
      {"file:///home/u/n.txt", "<b>/home/u/n.txt</b>"},
      {"mailto:someone@example.com", "<b>mailto:someone@example.com</b>"},
  };
  // Each case adds one node to the empty research, writes its page and deletes the node again, so
  // every run shows exactly one row. For example, the http case drops the port 8080 and the query
  // and encodes the blank as %20, while the Windows case turns backslashes into slashes and the
  // blank into &nbsp;.
  for (const Case& k : cases) {
    int32_t p = doc.FindOrAdd(k.url, 0);
    DLinkNode* n = doc.AddChild(*empty, p);
    ASSERT_TRUE(WriteResearchPage(site, *empty));
    const std::string page = Read("proj/p9.htm");
    EXPECT_NE(page.find(k.caption), std::string::npos) << k.url << " gives\n" << page;
    doc.DeleteNode(n);
  }
}

// One call writes the overview, every research page and each resource file of res.
TEST_F(MapPagesTest, AllMapPagesAndResFiles) {
  WriteAllMapPages(site);
  EXPECT_EQ(Read("proj.htm"), Golden("overview.htm"));
  EXPECT_EQ(Read("proj/p3.htm"), Golden("research_first.htm"));
  EXPECT_EQ(Read("proj/p9.htm"), Golden("research_empty.htm"));
  EXPECT_EQ(Read("proj/p10.htm"), Golden("research_last.htm"));
  // Each resource file is expected to hold its own name as its bytes, so equal content shows the
  // right file was copied under that name.
  for (size_t i = 0; i < res.Size(); ++i) {
    const std::string name = res.FileName(int32_t(i)).str();
    EXPECT_EQ(Read("res/" + name), name);
  }
  // The note between the researches has no page.
  EXPECT_FALSE(Exists("proj/p8.htm"));
}

// A 20000-byte file filled in beforehand proves the writer truncates; any bytes left past the new
// end would break the golden comparison.
TEST_F(MapPagesTest, MapPagesAreRewrittenInFull) {
  WriteFile("proj/p3.htm", std::string(20000, 'x'));
  ASSERT_TRUE(WriteResearchPage(site, *first));
  EXPECT_EQ(Read("proj/p3.htm"), Golden("research_first.htm"));
}

TEST_F(MapPagesTest, NewResearchRewritesItsNeighbour) {
  // The page of the research before the new one gets its next button.
  DString file = WriteMapPagesForNewResearch(site, *empty);
  EXPECT_EQ(NativePath(file.view()), dir + "proj/p9.htm");
  EXPECT_EQ(Read("proj/p9.htm"), Golden("research_empty.htm"));
  EXPECT_EQ(Read("proj/p3.htm"), Golden("research_first.htm"));
  EXPECT_EQ(Read("proj.htm"), Golden("overview.htm"));
  EXPECT_FALSE(Exists("proj/p10.htm"));
}

TEST_F(MapPagesTest, NewResearchWithoutUpdatingTheMap) {
  // With map updates off nothing is written, not even the proj folder, and the returned name is
  // empty.
  doc.updateMapPages = false;
  EXPECT_TRUE(WriteMapPagesForNewResearch(site, *online).IsEmpty());
  EXPECT_FALSE(Exists("proj.htm"));
  EXPECT_FALSE(Exists("proj"));
}

TEST_F(MapPagesTest, NothingWithoutAProjectFolder) {
  // A document that never got a path has no project folder, so both writers return false.
  C_ProjectDoc untitled;
  untitled.afterLoad(0);
  DResearch* r = untitled.AddResearch();
  SiteContext other(untitled, res, messages);
  EXPECT_FALSE(WriteOverviewPage(other));
  EXPECT_FALSE(WriteResearchPage(other, *r));
}

// Titles, names, descriptions, comments and addresses come from the web or
// the user and are written as text, never as markup.
TEST_F(MapPagesTest, HostileTextIsEscaped) {
  // Every text field gets markup, quotes or ampersands that would open tags or leave attributes if
  // written raw.
  doc.title = DString("<script>alert(1)</script>");
  doc.description = DString("a & b <i>");
  first->name = DString("R\"><img src=x onerror=y>");
  first->description = DString("</dd><script>");
  doc.pages.Page(a)->content->title = DString("<script>evil()</script>");
  nodeB->comment = DString("<iframe src=x>");
  nodeD->ownTitle = DString("Own <b>bold</b>");
  // This query would close the href attribute and start a script if it were copied unchanged.
  int32_t q = doc.FindOrAdd("http://www.example.com/q.htm?x=\"><script>&y", 0);
  doc.AddChild(*first, q);
  int32_t f = doc.FindOrAdd("mailto:\"<x>\"@example.com", 0);
  doc.AddChild(*online, f);

  ASSERT_TRUE(WriteOverviewPage(site));
  ASSERT_TRUE(WriteResearchPage(site, *first));
  ASSERT_TRUE(WriteResearchPage(site, *online));
  // None of the raw fragments may appear in any of the three written pages.
  for (const char* file : {"proj.htm", "proj/p3.htm", "proj/p10.htm"}) {
    const std::string page = Read(file);
    for (const char* bad : {"<script", "<img src=x", "<iframe", "<b>bold", "<i>\n", "\"><script", "\"<x>"})
      EXPECT_EQ(page.find(bad), std::string::npos) << file << " holds " << bad << "\n" << page;
  }
  const std::string overview = Read("proj.htm");
  EXPECT_NE(overview.find("<TITLE>&lt;script&gt;alert(1)&lt;/script&gt;</TITLE>"), std::string::npos) << overview;
  EXPECT_NE(overview.find("<br>a &amp; b &lt;i&gt;<br>&nbsp;\n"), std::string::npos) << overview;
  EXPECT_NE(overview.find("<b>R&quot;&gt;&lt;img&nbsp;src=x&nbsp;onerror=y&gt;</b>"), std::string::npos)
      << overview;
  const std::string p3 = Read("proj/p3.htm");
  EXPECT_NE(p3.find("<b>&lt;script&gt;evil()&lt;/script&gt;</b>"), std::string::npos) << p3;
  EXPECT_NE(p3.find("<br><dd>&lt;iframe src=x&gt;</dd>"), std::string::npos) << p3;
  EXPECT_NE(p3.find("<b>Own&nbsp;&lt;b&gt;bold&lt;/b&gt;</b>"), std::string::npos) << p3;
  // The address of the row is percent-encoded; what is left is escaped.
  EXPECT_NE(p3.find("href=\"http://www.example.com/q.htm?x=%22%3E%3Cscript%3E&amp;y\"><font"), std::string::npos)
      << p3;
  const std::string p10 = Read("proj/p10.htm");
  EXPECT_NE(p10.find("href=\"mailto:&quot;&lt;x&gt;&quot;@example.com\"><b>mailto:&quot;&lt;x&gt;&quot;@example.com</b>"),
            std::string::npos)
      << p10;
}

}  // namespace
