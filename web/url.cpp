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
}

}  // namespace

void Url::BuildTables() { Tables(); }
const CharClassTable& Url::ClassTable() { return Tables().classes; }
const TokenTable& Url::Tokens() { return Tables().tokens; }
const KeywordTable& Url::Schemes() { return Tables().schemes; }

Url::Url() : scanner_(&Tables().tokens, &Tables().classes) {}

void Url::Reset(std::string_view text, UrlKind startKind) {
  Input.Assign(text);
  scanner_.SetInput(Input.view());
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
  std::string_view in = Input.view();

  // A scheme word of two or more characters followed by ":" that this
  // program does not fetch: not parsed further. One-letter words stay drive
  // letters, and "word:digits" stays a host with its port.
  size_t n = 0;
  if (!in.empty() && IsAsciiLetter(in[0])) {
    n = 1;
    while (n < in.size() && IsSchemeChar(in[n])) ++n;
  }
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
  } else if (in.size() >= 2 && in[0] == '/' && in[1] == '/') {
    // "//host/path": another host, same scheme as the page.
    Kind = UrlKind::Relative;
    Absolute = true;
    SchemeRelative = true;
    part_ = UrlPart::Host;
    scanner_.SetInput(in.substr(2));
    scanner_.Reset(&Tables().classes);
  }

  Run();
  if (Kind == UrlKind::Relative || Kind == UrlKind::File || Kind == UrlKind::Http) SplitName();
}

void Url::ParsePath(std::string_view text) {
  Reset(text, UrlKind::Relative);
  std::string_view in = Input.view();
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
      if (punct && (id == kDriveSlash || id == kDriveBackslash)) {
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
        if (k == kClassWord && Host.IsEmpty()) {
          AppendToken(Host);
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
      if (Host.IsEmpty() && Kind == UrlKind::Relative && !SchemeRelative) {
        // A Windows drive: "C:\dir\f.txt".
        Host.str().swap(File.str());
        File.Clear();
        lastDot_ = -1;
        Kind = UrlKind::File;
        Absolute = true;
        return;
      }
      AppendToken(File);
      return;
    case kDot:
      File.str().push_back('.');
      lastDot_ = static_cast<int32_t>(File.Size());
      return;
    case kDotSlash:
      return;
    case kDotDotSlash:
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
    case UrlKind::Relative:
      if (SchemeRelative) {
        f.clear();
        AppendAuthority(f, false, Host, Port);
        f.push_back('/');
      } else {
        f.assign("http://");
      }
      break;
    default:
      return false;
  }
  f.append(Path.str());
  f.append(File.str());
  f.append(Query.str());
  return true;
}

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
  o.append(Path.str());

  const std::string& f = File.str();
  const size_t dot = f.rfind('.');
  const size_t tailStart = o.size();
  if (n < 1) {
    o.append(f);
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
