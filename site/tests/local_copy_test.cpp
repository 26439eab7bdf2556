/*
 * Stores pages and embedded files of a small site in a temporary project, then checks the files on
 * disk. The checks cover whether the rewritten links lead to existing files, file times, whether
 * content counts as HTML, behaviour when storing is switched off or the disk is blocked, and title
 * decoding. TempProject supplies a document with one research and one node under a fresh folder,
 * with its own res table. LocalLinksOf extracts the local link values that are checked.
 */
#include "site/local_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "research/page_table.h"
#include "research/project_doc.h"
#include "research/project_node.h"
#include "site/map_pages.h"
#include "site/site_context.h"
#include "web/entity_resolver.h"
#include "web/html_event_parser.h"

namespace fs = std::filesystem;

namespace {

// Fixture pages live in the research tests' data folder, reached from the test data root.
const std::string kSite = std::string(ORVALIS_TEST_DATA) + "/../../../research/tests/data/site/";
// Modification time given to test pages; the stored files must carry it.
constexpr int64_t kTime = 1000000000;

std::string ReadFile(const std::string& path) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes)) << path;
  return bytes;
}

struct TempProject {
  TempProject() {
    // mkdtemp replaces the X characters, so each test gets its own folder, which the destructor
    // removes.
    char tmpl[] = "/tmp/orvalis-copy-XXXXXX";
    folder = mkdtemp(tmpl);
    doc.events = &events;
    doc.afterLoad(0);
    doc.SetPath(folder + "/proj.orx");
    // Banner off, so stored pages get no extra link that the link checks would have to allow for.
    doc.browsedByBanner = false;
    research = doc.AddResearch("http://h/site/index.htm");
    // Registers the server prefix "h/site/" for the research.
    research->servers.Add("h/site/", 0);
    node = doc.AddChild(*research, doc.FindOrAdd("http://h/site/index.htm", 0));
  }
  ~TempProject() { fs::remove_all(folder); }

  std::string FileOf(int32_t page) {
    // LocalFileName uses "\"; converted so std::filesystem can open the path on this system.
    std::string f = doc.LocalFileName(page).str();
    for (char& c : f)
      if (c == '\\') c = '/';
    return f;
  }
  int32_t Page(const std::string& url, int64_t modified = kTime) {
    int32_t p = doc.FindOrAdd(url, 0);
    doc.pages.Page(p)->modified = modified;
    return p;
  }

  std::string folder;
  C_ProjectDoc doc;
  DProjectEvents events;
  ResFileTable res;
  SiteContext site{doc, res};
  DResearch* research = nullptr;
  DLinkNode* node = nullptr;
};

// Every link value of a written page that points into the local copy.
struct LocalLink {
  std::string value;
  // True only for a codebase on an applet, including an object whose classid starts with "java:".
  bool directory;  // a codebase names a folder
};

std::vector<LocalLink> LocalLinksOf(const std::string& html) {
  std::vector<LocalLink> out;
  HtmlEventParser parser;
  parser.SetInput(html);
  parser.Reset();
  auto local = [](const DString& v) {
    return !v.IsEmpty() && v[0] != '#' && v.view().find(':') == std::string_view::npos;
  };
  while (parser.Advance() != -1) {
    if (parser.State() != HtmlTokenizer::kTagClosed) continue;
    const DString& codebase = parser.AttributeValue(kAttrCodebase);
    // Decides whether this tag's codebase names a folder; it is read once per tag, before the
    // attributes are scanned.
    const bool applet = parser.TagId() == kTagApplet || parser.AttributeValue(kAttrClassid).StartsWith("java:");
    for (size_t i = 0; i < parser.Tag().AttributeCount(); ++i) {
      const AttributeRecord& a = parser.Tag().Attribute(i);
      if (!a.Valid || !local(a.Value)) continue;
      switch (a.AttrId) {
        case kAttrHref:
        case kAttrSrc:
        case kAttrBackground:
        case kAttrData:
          out.push_back({a.Value.str(), false});
          break;
        case kAttrCodebase:
          out.push_back({a.Value.str(), applet});
          break;
        case kAttrCode:
          // Code and archive are read relative to a local codebase. For example, codebase "cls/"
          // with code "A.class" gives "cls/A.class".
          out.push_back({(local(codebase) ? codebase.str() : "") + a.Value.str(), false});
          break;
        case kAttrArchive:
          out.push_back({(local(codebase) ? codebase.str() : "") + a.Value.str(), false});
          break;
        default:
          break;
      }
    }
  }
  return out;
}

TEST(LocalCopy, EveryRewrittenLinkOfTheFixtureSiteFindsItsFile) {
  TempProject t;
  const char* names[] = {"index.htm", "frames.htm", "two.htm", "a/one.htm", "notes.txt"};
  std::vector<int32_t> pages;
  for (const char* name : names) {
    int32_t page = t.Page(std::string("http://h/site/") + name);
    pages.push_back(page);
    StoreFetchedPage(t.site, page, ReadFile(kSite + name), t.node, StoreSwitches{});
  }
  // What the download jobs would fetch next: embedded files and frames.
  for (size_t k = 0; k < pages.size(); ++k) {
    const DPageContent* c = t.doc.pages.Page(pages[k])->content.get();
    if (!c) continue;
    for (const auto& e : c->links) {
      if (e->page < 0 || fs::exists(t.FileOf(e->page))) continue;
      t.doc.pages.Page(e->page)->modified = kTime;
      if (e->Type() == LinkType::Embedded) StoreEmbeddedFile(t.site, e->page, "bytes");
      if (e->Type() == LinkType::Frame || e->Type() == LinkType::InlineFrame || e->Type() == LinkType::Refresh)
        StoreFetchedPage(t.site, e->page, "<html><title>f</title></html>", nullptr, StoreSwitches{});
    }
  }

  size_t checked = 0;
  for (size_t k = 0; k < pages.size(); ++k) {
    const std::string file = t.FileOf(pages[k]);
    ASSERT_TRUE(fs::exists(file)) << file;
    const fs::path dir = fs::path(file).parent_path();
    for (const LocalLink& l : LocalLinksOf(ReadFile(file))) {
      // The fragment is dropped and "\" is turned into "/" before the path is resolved against the
      // page's folder.
      std::string rel = l.value.substr(0, l.value.find('#'));
      for (char& c : rel)
        if (c == '\\') c = '/';
      const fs::path target = dir / rel;
      EXPECT_TRUE(l.directory ? fs::is_directory(target) : fs::is_regular_file(target))
          << names[k] << ": " << l.value << " -> " << target;
      ++checked;
    }
  }
  // A lower bound so that a parser that finds no links cannot pass.
  EXPECT_GE(checked, 25u);

  // Plain text is stored byte for byte and keeps no content.
  EXPECT_EQ(ReadFile(t.FileOf(pages[4])), ReadFile(kSite + "notes.txt"));
  EXPECT_EQ(t.doc.pages.Page(pages[4])->content, nullptr);
  // Hyperlinks into the copy that no job fetched got substitute pages.
  const std::string three = ReadFile(t.FileOf(t.doc.Find("http://h/site/three.htm")));
  // rfind with position 0 only matches at the start, so this asserts that the file begins with the
  // substitute head.
  EXPECT_EQ(three.rfind("<head filetype=\"substitude\">", 0), 0u) << three;
}

TEST(LocalCopy, StoredFilesTakeThePageTime) {
  TempProject t;
  int32_t html = t.Page("http://h/site/t.htm");
  // Sixty seconds later than the HTML page, so the two file times can be told apart.
  int32_t image = t.Page("http://h/site/i.gif", kTime + 60);
  StoreFetchedPage(t.site, html, "<html><body>x</body></html>", t.node, StoreSwitches{});
  StoreEmbeddedFile(t.site, image, "GIF89a");
  struct stat st {};
  ASSERT_EQ(stat(t.FileOf(html).c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, kTime);
  ASSERT_EQ(stat(t.FileOf(image).c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, kTime + 60);
  EXPECT_EQ(ReadFile(t.FileOf(image)), "GIF89a");
}

TEST(LocalCopy, ContentThatIsNotHtmlIsStoredUnchanged) {
  TempProject t;
  // The explicit length keeps the string from ending at the zero byte.
  const std::string gif("GIF89a\x01\x00<html><a href=x.htm>", 25);
  int32_t page = t.Page("http://h/site/pic.htm");
  // False: the bytes start like an image, so no content is kept and the links are not rewritten.
  EXPECT_FALSE(StoreFetchedPage(t.site, page, gif, t.node, StoreSwitches{}));
  EXPECT_EQ(ReadFile(t.FileOf(page)), gif);
  EXPECT_EQ(t.doc.pages.Page(page)->content, nullptr);

  // Any other category is written as it came unless it is HTML by its
  // Content-Type or its first bytes.
  int32_t text = t.Page("http://h/site/readme.txt");
  // Content set beforehand must be dropped when the bytes turn out not to be HTML.
  t.doc.pages.Page(text)->content = std::make_unique<DPageContent>();
  EXPECT_FALSE(StoreFetchedPage(t.site, text, "see <html><a href=x.htm>x</a>", t.node, StoreSwitches{}));
  EXPECT_EQ(ReadFile(t.FileOf(text)), "see <html><a href=x.htm>x</a>");
  EXPECT_EQ(t.doc.pages.Page(text)->content, nullptr);
}

TEST(LocalCopy, HtmlIsAnalysedHoweverItWasReached) {
  struct Case {
    const char* url;
    const char* contentType;
    const char* bytes;
    bool embedded;  // stored as an embedded file
    bool html;
  };
  // HTML is detected by Content-Type or by the first bytes, whatever the extension or the way the
  // page was stored. For example, b.gif is HTML through its type, e.js through a leading doctype
  // after whitespace, and c.txt is not, because "text/plain" wins over the tag inside it.
  const Case cases[] = {
      {"http://h/site/a.txt", "", "<html><a href=\"../site/sub/x.htm\">x</a>", false, true},
      {"http://h/site/b.gif", "text/html; charset=utf-8", "<p><a href=\"../site/sub/x.htm\">x</a>", false, true},
      {"http://h/site/c.txt", "text/plain", "text <a href=\"../site/sub/x.htm\">x</a>", false, false},
      {"http://h/site/d.css", "text/html", "<a href=\"../site/sub/x.htm\">x</a>", true, true},
      {"http://h/site/e.js", "", "\n <!DOCTYPE html><a href=\"../site/sub/x.htm\">x</a>", true, true},
      {"http://h/site/f.gif", "image/gif", "GIF89a<a href=\"../site/sub/x.htm\">x</a>", true, false},
      {"http://h/site/g.dat", "", "text <a href=\"../site/sub/x.htm\">x</a>", true, false},
  };
  for (const Case& c : cases) {
    TempProject t;
    const int32_t page = t.Page(c.url);
    StoreSwitches s;
    s.contentType = c.contentType;
    const bool content = c.embedded ? StoreEmbeddedFile(t.site, page, c.bytes, t.node, s)
                                    : StoreFetchedPage(t.site, page, c.bytes, t.node, s);
    EXPECT_EQ(content, c.html) << c.url;
    EXPECT_EQ(t.doc.pages.Page(page)->content != nullptr, c.html) << c.url;
    const std::string stored = ReadFile(t.FileOf(page));
    // Rewritten: the link points into the copy; else the bytes as they came.
    if (c.html)
      EXPECT_NE(stored.find("href=\"sub/x.htm\""), std::string::npos) << c.url << "\n" << stored;
    else
      EXPECT_EQ(stored, c.bytes) << c.url;
  }
}

TEST(LocalCopy, NotStoringOrNotWritableStillAnalyses) {
  TempProject t;
  int32_t page = t.Page("http://h/site/n.htm");
  // With the first switch off nothing is written, yet the one link is still analysed.
  EXPECT_TRUE(StoreFetchedPage(t.site, page, "<html><a href=x.htm>x</a>", t.node, StoreSwitches{false, false, {}}));
  EXPECT_FALSE(fs::exists(t.FileOf(page)));
  EXPECT_EQ(t.doc.pages.Page(page)->content->links.Size(), 1u);
  EXPECT_FALSE(fs::exists(t.folder + "/http/h/site/x.htm"));  // no substitute page either

  // A file where the page's folder should be: the copy cannot be written.
  fs::create_directories(t.folder + "/http/h");
  // A plain file where the folder "blocked" would be makes creating the page's folder fail.
  WriteWholeFile(t.folder + "/http/h/blocked", "file");
  int32_t blocked = t.Page("http://h/blocked/b.htm");
  // Still true: a failed write does not stop the analysis.
  EXPECT_TRUE(StoreFetchedPage(t.site, blocked, "<html><a href=y.htm>y</a>", t.node, StoreSwitches{}));
  EXPECT_EQ(t.doc.pages.Page(blocked)->content->links.Size(), 1u);

  // Placeholders off: links are rewritten but no substitute page is written.
  int32_t quiet = t.Page("http://h/site/q.htm");
  StoreFetchedPage(t.site, quiet, "<html><a href=z.htm>z</a>", t.node, StoreSwitches{true, false, {}});
  EXPECT_NE(ReadFile(t.FileOf(quiet)).find("href=z.htm"), std::string::npos);
  EXPECT_FALSE(fs::exists(t.folder + "/http/h/site/z.htm"));
}

// The names of the character references a title may use.
class TitleEntities : public EntityResolver {
 public:
  int32_t EntityCode(std::string_view name) const override {
    // Returns the character code for the names it knows and -1 for any other, leaving that
    // reference undecoded.
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "amp") return '&';
    if (name == "uuml") return 0xFC;
    return -1;
  }
};

TEST(LocalCopy, TitlesAreDecodedWithTheEntityNamesGivenAndShownAsText) {
  TempProject t;
  TitleEntities names;
  const std::string html = "<html><title>&lt;script&gt; f&uuml;r &amp; &#228;</title><body>x</body></html>";
  int32_t page = t.Page("http://h/site/t.htm");
  // Puts the page under the research so the research page lists it with its title.
  t.doc.AddChild(*t.research, page);
  ASSERT_TRUE(StoreFetchedPage(t.site, page, html, t.node, StoreSwitches{}, &names));
  // The title is stored as UTF-8, with named and numeric references decoded.
  EXPECT_EQ(t.doc.pages.Page(page)->content->title, "<script> f\xC3\xBCr & \xC3\xA4");
  // The copy keeps the references as they came.
  EXPECT_EQ(ReadFile(t.FileOf(page)), html);

  // The research page writes the decoded title as text: escaped once.
  ASSERT_TRUE(WriteResearchPage(t.site, *t.research));
  // The path matches ResearchPageName for the short name "proj" taken from proj.orx.
  const std::string map = ReadFile(t.folder + "/proj/p" + std::to_string(t.research->id) + ".htm");
  // Escaped once and with &nbsp; between words; a double escape would show "&amp;lt;".
  EXPECT_NE(map.find("<b>&lt;script&gt;&nbsp;f\xC3\xBCr&nbsp;&amp;&nbsp;\xC3\xA4</b>"), std::string::npos) << map;
  EXPECT_EQ(map.find("<script>"), std::string::npos) << map;

  // Without names only numeric references are decoded.
  int32_t plain = t.Page("http://h/site/p.htm");
  ASSERT_TRUE(StoreFetchedPage(t.site, plain, html, t.node, StoreSwitches{}));
  // Without a resolver only &#228; is decoded; the named references stay as written.
  EXPECT_EQ(t.doc.pages.Page(plain)->content->title, "&lt;script&gt; f&uuml;r &amp; \xC3\xA4");
}

}  // namespace
