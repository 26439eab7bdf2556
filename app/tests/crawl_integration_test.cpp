// The crawl against a small site served on 127.0.0.1, writing a real local
// copy through the site writer.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "app/cli.h"
#include "site/local_site_writer.h"
#include "base/byte_stream.h"
#include "platform/http/http_session.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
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

// The fixture site under /site/, with another "server" under /other/.
class FixtureSite : public crawl_test::CountedSite {
 public:
  // Registers every page, the slow handler and the redirects, then starts the server; a failed
  // Start shows as a test failure but the constructor still returns. The index links one case of
  // each kind that the whole-server test checks: a redirect to a page with no node, a redirect to
  // a page that has one, a folder address without "/", a 404, duplicate content, frames, a
  // refresh, another folder treated as another server, a three-level chain and an embedded image.
  FixtureSite() {
    Page("/site/index.htm",
         "<html><head><title>Start</title></head><body>\n"
         "<a href=\"two.htm\">two</a>\n"
         "<a href=\"moved.htm\">moved to two</a>\n"
         "<a href=\"old.htm\">old</a>\n"
         "<a href=\"dir\">dir</a>\n"
         "<a href=\"missing.htm\">missing</a>\n"
         "<a href=\"copy.htm\">copy of two</a>\n"
         "<a href=\"frames.htm\">frames</a>\n"
         "<a href=\"refresh.htm\">refresh</a>\n"
         "<a href=\"/other/ext.htm\">other server</a>\n"
         "<a href=\"deep1.htm\">deep</a>\n"
         "<img src=\"img.gif\">\n"
         "</body></html>");
    // two.htm and copy.htm have byte-identical bodies; FixtureSiteWholeServer relies on this to
    // see that copy.htm gets no node of its own.
    Page("/site/two.htm", "<html><body>Two <a href=\"shared.htm\">s</a></body></html>");
    Page("/site/copy.htm", "<html><body>Two <a href=\"shared.htm\">s</a></body></html>");
    Page("/site/new.htm", "<html><body>New <a href=\"shared.htm\">s</a> <img src=\"img.gif\"></body></html>");
    Page("/site/shared.htm", "<html><body>Shared</body></html>");
    Page("/site/dir/", "<html><body>Dir <a href=\"inner.htm\">inner</a></body></html>");
    Page("/site/dir/inner.htm", "<html><body>Inner <a href=\"../index.htm\">home</a></body></html>");
    // The right frame holds an iframe to inline.htm, so inline.htm is reached only as embedded
    // content of a frame page, never through a link.
    Page("/site/frames.htm",
         "<html><frameset cols=\"50%,50%\"><frame src=\"left.htm\" name=\"l\"><frame src=\"right.htm\" "
         "name=\"r\"></frameset></html>");
    Page("/site/left.htm", "<html><body>Left <a href=\"shared.htm\">s</a></body></html>");
    Page("/site/right.htm", "<html><body>Right <iframe src=\"inline.htm\"></iframe></body></html>");
    Page("/site/inline.htm", "<html><body>Inline</body></html>");
    // A zero-delay refresh whose only target is target.htm, which no page links.
    Page("/site/refresh.htm",
         "<html><head><meta http-equiv=\"refresh\" content=\"0; URL=target.htm\"></head></html>");
    Page("/site/target.htm", "<html><body>Target</body></html>");
    // The chain index -> deep1 -> deep2 -> deep3 is what DepthLimits measures: with index at level
    // 1, deep1 needs depth 2 and deep2 needs depth 3.
    Page("/site/deep1.htm", "<html><body><a href=\"deep2.htm\">2</a></body></html>");
    Page("/site/deep2.htm", "<html><body><a href=\"deep3.htm\">3</a></body></html>");
    Page("/site/deep3.htm", "<html><body>3</body></html>");
    // ext2.htm is reachable only through ext.htm, so any request for it means the crawl went past
    // ext.htm.
    Page("/other/ext.htm", "<html><body>Ext <a href=\"ext2.htm\">2</a></body></html>");
    Page("/other/ext2.htm", "<html><body>Ext2</body></html>");
    // Served with its own content type instead of text/html, unlike the pages registered above.
    Page("/site/img.gif", std::string("GIF89a\x01\x00\x01\x00", 10), "image/gif");
    // Answers only after 1500 ms; TimeLimitStopsABlockedTransfer gives the run 200 ms and wants
    // control back before 1400 ms, so the transfer has to be abandoned, not waited for.
    Server().Get("/slow/page.htm", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("<html><body>late</body></html>", "text/html");
    });
    Redirect("/site/old.htm", "/site/new.htm", 301);
    Redirect("/site/moved.htm", "/site/two.htm", 301);
    // 302, unlike the two 301s above, so both redirect codes are exercised.
    Redirect("/site/dir", "/site/dir/", 302);
    Server().set_keep_alive_timeout(1);
    EXPECT_TRUE(Start());
  }
};

std::string MakeTempDir() { return crawl_test::MakeTempDir("orvalis_crawl"); }

// A project in a fresh folder, crawled through the site writer.
struct Project : crawl_test::CrawlProject {
  Project() : CrawlProject("orvalis_crawl") {}
  // Only registers the research in the document; nothing is fetched until Run.
  DResearch* Add(const std::string& url) {
    DResearch* r = doc.AddResearch(url);
    return r;
  }
};

// Linear search; the trees here have at most a few dozen entries.
bool Contains(const std::vector<std::string>& v, const std::string& s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

TEST(CrawlIntegrationTest, FixtureSiteWholeServer) {
  FixtureSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/site/index.htm"));
  p.Run(*r);
  // The tree is printed into SCOPED_TRACE so that each failing expectation below shows the whole
  // list of nodes.
  const auto tree = p.Tree(*r);
  std::ostringstream shown;
  for (const auto& t : tree) shown << t << "\n";
  SCOPED_TRACE(shown.str());

  // 301 to a page without a node: the node stands for the new page.
  EXPECT_TRUE(Contains(tree, web.Url("/site/new.htm")));
  // The old address keeps the Redirect state while the page it points to is the one stored as a
  // Page.
  EXPECT_EQ(p.State(web.Url("/site/old.htm")), PageState::Redirect);
  EXPECT_EQ(p.State(web.Url("/site/new.htm")), PageState::Page);
  // 301 to a page that has a node: one node for two.htm.
  EXPECT_EQ(std::count(tree.begin(), tree.end(), web.Url("/site/two.htm")), 1);
  // Identical content under two addresses: copy.htm has no node of its own.
  EXPECT_FALSE(Contains(tree, web.Url("/site/copy.htm")));
  // 302 from a directory address without "/".
  EXPECT_TRUE(Contains(tree, web.Url("/site/dir/")));
  // The redirect's target, with the trailing "/", is the address that holds the stored page.
  EXPECT_EQ(p.State(web.Url("/site/dir/")), PageState::Page);
  EXPECT_TRUE(Contains(tree, web.Url("/site/dir/inner.htm")));
  // 404.
  EXPECT_EQ(p.State(web.Url("/site/missing.htm")), PageState::Missing);
  // Frames and the refresh target are fetched and stored; the frames' links
  // are followed.
  EXPECT_EQ(p.State(web.Url("/site/left.htm")), PageState::Page);
  // Frames are stored as pages although only frames.htm links them.
  EXPECT_EQ(p.State(web.Url("/site/right.htm")), PageState::Page);
  // The refresh target is fetched even though no href names it.
  EXPECT_EQ(p.State(web.Url("/site/target.htm")), PageState::Page);
  // The inline frame of a frame page is fetched with it.
  EXPECT_EQ(p.State(web.Url("/site/inline.htm")), PageState::Page);
  // Stored as a Page yet absent from the tree: embedded content gets no node.
  EXPECT_FALSE(Contains(tree, web.Url("/site/inline.htm")));
  // Another server (another folder of the host) without flag 0x400: not
  // fetched, the link stays online.
  EXPECT_EQ(web.Requests("/other/ext.htm"), 0);
  // Fetched once in the run though several nodes link them.
  EXPECT_EQ(web.Requests("/site/shared.htm"), 1);
  // Each of these counts is 1 although several pages reference the file; with two.htm the redirect
  // from moved.htm also leads there.
  EXPECT_EQ(web.Requests("/site/img.gif"), 1);
  EXPECT_EQ(web.Requests("/site/two.htm"), 1);
  EXPECT_EQ(web.Requests("/site/deep3.htm"), 1);
  // After Run returns nothing is left running or stopped, and the download pool has shut all its
  // threads down.
  EXPECT_EQ(p.crawl.progress.running, 0);
  EXPECT_EQ(p.crawl.progress.stopped, 0);
  EXPECT_EQ(p.queue.Pool().Threads(), 0);
}

// Each case is a pair of flags for Run plus the state and the most requests expected for ext.htm.
TEST(CrawlIntegrationTest, OtherServerWithFlags) {
  struct Case {
    bool other;
    bool available;
    PageState ext;
    int extRequests;
  } cases[] = {
      {false, false, PageState::None, 0},
      {true, false, PageState::Page, 1},
      {true, true, PageState::Available, 1},  // the headers are asked for
  };
  // A fresh site and project per case, so request counters and page states start from zero.
  for (const Case& c : cases) {
    FixtureSite web;
    Project p;
    DResearch* r = p.Add(web.Url("/site/index.htm"));
    // Depth 2 puts ext.htm at level 2, so its own link to ext2.htm is past the limit in every
    // case.
    p.Run(*r, DepthMode::Limit, 2, c.other, c.available);
    const std::string label = std::to_string(c.other) + "/" + std::to_string(c.available);
    // With neither flag the page may be left without a state or marked Substitute; the state is
    // printed as an int on failure.
    EXPECT_EQ(p.State(web.Url("/other/ext.htm")) == c.ext ||
                  (c.ext == PageState::None && p.State(web.Url("/other/ext.htm")) == PageState::Substitute),
              true)
        << label << " state " << int(p.State(web.Url("/other/ext.htm")));
    // At most, not exactly: the no-flag case must make no request at all.
    EXPECT_LE(web.Requests("/other/ext.htm"), c.extRequests) << label;
    EXPECT_EQ(web.Requests("/other/ext2.htm"), 0) << label;
  }
}

// Each case gives the depth and the expected request counts for deep1 and deep2 (see the chain in
// FixtureSite).
TEST(CrawlIntegrationTest, DepthLimits) {
  struct Case {
    int32_t depth;
    int deep1, deep2;
  } cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}};
  for (const Case& c : cases) {
    FixtureSite web;
    Project p;
    DResearch* r = p.Add(web.Url("/site/index.htm"));
    p.Run(*r, DepthMode::Limit, c.depth);
    EXPECT_EQ(web.Requests("/site/index.htm"), 1) << c.depth;
    // The image is embedded in the start page, so it is fetched even at depth 1, where no link is
    // followed.
    EXPECT_EQ(web.Requests("/site/img.gif"), 1) << c.depth;  // embedded files at any depth
    EXPECT_EQ(web.Requests("/site/deep1.htm"), c.deep1) << c.depth;
    EXPECT_EQ(web.Requests("/site/deep2.htm"), c.deep2) << c.depth;
  }
}

TEST(CrawlIntegrationTest, TimeLimitStopsABlockedTransfer) {
  FixtureSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/slow/page.htm"));
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  // StartRun only queues the research; RunUntilIdle drives it until the queue empties or the
  // deadline passes.
  p.crawl.StartRun(*r, o);
  const auto begin = std::chrono::steady_clock::now();
  // false means the deadline at 200 ms came before the run went idle.
  EXPECT_FALSE(p.crawl.RunUntilIdle(begin + std::chrono::milliseconds(200)));
  // Well below the server's 1500 ms sleep, so RunUntilIdle did not wait for the blocked answer.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1400));
  EXPECT_EQ(p.queue.Count(), 0);
  EXPECT_EQ(p.crawl.progress.running, 0);
  EXPECT_EQ(p.crawl.progress.stopped, 0);
  // Stopping leaves the pool's maximum of four threads as it was.
  EXPECT_EQ(p.queue.Pool().MaxThreads(), 4);
  // The stopped page keeps no content and gets the aborted page.
  EXPECT_EQ(p.State(web.Url("/slow/page.htm")), PageState::Missing);
  std::string text;
  // Its local file still exists and holds a page with the text "Download Aborted".
  ReadWholeFile(p.doc.LocalFileName(p.doc.Find(web.Url("/slow/page.htm"))).str(), text);
  EXPECT_NE(text.find("Download Aborted"), std::string::npos) << text;
}

// Every href and src of the HTML files under dir that is not an online
// address names an existing file. Returns the broken ones.
std::vector<std::string> BrokenLocalLinks(const std::string& dir, int& checked) {
  std::vector<std::string> broken;
  // Only double-quoted href and src values are matched, in any letter case; single-quoted or
  // unquoted attributes are not checked.
  const std::regex attr("(?:href|src)\\s*=\\s*\"([^\"]*)\"", std::regex::icase);
  // Walks every subfolder of the mirror, so pages under each stored host and path are included.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".htm" && ext != ".html") continue;
    std::string text;
    ReadWholeFile(entry.path().string(), text);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), attr); it != std::sregex_iterator(); ++it) {
      std::string link = (*it)[1];
      // Skipped: empty values, pure fragments, anything with a scheme separator, and mailto or
      // javascript prefixes (rfind at 0 is a prefix test).
      if (link.empty() || link[0] == '#' || link.find("://") != std::string::npos ||
          link.rfind("mailto:", 0) == 0 || link.rfind("javascript:", 0) == 0)
        continue;
      // Drops the fragment; with no "#" find returns npos and substr keeps the whole string.
      link = link.substr(0, link.find('#'));
      // Backslashes are turned into "/" so the link resolves as a path on this system.
      for (char& ch : link)
        if (ch == '\\') ch = '/';
      fs::path target = entry.path().parent_path() / link;
      // A link to a folder counts as a link to the _index.htm inside it, e.g. "dir/" resolves to
      // ".../dir/_index.htm".
      if (fs::is_directory(target)) target /= "_index.htm";
      // Counts every local link tried, so the caller can check that enough were seen.
      ++checked;
      // The report keeps the attribute as written, not the resolved path.
      if (!fs::exists(target)) broken.push_back(entry.path().string() + " -> " + (*it)[1].str());
    }
  }
  return broken;
}

TEST(CrawlIntegrationTest, MirrorLeavesACompleteCopyAndTheMap) {
  FixtureSite web;
  const std::string dir = MakeTempDir() + "/mirror";
  char* buf = nullptr;
  size_t len = 0;
  // The CLI writes its summary into a growing memory buffer; buf and len are valid only after
  // fclose and buf must be freed.
  FILE* out = open_memstream(&buf, &len);
  const int rc = RunCli({"mirror", web.Url("/site/index.htm"), dir}, out, stderr, false);
  std::fclose(out);
  const std::string summary(buf, len);
  free(buf);
  // The run still completes but reports failed pages because missing.htm answers 404; the summary
  // is printed on failure.
  EXPECT_EQ(rc, kCliPagesFailed) << summary;  // missing.htm failed
  // The summary must report exactly one missing page and the count of stored pages.
  EXPECT_NE(summary.find("1 fehlend"), std::string::npos) << summary;
  EXPECT_NE(summary.find("Seiten gespeichert"), std::string::npos) << summary;

  int checked = 0;
  const auto broken = BrokenLocalLinks(dir, checked);
  EXPECT_TRUE(broken.empty()) << broken.size() << " broken, first: " << (broken.empty() ? "" : broken[0]);
  // More than 20 local links must have been checked, so a nearly empty mirror cannot pass with no
  // broken links.
  EXPECT_GT(checked, 20);

  // The map: the overview and the research page list the tree.
  std::string overview, research;
  // The overview map is written next to the mirror folder under the folder's own name.
  EXPECT_TRUE(ReadWholeFile(dir + "/mirror.htm", overview));
  bool found = false;
  // The research page is any file in the project folder whose name starts with "p"; if several
  // match, the last one read wins.
  for (const auto& entry : fs::directory_iterator(dir + "/mirror")) {
    if (entry.path().filename().string().rfind("p", 0) == 0) {
      ReadWholeFile(entry.path().string(), research);
      found = true;
    }
  }
  // ASSERT stops the test here, since the name checks below would be meaningless on an empty
  // string.
  ASSERT_TRUE(found);
  for (const char* page : {"two.htm", "new.htm", "inner.htm", "deep3.htm", "frames.htm"})
    EXPECT_NE(research.find(page), std::string::npos) << page;
  EXPECT_EQ(web.Requests("/site/shared.htm"), 1);
  // Removes the whole temporary folder, not just the mirror inside it.
  fs::remove_all(fs::path(dir).parent_path());
}

TEST(CrawlIntegrationTest, MirrorWithDepthAndBadArguments) {
  FixtureSite web;
  const std::string dir = MakeTempDir();
  FILE* devnull = std::fopen("/dev/null", "w");
  // Depth 1 from two.htm fetches only two.htm, so its link to shared.htm must not be requested.
  EXPECT_EQ(RunCli({"mirror", web.Url("/site/two.htm"), dir + "/m", "--depth", "1"}, devnull, devnull, false),
            kCliOk);
  EXPECT_EQ(web.Requests("/site/shared.htm"), 0);
  // Each bad case is a full argument list: missing or malformed values, an unknown option or
  // command, a depth mode out of range and start addresses that are not fetchable.
  struct Case {
    std::vector<std::string> args;
  } bad[] = {
      {{"mirror"}},
      {{"mirror", "http://x/"}},
      {{"mirror", "http://x/", dir + "/m", "--depth"}},
      {{"mirror", "http://x/", dir + "/m", "--depth", "-3"}},
      {{"mirror", "http://x/", dir + "/m", "--bogus"}},
      {{"crawl", dir + "/m", "http://x/", "--mode", "7"}},
      {{"frobnicate"}},
      {{"mirror", "mailto:a@b.c", dir + "/m"}},
      {{"crawl", dir + "/m", "javascript:void(0)"}},
  };
  for (const Case& c : bad) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    // Every one must be refused with the same code; the joined line names the case on failure.
    EXPECT_EQ(RunCli(c.args, devnull, devnull, false), kCliBadArguments) << line;
  }
  // help succeeds, so the refusals above come from the arguments, not from RunCli failing in
  // general.
  EXPECT_EQ(RunCli({"help"}, devnull, devnull, false), kCliOk);
  std::fclose(devnull);
  fs::remove_all(dir);
}

TEST(CrawlIntegrationTest, LocalFilesAreCrawledLikeAServer) {
  const std::string dir = MakeTempDir();
  fs::create_directories(dir + "/src/sub");
  std::ofstream(dir + "/src/index.htm") << "<html><a href=\"sub/b.htm\">b</a><a href=\"gone.htm\">g</a>"
                                           "<img src=\"p.gif\"></html>";
  std::ofstream(dir + "/src/sub/b.htm") << "<html><body>b</body></html>";
  std::ofstream(dir + "/src/p.gif") << "GIF89a";
  Project p;
  DResearch* r = p.Add(dir + "/src/index.htm");  // a path from the root: a local file
  p.Run(*r);
  // The tree keeps link order and includes gone.htm even though it does not exist; the image is
  // not a node.
  EXPECT_EQ(p.Tree(*r), (std::vector<std::string>{"file://" + dir + "/src/index.htm", "file://" + dir + "/src/sub/b.htm",
                                                  "file://" + dir + "/src/gone.htm"}));
  EXPECT_EQ(p.State("file://" + dir + "/src/sub/b.htm"), PageState::Page);
  // A file that does not exist gets the same Missing state as a 404.
  EXPECT_EQ(p.State("file://" + dir + "/src/gone.htm"), PageState::Missing);
  std::string gif;
  // The embedded image is still copied, byte for byte, into the project's local files.
  EXPECT_TRUE(ReadWholeFile(p.doc.LocalFileName(p.doc.Find("file://" + dir + "/src/p.gif")).str(), gif));
  EXPECT_EQ(gif, "GIF89a");
  fs::remove_all(dir);
}

TEST(CrawlIntegrationTest, CrawlListsTheTreeWithPageStates) {
  FixtureSite web;
  const std::string dir = MakeTempDir();
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  // --tree makes the CLI print the research and each page with its state after the run.
  const int rc = RunCli({"crawl", dir + "/p", web.Url("/site/two.htm"), "--depth", "2", "--tree"}, out, stderr,
                        false);
  std::fclose(out);
  const std::string text(buf, len);
  free(buf);
  EXPECT_EQ(rc, kCliOk) << text;
  EXPECT_NE(text.find("Recherche "), std::string::npos) << text;
  EXPECT_NE(text.find("/site/two.htm (gespeichert)"), std::string::npos) << text;
  EXPECT_NE(text.find("/site/shared.htm (gespeichert)"), std::string::npos) << text;
  // The map page is written inside the project folder under the folder's name.
  EXPECT_TRUE(fs::exists(dir + "/p/p.htm"));

  // Without storing, nothing of the site is written, and no map.
  out = std::fopen("/dev/null", "w");
  // --no-store and --no-map: the run fetches but writes neither the pages nor the map.
  EXPECT_EQ(RunCli({"crawl", dir + "/q", web.Url("/site/two.htm"), "--no-store", "--no-map"}, out, out, false),
            kCliOk);
  std::fclose(out);
  // No http subfolder means no page of the site was written.
  EXPECT_FALSE(fs::exists(dir + "/q/http"));
  EXPECT_FALSE(fs::exists(dir + "/q/q.htm"));
  fs::remove_all(dir);
}

// Output and errors both go into one buffer, so a caller sees messages in the order they were
// written.
std::string RunCapture(const std::vector<std::string>& args, int& rc) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* out = open_memstream(&buf, &len);
  rc = RunCli(args, out, out, false);
  std::fclose(out);
  std::string text(buf, len);
  free(buf);
  return text;
}

TEST(CrawlIntegrationTest, ResearchesAreAddedFirstAndRunTogether) {
  FixtureSite web;
  const std::string dir = MakeTempDir();
  int rc = -1;
  // An empty project, then two researches added without fetching anything.
  std::string text = RunCapture({"crawl", dir + "/p", "--no-run"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  EXPECT_TRUE(fs::exists(dir + "/p/p.orx"));
  text = RunCapture({"crawl", dir + "/p", web.Url("/site/two.htm"), "--no-run"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  text = RunCapture({"crawl", dir + "/p", web.Url("/site/shared.htm"), "--no-run"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  // Adding researches with --no-run fetches nothing.
  EXPECT_EQ(web.Requests("/site/two.htm") + web.Requests("/site/shared.htm"), 0);
  text = RunCapture({"tree", dir + "/p"}, rc);
  // The tree lists one line per research, and no page lines yet.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;  // two researches, no pages

  // Without an address the run takes every research of the project.
  text = RunCapture({"crawl", dir + "/p", "--depth", "1"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  text = RunCapture({"tree", dir + "/p"}, rc);
  EXPECT_NE(text.find("/site/two.htm (gespeichert)"), std::string::npos) << text;
  EXPECT_NE(text.find("/site/shared.htm (gespeichert)"), std::string::npos) << text;

  // A project without researches has nothing to run; more than one address is refused.
  text = RunCapture({"crawl", dir + "/empty", "--no-run"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  text = RunCapture({"crawl", dir + "/empty"}, rc);
  // Running a project that has no research fails, with a message saying so.
  EXPECT_EQ(rc, kCliBadArguments) << text;
  EXPECT_NE(text.find("noch keine Recherche"), std::string::npos) << text;
  // Two addresses in one command are refused before anything is fetched.
  text = RunCapture({"crawl", dir + "/p", web.Url("/a"), web.Url("/b")}, rc);
  EXPECT_EQ(rc, kCliBadArguments) << text;
  fs::remove_all(dir);
}

TEST(CrawlIntegrationTest, TheProjectIsKeptBetweenCommands) {
  FixtureSite web;
  const std::string dir = MakeTempDir();
  int rc = -1;
  std::string text = RunCapture({"crawl", dir + "/p", web.Url("/site/two.htm"), "--depth", "1"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  EXPECT_TRUE(fs::exists(dir + "/p/p.orx"));
  // Depth 1 stops at two.htm, so shared.htm is still unrequested after the first run.
  EXPECT_EQ(web.Requests("/site/shared.htm"), 0);

  // A second run of the same research in the same project goes one level on.
  text = RunCapture({"crawl", dir + "/p", web.Url("/site/two.htm"), "--depth-mode", "0"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  EXPECT_EQ(web.Requests("/site/shared.htm"), 1);
  text = RunCapture({"tree", dir + "/p"}, rc);
  EXPECT_EQ(rc, kCliOk) << text;
  // Three lines: the research, two.htm and shared.htm.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // the research and two pages
  EXPECT_NE(text.find("/site/shared.htm (gespeichert)"), std::string::npos) << text;

  // A file that is no project, and a folder without one.
  fs::create_directories(dir + "/bad");
  // A project file with junk content must be rejected, not treated as an empty project.
  std::ofstream(dir + "/bad/bad.orx") << "not a project";
  text = RunCapture({"tree", dir + "/bad"}, rc);
  EXPECT_EQ(rc, kCliBadArguments) << text;
  // tree reports that the project cannot be read.
  EXPECT_NE(text.find("kann nicht gelesen werden"), std::string::npos) << text;
  text = RunCapture({"crawl", dir + "/bad", web.Url("/site/two.htm")}, rc);
  EXPECT_EQ(rc, kCliBadArguments) << text;
  // A folder with no project file at all is an error for tree.
  text = RunCapture({"tree", dir + "/none"}, rc);
  EXPECT_EQ(rc, kCliBadArguments) << text;
  fs::remove_all(dir);
}

// A small site whose pages the test changes between runs, and whose slow
// and broken answers are sent piece by piece.
class ChangingSite : public crawl_test::CountedSite {
 public:
  ChangingSite() {
    auto& s = Server();
    s.set_keep_alive_timeout(1);
    s.Get("/index.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body><a href=\"a.htm\">a</a><a href=\"b.htm\">b</a></body></html>", "text/html");
    });
    // a.htm is read under lock_ because handler threads answer while the test calls SetA.
    s.Get("/a.htm", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard<std::mutex> hold(lock_);
      res.set_content(a_, "text/html");
    });
    s.Get("/b.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>B</body></html>", "text/html");
    });
    s.Get("/c.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body>C</body></html>", "text/html");
    });
    // files.htm links three archives: large with a length, large without one, and small.
    s.Get("/files.htm", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html><body><a href=\"big.zip\">1</a><a href=\"unannounced.zip\">2</a>"
                      "<a href=\"small.zip\">3</a></body></html>",
                      "text/html");
    });
    s.Get("/big.zip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'z'), "application/zip");
    });
    s.Get("/small.zip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100, 'z'), "application/zip");
    });
    // 100000 bytes without Content-Length.
    s.Get("/unannounced.zip", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/zip", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 100000) {
          sink.done();
          return true;
        }
        const std::string piece(10000, 'z');
        return sink.write(piece.data(), piece.size());
      });
    });
    // Announces 1000 bytes and closes the connection after 60.
    s.Get("/cut.htm", [](const httplib::Request&, httplib::Response& res) {
      // The response announces 1000 bytes; the first call writes the head with a link to c.htm and
      // padding spaces, and any later call returns false, which ends the body short of its length.
      res.set_content_provider(1000, "text/html", [](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset > 0) return false;
        const std::string head = "<html><body><a href=\"c.htm\">c</a>" + std::string(26, ' ');
        sink.write(head.data(), head.size());
        return true;
      });
    });
    // Sends the start of the page at once and the rest after three seconds.
    s.Get("/slow.htm", [this](const httplib::Request&, httplib::Response& res) {
      // The first call sends the head and sets slowStarted_; the next waits up to 30 steps of 100
      // ms, checking closing_ each step, before ending the body.
      res.set_chunked_content_provider("text/html", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          const std::string head = "<html><body><a href=\"c.htm\">c</a>";
          sink.write(head.data(), head.size());
          slowStarted_ = true;
          return true;
        }
        for (int i = 0; i < 30 && !closing_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sink.done();
        return true;
      });
    });
    EXPECT_TRUE(Start());
  }
  // closing_ is set first so a slow handler still waiting ends early; Shutdown then stops the
  // handlers before lock_, a_ and the flags are destroyed.
  ~ChangingSite() {
    closing_ = true;
    // The handlers use the members below: stop before they go.
    Shutdown();
  }
  void SetA(const std::string& body) {
    std::lock_guard<std::mutex> hold(lock_);
    a_ = body;
  }
  // Lets the test act only once the slow page's head has reached the crawler.
  bool SlowStarted() const { return slowStarted_; }

 private:
  std::mutex lock_;
  std::string a_ = "<html><body>A</body></html>";
  std::atomic<bool> slowStarted_{false};
  std::atomic<bool> closing_{false};
};

TEST(CrawlIntegrationTest, UpdateRunsFindTheOnePageThatChanged) {
  ChangingSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/index.htm"));
  // The first run stores index, a and b, giving a tree of three.
  p.Run(*r);
  ASSERT_EQ(p.Tree(*r).size(), 3u);
  web.SetA("<html><body>A, changed <a href=\"c.htm\">c</a></body></html>");

  // A page counts as changed when its kPageChanged flag is set.
  auto changed = [&](const std::string& path) {
    return (p.doc.pages.Page(p.doc.Find(web.Url(path)))->flags & kPageChanged) != 0;
  };
  // Mode 1 fetches every page again and follows no link.
  p.Run(*r, DepthMode::NoLimit, 0, false, false, RunMode::Refetch);
  for (const char* path : {"/index.htm", "/a.htm", "/b.htm"}) EXPECT_EQ(web.Requests(path), 2) << path;
  EXPECT_TRUE(changed("/a.htm"));
  EXPECT_FALSE(changed("/index.htm"));
  EXPECT_FALSE(changed("/b.htm"));
  EXPECT_EQ(web.Requests("/c.htm"), 0);
  EXPECT_EQ(p.Tree(*r).size(), 3u);
  EXPECT_EQ(p.State(web.Url("/a.htm")), PageState::Page);

  // Mode 2 fetches again and follows the new link.
  p.Run(*r, DepthMode::NoLimit, 0, false, false, RunMode::Both);
  for (const char* path : {"/index.htm", "/a.htm", "/b.htm"}) EXPECT_EQ(web.Requests(path), 3) << path;
  EXPECT_EQ(web.Requests("/c.htm"), 1);
  EXPECT_TRUE(Contains(p.Tree(*r), web.Url("/c.htm")));
  EXPECT_FALSE(changed("/b.htm"));
}

TEST(CrawlIntegrationTest, SizeLimitWithAndWithoutContentLength) {
  ChangingSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/files.htm"));
  // The limit is set on the category that matches big.zip; the cases expect it to cover the other
  // two archives too.
  RuleMatch m = r->rules.MatchRule(web.Url("/big.zip"));
  ASSERT_NE(m.category, nullptr);
  m.category->sizeLimitOn = true;
  m.category->sizeLimit = 50000;
  p.Run(*r);
  // big.zip exceeds 50000 by its announced length, unannounced.zip only while arriving, and
  // small.zip's 100 bytes stay below.
  struct Case {
    const char* path;
    PageState state;
  } cases[] = {
      {"/big.zip", PageState::Filtered},
      {"/unannounced.zip", PageState::Filtered},
      {"/small.zip", PageState::Page},
  };
  for (const Case& c : cases) {
    // Each archive is asked for exactly once, including the ones filtered out.
    EXPECT_EQ(web.Requests(c.path), 1) << c.path;
    EXPECT_EQ(p.State(web.Url(c.path)), c.state) << c.path;
  }
  std::string small;
  // The small archive is stored complete.
  EXPECT_TRUE(ReadWholeFile(p.doc.LocalFileName(p.doc.Find(web.Url("/small.zip"))).str(), small));
  EXPECT_EQ(small, std::string(100, 'z'));
}

TEST(CrawlIntegrationTest, ABodyCutOffFailsAndItsLinksAreNotFollowed) {
  ChangingSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/cut.htm"));
  p.Run(*r);
  EXPECT_EQ(web.Requests("/cut.htm"), 1);
  EXPECT_EQ(web.Requests("/c.htm"), 0);
  // A body shorter than announced must not be stored as a Page.
  EXPECT_NE(p.State(web.Url("/cut.htm")), PageState::Page);
  // No content flag, and its link to c.htm was never requested.
  EXPECT_FALSE(p.doc.pages.Page(p.doc.Find(web.Url("/cut.htm")))->flags & kPageContent);
  EXPECT_EQ(p.crawl.progress.running, 0);
}

TEST(CrawlIntegrationTest, StopSubtreeEndsASlowBody) {
  ChangingSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/slow.htm"));
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  p.crawl.StartRun(*r, o);
  const auto begin = std::chrono::steady_clock::now();
  bool stopped = false;
  // The callback runs as the run progresses; once the server has sent the head, the research's
  // subtree is stopped a single time.
  EXPECT_TRUE(p.crawl.RunUntilIdle(begin + std::chrono::seconds(20), [&](CrawlProgress&) {
    if (!stopped && web.SlowStarted()) {
      p.crawl.StopSubtree(*r, true);
      stopped = true;
    }
  }));
  // The stop was issued, and RunUntilIdle went idle before its 20 s deadline.
  EXPECT_TRUE(stopped);
  // Under 2500 ms, well before the server would finish its 3 s wait.
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(2500));
  // The head's link to c.htm is not followed once the page is stopped.
  EXPECT_EQ(web.Requests("/c.htm"), 0);
  EXPECT_EQ(p.queue.Count(), 0);
  EXPECT_EQ(p.crawl.progress.running, 0);
  EXPECT_NE(p.State(web.Url("/slow.htm")), PageState::Page);
}

TEST(CrawlIntegrationTest, WaitingOnASlowServerTakesAlmostNoCpu) {
  ChangingSite web;
  Project p;
  DResearch* r = p.Add(web.Url("/slow.htm"));
  // Sums user and system CPU time of the whole process, in seconds.
  auto cpuSeconds = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  const double cpu0 = cpuSeconds();
  const auto begin = std::chrono::steady_clock::now();
  // Depth 1, so only the slow page itself is fetched.
  p.Run(*r, DepthMode::Limit, 1);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  const double cpu = cpuSeconds() - cpu0;
  // At least 2.5 s of wall time shows the crawl really waited on the slow body.
  EXPECT_GE(wall, 2.5);
  // Under 0.5 s of CPU over that wait, so the wait blocks instead of polling.
  EXPECT_LT(cpu, 0.5) << "over " << wall << " s";
  EXPECT_EQ(p.State(web.Url("/slow.htm")), PageState::Page);
}

// A site whose query pages are met in an order that depends on which of two
// list pages the server answers first.
class QuerySite {
 public:
  QuerySite() {
    auto& s = server_.Server();
    Page("/q/index.htm",
         "<html><body>\n"
         "<a href=\"list.php?page=1\">1</a> <a href=\"list.php?page=2\">2</a>\n"
         "<a href=\"./\">dir</a> <a href=\"./?lang=en\">en</a>\n"
         "<a href=\"index.php\">php</a> <a href=\"index.php/about\">about</a>\n"
         "<a href=\"a.htm\">a</a> <a href=\"a.htm/\">a folder</a>\n"
         "<a href=\"a b (1).zip\">zip</a> <a href=\"a%20b%20(1).zip\">zip again</a>\n"
         "</body></html>");
    // Both list pages link item 2 and a folder address with a query; only the order of their
    // answers differs.
    s.Get("/q/list.php", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string page = req.get_param_value("page");
      // The list page named by slowList answers 400 ms late, so setting slowList to 1 or 2 swaps
      // which list page is parsed first.
      if (page == std::to_string(slowList.load())) std::this_thread::sleep_for(std::chrono::milliseconds(400));
      if (page == "1")
        res.set_content("<html><body><a href=\"item.php?id=1\">1</a> <a href=\"item.php?id=2\">2</a>"
                        " <a href=\"./?lang=de\">de</a></body></html>",
                        "text/html");
      else
        res.set_content("<html><body><a href=\"item.php?id=3\">3</a> <a href=\"item.php?id=2\">2</a>"
                        " <a href=\"./?lang=fr\">fr</a></body></html>",
                        "text/html");
    });
    s.Get("/q/item.php", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("<html><body>Item " + req.get_param_value("id") + "</body></html>", "text/html");
    });
    s.Get("/q/", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("<html><body>Folder " + req.get_param_value("lang") + "</body></html>", "text/html");
    });
    Page("/q/index.php", "<html><body>Script</body></html>");
    Page("/q/index.php/about", "<html><body>About</body></html>");
    Page("/q/a.htm", "<html><body>File a</body></html>");
    Page("/q/a.htm/", "<html><body>Folder a</body></html>");
    // httplib routes are regular expressions, so the parentheses and dot are escaped; the route
    // matches the decoded path with spaces.
    s.Get("/q/a b \\(1\\)\\.zip", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("PK\x05\x06", 4) + std::string(18, '\0'), "application/zip");
    });
    // Counts every request by decoded path, without its query, before routing; returning Unhandled
    // lets normal routing go on.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
      std::lock_guard<std::mutex> hold(lock_);
      ++requests_[req.path];
      return httplib::Server::HandlerResponse::Unhandled;
    });
    EXPECT_TRUE(server_.Start());
  }
  ~QuerySite() {
    // The client's open connections are closed first so the server can stop without waiting on
    // them.
    InternetSession::Program().CloseAllConnections();
    server_.Stop();
  }
  std::string Url(const std::string& path) const { return server_.Url(path); }
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_[path];
  }

  // Public and atomic: the test sets it while handler threads read it.
  std::atomic<int> slowList{1};

 private:
  void Page(const std::string& path, const std::string& body) {
    server_.Server().Get(path, [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "text/html");
    });
  }
  TestHttpServer server_;
  std::mutex lock_;
  std::map<std::string, int> requests_;
};

TEST(CrawlIntegrationTest, TwoRunsOfOneSiteGiveTheSameLocalNames) {
  QuerySite web;
  // Address -> local path and whether the stored file is a real page.
  auto crawl = [&web](int slowList) {
    // slowList decides which list page answers first in this run.
    web.slowList = slowList;
    Project p;
    DResearch* r = p.Add(web.Url("/q/index.htm"));
    p.Run(*r);
    std::map<std::string, std::string> names;
    // Collects the local path of every page row in the document, keyed by address.
    for (size_t i = 0; i < p.doc.pages.Size(); ++i) {
      const DPage& page = *p.doc.pages.Page(int32_t(i));
      names[page.url.str()] = page.localPath.str();
    }
    std::map<std::string, PageState> states;
    for (const auto& [url, path] : names) states[url] = p.State(url);
    return std::make_pair(names, states);
  };
  const auto [first, firstStates] = crawl(1);
  const auto [second, secondStates] = crawl(2);
  // Both runs map each address to the same local name although the pages were met in a different
  // order.
  EXPECT_EQ(first, second);

  std::set<std::string> files;
  for (const auto& [url, path] : first) {
    SCOPED_TRACE(url + " -> " + path);
    // No two addresses may share a local file.
    EXPECT_TRUE(files.insert(path).second) << "file shared";
    // Every row, in both runs, ends as a stored Page.
    EXPECT_EQ(firstStates.at(url), PageState::Page);
    EXPECT_EQ(secondStates.at(url), PageState::Page);
  }
  const char* stored[] = {"/q/index.htm", "/q/", "/q/?lang=en", "/q/?lang=de", "/q/?lang=fr",
                          "/q/index.php", "/q/index.php/about", "/q/a.htm", "/q/a.htm/",
                          "/q/item.php?id=1", "/q/item.php?id=2", "/q/item.php?id=3",
                          "/q/a%20b%20(1).zip"};
  for (const char* path : stored) EXPECT_EQ(first.count(web.Url(path)), 1u) << path;
  // 13 listed addresses plus the two list pages gives 15 rows: the archive spelled with spaces and
  // with %20 is one row.
  EXPECT_EQ(first.size(), std::size(stored) + 2) << "the two list pages besides";
  // The archive spelled two ways is one row, fetched once a run.
  EXPECT_EQ(web.Requests("/q/a b (1).zip"), 2);
}

}  // namespace
