/*
 * Tests HttpTransfer on its own: address parsing, the byte-sum checksum, and the two-stage fetch.
 * StartRequest() sends the request and reads the answer's head into Status, ContentLength,
 * LastModified, RawHeaders and NewLocation, and ReadBody() then fills Data, Received() and
 * Checksum. Network cases run against a cpp-httplib server and share one InternetSession, whose
 * connection pool some tests inspect. Gate lets a handler block without spinning until the test,
 * or TearDown at the latest, opens it. Abort cases call Abort() from a second thread while the
 * test thread sits in a blocking call. Local files go through ReadLocalFile() and no session.
 */
#include "web/net/transfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/http/http_session.h"
#include "platform/tests/temp_folder.h"
#include "web/net/tests/test_http_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since t in seconds, measured on the steady clock so that clock adjustments cannot skew
// it.
double SecondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A flag a handler can wait for without spinning; released at the end of the
// test at the latest, so that the server can stop.
class Gate {
 public:
  // Once opened the gate stays open, so every later Wait returns true at once; notify_all wakes
  // every handler already parked.
  void Open() {
    std::lock_guard<std::mutex> hold(m_);
    open_ = true;
    cv_.notify_all();
  }
  // True when opened within timeout.
  bool Wait(std::chrono::milliseconds timeout) {
    // With a zero timeout this only checks the flag without blocking, which is how the endless
    // handler polls it.
    std::unique_lock<std::mutex> hold(m_);
    return cv_.wait_for(hold, timeout, [this] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

class TransferTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.Open()); }
  // Opening the gate first lets any blocked handler return, so that the server's Stop does not
  // hang on it.
  void TearDown() override {
    release_.Open();
    // Pooled connections stay open; close them so the server need not wait.
    session_.Close();
    server_.Stop();
  }
  void Start() { ASSERT_TRUE(server_.Start()); }
  httplib::Server& Srv() { return server_.Server(); }

  InternetSession session_;
  TestHttpServer server_;
  Gate release_;
};

TEST(TransferAddressTest, SetAddressTakesHostPortAndObject) {
  struct Case {
    const char* address;
    UrlKind kind;
    const char* host;
    int32_t port;
    bool secure;
    const char* object;
  };
  // Ports that are not numbers or exceed the valid range make the whole address Invalid, with an
  // empty host and port 80. The fragment is dropped from the object while the query stays. A bare
  // drive-letter path, even with backslashes, counts as a File address written with forward
  // slashes.
  const Case cases[] = {
      {"http://host:8080/a/b.htm?x=1#top", UrlKind::Http, "host", 8080, false, "/a/b.htm?x=1"},
      // an unusable port: not an address to fetch
      {"http://host:abc/", UrlKind::Invalid, "", 80, false, ""},
      {"http://host:99999/", UrlKind::Invalid, "", 80, false, ""},
      {"http://host", UrlKind::Http, "host", 80, false, "/"},
      {"https://secure.example/p?q", UrlKind::Http, "secure.example", 443, true, "/p?q"},
      {"https://secure.example:8443/", UrlKind::Http, "secure.example", 8443, true, "/"},
      {"file:///home/u/a.htm", UrlKind::File, "", 80, false, "/home/u/a.htm"},
      {"file:///C:/dir/a.htm", UrlKind::File, "", 80, false, "C:/dir/a.htm"},
      {"C:\\dir\\a.htm", UrlKind::File, "", 80, false, "C:/dir/a.htm"},
      {"mailto:someone@example.org", UrlKind::Mailto, "", 80, false, ""},
  };
  for (const Case& c : cases) {
    HttpTransfer t;
    t.SetAddress(c.address);
    SCOPED_TRACE(c.address);
    EXPECT_EQ(t.Address.str(), c.address);
    EXPECT_EQ(t.Kind, c.kind);
    EXPECT_EQ(t.Host.str(), c.host);
    EXPECT_EQ(t.Port, c.port);
    EXPECT_EQ(t.Secure, c.secure);
    EXPECT_EQ(t.ObjectPath.str(), c.object);
  }
}

TEST(TransferAddressTest, ChecksumIsByteSumOrOne) {
  struct Case {
    std::string bytes;
    uint32_t sum;
  };
  // A sum of zero is reported as one, so an empty body and all-zero bytes both give 1. Bytes count
  // as unsigned: 0xff + 0x01 = 256, and 1000 × 255 = 255000.
  const Case cases[] = {
      {"", 1},
      {std::string(3, '\0'), 1},
      {"A", 65},
      {"\xff\x01", 256},
      {std::string(1000, '\xff'), 255000},
  };
  for (const Case& c : cases) EXPECT_EQ(TransferChecksum(c.bytes), c.sum) << "size " << c.bytes.size();
}

TEST_F(TransferTest, OkAnswerGivesFactsThenBody) {
  Srv().Get("/page.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT");
    res.set_content("hello", "text/html");
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/page.htm"));
  ASSERT_TRUE(t.StartRequest());
  EXPECT_EQ(t.Status, TransferStatus::Ok);
  EXPECT_EQ(t.ContentLength, 5);
  // The Last-Modified header's date, stored as seconds since the Unix epoch.
  EXPECT_EQ(t.LastModified, 784111777);
  EXPECT_TRUE(t.NewLocation.IsEmpty());
  // RawHeaders keeps the head exactly as received, from the status line through the closing blank
  // line.
  EXPECT_TRUE(t.RawHeaders.StartsWith("HTTP/1.1 200 OK\r\n")) << t.RawHeaders.str();
  EXPECT_NE(t.RawHeaders.str().find("\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\n"), std::string::npos);
  EXPECT_TRUE(t.RawHeaders.EndsWith("\r\n\r\n"));
  // ContentLength keeps the announced 5 after the read; Received() counts the body bytes that
  // actually arrived.
  ASSERT_TRUE(t.ReadBody());
  EXPECT_EQ(t.Status, TransferStatus::Complete);
  EXPECT_EQ(t.Data, "hello");
  EXPECT_EQ(t.ContentLength, 5);
  EXPECT_EQ(t.Received(), 5);
  EXPECT_EQ(t.Checksum, uint32_t('h' + 'e' + 'l' + 'l' + 'o'));
}

TEST_F(TransferTest, EveryRedirectIsReportedAndNotFollowed) {
  std::atomic<int> newHits{0};
  Srv().Get(R"(/dir/old(\d+)\.htm)", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_header("Location", "/new.htm");
    res.set_content("moved", "text/plain");
  });
  Srv().Get(R"(/dir/rel(\d+)\.htm)", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_header("Location", "sub/x.htm");
  });
  Srv().Get(R"(/(new\.htm|dir/sub/x\.htm))", [&](const httplib::Request&, httplib::Response& res) {
    ++newHits;
    res.set_content("new", "text/plain");
  });
  Start();
  // For each 3xx code, StartRequest returns false with Status Moved. Location resolves against the
  // requested address: /new.htm against the host root, and sub/x.htm against /dir/. newHits stays
  // 0 because the transfer never follows a redirect.
  for (int code : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(code);
    HttpTransfer t(&session_);
    t.SetAddress(server_.Url("/dir/old" + std::to_string(code) + ".htm"));
    EXPECT_FALSE(t.StartRequest());
    EXPECT_EQ(t.Status, TransferStatus::Moved);
    EXPECT_EQ(t.NewLocation.str(), server_.Url("/new.htm"));
    // The same transfer is given a new address without Close(), so SetAddress alone must reset it
    // for the next request.
    t.SetAddress(server_.Url("/dir/rel" + std::to_string(code) + ".htm"));
    EXPECT_FALSE(t.StartRequest());
    EXPECT_EQ(t.Status, TransferStatus::Moved);
    EXPECT_EQ(t.NewLocation.str(), server_.Url("/dir/sub/x.htm"));
  }
  EXPECT_EQ(newHits.load(), 0);
}

TEST_F(TransferTest, RedirectWithoutWebTargetIsNotAMove) {
  Srv().Get("/none", [](const httplib::Request&, httplib::Response& res) { res.status = 302; });
  Srv().Get("/local", [](const httplib::Request&, httplib::Response& res) {
    res.status = 301;
    res.set_header("Location", "file:///etc/passwd");
  });
  Start();
  // A redirect without Location, or with a non-web target, is no move: Status stays Requested and
  // there is nothing to follow.
  for (const char* path : {"/none", "/local"}) {
    SCOPED_TRACE(path);
    HttpTransfer t(&session_);
    t.SetAddress(server_.Url(path));
    EXPECT_FALSE(t.StartRequest());
    EXPECT_EQ(t.Status, TransferStatus::Requested);
    EXPECT_TRUE(t.NewLocation.IsEmpty()) << t.NewLocation.str();
  }
}

TEST_F(TransferTest, NotFoundStaysRequested) {
  Srv().Get("/gone.htm", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/gone.htm"));
  // A 404 is not a failure of the transfer: Status stays Requested with its head kept, and no body
  // is read.
  EXPECT_FALSE(t.StartRequest());
  EXPECT_EQ(t.Status, TransferStatus::Requested);
  EXPECT_TRUE(t.RawHeaders.StartsWith("HTTP/1.1 404")) << t.RawHeaders.str();
  EXPECT_TRUE(t.Data.empty());
}

// A Content-Location naming the page itself leaves NewLocation empty; a relative one resolves
// against /a/ and sets it, while the fetch itself still succeeds.
TEST_F(TransferTest, ContentLocationNamesAnotherPageOnly) {
  Srv().Get("/same.htm", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Location", server_.Url("/same.htm"));
    res.set_content("x", "text/html");
  });
  Srv().Get("/a/other.htm", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Location", "real.htm");
    res.set_content("x", "text/html");
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/same.htm"));
  ASSERT_TRUE(t.StartRequest());
  EXPECT_TRUE(t.NewLocation.IsEmpty()) << t.NewLocation.str();
  // The first answer's body was never read; Close() drops it before the transfer is reused.
  t.Close();
  t.SetAddress(server_.Url("/a/other.htm"));
  ASSERT_TRUE(t.StartRequest());
  EXPECT_EQ(t.NewLocation.str(), server_.Url("/a/real.htm"));
  EXPECT_TRUE(t.ReadBody());
}

TEST_F(TransferTest, BodyCutOffByServerFails) {
  Srv().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
    // Announces 1000 bytes, sends 10 and gives up, so the connection closes well short of the
    // announced length.
    res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
      sink.write("0123456789", 10);
      return false;  // the server gives up: the connection closes
    });
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/cut"));
  ASSERT_TRUE(t.StartRequest());
  EXPECT_EQ(t.ContentLength, 1000);
  EXPECT_FALSE(t.ReadBody());
  EXPECT_EQ(t.Status, TransferStatus::Failed);
  // What did arrive is kept in Data even though Status is Failed.
  EXPECT_EQ(t.Data, "0123456789");
}

TEST_F(TransferTest, BodyWithoutLengthStopsPastMaxSize) {
  Srv().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t offset, httplib::DataSink& sink) {
      // The handler ends on its own past one MiB or once the gate opens, so the server can always
      // stop even if the transfer kept reading.
      if (offset > (1 << 20) || release_.Wait(std::chrono::milliseconds(0))) return false;
      std::string piece(512, 'a');
      return sink.write(piece.data(), piece.size());
    });
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/endless"));
  // No length is announced, so ContentLength is -1 and only MaxSize ends the read. It stops once
  // Data passes 1000 bytes, somewhere past the limit but far short of what the server would send.
  t.MaxSize = 1000;
  ASSERT_TRUE(t.StartRequest());
  EXPECT_EQ(t.ContentLength, -1);
  EXPECT_FALSE(t.ReadBody());
  EXPECT_EQ(t.Status, TransferStatus::TooLarge);
  EXPECT_GT(t.Data.size(), 1000u);
  EXPECT_LT(t.Data.size(), size_t(1) << 20);
}

TEST_F(TransferTest, EmptyBodyCompletesWithChecksumOne) {
  Srv().Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/empty"));
  ASSERT_TRUE(t.StartRequest());
  ASSERT_TRUE(t.ReadBody());
  EXPECT_EQ(t.Status, TransferStatus::Complete);
  EXPECT_EQ(t.ContentLength, 0);
  // An empty body sums to zero, which is reported as 1.
  EXPECT_EQ(t.Checksum, 1u);
}

TEST_F(TransferTest, ContentLengthBeyondTwoGigabytesDoesNotWrap) {
  Srv().Get("/huge", [](const httplib::Request&, httplib::Response& res) {
    // Three billion bytes, beyond the range of a signed 32-bit length, checks that ContentLength
    // keeps the full 64-bit value.
    res.set_content_provider(3000000000ull, "application/octet-stream",
                             [](size_t, size_t, httplib::DataSink& sink) {
                               std::string piece(65536, 'z');
                               return sink.write(piece.data(), piece.size());
                             });
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/huge"));
  ASSERT_TRUE(t.StartRequest());
  EXPECT_EQ(t.ContentLength, 3000000000ll);
  t.Close();  // the job refuses it by its size; the body is never read
}

TEST_F(TransferTest, AbortEndsABlockedBodyRead) {
  Srv().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
      // One byte every 50 ms keeps ReadBody waiting between bytes, so only Abort() can end it in
      // time.
      if (release_.Wait(std::chrono::milliseconds(50))) return false;
      return sink.write("x", 1);
    });
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/slow"));
  ASSERT_TRUE(t.StartRequest());
  Clock::time_point abortedAt;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abortedAt = Clock::now();
    t.Abort();
  });
  Clock::time_point start = Clock::now();
  bool ok = t.ReadBody();
  Clock::time_point end = Clock::now();
  stopper.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(t.Status, TransferStatus::Failed);
  // Two seconds is the bound; the printed figure shows how long the abort itself took to take
  // effect.
  EXPECT_LT(std::chrono::duration<double>(end - start).count(), 2.0);
  std::printf("abort of a body read took %.1f ms\n",
              std::chrono::duration<double, std::milli>(end - abortedAt).count());
}

TEST_F(TransferTest, AbortEndsAWaitForTheAnswer) {
  Srv().Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
    // Holds the answer for up to ten seconds, so StartRequest is still waiting for the head when
    // Abort() comes.
    release_.Wait(std::chrono::seconds(10));
    res.set_content("late", "text/plain");
  });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/silent"));
  Clock::time_point abortedAt;
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    abortedAt = Clock::now();
    t.Abort();
  });
  Clock::time_point start = Clock::now();
  bool ok = t.StartRequest();
  Clock::time_point end = Clock::now();
  stopper.join();
  EXPECT_FALSE(ok);
  EXPECT_NE(t.Status, TransferStatus::Ok);
  EXPECT_LT(std::chrono::duration<double>(end - start).count(), 2.0);
  std::printf("abort of a wait for the answer took %.1f ms\n",
              std::chrono::duration<double, std::milli>(end - abortedAt).count());
}

TEST_F(TransferTest, AbortBeforeStartHoldsUntilNewAddress) {
  Srv().Get("/p", [](const httplib::Request&, httplib::Response& res) { res.set_content("p", "text/plain"); });
  Start();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/p"));
  // An abort before the request makes StartRequest fail at once; the next SetAddress clears it,
  // and the same transfer then works.
  t.Abort();
  Clock::time_point start = Clock::now();
  EXPECT_FALSE(t.StartRequest());
  EXPECT_LT(SecondsSince(start), 1.0);
  t.SetAddress(server_.Url("/p"));
  ASSERT_TRUE(t.StartRequest());
  EXPECT_TRUE(t.ReadBody());
  EXPECT_EQ(t.Data, "p");
}

TEST_F(TransferTest, PooledConnectionIsReusedForTheNextRequest) {
  std::mutex m;
  std::vector<int> ports;
  auto record = [&](const httplib::Request& req) {
    std::lock_guard<std::mutex> hold(m);
    ports.push_back(req.remote_port);
  };
  Srv().Get("/a", [&](const httplib::Request& req, httplib::Response& res) {
    record(req);
    res.set_content("a", "text/plain");
  });
  Srv().Get("/missing", [&](const httplib::Request& req, httplib::Response& res) {
    record(req);
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  Start();
  // The 404's unread body does not keep its connection from being reused: all three requests
  // arrive from one client port, and the pool holds one connection.
  for (const char* path : {"/a", "/missing", "/a"}) {
    HttpTransfer t(&session_);
    t.SetAddress(server_.Url(path));
    if (t.StartRequest()) {
      EXPECT_TRUE(t.ReadBody());
    }
  }
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_EQ(ports[0], ports[1]);
  EXPECT_EQ(ports[1], ports[2]);
  EXPECT_EQ(session_.Pool().ConnectionCount(), 1u);
}

TEST_F(TransferTest, TwoTransfersAtOnceUseTwoConnections) {
  std::mutex m;
  std::set<int> ports;
  Srv().Get("/p", [&](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> hold(m);
      ports.insert(req.remote_port);
    }
    res.set_content("p", "text/plain");
  });
  Start();
  HttpTransfer a(&session_), b(&session_);
  a.SetAddress(server_.Url("/p"));
  b.SetAddress(server_.Url("/p"));
  ASSERT_TRUE(a.StartRequest());
  // a has not read its body yet, so its connection is busy and b must open a second one; c later
  // reuses one of the two.
  ASSERT_TRUE(b.StartRequest());  // a still holds its connection
  EXPECT_TRUE(a.ReadBody());
  EXPECT_TRUE(b.ReadBody());
  HttpTransfer c(&session_);
  c.SetAddress(server_.Url("/p"));
  ASSERT_TRUE(c.StartRequest());
  EXPECT_TRUE(c.ReadBody());
  EXPECT_EQ(ports.size(), 2u);
  EXPECT_EQ(session_.Pool().ConnectionCount(), 2u);
}

TEST_F(TransferTest, ExtraHeadersCarryTheUserAgent) {
  std::mutex m;
  std::vector<std::string> agents;
  Srv().Get("/ua", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> hold(m);
    agents.push_back(req.has_header("User-Agent") ? req.get_header_value("User-Agent") : "<none>");
    res.set_content("ok", "text/plain");
  });
  Start();
  HttpTransfer with(&session_);
  with.SetAddress(server_.Url("/ua"));
  // The header belongs to this transfer only: the second transfer on the same session sends no
  // User-Agent at all.
  with.AddHeader("User-Agent: Orvalis-Test/1.0");
  ASSERT_TRUE(with.StartRequest());
  EXPECT_TRUE(with.ReadBody());
  HttpTransfer without(&session_);
  without.SetAddress(server_.Url("/ua"));
  ASSERT_TRUE(without.StartRequest());
  EXPECT_TRUE(without.ReadBody());
  ASSERT_EQ(agents.size(), 2u);
  EXPECT_EQ(agents[0], "Orvalis-Test/1.0");
  EXPECT_EQ(agents[1], "<none>");
}

TEST_F(TransferTest, UnreachableServerFailsWithoutAnswer) {
  Start();
  std::string address = server_.Url("/x");
  // The port is free now, so the connect fails and Status never gets past Opening.
  server_.Stop();  // nothing listens on the port any more
  HttpTransfer t(&session_);
  t.SetAddress(address);
  EXPECT_FALSE(t.StartRequest());
  EXPECT_EQ(t.Status, TransferStatus::Opening);
}

TEST_F(TransferTest, ClosedSessionSendsNothing) {
  std::atomic<int> hits{0};
  Srv().Get("/p", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("p", "text/plain");
  });
  Start();
  // Once the session is closed, StartRequest fails before any request reaches the server.
  session_.Close();
  HttpTransfer t(&session_);
  t.SetAddress(server_.Url("/p"));
  EXPECT_FALSE(t.StartRequest());
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(TransferTest, NamedProxyCarriesRequestsExceptBypassedHosts) {
  std::mutex m;
  std::vector<std::string> targets;
  // The test server plays the proxy: it sees the address in absolute form.
  Srv().Get(R"(.*)", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> hold(m);
    targets.push_back(req.target);
    res.set_content("via proxy", "text/plain");
  });
  Start();
  // Bypass list: *.corp.invalid matches db.corp.invalid by wildcard, and <local> covers intranet,
  // a name without dots. Bypassed hosts go direct and fail, because names under .invalid do not
  // resolve.
  session_.SetProxy("127.0.0.1", server_.Port(), "*.corp.invalid;<local>");
  HttpTransfer t(&session_);
  t.SetAddress("http://www.example.invalid/p.htm?q=1");
  ASSERT_TRUE(t.StartRequest());
  ASSERT_TRUE(t.ReadBody());
  EXPECT_EQ(t.Data, "via proxy");
  for (const char* bypassed : {"http://db.corp.invalid/x", "http://intranet/x"}) {
    HttpTransfer direct(&session_);
    direct.SetAddress(bypassed);
    EXPECT_FALSE(direct.StartRequest()) << bypassed;  // no such host without the proxy
  }
  session_.ClearProxy();
  ASSERT_EQ(targets.size(), 1u);
  // Through the proxy the request line carries the full absolute address, query included.
  EXPECT_EQ(targets[0], "http://www.example.invalid/p.htm?q=1");
}

TEST(TransferLocalFileTest, ReadsWholeFileWithItsFacts) {
  TempFolder dir;
  // The explicit length keeps the embedded NUL and 0xff bytes, 15 bytes in all, so the file is
  // read as raw bytes.
  std::string bytes("<html>\0\xff</html>", 15);
  std::string path = dir / "page.htm";
  ASSERT_TRUE(WriteWholeFile(path, bytes));
  // Sets the file's modification time, which ReadLocalFile must report as LastModified.
  ASSERT_TRUE(SetFileTimes(path, 1000000000));
  HttpTransfer t;
  t.SetAddress("file://" + path);
  ASSERT_EQ(t.Kind, UrlKind::File);
  EXPECT_EQ(t.ObjectPath.str(), path);
  ASSERT_TRUE(t.ReadLocalFile());
  EXPECT_EQ(t.Status, TransferStatus::Complete);
  EXPECT_EQ(t.Data, bytes);
  EXPECT_EQ(t.ContentLength, 15);
  EXPECT_EQ(t.LastModified, 1000000000);
  EXPECT_EQ(t.Checksum, TransferChecksum(bytes));

  HttpTransfer missing;
  missing.SetAddress("file://" + (dir / "none.htm"));
  // A missing file gives Failed with Data left empty.
  EXPECT_FALSE(missing.ReadLocalFile());
  EXPECT_EQ(missing.Status, TransferStatus::Failed);
  EXPECT_TRUE(missing.Data.empty());
}

}  // namespace
