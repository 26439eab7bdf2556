#include "web/css_references.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "web/css_tokenizer.h"

namespace {

// A reference as the test writes it: "@" before the address for an import,
// the quote in front, then the address read and, after "|", the text it
// replaces in the input when that differs from the address.
std::string Describe(std::string_view css, const CssReference& r) {
  std::string s;
  if (r.import) s += "@";
  if (r.quote) s += r.quote;
  s += r.address;
  const std::string_view written = css.substr(r.begin, r.end - r.begin);
  if (written != r.address) {
    s += "|";
    s += written;
  }
  return s;
}

std::string Found(std::string_view css) {
  std::ostringstream out;
  bool first = true;
  for (const CssReference& r : FindCssReferences(css)) {
    out << (first ? "" : " ; ") << Describe(css, r);
    first = false;
  }
  return out.str();
}

struct FindCase {
  const char* css;
  const char* refs;
};

TEST(CssReferencesTest, FindsTheAddressesAStyleSheetLoads) {
  const FindCase cases[] = {
      // url() in its forms.
      {"a{background:url(a.png)}", "a.png"},
      {"a{background:url(\"a.png\")}", "\"a.png"},
      {"a{background:url('a.png')}", "'a.png"},
      {"a{background:url(  b.png  )}", "b.png"},
      {"a{background:url( \"x y.png\" )}", "\"x y.png"},
      {"a{background:URL(A.PNG)}", "A.PNG"},
      {"a{background:Url('c.gif')}", "'c.gif"},
      {"a{background:u\\72l(e.png)}", "e.png"},
      // Escapes are resolved, the written text is what is replaced.
      {"a{b:url(a\\ b.png)}", "a b.png|a\\ b.png"},
      {"a{b:url(\\61.png)}", "a.png|\\61.png"},
      {"a{b:url(\"q\\\"d.png\")}", "\"q\"d.png|q\\\"d.png"},
      {"a{b:url('line\\\ncont.png')}", "'linecont.png|line\\\ncont.png"},
      {"a{b:url(\"\\41 B.png\")}", "\"AB.png|\\41 B.png"},
      // Several in one declaration, fonts, image-set.
      {"@font-face{src:url(f.woff2) format(\"woff2\"),url(f.woff) format('woff');font-family:\"F\"}",
       "f.woff2 ; f.woff"},
      {"a{b:image-set(\"s1.png\" 1x, url(s2.png) 2x)}", "\"s1.png ; s2.png"},
      {"a{b:-webkit-image-set('s3.png' 1x)}", "'s3.png"},
      // @import forms.
      {"@import \"base.css\";", "@\"base.css"},
      {"@import 'base.css' screen;", "@'base.css"},
      {"@import url(base.css);", "@base.css"},
      {"@IMPORT url( \"base.css\" ) layer(x);", "@\"base.css"},
      {"@import/*c*/'c.css';", "@'c.css"},
      // Strings that are no addresses.
      {"a{content:\"url(x.png)\"; font-family:'Arial'}", ""},
      {"a{src:local(\"Font\")}", ""},
      {"@charset \"utf-8\";", ""},
      // Comments hide what is in them.
      {"/* url(no.png) */a{b:url(yes.png)}", "yes.png"},
      {"a{b:url(/*x*/a.png)}", "/*x*/a.png"},
      // Malformed: broken strings and url() that browsers reject.
      {"a{b:url(a b.png)} c{d:url(ok.png)}", "ok.png"},
      {"a{b:url(a\"b.png)} c{d:url(ok.png)}", "ok.png"},
      {"a{b:url(a(b.png)} c{d:url(ok.png)}", "ok.png"},
      {"a{b:url(\"broken\n.png)} c{d:url(ok.png)}", "ok.png"},
      {"a{b:url(\"a.png\" \"b.png\")} c{d:url(ok.png)}", "ok.png"},
      {"a{b:url(ok.png", "ok.png"},
      {"a{b:url(\"ok.png", "\"ok.png"},
      {"a{b:url(", ""},
      {"a{b:url()}", ""},
      {"/* never closed url(x.png)", ""},
      {"\\", ""},
      {"a{b:xurl(x.png) url-x(y.png) #url(z.png)}", ""},
  };
  for (const FindCase& c : cases) EXPECT_EQ(Found(c.css), c.refs) << "style sheet: " << c.css;
}

struct RewriteCase {
  const char* css;
  const char* out;
};

TEST(CssReferencesTest, RewritingChangesOnlyTheAddresses) {
  // Every address becomes "L/" + the address read; those starting with "#"
  // or "data:" stay.
  auto rewrite = [](const CssReference& r, std::string& address) {
    if (r.address.empty() || r.address[0] == '#' || r.address.rfind("data:", 0) == 0) return false;
    address = "L/" + r.address;
    return true;
  };
  const RewriteCase cases[] = {
      {"a { background : url( a.png ) no-repeat } /* url(c.png) */\r\n",
       "a { background : url( L/a.png ) no-repeat } /* url(c.png) */\r\n"},
      {"@import \"b.css\" screen;\n@import url('c.css');",
       "@import \"L/b.css\" screen;\n@import url('L/c.css');"},
      {"a{b:url(#x);c:url(data:image/png;base64,AAA=);d:URL(E.png)}",
       "a{b:url(#x);c:url(data:image/png;base64,AAA=);d:URL(L/E.png)}"},
      // The new address is escaped for its place.
      {"a{b:url(x\\ y.png)}", "a{b:url(L/x\\ y.png)}"},
      {"a{b:url('it\\'s.png')}", "a{b:url('L/it\\'s.png')}"},
      {"a{b:url(\"it's.png\")}", "a{b:url(\"L/it's.png\")}"},
      {"a{b:url(p\\(1\\).png)}", "a{b:url(L/p\\(1\\).png)}"},
      // Malformed input is copied as it is.
      {"a{b:url(a b.png)} {{{ \"broken\n url(", "a{b:url(a b.png)} {{{ \"broken\n url("},
      {"", ""},
  };
  for (const RewriteCase& c : cases) {
    std::string out;
    RewriteCssReferences(c.css, rewrite, out);
    EXPECT_EQ(out, c.out) << "style sheet: " << c.css;
  }
}

TEST(CssReferencesTest, WithoutChangesTheStyleSheetStaysByteForByte) {
  std::string css = "@charset \"utf-8\";\n@import url(\"a.css\");\r\nb{c:url( d.png )}\n";
  for (int b = 0; b < 256; ++b) css.push_back(char(b));
  std::string out;
  EXPECT_EQ(RewriteCssReferences(css, [](const CssReference&, std::string&) { return false; }, out), 0u);
  EXPECT_EQ(out, css);
}

TEST(CssReferencesTest, EscapedAddressesReadBackUnchanged) {
  const char* addresses[] = {"a b.png", "q\"s'.png", "p(1).png", "back\\slash", "tab\there", "line\nend", "ü.png"};
  for (const char* a : addresses) {
    for (char quote : {'\0', '"', '\''}) {
      std::string css = "x{y:url(";
      if (quote) css += quote;
      css += EscapeCssAddress(a, quote);
      if (quote) css += quote;
      css += ")}";
      const auto refs = FindCssReferences(css);
      ASSERT_EQ(refs.size(), 1u) << css;
      EXPECT_EQ(refs[0].address, a) << css;
    }
  }
}

}  // namespace
