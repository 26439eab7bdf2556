/*
 * Runs one GET on the connection's easy handle through its multi handle. Send sets every option,
 * adds the handle and pumps until OnHeader has collected the final answer's headers. Body bytes go
 * through OnBody into sink_. sink_ is pending_ except while Read pumps, when it is the caller's
 * string. The size, inflation, memory and abort bounds are enforced inside the callbacks: a
 * callback that returns 0 makes the driver stop the transfer. Finish must run before the handle is
 * reused, and the destructor calls it.
 */
#include "platform/http/http_request.h"

#include <algorithm>
#include <new>

#include "platform/http/http_headers.h"

namespace {

// Longest sleep of one wait; an abort wakes the wait at once.
constexpr int kPollMs = 1000;
// Give up when connecting takes longer, or when no byte arrives for this long.
constexpr long kConnectTimeoutS = 60;
// With a low-speed limit of 1 byte per second, the driver ends the transfer as timed out when less
// than one byte arrives in this many seconds.
constexpr long kStallTimeoutS = 60;
// Below this many delivered bytes no inflation is judged: the wire count
// of the driver lags behind by a buffer or so.
constexpr int64_t kInflationFloor = 1 << 20;

}  // namespace

HttpRequest::HttpRequest(Connection& connection) : connection_(connection) {}

HttpRequest::~HttpRequest() { Finish(); }

bool HttpRequest::Send(const std::string& url, const std::vector<std::string>& headers,
                       const ProxySettings& proxy) {
  // A request sends at most once, since added_ stays set until Finish.
  if (aborted_ || !connection_.IsOpen() || added_) return false;
  CURL* easy = connection_.Easy();
  // Reset keeps the open server connection; every option is set anew.
  curl_easy_reset(easy);
  url_ = url;
  curl_easy_setopt(easy, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallTimeoutS);
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (proxy.named) {
    std::string host = connection_.Host();
    std::string text = ProxyBypassed(proxy.bypass, host) ? std::string() : ProxyText(proxy);
    curl_easy_setopt(easy, CURLOPT_PROXY, text.c_str());  // copied; "" means none
  }
  for (const std::string& h : headers) {
    curl_slist* next = curl_slist_append(headerList_, h.c_str());
    // On failure the list built so far stays in headerList_, so Finish still frees it.
    if (next == nullptr) return false;
    headerList_ = next;
  }
  if (headerList_ != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList_);

  if (curl_multi_add_handle(connection_.Multi(), easy) != CURLM_OK) return false;
  added_ = true;
  Pump([this] { return headersDone_; });
  // Pump also returns when the transfer ended before any final headers, for example on a connect
  // error, so headersDone_ decides the result.
  return headersDone_ && !aborted_;
}

void HttpRequest::SetLimits(int64_t maxBody, std::chrono::steady_clock::time_point deadline) {
  maxBody_ = maxBody;
  deadline_ = deadline;
}

template <class Ready>
bool HttpRequest::Pump(Ready ready) {
  using Clock = std::chrono::steady_clock;
  CURLM* multi = connection_.Multi();
  for (;;) {
    if (aborted_) return false;
    int running = 0;
    // Each pass moves the transfer forward, then checks for completion, readiness, abort and the
    // deadline, and only then sleeps.
    if (curl_multi_perform(multi, &running) != CURLM_OK) return false;
    CollectDone();
    if (ready() || done_) return true;
    if (aborted_) return false;
    // A server that keeps the answer coming a few bytes at a time never
    // stalls; the deadline ends it all the same.
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) {
      timedOut_ = true;
      return false;
    }
    int waitMs = kPollMs;
    if (deadline_ != Clock::time_point::max()) {
      // The +1 rounds up, because the cast truncates. With 0.4 ms left the wait is 1 ms instead of
      // 0, and the next pass then sees the deadline.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count() + 1;
      waitMs = int(std::min<int64_t>(waitMs, left));
    }
    // Abort's curl_multi_wakeup ends this wait early.
    if (curl_multi_poll(multi, nullptr, 0, waitMs, nullptr) != CURLM_OK) return false;
  }
}

HttpRequest::NetError HttpRequest::Error() const {
  // result_ stays CURLE_OK until a done message arrives, so a running request reports None.
  switch (result_) {
    case CURLE_OK:
      return NetError::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return NetError::HostNotFound;
    case CURLE_COULDNT_CONNECT:
      return NetError::Refused;
    case CURLE_OPERATION_TIMEDOUT:
      return NetError::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
      return NetError::Tls;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return NetError::Reset;
    case CURLE_PARTIAL_FILE:
      return NetError::BodyCut;
    default:
      return NetError::Other;
  }
}

void HttpRequest::CollectDone() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(connection_.Multi(), &left)) {
    if (msg->msg == CURLMSG_DONE) {
      done_ = true;
      result_ = msg->data.result;
    }
  }
}

HttpRequest::ReadResult HttpRequest::Read(std::string& out) {
  if (aborted_ || noMemory_ || overLimit_ || inflated_ || timedOut_) return ReadResult::Failed;
  if (!pending_.empty()) {
    try {
      // Bytes that came with the headers during Send, or during an earlier pump, are handed out
      // first.
      out.append(pending_);
    } catch (const std::bad_alloc&) {
      noMemory_ = true;
      return ReadResult::Failed;
    }
    pending_.clear();
    return ReadResult::Data;
  }
  if (!added_) return ReadResult::Failed;
  const size_t before = out.size();
  if (!done_) {
    // The body callback appends straight into out. The sink is pointed back at pending_ afterwards
    // so that no later callback writes into a string the caller may have destroyed.
    sink_ = &out;
    bool ok = Pump([&] { return out.size() > before; });
    sink_ = &pending_;
    if (!ok || aborted_ || noMemory_ || overLimit_ || inflated_) return ReadResult::Failed;
    if (out.size() > before) return ReadResult::Data;
  }
  // The transfer has ended: End only when the driver reported success.
  return result_ == CURLE_OK ? ReadResult::End : ReadResult::Failed;
}

bool HttpRequest::Discard(size_t limit) {
  std::string rest;
  for (;;) {
    switch (Read(rest)) {
      case ReadResult::Data:
        // rest keeps every chunk, so limit bounds the whole remaining body, not one chunk.
        if (rest.size() > limit) return false;
        break;
      case ReadResult::End:
        return true;
      case ReadResult::Failed:
        return false;
    }
  }
}

void HttpRequest::Abort() {
  aborted_ = true;
  if (connection_.Multi() != nullptr) curl_multi_wakeup(connection_.Multi());
}

void HttpRequest::Finish() {
  if (added_) {
    curl_multi_remove_handle(connection_.Multi(), connection_.Easy());
    added_ = false;
  }
  if (headerList_ != nullptr) {
    // The header list is detached from the easy handle before it is freed, so the handle holds no
    // pointer into freed memory.
    curl_easy_setopt(connection_.Easy(), CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
  }
}

size_t HttpRequest::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  const size_t n = size * count;
  if (r->aborted_) return 0;
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  try {
    // Getting "HTTP/1.1 100 Continue", a blank line, then "HTTP/1.1 200 OK": the blank line after
    // the 100 does not end the headers, because status is below 200. The 200 line then clears
    // raw_.
    if (line.substr(0, 5) == "HTTP/") {
      // A new answer begins (after an interim 1xx one): start over.
      r->raw_.clear();
      r->headersDone_ = false;
      r->status_ = StatusCodeOfLine(line);
    } else if (r->headersDone_) {
      return n;  // trailers after a chunked body
    }
    r->raw_.append(line);
    r->raw_.append("\r\n");
  } catch (const std::bad_alloc&) {
    r->noMemory_ = true;
    return 0;
  }
  if (line.empty() && r->status_ >= 200) r->headersDone_ = true;
  return n;
}

size_t HttpRequest::OnBody(char* data, size_t size, size_t count, void* self) {
  auto* r = static_cast<HttpRequest*>(self);
  const size_t n = size * count;
  if (r->aborted_) return 0;
  r->delivered_ += int64_t(n);
  // delivered_ also counts bytes parked in pending_, and it is checked before appending, so
  // nothing past maxBody is stored.
  if (r->maxBody_ >= 0 && r->delivered_ > r->maxBody_) {
    r->overLimit_ = true;
    return 0;
  }
  if (r->delivered_ > kInflationFloor) {
    curl_off_t wire = 0;
    curl_easy_getinfo(r->connection_.Easy(), CURLINFO_SIZE_DOWNLOAD_T, &wire);
    // For example, 2,000,000 delivered bytes against 1,500 wire bytes gives 2,000 > 1,500, so the
    // body is refused as inflated.
    if (r->delivered_ / kMaxInflation > int64_t(wire)) {
      r->inflated_ = true;
      return 0;
    }
  }
  try {
    r->sink_->append(data, n);
  } catch (const std::bad_alloc&) {
    r->noMemory_ = true;
    return 0;
  }
  return n;
}
