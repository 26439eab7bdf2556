/*
 * Fetches one document over HTTP(S) or from a local file and keeps the body in memory or in a
 * spool file. SetAddress parses the address. StartRequest clears the per-request state, takes a
 * pooled connection, sends the request and reads the status and headers. After a 200, ReadBody
 * drains the body into Data and moves it into the spool file once it passes SpoolAbove;
 * ReadLocalFile takes the place of both for file addresses. requestLock_ guards request_,
 * connection_ and aborted_, so Abort from another thread can cut a running request or make the
 * next OpenRequest fail.
 */
#include "web/net/transfer.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <new>
#include <vector>

#include "base/byte_stream.h"
#include "base/native_path.h"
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
  // Only these five codes count as redirects; any other 3xx is treated like an error status by
  // StartRequest.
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
    // '%' is not in the set, so escapes already in the path pass through unchanged. A space
    // becomes "%20" and the byte 0xC3 becomes "%C3".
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
    // Both CR and LF end a line, so "\r\n" leaves an empty piece between them, and that piece is
    // skipped below.
    size_t end = extra.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = extra.size();
    std::string_view line = extra.substr(pos, end - pos);
    pos = end + 1;
    size_t colon = line.find(':');
    // Lines without a name before a colon are dropped instead of being sent as malformed headers.
    if (line.empty() || colon == std::string_view::npos || colon == 0) continue;
    DString name(line.substr(0, colon));
    // The duplicate check uses the key from name.Lower(), so the first spelling of a name wins and
    // later ones are ignored.
    std::string key = name.Lower().str();
    if (std::find(names.begin(), names.end(), key) != names.end()) continue;
    names.push_back(key);
    lines.emplace_back(line);
  }
  return lines;
}

// The media type of a Content-Type value: lower case, parameters dropped.
std::string MediaType(std::string_view value) {
  size_t end = value.find(';');
  // Parameters are cut off first, so "Text/HTML; charset=x" yields "text/html" after trimming and
  // lowering.
  if (end != std::string_view::npos) value = value.substr(0, end);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  std::string out(value);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

uint32_t Crc32Of(uint32_t crc, std::string_view bytes) {
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    // zlib's crc32 takes a uInt length, so the input goes in slices of at most 2^30 bytes; a 3 GiB
    // body needs three calls.
    const uInt piece = left > (1u << 30) ? (1u << 30) : uInt(left);
    crc = uint32_t(crc32(crc, data, piece));
    data += piece;
    left -= piece;
  }
  return crc;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A write can store fewer bytes than asked, so the loop continues from the rest. EINTR
    // retries; any other error or a zero-byte write gives false.
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

const char* TransferFailureText(TransferFailure failure) {
  // Maps each failure to a fixed user text. None, and any value outside the switch, give "".
  switch (failure) {
    case TransferFailure::None:
      return "";
    case TransferFailure::Broken:
      return "Verbindung abgebrochen";
    case TransferFailure::Aborted:
      return "\xC3\x9C" "bertragung angehalten";
    case TransferFailure::TimedOut:
      return "Zeitgrenze der \xC3\x9C" "bertragung \xC3\xBC" "berschritten";
    case TransferFailure::TooLarge:
      return "Datei gr\xC3\xB6\xC3\x9F" "er als die erlaubte Gr\xC3\xB6\xC3\x9F" "e";
    case TransferFailure::Inflated:
      return "Komprimierte Daten entpacken sich \xC3\xBC" "berm\xC3\xA4\xC3\x9F" "ig";
    case TransferFailure::NoMemory:
      return "Nicht genug Speicher";
    case TransferFailure::NoSpool:
      return "Zwischendatei nicht schreibbar";
    case TransferFailure::HostNotFound:
      return "Server nicht gefunden";
    case TransferFailure::Refused:
      return "Verbindung abgelehnt";
    case TransferFailure::Tls:
      return "TLS- oder Zertifikatsfehler";
    case TransferFailure::Reset:
      return "Verbindung vom Server zur\xC3\xBC" "ckgesetzt";
    case TransferFailure::BodyCut:
      return "Daten unvollst\xC3\xA4" "ndig";
    case TransferFailure::TooManyRedirects:
      return "Zu viele Umleitungen";
    case TransferFailure::HttpStatus:
      return "HTTP-Status";
  }
  return "";
}

uint32_t TransferChecksum(std::string_view bytes) {
  uint32_t sum = 0;
  // The sum wraps modulo 2^32. For "AB" it is 65+66 = 131; for empty input it is 0 and becomes 1.
  for (char c : bytes) sum += static_cast<unsigned char>(c);
  return sum == 0 ? 1 : sum;
}

// The session is held by reference, so it must outlive the transfer.
HttpTransfer::HttpTransfer(InternetSession* session)
    : session_(session != nullptr ? *session : InternetSession::Program()) {}

HttpTransfer::~HttpTransfer() {
  Close();
  // A spool file still open here belongs to an unfinished read and is deleted. After a complete
  // read spoolFd_ is already -1, so the file stays.
  if (spoolFd_ >= 0) DropSpool();
}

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
    // A missing port (PortNumber 0) falls back to 443 for https and 80 otherwise.
    Port = port != 0 ? port : (Secure ? 443 : 80);
    url.RequestPath(ObjectPath);
  } else if (Kind == UrlKind::File) {
    // For a file address ObjectPath becomes directory plus file name. Other kinds leave Host, Port
    // and ObjectPath as they were.
    url.LocalDirectory(ObjectPath);
    ObjectPath.Append(url.File.view());
  }
}

void HttpTransfer::AddHeader(std::string_view text) { ExtraHeaders.Append(text); }

bool HttpTransfer::OpenRequest() {
  if (Kind != UrlKind::Http || !session_.IsOpen()) return false;
  // Acquire runs outside the lock and may block; aborted_ is checked only afterwards, so an Abort
  // during the acquire still stops the request.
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
  // Finish, reset and release happen under the lock, so a concurrent Abort never reaches a request
  // that is being destroyed.
  if (request_ != nullptr) request_->Finish();
  request_.reset();
  if (connection_ != nullptr) session_.Pool().Release(connection_);
  connection_ = nullptr;
}

void HttpTransfer::Close() { ReleaseRequest(); }

void HttpTransfer::Abort() {
  std::lock_guard<std::mutex> hold(requestLock_);
  aborted_ = true;
  // Without a request in flight only the flag is set; OpenRequest then refuses the next request.
  if (request_ != nullptr) request_->Abort();
}

namespace {
TransferFailure FailureOfNetError(HttpRequest::NetError e) {
  switch (e) {
    case HttpRequest::NetError::HostNotFound:
      return TransferFailure::HostNotFound;
    case HttpRequest::NetError::Refused:
      return TransferFailure::Refused;
    case HttpRequest::NetError::TimedOut:
      return TransferFailure::TimedOut;
    case HttpRequest::NetError::Tls:
      return TransferFailure::Tls;
    case HttpRequest::NetError::Reset:
      return TransferFailure::Reset;
    case HttpRequest::NetError::BodyCut:
      return TransferFailure::BodyCut;
    default:
      return TransferFailure::Broken;
  }
}
}  // namespace

void HttpTransfer::NoteRequestFailure() {
  // The first recorded reason is kept. Abort is checked before time-out, size and memory limits,
  // and only then is the network error mapped.
  if (Failure != TransferFailure::None) return;
  HttpRequest* request = request_.get();
  if (request == nullptr) {
    Failure = TransferFailure::Broken;
  } else if (request->Aborted()) {
    Failure = TransferFailure::Aborted;
  } else if (request->TimedOut()) {
    Failure = TransferFailure::TimedOut;
  } else if (request->OverLimit()) {
    Failure = TransferFailure::TooLarge;
  } else if (request->Inflated()) {
    Failure = TransferFailure::Inflated;
  } else if (request->NoMemory()) {
    Failure = TransferFailure::NoMemory;
  } else {
    Failure = FailureOfNetError(request->Error());
  }
}

bool HttpTransfer::StartRequest() {
  // Everything a previous request left behind is reset, and an unfinished spool file is deleted
  // before the pooled connection is taken.
  Data.clear();
  received_ = 0;
  NewLocation.Clear();
  Failure = TransferFailure::None;
  HttpCode = 0;
  contentType_.clear();
  if (spoolFd_ >= 0) DropSpool();
  Spooled = false;
  spooledSize_ = 0;
  SpoolCrc = 0;
  ReleaseRequest();
  if (!OpenRequest()) return false;
  Status = TransferStatus::Opening;
  // A negative DeadlineMs means no deadline; 300000 gives now plus five minutes, covering both the
  // send and the later ReadBody.
  const auto deadline = DeadlineMs < 0 ? std::chrono::steady_clock::time_point::max()
                                       : std::chrono::steady_clock::now() + std::chrono::milliseconds(DeadlineMs);
  request_->SetLimits(FileCap, deadline);

  std::string url = Secure ? "https://" : "http://";
  url += Host.str();
  url += ':';
  url += std::to_string(Port);
  url += EscapeTarget(ObjectPath.view());
  // The request stays ours: only this thread releases it.
  HttpRequest& request = *request_;
  if (!request.Send(url, HeaderLines(ExtraHeaders.view()), session_.Proxy())) {
    if (request.TimedOut()) {
      Failure = TransferFailure::TimedOut;
      Status = TransferStatus::Failed;
    } else if (!request.Aborted()) {
      Failure = FailureOfNetError(request.Error());
    }
    Close();
    return false;
  }
  Status = TransferStatus::Requested;
  RawHeaders.Assign(request.RawHeaders());
  const int32_t code = request.StatusCode();
  HttpCode = code;
  std::string value;
  if (code == 200) {
    if (FindHeaderValue(RawHeaders.view(), "Content-Location", value)) {
      SetNewLocation(value);
      // A Content-Location that resolves to the address already fetched is not reported.
      if (NewLocation == Address) NewLocation.Clear();
    }
    ContentLength = -1;
    // Without the header ContentLength stays -1; ReadBody then reserves nothing and applies
    // MaxSize.
    if (FindHeaderValue(RawHeaders.view(), "Content-Length", value)) ContentLength = ParseContentLength(value);
    int64_t time = 0;
    // LastModified changes only when the date parses; otherwise it keeps its earlier value.
    if (FindHeaderValue(RawHeaders.view(), "Last-Modified", value) && ParseHttpDate(value, time))
      LastModified = time;
    if (FindHeaderValue(RawHeaders.view(), "Content-Type", value)) contentType_ = MediaType(value);
    Status = TransferStatus::Ok;
    return true;
  }
  if (IsRedirect(code) && FindHeaderValue(RawHeaders.view(), "Location", value)) {
    SetNewLocation(value);
    // A redirect whose Location cannot be resolved to an http address is treated like any other
    // error status.
    if (!NewLocation.IsEmpty()) Status = TransferStatus::Moved;
  }
  // Status stays Requested here unless it became Moved.
  if (Status != TransferStatus::Moved) Failure = TransferFailure::HttpStatus;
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
  // Relative targets are resolved against Address, not against the previous NewLocation.
  resolved.Resolve(target, base);
  // A server may only send the job to another web address, never to a
  // local file or another kind of address.
  if (resolved.ResolvedKind == UrlKind::Http) NewLocation = resolved.Full;
}

bool HttpTransfer::SpoolData() {
  if (spoolFd_ < 0) {
    MakePath(SpoolPath.view());
    // O_TRUNC overwrites a leftover file, and O_NOFOLLOW refuses a symbolic link at the path.
    spoolFd_ = ::open(NativePath(SpoolPath.view()).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (spoolFd_ < 0) return false;
    // Spooled is set as soon as the file exists, so DropSpool deletes it even when the first write
    // fails.
    Spooled = true;
    // crc32(0, Z_NULL, 0) is zlib's initial CRC value; each written piece is then chained onto it.
    SpoolCrc = uint32_t(crc32(0L, Z_NULL, 0));
  }
  if (!WriteAll(spoolFd_, Data)) return false;
  spooledSize_ += int64_t(Data.size());
  SpoolCrc = Crc32Of(SpoolCrc, Data);
  // For spooled bodies Checksum is summed piece by piece here; in-memory bodies get
  // TransferChecksum at the end instead.
  for (char c : Data) Checksum += static_cast<unsigned char>(c);
  Data.clear();
  return true;
}

void HttpTransfer::DropSpool() {
  if (spoolFd_ >= 0) ::close(spoolFd_);
  spoolFd_ = -1;
  // Only a file this transfer opened is unlinked; a path it never opened stays untouched.
  if (Spooled) ::unlink(NativePath(SpoolPath.view()).c_str());
  Spooled = false;
  spooledSize_ = 0;
}

bool HttpTransfer::ReadBody() {
  bool ok = false;
  Status = TransferStatus::Reading;
  Checksum = 0;
  HttpRequest* request = request_.get();
  // Spooling needs both a SpoolPath and a SpoolAbove of zero or more.
  bool mayspool = !SpoolPath.IsEmpty() && SpoolAbove >= 0;
  // Spooled pieces are written once this much has gathered.
  const size_t spoolPiece = 256 << 10;
  if (request == nullptr) {
    Failure = TransferFailure::Broken;
  } else if (FileCap >= 0 && ContentLength > FileCap) {
    Failure = TransferFailure::TooLarge;  // announced beyond the cap: not read at all
  } else {
    try {
      // ContentLength -1 gives a negative reserve, which is skipped. A 100 MiB announcement
      // reserves 64 MiB, or 4 MiB + 256 KiB when spooling at the default SpoolAbove.
      int64_t reserve = std::min(ContentLength, kMaxReserve);
      if (mayspool) reserve = std::min<int64_t>(reserve, SpoolAbove + int64_t(spoolPiece));
      if (reserve > 0) Data.reserve(static_cast<size_t>(reserve));
      for (;;) {
        HttpRequest::ReadResult r = request->Read(Data);
        // Data holds only the bytes not yet spooled, so the progress count adds spooledSize_.
        received_ = spooledSize_ + static_cast<int64_t>(Data.size());
        if (r == HttpRequest::ReadResult::Failed) {
          NoteRequestFailure();
          break;
        }
        // KeepInMemory is asked only at the first crossing of SpoolAbove: true disables spooling
        // for good, and false lets the spill below happen in the same pass.
        if (mayspool && !Spooled && int64_t(Data.size()) > SpoolAbove && KeepInMemory != nullptr &&
            KeepInMemory(Data)) {
          mayspool = false;
        }
        // Before spooling starts, Data is spilled once it exceeds SpoolAbove; afterwards, whenever
        // 256 KiB have gathered.
        if (mayspool && (Spooled ? Data.size() >= spoolPiece : int64_t(Data.size()) > SpoolAbove)) {
          if (!SpoolData()) {
            Failure = TransferFailure::NoSpool;
            break;
          }
          // The spill empties Data but may keep its large buffer, so a buffer over 512 KiB is
          // released.
          if (Data.capacity() > spoolPiece * 2) Data.shrink_to_fit();
        }
        if (r == HttpRequest::ReadResult::End) {
          if (Spooled && !Data.empty() && !SpoolData()) {
            Failure = TransferFailure::NoSpool;
            break;
          }
          if (Spooled) {
            // The close result is checked because a write error can surface only at close.
            if (::close(spoolFd_) != 0) {
              spoolFd_ = -1;
              Failure = TransferFailure::NoSpool;
              break;
            }
            spoolFd_ = -1;
            // The spooled sum gets the same 0-to-1 rule as TransferChecksum.
            if (Checksum == 0) Checksum = 1;
          } else {
            Checksum = TransferChecksum(Data);
          }
          ContentLength = BodySize();
          Status = TransferStatus::Complete;
          ok = true;
          break;
        }
        // MaxSize applies only to bodies without a Content-Length. This ends with Status TooLarge
        // and Failure unset, and the later code does not turn that status into Failed.
        if (MaxSize != -1 && ContentLength == -1 && received_ > MaxSize) {
          Status = TransferStatus::TooLarge;
          break;
        }
      }
    } catch (const std::bad_alloc&) {
      Failure = TransferFailure::NoMemory;
      ok = false;
    }
  }
  // The request is closed on every way out, including after bad_alloc.
  Close();
  if (!ok) {
    if (Spooled) {
      DropSpool();
      Data.clear();
    }
    if (Status != TransferStatus::TooLarge) Status = TransferStatus::Failed;
  }
  return ok;
}

bool HttpTransfer::ReadLocalFile() {
  Status = TransferStatus::Reading;
  received_ = 0;
  Failure = TransferFailure::None;
  bool aborted;
  {
    std::lock_guard<std::mutex> hold(requestLock_);
    aborted = aborted_;
  }
  bool read = false;
  FileStatus before;
  if (aborted) {
    Failure = TransferFailure::Aborted;
  } else if (FileCap >= 0 && ReadFileStatus(ObjectPath.view(), before) && before.size > FileCap) {
    Failure = TransferFailure::TooLarge;
  } else {
    try {
      read = ReadWholeFile(ObjectPath.view(), Data);
    } catch (const std::bad_alloc&) {
      Failure = TransferFailure::NoMemory;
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
  // The file is examined again after the read. If that fails, LastModified and ContentLength keep
  // their earlier values.
  if (ReadFileStatus(ObjectPath.view(), st)) {
    LastModified = st.modificationTime;
    ContentLength = st.size;
  }
  return true;
}
