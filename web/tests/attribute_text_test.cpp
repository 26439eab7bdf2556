/*
 * Table-driven checks of the attribute text helpers: DecodeAttributeValue() with and without an
 * entity resolver, AddressOfAttribute()'s removal of blanks and line ends, and
 * EncodeAttributeValue() for each quote. Each encoded result is decoded back to its input. Names
 * is a resolver that knows only two names.
 */
#include "web/attribute_text.h"

#include <gtest/gtest.h>

namespace {

class Names : public EntityResolver {
 public:
  int32_t EntityCode(std::string_view name) const override {
    // Any other name gives -1, so the remaining known-name cases rely on names the decoder has
    // built in.
    if (name == "hellip") return 0x2026;
    if (name == "amp") return 38;
    return -1;
  }
};

TEST(AttributeText, DecodesReferencesAsBrowsersDo) {
  struct Case {
    const char* raw;
    const char* decoded;
  };
  const Case cases[] = {
      {"a&amp;b.html", "a&b.html"},
      {"?p=1&amp;q=2", "?p=1&q=2"},
      {"?p=1&q=2", "?p=1&q=2"},  // a bare "&" stays
      {"&#38;&#x26;&#X26;", "&&&"},
      {"&#38&#x41x", "&Ax"},  // the semicolon is optional for numbers
      {"&#;&#x;&#xg;", "&#;&#x;&#xg;"},
      {"&#0;&#xD800;&#x110000;&#99999999999;", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"&#128;&#x9F;&#129;", "\xE2\x82\xAC\xC5\xB8\xC2\x81"},  // Windows-1252 for 128..159
      {"&#233;&eacute;&Eacute;", "\xC3\xA9\xC3\xA9\xC3\x89"},
      {"&lt;&gt;&quot;&apos;&nbsp;", "<>\"'\xC2\xA0"},
      // Old names without ";": unless a letter, digit or "=" follows.
      {"&amp &copy. &lt", "& \xC2\xA9. <"},
      {"?a=1&copy=2&not=3", "?a=1&copy=2&not=3"},
      {"&notit; &ampx &amp1", "&notit; &ampx &amp1"},
      {"&AMP;&COPY", "&\xC2\xA9"},
      // Other names only with ";" and when known.
      {"&hellip;&hellip &apos", "\xE2\x80\xA6&hellip &apos"},
      {"&unknown;&;&", "&unknown;&;&"},
      {"", ""},
  };
  Names names;
  // The raw text goes into the failure message so that a failing case can be found in the table.
  for (const Case& c : cases) EXPECT_EQ(DecodeAttributeValue(c.raw, &names).str(), c.decoded) << c.raw;
  // Without names only the built-in ones.
  EXPECT_EQ(DecodeAttributeValue("&hellip;&amp;&yuml;").str(), "&hellip;&\xC3\xBF");
}

TEST(AttributeText, AddressesLoseBlanksAndLineEnds) {
  struct Case {
    const char* raw;
    const char* address;
  };
  const Case cases[] = {
      {"  x.htm  ", "x.htm"},
      {"\t\n\r\f x.htm\f\r\n\t ", "x.htm"},
      {"a\tb\nc\rd.htm", "abcd.htm"},
      {"a b.htm", "a b.htm"},  // a blank inside is the URL's business
      {"&#9;x&#10;.htm&#32;", "x.htm"},
      {"\f", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressOfAttribute(c.raw).str(), c.address) << c.raw;
}

TEST(AttributeText, EncodedValuesReadBackAsWritten) {
  struct Case {
    const char* value;
    char quote;
    const char* written;
  };
  // In these cases a quoted value escapes only "&" and its own quote, while an unquoted one (quote
  // 0) also escapes blanks, ">" and both quotes but keeps "=".
  const Case cases[] = {
      {"a&b.htm", '"', "a&amp;b.htm"},
      {"say \"x\" 'y'", '"', "say &quot;x&quot; 'y'"},
      {"say \"x\" 'y'", '\'', "say \"x\" &#39;y&#39;"},
      {"a b>c\"d'e=f", 0, "a&#32;b&#62;c&quot;d&#39;e=f"},
      {"plain/path.htm", 0, "plain/path.htm"},
  };
  for (const Case& c : cases) {
    const DString w = EncodeAttributeValue(c.value, c.quote);
    EXPECT_EQ(w.str(), c.written) << c.value;
    EXPECT_EQ(DecodeAttributeValue(w.view()).str(), c.value) << c.value;
  }
  // QuoteOfBetween() gives the quote that ends the text between name and value, or 0 when there is
  // none.
  EXPECT_EQ(QuoteOfBetween(" = \""), '"');
  EXPECT_EQ(QuoteOfBetween("='"), '\'');
  EXPECT_EQ(QuoteOfBetween("="), 0);
  EXPECT_EQ(QuoteOfBetween(""), 0);
}

}  // namespace
