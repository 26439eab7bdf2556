// Style sheets (style elements, style attributes, style sheet files) and the
// media attributes of current HTML in the page analyser.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "research/page_analyser.h"
#include "research/project_doc.h"
#include "research/project_node.h"

namespace {

// Written links use "/" here whatever separator the local names have.
std::string Slashed(std::string s) {
  // Every backslash becomes a slash, so expected copies can be written with "/".
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

struct Project {
  // The research's server table gives h/site/ mode 0, so addresses below it belong to the
  // research.
  Project() {
    doc.events = &events;
    doc.afterLoad(0);
    doc.SetPath("/tmp/orvalis-analyser-styles/proj.orx");
    research = doc.AddResearch("http://h/site/index.htm");
    research->servers.Add("h/site/", 0);
  }

  // Analyse finds or adds the page row, empties the copy and analyses the text as an HTML page.
  void Analyse(const std::string& url, std::string_view text) {
    page = doc.FindOrAdd(url, 0);
    copy.Clear();
    // The analyser was built without hooks and no node is passed, so no banner is written into the
    // copy.
    analyser.AnalysePage(page, text, &copy, nullptr);
  }
  void AnalyseSheet(const std::string& url, std::string_view css) {
    page = doc.FindOrAdd(url, 0);
    copy.Clear();
    // The sheet's row is passed twice: once as the row whose links are recorded and once as the
    // row whose local file the copy is written for; a later test passes two different rows.
    analyser.AnalyseStyleSheet(page, page, css, &copy);
  }
  // The link entries as "type url".
  std::vector<std::string> Links() {
    std::vector<std::string> out;
    const DPageContent* c = doc.pages.Page(page)->content.get();
    if (!c) return out;
    for (const auto& e : c->links)
      out.push_back(std::to_string(e->type) + " " + (e->page >= 0 ? doc.pages.Page(e->page)->url.str() : "-"));
    return out;
  }
  std::string Copy() const { return Slashed(copy.str()); }

  C_ProjectDoc doc;
  DProjectEvents events;
  PageAnalyser analyser{doc};
  DResearch* research = nullptr;
  int32_t page = -1;
  DString copy;
};

// Each case holds a body fragment, the expected link entries and the expected copy body; RunCases
// wraps both bodies with Page before comparing.
struct Case {
  const char* html;
  std::vector<std::string> links;
  const char* copy;  // the body of the copy
};

std::string Page(const char* body) { return std::string("<html><body>") + body + "</body></html>"; }

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Project p;
    // A fresh Project per case keeps rows from one case out of the next; every page sits at
    // /site/p/, so relative addresses resolve there.
    p.Analyse("http://h/site/p/page.htm", Page(c.html));
    EXPECT_EQ(p.Links(), c.links) << "page: " << c.html;
    EXPECT_EQ(p.Copy(), Page(c.copy)) << "page: " << c.html;
  }
}

TEST(PageAnalyserStyles, StyleElementsAndAttributes) {
  // In the cut-off string case the text after </style> is analysed again as markup, so the img
  // still gives i.gif. Fragments, data: addresses and unreadable url() values give no entry and
  // are copied unchanged.
  RunCases({
      // A style element: url() and @import, against the page's address.
      {"<style>@import 'a.css';\nb{background:url(../img/b.png)}</style>",
       {"4 http://h/site/p/a.css", "4 http://h/site/img/b.png"},
       "<style>@import 'a.css';\nb{background:url(../img/b.png)}</style>"},
      {"<STYLE type=\"text/css\">b{x:URL( \"/site/c.png\" )}</Style >",
       {"4 http://h/site/c.png"},
       "<STYLE type=\"text/css\">b{x:URL( \"../c.png\" )}</Style >"},
      // Markup inside a style sheet is none: no tags, no links, copied as is.
      {"<style>/* <a href=x.htm> */ p>b{c:url(d.gif)} </style><a href=e.htm>e</a>",
       {"4 http://h/site/p/d.gif", "1 http://h/site/p/e.htm"},
       "<style>/* <a href=x.htm> */ p>b{c:url(d.gif)} </style><a href=e.htm>e</a>"},
      // Fragments and data: addresses stay.
      {"<style>a{b:url(#f);c:url(data:image/gif;base64,R0l=)}</style>", {},
       "<style>a{b:url(#f);c:url(data:image/gif;base64,R0l=)}</style>"},
      // A style attribute, also with quotes written as references.
      {"<div style=\"background:url('/site/d.png')\">x</div>", {"4 http://h/site/d.png"},
       "<div style=\"background:url('../d.png')\">x</div>"},
      {"<div style=\"background:url(&quot;/site/q.png&quot;)\">x</div>", {"4 http://h/site/q.png"},
       "<div style=\"background:url(&quot;../q.png&quot;)\">x</div>"},
      {"<p STYLE='color:red'>x</p>", {}, "<p STYLE='color:red'>x</p>"},
      // Malformed style sheets never stop the page.
      // (a string that the style element's end cuts off still counts)
      {"<style>a{b:url(\"x.png</style><img src=i.gif>", {"4 http://h/site/p/x.png", "4 http://h/site/p/i.gif"},
       "<style>a{b:url(\"x.png</style><img src=i.gif>"},
      {"<style>{{{ \"broken\n url(a b) }</style>", {}, "<style>{{{ \"broken\n url(a b) }</style>"},
  });
}

TEST(PageAnalyserStyles, UnclosedStyleElementRunsToTheEnd) {
  Project p;
  // Without </style> the rest of the text is sheet text, so the <a> is never read as a tag and
  // only x.png is linked; the copy is unchanged.
  p.Analyse("http://h/site/p/page.htm", "<html><style>a{b:url(x.png)} <a href=y.htm>");
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"4 http://h/site/p/x.png"}));
  EXPECT_EQ(p.Copy(), "<html><style>a{b:url(x.png)} <a href=y.htm>");
}

TEST(PageAnalyserStyles, MediaOfCurrentHtml) {
  // Every srcset candidate is its own entry, and attribute names match in any case, as SRCSET
  // shows. Root-relative candidates are rewritten in place, with descriptors and separators kept.
  // The last case shows that srcset and poster count only on the elements that load them, and meta
  // content not at all.
  RunCases({
      // srcset: every candidate, descriptors and separators kept.
      {"<img src=a.png srcset=\"a.png 1x, ../img/b.png 2x,/site/c.png 3x\">",
       {"4 http://h/site/p/a.png", "4 http://h/site/img/b.png", "4 http://h/site/c.png"},
       "<img src=a.png srcset=\"a.png 1x, ../img/b.png 2x,../c.png 3x\">"},
      {"<picture><source media=\"(min-width: 600px)\" srcset=\"/site/w.png 600w, /site/v.png\">"
       "<source type=image/webp SRCSET=\"s.webp\"><img src=\"/site/f.png\"></picture>",
       {"4 http://h/site/w.png", "4 http://h/site/v.png", "4 http://h/site/p/s.webp", "4 http://h/site/f.png"},
       "<picture><source media=\"(min-width: 600px)\" srcset=\"../w.png 600w, ../v.png\">"
       "<source type=image/webp SRCSET=\"s.webp\"><img src=\"../f.png\"></picture>"},
      {"<video poster=\"/site/poster.jpg\" src=\"/site/m.mp4\"><source src=\"/site/m.webm\">"
       "<track src=\"/site/sub.vtt\"></video><audio src=\"/site/s.mp3\"></audio>",
       {"4 http://h/site/poster.jpg", "4 http://h/site/m.mp4", "4 http://h/site/m.webm", "4 http://h/site/sub.vtt",
        "4 http://h/site/s.mp3"},
       "<video poster=\"../poster.jpg\" src=\"../m.mp4\"><source src=\"../m.webm\">"
       "<track src=\"../sub.vtt\"></video><audio src=\"../s.mp3\"></audio>"},
      {"<input type=image src=\"/site/go.png\"><embed src=\"/site/e.swf\"><object data=\"/site/o.svg\"></object>"
       "<script src=\"/site/s.js\"></script>",
       {"4 http://h/site/go.png", "4 http://h/site/e.swf", "4 http://h/site/o.svg", "4 http://h/site/s.js"},
       "<input type=image src=\"../go.png\"><embed src=\"../e.swf\"><object data=\"../o.svg\"></object>"
       "<script src=\"../s.js\"></script>"},
      {"<link rel=icon href=\"/site/i.ico\"><link rel=apple-touch-icon href=\"/site/t.png\">"
       "<link rel=preload as=image href=\"/site/pre.png\" imagesrcset=\"/site/pre2.png 2x\">"
       "<link rel=modulepreload href=\"/site/m.js\"><link rel=manifest href=\"/site/app.webmanifest\">",
       // (a link tag's href is taken when the tag closes, after its other attributes)
       {"4 http://h/site/i.ico", "4 http://h/site/t.png", "4 http://h/site/pre2.png", "4 http://h/site/pre.png",
        "4 http://h/site/m.js", "4 http://h/site/app.webmanifest"},
       "<link rel=icon href=\"../i.ico\"><link rel=apple-touch-icon href=\"../t.png\">"
       "<link rel=preload as=image href=\"../pre.png\" imagesrcset=\"../pre2.png 2x\">"
       "<link rel=modulepreload href=\"../m.js\"><link rel=manifest href=\"../app.webmanifest\">"},
      // Addresses for others to fetch are no files of the page.
      {"<meta property=\"og:image\" content=\"/site/og.png\"><div srcset=\"x.png\" poster=y.png></div>", {},
       "<meta property=\"og:image\" content=\"/site/og.png\"><div srcset=\"x.png\" poster=y.png></div>"},
  });
}

TEST(PageAnalyserStyles, BaseTagAppliesToStylesAndMedia) {
  Project p;
  p.Analyse("http://h/site/p/page.htm",
            "<html><head><base href=\"http://h/site/q/\"><style>a{b:url(s.png)}</style></head>"
            "<body style=\"background:url(t.png)\"><img srcset=\"u.png 2x\"><video poster=v.png></video>");
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"4 http://h/site/q/s.png", "4 http://h/site/q/t.png",
                                                 "4 http://h/site/q/u.png", "4 http://h/site/q/v.png"}));
  EXPECT_NE(p.Copy().find("url(../q/s.png)"), std::string::npos) << p.Copy();
  EXPECT_NE(p.Copy().find("url(../q/t.png)"), std::string::npos) << p.Copy();
  EXPECT_NE(p.Copy().find("srcset=\"../q/u.png 2x\""), std::string::npos) << p.Copy();
  EXPECT_NE(p.Copy().find("poster=../q/v.png"), std::string::npos) << p.Copy();
}

TEST(PageAnalyserStyles, StyleSheetResolvesAgainstItsOwnAddress) {
  Project p;
  const std::string css =
      "@charset \"utf-8\";\r\n@import url(\"base.css\");\n@import '../other/x.css' screen;\n"
      "body { background: url( ../img/bg.png ) } /* url(none.png) */\n"
      "@font-face { src: url(/site/fonts/f.woff2) format(\"woff2\"), url('../fonts/f.woff') }\n"
      "i { background: url(#sprite); mask: url(data:image/svg+xml;utf8,<svg/>); }\n"
      "b { background: url(\"../img/bg.png\") }\n";
  // The sheet at /site/css/main.css resolves "base.css" to /site/css/ and "../other/x.css" to
  // /site/other/. bg.png, referenced twice, gives one entry. The commented url(), #sprite and the
  // data: mask give none.
  p.AnalyseSheet("http://h/site/css/main.css", css);
  EXPECT_EQ(p.Links(), (std::vector<std::string>{
                           "4 http://h/site/css/base.css", "4 http://h/site/other/x.css",
                           "4 http://h/site/img/bg.png", "4 http://h/site/fonts/f.woff2",
                           "4 http://h/site/fonts/f.woff"}));
  // Only the addresses change: the local files lie as the online ones do.
  std::string expected = css;
  // 19 is the length of "/site/fonts/f.woff2", the only root-relative address in the sheet and so
  // the only one rewritten.
  expected.replace(expected.find("/site/fonts/f.woff2"), 19, "../fonts/f.woff2");
  EXPECT_EQ(p.Copy(), expected);
  // A style sheet gets an empty title, not the "No Title" of HTML pages.
  EXPECT_EQ(p.doc.pages.Page(p.page)->content->title, "");
}

TEST(PageAnalyserStyles, StyleSheetStoredUnderAnotherFile) {
  // A redirected sheet is also written under the address it was asked for:
  // its references are relative to that file, resolved against the sheet.
  Project p;
  // Links are recorded on the main.css row, while the copy is written for old.css, which lies in
  // /site/ itself.
  const int32_t sheet = p.doc.FindOrAdd("http://h/site/css/main.css", 0);
  const int32_t asked = p.doc.FindOrAdd("http://h/site/old.css", 0);
  DString copy;
  // ../img/x.png resolves against main.css to /site/img/x.png; seen from old.css in /site/, that
  // is img/x.png.
  p.analyser.AnalyseStyleSheet(sheet, asked, "a{b:url(../img/x.png)}", &copy);
  EXPECT_EQ(Slashed(copy.str()), "a{b:url(img/x.png)}");
  // Pointing page at the sheet makes Links read the entries of the sheet's row.
  p.page = sheet;
  EXPECT_EQ(p.Links(), (std::vector<std::string>{"4 http://h/site/img/x.png"}));
}

TEST(PageAnalyserStyles, RestoreOnlinePutsBackTheAddressesOfMissingFiles) {
  Project p;
  // The empty analysis only creates the page row that RestoreOnline is given.
  p.Analyse("http://h/site/page.htm", "");
  // The map keys are local relative paths of missing files, with the online address as value;
  // here.css and here.png have no entry and stay local.
  const std::unordered_map<std::string, std::string> online = {
      {"img/gone.png", "http://h/site/img/gone.png"}, {"css/gone.css", "http://h/site/css/gone.css"}};
  const std::string stored =
      "<html><link rel=stylesheet href=\"css/gone.css\"><link rel=stylesheet href=\"css/here.css\">"
      "<style>a{b:url(img/gone.png)}</style><a href=\"img/gone.png\">link to a page stays</a>"
      "<img src=img/gone.png srcset=\"img/gone.png 1x, img/here.png 2x\" style=\"x:url('img/gone.png#f')\">"
      "<img src=\"img/here.png\"></html>";
  DString out;
  // With false the text is read as HTML. Stylesheet hrefs, img src, srcset candidates and url()
  // values found in the map get the online address, and a fragment such as #f is kept after it.
  // The hyperlink in a href keeps its local path even though that path is in the map.
  p.analyser.RestoreOnline(p.page, stored, false, online, out);
  EXPECT_EQ(out.str(),
            "<html><link rel=stylesheet href=\"http://h/site/css/gone.css\"><link rel=stylesheet "
            "href=\"css/here.css\"><style>a{b:url(http://h/site/img/gone.png)}</style><a href=\"img/gone.png\">link "
            "to a page stays</a><img src=http://h/site/img/gone.png srcset=\"http://h/site/img/gone.png 1x, "
            "img/here.png 2x\" style=\"x:url('http://h/site/img/gone.png#f')\"><img src=\"img/here.png\"></html>");

  DString sheet;
  // With true the text is read as a style sheet; the blanks inside an unmatched url( ) are kept.
  p.analyser.RestoreOnline(p.page, "a{b:url(img/gone.png)}c{d:url( img/here.png )}", true, online, sheet);
  EXPECT_EQ(sheet.str(), "a{b:url(http://h/site/img/gone.png)}c{d:url( img/here.png )}");
}

TEST(PageAnalyserStyles, StyleSheetByTypeOrExtension) {
  struct TypeCase {
    const char* url;
    const char* type;
    bool sheet;
  };
  // A non-empty type decides: text/css in any case, with parameters or surrounding blanks, is a
  // sheet, and text/html is not, even for a .css address. An empty type falls back to a ".css"
  // extension in any case, ignoring query and fragment; .cssx, a path named css, and .css inside a
  // query do not count.
  const TypeCase cases[] = {
      {"http://h/a.css", "", true},
      {"http://h/a.CSS?v=3", "", true},
      {"http://h/a.css#x", "", true},
      {"http://h/a.php", "text/css; charset=utf-8", true},
      {"http://h/a.php", " TEXT/CSS ", true},
      {"http://h/a.css", "text/html", false},
      {"http://h/a.cssx", "", false},
      {"http://h/css", "", false},
      {"http://h/a.png?x.css", "", false},
  };
  for (const TypeCase& c : cases) EXPECT_EQ(IsStyleSheet(c.url, c.type), c.sheet) << c.url << " " << c.type;
}

}  // namespace
