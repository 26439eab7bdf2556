/*
 * Table-driven tests of Url. Parse splits an address into kind, host, port, path, file name parts,
 * query and anchor, and BuildFull rebuilds the normalised Full text. Resolve combines a link with
 * a parsed page, and LocalPath maps an address to a relative file path inside a project folder.
 * Many checks are round trips: a resolved or built Full, parsed again, must give back the same
 * text. Several tables feed hostile text to LocalPath and hold each result to LocalPathFault's
 * rules. Most tables reuse one Url for all rows, so leftovers from an earlier address would show
 * up as failures.
 */
#include "web/url.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// nullptr in a field means "not checked".
struct ParseCase {
  // The fields after kind follow the order of the initialisers in the table. So {"readme",
  // K::Relative, nullptr, nullptr, "", "readme", ...} skips host and port and checks path, file,
  // name and extension.
  const char* input;
  UrlKind kind;
  const char* host = nullptr;
  const char* port = nullptr;
  const char* path = nullptr;
  const char* file = nullptr;
  const char* name = nullptr;
  const char* ext = nullptr;
  const char* query = nullptr;
  const char* anchor = nullptr;
  const char* full = nullptr;  // BuildFull(); "" means BuildFull() returns false
};

// The comparison runs only when a wanted value is given, and the failure message names the field.
void ExpectField(const char* want, const DString& got, const char* what) {
  if (want) {
    EXPECT_EQ(got.str(), want) << what;
  }
}

// Parse runs on the caller's Url, so one object carries every row. BuildFull is called only when
// full is set, after the field checks, and its text is read from Full.
void CheckParse(Url& u, const ParseCase& c) {
  SCOPED_TRACE(std::string("input \"") + c.input + "\"");
  u.Parse(c.input);
  EXPECT_EQ(u.Kind, c.kind);
  ExpectField(c.host, u.Host, "Host");
  ExpectField(c.port, u.Port, "Port");
  ExpectField(c.path, u.Path, "Path");
  ExpectField(c.file, u.File, "File");
  ExpectField(c.name, u.Name, "Name");
  ExpectField(c.ext, u.Extension, "Extension");
  ExpectField(c.query, u.Query, "Query");
  ExpectField(c.anchor, u.Anchor, "Anchor");
  if (c.full) {
    bool built = u.BuildFull();
    if (*c.full) {
      EXPECT_TRUE(built);
      EXPECT_EQ(u.Full.str(), c.full);
    } else {
      EXPECT_FALSE(built);
    }
  }
}

using K = UrlKind;

}  // namespace

TEST(UrlTest, ParseTable) {
  // The host is lower-cased and the file name keeps its case. A leading blank makes the whole text
  // one relative file. In a relative address, a '#' before '?' puts the rest into the anchor. A
  // drive letter gives a File address with the drive as host, backslashes count as slashes, and
  // dot segments are folded out of Path. A relative address whose first folder looks like a host
  // builds as http.
  const ParseCase cases[] = {
      {"", K::None},
      {" http://x", K::Relative, "", "", "", " http://x"},
      {"HTTP://Host/A.HTM", K::Http, "host", "", "", "A.HTM", "A", "HTM", "", "", "http://host/A.HTM"},
      {"http://host", K::Http, "host", "", "", "", "", "", "", "", "http://host/"},
      {"http://host:81/a/b/c.htm?x=1#top", K::Http, "host", "81", "a/b/", "c.htm", "c", "htm", "?x=1",
       "#top", "http://host:81/a/b/c.htm?x=1"},
      {"a.htm#s?x", K::Relative, "", "", "", "a.htm", "a", "htm", "", "#s?x"},
      {"a.htm?q#s", K::Relative, "", "", "", "a.htm", nullptr, nullptr, "?q", "#s"},
      {"C:\\dir\\f.txt", K::File, "C", "", "dir/", "f.txt", "f", "txt", "", "", "file://C:/dir/f.txt"},
      {"C:/dir/f.txt", K::File, "C", "", "dir/", "f.txt", nullptr, nullptr, "", "", "file://C:/dir/f.txt"},
      {"file:///C:/dir/f.txt", K::File, "C", "", "dir/", "f.txt", "f", "txt", "", "", "file://C:/dir/f.txt"},
      {"file://C:/dir/f.txt", K::File, "C", "", "dir/", "f.txt", nullptr, nullptr, "", "", "file://C:/dir/f.txt"},
      {"a.tar.gz", K::Relative, nullptr, nullptr, "", "a.tar.gz", "a.tar", "gz"},
      {"readme", K::Relative, nullptr, nullptr, "", "readme", "readme", ""},
      {"http:x", K::Relative, "", "", "", "http:x", nullptr, nullptr, "", "", ""},  // port "x"
      {"mailto:someone@host.de", K::Mailto, "", "", "", nullptr, nullptr, nullptr, "", "", ""},
      {"mailto:", K::Mailto},
      {"MAILTO:a/b/../c", K::Mailto, "", "", "", nullptr, nullptr, nullptr, "", ""},
      {"ftp://h/f", K::Ftp, "", "", "", "ftp", nullptr, nullptr, nullptr, nullptr, ""},
      {"gopher://h/", K::Gopher},
      {"telnet://h", K::Telnet},
      {"news:comp.lang", K::News},
      {"#top", K::Anchor, "", "", "", "", nullptr, nullptr, "", "#top", ""},
      {"javascript:go('/x')", K::Javascript, nullptr, nullptr, "", "", nullptr, nullptr, nullptr, nullptr, ""},
      {"about:blank", K::Script},
      {"livescript:x", K::Script},
      {"mocha:x", K::Script},
      {"//host/x", K::Relative, "host", "", "", "x", nullptr, nullptr, "", "", "http://host/x"},
      {"/a/b.htm", K::Relative, "", "", "/a/", "b.htm", "b", "htm", "", "", "http://a/b.htm"},
      {"myhost/a.htm", K::Relative, "", "", "myhost/", "a.htm", nullptr, nullptr, "", "", "http://myhost/a.htm"},
      {"myhost:8080/a.htm", K::Relative, "", "", "myhost:8080/", "a.htm", "a", "htm", "", "",
       "http://myhost:8080/a.htm"},
      {"localhost:8080", K::Relative, "", "", "", "localhost:8080", nullptr, nullptr, "", "",
       "http://localhost:8080/"},
      {"dir\\sub\\f.htm", K::Relative, "", "", "dir/sub/", "f.htm"},
      {"a/./b/../c.htm", K::Relative, "", "", "a/", "c.htm"},
      {"../../x.htm", K::Relative, "", "", "", "x.htm"},
      {"a b.htm", K::Relative, "", "", "", "a b.htm", "a b", "htm"},
      {"x..y", K::Relative, "", "", "", "x..y", "x..y", ""},
      {".htaccess", K::Relative, "", "", "", ".htaccess", "", "htaccess"},
      {"http://h/a/", K::Http, "h", "", "a/", "", "", "", "", "", "http://h/a/"},
      {"http://h?x=1", K::Http, "h", "", "", "", nullptr, nullptr, "?x=1", "", "http://h/?x=1"},
      {"http://h:81#a", K::Http, "h", "81", "", "", nullptr, nullptr, "", "#a", "http://h:81/"},
      {"http://h/a:/b", K::Http, "h", "", "a:/", "b", nullptr, nullptr, "", "", "http://h/a:/b"},  // the folder "a:"
      // https is fetched like http
      {"https://h.de/a/b.htm?q", K::Http, "h.de", "", "a/", "b.htm", "b", "htm", "?q", "",
       "https://h.de/a/b.htm?q"},
      {"HTTPS://H:8443/", K::Http, "h", "8443", "", "", nullptr, nullptr, "", "", "https://h:8443/"},
      {"https:x", K::Relative, "", "", "", "https:x"},
      // POSIX file URLs
      {"file:///home/u/a.htm", K::File, "", "", "home/u/", "a.htm", "a", "htm", "", "", "file:///home/u/a.htm"},
      {"file:///home", K::File, "", "", "", "home", "home", "", "", "", "file:///home"},
      {"file:///a.b/c.htm?q#x", K::File, "", "", "a.b/", "c.htm", "c", "htm", "?q", "#x",
       "file:///a.b/c.htm?q"},
      {"file:///readme.txt", K::File, "", "", "", "readme.txt", "readme", "txt", "", "", "file:///readme.txt"},
      {"file://localhost/home/u/a.htm", K::File, "", "", "home/u/", "a.htm", nullptr, nullptr, "", "",
       "file:///home/u/a.htm"},
      {"file://srv?x#a", K::File, "srv", "", "", "", nullptr, nullptr, "?x", "#a", "file://srv:/?x"},
      {"file:///home/a:/b", K::File, "", "", "home/a:/", "b", nullptr, nullptr, "", "", "file:///home/a:/b"},
      // schemes that are not fetched
      {"tel:+491234", K::Other, "", "", "", "", nullptr, nullptr, "", "", ""},
      {"tel:491234", K::Other},
      {"data:image/png;base64,xx", K::Other},
      {"blob:https://h/1", K::Other},
      {"ws://h/", K::Other},
      {"wss://h/", K::Other},
      {"svn+ssh://h/r", K::Other},
      {"foo:bar", K::Other},
      {"x-app.v2:open", K::Other},
      {"C:\\x", K::File, "C", "", "", "x"},
      {"C:", K::Relative, "", "", "", "C:"},
      {"1ab:c", K::Relative, "", "", "", "1ab:c"},
  };
  Url u;
  for (const ParseCase& c : cases) CheckParse(u, c);
}

// Scheme holds the leading word lower-cased even without a colon, as for page.htm, while SchemeId
// is 0 for words outside the scheme table. With no port, PortNumber gives 80 or 443 according to
// Secure.
TEST(UrlTest, SchemeWordAndFlags) {
  Url u;
  u.Parse("HTTP://x/");
  EXPECT_EQ(u.Scheme, "http");
  EXPECT_EQ(u.SchemeId, Url::kSchemeHttp);
  EXPECT_FALSE(u.Secure);
  u.Parse("https://x/");
  EXPECT_EQ(u.SchemeId, Url::kSchemeHttps);
  EXPECT_TRUE(u.Secure);
  EXPECT_EQ(u.PortNumber(), 443);
  u.Parse("http://x:8080/");
  EXPECT_FALSE(u.Secure);
  EXPECT_EQ(u.PortNumber(), 8080);
  u.Parse("http://x/");
  EXPECT_EQ(u.PortNumber(), 80);
  // A port containing a non-digit makes the whole address Invalid, a kind that is not followable.
  u.Parse("http://x:8o/");
  EXPECT_EQ(u.Kind, K::Invalid);
  EXPECT_FALSE(IsFollowable(u.Kind));
  u.Parse("Data:text/plain,hi");
  EXPECT_EQ(u.Scheme, "data");
  EXPECT_EQ(u.Kind, K::Other);
  EXPECT_FALSE(IsFollowable(u.Kind));
  // This relies on the UrlKind order: Other compares at or after Ftp.
  EXPECT_GE(u.Kind, K::Ftp);
  u.Parse("page.htm");
  EXPECT_EQ(u.Scheme, "page");
  EXPECT_EQ(u.SchemeId, 0);
}

TEST(UrlTest, AbsoluteAndUpCount) {
  struct Case {
    const char* input;
    bool absolute;
    int32_t up;
    size_t segments;
  } cases[] = {
      {"/a/b.htm", true, 0, 2},   {"a/b.htm", false, 0, 1},        {"../../x", false, 2, 0},
      {"a/../../b", false, 1, 0}, {"C:\\d\\e\\f", true, 0, 2},     {"http://h/../x", false, 1, 0},
      {"//h/a/b", true, 0, 1},    {"file:///home/u/a", true, 0, 2}, {"/../x", true, 0, 1},
  };
  Url u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    u.Parse(c.input);
    EXPECT_EQ(u.Absolute, c.absolute);
    EXPECT_EQ(u.UpCount, c.up);
    EXPECT_EQ(u.Segments().size(), c.segments);
  }
}

TEST(UrlTest, SegmentStackHoldsLengthsBeforeEachSegment) {
  Url u;
  u.Parse("http://h/ab/c/def/x.htm");
  EXPECT_EQ(u.Path, "ab/c/def/");
  // Each entry is the length of Path before that folder starts: "ab/" at 0, "c/" at 3, "def/" at
  // 5. The last folder, ending at 9, gets no entry.
  EXPECT_EQ(u.Segments(), (std::vector<int32_t>{0, 3, 5}));
}

TEST(UrlTest, ResolveTable) {
  struct Case {
    const char* link;
    const char* base;
    const char* full;
    UrlKind resolved;
  } cases[] = {
      {"../x.htm", "http://h/a/b/c.htm", "http://h/a/x.htm", K::Http},
      {"../../../x.htm", "http://h/a/b/c.htm", "http://h/x.htm", K::Http},
      {"/x.htm", "http://h/a/b/c.htm", "http://h/x.htm", K::Http},
      {"./x.htm", "http://h/a/b/c.htm", "http://h/a/b/x.htm", K::Http},
      {"x.htm", "http://h/a/b/c.htm", "http://h/a/b/x.htm", K::Http},
      {"../../x.htm", "http://h/a/b/c.htm", "http://h/x.htm", K::Http},
      {"a/../../b.htm", "http://h/d/e.htm", "http://h/b.htm", K::Http},
      {"sub/p.htm?x=1#s", "http://h:81/d/", "http://h:81/d/sub/p.htm?x=1", K::Http},
      {"#top", "http://h/a.htm", "", K::None},
      {"mailto:someone", "http://h/a.htm", "", K::None},
      {"ftp://h/f", "http://h/a.htm", "", K::None},
      {"javascript:void(0)", "http://h/a.htm", "", K::None},
      {"http://o/p/q.htm#z", "http://h/a.htm", "http://o/p/q.htm", K::Http},
      {"C:\\dir\\f.txt", "http://h/a.htm", "file://C:/dir/f.txt", K::File},
      {"b.htm", "C:\\dir\\a.htm", "file://C:/dir/b.htm", K::File},
      {"../b.htm", "file:///C:/dir/sub/a.htm", "file://C:/dir/b.htm", K::File},
      {"/x.htm", "file:///C:/dir/a.htm", "file://C:/x.htm", K::File},
      {"x.htm", "myhost/a.htm", "", K::None},
      {"/../x.htm", "http://h/a/b.htm", "http://h/x.htm", K::Http},
      {"/a/../../x.htm", "http://h/a/b.htm", "http://h/x.htm", K::Http},
      // POSIX file pages
      {"../b.htm", "file:///home/u/a.htm", "file:///home/b.htm", K::File},
      {"/x.htm", "file:///home/u/a.htm", "file:///x.htm", K::File},
      {"c/d.htm", "file:///home/u/a.htm", "file:///home/u/c/d.htm", K::File},
      {"../../../../b.htm", "file:///home/u/a.htm", "file:///b.htm", K::File},
      // https pages keep their scheme
      {"x.htm", "https://h/a/b.htm", "https://h/a/x.htm", K::Http},
      {"/x.htm", "https://h:8443/a/b.htm", "https://h:8443/x.htm", K::Http},
      {"http://o/", "https://h/", "http://o/", K::Http},
      // another host, the scheme of the page
      {"//cdn.host/x.js", "http://h/a/b.htm", "http://cdn.host/x.js", K::Http},
      {"//cdn.host/x.js", "https://h/a/b.htm", "https://cdn.host/x.js", K::Http},
      {"//cdn.host:81/a/../x.js?v=2#k", "https://h/", "https://cdn.host:81/x.js?v=2", K::Http},
      {"//cdn.host", "http://h/a/b.htm", "http://cdn.host/", K::Http},
      {"//cdn.host/x.js", "file:///home/u/a.htm", "http://cdn.host/x.js", K::Http},
      {"///x.js", "http://h/", "http://x.js/", K::Http},  // extra slashes are skipped
      // a query alone keeps the page's file
      {"?page=2", "http://h/list.php?page=1", "http://h/list.php?page=2", K::Http},
      {"?page=2#t", "http://h/d/list.php", "http://h/d/list.php?page=2", K::Http},
      {"./?page=2", "http://h/d/list.php", "http://h/d/?page=2", K::Http},
      {"?", "https://h/x", "https://h/x?", K::Http},
      // schemes that are not fetched never become paths on the server
      {"tel:+491234", "http://h/a/", "", K::None},
      {"data:image/png;base64,xx", "http://h/a/", "", K::None},
      {"ws://h/", "http://h/a/", "", K::None},
      {"about:blank", "http://h/a/", "", K::None},
      {"myhost:8080/a.htm", "http://h/d/", "http://h/d/myhost:8080/a.htm", K::Http},
  };
  // The base is parsed afresh for each row while u takes every result, so a field left over from
  // the row before would change Full.
  Url base;
  Url u;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("link \"") + c.link + "\" base \"" + c.base + "\"");
    base.Parse(c.base);
    u.Resolve(c.link, base);
    EXPECT_EQ(u.Full.str(), c.full);
    EXPECT_EQ(u.ResolvedKind, c.resolved);
    // Each followed result must be a fixed point: parsing Full gives the same kind, and BuildFull
    // gives the same text again.
    if (c.resolved != K::None) {
      // A resolved address parses back to itself.
      Url again;
      again.Parse(u.Full.str());
      EXPECT_EQ(again.Kind, c.resolved);
      ASSERT_TRUE(again.BuildFull());
      EXPECT_EQ(again.Full.str(), c.full);
    }
  }
}

// Secure follows the scheme of the result: a relative link inherits it from the page, while an
// absolute https link sets it under an http page.
TEST(UrlTest, ResolveAgainstHttpsSetsSecure) {
  Url base, u;
  base.Parse("https://h/a.htm");
  u.Resolve("b.htm", base);
  EXPECT_TRUE(u.Secure);
  base.Parse("http://h/a.htm");
  u.Resolve("b.htm", base);
  EXPECT_FALSE(u.Secure);
  u.Resolve("https://o/", base);
  EXPECT_TRUE(u.Secure);
}

// The first link sets a port, query, anchor and scheme-relative flag, and the second Resolve must
// clear them all. A query-only link then takes the page's path and file, not the earlier "//o/x",
// and an anchor-only link leaves Full empty.
TEST(UrlTest, ResolveReusesObjectWithoutLeftovers) {
  Url base, u;
  base.Parse("http://h/a/b/c.htm");
  u.Resolve("http://o:81/p/q.htm?x#y", base);
  u.Resolve("z.htm", base);
  EXPECT_EQ(u.Full, "http://h/a/b/z.htm");
  EXPECT_TRUE(u.Port.IsEmpty());
  EXPECT_TRUE(u.Query.IsEmpty());
  EXPECT_TRUE(u.Anchor.IsEmpty());
  EXPECT_FALSE(u.SchemeRelative);
  u.Resolve("//o/x", base);
  u.Resolve("?q", base);
  EXPECT_EQ(u.Full, "http://h/a/b/c.htm?q");
  u.Resolve("#a", base);
  EXPECT_TRUE(u.Full.IsEmpty());
}

TEST(UrlTest, ParsePathTable) {
  struct Case {
    const char* input;
    UrlKind kind;
    const char* host;
    const char* path;
    const char* file;
    const char* directory;
    const char* full;
  } cases[] = {
      {"C:\\dir\\f.txt", K::File, "C", "dir/", "f.txt", "C:/dir/", "file://C:/dir/f.txt"},
      {"C:\\data\\p.orx", K::File, "C", "data/", "p.orx", "C:/data/", nullptr},
      {"C:/a/b/", K::File, "C", "a/b/", "", "C:/a/b/", nullptr},
      {"D:\\p.orx", K::File, "D", "", "p.orx", "D:/", nullptr},
      {"/home/u/p.orx", K::File, "", "home/u/", "p.orx", "/home/u/", "file:///home/u/p.orx"},
      {"/p.orx", K::File, "", "", "p.orx", "/", nullptr},
      {"/home/u/dir/", K::File, "", "home/u/dir/", "", "/home/u/dir/", nullptr},
      {"/home/a:/b", K::File, "", "home/a:/", "b", "/home/a:/", nullptr},
      {"dir/f.txt", K::Relative, "", "dir/", "f.txt", "dir/", nullptr},
      {"http://x/y", K::Relative, "", "http://x/", "y", "http://x/", nullptr},
  };
  Url u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    u.ParsePath(c.input);
    EXPECT_EQ(u.Kind, c.kind);
    EXPECT_EQ(u.Host.str(), c.host);
    EXPECT_EQ(u.Path.str(), c.path);
    EXPECT_EQ(u.File.str(), c.file);
    DString dir;
    u.LocalDirectory(dir);
    if (c.directory) {
      EXPECT_EQ(dir.str(), c.directory);
    }
    if (c.full) {
      ASSERT_TRUE(u.BuildFull());
      EXPECT_EQ(u.Full, c.full);
    }
  }
}

// LocalDirectory also works after Parse: a POSIX path, a drive path and a file URL all give the
// folder in local spelling.
TEST(UrlTest, LocalDirectoryOfParsedAddress) {
  Url u;
  DString dir;
  u.Parse("/home/u/p.orx");
  u.LocalDirectory(dir);
  EXPECT_EQ(dir, "/home/u/");
  u.Parse("C:\\dir\\f.txt");
  u.LocalDirectory(dir);
  EXPECT_EQ(dir, "C:/dir/");
  u.Parse("file:///home/u/a.htm");
  u.LocalDirectory(dir);
  EXPECT_EQ(dir, "/home/u/");
}

TEST(UrlTest, LocalPathTable) {
  struct Case {
    const char* input;
    int32_t n;
    const char* want;
  } cases[] = {
      {"http://myhost:8080/docs/a.htm", 2, "http/myhost_8080/docs/a_2.htm"},
      {"http://myhost:8080/docs/a.htm", 0, "http/myhost_8080/docs/a.htm"},
      {"http://h/a/b.htm?x=1#t", 0, "http/h/a/b.htm"},
      {"http://h/a.tar.gz", 3, "http/h/a.tar_3.gz"},
      {"http://h/a/", 0, "http/h/a/"},
      {"http://h", 0, "http/h/"},
      {"http://h/blog/post", 0, "http/h/blog/post.htm"},
      {"http://h/blog/post", 3, "http/h/blog/post_3.htm"},
      {"http://h/dir", 0, "http/h/dir.htm"},
      {"http://h/a.", 0, "http/h/a.htm"},
      {"http://h/a.", 2, "http/h/a_2.htm"},
      {"http://h/.htaccess", 0, "http/h/.htaccess"},
      {"https://h/a/b.htm", 0, "https/h/a/b.htm"},
      {"https://h/p", 1, "https/h/p_1.htm"},
      {"C:\\dir\\f.txt", 0, "file/C/dir/f.txt"},
      {"C:\\dir\\f.txt", 4, "file/C/dir/f_4.txt"},
      {"C:\\dir\\Makefile", 0, "file/C/dir/Makefile"},
      {"file:///home/u/a.htm", 0, "file/home/u/a.htm"},
      {"file:///home/u/a.htm", 2, "file/home/u/a_2.htm"},
      {"ftp://h/f", 0, "ftp/ftp"},
      {"sub/a.htm", 0, "sub/a.htm"},
      {"mailto:x@y.de", 0, "mailto_x@y.de"},
      {"http://h/a%20b.htm", 0, "http/h/a_20b.htm"},
      {"http://h/a b.htm", 0, "http/h/a_20b.htm"},
      {"http://h/\xc3\xa4.htm", 0, "http/h/_C3_A4.htm"},
  };
  Url u;
  DString out;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("input \"") + c.input + "\" n " + std::to_string(c.n));
    u.Parse(c.input);
    u.LocalPath(out, c.n);
    EXPECT_EQ(out.str(), c.want);
  }
}

namespace {

// The invariants of a path inside the project folder.
std::string LocalPathFault(const std::string& p) {
  // Returns the first broken rule as text, or "" when all hold, so an EXPECT_EQ against "" prints
  // the reason for a failure.
  if (!p.empty() && p[0] == '/') return "leading /";
  size_t start = 0;
  while (start < p.size()) {
    size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    std::string seg = p.substr(start, end - start);
    // Any empty segment, as in "a//b", fails. A trailing '/' ends the loop without producing one,
    // so folder paths pass.
    if (seg.empty() && end < p.size()) return "empty segment";
    if (seg == "." || seg == "..") return "dot segment";
    start = end + 1;
  }
  // Bytes are read as unsigned, so bytes from 128 up pass here; only bytes below 32 and 127 count
  // as control bytes.
  for (unsigned char c : p) {
    if (c < 32 || c == 127) return "control byte";
    if (std::string_view("\"*:<>?\\|%#").find(static_cast<char>(c)) != std::string_view::npos)
      return std::string("unsafe byte ") + static_cast<char>(c);
  }
  return "";
}

}  // namespace

// Each text goes three ways, through Parse, ParsePath and Resolve against an http page, with n 0
// and 3. Every LocalPath result must keep LocalPathFault's rules.
TEST(UrlTest, LocalPathNeverLeavesTheFolder) {
  const char* hostile[] = {
      "../../etc/passwd",
      "..\\..\\windows\\system.ini",
      "/etc/passwd",
      "http://../x",
      "http://../../x/..",
      "http://h:../../x/y",
      "http://h/a/..%2f..%2fx",
      "http://h/./../x",
      "http://h/..",
      "http://h/...",
      "http://h/a/.",
      "http://h/a\\..\\..\\b",
      "http://h/a\x01\x1f\x7f.htm",
      "http://h/a\tb\nc.htm",
      "http://h/a:b*c?d\"e<f>g|h.htm",
      "http://h/a#b",
      "file:///../../etc/passwd",
      "file://../x",
      "file://..\\x",
      "file://localhost/../x",
      "C:\\..\\..\\x",
      "C:..\\x",
      "..:/x",
      "//../x",
      "//h/../../x",
      ".",
      "..",
      "./..",
      "....//....//x",
      "/",
      "//",
      "\\\\server\\share",
      "ftp://../x",
      "tel:../../x",
      "data:../..",
      "http://h//a//b",
      "http://h\r\n/x",
      "http://h/\r",
  };
  Url base;
  base.Parse("http://h/a/b/c.htm");
  Url u;
  DString out;
  for (const char* input : hostile) {
    for (int32_t n : {0, 3}) {
      SCOPED_TRACE(std::string("input \"") + input + "\" n " + std::to_string(n));
      u.Parse(input);
      u.LocalPath(out, n);
      EXPECT_EQ(LocalPathFault(out.str()), "") << out.str();
      u.ParsePath(input);
      u.LocalPath(out, n);
      EXPECT_EQ(LocalPathFault(out.str()), "") << out.str();
      u.Resolve(input, base);
      // A link that is not followed gives an empty Full and has no local path to check; a followed
      // one is parsed from its Full first.
      if (!u.Full.IsEmpty()) {
        Url r;
        r.Parse(u.Full.str());
        r.LocalPath(out, n);
        EXPECT_EQ(LocalPathFault(out.str()), "") << out.str();
      }
    }
  }
}

// RequestPath keeps the leading slash and the query but leaves out host, port and anchor; an
// address without a path asks for "/".
TEST(UrlTest, RequestPath) {
  Url u;
  DString out;
  u.Parse("http://h:81/a/b.htm?x=1#t");
  u.RequestPath(out);
  EXPECT_EQ(out, "/a/b.htm?x=1");
  u.Parse("http://h");
  u.RequestPath(out);
  EXPECT_EQ(out, "/");
}

// Runs the Url token table alone, with the longest match winning. ":///" and "://" are each one
// scheme separator and "../" is one token. "//" alone is two slashes, and a bare ".." is a token
// with id 0.
TEST(UrlTest, UrlTokenTable) {
  struct Case {
    const char* input;
    std::vector<std::pair<std::string, int32_t>> want;
  } cases[] = {
      {":///", {{":///", Url::kSchemeSep}}},
      {"://", {{"://", Url::kSchemeSep}}},
      {"//", {{"/", Url::kSlash}, {"/", Url::kSlash}}},
      {"../.", {{"../", Url::kDotDotSlash}, {".", Url::kDot}}},
      {"..", {{"..", 0}}},
      {":\\", {{":\\", Url::kDriveBackslash}}},
      {"#?\\", {{"#", Url::kHash}, {"?", Url::kQuestion}, {"\\", Url::kBackslash}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    Scanner s(&Url::Tokens(), &Url::ClassTable());
    s.SetInput(std::string_view(c.input));
    s.Reset(&Url::ClassTable());
    std::vector<std::pair<std::string, int32_t>> got;
    while (s.NextToken() != Scanner::kEnd) got.emplace_back(s.TokenText().str(), s.TokenId());
    EXPECT_EQ(got, c.want);
  }
}

// The table has 37 slots, and the eleven listed schemes hold ids 1 to 11. Lookup is
// case-sensitive, as "HTTP" finding 0 shows, so a word must be lower-cased before it is looked up.
TEST(UrlTest, SchemeTableHasFixedIds) {
  const KeywordTable& t = Url::Schemes();
  EXPECT_EQ(t.SlotCount(), 37u);
  const std::pair<const char*, int32_t> ids[] = {
      {"file", 1},  {"http", 2},       {"mailto", 3}, {"ftp", 4},     {"gopher", 5}, {"telnet", 6},
      {"news", 7},  {"javascript", 8}, {"about", 9},  {"livescript", 10}, {"mocha", 11},
  };
  for (auto [name, id] : ids) EXPECT_EQ(t.FindOr(name, 0), id) << name;
  EXPECT_EQ(t.FindOr("HTTP", 0), 0);
}

// Four threads each resolve 2000 times with their own Url objects, and all must end with the same
// Full. Any state that Url objects share is used from several threads at once here.
TEST(UrlTest, ObjectsOnSeveralThreads) {
  std::vector<std::thread> threads;
  std::vector<std::string> results(4);
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i, &results] {
      Url base, u;
      base.Parse("http://h/a/b/c.htm");
      for (int k = 0; k < 2000; ++k) u.Resolve("../x.htm", base);
      // Each thread writes only its own slot of results, and the slots are read only after every
      // join.
      results[i] = u.Full.str();
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& r : results) EXPECT_EQ(r, "http://h/a/x.htm");
}

namespace {

// Full of a link resolved against a page ("" when it is not followed).
std::string Resolved(const char* link, const char* page) {
  // A fresh pair for each call, so no check can see state left by an earlier one.
  Url base, u;
  base.Parse(page);
  u.Resolve(link, base);
  return u.Full.str();
}

// Full is stable: parsing it again and building it gives the same text.
std::string Renormalised(const std::string& full) {
  Url again;
  again.Parse(full);
  // A failed build returns a marker, so the comparison with the original fails and names the
  // cause.
  if (!again.BuildFull()) return "(not built)";
  return again.Full.str();
}

}  // namespace

TEST(UrlNormalise, EquivalentSpellingsGiveOneFull) {
  // Each row: two spellings of one document (resolved against the page)
  // and the text both give.
  struct Case {
    const char* a;
    const char* b;
    const char* full;
  } cases[] = {
      {"http://h:80/x.htm", "http://h/x.htm", "http://h/x.htm"},
      {"http://h:0080/x.htm", "http://h/x.htm", "http://h/x.htm"},
      {"https://h:443/x", "https://h/x", "https://h/x"},
      {"http://h:/x", "http://h/x", "http://h/x"},
      {"http://h:08080/x", "http://h:8080/x", "http://h:8080/x"},
      {"http://WWW.Example.DE/A.htm", "http://www.example.de/A.htm", "http://www.example.de/A.htm"},
      {"a b (1).zip", "a%20b%20(1).zip", "http://h/d/a%20b%20(1).zip"},
      {"%7Euser/%41.htm", "~user/A.htm", "http://h/d/~user/A.htm"},
      {"x%2d%5f%2E.htm", "x-_..htm", "http://h/d/x-_..htm"},
      {"a%2fb", "a%2Fb", "http://h/d/a%2Fb"},
      {"a%c3%a4", "a\xc3\xa4", "http://h/d/a%C3%A4"},
      {"q?x=a b", "q?x=a%20b", "http://h/d/q?x=a%20b"},
      {"q?x=%7e", "q?x=~", "http://h/d/q?x=~"},
      {"q?x='1'", "q?x=%271%27", "http://h/d/q?x=%271%27"},
      {"100%", "100%25", "http://h/d/100%25"},
      {"%zz", "%25zz", "http://h/d/%25zz"},
      {"x<y>", "x%3Cy%3E", "http://h/d/x%3Cy%3E"},
      // dot segments in every spelling
      {"./a/../b.htm", "b.htm", "http://h/d/b.htm"},
      {"%2e%2e/b.htm", "../b.htm", "http://h/b.htm"},
      {"%2E./b.htm", ".%2e/b.htm", "http://h/b.htm"},
      {"sub/%2e/b.htm", "sub/b.htm", "http://h/d/sub/b.htm"},
      {"..\\b.htm", "../b.htm", "http://h/b.htm"},
      {"sub\\..\\b.htm", "b.htm", "http://h/d/b.htm"},
      {".", "./", "http://h/d/"},
      {"..", "../", "http://h/"},
      {"sub/..", "./", "http://h/d/"},
      {"sub/.?x=1", "sub/?x=1", "http://h/d/sub/?x=1"},
      {"http://h/a/b/..", "http://h/a/", "http://h/a/"},
      {"http://h/a/%2e%2e/%2E", "http://h/", "http://h/"},
      {"http://h/../../x", "http://h/x", "http://h/x"},
      {"/..\\x", "/x", "http://h/x"},
      // the user part is not the host
      {"http://user:pw@h/x", "http://h/x", "http://h/x"},
      {"http://a@b@H:80/x", "http://h/x", "http://h/x"},
      {"//user@cdn.h:80/x", "http://cdn.h/x", "http://cdn.h/x"},
      {"\\\\cdn.h\\x", "//cdn.h/x", "http://cdn.h/x"},
      {"http:\\\\h\\x", "http://h/x", "http://h/x"},
      {"http://h?q", "http://h/?q", "http://h/?q"},
      {"http://h\\x", "http://h/x", "http://h/x"},
      {"x.htm\r\r", "x.htm", "http://h/d/x.htm"},  // carriage returns at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.a + "\" and \"" + c.b + "\"");
    const std::string a = Resolved(c.a, "http://h/d/page.htm");
    EXPECT_EQ(a, c.full);
    EXPECT_EQ(Resolved(c.b, "http://h/d/page.htm"), c.full);
    // The result must also parse back to itself, so normalising twice changes nothing.
    EXPECT_EQ(Renormalised(a), a);
  }
}

TEST(UrlNormalise, FileAddressesParseBackToThemselves) {
  struct Case {
    const char* link;
    const char* page;
    const char* full;
  } cases[] = {
      {"C:\\C:\r\r\r", "http://h/", "file://C:/C:"},
      {"4C:\\d\\f.txt", "file:///home/u/a.htm", "file:///home/u/4C:/d/f.txt"},
      {"/C:/x", "file:///home/a.htm", "file://C:/x"},
      {"s:\\/h/a/", "https://h/a/", "file://s:/h/a/"},
      {"../e:/x/y.htm", "file:///d/a.htm", "file://e:/x/y.htm"},
      {"a//b.htm", "file:///C:/d/a.htm", "file://C:/d/a/b.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.link + "\" in " + c.page);
    const std::string full = Resolved(c.link, c.page);
    EXPECT_EQ(full, c.full);
    EXPECT_EQ(Renormalised(full), full);
  }
}

TEST(UrlNormalise, DistinctDocumentsStayDistinct) {
  // Each row: two addresses of different documents; neither is changed.
  struct Case {
    const char* a;
    const char* b;
  } cases[] = {
      {"http://h/U.S./x.htm", "http://h/U.S/x.htm"},
      {"http://h/v1../x.htm", "http://h/x.htm"},
      {"http://h/.../x", "http://h/x"},
      {"http://h/a./b", "http://h/a/b"},
      {"http://h/a%2Fb", "http://h/a/b"},
      {"http://h/a%3Fb", "http://h/a?b"},
      {"http://h/(1)", "http://h/%281%29"},
      {"http://h/a+b", "http://h/a%20b"},
      {"http://h:8080/", "http://h/"},
      {"https://h:80/", "https://h/"},
      {"https://h/", "http://h/"},
      {"http://h/x?", "http://h/x"},
      {"http://h//x", "http://h/x"},
      {"http://h/..x", "http://h/x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.a + "\" and \"" + c.b + "\"");
    Url u;
    u.Parse(c.a);
    ASSERT_TRUE(u.BuildFull());
    const std::string a = u.Full.str();
    u.Parse(c.b);
    ASSERT_TRUE(u.BuildFull());
    const std::string b = u.Full.str();
    EXPECT_EQ(a, c.a);
    EXPECT_EQ(b, c.b);
    EXPECT_NE(a, b);
  }
}

TEST(UrlNormalise, Hosts) {
  // port "" means none (the default port); kind Invalid is never followed.
  struct Case {
    const char* input;
    UrlKind kind;
    const char* host;
    const char* port;
    int32_t portNumber;
  } cases[] = {
      {"http://user:pw@host/x", K::Http, "host", "", 80},
      {"http://user:pw@host:81/x", K::Http, "host", "81", 81},
      {"http://@host/", K::Http, "host", "", 80},
      {"http://[::1]:8080/x", K::Http, "[::1]", "8080", 8080},
      {"http://[::1]/x", K::Http, "[::1]", "", 80},
      {"https://[2001:DB8::1]:443/", K::Http, "[2001:db8::1]", "", 443},
      {"http://h:/x", K::Http, "h", "", 80},
      {"https://h:/x", K::Http, "h", "", 443},
      {"http://h:0080/", K::Http, "h", "", 80},
      {"http://h:65535/", K::Http, "h", "65535", 65535},
      {"http://H%41st/", K::Http, "hast", "", 80},
      {"http://h:99999/x", K::Invalid, "", "", 0},
      {"http://h:65536/x", K::Invalid, "", "", 0},
      {"http://h:8o/x", K::Invalid, "", "", 0},
      {"http://h:0/x", K::Invalid, "", "", 0},
      {"http://h:-1/x", K::Invalid, "", "", 0},
      {"http:///", K::Invalid, "", "", 0},
      {"http://", K::Invalid, "", "", 0},
      {"http://:80/x", K::Invalid, "", "", 0},
      {"http://user@/x", K::Invalid, "", "", 0},
      {"http://[::1/x", K::Invalid, "", "", 0},
      {"http://[::1]x/", K::Invalid, "", "", 0},
      {"http://[x]/", K::Invalid, "", "", 0},
      {"http://a b/", K::Invalid, "", "", 0},
      {"http://a%2Fb/", K::Invalid, "", "", 0},
      {"http://a|b/", K::Invalid, "", "", 0},
      {"//h:99999/x", K::Invalid, "", "", 0},
  };
  Url u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    u.Parse(c.input);
    EXPECT_EQ(u.Kind, c.kind);
    // Invalid must fail both ways: BuildFull refuses, and resolving the text as a link gives an
    // empty Full and ResolvedKind None.
    if (c.kind == K::Invalid) {
      EXPECT_FALSE(u.BuildFull());
      Url base, r;
      base.Parse("http://h/");
      r.Resolve(c.input, base);
      EXPECT_TRUE(r.Full.IsEmpty()) << r.Full.str();
      EXPECT_EQ(r.ResolvedKind, K::None);
      continue;
    }
    EXPECT_EQ(u.Host.str(), c.host);
    EXPECT_EQ(u.Port.str(), c.port);
    EXPECT_EQ(u.PortNumber(), c.portNumber);
    ASSERT_TRUE(u.BuildFull());
    EXPECT_EQ(Renormalised(u.Full.str()), u.Full.str());
  }
  // A link without scheme learns its default port from the page.
  EXPECT_EQ(Resolved("//h:443/x", "https://p/"), "https://h/x");
  EXPECT_EQ(Resolved("//h:443/x", "http://p/"), "http://h:443/x");
  EXPECT_EQ(Resolved("//h:80/x", "https://p/"), "https://h:80/x");
}

TEST(UrlNormalise, LocalFilesNeverShadowEachOther) {
  // Each group: addresses of different documents on one server; with their
  // query numbers (the page table gives them) no two share a file, and no
  // file is a folder of another path.
  struct Row {
    const char* url;
    int32_t n;
    const char* local;
  };
  // A page with a query becomes _index_n.htm in its folder. A name also used as a folder has its
  // dot turned into '_'. A name without an extension gets .htm, so it never meets the folder of
  // the same name.
  const Row rows[] = {
      {"http://h/", 0, "http/h/"},
      {"http://h/?lang=en", 7, "http/h/_index_7.htm"},
      {"http://h/dir/", 0, "http/h/dir/"},
      {"http://h/dir/?q=1", 3, "http/h/dir/_index_3.htm"},
      {"http://h/index.php", 0, "http/h/index.php"},
      {"http://h/index.php/about", 0, "http/h/index_php/about.htm"},
      {"http://h/a.htm", 0, "http/h/a.htm"},
      {"http://h/a.htm/", 0, "http/h/a_htm/"},
      {"http://h/v1.2", 0, "http/h/v1.2"},
      {"http://h/v1.2/", 0, "http/h/v1_2/"},
      {"http://h/v1.2/x.htm", 0, "http/h/v1_2/x.htm"},
      {"http://h/docs", 0, "http/h/docs.htm"},
      {"http://h/docs/", 0, "http/h/docs/"},
  };
  std::set<std::string> files, folders;
  Url u;
  DString out;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.url) + " n " + std::to_string(r.n));
    u.Parse(r.url);
    u.LocalPath(out, r.n);
    EXPECT_EQ(out.str(), r.local);
    std::string file = out.str();
    // A folder path is stored as its index file, so folder rows can be compared with file rows.
    if (file.back() == '/') file += "_index.htm";
    EXPECT_TRUE(files.insert(file).second) << "file shared: " << file;
    // Each '/' gives the prefix before it, so "http/h/dir/_index_3.htm" adds "http", "http/h" and
    // "http/h/dir" as folders.
    for (size_t slash = file.find('/'); slash != std::string::npos; slash = file.find('/', slash + 1))
      folders.insert(file.substr(0, slash));
  }
  // This runs after all rows, so a file made early still fails if a later row uses the same name
  // as a folder.
  for (const std::string& f : files) EXPECT_EQ(folders.count(f), 0u) << f << " is also a folder";
}

TEST(UrlNormalise, LongNamesAreShortenedAndStable) {
  const std::string longName(300, 'n');
  const std::string longDir(400, 'd');
  struct Case {
    std::string url;
    int32_t n;
    const char* ending;  // the file name keeps its extension
  } cases[] = {
      {"http://h/" + longName + ".htm", 0, ".htm"},
      {"http://h/" + longDir + "/x.htm", 0, "/x.htm"},
      {"http://h/" + longName + "?q=1", 4, ".htm"},
      {"http://h/x." + longName, 0, ""},
      {"file:///home/" + longDir + "/" + longName + ".txt", 0, ".txt"},
  };
  std::string deep = "http://h/";
  for (int i = 0; i < 40; ++i) deep += std::string(200, char('a' + i % 26)) + "/";
  std::set<std::string> seen;
  Url u;
  DString out, again;
  // Each result must keep LocalPathFault's rules, fit kMaxLocalPath, and keep every component
  // within kMaxComponent. It must contain a '~' and end with the expected ending. A second parse
  // must give the same text, and the path must differ from every one made before.
  auto check = [&](const std::string& url, int32_t n, const char* ending) {
    SCOPED_TRACE(url.substr(0, 60) + "... n " + std::to_string(n));
    u.Parse(url);
    u.LocalPath(out, n);
    const std::string& p = out.str();
    EXPECT_EQ(LocalPathFault(p), "");
    EXPECT_LE(p.size(), Url::kMaxLocalPath);
    // Splits p at each '/' and measures the text between slashes, including the last component.
    for (size_t start = 0; start < p.size();) {
      size_t end = p.find('/', start);
      if (end == std::string::npos) end = p.size();
      EXPECT_LE(end - start, Url::kMaxComponent) << p;
      start = end + 1;
    }
    EXPECT_NE(p.find('~'), std::string::npos) << p;
    EXPECT_EQ(p.substr(p.size() - std::string(ending).size()), ending) << p;
    u.Parse(url);
    u.LocalPath(again, n);
    EXPECT_EQ(again, out) << "not stable";
    // seen spans every call, so the repeat with n 2, the three deep paths and the two names that
    // differ only at the end must each get their own file.
    EXPECT_TRUE(seen.insert(p).second) << "shared: " << p;
  };
  for (const Case& c : cases) check(c.url, c.n, c.ending);
  check(cases[0].url, 2, ".htm");
  check(deep + "x.htm", 0, "/x.htm");
  check(deep + "y.htm", 0, "/y.htm");
  check(deep + "b/x.htm", 0, "/x.htm");
  // Two long names that differ only after the prefix get different files.
  check("http://h/" + longName + "1.htm", 0, ".htm");
  check("http://h/" + longName + "2.htm", 0, ".htm");
}

// Escaped or backslashed dot segments, escaped slashes, a double escape and hosts made of dots are
// resolved against an http page. Whatever is followed must be stable under a second parse. Its
// local path, for n 0 and 5, must keep the rules and start in the "http/" folder.
TEST(UrlNormalise, ServerTextNeverLeavesTheFolder) {
  const char* hostile[] = {
      "%2e%2e/%2e%2e/%2e%2e/etc/passwd",
      "%2E%2E%2F%2E%2E%2Fetc%2Fpasswd",
      "..\\..\\..\\etc\\passwd",
      "..%5C..%5Cx",
      "%2e%2e\\%2e%2e\\x",
      "a/%2e%2e/%2e%2e/%2e%2e/x",
      ".%2e/.%2e/x",
      "%252e%252e/x",
      "http://h/%2e%2e/%2e%2e/x",
      "http://user:pw@../x",
      "http://%2e%2e/x",
      "http://h:80/..%2f..%2fx",
      "//%2e%2e/x",
      "http://[::1]/../../x",
      "http://h/a/..%00/x",
  };
  Url base;
  base.Parse("http://h/a/b/c.htm");
  Url u, r;
  DString out;
  for (const char* input : hostile) {
    SCOPED_TRACE(input);
    u.Resolve(input, base);
    // A link the resolver refuses has no Full and nothing to store.
    if (u.Full.IsEmpty()) continue;
    EXPECT_EQ(Renormalised(u.Full.str()), u.Full.str());
    r.Parse(u.Full.str());
    for (int32_t n : {0, 5}) {
      r.LocalPath(out, n);
      EXPECT_EQ(LocalPathFault(out.str()), "") << out.str();
      EXPECT_EQ(out.str().rfind("http/", 0), 0u) << out.str();
    }
  }
}
