#include "web/url.h"

#include <algorithm>

namespace {

struct UrlTables {
  CharClassTable classes = CharClassTable::Standard();
  TokenTable tokens;
  KeywordTable schemes{37};

  UrlTables() {
    tokens.AddToken("/", Url::kSlash);
    tokens.AddToken(":", Url::kColon);
    tokens.AddToken(":/", Url::kDriveSlash);
    tokens.AddToken("://", Url::kSchemeSep);
    tokens.AddToken(":///", Url::kSchemeSep);
    tokens.AddToken(".", Url::kDot);
    tokens.AddToken("./", Url::kDotSlash);
    tokens.AddToken("../", Url::kDotDotSlash);
    tokens.AddToken("#", Url::kHash);
    tokens.AddToken("?", Url::kQuestion);
    tokens.AddToken("\\", Url::kBackslash);
    tokens.AddToken(":\\", Url::kDriveBackslash);

    schemes.Add("file", Url::kSchemeFile);
    schemes.Add("http", Url::kSchemeHttp);
    schemes.Add("mailto", Url::kSchemeMailto);
    schemes.Add("ftp", Url::kSchemeFtp);
    schemes.Add("gopher", Url::kSchemeGopher);
    schemes.Add("telnet", Url::kSchemeTelnet);
    schemes.Add("news", Url::kSchemeNews);
    schemes.Add("javascript", Url::kSchemeJavascript);
    schemes.Add("about", Url::kSchemeAbout);
    schemes.Add("livescript", Url::kSchemeLivescript);
    schemes.Add("mocha", Url::kSchemeMocha);
    schemes.Add("https", Url::kSchemeHttps);
    // Schemes that are never fetched, even when digits follow the colon
    // (otherwise "word:digits" reads as a host and port).
    int32_t id = Url::kSchemeFirstOther;
    for (const char* s : {"data", "tel", "blob", "ws", "wss", "sms", "ssh", "irc", "magnet", "urn",
                          "callto", "skype", "geo", "fax"})
      schemes.Add(s, id++);
  }
};

const UrlTables& Tables() {
  static const UrlTables tables;
  return tables;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSchemeChar(char c) { return IsAsciiLetter(c) || IsDigit(c) || c == '+' || c == '-' || c == '.'; }

// "8080", "8080/...", "8080?..." after the colon: a port, so the word before
// it is a host.
bool LooksLikePort(std::string_view rest) {
  size_t i = 0;
  while (i < rest.size() && IsDigit(rest[i])) ++i;
  if (i == 0) return false;
  if (i == rest.size()) return true;
  char c = rest[i];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Clear and push_back rather than assign: GCC 12 warns wrongly (-Wrestrict)
// about assigning short literals once this is inlined.
void SetChar(DString& s, char c) {
  s.str().clear();
  s.str().push_back(c);
}

void AppendLower(std::string& to, std::string_view from) {
  for (char c : from) to.push_back(AsciiLower(c));
}

// The text the scanner reads: carriage returns at the end are left out
// (the scanner ends the input at a final one, so a text ending in two would
// lose one at each reading and Full would not be stable).
std::string_view ScannedText(std::string_view text) {
  while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

bool IsUnreserved(unsigned char c) {
  return IsAsciiLetter(char(c)) || IsDigit(char(c)) || c == '-' || c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendEscaped(std::string& to, unsigned char c) {
  to.push_back('%');
  to.push_back(kHexDigits[c >> 4]);
  to.push_back(kHexDigits[c & 15]);
}

// Bytes a browser encodes in the path (and, with "'", in the query) of an
// http address.
bool NeedsEscape(unsigned char c, bool query) {
  if (c <= 0x20 || c >= 0x7F) return true;
  switch (c) {
    case '"': case '<': case '>': case '`': case '{': case '}': return true;
    case '\'': return query;
    default: return false;
  }
}

bool NeedsPercentWork(std::string_view s, bool query) {
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '%' || NeedsEscape(c, query)) return true;
  }
  return false;
}

// One spelling for one text: unreserved "%XX" decoded, other "%XX" with
// upper-case digits, a "%" that starts no "%XX" as "%25", and the bytes of
// NeedsEscape encoded. Running it twice changes nothing.
void NormalisePercent(std::string& s, bool query) {
  if (!NeedsPercentWork(s, query)) return;
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      int hi = i + 2 < s.size() ? HexValue(s[i + 1]) : -1;
      int lo = hi >= 0 ? HexValue(s[i + 2]) : -1;
      if (lo < 0) {
        out.append("%25");
        continue;
      }
      auto v = static_cast<unsigned char>(hi * 16 + lo);
      if (IsUnreserved(v))
        out.push_back(static_cast<char>(v));
      else
        AppendEscaped(out, v);
      i += 2;
    } else if (NeedsEscape(c, query)) {
      AppendEscaped(out, c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  s.swap(out);
}

bool IsEncodedDot(std::string_view s, size_t at) {
  return at + 3 <= s.size() && s[at] == '%' && s[at + 1] == '2' && (s[at + 2] == 'e' || s[at + 2] == 'E');
}

// The number of dots a segment made only of "." and "%2e" stands for, when
// it is "." or ".." in one of its spellings; 0 otherwise.
int DotSegment(std::string_view seg) {
  int dots = 0;
  for (size_t i = 0; i < seg.size();) {
    if (seg[i] == '.') {
      ++i;
    } else if (IsEncodedDot(seg, i)) {
      i += 3;
    } else {
      return 0;
    }
    if (++dots > 2) return 0;
  }
  return dots;
}

// Host of an authority: "%XX" decoded, ASCII lower-cased; false when it is
// empty or holds a byte no host may hold.
bool NormaliseHost(std::string_view in, std::string& host) {
  host.clear();
  if (!in.empty() && in.front() == '[') {
    // An IPv6 literal: hex digits, ":" and "." between the brackets.
    if (in.size() < 3 || in.back() != ']') return false;
    for (char c : in.substr(1, in.size() - 2))
      if (HexValue(c) < 0 && c != ':' && c != '.') return false;
    AppendLower(host, in);
    return true;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%' && i + 2 < in.size() && HexValue(in[i + 1]) >= 0 && HexValue(in[i + 2]) >= 0) {
      c = static_cast<char>(HexValue(in[i + 1]) * 16 + HexValue(in[i + 2]));
      i += 2;
    }
    auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7F) return false;
    if (std::string_view("#%/:<>?@[\\]^|").find(c) != std::string_view::npos) return false;
    host.push_back(AsciiLower(c));
  }
  return !host.empty();
}

// Port text without leading zeros, empty for the default port (0: none
// known yet); false when it is not a number from 1 to 65535. An empty text
// is the default port.
bool NormalisePort(std::string_view in, int32_t defaultPort, std::string& port) {
  port.clear();
  if (in.empty()) return true;
  int32_t v = 0;
  for (char c : in) {
    if (!IsDigit(c)) return false;
    v = v * 10 + (c - '0');
    if (v > 65535) return false;
  }
  if (v == 0) return false;
  if (v != defaultPort) port = std::to_string(v);
  return true;
}

uint32_t Fnv32(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}

void AppendHash(std::string& to, std::string_view of) {
  uint32_t h = Fnv32(of);
  to.push_back('~');
  for (int shift = 28; shift >= 0; shift -= 4) to.push_back(kHexDigits[(h >> shift) & 15]);
}

// A component of more than kMaxComponent bytes: a readable prefix, "~" and
// the hash of the whole component, then the extension of a file name.
void AppendShortened(std::string& to, std::string_view comp, bool last) {
  constexpr size_t kPrefix = 120;
  constexpr size_t kMaxExtension = 32;
  std::string_view ext;
  size_t dot = last ? comp.rfind('.') : std::string_view::npos;
  if (dot != std::string_view::npos && dot > 0) ext = comp.substr(dot + 1, kMaxExtension);
  to.append(comp.substr(0, kPrefix));
  AppendHash(to, comp);
  if (!ext.empty()) {
    to.push_back('.');
    to.append(ext);
  }
}

// Keeps every component of a "/"-separated path within kMaxComponent bytes
// and the whole path within kMaxLocalPath; a trailing "/" stays.
void BoundLength(std::string& s) {
  bool longComponent = false;
  for (size_t start = 0; start < s.size();) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (end - start > Url::kMaxComponent) longComponent = true;
    start = end + 1;
  }
  if (!longComponent && s.size() <= Url::kMaxLocalPath) return;

  const bool trailing = !s.empty() && s.back() == '/';
  std::vector<std::string_view> comps;
  std::string_view all(s);
  for (size_t start = 0; start < all.size();) {
    size_t end = all.find('/', start);
    if (end == std::string_view::npos) end = all.size();
    comps.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> parts;
  for (size_t i = 0; i < comps.size(); ++i) {
    const bool last = i + 1 == comps.size() && !trailing;
    if (comps[i].size() > Url::kMaxComponent) {
      std::string c;
      AppendShortened(c, comps[i], last);
      parts.push_back(std::move(c));
    } else {
      parts.emplace_back(comps[i]);
    }
  }
  size_t total = 0;
  for (const std::string& p : parts) total += p.size() + 1;
  if (total > Url::kMaxLocalPath && parts.size() > 3) {
    // Keep the scheme folder, the host and as many folders as fit; the
    // other folders become one folder named by their hash.
    const size_t fileCount = trailing ? 0 : 1;
    const std::string file = fileCount ? parts.back() : std::string();
    const size_t folders = parts.size() - fileCount;
    const size_t budget = Url::kMaxLocalPath - file.size() - 16;
    size_t keep = 0, used = 0;
    while (keep < folders && (keep < 2 || used + parts[keep].size() + 1 <= budget)) {
      used += parts[keep].size() + 1;
      ++keep;
    }
    if (keep < folders) {
      std::string rest;
      for (size_t i = keep; i < folders; ++i) {
        rest.append(parts[i]);
        rest.push_back('/');
      }
      parts.resize(keep);
      std::string folder;
      AppendHash(folder, rest);
      parts.push_back(std::move(folder));
      if (fileCount) parts.push_back(file);
    }
  }
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out.push_back('/');
    out.append(p);
  }
  if (trailing) out.push_back('/');
  s.swap(out);
}

bool IsUnsafeByte(unsigned char c) {
  if (c < 32 || c == 127) return true;
  switch (c) {
    case '"': case '*': case ':': case '<': case '>': case '?': case '\\': case '|': case '%':
    case '#':
      return true;
    default:
      return false;
  }
}

// Rewrites a "/"-separated path so that it stays inside the folder it is
// taken relative to: unsafe bytes become "_", segments made only of dots
// become "_", empty segments are dropped except a trailing "/".
void MakeSafeRelative(std::string& s) {
  std::string r;
  r.reserve(s.size());
  size_t start = 0;
  const bool trailing = !s.empty() && s.back() == '/';
  while (start <= s.size()) {
    size_t end = s.find('/', start);
    if (end == std::string::npos) end = s.size();
    if (end > start) {
      if (!r.empty()) r.push_back('/');
      size_t from = r.size();
      bool onlyDots = true;
      for (size_t i = start; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c != '.') onlyDots = false;
        r.push_back(IsUnsafeByte(c) ? '_' : static_cast<char>(c));
      }
      if (onlyDots) {
        r.resize(from);
        r.push_back('_');
      }
    }
    start = end + 1;
  }
  if (trailing && !r.empty()) r.push_back('/');
  s.swap(r);
  BoundLength(s);
}

}  // namespace

void Url::BuildTables() { Tables(); }
const CharClassTable& Url::ClassTable() { return Tables().classes; }
const TokenTable& Url::Tokens() { return Tables().tokens; }
const KeywordTable& Url::Schemes() { return Tables().schemes; }

Url::Url() : scanner_(&Tables().tokens, &Tables().classes) {}

void Url::Reset(std::string_view text, UrlKind startKind) {
  Input.Assign(text);
  scanner_.SetInput(ScannedText(Input.view()));
  scanner_.Reset(&Tables().classes);
  Path.Clear();
  Host.Clear();
  Port.Clear();
  File.Clear();
  Anchor.Clear();
  Query.Clear();
  segments_.clear();
  UpCount = 0;
  lastDot_ = -1;
  part_ = UrlPart::Path;
  Absolute = false;
  Secure = false;
  SchemeRelative = false;
  rootSeparator_ = false;
  posixRoot_ = false;
  queryOnly_ = false;
  Kind = startKind;
}

void Url::Parse(std::string_view text) {
  Reset(text, UrlKind::None);
  std::string_view in = ScannedText(Input.view());

  // A scheme word of two or more characters followed by ":" that this
  // program does not fetch: not parsed further. One-letter words stay drive
  // letters, and "word:digits" stays a host with its port.
  size_t n = 0;
  if (!in.empty() && IsAsciiLetter(in[0])) {
    n = 1;
    while (n < in.size() && IsSchemeChar(in[n])) ++n;
  }
  auto twoSlashes = [](std::string_view r) {
    return r.size() >= 2 && (r[0] == '/' || r[0] == '\\') && (r[1] == '/' || r[1] == '\\');
  };
  if (n >= 2 && n < in.size() && in[n] == ':') {
    std::string& lower = Scheme.str();
    lower.clear();
    AppendLower(lower, in.substr(0, n));
    int32_t id = Tables().schemes.FindOr(lower, 0);
    if (id >= kSchemeFirstOther || (id == 0 && !LooksLikePort(in.substr(n + 1)))) {
      SchemeId = id;
      Kind = UrlKind::Other;
      return;
    }
    if ((id == kSchemeHttp || id == kSchemeHttps) && twoSlashes(in.substr(n + 1))) {
      SchemeId = id;
      Kind = UrlKind::Http;
      Secure = id == kSchemeHttps;
      std::string_view rest = TakeAuthority(in.substr(n + 1));
      if (Kind == UrlKind::Invalid) return;
      scanner_.SetInput(rest);
      scanner_.Reset(&Tables().classes);
    }
  } else if (twoSlashes(in)) {
    // "//host/path": another host, same scheme as the page.
    Kind = UrlKind::Relative;
    Absolute = true;
    SchemeRelative = true;
    std::string_view rest = TakeAuthority(in);
    if (Kind == UrlKind::Invalid) return;
    scanner_.SetInput(rest);
    scanner_.Reset(&Tables().classes);
  }

  Run();
  if (Kind == UrlKind::Relative || Kind == UrlKind::File || Kind == UrlKind::Http) {
    Normalise();
    SplitName();
  }
}

std::string_view Url::TakeAuthority(std::string_view text) {
  // Any number of "/" or "\" before the authority, as browsers read it.
  size_t from = 0;
  while (from < text.size() && (text[from] == '/' || text[from] == '\\')) ++from;
  size_t end = text.find_first_of("/\\?#", from);
  if (end == std::string_view::npos) end = text.size();
  std::string_view authority = text.substr(from, end - from);
  // The user part ("user:pw@") is never the host.
  size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host = authority;
  std::string_view port;
  bool portOk = true;
  if (!authority.empty() && authority.front() == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      portOk = false;
    } else {
      host = authority.substr(0, close + 1);
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() == ':')
          port = after.substr(1);
        else
          portOk = false;
      }
    }
  } else {
    size_t colon = authority.find(':');
    if (colon != std::string_view::npos) {
      host = authority.substr(0, colon);
      port = authority.substr(colon + 1);
    }
  }
  // A link without scheme learns its default port when it is resolved.
  const int32_t defaultPort = SchemeRelative ? 0 : Secure ? 443 : 80;
  if (!portOk || !NormaliseHost(host, Host.str()) || !NormalisePort(port, defaultPort, Port.str())) {
    Host.Clear();
    Port.Clear();
    Kind = UrlKind::Invalid;
    return {};
  }
  part_ = UrlPart::Path;
  std::string_view rest = text.substr(end);
  // The separator after the authority starts the path; "?" and "#" are read
  // by the path step.
  if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  return rest;
}

void Url::Normalise() {
  if (Kind == UrlKind::Http) {
    const size_t fileSize = File.Size();
    const bool fileWork = NeedsPercentWork(File.view(), false);
    NormalisePercent(Path.str(), false);
    NormalisePercent(File.str(), false);
    NormalisePercent(Query.str(), true);
    if (fileWork || File.Size() != fileSize) {
      // Recount the last dot of the new text ("a%2Ehtm" is "a.htm"); a run
      // of dots is no extension dot.
      const std::string& f = File.str();
      lastDot_ = -1;
      for (size_t i = f.size(); i-- > 0;) {
        if (f[i] != '.') continue;
        if ((i > 0 && f[i - 1] == '.') || (i + 1 < f.size() && f[i + 1] == '.')) continue;
        lastDot_ = static_cast<int32_t>(i + 1);
        break;
      }
    }
  }
  RemoveDotSegments();
  std::string& p = Path.str();
  if (Kind == UrlKind::File && Host.IsEmpty() && p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' &&
      (p[2] == '/' || p[2] == '\\')) {
    // "file:///../C:/x" names the drive: read it as "file:///C:/x" is read.
    SetChar(Host, p[0]);
    p.erase(0, 3);
    segments_.clear();
    for (size_t i = 0, from = 0; i < p.size(); ++i)
      if (p[i] == '/') {
        segments_.push_back(static_cast<int32_t>(from));
        from = i + 1;
      }
  }
}

void Url::RemoveDotSegments() {
  // Most paths hold no dot segment: find that out without building anything.
  auto hasDotSegment = [](std::string_view s) {
    for (size_t pos = 0; pos < s.size();) {
      size_t end = s.find('/', pos);
      if (end == std::string_view::npos) end = s.size();
      if (DotSegment(s.substr(pos, end - pos)) != 0) return true;
      pos = end + 1;
    }
    return false;
  };
  const std::string& p = Path.str();
  // A local file path has no empty segments: "C:/a//b" is "C:/a/b".
  const bool dropEmpty = Kind == UrlKind::File;
  const bool empties = dropEmpty && ((!p.empty() && p[0] == '/') || p.find("//") != std::string::npos);
  if (!empties && !hasDotSegment(p) && DotSegment(File.view()) == 0) return;
  // "/a/b" links keep their root: "/.." is "/".
  const bool rooted = !dropEmpty && !p.empty() && p[0] == '/';
  std::string out;
  std::vector<int32_t> segs;
  size_t pos = 0;
  if (rooted) {
    segs.push_back(0);
    out.push_back('/');
    pos = 1;
  }
  const size_t floor = segs.size();
  bool changed = false;
  auto up = [&] {
    changed = true;
    if (segs.size() > floor) {
      out.resize(static_cast<size_t>(segs.back()));
      segs.pop_back();
    } else if (!rooted) {
      ++UpCount;
    }
  };
  while (pos < p.size()) {
    size_t end = p.find('/', pos);
    if (end == std::string::npos) end = p.size();
    std::string_view seg(p.data() + pos, end - pos);
    pos = end + 1;
    int dots = DotSegment(seg);
    if (dots == 1 || (dropEmpty && seg.empty())) {
      changed = true;
    } else if (dots == 2) {
      up();
    } else {
      segs.push_back(static_cast<int32_t>(out.size()));
      out.append(seg);
      out.push_back('/');
    }
  }
  int fileDots = DotSegment(File.view());
  if (fileDots == 2) up();
  if (fileDots != 0) {
    File.Clear();
    lastDot_ = -1;
    changed = true;
  }
  if (!changed) return;
  Path.str().swap(out);
  segments_.swap(segs);
}

void Url::ParsePath(std::string_view text) {
  Reset(text, UrlKind::Relative);
  std::string_view in = ScannedText(Input.view());
  if (!in.empty() && in[0] == '/') {
    // A POSIX path from the root: a local file without drive.
    Kind = UrlKind::File;
    Absolute = true;
    posixRoot_ = true;
    scanner_.SetInput(in.substr(1));
    scanner_.Reset(&Tables().classes);
  }
  Run();
}

void Url::Run() {
  for (;;) {
    int32_t k = scanner_.NextToken();
    KindStep(k, scanner_.TokenId());
    if (k == Scanner::kEnd) break;
    switch (Kind) {
      case UrlKind::Mailto: case UrlKind::Ftp: case UrlKind::Gopher: case UrlKind::Telnet:
      case UrlKind::News: case UrlKind::Javascript: case UrlKind::Script: case UrlKind::Other:
      case UrlKind::Invalid:
        return;  // the rest of the text is not parsed
      default:
        break;
    }
  }
}

void Url::KindStep(int32_t k, int32_t id) {
  const bool punct = k == kClassPunct;
  switch (Kind) {
    case UrlKind::None:
      if (k == Scanner::kEnd) return;
      if (punct && id == kSlash) {
        Absolute = true;
        Kind = UrlKind::Relative;
      } else if (punct && id == kHash) {
        Kind = UrlKind::Anchor;
      } else if (k == kClassWord) {
        std::string& s = Scheme.str();
        s.clear();
        AppendLower(s, scanner_.TokenText().view());
        SchemeId = Tables().schemes.FindOr(s, 0);
        Kind = UrlKind::SchemeRead;
      } else {
        if (punct && id == kQuestion) queryOnly_ = true;
        Kind = UrlKind::Relative;
      }
      PartStep(k, id);
      return;

    case UrlKind::SchemeRead:
      if (punct) {
        const bool sep = id == kSchemeSep;
        const bool colon = id == kColon;
        switch (SchemeId) {
          case kSchemeFile:
            if (sep) {
              Kind = UrlKind::File;
              rootSeparator_ = scanner_.TokenText().Size() == 4;  // ":///"
              StartParts(UrlPart::HostOrDrive);
              return;
            }
            break;
          case kSchemeHttp:
          case kSchemeHttps:
            if (sep) {
              Kind = UrlKind::Http;
              Secure = SchemeId == kSchemeHttps;
              StartParts(UrlPart::Host);
              return;
            }
            break;
          case kSchemeMailto:
            if (colon) { Kind = UrlKind::Mailto; return; }
            break;
          case kSchemeFtp:
            if (sep) { Kind = UrlKind::Ftp; return; }
            break;
          case kSchemeGopher:
            if (sep) { Kind = UrlKind::Gopher; return; }
            break;
          case kSchemeTelnet:
            if (sep) { Kind = UrlKind::Telnet; return; }
            break;
          case kSchemeNews:
            if (colon) { Kind = UrlKind::News; return; }
            break;
          case kSchemeJavascript:
            if (colon) {
              Kind = UrlKind::Javascript;
              StartParts(UrlPart::Path);
              return;
            }
            break;
          case kSchemeAbout:
          case kSchemeLivescript:
          case kSchemeMocha:
            if (colon) { Kind = UrlKind::Script; return; }
            break;
          default:
            break;
        }
      }
      Kind = UrlKind::Relative;
      PartStep(k, id);
      return;

    case UrlKind::Relative:
    case UrlKind::File:
    case UrlKind::Http:
    case UrlKind::Anchor:
      PartStep(k, id);
      return;

    default:
      return;  // tokens are ignored
  }
}

void Url::StartParts(UrlPart part) {
  File.Clear();
  Anchor.Clear();
  Query.Clear();
  segments_.clear();
  UpCount = 0;
  lastDot_ = -1;
  part_ = part;
}

void Url::AppendToken(DString& to) const { to.str().append(scanner_.TokenText().str()); }

void Url::PartStep(int32_t k, int32_t id) {
  const bool punct = k == kClassPunct;
  switch (part_) {
    case UrlPart::HostOrDrive:
      // After "file:///" only a drive letter read before makes ":/" a drive.
      if (punct && (id == kDriveSlash || id == kDriveBackslash) && (!rootSeparator_ || !Host.IsEmpty())) {
        part_ = UrlPart::Path;
        return;
      }
      if (punct && (id == kQuestion || id == kHash) && !rootSeparator_) {
        // "file://host?x", "file://host#a": query and anchor never join the host.
        if (id == kQuestion) {
          part_ = UrlPart::Query;
          SetChar(Query, '?');
        } else {
          part_ = UrlPart::Anchor;
          SetChar(Anchor, '#');
        }
        return;
      }
      if (rootSeparator_) {
        // "file:///": a drive letter word followed by ":/", or else a path
        // from the root.
        if (k == kClassWord && Host.IsEmpty() && scanner_.TokenText().Size() == 1 &&
            IsAsciiLetter(scanner_.TokenText()[0])) {
          AppendToken(Host);  // a drive letter, when ":/" follows
          return;
        }
        File.str().swap(Host.str());
        Host.Clear();
        lastDot_ = -1;
        part_ = UrlPart::Path;
        posixRoot_ = true;
        Absolute = true;
        if (punct && (id == kSlash || id == kBackslash) && File.IsEmpty()) return;
        PathStep(k, id);
        return;
      }
      if (punct && (id == kSlash || id == kBackslash) && Host.EqualsNoCase("localhost")) {
        Host.Clear();
        part_ = UrlPart::Path;
        posixRoot_ = true;
        Absolute = true;
        return;
      }
      AppendToken(Host);
      return;

    case UrlPart::Host:
    case UrlPart::Port:
      if (punct) {
        if (id == kSlash) {
          part_ = UrlPart::Path;
          return;
        }
        if (id == kColon && part_ == UrlPart::Host) {
          part_ = UrlPart::Port;
          return;
        }
        if (id == kQuestion) {  // "http://host?x": the query of the root page
          part_ = UrlPart::Query;
          SetChar(Query, '?');
          return;
        }
        if (id == kHash) {
          part_ = UrlPart::Anchor;
          SetChar(Anchor, '#');
          return;
        }
      }
      AppendToken(part_ == UrlPart::Host ? Host : Port);
      return;

    case UrlPart::Path:
      PathStep(k, id);
      return;

    case UrlPart::Anchor:
      AppendToken(Anchor);
      return;

    case UrlPart::Query:
      if (punct && id == kHash) {
        part_ = UrlPart::Anchor;
        SetChar(Anchor, '#');
        return;
      }
      AppendToken(Query);
      return;
  }
}

void Url::PathStep(int32_t k, int32_t id) {
  if (k != kClassPunct) {
    AppendToken(File);
    return;
  }
  switch (id) {
    case kSlash:
    case kBackslash: {
      segments_.push_back(static_cast<int32_t>(Path.Size()));
      std::string& p = Path.str();
      p.append(File.str());
      p.push_back('/');
      File.Clear();
      lastDot_ = -1;
      return;
    }
    case kDriveSlash:
    case kDriveBackslash:
      if (Host.IsEmpty() && Kind == UrlKind::Relative && !SchemeRelative && Path.IsEmpty() &&
          File.Size() == 1 && IsAsciiLetter(File[0])) {
        // A Windows drive at the start: "C:\dir\f.txt".
        Host.str().swap(File.str());
        File.Clear();
        lastDot_ = -1;
        Kind = UrlKind::File;
        Absolute = true;
        return;
      }
      // Otherwise a ":" that ends a segment: "a:/b" is the folder "a:".
      File.str().push_back(':');
      PathStep(kClassPunct, kSlash);
      return;
    case kDot:
      File.str().push_back('.');
      lastDot_ = static_cast<int32_t>(File.Size());
      return;
    case kDotSlash:
    case kDotDotSlash:
      if (!File.IsEmpty()) {
        // Dots that end a segment ("U.S./", "v1../") are part of its name.
        File.str().append(id == kDotSlash ? "." : "..");
        PathStep(kClassPunct, kSlash);
        return;
      }
      if (id == kDotSlash) return;
      if (!segments_.empty()) {
        // The root of an absolute link stays: "/../x" is "/x".
        const bool root = segments_.back() == 0 && Absolute && !Path.IsEmpty() && Path[0] == '/';
        if (!root) {
          Path.Truncate(static_cast<size_t>(segments_.back()));
          segments_.pop_back();
        }
      } else {
        ++UpCount;
      }
      File.Clear();
      lastDot_ = -1;
      return;
    case kHash:
      part_ = UrlPart::Anchor;
      SetChar(Anchor, '#');
      return;
    case kQuestion:
      part_ = UrlPart::Query;
      SetChar(Query, '?');
      return;
    default:
      AppendToken(File);
      return;
  }
}

void Url::SplitName() {
  const std::string& f = File.str();
  if (lastDot_ > 0 && static_cast<size_t>(lastDot_) <= f.size()) {
    Name.str().assign(f, 0, static_cast<size_t>(lastDot_ - 1));
    Extension.str().assign(f, static_cast<size_t>(lastDot_));
  } else {
    Name.str().assign(f);
    Extension.Clear();
  }
}

namespace {

void AppendAuthority(std::string& f, bool secure, const DString& host, const DString& port) {
  f.append(secure ? "https://" : "http://");
  f.append(host.str());
  if (!port.IsEmpty()) {
    f.push_back(':');
    f.append(port.str());
  }
}

}  // namespace

bool Url::BuildFull() {
  std::string& f = Full.str();
  switch (Kind) {
    case UrlKind::Http:
      f.clear();
      AppendAuthority(f, Secure, Host, Port);
      f.push_back('/');
      break;
    case UrlKind::File:
      f.assign("file://");
      if (Host.IsEmpty()) {
        f.push_back('/');
      } else {
        f.append(Host.str());
        f.append(":/");
      }
      break;
    case UrlKind::Relative: {
      // A typed address ("myhost:8080/a.htm", "//host/x") is an http
      // address: read it as one, so that it is normalised like one.
      std::string text;
      if (SchemeRelative) {
        AppendAuthority(text, false, Host, Port);
        text.push_back('/');
      } else {
        text.assign("http://");
      }
      text.append(Path.str());
      text.append(File.str());
      text.append(Query.str());
      Url typed;
      typed.Parse(text);
      if (typed.Kind != UrlKind::Http) {
        // No usable host or port: nothing to follow.
        f.clear();
        return false;
      }
      typed.BuildFull();
      f.swap(typed.Full.str());
      return true;
    }
    default:
      return false;
  }
  f.append(Path.str());
  f.append(File.str());
  f.append(Query.str());
  return true;
}

namespace {

// Path and query of a built http address, from the "/" after its authority.
void NormaliseHttpTail(std::string& f) {
  size_t scheme = f.find("://");
  if (scheme == std::string::npos) return;
  size_t slash = f.find('/', scheme + 3);
  if (slash == std::string::npos) return;
  size_t q = f.find('?', slash);
  const std::string_view all(f);
  const std::string_view pathPart = all.substr(slash, q == std::string::npos ? std::string::npos : q - slash);
  const std::string_view queryPart = q == std::string::npos ? std::string_view() : all.substr(q);
  if (!NeedsPercentWork(pathPart, false) && !NeedsPercentWork(queryPart, true)) return;
  std::string path(pathPart);
  std::string query(queryPart);
  NormalisePercent(path, false);
  NormalisePercent(query, true);
  f.resize(slash);
  f.append(path);
  f.append(query);
}

}  // namespace

void Url::Resolve(std::string_view text, const Url& base) {
  Parse(text);
  ResolvedKind = UrlKind::None;
  std::string& f = Full.str();
  switch (Kind) {
    case UrlKind::Relative:
      f.clear();
      if (SchemeRelative) {
        // Another host; the scheme of an http page, http from a local page.
        if (Host.IsEmpty() || (base.Kind != UrlKind::Http && base.Kind != UrlKind::File)) return;
        Secure = base.Kind == UrlKind::Http && base.Secure;
        if (Port == (Secure ? "443" : "80")) Port.Clear();
        AppendAuthority(f, Secure, Host, Port);
        f.push_back('/');
        ResolvedKind = UrlKind::Http;
      } else {
        if (base.Kind == UrlKind::File) {
          f.append("file://");
          if (!base.Host.IsEmpty()) {
            f.append(base.Host.str());
            f.push_back(':');
          }
          ResolvedKind = UrlKind::File;
        } else if (base.Kind == UrlKind::Http) {
          Secure = base.Secure;
          AppendAuthority(f, Secure, base.Host, base.Port);
          ResolvedKind = UrlKind::Http;
        } else {
          return;
        }
        if (!Absolute) {
          f.push_back('/');
          if (UpCount == 0) {
            f.append(base.Path.str());
          } else {
            const size_t t = base.segments_.size();
            const size_t i = static_cast<size_t>(UpCount) >= t ? 0 : t - static_cast<size_t>(UpCount);
            if (i < t) f.append(base.Path.str(), 0, static_cast<size_t>(base.segments_[i]));
          }
          if (queryOnly_) f.append(base.File.str());
        }
      }
      f.append(Path.str());
      f.append(File.str());
      f.append(Query.str());
      if (ResolvedKind == UrlKind::Http) {
        NormaliseHttpTail(f);
      } else {
        // A link in a local page: read the joined path as a file address,
        // so that it is normalised like one.
        Url joined;
        joined.Parse(f);
        if (joined.Kind == UrlKind::File && joined.BuildFull()) f.swap(joined.Full.str());
      }
      return;
    case UrlKind::File:
    case UrlKind::Http:
      BuildFull();
      ResolvedKind = Kind;
      return;
    default:
      f.clear();
      return;
  }
}

void Url::LocalPath(DString& out, int32_t n) const {
  std::string& o = out.str();
  const char* prefix = nullptr;
  switch (Kind) {
    case UrlKind::Http:
      prefix = Secure ? "https/" : "http/";
      break;
    case UrlKind::File:
      prefix = "file/";
      break;
    case UrlKind::Ftp:
      prefix = "ftp/";
      break;
    default:
      o.assign(Input.str());
      MakeSafeRelative(o);
      return;
  }
  o.assign(prefix);
  o.append(Host.str());
  if (!Port.IsEmpty()) {
    o.push_back('_');
    o.append(Port.str());
  }
  o.push_back('/');
  if (Kind == UrlKind::Http) {
    // Folder names hold no dot, file names always one: "a.htm" and the
    // folder of "a.htm/x" never meet.
    for (char c : Path.str()) o.push_back(c == '.' ? '_' : c);
  } else {
    o.append(Path.str());
  }

  const std::string& f = File.str();
  const size_t dot = f.rfind('.');
  const size_t tailStart = o.size();
  if (n < 1) {
    o.append(f);
  } else if (f.empty()) {
    // A directory with a query: "dir/?q=1" beside "dir/".
    o.append("_index_");
    o.append(std::to_string(n));
    o.append(".htm");
  } else {
    o.append(f, 0, dot == std::string::npos ? f.size() : dot);
    o.push_back('_');
    o.append(std::to_string(n));
    if (dot != std::string::npos && dot + 1 < f.size()) {
      o.push_back('.');
      o.append(f, dot + 1);
    }
  }
  // A page of a server without extension ("blog/post") is stored as HTML.
  if (Kind == UrlKind::Http && !f.empty() && (dot == std::string::npos || dot + 1 == f.size())) {
    while (o.size() > tailStart && o.back() == '.') o.pop_back();
    o.append(".htm");
  }
  MakeSafeRelative(o);
}

void Url::LocalDirectory(DString& out) const {
  std::string& o = out.str();
  o.clear();
  if (!Host.IsEmpty()) {
    o.append(Host.str());
    o.append(":/");
  } else if (Kind == UrlKind::File && Absolute) {
    o.push_back('/');
  }
  o.append(Path.str());
}

void Url::RequestPath(DString& out) const {
  std::string& o = out.str();
  o.clear();
  o.push_back('/');
  o.append(Path.str());
  o.append(File.str());
  o.append(Query.str());
}

int32_t Url::PortNumber() const {
  if (Port.IsEmpty()) return Secure ? 443 : 80;
  int32_t v = 0;
  for (char c : Port.str()) {
    if (!IsDigit(c)) return 0;
    v = v * 10 + (c - '0');
    if (v > 65535) return 0;
  }
  return v;
}
