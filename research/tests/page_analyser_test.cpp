/*
 * Tests the page analyser. Analysing a page's text fills the page row's content with link entries,
 * image maps, a frame set and a title, adds rows for the addresses found, and writes a copy whose
 * addresses are rewritten relative to the page's local file. The Project fixture builds a document
 * with one research that owns h/site/ and a node for its index page. FakeHooks records the pages
 * the analyser asks substitutes for and writes a marker banner, so tests can check both in the
 * copy. Links are compared as type, address and text, in the order they are found.
 */
#include "research/page_analyser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "research/file_category.h"
#include "research/project_doc.h"
#include "research/project_node.h"

namespace {

// kSite is the site folder below the test data folder the build defines.
const std::string kSite = std::string(ORVALIS_TEST_DATA) + "/site/";

std::string Fixture(const std::string& name) {
  std::string bytes;
  // A file that cannot be read fails the current test and yields an empty string.
  EXPECT_TRUE(ReadWholeFile(kSite + name, bytes)) << name;
  return bytes;
}

class FakeHooks : public PageAnalyserHooks {
 public:
  // NeedLocalFile records each page the analyser asks a substitute for, in call order.
  void NeedLocalFile(int32_t page) override { needed.push_back(page); }
  // AppendBanner writes a fixed marker so tests can see where the banner lands.
  void AppendBanner(DString& out, std::string_view, const DLinkNode*) override { out.Append("<!--banner-->"); }
  std::vector<int32_t> needed;
};

struct Project {
  Project() {
    doc.events = &events;
    doc.afterLoad(0);
    doc.SetPath("/tmp/orvalis-analyser/proj.orx");
    research = doc.AddResearch("http://h/site/index.htm");
    research->servers.Add("h/site/", 0);
    // This node is passed to every analysis; with it the banner is written, and tests that want
    // none set node to null.
    node = doc.AddChild(*research, doc.FindOrAdd("http://h/site/index.htm", 0));
  }

  // Analyses the text as the page at url; the copy goes to copy.
  bool Analyse(const std::string& url, std::string_view text, bool withCopy = true) {
    page = doc.FindOrAdd(url, 0);
    copy.Clear();
    return analyser.AnalysePage(page, text, withCopy ? &copy : nullptr, node);
  }
  DPageContent* Content() { return doc.pages.Page(page)->content.get(); }
  const DString& Url(int32_t p) { return doc.pages.Page(p)->url; }
  // The link entries as "type url [text]".
  std::vector<std::string> Links() {
    std::vector<std::string> out;
    // Links reads Content() directly and so expects the page to have content.
    for (const auto& e : Content()->links) {
      std::string s = std::to_string(e->type) + " " + (e->page >= 0 ? Url(e->page).str() : "-");
      if (!e->text.IsEmpty()) s += " [" + e->text.str() + "]";
      out.push_back(s);
    }
    return out;
  }
  bool CopyHas(std::string_view part) { return copy.str().find(part) != std::string::npos; }

  C_ProjectDoc doc;
  DProjectEvents events;
  FakeHooks hooks;
  PageAnalyser analyser{doc, &hooks};
  DResearch* research = nullptr;
  DLinkNode* node = nullptr;
  int32_t page = -1;
  DString copy;
};

TEST(PageAnalyser, FixtureHomePageLinksAndCopy) {
  Project p;
  // The fixture's own title is taken as it is written.
  ASSERT_TRUE(p.Analyse("http://h/site/index.htm", Fixture("index.htm")));
  ASSERT_NE(p.Content(), nullptr);
  EXPECT_EQ(p.Content()->title, "Fixture Home");

  const std::vector<std::string> expected = {
      "4 http://h/site/style.css",
      "7 http://h/site/next.htm",
      "4 http://h/site/img/bg.gif",
      "1 http://h/site/a/one.htm [main]",  // the second link to one.htm adds nothing
      "1 http://h/site/two.htm",
      "5 mailto:me@example.org",
      "4 http://h/site/img/map.gif",
      "6 - [nav]",
      "1 http://other.example/x.htm",
      "4 http://h/site/classes/main.class",
      "4 http://h/site/classes/lib.jar",
      "4 http://h/site/movie.swf",
      "4 http://h/plugins/",
      "4 http://h/site/java/Clock.class",
  };
  EXPECT_EQ(p.Links(), expected);

  ASSERT_EQ(p.Content()->maps.Size(), 1u);
  const DImageMap& map = *p.Content()->maps[0];
  EXPECT_EQ(map.name, "nav");
  ASSERT_EQ(map.links.Size(), 2u);
  EXPECT_EQ(p.Url(map.links[0]->page), "http://h/site/a/one.htm");
  EXPECT_EQ(map.links[0]->text, "t1");
  EXPECT_EQ(map.links[0]->Type(), LinkType::Hyperlink);
  EXPECT_EQ(p.Url(map.links[1]->page), "http://h/site/two.htm");
  EXPECT_EQ(p.doc.pages.Page(p.doc.Find("http://h/site/classes/main.class"))->category, 3);

  // Rewritten into the local copy, relative to http\h\site\index.htm.
  const char* present[] = {
      "href=\"style.css\"",
      "content=\"5; URL=next.htm\"",
      "background=\"img/bg.gif\"",
      "<a href=\"a/one.htm\" target=\"main\">",
      "<a href=\"a/one.htm#sec\" target=\"other\">",
      "<a href=\"two.htm\">",
      // Addresses that are not followed stay exactly as they were.
      "<a href=\"mailto:me@example.org\">",
      "<a href=\"javascript:void(0)\">",
      "<a href=\"tel:+49123\">",
      "<a href=\"#top\">",
      "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">",
      "<img src=img/map.gif usemap=\"#nav\">",
      "<area href=\"a/one.htm\" target=\"t1\">",
      // A scheme-relative link to a server no research owns stays online.
      "<a href=\"http://other.example/x.htm\">",
      "<applet code=\"main.class\" codebase=\"classes/\" archive=\"lib.jar\">",
      "<object data=\"movie.swf\" codebase=\"../plugins/_index.htm\">",
      "<object classid=\"java:Clock\" codebase=\"java/\">",
      "<!--banner--></body></html>",
  };
  // Each fragment must appear verbatim in the copy; on failure the whole copy is printed.
  for (const char* s : present) EXPECT_TRUE(p.CopyHas(s)) << s << "\n" << p.copy.str();

  // Substitute pages are asked for the hyperlinks that point into the copy.
  std::vector<std::string> needed;
  for (int32_t n : p.hooks.needed) needed.push_back(p.Url(n).str());
  // Only hyperlinks written into the copy ask for a substitute, and one.htm is asked once though
  // linked twice; the other.example link stays online and asks nothing.
  EXPECT_EQ(needed, (std::vector<std::string>{"http://h/site/a/one.htm", "http://h/site/two.htm"}));
}

TEST(PageAnalyser, RelativeLinksBetweenLocalFiles) {
  struct Case {
    const char* page;
    const char* href;
    std::string written;
  };
  // An address with a query is stored as name_N.ext, where N is its StableQueryNumber with seed 0,
  // so numbered gives the N to expect.
  auto numbered = [](const char* url) { return std::to_string(StableQueryNumber(url, 0)); };
  // Paths run from http/h/site/b/x.htm. "/" is h/_index.htm, two folders up, and "./" is
  // b/_index.htm. A name without extension gets .htm. Port 8080 gives a folder h_8080 beside h, so
  // ../../../h_8080/site/p.htm.
  const Case cases[] = {
      {"http://h/site/b/x.htm", "../c/y.htm", "../c/y.htm"},
      {"http://h/site/b/x.htm", "x.htm", "x.htm"},  // to itself: its bare name
      {"http://h/site/b/x.htm", "x.htm#part", "x.htm#part"},
      {"http://h/site/b/x.htm", "/", "../../_index.htm"},
      {"http://h/site/b/x.htm", "./", "_index.htm"},
      {"http://h/site/b/x.htm", "_index.htm", "_index.htm"},
      {"http://h/site/b/x.htm", "sub/a.asp?q=1", "sub/a_" + numbered("http://h/site/b/sub/a.asp?q=1") + ".asp"},
      {"http://h/site/b/x.htm", "?page=2", "x_" + numbered("http://h/site/b/x.htm?page=2") + ".htm"},
      {"http://h/site/b/x.htm", "post", "post.htm"},  // a name without extension
      {"http://h/site/b/x.htm", "../c/dir", "../c/dir.htm"},
      {"http://h/site/b/x.htm", "http://h:8080/site/p.htm", "../../../h_8080/site/p.htm"},
      {"file:///C:/docs/a/x.htm", "../b/y.htm", "../b/y.htm"},
  };
  for (const Case& c : cases) {
    Project p;
    // Link mode 1 writes every hyperlink into the copy, so even the port 8080 address becomes a
    // relative path.
    p.doc.linkMode = 1;
    std::string text = std::string("<html><a href=\"") + c.href + "\">x</a>";
    p.Analyse(c.page, text);
    EXPECT_TRUE(p.CopyHas(std::string("<a href=\"") + c.written + "\">")) << c.page << " " << c.href << "\n"
                                                                          << p.copy.str();
  }
  // The page's own file is never asked for.
  Project p;
  // A link to the page's own file and a fragment-only link ask for no substitute.
  p.Analyse("http://h/site/s.htm", "<html><a href=s.htm>me</a><a href=\"#x\">x</a>");
  EXPECT_TRUE(p.hooks.needed.empty());
}

TEST(PageAnalyser, SrcBackgroundAndDynsrcOfAnyTagAreEmbedded) {
  Project p;
  // src, background and dynsrc make embedded entries on any tag, even the unknown blink; the
  // second still.gif adds nothing. Relative paths already match the local layout, so the copy
  // keeps them as written.
  p.Analyse("http://h/site/g.htm",
            "<html><body><table background=\"img/t.gif\"><tr><td background=img/c.gif>x</td></tr></table>"
            "<img dynsrc=\"clip.avi\" src=\"still.gif\"><input type=image src=\"go.gif\">"
            "<blink src=\"odd.gif\">y</blink><img src=\"still.gif\"></body></html>");
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"4 http://h/site/img/t.gif", "4 http://h/site/img/c.gif",
                                                 "4 http://h/site/clip.avi", "4 http://h/site/still.gif",
                                                 "4 http://h/site/go.gif", "4 http://h/site/odd.gif"}));
  const char* present[] = {"<table background=\"img/t.gif\">", "<td background=img/c.gif>",
                           "<img dynsrc=\"clip.avi\" src=\"still.gif\">", "<input type=image src=\"go.gif\">",
                           "<blink src=\"odd.gif\">"};
  for (const char* s : present) EXPECT_TRUE(p.CopyHas(s)) << s << "\n" << p.copy.str();
  // Embedded files are never asked for as substitute pages.
  EXPECT_TRUE(p.hooks.needed.empty());
}

TEST(PageAnalyser, CopyWithoutRewritesIsUnchanged) {
  // Pages whose links are not followed are copied byte for byte.
  const char* pages[] = {
      "<html><body>a < b and c > d</body></html>",
      "<p>x</ p> y</>z",
      "<!-- comment <a href=x.htm> --><!----><b>bold</b>",
      "<a title='x y' href=#top onclick=\"go('a')\">t</a>",
      "<!DOCTYPE html>\n<HTML>\r\n<Title>T</Title>&amp; &lt; &#65; &foo;",
      "<img src=\"\" alt=\"\"><a href=\"\">e</a>",
      "<html><a href=\"mailto:x@y\">m</a>",
      "<html><img src=a.gif",
      "<html><a title=\"unterminated",
      "<html><!-- open comment",
      "<html>tail <",
      "<html>tail </",
      "<html><br/><input type=checkbox checked></html>",
      "<html>\r\n<p>a\rb\r\n\r\nc</p>\r\n<!-- x\r\n y -->\r\n",
      "<html><body>ends in a carriage return\r",
  };
  // The pages include unclosed tags, attributes and comments, a trailing "<" or "</", and lone
  // carriage returns; none may change the copy.
  for (const char* text : pages) {
    Project p;
    p.doc.linkMode = 0;
    p.node = nullptr;  // no banner
    // other.example is owned by no research, and link mode 0 keeps its hyperlinks as written.
    p.Analyse("http://other.example/p.htm", text);
    // a.gif, the only followable link, is stored beside the page: its
    // relative path is its name.
    EXPECT_EQ(p.copy.str(), text) << text;
  }
}

TEST(PageAnalyser, BannerBeforeBodyEndOrAtTheEnd) {
  struct Case {
    const char* text;
    const char* copy;
  };
  // The banner goes before the first body end tag, which matches in any case and with a blank
  // before ">"; without one it is appended at the end.
  const Case cases[] = {
      {"<html><body>x</body></html>", "<html><body>x<!--banner--></body></html>"},
      {"<html><body>x</BODY ></body></html>", "<html><body>x<!--banner--></BODY ></body></html>"},
      {"<html><body>x", "<html><body>x<!--banner-->"},
  };
  for (const Case& c : cases) {
    Project p;
    p.Analyse("http://h/site/b.htm", c.text);
    EXPECT_EQ(p.copy.str(), c.copy) << c.text;
  }
}

TEST(PageAnalyser, FramesetKeepsFramesAndLosesHyperlinks) {
  Project p;
  // Frame sources are type 3 and the iframe type 2; all three make up the frame set in document
  // order. The hyperlink in the noframes part gets no entry.
  ASSERT_TRUE(p.Analyse("http://h/site/frames.htm", Fixture("frames.htm")));
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"3 http://h/site/a/one.htm", "3 http://h/site/two.htm",
                                                 "2 http://h/site/inner.htm"}));
  ASSERT_NE(p.Content()->frameSet, nullptr);
  const DFrameSet& fs = *p.Content()->frameSet;
  ASSERT_EQ(fs.frames.Size(), 3u);
  EXPECT_EQ(p.Url(fs.frames[0]->page), "http://h/site/a/one.htm");
  EXPECT_EQ(fs.frames[0]->text, "left");
  EXPECT_EQ(fs.frames[1]->text, "right");
  EXPECT_EQ(fs.frames[2]->text, "box");
  EXPECT_TRUE(p.CopyHas("<frame src=\"a/one.htm\" name=\"left\">"));
  EXPECT_TRUE(p.CopyHas("<iframe src=\"inner.htm\" name=\"box\">"));
  // The hyperlinks of the noframes part are rewritten all the same.
  EXPECT_TRUE(p.CopyHas("<a href=\"three.htm\">"));
}

TEST(PageAnalyser, InlineFramesOfAPlainPageMakeNoFrameSet) {
  Project p;
  // In a plain page the iframe still gives an entry, but only a frameset page gets a frame set.
  p.Analyse("http://h/site/p.htm", "<html><a href=x.htm>x</a><iframe src=in.htm name=i></iframe>");
  EXPECT_EQ(p.Content()->frameSet, nullptr);
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"1 http://h/site/x.htm", "2 http://h/site/in.htm"}));
}

TEST(PageAnalyser, BaseTagChangesLaterLinksAndLosesItsHref) {
  Project p;
  // Links after the base resolve against it, yet its href is removed from the copy, so the
  // rewritten relative links resolve against the local file.
  ASSERT_TRUE(p.Analyse("http://h/site/two.htm", Fixture("two.htm")));
  EXPECT_EQ(p.Content()->title, "No Title");
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"1 http://h/site/a/one.htm", "1 http://h/site/index.htm",
                                                 "4 http://h/site/a/pic.png"}));
  // The tag keeps the blank that followed its name.
  EXPECT_TRUE(p.CopyHas("<base >")) << p.copy.str();
  EXPECT_TRUE(p.CopyHas("<a href=\"a/one.htm\">"));
  EXPECT_TRUE(p.CopyHas("<a href=\"index.htm\">"));
  EXPECT_TRUE(p.CopyHas("<img src=\"a/pic.png\">"));

  // A link before the base resolves against the page; a relative base is
  // taken against the page's address.
  Project q;
  // x.htm precedes the base and resolves to /site/d/; "../e/" taken against d/p.htm is /site/e/,
  // so y.htm resolves to /site/e/y.htm.
  q.Analyse("http://h/site/d/p.htm", "<html><a href=x.htm>1</a><base href=\"../e/\"><a href=y.htm>2</a>");
  EXPECT_EQ(q.Links(), (std::vector<std::string>{"1 http://h/site/d/x.htm", "1 http://h/site/e/y.htm"}));
  // BaseAddress keeps the base in effect at the end of the analysis.
  EXPECT_EQ(q.analyser.BaseAddress(), "http://h/site/e/");
}

TEST(PageAnalyser, EmptyOrMissingTitleGivesNoTitle) {
  // An empty title, one of blanks only, and a missing one all give "No Title".
  const char* pages[] = {"<html><title></title></html>", "<html><title>   </title>", "<html><body>x"};
  for (const char* text : pages) {
    Project p;
    ASSERT_TRUE(p.Analyse("http://h/site/t.htm", text)) << text;
    EXPECT_EQ(p.Content()->title, "No Title") << text;
  }
}

// A written link with "{n}" in place of the query number of the address.
std::string WithQueryNumber(std::string written, const char* address) {
  // Only the first "{n}" is replaced.
  const size_t at = written.find("{n}");
  if (at != std::string::npos) written.replace(at, 3, std::to_string(StableQueryNumber(address, 0)));
  return written;
}

TEST(PageAnalyser, RefreshContents) {
  struct Case {
    const char* content;
    const char* written;  // null: not a refresh, left unchanged; "{n}": the target's query number
    const char* target = "http://h/site/next.htm";
  };
  // The refresh is always rewritten as "<seconds>; URL=<address>", with seconds cut to whole
  // numbers (5.5 gives 5, .5 gives 0). The absolute address on the owned server becomes next.htm.
  // "url" without "=" is part of the address, as in urlnext.htm. Null cases lack seconds or an
  // address, or start with no number.
  const Case cases[] = {
      {"5; URL=next.htm", "5; URL=next.htm"},
      {"5 ; URL = next.htm", "5; URL=next.htm"},
      {"5;URL=next.htm", "5; URL=next.htm"},
      {"0 URL=next.htm", "0; URL=next.htm"},
      {"  7; URL=d/next.htm#a", "7; URL=d/next.htm#a", "http://h/site/d/next.htm"},
      {"3; URL=http://h/site/next.htm", "3; URL=next.htm"},
      {"URL=next.htm", nullptr},
      // Read as browsers read it: "url" in any case, "," or a blank after
      // the seconds, the address in quotes or without "url=" at all.
      {"5; url=next.htm", "5; URL=next.htm"},
      {"5, Url = 'next.htm' ", "5; URL=next.htm"},
      {"5 &quot;next.htm&quot;x", "5; URL=next.htm"},
      {"5 next.htm", "5; URL=next.htm"},
      {"5.5; url=next.htm", "5; URL=next.htm"},
      {".5;url=next.htm", "0; URL=next.htm"},
      {"5;urlnext.htm", "5; URL=urlnext.htm", "http://h/site/urlnext.htm"},
      // The content is decoded; the rewritten one is written escaped.
      {"5; URL=n.php?a=1&amp;b=2", "5; URL=n_{n}.php", "http://h/site/n.php?a=1&b=2"},
      {"5; URL=a&amp;b.htm", "5; URL=a_b.htm", "http://h/site/a&b.htm"},
      {"5", nullptr},
      {"5;", nullptr},
      {"5; url=", nullptr},
      {"x; URL=next.htm", nullptr},
  };
  for (const Case& c : cases) {
    Project p;
    std::string page = std::string("<html><meta http-equiv=\"REFRESH\" content=\"") + c.content + "\">";
    p.Analyse("http://h/site/r.htm", page);
    // A rewritten refresh gives exactly one refresh entry to the target; an unread one leaves the
    // copy as the page plus banner and adds no entry.
    if (c.written) {
      EXPECT_TRUE(p.CopyHas(std::string("content=\"") + WithQueryNumber(c.written, c.target) + "\""))
          << c.content << "\n" << p.copy.str();
      ASSERT_EQ(p.Content()->links.Size(), 1u) << c.content;
      EXPECT_EQ(p.Content()->links[0]->Type(), LinkType::Refresh);
      EXPECT_EQ(p.Url(p.Content()->links[0]->page), c.target) << c.content;
    } else {
      EXPECT_EQ(p.copy.str(), page + "<!--banner-->") << c.content;
      EXPECT_EQ(p.Content()->links.Size(), 0u) << c.content;
    }
  }
  // Only a meta whose http-equiv names a refresh.
  Project p;
  // A meta with name and no http-equiv makes no link.
  p.Analyse("http://h/site/r.htm", "<html><meta name=\"x\" content=\"5; URL=a.htm\">");
  EXPECT_EQ(p.Content()->links.Size(), 0u);
}

TEST(PageAnalyser, AppletsAndObjects) {
  Project p;
  // Applet code without .class gets it, and the names are written lower case here, so Game.class
  // becomes game.class. The codebase gets a trailing slash. Code and archive resolve against the
  // codebase, or against the page when there is none.
  p.Analyse("http://h/site/d/ap.htm",
            "<html><applet code=Game.class codebase=\"../cls\" archive=\"game.jar\"></applet>"
            "<applet code=\"Plain\"></applet>"
            "<applet codebase=\"only/\"></applet>"
            "<applet code=\"x\" archive=\"../lib/a.jar\"></applet>"
            "<object classid=\"java:pkg.Tool.class\"></object>"
            "<object classid=\"clsid:1234\" codebase=\"http://h/cab/x.cab\" data=\"d.bin\"></object>");
  // The clsid object's codebase on /cab/ lies outside /site/ but is still linked as an embedded
  // file.
  EXPECT_EQ(p.Links(), (std::vector<std::string>{
                           "4 http://h/site/cls/game.class",
                           "4 http://h/site/cls/game.jar",
                           "4 http://h/site/d/plain.class",
                           "4 http://h/site/d/x.class",
                           "4 http://h/site/lib/a.jar",
                           "4 http://h/site/d/pkg.Tool.class",
                           "4 http://h/site/d/d.bin",
                           "4 http://h/cab/x.cab",
                       }));
  // Seen from http/h/site/d/, the codebase ../cls becomes ../cls/, and /cab/x.cab further down
  // becomes ../../cab/x.cab.
  EXPECT_TRUE(p.CopyHas("<applet code=game.class codebase=\"../cls/\" archive=\"game.jar\">")) << p.copy.str();
  EXPECT_TRUE(p.CopyHas("<applet code=\"plain.class\">"));
  // Without code, the codebase is only made absolute.
  EXPECT_TRUE(p.CopyHas("<applet codebase=\"http://h/site/d/only/\">"));
  EXPECT_TRUE(p.CopyHas("<applet code=\"x.class\" archive=\"../lib/a.jar\">"));
  EXPECT_TRUE(p.CopyHas("codebase=\"../../cab/x.cab\" data=\"d.bin\""));
}

TEST(PageAnalyser, DuplicateLinksFirstOccurrenceWins) {
  Project p;
  // The first occurrence of an address fixes its type and text: x.htm is a hyperlink with target
  // one, and the img and X.HTM#b add nothing. i.gif first appears as an image, so the later
  // background and hyperlink add nothing.
  p.Analyse("http://h/site/dup.htm",
            "<html><a href=x.htm target=one>1</a><img src=x.htm><a href=X.HTM#b target=two>2</a>"
            "<img src=i.gif><body background=i.gif><a href=i.gif>3</a>");
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"1 http://h/site/x.htm [one]", "4 http://h/site/i.gif"}));
}

TEST(PageAnalyser, UsemapEntries) {
  Project p;
  // Each usemap adds its own map entry, even for the same name. The area after the map's end
  // appears in no entry and no map.
  p.Analyse("http://h/site/u.htm",
            "<html><img src=a.gif usemap=\"#m1\"><img src=b.gif usemap=\"#m1\">"
            "<img src=c.gif usemap=\"maps.htm#m2\"><map name=m1><area href=z.htm></map><area href=y.htm>");
  // Areas appear only in the map's own links, not in this list.
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"4 http://h/site/a.gif", "6 - [m1]", "4 http://h/site/b.gif",
                                                 "6 - [m1]", "4 http://h/site/c.gif",
                                                 "6 http://h/site/maps.htm [m2]"}));
  ASSERT_EQ(p.Content()->maps.Size(), 1u);
  EXPECT_EQ(p.Content()->maps[0]->links.Size(), 1u);  // the area after the map's end belongs to none
  EXPECT_TRUE(p.CopyHas("usemap=\"maps.htm#m2\""));
}

TEST(PageAnalyser, AddressesThatAreNotFollowedStayAsTheyWere) {
  // None of these values adds an entry or changes the copy beyond the banner.
  const char* values[] = {"data:image/png;base64,iVBORw0KGgo=", "tel:+49-30-1234", "ftp://h/f.zip",
                          "javascript:alert(1)", "news:comp.lang", "about:blank", "ws://h/s",
                          "#anchor", "gopher://h/x"};
  for (const char* v : values) {
    Project p;
    std::string page = std::string("<html><img src=\"") + v + "\"><a href=\"" + v + "\">x</a>";
    p.Analyse("http://h/site/n.htm", page);
    EXPECT_EQ(p.copy.str(), page + "<!--banner-->") << v;
    EXPECT_EQ(p.Content()->links.Size(), 0u) << v;
  }
}

TEST(PageAnalyser, HttpsAndSchemeRelativeLinks) {
  Project p;
  // A scheme-relative address takes the page's https. The img lies on another server and is
  // written from https/secure.example/site/, two folders up into cdn.example.
  p.Analyse("https://secure.example/site/s.htm",
            "<html><a href=\"https://secure.example/site/a.htm\">1</a><a href=\"//cdn.example/lib/x.htm\">2</a>"
            "<a href=\"z.htm\">3</a><img src=\"//cdn.example/i.png\"><a href=\"https://h/site/in.htm\">4</a>");
  // The relative z.htm resolves against the page's own https address.
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"1 https://secure.example/site/a.htm",
                                                 "1 https://cdn.example/lib/x.htm", "1 https://secure.example/site/z.htm",
                                                 "4 https://cdn.example/i.png", "1 https://h/site/in.htm"}));
  // No research owns these servers: the hyperlinks stay online, https kept;
  // a relative one is made absolute.
  EXPECT_TRUE(p.CopyHas("<a href=\"https://secure.example/site/a.htm\">"));
  EXPECT_TRUE(p.CopyHas("<a href=\"https://cdn.example/lib/x.htm\">"));
  EXPECT_TRUE(p.CopyHas("<a href=\"https://secure.example/site/z.htm\">"));
  // Embedded files always point into the copy.
  EXPECT_TRUE(p.CopyHas("<img src=\"../../cdn.example/i.png\">")) << p.copy.str();
  // The research owns h/site/: linked into the copy, under https.
  EXPECT_TRUE(p.CopyHas("<a href=\"../../h/site/in.htm\">")) << p.copy.str();

  // Link mode 1: every hyperlink into the copy.
  Project q;
  q.doc.linkMode = 1;
  q.Analyse("http://h/site/s.htm", "<html><a href=\"http://far.example/a.htm#x\">1</a>");
  EXPECT_TRUE(q.CopyHas("<a href=\"../../far.example/a.htm#x\">")) << q.copy.str();
}

TEST(PageAnalyser, HyperlinksStayOnlineUnlessAResearchOwnsTheirServer) {
  struct Case {
    const char* href;
    bool local;
  };
  // The research owns h/site/ whatever the host's case, port or scheme; "sitemap" is not below
  // that prefix, and ../x.htm from /site/page.htm lands in h/ itself.
  const Case cases[] = {
      {"http://h/site/x.htm", true},     {"http://H/site/sub/x.htm?a=/b/", true},
      {"http://h:8080/site/x.htm", true}, {"http://h/sitemap/x.htm", false},  // "h/site/" is no prefix
      {"http://h/other/x.htm", false},   {"http://h/", false},
      {"https://h/site/x.htm", true},    {"//h/site/y.htm", true},
      {"x.htm", true},                   {"../x.htm", false},
      {"http://g/site/x.htm", false},
  };
  for (const Case& c : cases) {
    Project p;
    p.Analyse("http://h/site/page.htm", std::string("<html><a href=\"") + c.href + "\">x</a>");
    // written only appears in the failure message.
    const DString& written = p.doc.pages.Page(p.Content()->links[0]->page)->url;
    // A link that stays online is an absolute address; one into the copy never is.
    const bool online = p.CopyHas("href=\"http");
    EXPECT_EQ(!online, c.local) << c.href << " (" << written.str() << ")\n" << p.copy.str();
  }
  // A second research that owns the server makes its links local too.
  Project p;
  // The second research's server key "G/" matches host g without regard to case, so its links go
  // into the copy too.
  p.doc.AddResearch("http://g/")->servers.Add("G/", 0);
  p.Analyse("http://h/site/page.htm", "<html><a href=\"http://g/site/x.htm\">x</a>");
  EXPECT_TRUE(p.CopyHas("<a href=\"../../g/site/x.htm\">")) << p.copy.str();
}

TEST(PageAnalyser, NonHtmlContentIsNotAnalysed) {
  // Text that starts with one of these signatures is not analysed, even with HTML after it:
  // Analyse returns false, no content is kept and no row is added for x.htm.
  const std::string signatures[] = {
      "GIF87a....", "GIF89a\x01\x00", "%PDF-1.4", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11),
      "RIFF....WAVE", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), "{\\rtf1\\ansi",
      std::string("PK\x03\x04\x14\x00", 6)};
  for (const std::string& s : signatures) {
    Project p;
    std::string bytes = s + "<html><a href=x.htm>x</a>";
    EXPECT_TRUE(HasNonHtmlSignature(bytes));
    EXPECT_FALSE(p.Analyse("http://h/site/f.bin", bytes)) << s;
    EXPECT_EQ(p.Content(), nullptr);
    EXPECT_EQ(p.doc.Find("http://h/site/x.htm"), -1);
  }
  // Near misses are analysed.
  for (const std::string s : {"GIF88a", "PK\x03\x04", "{\\rt"}) EXPECT_FALSE(HasNonHtmlSignature(s)) << s;

  // Plain text: no tag marks it as HTML; the page keeps no content.
  Project p;
  // A text file without any tag is not taken as HTML either.
  EXPECT_FALSE(p.Analyse("http://h/site/notes.txt", Fixture("notes.txt")));
  EXPECT_EQ(p.Content(), nullptr);
}

TEST(PageAnalyser, OldContentIsReplaced) {
  Project p;
  p.Analyse("http://h/site/o.htm", "<html><a href=a.htm>a</a>");
  // The second analysis replaces the first's links completely, in the new text's order.
  p.Analyse("http://h/site/o.htm", "<html><a href=b.htm>b</a><a href=a.htm>a</a>");
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"1 http://h/site/b.htm", "1 http://h/site/a.htm"}));
  // Without a copy the content is built all the same and no substitute is asked for.
  Project q;
  ASSERT_TRUE(q.Analyse("http://h/site/index.htm", Fixture("index.htm"), false));
  // The content has the 14 entries of the first fixture test, and without a copy no substitute is
  // asked for.
  EXPECT_EQ(q.Content()->links.Size(), 14u);
  EXPECT_TRUE(q.hooks.needed.empty());
}

}  // namespace

namespace {

// A row whose address begins with "file:" means some value reached the table as a local file; Page
// may return null for a row, so each is checked.
bool HasLocalFileRow(const C_ProjectDoc& doc) {
  for (int32_t i = 0; i < int32_t(doc.pages.Size()); ++i)
    if (const DPage* pg = doc.pages.Page(i); pg && pg->url.StartsWith("file:")) return true;
  return false;
}

}  // namespace

// Each value, including spellings with character references, a tab or surrounding blanks, is put
// into each linking place of a page fetched over http.
TEST(PageAnalyser, AWebPageNeverNamesALocalFile) {
  // Each value in each linking place of a page fetched over http.
  const char* values[] = {
      "file:///etc/passwd", "FILE:///etc/passwd",  "file:/etc/passwd", "file://localhost/etc/passwd",
      "file:etc/passwd",    "C:\\Windows\\win.ini", "c:/boot.ini",      " file:///etc/passwd ",
      "fi&#108;e:///etc/passwd", "fi\tle:///etc/passwd", "&#102;ile:///etc/passwd",
  };
  // Each place holds one "%", replaced by the value; every pair gets its own Project so rows do
  // not carry over.
  const char* places[] = {
      "<a href=\"%\">x</a>",
      "<img src=\"%\">",
      "<frameset><frame src=\"%\" name=f></frameset>",
      "<iframe src=\"%\"></iframe>",
      "<link rel=stylesheet href=\"%\">",
      "<link rel=next href=\"%\">",
      "<body background=\"%\">",
      "<map name=m><area href=\"%\"></map>",
      "<meta http-equiv=refresh content=\"0; url=%\">",
      "<object data=\"%\"></object>",
      "<embed src=\"%\">",
      "<img src=x.gif usemap=\"%#m\">",
      "<applet code=\"a.class\" codebase=\"%\" archive=\"a.jar\"></applet>",
      "<object classid=\"java:A\" codebase=\"%\"></object>",
      "<base href=\"%\"><a href=\"x.htm\">x</a><img src=\"y.gif\">",
  };
  for (const char* place : places) {
    for (const char* value : values) {
      std::string page = "<html>" + std::string(place);
      page.replace(page.find('%'), 1, value);
      Project p;
      p.Analyse("http://h/site/evil.htm", page);
      const std::string shown = std::string(place) + " with " + value;
      // No row and no link entry may begin with "file:", and the copy must equal the page plus
      // banner, so no such attribute is rewritten.
      EXPECT_FALSE(HasLocalFileRow(p.doc)) << shown;
      for (const auto& e : p.Content()->links) {
        if (e->page < 0) continue;
        const DString& url = p.Url(e->page);
        EXPECT_FALSE(url.StartsWith("file:")) << shown << ": " << url.str();
      }
      // The stored page keeps every such attribute as it was written.
      EXPECT_EQ(p.copy.str(), page + "<!--banner-->") << shown;
    }
  }
  // A page that came from a local file links to local files as before.
  Project local;
  local.doc.linkMode = 1;
  local.Analyse("file:///C:/docs/p.htm", "<html><a href=\"file:///C:/docs/q.htm\">q</a><img src=\"C:\\docs\\i.gif\">");
  EXPECT_EQ(local.Links(), (std::vector<std::string>{"1 file://C:/docs/q.htm", "4 file://C:/docs/i.gif"}));
  EXPECT_TRUE(local.CopyHas("<a href=\"q.htm\">")) << local.copy.str();
}

TEST(PageAnalyser, AttributeValuesAreReadAsBrowsersReadThem) {
  struct Case {
    const char* value;    // as written in the page, between double quotes
    const char* address;  // the page it names
    const char* written;  // the value in the stored copy; "{n}": the address's query number
  };
  // Values are decoded the way a browser reads them: references resolved, and blanks and line
  // breaks around or inside dropped. Characters a file name cannot hold become "_", so &lt;v&gt;
  // gives the address %3Cv%3E and the file _3Cv_3E.htm. A query gives name_N.ext.
  const Case cases[] = {
      {"a&amp;b.htm", "http://h/site/a&b.htm", "a_b.htm"},
      {"list.asp?p=1&amp;q=2", "http://h/site/list.asp?p=1&q=2", "list_{n}.asp"},
      {"list.asp?p=1&q=3", "http://h/site/list.asp?p=1&q=3", "list_{n}.asp"},
      {"  x.htm\n", "http://h/site/x.htm", "x.htm"},
      {"\tsub/\ny.htm\r\n", "http://h/site/sub/y.htm", "sub/y.htm"},
      {"&#x7A;.htm", "http://h/site/z.htm", "z.htm"},
      {"&#122;&#46;htm", "http://h/site/z.htm", "z.htm"},
      {"w.htm&#35;frag", "http://h/site/w.htm", "w.htm#frag"},
      {"&lt;v&gt;.htm", "http://h/site/%3Cv%3E.htm", "_3Cv_3E.htm"},
      // Old names without ";" only when no letter, digit or "=" follows.
      {"c.asp?a=1&copy=2", "http://h/site/c.asp?a=1&copy=2", "c_{n}.asp"},
      {"d.asp?x&amp", "http://h/site/d.asp?x&", "d_{n}.asp"},
      {"e.asp?a&ampb", "http://h/site/e.asp?a&ampb", "e_{n}.asp"},
      {"f&unknown;.htm", "http://h/site/f&unknown;.htm", "f_unknown_.htm"},
  };
  for (const Case& c : cases) {
    Project p;
    p.Analyse("http://h/site/page.htm", std::string("<html><a href=\"") + c.value + "\">x</a>");
    ASSERT_EQ(p.Content()->links.Size(), 1u) << c.value;
    EXPECT_EQ(p.Url(p.Content()->links[0]->page), c.address) << c.value;
    EXPECT_TRUE(p.CopyHas(std::string("<a href=\"") + WithQueryNumber(c.written, c.address) + "\">"))
        << c.value << "\n" << p.copy.str();
  }

  // A rewritten value is written so that a browser reads it back: "&" and
  // the quote escaped, an unquoted value kept one value.
  struct Back {
    const char* tag;
    const char* written;
  };
  // These links from /site/page.htm to ../ land on h/, which no research owns, so they stay
  // online. The absolute address is written back with "&" as "&amp;" and quotes percent-encoded,
  // and an unquoted value stays unquoted.
  const Back back[] = {
      {"<a href=\"../x.php?a=1&amp;b=2\">", "<a href=\"http://h/x.php?a=1&amp;b=2\">"},
      {"<a href=\"../x.php?a=1&b=3\">", "<a href=\"http://h/x.php?a=1&amp;b=3\">"},
      // the quotes are percent-encoded in the address itself
      {"<a href='../q.php?s=&quot;x&#39;'>", "<a href='http://h/q.php?s=%22x%27'>"},
      {"<a href=../u.php?a=1&amp;b=2>", "<a href=http://h/u.php?a=1&amp;b=2>"},
  };
  for (const Back& b : back) {
    Project p;
    p.Analyse("http://h/site/page.htm", std::string("<html>") + b.tag);
    EXPECT_TRUE(p.CopyHas(b.written)) << b.tag << "\n" << p.copy.str();
  }
}

TEST(PageAnalyser, LinkTagsThatNamePagesAreHyperlinks) {
  struct Case {
    const char* tag;
    LinkType type;
  };
  // A rel word that names a page makes a hyperlink. With none such, the file name decides: t.html
  // and t.htm are pages and a bare t is not. A rel naming a loaded file, or an RSS type, keeps the
  // entry embedded even with alternate or an .htm name.
  const Case cases[] = {
      {"<link rel=next href=\"t.htm\">", LinkType::Hyperlink},
      {"<link href=\"t.htm\" rel=\"Prev\">", LinkType::Hyperlink},
      {"<link rel=\"home\" href=\"/site/\">", LinkType::Hyperlink},
      {"<link rel=up href=\"t.htm\">", LinkType::Hyperlink},
      {"<link rel=contents href=\"t.htm\">", LinkType::Hyperlink},
      {"<link rel=index href=\"t.htm\">", LinkType::Hyperlink},
      {"<link rel=\"alternate\" hreflang=en href=\"t\">", LinkType::Hyperlink},
      {"<link rel=\"start next\" href=\"t\">", LinkType::Hyperlink},
      // No word that names a page: a page by its name.
      {"<link href=\"t.html\">", LinkType::Hyperlink},
      {"<link rel=author href=\"t.htm\">", LinkType::Hyperlink},
      // Files the page loads stay embedded files.
      {"<link rel=stylesheet href=\"t.css\">", LinkType::Embedded},
      {"<link rel=\"alternate stylesheet\" href=\"t.htm\">", LinkType::Embedded},
      {"<link rel=\"shortcut icon\" href=\"t.ico\">", LinkType::Embedded},
      {"<link rel=apple-touch-icon href=\"t.png\">", LinkType::Embedded},
      {"<link rel=alternate type=\"application/rss+xml\" href=\"t.xml\">", LinkType::Embedded},
      {"<link rel=author href=\"t\">", LinkType::Embedded},
  };
  for (const Case& c : cases) {
    Project p;
    p.Analyse("http://h/site/page.htm", std::string("<html><head>") + c.tag + "</head>");
    ASSERT_EQ(p.Content()->links.Size(), 1u) << c.tag;
    // The single entry's type must match the case; one substitute is asked for exactly when it is
    // a hyperlink.
    EXPECT_EQ(p.Content()->links[0]->Type(), c.type) << c.tag;
    // Hyperlinks ask for a substitute page like those of "a".
    EXPECT_EQ(p.hooks.needed.size(), c.type == LinkType::Hyperlink ? 1u : 0u) << c.tag;
  }
  Project p;
  // A relative hyperlink from a link tag already matches the local layout and is written
  // unchanged.
  p.Analyse("http://h/site/b/page.htm", "<html><head><link rel=next href=\"../c/n.htm\"></head>");
  EXPECT_TRUE(p.CopyHas("<link rel=next href=\"../c/n.htm\">")) << p.copy.str();
}

TEST(PageAnalyser, TitlesAreReadInThePagesEncoding) {
  struct Case {
    const char* contentType;
    std::string page;
    const char* title;
  };
  // The server's charset wins over a meta charset, and a meta after the title still counts.
  // Without a charset the bytes are taken as UTF-8 when valid, else Windows-1252. An unknown
  // charset behaves like Latin-1 here, and a leading byte order mark outranks the meta. An invalid
  // byte in UTF-8 gives the replacement bytes in the expectation.
  const Case cases[] = {
      // Latin-1 by the server, by a meta tag before or after the title.
      {"text/html; charset=ISO-8859-1", "<title>T\xE9st &amp; caf\xE9</title>", "Tést & café"},
      {"", "<meta charset=\"iso-8859-1\"><title>T\xE9st</title>", "Tést"},
      {"", "<title>T\xE9st</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=latin1\">", "Tést"},
      // The server's charset wins over the page's.
      {"text/html;charset=\"utf-8\"", "<meta charset=iso-8859-1><title>T\xC3\xA9st</title>", "Tést"},
      // Without a charset: UTF-8 when the bytes are UTF-8, else Windows-1252.
      {"", "<title>T\xC3\xA9st</title>", "Tést"},
      {"text/html", "<title>\x93quoted\x94 \x80</title>", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},
      // References are characters whatever the encoding.
      {"text/html; charset=iso-8859-1", "<title>&eacute;t&#233; \xE9t\xE9</title>", "été été"},
      {"text/html; charset=koi8-r", "<title>\xF0\xD2\xC9\xD7\xC5\xD4</title>", "Привет"},
      {"text/html; charset=windows-1251", "<title>\xcf\xf0\xe8</title>", "При"},
      {"text/html; charset=no-such-charset", "<title>T\xE9st</title>", "Tést"},
      {"", "\xEF\xBB\xBF<meta charset=iso-8859-1><title>T\xC3\xA9st</title>", "Tést"},
      {"text/html; charset=utf-8", "<title>bad \xFF byte</title>", "bad \xEF\xBF\xBD byte"},
  };
  // Names resolves only eacute and amp, returning -1 for any other name.
  class Names : public EntityResolver {
   public:
    int32_t EntityCode(std::string_view name) const override {
      return name == "eacute" ? 233 : name == "amp" ? 38 : -1;
    }
  } names;
  for (const Case& c : cases) {
    Project p;
    // A separate analyser with no hooks and this resolver; SetContentType supplies the server's
    // type before the page is analysed.
    PageAnalyser analyser(p.doc, nullptr, &names);
    analyser.SetContentType(c.contentType);
    const int32_t page = p.doc.FindOrAdd("http://h/site/t.htm", 0);
    ASSERT_TRUE(analyser.AnalysePage(page, c.page, nullptr, nullptr));
    EXPECT_EQ(p.doc.pages.Page(page)->content->title, c.title) << c.contentType << " " << c.page;
  }
}
