/*
 * Download jobs are tested against CrawlBench's fake web: each test fills the web, adds a
 * research, runs the crawl and checks the node tree, how often each address was requested and
 * which pages the recording site was asked to write. Most tests use the unthreaded queue, so Drain
 * finishes every job, including those queued by other jobs, before the checks. The stop tests
 * switch threading on to catch a job that is queued or already with a worker. The last two tests
 * drive CrawlProgress by hand with a FakeTransfer and chosen tick times to check its row columns,
 * rate and status texts.
 */
#include <gtest/gtest.h>

#include "research/crawl_control.h"
#include "research/download_job.h"
#include "research/tests/crawl_fake.h"

namespace {

// The checksum is expected to be the CRC-32 of the bytes, with empty input giving 1 instead of 0.
TEST(ContentChecksumTest, IsTheCrc32WithOneForZero) {
  struct Case {
    std::string bytes;
    int32_t crc;
  } cases[] = {
      {"", 1},  // CRC-32 of nothing is 0
      {"abc", int32_t(0x352441C2u)},
      {"The quick brown fox jumps over the lazy dog", int32_t(0x414FA339u)},
  };
  for (const Case& c : cases) EXPECT_EQ(ContentChecksum(c.bytes), c.crc) << "'" << c.bytes << "'";
  // Equal byte sums, different order: the sum would call them equal.
  EXPECT_NE(ContentChecksum("ab"), ContentChecksum("ba"));
}

// Both links become child nodes and the image is fetched as an embedded file without a node of its
// own; i.gif is requested once and stored through StoreEmbeddedFile.
TEST(DownloadJobTest, StartPageIsFetchedStoredAndItsLinksFollowed) {
  CrawlBench b;
  b.web.Add("http://h/dir/index.htm", "<a href=\"a.htm\">a</a><a href=\"sub/b.htm\">b</a><img src=\"i.gif\">");
  b.web.Add("http://h/dir/a.htm", "<title>A</title>");
  b.web.Add("http://h/dir/sub/b.htm", "b");
  b.web.Add("http://h/dir/i.gif", "GIF89a");
  DResearch* r = b.AddResearch("h/dir/index.htm");  // no scheme: http
  b.crawl.userAgent = DString("Agent/1");
  b.Run(*r);

  // The sub/b.htm link stays on the start server because the server row "h/dir/" is a prefix of
  // its key.
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/dir/index.htm", "http://h/dir/a.htm",
                                                  "http://h/dir/sub/b.htm"}));
  EXPECT_EQ(b.web.requests["http://h/dir/i.gif"], 1);
  EXPECT_EQ(b.site.Count("store"), 3);
  EXPECT_EQ(b.site.Count("embedded"), 1);
  // The only server row is made from the start address's host and folder.
  ASSERT_EQ(r->servers.rows.Size(), 1u);
  EXPECT_EQ(r->servers.rows[0]->server, "h/dir/");
  const DPage* start = b.doc.pages.Page(b.Page("http://h/dir/index.htm"));
  EXPECT_EQ(start->runStamp, b.doc.runNumber);
  EXPECT_EQ(start->checksum, ContentChecksum(b.web.pages["http://h/dir/index.htm"].body));
  EXPECT_EQ(start->size, int64_t(b.web.pages["http://h/dir/index.htm"].body.size()));
  EXPECT_TRUE(start->flags & kPageContent);
  EXPECT_TRUE(start->flags & kPageFetched);
  EXPECT_FALSE(start->flags & kPageRunning);
  EXPECT_EQ(b.crawl.progress.running, 0);
  EXPECT_EQ(b.crawl.progress.done, 4);  // three pages and the image
  // After the drain, every child has left the queued state and shows as finished.
  for (auto& c : r->children) {
    auto* l = c->AsLink();
    EXPECT_EQ(l->viewState, int32_t(NodeViewState::Finished));
    EXPECT_FALSE(l->Has(kNodeQueued));
  }
}

// StartRun only queues the start job here, so its transfer can be inspected before it runs; the
// header is the text "User-Agent: " followed by the agent.
TEST(DownloadJobTest, UserAgentHeaderIsAdded) {
  CrawlBench b;
  b.web.Add("http://h/", "x");
  std::string headers;
  b.crawl.userAgent = DString("Agent/1");
  b.crawl.makeTransfer = [&] {
    auto t = std::make_unique<FakeTransfer>(b.web);
    return t;
  };
  DResearch* r = b.AddResearch("http://h/");
  b.crawl.StartRun(*r, CrawlRunOptions{RunMode::Explore, DepthMode::NoLimit, 0, false, false, true});
  auto* job = dynamic_cast<DDownloadJob*>(b.queue.JobAt(0));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(static_cast<FakeTransfer&>(job->Transfer()).headers, "User-Agent: Agent/1");
  b.Drain();
}

// With limit 1 only the start page gets a node, but its embedded image is still fetched; its link
// is never requested.
TEST(DownloadJobTest, DepthLimitOneFetchesTheStartPageAndItsEmbeddedFilesOnly) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a><img src=\"i.gif\">");
  b.web.Add("http://h/a.htm", "a");
  b.web.Add("http://h/i.gif", "GIF89a");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r, RunMode::Explore, DepthMode::Limit, 1);
  EXPECT_EQ(b.Tree(*r), std::vector<std::string>{"http://h/"});
  EXPECT_EQ(b.web.requests["http://h/a.htm"], 0);
  EXPECT_EQ(b.web.requests["http://h/i.gif"], 1);
}

// Limit 2 covers the start page and one level of links, so b.htm, linked from a.htm, is never
// requested.
TEST(DownloadJobTest, DepthLimitTwoFollowsOneLevel) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a>");
  b.web.Add("http://h/a.htm", "<a href=\"b.htm\">b</a>");
  b.web.Add("http://h/b.htm", "b");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r, RunMode::Explore, DepthMode::Limit, 2);
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/", "http://h/a.htm"}));
  EXPECT_EQ(b.web.requests["http://h/b.htm"], 0);
}

// The node made for old.htm ends up on new.htm, old.htm's page points at new.htm, and a redirect
// page is written at old.htm; the two stores are the start page and new.htm.
TEST(DownloadJobTest, RedirectToAPageWithoutNodeMovesTheNode) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"old.htm\">o</a>");
  b.web.Redirect("http://h/old.htm", "http://h/new.htm");
  b.web.Add("http://h/new.htm", "new");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/", "http://h/new.htm"}));
  const int32_t oldPage = b.Page("http://h/old.htm");
  EXPECT_EQ(b.doc.pages.Page(oldPage)->redirect, b.Page("http://h/new.htm"));
  const auto* call = b.site.Find("redirect");
  ASSERT_NE(call, nullptr);  // from the start page to the page it ended on
  EXPECT_EQ(call->page, oldPage);
  EXPECT_EQ(call->other, b.Page("http://h/new.htm"));
  EXPECT_EQ(b.site.Count("store"), 2);
}

// target.htm is linked directly and through old.htm: the redirected node is merged into the
// existing one, target.htm is requested once and the index holds only the start and target nodes.
TEST(DownloadJobTest, RedirectToAPageThatHasANodeMergesTheRedirectingNode) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"target.htm\">t</a><a href=\"old.htm\">o</a>");
  b.web.Redirect("http://h/old.htm", "http://h/target.htm", 302);
  b.web.Add("http://h/target.htm", "target");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/", "http://h/target.htm"}));
  EXPECT_EQ(b.web.requests["http://h/target.htm"], 1);
  EXPECT_EQ(r->index.NodeCount(), 2u);
}

// A fresh bench per code keeps requests and recorded calls from carrying over; the start address
// itself redirects, so the tree shows only the page it ends on.
TEST(DownloadJobTest, RedirectCodesBeyond302AreFollowedAlike) {
  for (int code : {301, 302, 303, 307, 308}) {
    CrawlBench b;
    b.web.Redirect("http://h/", "http://h/home.htm", code);
    b.web.Add("http://h/home.htm", "home");
    DResearch* r = b.AddResearch("http://h/");
    b.Run(*r);
    EXPECT_EQ(b.Tree(*r), std::vector<std::string>{"http://h/home.htm"}) << code;
    // The start URL ends with "/": the redirect page is written there.
    const auto* call = b.site.Find("redirect");
    ASSERT_NE(call, nullptr) << code;
    EXPECT_EQ(call->page, b.Page("http://h/")) << code;
  }
}

// The test expects the crawl to stop following after kMaxRedirects hops and write a missing page
// with Failed status; the map size counts the start plus each followed address, since nothing
// reads requests with [] before the check.
TEST(DownloadJobTest, EndlessRedirectsEndAsDownloadError) {
  CrawlBench b;
  for (int i = 0; i < 30; ++i)
    b.web.Redirect("http://h/r" + std::to_string(i) + ".htm", "http://h/r" + std::to_string(i + 1) + ".htm");
  DResearch* r = b.AddResearch("http://h/r0.htm");
  b.Run(*r);
  const auto* call = b.site.Find("missing");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->facts.status, int32_t(TransferStatus::Failed));
  EXPECT_FALSE(call->facts.stopped);
  EXPECT_EQ(b.web.requests.size(), size_t(kMaxRedirects + 1));
}

// a.htm redirects to b.htm, whose own redirect to a.htm is not recorded, so FinalPage cannot
// cycle; one missing page is written for the chain.
TEST(DownloadJobTest, RedirectLoopBackToTheFirstPageEnds) {
  CrawlBench b;
  b.web.Redirect("http://h/a.htm", "http://h/b.htm");
  b.web.Redirect("http://h/b.htm", "http://h/a.htm");
  DResearch* r = b.AddResearch("http://h/a.htm");
  b.Run(*r);
  // No chain loops: b does not redirect back to a.
  EXPECT_EQ(b.doc.FinalPage(b.Page("http://h/a.htm")), b.Page("http://h/b.htm"));
  EXPECT_EQ(b.doc.pages.Page(b.Page("http://h/b.htm"))->redirect, -1);
  EXPECT_EQ(b.site.Count("missing"), 1);
}

// The new address differs only in case, and the test expects it to be requested anyway, ending in
// one stored page and no missing page.
TEST(DownloadJobTest, RedirectToAnotherSpellingOfThePageAsksForIt) {
  CrawlBench b;
  b.web.Redirect("http://h/Page.htm", "http://h/page.htm");
  b.web.Add("http://h/page.htm", "page");
  DResearch* r = b.AddResearch("http://h/Page.htm");
  b.Run(*r);
  EXPECT_EQ(b.web.requests["http://h/page.htm"], 1);
  EXPECT_EQ(b.site.Count("store"), 1);
  EXPECT_EQ(b.site.Count("missing"), 0);
}

// gone.htm is not in the fake web, so its transfer reports Requested; the missing page is written
// for gone.htm and the page gets no content flag.
TEST(DownloadJobTest, NotFoundGivesAMissingPage) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"gone.htm\">g</a>");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  const auto* call = b.site.Find("missing");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->page, b.Page("http://h/gone.htm"));
  EXPECT_EQ(call->facts.status, int32_t(TransferStatus::Requested));
  EXPECT_FALSE(b.doc.pages.Page(call->page)->flags & kPageContent);
}

// a.htm and copy.htm carry the same bytes, so the same checksum; only a.htm keeps a node.
TEST(DownloadJobTest, IdenticalContentUnderTwoAddressesEndsWithOneNode) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a><a href=\"copy.htm\">c</a>");
  b.web.Add("http://h/a.htm", "same");
  b.web.Add("http://h/copy.htm", "same");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/", "http://h/a.htm"}));
}

// shared.htm is linked from the first research and is the start of the second; each address is
// requested once in the run.
TEST(DownloadJobTest, APageIsFetchedOnceInARunThoughTwoResearchesHaveIt) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"shared.htm\">s</a>");
  b.web.Add("http://h/shared.htm", "<a href=\"deep.htm\">d</a>");
  b.web.Add("http://h/deep.htm", "deep");
  DResearch* r1 = b.AddResearch("http://h/");
  DResearch* r2 = b.AddResearch("http://h/shared.htm");
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  b.crawl.StartRun(*r1, o);
  // The second research joins the same run.
  r2->flags |= kNodeFollow;
  r2->runStamp = b.doc.runNumber;
  DLinkNode* start2 = b.crawl.StartResearch(*r2);
  ASSERT_NE(start2, nullptr);
  b.crawl.RestartNode(*start2);
  b.Drain();
  EXPECT_EQ(b.web.requests["http://h/shared.htm"], 1);
  EXPECT_EQ(b.web.requests["http://h/deep.htm"], 1);
  // The second research follows the links of the content it already has.
  EXPECT_EQ(b.Tree(*r2), (std::vector<std::string>{"http://h/shared.htm", "http://h/deep.htm"}));
}

// The extension rule for f.zip is set not to load, so no transfer is made and a filtered page is
// written for f.zip.
TEST(DownloadJobTest, FilteredExtensionMakesNoTransfer) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"f.zip\">z</a>");
  b.web.Add("http://h/f.zip", "PK");
  DResearch* r = b.AddResearch("http://h/");
  RuleMatch m = r->rules.MatchRule("http://h/f.zip");
  ASSERT_NE(m.extension, nullptr);
  m.extension->load = false;
  b.Run(*r);
  EXPECT_EQ(b.web.requests["http://h/f.zip"], 0);
  const auto* call = b.site.Find("filtered");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->page, b.Page("http://h/f.zip"));
}

// Limit 50000 on the category: announced 50001 is filtered, exactly 50000 passes, and no announced
// length passes because ReadBody finds only 100 bytes; filtered pages keep size -1 while the
// others get the 100 read bytes.
TEST(DownloadJobTest, SizeLimitStopsAnAnnouncedLengthAboveIt) {
  struct Case {
    int64_t announced;
    bool filtered;
  } cases[] = {{50001, true}, {50000, false}, {-1, false}};
  for (const Case& c : cases) {
    CrawlBench b;
    b.web.Add("http://h/", "<a href=\"big.zip\">z</a>");
    b.web.pages["http://h/big.zip"].body = std::string(100, 'x');
    b.web.pages["http://h/big.zip"].announced = c.announced;
    DResearch* r = b.AddResearch("http://h/");
    RuleMatch m = r->rules.MatchRule("http://h/big.zip");
    ASSERT_NE(m.category, nullptr);
    m.category->sizeLimitOn = true;
    m.category->sizeLimit = 50000;
    b.Run(*r);
    EXPECT_EQ(b.site.Count("filtered"), c.filtered ? 1 : 0) << c.announced;
    const DPage* p = b.doc.pages.Page(b.Page("http://h/big.zip"));
    EXPECT_EQ(p->size, c.filtered ? -1 : 100) << c.announced;
  }
}

// Without following, only the start node exists; following fetches x.htm, so two stores; following
// with the available flag makes x.htm's node but writes an available page instead of fetching it.
TEST(DownloadJobTest, OtherServersByFlags) {
  struct Case {
    bool followOther;
    bool available;
    bool fetched;
    bool availablePage;
    size_t nodes;
  } cases[] = {
      {false, false, false, false, 1},
      {true, false, true, false, 2},
      {true, true, false, true, 2},
  };
  for (const Case& c : cases) {
    CrawlBench b;
    b.web.Add("http://h/", "<a href=\"http://o/x.htm\">x</a>");
    b.web.Add("http://o/x.htm", "<a href=\"y.htm\">y</a>");
    b.web.Add("http://o/y.htm", "y");
    DResearch* r = b.AddResearch("http://h/");
    b.Run(*r, RunMode::Explore, DepthMode::NoLimit, 0, c.followOther, c.available);
    const std::string label = std::to_string(c.followOther) + "/" + std::to_string(c.available);
    EXPECT_EQ(b.Tree(*r).size(), c.nodes) << label;
    EXPECT_EQ(b.site.Count("store") == 2, c.fetched) << label;
    EXPECT_EQ(b.site.Count("available"), c.availablePage ? 1 : 0) << label;
    // Links of a page on another server are not followed.
    EXPECT_EQ(b.web.requests["http://o/y.htm"], 0) << label;
    // The node for the other server's page is the start node's first child.
    if (c.nodes == 2) {
      EXPECT_TRUE(r->children[0]->children[0]->AsLink()->Has(kNodeOtherServer)) << label;
    }
  }
}

// The server key is "h/dir/", so "h/other/b.htm" does not begin with it and is not followed while
// sub/a.htm is.
TEST(DownloadJobTest, AFolderOfTheSameHostIsAnotherServer) {
  CrawlBench b;
  b.web.Add("http://h/dir/", "<a href=\"sub/a.htm\">a</a><a href=\"../other/b.htm\">b</a>");
  b.web.Add("http://h/dir/sub/a.htm", "a");
  b.web.Add("http://h/other/b.htm", "b");
  DResearch* r = b.AddResearch("http://h/dir/");
  b.Run(*r);
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/dir/", "http://h/dir/sub/a.htm"}));
}

TEST(DownloadJobTest, FramesRefreshAndInlineFramesAreFetchedForTheSameNode) {
  CrawlBench b;
  b.web.Add("http://h/",
            "<html><frameset><frame src=\"f1.htm\" name=a><frame src=\"f2.htm\" name=b>"
            "<a href=\"f1.htm\">no frames</a></frameset></html>");
  b.web.Add("http://h/f1.htm", "<html><a href=\"x.htm\">x</a><iframe src=\"i.htm\"></iframe></html>");
  b.web.Add("http://h/f2.htm", "<html><meta http-equiv=\"refresh\" content=\"0; URL=f1.htm\"></html>");
  b.web.Add("http://h/i.htm", "inner");
  b.web.Add("http://h/x.htm", "x");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  EXPECT_EQ(b.web.requests["http://h/f1.htm"], 1);
  EXPECT_EQ(b.web.requests["http://h/f2.htm"], 1);
  EXPECT_EQ(b.web.requests["http://h/i.htm"], 1);
  // Frame pages' hyperlinks become children of the frameset's node.
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/", "http://h/x.htm"}));
}

// The start page refreshes to index.htm, which refreshes to itself: index.htm is requested once,
// and only it is reported as a frame loop.
TEST(DownloadJobTest, RefreshToItselfIsALoop) {
  CrawlBench b;
  b.web.Add("http://h/", "<html><meta http-equiv=\"refresh\" content=\"5; URL=index.htm\"></html>");
  b.web.Add("http://h/index.htm", "<html><meta http-equiv=\"refresh\" content=\"5; URL=index.htm\"></html>");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  EXPECT_EQ(b.web.requests["http://h/index.htm"], 1);
  EXPECT_TRUE(b.crawl.FrameLoop(b.Page("http://h/index.htm")));
  EXPECT_FALSE(b.crawl.FrameLoop(b.Page("http://h/")));
}

// The area of the image map is followed like a hyperlink, while the map image is fetched without a
// node.
TEST(DownloadJobTest, ImageMapAreasAreFollowed) {
  CrawlBench b;
  b.web.Add("http://h/", "<img src=\"m.gif\" usemap=\"#nav\"><map name=\"nav\"><area href=\"a.htm\"></map>");
  b.web.Add("http://h/a.htm", "a");
  b.web.Add("http://h/m.gif", "GIF89a");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  EXPECT_EQ(b.Tree(*r), (std::vector<std::string>{"http://h/", "http://h/a.htm"}));
}

// StartRun is bypassed, so the test sets the follow flag, the new run number and the research's
// stamp itself; the start page and its image are fetched but its link makes no child node.
TEST(DownloadJobTest, StartNowMakesNoChildNodes) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a><img src=\"i.gif\">");
  b.web.Add("http://h/i.gif", "GIF89a");
  DResearch* r = b.AddResearch("http://h/");
  r->flags |= kNodeFollow;
  ++b.doc.runNumber;
  r->runStamp = b.doc.runNumber;
  DLinkNode* start = b.crawl.StartResearch(*r);
  ASSERT_NE(start, nullptr);
  b.crawl.QueuePageJob(*start, true);
  b.Drain();
  EXPECT_EQ(b.Tree(*r), std::vector<std::string>{"http://h/"});
  EXPECT_EQ(b.web.requests["http://h/i.gif"], 1);
}

// The second run requests both pages again, but b.htm, new on the start page, gets no node; only
// the start page changed bytes, so only it is marked changed, and the third run adds b.htm's node.
TEST(DownloadJobTest, RefetchRunFetchesAgainWithoutFollowing) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a>");
  b.web.Add("http://h/a.htm", "a");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a><a href=\"b.htm\">b</a>");
  b.Run(*r, RunMode::Refetch);
  EXPECT_EQ(b.web.requests["http://h/"], 2);
  EXPECT_EQ(b.web.requests["http://h/a.htm"], 2);
  EXPECT_EQ(b.Tree(*r).size(), 2u);
  EXPECT_TRUE(b.doc.pages.Page(b.Page("http://h/"))->flags & kPageChanged);
  EXPECT_FALSE(b.doc.pages.Page(b.Page("http://h/a.htm"))->flags & kPageChanged);
  // Mode 2 fetches again and follows.
  b.Run(*r, RunMode::Both);
  EXPECT_EQ(b.Tree(*r).size(), 3u);
}

// Only a.htm's node is marked to continue and update, and its page stamp is cleared; the continue
// run keeps the run number and requests a.htm again but not b.htm.
TEST(DownloadJobTest, ContinueRunRestartsOnlyMarkedNodes) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a><a href=\"b.htm\">b</a>");
  b.web.Add("http://h/a.htm", "a");
  b.web.Add("http://h/b.htm", "b");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  const int32_t run = b.doc.runNumber;
  DLinkNode* start = r->children[0]->AsLink();
  DLinkNode* a = start->children[0]->AsLink();
  a->Set(kNodeContinue, true);
  a->Set(kNodeUpdate, true);
  b.doc.pages.Page(a->page)->runStamp = 0;
  a->runStamp = run;
  b.Run(*r, RunMode::Continue);
  EXPECT_EQ(b.doc.runNumber, run);
  EXPECT_EQ(b.web.requests["http://h/a.htm"], 2);
  EXPECT_EQ(b.web.requests["http://h/b.htm"], 1);
}

// QueuePageJob refuses an excluded node, and a refetch run does not request its page either.
TEST(DownloadJobTest, ExcludedNodeIsNeverFetched) {
  CrawlBench b;
  b.web.Add("http://h/", "x");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r);
  DLinkNode* start = r->children[0]->AsLink();
  start->Set(kNodeExcluded, true);
  EXPECT_EQ(b.crawl.QueuePageJob(*start, false), nullptr);
  b.Run(*r, RunMode::Refetch);
  EXPECT_EQ(b.web.requests["http://h/"], 1);
}

// With threading on, StartRun only queues the job; the stop is counted once, and the pool's
// maximum is 5 while the stop is pending and 4 after the drain; the job finishes as done without a
// request.
TEST(DownloadJobTest, StopJobCountsTheStopUntilTheLastStep) {
  CrawlBench b;
  b.web.Add("http://h/", "x");
  DResearch* r = b.AddResearch("http://h/");
  b.queue.SetThreaded(true);
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  b.crawl.StartRun(*r, o);
  auto* job = dynamic_cast<DDownloadJob*>(b.queue.JobAt(0));
  ASSERT_NE(job, nullptr);
  b.crawl.StopJob(*job);
  EXPECT_TRUE(job->Stopped());
  EXPECT_TRUE(job->Finished());
  EXPECT_EQ(b.crawl.progress.stopped, 1);
  EXPECT_EQ(b.queue.Pool().MaxThreads(), 5);
  EXPECT_EQ(b.crawl.progress.running, 0);
  b.crawl.StopJob(*job);  // once only
  EXPECT_EQ(b.crawl.progress.stopped, 1);
  b.Drain();
  EXPECT_EQ(b.crawl.progress.stopped, 0);
  EXPECT_EQ(b.queue.Pool().MaxThreads(), 4);
  EXPECT_EQ(b.crawl.progress.done, 1);
  EXPECT_EQ(b.web.requests["http://h/"], 0);
}

// A job still waiting is removed from the queue at once, and its node shows as finished without a
// request.
TEST(DownloadJobTest, StopSubtreeRemovesWaitingJobs) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a>");
  DResearch* r = b.AddResearch("http://h/");
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  b.crawl.StartRun(*r, o);
  ASSERT_EQ(b.queue.Count(), 1);
  b.crawl.StopSubtree(*r, false);
  EXPECT_EQ(b.queue.Count(), 0);
  EXPECT_EQ(b.crawl.progress.running, 0);
  EXPECT_EQ(r->children[0]->AsLink()->viewState, int32_t(NodeViewState::Finished));
  b.Drain();
  EXPECT_EQ(b.web.requests["http://h/"], 0);
}

// The first Tick hands the start job to a worker; stopping the subtree only marks the job, which
// stays queued until its last step, and the finished job follows no links.
TEST(DownloadJobTest, StopSubtreeKeepsARunningJobFromFollowingLinks) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a>");
  b.web.Add("http://h/a.htm", "a");
  b.queue.SetThreaded(true);
  DResearch* r = b.AddResearch("http://h/");
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  b.crawl.StartRun(*r, o);
  ASSERT_TRUE(b.queue.Tick());  // the start page's job goes to a worker
  auto* job = dynamic_cast<DDownloadJob*>(b.queue.JobAt(0));
  ASSERT_NE(job, nullptr);
  ASSERT_NE(job->Runner, nullptr);
  b.crawl.StopSubtree(*r, true);
  EXPECT_TRUE(job->MarkedStopSubtree());
  EXPECT_EQ(b.queue.Count(), 1);  // a started job stays until its last step
  b.crawl.RunUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(10));
  EXPECT_EQ(b.Tree(*r), std::vector<std::string>{"http://h/"});
  EXPECT_EQ(b.web.requests["http://h/a.htm"], 0);
  EXPECT_EQ(b.crawl.progress.running, 0);
}

// After the first Tick the start page's two children are queued; with the local view on,
// OpenNodeNow makes the second preferred, so the next Tick fetches b.htm before a.htm.
TEST(DownloadJobTest, OpenNodeNowPutsAQueuedNodeFirst) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"a.htm\">a</a><a href=\"b.htm\">b</a>");
  b.web.Add("http://h/a.htm", "a");
  b.web.Add("http://h/b.htm", "b");
  DResearch* r = b.AddResearch("http://h/");
  CrawlRunOptions o;
  o.depthMode = DepthMode::NoLimit;
  b.crawl.StartRun(*r, o);
  ASSERT_TRUE(b.queue.Tick());  // the start page: its children are queued
  DLinkNode* start = r->children[0]->AsLink();
  ASSERT_EQ(start->children.size(), 2u);
  DLinkNode* second = start->children[1]->AsLink();
  EXPECT_TRUE(second->Has(kNodeQueued));
  b.crawl.localView = true;
  b.crawl.OpenNodeNow(*second);
  EXPECT_EQ(b.crawl.PreferredNode(), second->id);
  ASSERT_TRUE(b.queue.Tick());
  EXPECT_EQ(b.web.requests["http://h/b.htm"], 1);
  EXPECT_EQ(b.web.requests["http://h/a.htm"], 0);
  b.Drain();
}

// After the first run x.htm's node is marked as another server; a new row "o/" with mode 0 clears
// the mark after remarking, and mode 2 on that row, the second after the start's row, sets it
// again.
TEST(DownloadJobTest, RemarkingFollowsTheServerTable) {
  CrawlBench b;
  b.web.Add("http://h/", "<a href=\"http://o/x.htm\">x</a>");
  b.web.Add("http://o/x.htm", "x");
  DResearch* r = b.AddResearch("http://h/");
  b.Run(*r, RunMode::Explore, DepthMode::NoLimit, 0, true, false);
  DLinkNode* x = r->children[0]->children[0]->AsLink();
  EXPECT_TRUE(x->Has(kNodeOtherServer));
  r->servers.Add("o/", 0);
  b.crawl.RemarkResearch(*r);
  EXPECT_FALSE(x->Has(kNodeOtherServer));
  r->servers.rows[1]->mode = 2;
  b.crawl.RemarkResearch(*r);
  EXPECT_TRUE(x->Has(kNodeOtherServer));
}

// The length column shows the no-length message; with times in milliseconds, the row taken at 1000
// and ticked at 3600 shows 2600 ms as 2 whole seconds.
TEST(CrawlProgressTest, WithoutAnnouncedLengthTheRowCountsBytes) {
  DMessageTable messages;
  messages.Set(kMsgListNoLength, "?");
  CrawlProgress p(messages);
  FakeWeb web;
  web.Add("http://h/", std::string(700, 'x'));
  web.pages["http://h/"].announced = -1;
  FakeTransfer t(web);
  t.SetAddress("http://h/");
  p.running = 1;
  const int32_t row = p.TakeRow(&t, "http://h/", 1, 1000);
  t.StartRequest();
  p.MarkRow(row, t.ContentLength());
  EXPECT_EQ(p.Rows()[0].columns[2], "?");
  t.ReadBody();
  p.Tick(3600);
  EXPECT_EQ(p.Rows()[0].columns[1], "700");
  EXPECT_EQ(p.Rows()[0].columns[3], "2");  // whole seconds since the start
}

// No bytes by the tick at 500 give rate 0; 1000 bytes between the ticks at 500 and 1000 give 1000
// bytes over 500 ms.
TEST(CrawlProgressTest, RateOverTheLastSevenIntervals) {
  DMessageTable messages;
  messages.Set(kMsgStatusLine, "%0 %1 %2 %3 %4 %5");
  CrawlProgress p(messages);
  FakeWeb web;
  FakeTransfer t(web);
  web.Add("http://h/", std::string(1000, 'x'));
  t.SetAddress("http://h/");
  p.running = 1;
  p.TakeRow(&t, "http://h/", 1, 0);
  p.Tick(500);
  EXPECT_DOUBLE_EQ(p.Rate(), 0.0);
  t.StartRequest();
  p.MarkRow(0, t.ContentLength());
  EXPECT_EQ(p.Rows()[0].columns[2], "1000");
  t.ReadBody();  // 1000 bytes arrive
  p.Tick(1000);
  EXPECT_DOUBLE_EQ(p.Rate(), 1000.0 * 1000 / 500);
  // Ten more ticks, 500 ms apart from 1500, push that interval out of the seven kept, while the
  // byte total stays 1000.
  for (int i = 0; i < 10; ++i) p.Tick(1500 + 500 * i);
  EXPECT_DOUBLE_EQ(p.Rate(), 0.0);  // the 1000 bytes left the ring
  EXPECT_EQ(p.totalBytes, 1000);
  // All 1000 announced bytes arrived, so the row shows 100 %.
  EXPECT_EQ(p.Rows()[0].columns[1], "100 %");
  EXPECT_EQ(p.StatusBarText(), "       0.0 Kb/s");
  DString line;
  // StatusLine reports true only when the text changed since the last call.
  EXPECT_TRUE(p.StatusLine(line));
  EXPECT_EQ(line, "0 1 1 1 0.0 1000");
  EXPECT_FALSE(p.StatusLine(line));  // unchanged
  p.running = 0;
  EXPECT_EQ(p.StatusBarText(), "       fertig");
  // Releasing a row frees it for reuse, shows the released message and clears its time column.
  p.ReleaseRow(0);
  EXPECT_EQ(p.OccupiedRows(), 0);
  EXPECT_EQ(p.Rows()[0].columns[0], messages.Text(kMsgListReleased));
  EXPECT_TRUE(p.Rows()[0].columns[3].IsEmpty());
  EXPECT_EQ(p.TakeRow(&t, "x", 1, 0), 0);  // the free row is taken again
}

}  // namespace
