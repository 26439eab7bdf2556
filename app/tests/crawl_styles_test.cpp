// The crawl of a site written with style sheets and responsive images,
// served on 127.0.0.1: every file the pages and their style sheets load is
// stored, every reference in the copy leads to a stored file, and references
// to files the server does not have keep their online addresses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "site/local_site_writer.h"
#include "base/byte_stream.h"
#include "base/native_path.h"
#include "platform/http/http_session.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
#include "research/rule_table.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "site/site_messages.h"
#include "ui/entity_table.h"
#include "web/css_references.h"
#include "web/net/download_queue.h"
#include "web/net/tests/test_http_server.h"
#include "app/tests/crawl_test_support.h"
#include "web/srcset.h"

namespace {

namespace fs = std::filesystem;

class StyledSite : public crawl_test::CountedSite {
 public:
  StyledSite() {
    Page("/s/index.htm",
         "<html><head><title>Styled</title>\n"
         "<link rel=\"stylesheet\" href=\"css/main.css\">\n"
         "<link rel=\"stylesheet\" href=\"css/dyn.php\">\n"
         "<style>.hero { background: url(\"img/hero.png\") }</style>\n"
         "</head><body style=\"background-image:url(img/body.png)\">\n"
         "<img src=\"img/a1.png\" srcset=\"img/a1.png 1x, img/a2.png 2x, img/a3.png 3x\">\n"
         "<picture><source srcset=\"img/p.webp\" type=\"image/webp\"><img src=\"img/p.png\"></picture>\n"
         "<img src=\"img/missing.png\">\n"
         "</body></html>",
         "text/html");
    // main.css and theme.css import each other.
    Page("/s/css/main.css",
         "@import url(\"theme.css\");\n"
         "body { background: url(../img/bg.png) }\n"
         "@font-face { font-family: F; src: url(../fonts/f.woff2) format(\"woff2\") }\n"
         ".x { background: url(../img/gone.png) } .y { background: url(#none) }\n",
         "text/css");
    Page("/s/css/theme.css", "@import 'main.css';\nh1 { background: URL( icons/h.png ) }\n", "text/css");
    Page("/s/css/dyn.php", ".d { background: url('../img/dyn.png') }", "text/css; charset=utf-8");
    for (const char* f : {"/s/img/hero.png", "/s/img/body.png", "/s/img/a1.png", "/s/img/a2.png", "/s/img/a3.png",
                          "/s/img/p.webp", "/s/img/p.png", "/s/img/bg.png", "/s/img/dyn.png",
                          "/s/css/icons/h.png", "/s/fonts/f.woff2"})
      Page(f, std::string("bytes of ") + f, "application/octet-stream");
    Server().set_keep_alive_timeout(1);
    EXPECT_TRUE(Start());
  }
};

struct Project : crawl_test::CrawlProject {
  Project() : CrawlProject("orvalis_styles") {}
  std::string Stored(const std::string& url) {
    std::string bytes;
    ReadWholeFile(FileOf(url), bytes);
    return bytes;
  }
};

// The references of a stored HTML copy: src, href, poster, srcset
// candidates and url() in style elements and attributes.
std::vector<std::string> HtmlReferences(const std::string& html) {
  std::vector<std::string> out;
  for (const std::string name : {"src", "href", "poster", "srcset", "style"}) {
    const std::string mark = " " + name + "=\"";
    for (size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      const std::string value = html.substr(from, html.find('"', from) - from);
      if (name == "srcset") {
        for (const SrcsetCandidate& c : SrcsetCandidates(value)) out.push_back(value.substr(c.begin, c.end - c.begin));
      } else if (name == "style") {
        for (const CssReference& r : FindCssReferences(value)) out.push_back(r.address);
      } else {
        out.push_back(value);
      }
    }
  }
  const size_t open = html.find("<style>");
  const size_t close = html.find("</style>");
  if (open != std::string::npos && close != std::string::npos)
    for (const CssReference& r : FindCssReferences(html.substr(open + 7, close - open - 7))) out.push_back(r.address);
  return out;
}

std::vector<std::string> CssReferences(const std::string& css) {
  std::vector<std::string> out;
  for (const CssReference& r : FindCssReferences(css)) out.push_back(r.address);
  return out;
}

TEST(CrawlStylesTest, StyleSheetsAndResponsiveImagesAreStoredAndLinked) {
  StyledSite web;
  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/s/index.htm"));
  p.Run(*r);

  // Every file the page and its style sheets load is stored, once.
  for (const char* path : {"/s/css/main.css", "/s/css/theme.css", "/s/css/dyn.php", "/s/img/hero.png",
                           "/s/img/body.png", "/s/img/a1.png", "/s/img/a2.png", "/s/img/a3.png", "/s/img/p.webp",
                           "/s/img/p.png", "/s/img/bg.png", "/s/img/dyn.png", "/s/css/icons/h.png",
                           "/s/fonts/f.woff2"}) {
    EXPECT_EQ(web.Requests(path), 1) << path;
    const std::string file = p.FileOf(web.Url(path));
    EXPECT_TRUE(!file.empty() && fs::exists(file)) << path << " at " << file;
  }
  // No node for them: they are files of the page, like images.
  ASSERT_EQ(r->children.size(), 1u);
  EXPECT_TRUE(r->children[0]->children.empty());

  // Every reference of the copies leads to a stored file, except those to
  // files the server does not have: they keep their online addresses.
  struct Copy {
    const char* path;
    bool css;
    std::set<std::string> online;
  };
  const Copy copies[] = {
      {"/s/index.htm", false, {web.Url("/s/img/missing.png")}},
      {"/s/css/main.css", true, {web.Url("/s/img/gone.png")}},
      {"/s/css/theme.css", true, {}},
      {"/s/css/dyn.php", true, {}},
  };
  for (const Copy& c : copies) {
    const std::string url = web.Url(c.path);
    const std::string stored = p.Stored(url);
    ASSERT_FALSE(stored.empty()) << c.path;
    // (the research banner at the end of a page links the map pages)
    const std::string own = stored.substr(0, stored.find("<div align=\"right\"><a target=\"_top\""));
    const std::vector<std::string> refs = c.css ? CssReferences(own) : HtmlReferences(own);
    EXPECT_FALSE(refs.empty()) << c.path;
    std::set<std::string> online;
    for (std::string ref : refs) {
      if (ref.rfind("http://", 0) == 0) {
        online.insert(ref);
        continue;
      }
      if (ref.empty() || ref[0] == '#') continue;
      for (char& ch : ref)
        if (ch == '\\') ch = '/';
      const fs::path target = (fs::path(p.FileOf(url)).parent_path() / ref).lexically_normal();
      EXPECT_TRUE(fs::exists(target)) << c.path << ": " << ref << "\n" << stored;
    }
    EXPECT_EQ(online, c.online) << c.path << "\n" << stored;
  }
  // The failed files were asked for; fragment-only references stay.
  EXPECT_EQ(web.Requests("/s/img/missing.png"), 1);
  EXPECT_EQ(web.Requests("/s/img/gone.png"), 1);
  EXPECT_NE(p.Stored(web.Url("/s/css/main.css")).find("url(#none)"), std::string::npos);
}

TEST(CrawlStylesTest, FilteredFilesKeepTheirOnlineAddresses) {
  // PNG files switched off in the rule table are not fetched: the page and
  // its style sheets point to them online, as to files that failed.
  StyledSite web;
  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/s/index.htm"));
  bool switched = false;
  for (auto& row : r->Rules()->rows)
    for (auto& ext : row->extensions)
      if (ext->extension == "png") {
        ext->load = false;
        switched = true;
      }
  ASSERT_TRUE(switched);
  p.Run(*r);
  EXPECT_EQ(web.Requests("/s/img/a1.png"), 0);
  EXPECT_EQ(web.Requests("/s/img/p.webp"), 1);
  const std::string page = p.Stored(web.Url("/s/index.htm"));
  for (const char* path : {"/s/img/a1.png", "/s/img/a2.png", "/s/img/a3.png", "/s/img/p.png", "/s/img/hero.png"})
    EXPECT_NE(page.find(web.Url(path)), std::string::npos) << path << "\n" << page;
  EXPECT_EQ(page.find(web.Url("/s/img/p.webp")), std::string::npos) << page;
  const std::string sheet = p.Stored(web.Url("/s/css/theme.css"));
  EXPECT_NE(sheet.find("URL( " + web.Url("/s/css/icons/h.png") + " )"), std::string::npos) << sheet;
}

}  // namespace
