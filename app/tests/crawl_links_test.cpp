// Crawls of small sites on 127.0.0.1 that check how links are read, followed
// and written: local files named by a web page, link tags, escaped
// ampersands, refresh targets, embedded HTML and the encoding of titles.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "site/local_site_writer.h"
#include "base/byte_stream.h"
#include "platform/http/http_session.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
#include "site/map_pages.h"
#include "site/page_state.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "site/site_messages.h"
#include "ui/entity_table.h"
#include "web/net/download_queue.h"
#include "web/net/tests/test_http_server.h"
#include "app/tests/crawl_test_support.h"

namespace {

namespace fs = std::filesystem;

using crawl_test::ReadAll;

// Returns the path of a new folder named from "orvalis_links", or an empty string when none could
// be made.
std::string MakeTempDir() { return crawl_test::MakeTempDir("orvalis_links"); }

// A site whose pages the test gives; every request is counted by its path
// and query.
class Site : public crawl_test::CountedSite {
 public:
  // With countQuery set, a request for list.php?a=1&b=2 is counted under the key
  // "/site/list.php?a=1;b=2;" rather than under its path alone.
  Site() : CountedSite(/*countQuery=*/true) {}
};

struct Project : crawl_test::CrawlProject {
  Project() : CrawlProject("orvalis_links") {}
  // Every file of the project folder that holds the text.
  std::vector<std::string> FilesHolding(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && ReadAll(e.path().string()).find(text) != std::string::npos)
        out.push_back(e.path().string());
    return out;
  }
};

// Every way a page can name a local file must leave that file unread and out of the page table,
// while the crawl still reaches the ordinary pages behind those links.
TEST(CrawlLinksTest, AWebPageFetchesNothingLocal) {
  // A file of the user's that the pages name in every way they can.
  const std::string home = MakeTempDir();
  const std::string secret = home + "/secret.gif";
  std::ofstream(secret) << "GIF89a SECRET-MARKER";
  // The same local file is named through a plain link, an image, an upper-case scheme, a link tag,
  // an iframe, a scheme spelled with a numeric character reference, a refresh target and a drive
  // path; the string is later searched for unchanged in the stored copy.
  const std::string links = "<a href=\"file://" + secret + "\">a</a>\n" +
                            "<img src=\"file://" + secret + "\">\n" +
                            "<img src=\"FILE://" + secret + "\">\n" +
                            "<link rel=next href=\"file://" + secret + "\">\n" +
                            "<iframe src=\"file://" + secret + "\"></iframe>\n" +
                            "<embed src=\"fi&#108;e://" + secret + "\">\n" +
                            "<meta http-equiv=refresh content=\"0; url=file://" + secret + "\">\n" +
                            "<img src=\"C:\\secret.gif\">\n";
  const std::string index = "<html><body>\n" + links + "<a href=\"frames.htm\">f</a></body></html>";
  // The frameset mixes a local frame with an ordinary one, so reaching ok.htm shows the crawl kept
  // going past the local frame.
  const std::string frames = "<html><frameset><frame src=\"file://" + secret + "\" name=a>"
                             "<frame src=\"ok.htm\" name=b></frameset></html>";
  // The base element points at the user's folder, so the relative image name would resolve to the
  // local file if the base were obeyed for fetching.
  const std::string based = "<html><base href=\"file://" + home + "/\"><img src=\"secret.gif\"></html>";
  Site web;
  web.Page("/site/index.htm", index);
  web.Page("/site/frames.htm", frames);
  web.Page("/site/ok.htm", "<html><body><a href=\"based.htm\">b</a></body></html>");
  web.Page("/site/based.htm", based);
  ASSERT_TRUE(web.Start());

  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/site/index.htm"));
  p.Run(*r);

  // A state of Page for ok.htm and based.htm shows that the crawl went through the frameset and on
  // to the page with the base element.
  EXPECT_EQ(p.State(web.Url("/site/ok.htm")), PageState::Page) << web.AllRequests();
  EXPECT_EQ(p.State(web.Url("/site/based.htm")), PageState::Page) << web.AllRequests();
  // Nothing of the file reached the project, and no row names it.
  EXPECT_TRUE(p.FilesHolding("SECRET-MARKER").empty()) << p.FilesHolding("SECRET-MARKER")[0];
  // Rows of the page table can be empty, so null pages are skipped rather than read.
  for (int32_t i = 0; i < int32_t(p.doc.pages.Size()); ++i) {
    const DPage* pg = p.doc.pages.Page(i);
    if (!pg) continue;
    EXPECT_EQ(pg->url.str().find(secret), std::string::npos) << pg->url.str();
  }
  // The stored pages keep those links as they were written.
  EXPECT_NE(p.Stored(web.Url("/site/index.htm")).find(links), std::string::npos)
      << p.Stored(web.Url("/site/index.htm"));
  EXPECT_NE(p.Stored(web.Url("/site/frames.htm")).find("<frame src=\"file://" + secret + "\" name=a>"),
            std::string::npos);
  // The substring drops the 6 characters of "<html>" and the 7 of "</html>" (6 + 7 = 13), so it
  // checks that the base element and the image stand in the copy exactly as served.
  EXPECT_NE(p.Stored(web.Url("/site/based.htm")).find(based.substr(6, based.size() - 13)), std::string::npos)
      << p.Stored(web.Url("/site/based.htm"));
  // Only the folder made here is removed; the project folder is removed by the project itself.
  fs::remove_all(home);
}

TEST(CrawlLinksTest, LinkTagChainIsFollowedAndRewritten) {
  Site web;
  // Pages p1 to p4 form a chain: each page links its neighbours through prev and next, and every
  // page links the same style sheet and the home page.
  for (int i = 1; i <= 4; ++i) {
    std::string page = "<html><head><title>Page " + std::to_string(i) + "</title>";
    page += "<link rel=\"stylesheet\" href=\"style.css\">";
    if (i > 1) page += "<link rel=\"prev\" href=\"p" + std::to_string(i - 1) + ".htm\">";
    if (i < 4) page += "<link rel=\"next\" href=\"p" + std::to_string(i + 1) + ".htm\">";
    page += "<link rel=\"home\" href=\"/site/\">";
    page += "</head><body>" + std::to_string(i) + "</body></html>";
    web.Page("/site/p" + std::to_string(i) + ".htm", page);
  }
  web.Page("/site/", "<html><head><title>Home</title><link rel=next href=\"p1.htm\"></head></html>");
  web.Page("/site/style.css", "body { color: black }", "text/css");
  ASSERT_TRUE(web.Start());

  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/site/p1.htm"));
  p.Run(*r);
  const auto tree = p.Tree(*r);
  for (int i = 1; i <= 4; ++i) {
    const std::string url = web.Url("/site/p" + std::to_string(i) + ".htm");
    EXPECT_NE(std::find(tree.begin(), tree.end(), url), tree.end()) << url << "\n" << web.AllRequests();
    // Each page is linked from both its neighbours, yet it must be requested exactly once.
    EXPECT_EQ(web.Requests("/site/p" + std::to_string(i) + ".htm"), 1) << url;
    EXPECT_EQ(p.State(url), PageState::Page) << url;
    const int32_t page = p.doc.Find(url);
    // A page with no parsed content would have no title to compare, so the test stops here for
    // that page.
    ASSERT_NE(p.doc.pages.Page(page)->content, nullptr) << url;
    EXPECT_EQ(p.doc.pages.Page(page)->content->title.str(), "Page " + std::to_string(i));
  }
  // The home page is reachable only through the rel=home link tags, so its state shows that those
  // tags are followed too.
  EXPECT_EQ(p.State(web.Url("/site/")), PageState::Page);
  // Rewritten into the copy; the style sheet stays an embedded file.
  const std::string second = p.Stored(web.Url("/site/p2.htm"));
  EXPECT_NE(second.find("<link rel=\"prev\" href=\"p1.htm\">"), std::string::npos) << second;
  EXPECT_NE(second.find("<link rel=\"next\" href=\"p3.htm\">"), std::string::npos) << second;
  // The link to "/site/" must be rewritten to the stored name the test expects for that folder
  // address, "_index.htm".
  EXPECT_NE(second.find("<link rel=\"home\" href=\"_index.htm\">"), std::string::npos) << second;
  EXPECT_NE(second.find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos) << second;
  // The style sheet is linked from all five pages but fetched once, and it gets no node in the
  // tree because it is kept as a file of the page.
  EXPECT_EQ(web.Requests("/site/style.css"), 1);
  EXPECT_EQ(std::count(tree.begin(), tree.end(), web.Url("/site/style.css")), 0);
}

TEST(CrawlLinksTest, EscapedAmpersandsAndLowerCaseRefreshFetchTheRightPages) {
  Site web;
  web.Page("/site/index.htm",
           "<html><body><a href=\"list.php?a=1&amp;b=2\">list</a>\n"
           "<a href=\" a&amp;b.htm\n\">amp</a>\n"
           "<a href=\"go.htm\">go</a></body></html>");
  web.Server().Get("/site/list.php", [](const httplib::Request& req, httplib::Response& res) {
    // A request that still carried "&amp;" would arrive with a parameter named "amp;b" and no b,
    // so it gets a 404 instead of the list.
    if (req.get_param_value("a") == "1" && req.get_param_value("b") == "2" && !req.has_param("amp;b"))
      res.set_content("<html><body>the list</body></html>", "text/html");
    else
      res.status = 404;
  });
  web.Page("/site/a&b.htm", "<html><body>ampersand</body></html>");
  // The refresh target is wrapped in single quotes inside the content attribute.
  web.Page("/site/go.htm",
           "<html><head><meta http-equiv=\"Refresh\" content=\"0; url='target.htm'\"></head></html>");
  web.Page("/site/target.htm", "<html><body>target</body></html>");
  ASSERT_TRUE(web.Start());

  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/site/index.htm"));
  p.Run(*r);
  SCOPED_TRACE(web.AllRequests());
  // The request key is built from the parsed query parameters, so this single count shows that the
  // server received a=1 and b=2 as separate parameters.
  EXPECT_EQ(web.Requests("/site/list.php?a=1;b=2;"), 1);
  EXPECT_EQ(p.State(web.Url("/site/list.php?a=1&b=2")), PageState::Page);
  EXPECT_NE(p.Stored(web.Url("/site/list.php?a=1&b=2")).find("the list"), std::string::npos);
  EXPECT_EQ(web.Requests("/site/a&b.htm"), 1);
  EXPECT_NE(p.Stored(web.Url("/site/a&b.htm")).find("ampersand"), std::string::npos);
  EXPECT_EQ(web.Requests("/site/target.htm"), 1);
  EXPECT_EQ(p.State(web.Url("/site/target.htm")), PageState::Page);
  // The stored links open the stored pages.
  const std::string index = p.Stored(web.Url("/site/index.htm"));
  const std::string listLink = p.doc.pages.Page(p.doc.Find(web.Url("/site/list.php?a=1&b=2")))->localPath.str();
  // The stored path uses backslash separators, so the name after the last one is the file name;
  // with no backslash, rfind gives npos and npos + 1 wraps to 0, which keeps the whole path.
  const std::string listName = listLink.substr(listLink.rfind('\\') + 1);
  EXPECT_NE(index.find("<a href=\"" + listName + "\">list</a>"), std::string::npos) << index;
  // The refresh is written back with the quotes removed, "URL" in upper case and the target
  // rewritten to its stored name.
  EXPECT_NE(p.Stored(web.Url("/site/go.htm")).find("content=\"0; URL=target.htm\""), std::string::npos)
      << p.Stored(web.Url("/site/go.htm"));
}

TEST(CrawlLinksTest, EmbeddedHtmlIsStoredAsAPageAndItsFilesFetched) {
  Site web;
  web.Page("/site/index.htm",
           "<html><body><object data=\"panel.dat\"></object><embed src=\"/site/box\"></body></html>");
  web.Page("/site/panel.dat", "<html><body><img src=\"pic.gif\"><a href=\"more.htm\">m</a></body></html>");
  web.Page("/site/box", "<!DOCTYPE html><p>box <img src=\"box.gif\">", "application/octet-stream");
  web.Page("/site/pic.gif", "GIF89a pic", "image/gif");
  web.Page("/site/box.gif", "GIF89a box", "image/gif");
  web.Page("/site/more.htm", "<html><body>more</body></html>");
  ASSERT_TRUE(web.Start());

  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/site/index.htm"));
  p.Run(*r);
  SCOPED_TRACE(web.AllRequests());
  EXPECT_EQ(web.Requests("/site/pic.gif"), 1);
  EXPECT_EQ(web.Requests("/site/box.gif"), 1);
  EXPECT_EQ(web.Requests("/site/more.htm"), 1);
  EXPECT_EQ(p.State(web.Url("/site/more.htm")), PageState::Page);
  // The object's data file must be stored as a page with parsed content, not as a plain file.
  EXPECT_NE(p.doc.pages.Page(p.doc.Find(web.Url("/site/panel.dat")))->content, nullptr);
  // The image must be stored with exactly the bytes the server sent.
  EXPECT_EQ(ReadAll(p.doc.LocalFileName(p.doc.Find(web.Url("/site/pic.gif"))).str()), "GIF89a pic");
}

TEST(CrawlLinksTest, ALatin1TitleShowsInTheResearchPage) {
  Site web;
  // The first page gives its charset in the Content-Type header, meta.htm declares its charset in
  // a meta element, and deep.htm declares none.
  web.Page("/site/index.htm",
           "<html><head><title>T\xE9st &amp; caf\xE9</title></head><body><a href=\"meta.htm\">m</a>"
           "<a href=\"sub/deep.htm\">d</a></body></html>",
           "text/html; charset=ISO-8859-1");
  web.Page("/site/meta.htm",
           "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
           "<title>\x93Zitat\x94</title></head></html>");
  web.Page("/site/sub/deep.htm", "<html><head><title>Gr\xC3\xBC\xC3\x9F" "e</title></head></html>");
  ASSERT_TRUE(web.Start());

  Project p;
  DResearch* r = p.doc.AddResearch(web.Url("/site/index.htm"));
  p.Run(*r);
  // The map pages are written only by this explicit call; the crawl run alone does not produce the
  // file read on the next line.
  WriteAllMapPages(p.site);
  // The map page of a research is expected at proj/p<id>.htm inside the project folder, using the
  // research's numeric id.
  const std::string map = ReadAll(p.dir + "/proj/p" + std::to_string(r->id) + ".htm");
  // The map declares UTF-8 right after its HEAD tag, so every title in it must have been converted
  // to UTF-8.
  EXPECT_NE(map.find("<HEAD>\n<meta charset=\"utf-8\">\n"), std::string::npos) << map;
  EXPECT_NE(map.find("T\xC3\xA9st&nbsp;&amp;&nbsp;caf\xC3\xA9"), std::string::npos) << map;
  EXPECT_NE(map.find("\xE2\x80\x9CZitat\xE2\x80\x9D"), std::string::npos) << map;
  EXPECT_NE(map.find("Gr\xC3\xBC\xC3\x9F" "e"), std::string::npos) << map;
  // Links written into pages and the map use "/" only.
  for (const auto& e : fs::recursive_directory_iterator(p.dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".htm") continue;
    const std::string text = ReadAll(e.path().string());
    EXPECT_EQ(text.find('\\'), std::string::npos) << e.path() << "\n" << text;
  }
}

}  // namespace
