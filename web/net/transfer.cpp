#include "web/net/transfer.h"

#include <algorithm>
#include <new>
#include <vector>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "platform/http/http_headers.h"
#include "platform/http/http_request.h"
#include "platform/http/http_session.h"

namespace {

// Largest body kept in advance from a Content-Length: a server that
// announces more does not get that much memory before it sends anything.
constexpr int64_t kMaxReserve = 64 << 20;
// Body of a refused or redirecting answer that is read and dropped so that
// its server connection stays open for the next request.
constexpr size_t kDiscardLimit = 64 << 10;

bool IsRedirect(int32_t code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

// The object path as a request target: bytes that may not appear in a URL
// (controls, blanks, bytes from 128 on and a few marks) are %-escaped.
std::string EscapeTarget(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c >= 0x7F || std::string_view("\"<>\\^`{|}").find(ch) != std::string_view::npos) {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

// ExtraHeaders as single lines; a name already given earlier is not added
// again.
std::vector<std::string> HeaderLines(std::string_view extra) {
  std::vector<std::string> lines;
  std::vector<std::string> names;
  size_t pos = 0;
  while (pos < extra.size()) {
    size_t end = extra.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = extra.size();
    std::string_view line = extra.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = line.find(':');
    if (line.empty() || colon == std::string_view::npos || colon == 0) continue;
    DString name(line.substr(0, colon));
    std::string key = name.Lower().str();
    if (std::find(names.begin(), names.end(), key) != names.end()) continue;
    names.push_back(key);
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace

uint32_t TransferChecksum(std::string_view bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += static_cast<unsigned char>(c);
  return sum == 0 ? 1 : sum;
}

HttpTransfer::HttpTransfer(InternetSession* session)
    : session_(session != nullptr ? *session : InternetSession::Program()) {}

HttpTransfer::~HttpTransfer() { Close(); }

void HttpTransfer::SetAddress(std::string_view text) {
  {
    std::lock_guard<std::mutex> hold(requestLock_);
    aborted_ = false;
  }
  Address.Assign(text);
  Url url;
  url.Parse(text);
  Kind = url.Kind;
  if (Kind == UrlKind::Http) {
    Host = url.Host;
    Secure = url.Secure;
    int32_t port = url.PortNumber();
    Port = port != 0 ? port : (Secure ? 443 : 80);
    url.RequestPath(ObjectPath);
  } else if (Kind == UrlKind::File) {
    url.LocalDirectory(ObjectPath);
    ObjectPath.Append(url.File.view());
  }
}

void HttpTransfer::AddHeader(std::string_view text) { ExtraHeaders.Append(text); }

bool HttpTransfer::OpenRequest() {
  if (Kind != UrlKind::Http || !session_.IsOpen()) return false;
  Connection* connection = session_.Pool().Acquire(Host.view(), Port, Secure);
  std::lock_guard<std::mutex> hold(requestLock_);
  if (aborted_ || !connection->IsOpen()) {
    session_.Pool().Release(connection);
    return false;
  }
  connection_ = connection;
  request_ = std::make_unique<HttpRequest>(*connection);
  return true;
}

void HttpTransfer::ReleaseRequest() {
  std::lock_guard<std::mutex> hold(requestLock_);
  if (request_ != nullptr) request_->Finish();
  request_.reset();
  if (connection_ != nullptr) session_.Pool().Release(connection_);
  connection_ = nullptr;
}

void HttpTransfer::Close() { ReleaseRequest(); }

void HttpTransfer::Abort() {
  std::lock_guard<std::mutex> hold(requestLock_);
  aborted_ = true;
  if (request_ != nullptr) request_->Abort();
}

bool HttpTransfer::StartRequest() {
  Data.clear();
  received_ = 0;
  NewLocation.Clear();
  ReleaseRequest();
  if (!OpenRequest()) return false;
  Status = TransferStatus::Opening;

  std::string url = Secure ? "https://" : "http://";
  url += Host.str();
  url += ':';
  url += std::to_string(Port);
  url += EscapeTarget(ObjectPath.view());
  // The request stays ours: only this thread releases it.
  HttpRequest& request = *request_;
  if (!request.Send(url, HeaderLines(ExtraHeaders.view()), session_.Proxy())) {
    Close();
    return false;
  }
  Status = TransferStatus::Requested;
  RawHeaders.Assign(request.RawHeaders());
  const int32_t code = request.StatusCode();
  std::string value;
  if (code == 200) {
    if (FindHeaderValue(RawHeaders.view(), "Content-Location", value)) {
      SetNewLocation(value);
      if (NewLocation == Address) NewLocation.Clear();
    }
    ContentLength = -1;
    if (FindHeaderValue(RawHeaders.view(), "Content-Length", value)) ContentLength = ParseContentLength(value);
    int64_t time = 0;
    if (FindHeaderValue(RawHeaders.view(), "Last-Modified", value) && ParseHttpDate(value, time))
      LastModified = time;
    Status = TransferStatus::Ok;
    return true;
  }
  if (IsRedirect(code) && FindHeaderValue(RawHeaders.view(), "Location", value)) {
    SetNewLocation(value);
    if (!NewLocation.IsEmpty()) Status = TransferStatus::Moved;
  }
  // Keep the server connection for the next request when the rest is small.
  request.Discard(kDiscardLimit);
  Close();
  return false;
}

void HttpTransfer::SetNewLocation(std::string_view target) {
  NewLocation.Clear();
  Url base;
  base.Parse(Address.view());
  Url resolved;
  resolved.Resolve(target, base);
  // A server may only send the job to another web address, never to a
  // local file or another kind of address.
  if (resolved.ResolvedKind == UrlKind::Http) NewLocation = resolved.Full;
}

bool HttpTransfer::ReadBody() {
  bool ok = false;
  Status = TransferStatus::Reading;
  HttpRequest* request = request_.get();
  if (request != nullptr) {
    try {
      if (ContentLength > 0) Data.reserve(static_cast<size_t>(std::min(ContentLength, kMaxReserve)));
      for (;;) {
        HttpRequest::ReadResult r = request->Read(Data);
        received_ = static_cast<int64_t>(Data.size());
        if (r == HttpRequest::ReadResult::Failed) break;
        if (r == HttpRequest::ReadResult::End) {
          ContentLength = static_cast<int64_t>(Data.size());
          Checksum = TransferChecksum(Data);
          Status = TransferStatus::Complete;
          ok = true;
          break;
        }
        if (MaxSize != -1 && ContentLength == -1 && static_cast<int64_t>(Data.size()) > MaxSize) {
          Status = TransferStatus::TooLarge;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  Close();
  if (!ok && Status != TransferStatus::TooLarge) Status = TransferStatus::Failed;
  return ok;
}

bool HttpTransfer::ReadLocalFile() {
  Status = TransferStatus::Reading;
  received_ = 0;
  bool aborted;
  {
    std::lock_guard<std::mutex> hold(requestLock_);
    aborted = aborted_;
  }
  bool read = false;
  if (!aborted) {
    try {
      read = ReadWholeFile(ObjectPath.view(), Data);
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  if (!read) {
    Data.clear();
    Status = TransferStatus::Failed;
    return false;
  }
  received_ = static_cast<int64_t>(Data.size());
  Checksum = TransferChecksum(Data);
  Status = TransferStatus::Complete;
  FileStatus st;
  if (ReadFileStatus(ObjectPath.view(), st)) {
    LastModified = st.modificationTime;
    ContentLength = st.size;
  }
  return true;
}
