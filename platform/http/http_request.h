// HttpRequest: one GET on a pooled Connection, in two blocking steps.
//
// Send() returns as soon as the status line and the headers of the final
// answer are in; the body stays with the server until Read() asks for it, so
// the caller can look at the headers in between and decide not to read on.
// Abort() may be called from any other thread: a Send() or Read() blocked
// on the network returns with failure at once. Redirects are never followed.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/http/http_connection_pool.h"
#include "platform/http/http_proxy.h"

class HttpRequest {
 public:
  enum class ReadResult { Data, End, Failed };

  explicit HttpRequest(Connection& connection);
  ~HttpRequest();
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  // Sends "GET url" with the given header lines ("Name: value", no line
  // end). True when the status and headers of the answer arrived.
  bool Send(const std::string& url, const std::vector<std::string>& headers, const ProxySettings& proxy);

  int32_t StatusCode() const { return status_; }
  // The status line and header lines of the answer, each ending in "\r\n",
  // and the empty line that ends them.
  const std::string& RawHeaders() const { return raw_; }

  // Appends the next bytes of the body to out (blocking until some arrive):
  // Data when bytes were appended, End when the body is complete, Failed
  // when the transfer broke off, was aborted or ran out of memory.
  ReadResult Read(std::string& out);
  // Reads the rest of the body and drops it while it stays within limit
  // bytes, so that the server connection can serve the next request. False
  // when the body was longer or the transfer failed.
  bool Discard(size_t limit);

  // Any thread: makes the blocked or next network wait fail.
  void Abort();
  bool Aborted() const { return aborted_.load(); }

  // Bounds of the request, set before Send(): the body (as delivered, after
  // any transfer decoding) may not grow beyond maxBody bytes (-1: no bound),
  // a compressed body may not inflate beyond kMaxInflation times the bytes
  // that came over the wire, and every wait ends at the deadline.
  void SetLimits(int64_t maxBody, std::chrono::steady_clock::time_point deadline);
  static constexpr int64_t kMaxInflation = 1000;
  // Why the request failed, when one of the bounds ended it.
  bool TimedOut() const { return timedOut_; }
  bool OverLimit() const { return overLimit_; }
  bool Inflated() const { return inflated_; }
  bool NoMemory() const { return noMemory_; }
  // What the driver reported when the request ended with an error of its
  // own (name lookup, connection, TLS, a body cut off); None otherwise.
  enum class NetError { None, HostNotFound, Refused, TimedOut, Tls, Reset, BodyCut, Other };
  NetError Error() const;

  // Ends the request. A request whose body was not read to its end closes
  // its server connection; a finished one leaves it open for reuse.
  void Finish();

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  // Runs the transfer until ready() holds or the transfer ended. False on
  // abort or an error of the driver.
  template <class Ready>
  bool Pump(Ready ready);
  void CollectDone();

  Connection& connection_;
  curl_slist* headerList_ = nullptr;
  std::string url_;
  std::string raw_;
  std::string pending_;  // body bytes that arrived before Read() asked
  std::string* sink_ = &pending_;
  int32_t status_ = 0;
  bool headersDone_ = false;
  bool added_ = false;
  bool done_ = false;
  bool noMemory_ = false;
  bool timedOut_ = false;
  bool overLimit_ = false;
  bool inflated_ = false;
  int64_t maxBody_ = -1;
  int64_t delivered_ = 0;  // body bytes handed out of the driver
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
  CURLcode result_ = CURLE_OK;
  std::atomic<bool> aborted_{false};
};
