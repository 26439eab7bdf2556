// CrawlTransfer: the fetch of one document as a download job sees it. The
// job gives it an address and headers, runs its blocking steps on a worker
// thread and reads the status and the response facts afterwards.
//
// HttpCrawlTransfer runs it over HttpTransfer; tests give the job transfers
// of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/dstring.h"
#include "web/net/transfer.h"
#include "web/text_encoding.h"
#include "web/url.h"

// The checksum a page keeps of its content: the CRC-32 of the bytes, 1 in
// place of 0 (0 means "never fetched").
int32_t ContentChecksum(std::string_view bytes);

class CrawlTransfer {
 public:
  virtual ~CrawlTransfer() = default;

  // User-interface thread, before the work starts.
  virtual void SetAddress(std::string_view text) = 0;
  virtual void AddHeader(std::string_view text) = 0;
  virtual void SetMaxSize(int64_t bytes) = 0;
  // The bounds of every request: the largest body (-1 none) and the time
  // from a request's start to the end of its body (-1 none).
  virtual void SetBounds(int64_t /*fileCap*/, int64_t /*deadlineMs*/) {}
  // Between the answer and the body: a body beyond `above` bytes goes on
  // into the file at path (see Spooled()).
  virtual void SpoolBeyond(std::string_view /*path*/, int64_t /*above*/) {}

  // Worker thread.
  virtual bool StartRequest() = 0;
  virtual bool ReadBody() = 0;
  virtual bool ReadLocalFile() = 0;

  // Any thread.
  virtual void Close() = 0;
  virtual void Abort() = 0;
  virtual int64_t Received() const = 0;
  virtual TransferStatus Status() const = 0;
  virtual void SetStatus(TransferStatus status) = 0;

  // Between steps.
  virtual UrlKind Kind() const = 0;
  virtual const DString& Address() const = 0;
  virtual const DString& NewLocation() const = 0;
  virtual const std::string& Data() const = 0;
  // Announced length (-1 none); after a complete read, the bytes received.
  virtual int64_t ContentLength() const = 0;
  virtual int64_t LastModified() const = 0;
  // Why the transfer failed, when a bound or the connection ended it.
  virtual TransferFailure Failure() const { return TransferFailure::None; }
  // The HTTP status of the last answer (0 none).
  virtual int32_t HttpCode() const { return 0; }
  // After a complete read: the body is in the spool file, not in Data().
  virtual bool Spooled() const { return false; }
  // Size and content checksum of the body, wherever it is.
  virtual int64_t BodySize() const { return int64_t(Data().size()); }
  virtual int32_t BodyChecksum() const { return ContentChecksum(Data()); }
  // The Content-Type of the answer, empty when there is none.
  virtual std::string ContentType() const { return std::string(); }
};

class HttpCrawlTransfer : public CrawlTransfer {
 public:
  explicit HttpCrawlTransfer(InternetSession* session = nullptr) : t_(session) {}

  void SetAddress(std::string_view text) override { t_.SetAddress(text); }
  void AddHeader(std::string_view text) override { t_.AddHeader(text); }
  void SetMaxSize(int64_t bytes) override { t_.MaxSize = bytes; }
  void SetBounds(int64_t fileCap, int64_t deadlineMs) override {
    t_.FileCap = fileCap;
    t_.DeadlineMs = deadlineMs;
  }
  // A body that shows itself as HTML by its first bytes stays in memory:
  // it is analysed as a page.
  void SpoolBeyond(std::string_view path, int64_t above) override {
    t_.SpoolPath = DString(path);
    t_.SpoolAbove = above;
    t_.KeepInMemory = &HasHtmlSignature;
  }
  bool StartRequest() override { return t_.StartRequest(); }
  bool ReadBody() override { return t_.ReadBody(); }
  bool ReadLocalFile() override { return t_.ReadLocalFile(); }
  void Close() override { t_.Close(); }
  void Abort() override { t_.Abort(); }
  int64_t Received() const override { return t_.Received(); }
  TransferStatus Status() const override { return t_.Status.load(); }
  void SetStatus(TransferStatus status) override { t_.Status = status; }
  UrlKind Kind() const override { return t_.Kind; }
  const DString& Address() const override { return t_.Address; }
  const DString& NewLocation() const override { return t_.NewLocation; }
  const std::string& Data() const override { return t_.Data; }
  int64_t ContentLength() const override { return t_.ContentLength; }
  int64_t LastModified() const override { return t_.LastModified; }
  TransferFailure Failure() const override { return t_.Failure; }
  int32_t HttpCode() const override { return t_.HttpCode; }
  bool Spooled() const override { return t_.Spooled && t_.Status.load() == TransferStatus::Complete; }
  int64_t BodySize() const override { return t_.BodySize(); }
  int32_t BodyChecksum() const override {
    if (!Spooled()) return ContentChecksum(t_.Data);
    return t_.SpoolCrc == 0 ? 1 : int32_t(t_.SpoolCrc);
  }
  std::string ContentType() const override;

 private:
  HttpTransfer t_;
};
