// The crawl against servers on 127.0.0.1 that misbehave or answer in an
// awkward order: hostile bodies end with named failures while the run goes
// on, large raw files go to disk while they arrive, and the crawl state
// stays true when pages finish in either order.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "site/local_site_writer.h"
#include "base/byte_stream.h"
#include "platform/http/http_session.h"
#include "research/crawl_control.h"
#include "research/project_doc.h"
#include "site/page_state.h"
#include "site/site_context.h"
#include "site/site_events.h"
#include "site/local_copy.h"
#include "site/site_messages.h"
#include "ui/entity_table.h"
#include "web/net/download_queue.h"
#include "web/net/tests/raw_http_server.h"
#include "app/tests/crawl_test_support.h"

namespace {

namespace fs = std::filesystem;

// A site of routes: each path answers through its own function; unknown
// paths get a 404.
class RouteSite {
 public:
  using Route = std::function<void(RawHttpServer&, int fd)>;

  // The server passes each request head to Serve, which picks the route.
  RouteSite() : server_([this](RawHttpServer& s, int fd, const std::string& head) { Serve(s, fd, head); }) {}
  ~RouteSite() {
    // Closes the crawler's connections before the server stops.
    InternetSession::Program().CloseAllConnections();
    server_.Stop();
  }
  void Start() { ASSERT_TRUE(server_.Start()); }

  // Serve reads routes_ without taking lock_, so routes must be added before Start. A second Add
  // for a path replaces the first.
  void Add(const std::string& path, Route route) { routes_[path] = std::move(route); }
  // Sends Connection: close and an exact Content-Length. delayMs sleeps before the headers, which
  // lets a test choose which page finishes last.
  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html",
            int delayMs = 0) {
    Add(path, [body, type, delayMs](RawHttpServer& s, int fd) {
      if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      s.Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: " + type +
                     "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
      s.Send(fd, body);
    });
  }
  void Redirect(const std::string& path, const std::string& to) {
    Add(path, [to](RawHttpServer& s, int fd) {
      s.Send(fd, "HTTP/1.1 302 Found\r\nConnection: close\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n");
    });
  }

  std::string Url(const std::string& path) const { return server_.Url(path); }
  int Requests(const std::string& path) {
    std::lock_guard<std::mutex> hold(lock_);
    return requests_[path];
  }

 private:
  // Takes the path between the first two spaces of the request line. For "GET /docs/ HTTP/1.1", sp
  // = 3 and end = 10, giving substr(4, 6) = "/docs/". A query string stays part of the key.
  void Serve(RawHttpServer& s, int fd, const std::string& head) {
    const size_t sp = head.find(' ');
    const size_t end = head.find(' ', sp + 1);
    const std::string path = head.substr(sp + 1, end - sp - 1);
    {
      std::lock_guard<std::mutex> hold(lock_);
      // Counted before the lookup, so 404 answers count as requests too.
      ++requests_[path];
    }
    auto it = routes_.find(path);
    if (it == routes_.end()) {
      s.Send(fd, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    it->second(s, fd);
  }

  RawHttpServer server_;
  std::map<std::string, Route> routes_;
  std::mutex lock_;
  std::map<std::string, int> requests_;
};

struct Project : crawl_test::CrawlProject {
  Project() : CrawlProject("orvalis_bounds") {}
  // Waits up to 60 s for the run to go idle. EXPECT rather than ASSERT lets the caller still check
  // the state after a timeout.
  DResearch* Run(const std::string& url, DepthMode depthMode = DepthMode::NoLimit, int32_t depth = 0) {
    DResearch* r = doc.AddResearch(url);
    CrawlRunOptions o;
    o.depthMode = depthMode;
    o.depth = depth;
    crawl.StartRun(*r, o);
    EXPECT_TRUE(crawl.RunUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(60)));
    return r;
  }
  // Files left in the project folder whose names end in the spool suffix.
  int LeftoverSpoolFiles() {
    int n = 0;
    std::error_code ec;
    // The error_code form makes a missing folder count as 0 instead of throwing.
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
      if (e.path().string().find(".orvalis-part") != std::string::npos) ++n;
    return n;
  }
  std::string Failures() {
    std::string out;
    for (const CrawlProgress::FailureNote& f : crawl.progress.failures) out += f.url.str() + ": " + f.reason.str() + "\n";
    return out;
  }
  // Returns the first failure recorded for the URL, or an empty string if there is none.
  std::string Reason(const std::string& url) {
    for (const CrawlProgress::FailureNote& f : crawl.progress.failures)
      if (f.url.str() == url) return f.reason.str();
    return "";
  }
};

// A chunked body of 64 KiB pieces, sent until SendChunk fails, with no end chunk, so only a size
// cap on the client can stop it.
void SendEndless(RawHttpServer& s, int fd) {
  if (!s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n"))
    return;
  const std::string piece(64 << 10, 'x');
  while (s.SendChunk(fd, piece)) {
  }
}

// windowBits 31 writes a gzip wrapper. Each chunk deflates 16 MiB of zeros to a small size and
// ends with a sync flush, so every chunk can be inflated on its own. It goes on until the client
// hangs up.
void SendGzipBomb(RawHttpServer& s, int fd) {
  if (!s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: gzip, chunked\r\n\r\n")) return;
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
  static const std::string zeros(1 << 20, '\0');
  char buf[1 << 16];
  bool open = true;
  while (open) {
    std::string out;
    for (int i = 0; i < 16; ++i) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      z.avail_in = uInt(zeros.size());
      // A full output buffer (avail_out == 0) means deflate may have more output pending, so the
      // loop drains it before the next input.
      do {
        z.next_out = reinterpret_cast<Bytef*>(buf);
        z.avail_out = sizeof buf;
        deflate(&z, i == 15 ? Z_SYNC_FLUSH : Z_NO_FLUSH);
        out.append(buf, sizeof buf - z.avail_out);
      } while (z.avail_out == 0);
    }
    open = s.SendChunk(fd, out);
  }
  deflateEnd(&z);
}

// Declares 100000 bytes but sends one space every 20 ms, which would take about 2000 s. Only a
// transfer deadline can end it, or a server stop.
void SendTrickle(RawHttpServer& s, int fd) {
  if (!s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html>")) return;
  while (!s.Stopping() && s.Send(fd, " ")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST(CrawlBoundsTest, HostileFilesFailByNameAndTheRunGoesOn) {
  RouteSite web;
  web.Page("/index.htm",
           "<html><body><img src=\"endless.bin\"><img src=\"bomb.txt\"><img src=\"gone.png\">"
           "<a href=\"trickle.htm\">t</a><a href=\"ok.htm\">ok</a></body></html>");
  web.Page("/ok.htm", "<html><body>fine</body></html>");
  web.Add("/endless.bin", SendEndless);
  web.Add("/bomb.txt", SendGzipBomb);
  web.Add("/trickle.htm", SendTrickle);
  web.Start();
  Project p;
  // A 2 MiB cap (2 << 20 = 2097152 bytes) and a 500 ms deadline stop the endless, bomb and trickle
  // routes quickly.
  p.crawl.fileCap = 2 << 20;
  p.crawl.transferDeadlineMs = 500;
  p.Run(web.Url("/index.htm"));

  // ok.htm is still stored, so the failures did not end the run.
  EXPECT_EQ(p.State(web.Url("/ok.htm")), PageState::Page);
  EXPECT_EQ(p.State(web.Url("/trickle.htm")), PageState::Missing);
  struct Case {
    const char* path;
    TransferFailure failure;  // HttpStatus: the text with the server's status
  } cases[] = {
      {"/endless.bin", TransferFailure::TooLarge},
      {"/bomb.txt", TransferFailure::Inflated},
      {"/trickle.htm", TransferFailure::TimedOut},
      {"/gone.png", TransferFailure::HttpStatus},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // For an HTTP status failure the text carries the server's code, so it is compared with a
    // literal; the other failures use TransferFailureText.
    const std::string expected = c.failure == TransferFailure::HttpStatus ? std::string("HTTP-Status 404")
                                                                          : TransferFailureText(c.failure);
    EXPECT_EQ(p.Reason(web.Url(c.path)), expected);
    // Nothing of a failed file is kept, and nothing beyond the cap.
    const int32_t page = p.doc.Find(web.Url(c.path));
    ASSERT_GE(page, 0);
    std::error_code ec;
    // A failed file may have no local file at all (ec is set), and then the size is not checked.
    const auto size = fs::file_size(p.doc.LocalFileName(page).str(), ec);
    if (!ec) {
      EXPECT_LE(size, uintmax_t(2) << 20);
    }
  }
  // Three files and one page failed; the files count beside the missing pages.
  EXPECT_EQ(p.crawl.progress.failed, 4);
  EXPECT_EQ(p.crawl.progress.failedFiles, 3);
  // No spool part remains after a failed or aborted transfer, and no transfer is still running.
  EXPECT_EQ(p.LeftoverSpoolFiles(), 0);
  EXPECT_EQ(p.crawl.progress.running, 0);
}

TEST(CrawlBoundsTest, LargeRawFilesGoToDiskWhileTheyArrive) {
  std::string big;
  // 3 MiB of bytes that repeat only every 251 positions, so a shifted or truncated copy compares
  // unequal to big.
  for (int i = 0; i < (3 << 20); ++i) big.push_back(char(i * 7 % 251));
  RouteSite web;
  web.Page("/index.htm",
           "<html><body><img src=\"big.bin\"><a href=\"big.pdf\">pdf</a><a href=\"cut.pdf\">cut</a>"
           "</body></html>");
  web.Page("/big.bin", big, "application/octet-stream");
  web.Page("/big.pdf", big, "application/pdf");
  // Declares 9,000,000 bytes but sends only 3 MiB before the route returns, so the body ends short
  // and the page must come out Missing.
  web.Add("/cut.pdf", [&big](RawHttpServer& s, int fd) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nContent-Length: 9000000\r\n\r\n");
    s.Send(fd, big);
  });
  web.Start();
  Project p;
  // Bodies over 64 KiB are spooled, so both 3 MiB files take the spool path.
  p.crawl.spoolAbove = 64 << 10;
  p.Run(web.Url("/index.htm"));
  for (const char* path : {"/big.bin", "/big.pdf"}) {
    SCOPED_TRACE(path);
    const std::string stored = p.Stored(web.Url(path));
    EXPECT_TRUE(stored == big) << stored.size() << " " << int(p.State(web.Url(path))) << " requests "
                               << web.Requests(path) << p.Failures();
    const DPage* page = p.doc.pages.Page(p.doc.Find(web.Url(path)));
    ASSERT_NE(page, nullptr);
    // Size and checksum must match the full body as well, not just the stored bytes.
    EXPECT_EQ(page->size, int64_t(big.size()));
    EXPECT_EQ(page->checksum, ContentChecksum(big));
  }
  EXPECT_EQ(p.State(web.Url("/cut.pdf")), PageState::Missing);
  // The spool part of the cut download must be gone too.
  EXPECT_EQ(p.LeftoverSpoolFiles(), 0);
}

// Two addresses with the same content: whichever finishes first, one node
// is left, its page is stored, and the other page is a redirect page.
TEST(CrawlBoundsTest, DuplicatesFinishingInEitherOrderLeaveARedirect) {
  // slow picks which duplicate answers 400 ms late, so both finishing orders are run.
  for (int slow : {0, 1}) {
    SCOPED_TRACE(slow == 0 ? "a.htm finishes last" : "b.htm finishes last");
    const std::string same = "<html><body>Same <a href=\"leaf.htm\">leaf</a></body></html>";
    RouteSite web;
    web.Page("/index.htm", "<html><body><a href=\"a.htm\">a</a> <a href=\"b.htm\">b</a></body></html>");
    web.Page("/a.htm", same, "text/html", slow == 0 ? 400 : 0);
    web.Page("/b.htm", same, "text/html", slow == 1 ? 400 : 0);
    web.Page("/leaf.htm", "<html><body>leaf</body></html>");
    web.Start();
    Project p;
    DResearch* r = p.Run(web.Url("/index.htm"));
    int nodes = 0;
    std::string kept;
    // Walks the whole project tree and counts link nodes whose final page (after FinalPage) is
    // a.htm or b.htm. Exactly one must remain, and kept names it.
    std::function<void(const DProjectNode&)> walk = [&](const DProjectNode& n) {
      for (auto& c : n.children) {
        if (const DLinkNode* l = c->AsLink()) {
          const std::string url = p.doc.pages.Page(p.doc.FinalPage(l->page))->url.str();
          if (url == web.Url("/a.htm") || url == web.Url("/b.htm")) {
            ++nodes;
            kept = url;
          }
        }
        walk(*c);
      }
    };
    walk(*r);
    ASSERT_EQ(nodes, 1);
    const std::string gone = kept == web.Url("/a.htm") ? web.Url("/b.htm") : web.Url("/a.htm");
    EXPECT_EQ(p.State(kept), PageState::Page);
    EXPECT_EQ(p.State(gone), PageState::Redirect);
    // leaf.htm is linked only from the duplicate content, so it must still be fetched through the
    // node that was kept.
    EXPECT_EQ(p.State(web.Url("/leaf.htm")), PageState::Page);
  }
}

// "/docs" redirects to "/docs/", which the page also links directly: the
// redirect merges its node into the direct link's node, whose own job must
// still fetch the page.
TEST(CrawlBoundsTest, APageReachedByRedirectAndDirectLinkIsFetched) {
  for (int order : {0, 1}) {
    SCOPED_TRACE(order == 0 ? "redirecting link first" : "direct link first");
    RouteSite web;
    web.Page("/index.htm", order == 0 ? "<html><body><a href=\"docs\">d</a> <a href=\"docs/\">d/</a></body></html>"
                                      : "<html><body><a href=\"docs/\">d/</a> <a href=\"docs\">d</a></body></html>");
    web.Redirect("/docs", "/docs/");
    // /docs/ answers 200 ms late while the redirect answers at once, so the redirect merges the
    // nodes while the direct fetch is still in flight.
    web.Page("/docs/", "<html><body>Docs <a href=\"inner.htm\">in</a></body></html>", "text/html", 200);
    web.Page("/docs/inner.htm", "<html><body>inner</body></html>");
    web.Start();
    Project p;
    p.Run(web.Url("/index.htm"));
    // Exactly one request shows that the merged node's own job fetched the page, and only once.
    EXPECT_EQ(web.Requests("/docs/"), 1);
    EXPECT_EQ(p.State(web.Url("/docs/")), PageState::Page);
    EXPECT_EQ(p.State(web.Url("/docs/inner.htm")), PageState::Page);
    EXPECT_EQ(p.crawl.progress.failed, 0) << p.Failures();
  }
}

// A page of 100,000 links is analysed in pieces: the time limit cuts the
// analysis short with a named failure, the page is stored whole (its rest
// unchanged), and no more than a piece of its copy is held at once.
TEST(CrawlBoundsTest, AHugePageIsAnalysedInPiecesUntilTheTimeLimit) {
  std::string page = "<html><head><title>Many</title></head><body>\n";
  // 100,000 links of the form <a href="pN.htm">link N</a>, one per line.
  for (int i = 0; i < 100000; ++i) page += "<a href=\"p" + std::to_string(i) + ".htm\">link " + std::to_string(i) + "</a>\n";
  page += "</body></html>\n";
  RouteSite web;
  web.Page("/many.htm", page);
  web.Start();
  Project p;
  // 5 ms pieces under a 30 ms limit cut the analysis well before the last link.
  p.crawl.analysisPieceMs = 5;
  p.crawl.analysisLimitMs = 30;
  // Depth 1 keeps the crawl from following the 100,000 links.
  p.Run(web.Url("/many.htm"), DepthMode::Limit, 1);

  EXPECT_EQ(p.Reason(web.Url("/many.htm")), kAnalysisCutText);
  EXPECT_EQ(p.State(web.Url("/many.htm")), PageState::Page);
  const std::string stored = p.Stored(web.Url("/many.htm"));
  // The last links were not rewritten: they stand in the copy as they came.
  EXPECT_NE(stored.find("<a href=\"p99999.htm\">link 99999</a>\n</body>"), std::string::npos);
  const DPage* many = p.doc.pages.Page(p.doc.Find(web.Url("/many.htm")));
  ASSERT_NE(many, nullptr);
  ASSERT_NE(many->content, nullptr);
  // Fewer than all 100,000 links were recorded, because the analysis was cut.
  EXPECT_LT(many->content->links.Size(), 100000u);
  EXPECT_GT(p.writer.largestCopyHeld, 0u);
  // At most two copy pieces were held at once, so the page was never copied whole.
  EXPECT_LE(p.writer.largestCopyHeld, 2 * PageStoreInPieces::kCopyPiece);
  EXPECT_EQ(p.crawl.progress.running, 0);
}

}  // namespace
