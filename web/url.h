// Url: splits an address, a relative link or a local path into its parts,
// decides what kind of address it is, resolves a link against the page that
// contains it, and derives the absolute address (Full) and the path under
// which the local copy stores the document (LocalPath).
//
// The parser is a token-driven state machine over a Scanner with URL tables
// (class table, token table, scheme table) that are built once and shared,
// read-only, by every Url object; a single Url object belongs to one thread.
// Parsing never fails: text that fits no rule becomes part of the file name.
//
// Forms understood besides the Windows ones ("C:\dir\f.txt",
// "file:///C:/dir/f.txt"):
//  - POSIX paths: ParsePath("/home/u/p.orx") is a File path without drive
//    (empty Host, Absolute); "file:///home/u/a.htm" likewise.
//  - "https://" is fetched like "http://": Kind Http with Secure set.
//  - "//host/x" names another host (SchemeRelative) and takes the scheme of
//    the page it is resolved against.
//  - Any other scheme word ("data:", "tel:", "ws://", ...) gives Kind Other,
//    which is never followed; "host:8080/..." stays a typed address.
//
// Addresses are normalised as they are parsed, so that one document has one
// text (and one row of the page table):
//  - the authority of an http(s) address ("//user:pw@Host:0080") is read as a
//    browser reads it: the user part is skipped, the host lower-cased ("[::1]"
//    IPv6 literals included), the default port (80, 443) and an empty port
//    dropped, leading zeros of a port dropped. An empty host or a port that
//    is not a number from 1 to 65535 gives Kind Invalid (never followed).
//  - the path and query of an http(s) address get one percent-encoding:
//    bytes a browser would encode are encoded (a space is "%20"), "%XX" of
//    letters, digits and "-._~" is decoded, other hex digits are upper case,
//    and a "%" that starts no "%XX" is "%25".
//  - dot segments are removed: "." and ".." also as "%2e", "%2E%2e", with a
//    "" separator, or at the end of the path; dots inside a segment
//    ("U.S.", "v1..") are ordinary characters.
// Full is stable: parsing it again and building it gives the same text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "web/char_class_table.h"
#include "web/keyword_table.h"
#include "web/scanner.h"
#include "web/token_table.h"

// The numbers are fixed: callers compare ranges. Below Relative: nothing to
// follow; Relative, File, Http: followable documents; Mailto: a mail
// address; Ftp and above: not followed.
enum class UrlKind : int32_t {
  None = 0,
  SchemeRead = 2,  // transient: the first word has been read
  Relative = 3,
  File = 4,
  Http = 5,  // also https (Url::Secure)
  Mailto = 6,
  Ftp = 7,
  Gopher = 8,
  Telnet = 9,
  News = 10,
  Anchor = 11,
  Javascript = 13,
  Script = 14,  // about:, livescript:, mocha:
  Other = 15,   // any other scheme (data:, tel:, blob:, ws://, ...): not followed
  Invalid = 16,  // an http(s) address with an empty host or an unusable port
};

inline bool IsFollowable(UrlKind k) { return k >= UrlKind::Relative && k <= UrlKind::Http; }

class Url {
 public:
  // Token ids of the URL token table.
  enum Token : int32_t {
    kSlash = 20,
    kColon = 22,
    kDriveSlash = 23,
    kSchemeSep = 24,  // "://" and ":///"
    kDot = 25,
    kDotSlash = 26,
    kDotDotSlash = 28,
    kHash = 29,
    kQuestion = 30,
    kBackslash = 31,
    kDriveBackslash = 32,
  };
  // Ids of the scheme table (0: the word is not a scheme). Ids from
  // kSchemeFirstOther on are schemes that are never fetched.
  enum SchemeIds : int32_t {
    kSchemeFile = 1,
    kSchemeHttp = 2,
    kSchemeMailto = 3,
    kSchemeFtp = 4,
    kSchemeGopher = 5,
    kSchemeTelnet = 6,
    kSchemeNews = 7,
    kSchemeJavascript = 8,
    kSchemeAbout = 9,
    kSchemeLivescript = 10,
    kSchemeMocha = 11,
    kSchemeHttps = 12,
    kSchemeFirstOther = 20,
  };
  // The part being read.
  enum class UrlPart : int32_t { HostOrDrive = 0, Host = 1, Port = 2, Path = 3, Anchor = 4, Query = 5 };

  Url();

  // Parses an address or a link. Computes Name and Extension for Relative,
  // File and Http.
  void Parse(std::string_view text);
  // Parses a local path: starts in the path part, no scheme detection; does
  // not compute Name and Extension. "C:\dir\f" and "/home/u/f" are File.
  void ParsePath(std::string_view text);
  // Parse(text), then Full and ResolvedKind against base, which holds the
  // parsed address of the containing page (base must be another object).
  // After Resolve, Secure tells whether Full is an https address.
  void Resolve(std::string_view text, const Url& base);
  // Full from this URL alone; true for Relative, File and Http, false
  // (Full unchanged) otherwise. A Relative address is read as a typed http
  // address ("myhost/a.htm"); when that has no usable host or port, Full is
  // emptied and the result is false.
  bool BuildFull();
  // The path of this URL inside the project folder ("http/host_81/a/b.htm");
  // n > 0 adds a disambiguation number ("b_2.htm"; a directory with a number
  // is "_index_2.htm"). The result never leaves the folder: no "." or ".."
  // segment, no leading "/", no empty segment except a trailing "/" for a
  // directory URL, no control bytes, and none of " * : < > ? \ | % # (each
  // becomes "_").
  // Files and folders of an http server never share a name: a file name
  // always holds a "." (a name without extension gets ".htm"), and the dots
  // of folder names become "_" ("/index.php" is "index.php", the folder of
  // "/index.php/about" is "index_php"; "/v1.2" and "/v1.2/" likewise).
  // A component longer than kMaxComponent bytes keeps a readable prefix and
  // gets "~" + 8 hex digits of a hash of the whole component (the extension
  // of a file stays); a path longer than kMaxLocalPath keeps its leading
  // folders and puts the rest of its folders into one "~" + hash folder.
  // Both are functions of the text alone, so a name is the same every time.
  void LocalPath(DString& out, int32_t n) const;
  // The directory of a parsed local path: "C:/dir/" for "C:\dir\f.txt",
  // "/home/u/" for "/home/u/f.txt".
  void LocalDirectory(DString& out) const;
  // "/" + Path + File + Query: the object to request from the server.
  void RequestPath(DString& out) const;
  // The port as a number: 80 or 443 (Secure) when Port is empty, 0 when
  // Port is not a number from 1 to 65535.
  int32_t PortNumber() const;

  // Bounds of LocalPath: bytes of one component (the file systems' limit is
  // 255) and of the whole path, which leaves room for a project folder
  // within the 4096 bytes a Linux path may have.
  static constexpr size_t kMaxComponent = 255;
  static constexpr size_t kMaxLocalPath = 2048;

  // Builds the shared tables; safe to call any number of times, from any
  // thread (Url's constructor does it too).
  static void BuildTables();
  static const CharClassTable& ClassTable();
  static const TokenTable& Tokens();
  static const KeywordTable& Schemes();

  // The segment stack: for each separator taken into Path, the length Path
  // had before that segment was appended.
  const std::vector<int32_t>& Segments() const { return segments_; }
  UrlPart Part() const { return part_; }
  // Position just after the last "." in File, -1 when there is none.
  int32_t LastDot() const { return lastDot_; }

  DString Input;  // the text last given to Parse or ParsePath (a copy)
  UrlKind Kind = UrlKind::None;
  DString Scheme;  // the first word, lower-cased
  int32_t SchemeId = 0;
  DString Host;  // server name, or drive letter of a file path
  DString Port;
  DString Path;  // "dir/sub/"; begins with "/" for an absolute link
  DString File;
  DString Name;
  DString Extension;  // without the dot
  DString Query;      // "?" included
  DString Anchor;     // "#" included
  DString Full;       // never contains the anchor
  UrlKind ResolvedKind = UrlKind::None;
  bool Absolute = false;
  bool Secure = false;          // https
  bool SchemeRelative = false;  // "//host/path": host given, scheme from the base
  int32_t UpCount = 0;

 private:
  void Reset(std::string_view text, UrlKind startKind);
  void Run();
  void KindStep(int32_t kind, int32_t id);
  void PartStep(int32_t kind, int32_t id);
  void PathStep(int32_t kind, int32_t id);
  void StartParts(UrlPart part);
  void SplitName();
  void AppendToken(DString& to) const;
  // "//authority" after "http:" or at the start of a link: sets Host and
  // Port (or Kind Invalid) and returns the rest of the text after it.
  std::string_view TakeAuthority(std::string_view afterScheme);
  // Percent-encoding and dot segments of the parsed fields.
  void Normalise();
  void RemoveDotSegments();

  Scanner scanner_;
  std::vector<int32_t> segments_;
  UrlPart part_ = UrlPart::Path;
  int32_t lastDot_ = -1;
  bool rootSeparator_ = false;  // the scheme separator was ":///"
  bool posixRoot_ = false;      // a path from the root without drive
  bool queryOnly_ = false;      // the link began with "?"
};
