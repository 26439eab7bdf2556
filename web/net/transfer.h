// HttpTransfer: fetches one document, an http(s) address or a local file.
//
// A download job owns one transfer: it gives it an address and headers, runs
// its blocking steps (StartRequest and ReadBody, or ReadLocalFile) on a
// worker thread and reads the status and the response facts afterwards. The
// transfer does not interpret the content and never follows a redirect: it
// reports the target in NewLocation and leaves the decision to the job.
//
// Threads: the blocking steps run on one worker thread at a time; Abort()
// may be called from any thread meanwhile. Status and Received() may be read
// from any thread while a step runs; every other field belongs to whichever
// thread runs the current step.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/dstring.h"
#include "web/url.h"

class Connection;
class HttpRequest;
class InternetSession;

// The job compares the numbers.
enum class TransferStatus : int32_t {
  Idle = 0,       // created, nothing done yet
  Requested = 2,  // the request was sent; the answer was neither 200 nor a redirect
  Ok = 3,         // status 200; the response facts are read
  Moved = 4,      // a redirect (301, 302, 303, 307, 308); NewLocation holds the target
  Opening = 5,    // the request is being opened
  Reading = 6,    // the body or file is being read
  Complete = 7,   // all bytes received
  Failed = 8,     // the read failed, or the local file cannot be opened
  TooLarge = 9,   // the body grew beyond MaxSize (the job also sets it)
};

// Why a transfer failed, when it was not the server's answer itself.
enum class TransferFailure : int32_t {
  None = 0,
  Broken = 1,     // the connection broke off or the read failed
  Aborted = 2,    // Abort() ended it
  TimedOut = 3,   // not finished within DeadlineMs
  TooLarge = 4,   // the body grew (or was announced) beyond FileCap
  Inflated = 5,   // a compressed body inflated beyond the ratio limit
  NoMemory = 6,
  NoSpool = 7,    // the temporary file for the body could not be written
  HostNotFound = 8,
  Refused = 9,    // no server listens at the address
  Tls = 10,       // TLS handshake or certificate failure
  Reset = 11,     // the server closed or reset the connection
  BodyCut = 12,   // the body ended before its announced length
  TooManyRedirects = 13,
  HttpStatus = 14,  // the server answered with a status other than 200 or a redirect
};

// The German name of a failure for the user ("" for None).
const char* TransferFailureText(TransferFailure failure);

// Defaults of the bounds of one transfer.
constexpr int64_t kDefaultFileCap = int64_t(1) << 30;      // 1 GiB
constexpr int64_t kDefaultDeadlineMs = 5 * 60 * 1000;      // 5 minutes
constexpr int64_t kDefaultSpoolAbove = int64_t(4) << 20;   // 4 MiB

// Sum of all bytes as unsigned 8-bit values (modulo 2^32), or 1 when that
// sum is 0.
uint32_t TransferChecksum(std::string_view bytes);

class HttpTransfer {
 public:
  // The transfer uses the program's internet session unless given another.
  explicit HttpTransfer(InternetSession* session = nullptr);
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Takes the address to fetch: Kind, and for http Host, Port and
  // ObjectPath, for a local file ObjectPath = its file name. Clears an
  // earlier Abort().
  void SetAddress(std::string_view text);
  // Appends text to ExtraHeaders (one "Name: value" line; lines are
  // separated by "\r\n" when more than one is wanted).
  void AddHeader(std::string_view text);

  // Worker thread, http: sends the request and reads status and headers.
  // True only for status 200.
  bool StartRequest();
  // Worker thread, after StartRequest() returned true: reads the body and
  // closes the request. True when the body was read completely.
  bool ReadBody();
  // Worker thread, local file: reads the whole file.
  bool ReadLocalFile();
  // Closes the request and frees its connection for reuse.
  void Close();
  // Any thread: makes a blocked (or the next) connect, send or read fail.
  // Stays in force until the next SetAddress().
  void Abort();

  // Bytes of the body received so far (readable from any thread).
  int64_t Received() const { return received_.load(); }
  // The body's bytes: those in Data, or all of them when it went to
  // SpoolPath.
  int64_t BodySize() const { return Spooled ? spooledSize_ : int64_t(Data.size()); }
  // The media type of a 200 answer, lower case, without parameters.
  const std::string& ContentType() const { return contentType_; }

  std::atomic<TransferStatus> Status{TransferStatus::Idle};
  UrlKind Kind = UrlKind::None;
  DString Address;
  DString Host;
  int32_t Port = 80;
  bool Secure = false;  // https
  DString ObjectPath;
  DString NewLocation;
  DString RawHeaders;
  DString ExtraHeaders;
  std::string Data;
  int64_t ContentLength = -1;
  int64_t LastModified = 0;
  int64_t MaxSize = -1;
  uint32_t Checksum = 0;

  // Bounds against hostile servers: no body (nor local file) beyond FileCap
  // bytes (-1: none), and no request that takes longer than DeadlineMs from
  // its start to the end of its body (-1: none). Either ends the transfer
  // with Status Failed and the reason in Failure.
  int64_t FileCap = kDefaultFileCap;
  int64_t DeadlineMs = kDefaultDeadlineMs;
  TransferFailure Failure = TransferFailure::None;
  // The HTTP status of the last answer (0 before one arrived).
  int32_t HttpCode = 0;

  // When SpoolPath is set, a body that grows beyond SpoolAbove bytes goes on
  // into that file instead of Data (Spooled is then true and Data empty
  // after a complete read; SpoolCrc is the CRC-32 of all its bytes). The
  // file is removed again when the read fails; after a complete read it
  // belongs to the caller.
  DString SpoolPath;
  int64_t SpoolAbove = kDefaultSpoolAbove;
  // Asked once, with the first bytes, before the body goes to the file: a
  // body it is true for stays in memory (up to FileCap).
  bool (*KeepInMemory)(std::string_view firstBytes) = nullptr;
  bool Spooled = false;
  uint32_t SpoolCrc = 0;

 private:
  InternetSession& session_;
  // The request in flight and its connection; guarded by requestLock_.
  std::mutex requestLock_;
  std::unique_ptr<HttpRequest> request_;
  Connection* connection_ = nullptr;
  bool aborted_ = false;  // guarded by requestLock_
  std::atomic<int64_t> received_{0};

  std::string contentType_;
  int spoolFd_ = -1;
  int64_t spooledSize_ = 0;

  bool OpenRequest();
  // Moves Data into the spool file (opening it first); false on a write
  // error.
  bool SpoolData();
  void DropSpool();
  void NoteRequestFailure();
  void SetNewLocation(std::string_view target);
  void ReleaseRequest();
};
