// Transfers from servers that never end, trickle, or send compressed bodies
// that inflate without bound: each ends with a named failure while the
// transfer holds no more than its bounds.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "platform/http/http_session.h"
#include "platform/tests/temp_folder.h"
#include "web/net/tests/raw_http_server.h"
#include "web/net/transfer.h"

namespace {

// Endless zeros, compressed as a gzip stream, piece by piece.
class ZeroGzip {
 public:
  ZeroGzip() { deflateInit2(&z_, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY); }
  ~ZeroGzip() { deflateEnd(&z_); }
  // The compressed form of the next `zeros` zero bytes (flushed, so that
  // the receiver can inflate it at once).
  std::string Next(size_t zeros) {
    static const std::string input(1 << 20, '\0');
    std::string out;
    char buf[1 << 16];
    while (zeros > 0) {
      const size_t n = std::min(zeros, input.size());
      zeros -= n;
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
      z_.avail_in = uInt(n);
      const int flush = zeros == 0 ? Z_SYNC_FLUSH : Z_NO_FLUSH;
      do {
        z_.next_out = reinterpret_cast<Bytef*>(buf);
        z_.avail_out = sizeof buf;
        deflate(&z_, flush);
        out.append(buf, sizeof buf - z_.avail_out);
      } while (z_.avail_out == 0);
    }
    return out;
  }

 private:
  z_stream z_{};
};

// Answers every request with an endless body of the given kind.
enum class Hostile { Endless, TransferGzip, ContentGzip, Trickle, TrickleHead };

void Answer(RawHttpServer& s, int fd, Hostile kind) {
  switch (kind) {
    case Hostile::Endless: {
      if (!s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                      "Transfer-Encoding: chunked\r\n\r\n"))
        return;
      const std::string piece(64 << 10, 'x');
      while (s.SendChunk(fd, piece)) {
      }
      return;
    }
    case Hostile::TransferGzip:
    case Hostile::ContentGzip: {
      const bool transfer = kind == Hostile::TransferGzip;
      if (!s.Send(fd, transfer ? "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n"
                                 "Transfer-Encoding: gzip, chunked\r\n\r\n"
                               : "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n"))
        return;
      ZeroGzip gz;
      while (s.SendChunk(fd, gz.Next(size_t(16) << 20))) {
      }
      return;
    }
    case Hostile::Trickle: {
      if (!s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n")) return;
      while (!s.Stopping() && s.Send(fd, "<")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
    case Hostile::TrickleHead: {
      if (!s.Send(fd, "HTTP/1.1 200 OK\r\n")) return;
      while (!s.Stopping() && s.Send(fd, "X-A: b\r\n")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      return;
    }
  }
}

const char* Name(Hostile kind) {
  switch (kind) {
    case Hostile::Endless:
      return "endless body";
    case Hostile::TransferGzip:
      return "gzip bomb as transfer encoding";
    case Hostile::ContentGzip:
      return "gzip bomb as content encoding";
    case Hostile::Trickle:
      return "trickling body";
    case Hostile::TrickleHead:
      return "trickling header";
  }
  return "";
}

TEST(HostileTransferTest, EveryHostileAnswerEndsBoundedWithANamedFailure) {
  struct Case {
    Hostile kind;
    int64_t cap;
    int64_t deadlineMs;
    bool headersArrive;
    TransferFailure failure;
    size_t maxHeld;  // the body bytes the transfer may hold at the end
  };
  const Case cases[] = {
      {Hostile::Endless, 1 << 20, -1, true, TransferFailure::TooLarge, (1 << 20) + (64 << 10)},
      // The cap is far away: the ratio of inflated to received bytes ends it.
      {Hostile::TransferGzip, kDefaultFileCap, -1, true, TransferFailure::Inflated, size_t(64) << 20},
      // Not decoded: the compressed bytes count against the cap.
      {Hostile::ContentGzip, 20000, -1, true, TransferFailure::TooLarge, 20000 + (64 << 10)},
      {Hostile::Trickle, kDefaultFileCap, 300, true, TransferFailure::TimedOut, 100000},
      {Hostile::TrickleHead, kDefaultFileCap, 300, false, TransferFailure::TimedOut, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c.kind));
    InternetSession session;
    ASSERT_TRUE(session.Open());
    RawHttpServer server([kind = c.kind](RawHttpServer& s, int fd, const std::string&) { Answer(s, fd, kind); });
    ASSERT_TRUE(server.Start());
    HttpTransfer t(&session);
    t.SetAddress(server.Url("/x"));
    t.FileCap = c.cap;
    t.DeadlineMs = c.deadlineMs;
    const bool started = t.StartRequest();
    EXPECT_EQ(started, c.headersArrive);
    if (started) {
      EXPECT_FALSE(t.ReadBody());
      EXPECT_LE(t.Data.size(), c.maxHeld);
      EXPECT_LE(t.Data.capacity(), 2 * c.maxHeld + 4096);
    }
    EXPECT_EQ(t.Status, TransferStatus::Failed);
    EXPECT_EQ(int(t.Failure), int(c.failure)) << TransferFailureText(t.Failure);
    EXPECT_STRNE(TransferFailureText(t.Failure), "");
    session.Close();
    server.Stop();
  }
}

// A server that compresses its answer unasked: the transfer asks for no
// encoding and keeps the bytes as sent, so they cannot inflate in memory.
TEST(HostileTransferTest, ContentEncodingIsKeptAsSent) {
  ZeroGzip gz;
  const std::string packed = gz.Next(size_t(8) << 20);
  InternetSession session;
  ASSERT_TRUE(session.Open());
  RawHttpServer server([&packed](RawHttpServer& s, int fd, const std::string& head) {
    if (head.find("Accept-Encoding") != std::string::npos) return;  // not asked for
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " + std::to_string(packed.size()) +
                   "\r\n\r\n");
    s.Send(fd, packed);
  });
  ASSERT_TRUE(server.Start());
  HttpTransfer t(&session);
  t.SetAddress(server.Url("/packed"));
  ASSERT_TRUE(t.StartRequest());
  ASSERT_TRUE(t.ReadBody());
  EXPECT_TRUE(t.Data == packed);
  session.Close();
  server.Stop();
}

TEST(HostileTransferTest, AnnouncedLengthBeyondTheCapIsNotRead) {
  InternetSession session;
  ASSERT_TRUE(session.Open());
  RawHttpServer server([](RawHttpServer& s, int fd, const std::string&) {
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000000000\r\n\r\n");
    const std::string piece(64 << 10, 'x');
    while (s.Send(fd, piece)) {
    }
  });
  ASSERT_TRUE(server.Start());
  HttpTransfer t(&session);
  t.SetAddress(server.Url("/big"));
  t.FileCap = 1 << 20;
  ASSERT_TRUE(t.StartRequest());
  EXPECT_FALSE(t.ReadBody());
  EXPECT_EQ(t.Failure, TransferFailure::TooLarge);
  EXPECT_TRUE(t.Data.empty());
  session.Close();
  server.Stop();
}

// A large body goes to the spool file once it passes SpoolAbove; Data then
// holds only the last piece, and the file all bytes with their CRC.
TEST(HostileTransferTest, LargeBodyIsSpooledToTheGivenFile) {
  TempFolder dir;
  std::string body;
  for (int i = 0; i < 3 << 20; ++i) body.push_back(char('a' + i % 23));
  InternetSession session;
  ASSERT_TRUE(session.Open());
  RawHttpServer server([&body](RawHttpServer& s, int fd, const std::string& head) {
    if (head.find("/cut") != std::string::npos) {
      s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 9000000\r\n\r\n");
      s.Send(fd, body);  // then the connection closes early
      return;
    }
    s.Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
    s.Send(fd, body);
  });
  ASSERT_TRUE(server.Start());
  const std::string spool = dir.Path() + "/sub/file.bin.part";

  HttpTransfer t(&session);
  t.SetAddress(server.Url("/whole"));
  t.SpoolPath = DString(spool);
  t.SpoolAbove = 64 << 10;
  ASSERT_TRUE(t.StartRequest());
  ASSERT_TRUE(t.ReadBody());
  EXPECT_TRUE(t.Spooled);
  EXPECT_TRUE(t.Data.empty());
  EXPECT_LE(t.Data.capacity(), size_t(1) << 20);
  EXPECT_EQ(t.BodySize(), int64_t(body.size()));
  EXPECT_EQ(t.ContentLength, int64_t(body.size()));
  EXPECT_EQ(t.Checksum, TransferChecksum(body));
  EXPECT_EQ(t.SpoolCrc, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  std::string stored;
  ASSERT_TRUE(ReadWholeFile(spool, stored));
  EXPECT_TRUE(stored == body);

  // A body that breaks off leaves no spool file behind.
  const std::string spool2 = dir.Path() + "/cut.part";
  HttpTransfer u(&session);
  u.SetAddress(server.Url("/cut"));
  u.SpoolPath = DString(spool2);
  u.SpoolAbove = 64 << 10;
  ASSERT_TRUE(u.StartRequest());
  EXPECT_FALSE(u.ReadBody());
  EXPECT_EQ(u.Status, TransferStatus::Failed);
  // Cut off before its announced length (or the connection reset first).
  EXPECT_TRUE(u.Failure == TransferFailure::BodyCut || u.Failure == TransferFailure::Reset)
      << TransferFailureText(u.Failure);
  EXPECT_FALSE(u.Spooled);
  FileStatus st;
  EXPECT_FALSE(ReadFileStatus(spool2, st));
  session.Close();
  server.Stop();
}

}  // namespace
