/*
 * Tests two lookups. NodeForAddress maps an address shown in a browser back to a project node, and
 * OpenNode marks a node visited and decides how its page is shown. The Project helper builds two
 * researches that hold the same index page, plus a node under the first for an address that
 * redirects. This lets lookups be checked for search order, redirect chains, copies stored in the
 * project folder, map pages and live addresses.
 */
#include "site/open_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "research/project_doc.h"
#include "research/project_node.h"

namespace {

struct Project {
  Project() {
    // The events object is attached before afterLoad, and a path is set before any node is added,
    // so the project folder is /home/u/work/.
    doc.events = &events;
    doc.afterLoad(0);
    doc.SetPath("/home/u/work/proj.orx");
    first = doc.AddResearch("http://h/site/index.htm");
    second = doc.AddResearch("http://h/site/index.htm");
    index = doc.FindOrAdd("http://h/site/index.htm", 0);
    a = doc.AddChild(*first, index);
    b = doc.AddChild(*second, index);
    moved = doc.FindOrAdd("http://h/site/old.htm", 0);
    target = doc.FindOrAdd("http://h/site/new.htm", 0);
    // moved redirects to target, and node c stands for moved, so a lookup of new.htm must end at
    // c.
    doc.SetRedirect(moved, target);
    c = doc.AddChild(*a, moved);
  }
  C_ProjectDoc doc;
  DProjectEvents events;
  DResearch* first;
  DResearch* second;
  int32_t index, moved, target;
  DLinkNode* a;
  DLinkNode* b;
  DLinkNode* c;
};

TEST(NodeForAddress, Addresses) {
  Project p;
  // The folder is kept with backslashes, whatever separators the path used.
  EXPECT_EQ(p.doc.ProjectFolder(), "\\home\\u\\work\\");
  const std::string research = "/home/u/work/proj/p" + std::to_string(p.second->id) + ".htm";
  struct Case {
    std::string address;
    const DProjectNode* start;
    const DProjectNode* expected;
  };
  const Case cases[] = {
      {"file:///home/u/work/http/h/site/index.htm", nullptr, p.a},
      {"/home/u/work/http/h/site/index.htm", nullptr, p.a},
      {"file:///HOME/u/Work/http/h/site/index.htm#top", nullptr, p.a},  // folder without regard to case
      {"file:///home/u/work/http/h/site/index.htm", p.a, p.b},          // the next node after a
      {"file:///home/u/work/http/h/site/index.htm", p.b, nullptr},
      {"file:///home/u/work/http/h/site/new.htm", nullptr, p.c},  // through the redirect chain
      {"file:///home/u/work/proj.htm", nullptr, &p.doc.Root()},
      {"file://" + research, nullptr, p.second},
      {research, nullptr, p.second},
      {"file:///home/u/work/proj/p999.htm", nullptr, nullptr},
      {"file:///home/u/work/proj/x.htm", nullptr, nullptr},
      {"file:///home/u/work/http/h/site/unknown.htm", nullptr, nullptr},
      {"file:///home/u/other/http/h/site/index.htm", nullptr, nullptr},  // outside the project folder
      {"/home/u/wor", nullptr, nullptr},
      {"http://h/site/index.htm#part", nullptr, p.a},
      {"HTTP://h/SITE/index.htm", nullptr, p.a},
      {"http://h/site/index.htm", p.a, p.b},
      {"http://h/site/new.htm", nullptr, p.c},
      {"http://h/site/none.htm", nullptr, nullptr},
      {"mailto:me@h", nullptr, nullptr},
      {"about:blank", nullptr, nullptr},
      {"", nullptr, nullptr},
  };
  for (const Case& k : cases)
    EXPECT_EQ(NodeForAddress(p.doc, k.address, k.start), k.expected) << k.address;

  // A project folder with a blank, as a browser shows it.
  Project q;
  q.doc.SetPath("/home/u/my work/proj.orx");
  EXPECT_EQ(NodeForAddress(q.doc, "file:///home/u/my%20work/http/h/site/index.htm"), q.a);

  // A project folder given as a Windows path.
  Project w;
  // With folderMode 1 the folder is taken from folderText. Matching ignores case and accepts
  // slashes or backslashes, but the drive letter must agree.
  w.doc.folderMode = 1;
  w.doc.folderText = DString("C:\\Work\\proj");
  EXPECT_EQ(NodeForAddress(w.doc, "file:///C:/Work/proj/http/h/site/index.htm"), w.a);
  EXPECT_EQ(NodeForAddress(w.doc, "C:\\work\\PROJ\\http\\h\\site\\index.htm"), w.a);
  EXPECT_EQ(NodeForAddress(w.doc, "file:///D:/Work/proj/http/h/site/index.htm"), nullptr);
}

TEST(OpenNode, MarksVisitedAndShowsTheFinalPage) {
  Project p;
  std::vector<DLinkNode*> opened;
  // The callback receives each node that is opened, which here is c alone. Opening also sets
  // visited, clears new and shows the end of the redirect chain, so the page is target and the
  // address is new.htm.
  NodeView v = OpenNode(p.doc, *p.c, ViewOptions{}, [&](DLinkNode& n) { opened.push_back(&n); });
  EXPECT_TRUE(p.c->Has(kNodeVisited));
  EXPECT_FALSE(p.c->Has(kNodeNew));
  EXPECT_EQ(opened, std::vector<DLinkNode*>{p.c});
  EXPECT_EQ(v.kind, NodeView::Kind::Address);
  EXPECT_EQ(v.page, p.target);
  EXPECT_EQ(v.address, "http://h/site/new.htm");
}

TEST(OpenNode, LocalViewOfAMissingFileShowsItsName) {
  Project p;
  DMessageTable messages;
  // The first option asks for the local copy. Since no file exists there, the view is a small HTML
  // text naming the expected local file with backslashes.
  NodeView v = OpenNode(p.doc, *p.a, ViewOptions{true, false}, {}, messages);
  EXPECT_EQ(v.kind, NodeView::Kind::Html);
  EXPECT_EQ(v.html, "<br>\\home\\u\\work\\http\\h\\site\\index.htm");
}

TEST(OpenNode, FilesWithoutContentGetALinkPage) {
  Project p;
  int32_t zip = p.doc.FindOrAdd("http://h/site/pack.zip", 0);
  DLinkNode* n = p.doc.AddChild(*p.a, zip);
  // A zip has no content to display, so the view is HTML with a single link, and the address
  // carries that link behind about:.
  NodeView v = OpenNode(p.doc, *n, ViewOptions{});
  EXPECT_EQ(v.kind, NodeView::Kind::Html);
  EXPECT_EQ(v.address, "about:<a href=\"http://h/site/pack.zip\">http://h/site/pack.zip</a>");
  // A hostile address stays text inside the link page.
  DLinkNode* evil = p.doc.AddChild(*p.a, p.doc.FindOrAdd("http://h/site/x.zip?a=\"><script>b</script>&c", 0));
  EXPECT_EQ(OpenNode(p.doc, *evil, ViewOptions{}).html,
            "<a href=\"http://h/site/x.zip?a=%22%3E%3Cscript%3Eb%3C/script%3E&amp;c\">"
            "http://h/site/x.zip?a=%22%3E%3Cscript%3Eb%3C/script%3E&amp;c</a>");
  // An image is shown as it is.
  DLinkNode* img = p.doc.AddChild(*p.a, p.doc.FindOrAdd("http://h/site/i.gif", 0));
  // An image needs no link page.
  EXPECT_EQ(OpenNode(p.doc, *img, ViewOptions{}).kind, NodeView::Kind::Address);
}

TEST(OpenNode, FramePageInsideItsFrameset) {
  Project p;
  int32_t frameset = p.doc.FindOrAdd("http://h/site/frames.htm", 0);
  int32_t left = p.doc.FindOrAdd("http://h/site/left.htm", 0);
  auto content = std::make_unique<DPageContent>();
  content->frameSet = std::make_unique<DFrameSet>();
  content->frameSet->Add(left, "nav");
  p.doc.pages.Page(frameset)->content = std::move(content);
  DLinkNode* fsNode = p.doc.AddChild(*p.first, frameset);
  DLinkNode* leftNode = p.doc.AddChild(*fsNode, left);

  // With the second option on, a page that is a frame of a frameset opens as the frameset with its
  // frame name and address. With it off, the page opens alone.
  NodeView v = OpenNode(p.doc, *leftNode, ViewOptions{false, true});
  EXPECT_EQ(v.kind, NodeView::Kind::Frameset);
  EXPECT_EQ(v.address, "http://h/site/frames.htm");
  EXPECT_EQ(v.frame, "nav");
  EXPECT_EQ(v.frameAddress, "http://h/site/left.htm");

  NodeView plain = OpenNode(p.doc, *leftNode, ViewOptions{false, false});
  EXPECT_EQ(plain.kind, NodeView::Kind::Address);
  EXPECT_EQ(plain.address, "http://h/site/left.htm");
}

}  // namespace
