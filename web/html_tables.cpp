#include "web/html_tables.h"

namespace {

const char* const kTagNames[kTagCount] = {
    "",       "html",   "head",    "meta",     "title",    "a",      "img",    "input",
    "frameset", "frame", "iframe", "table",    "th",       "tr",     "td",     "body",
    "link",   "area",   "base",    "applet",   "script",   "embed",  "object", "bgsound",
    "map",    "font",   "noembed", "noframes", "noscript", "select", "style",  "b",
    "big",    "cite",   "code",    "dfn",      "em",       "i",      "kbd",    "s",
    "samp",   "small",  "strike",  "strong",   "sub",      "sup",    "tt",     "u",
    "var",
};

const char* const kAttrNames[kAttrCount] = {
    "",         "href",    "src",     "name",   "background", "filetype", "target",
    "code",     "codebase", "archive", "data",  "classid",    "usemap",   "dynsrc",
    "height",   "width",   "timer",   "content", "http-equiv",
};

// Text context. Every byte from 128 on is a letter: text is UTF-8, so these
// bytes are the parts of multi-byte characters and must stay inside words
// (a no-break space arrives as the two bytes C2 A0, never as a lone 160).
CharClassTable TextClasses() {
  CharClassTable t;
  t.SetRange(0, 255, kClassOther);
  t.Set('\t', kClassBlank);
  t.Set(' ', kClassBlank);
  t.Set('\n', kClassNewline);
  for (char c : {'!', '"', '#', '&', '-', '/', ';', '<', '=', '>'}) t.Set(c, kClassPunct);
  t.SetRange('0', '9', kClassWord);
  t.SetRange('A', 'Z', kClassWord);
  t.SetRange('a', 'z', kClassWord);
  t.Set('_', kClassWord);
  t.SetRange(128, 255, kClassLetter);
  t.Set(CharClassTable::kEndOfInput, kClassEnd);
  return t;
}

}  // namespace

HtmlTables HtmlTables::Build() {
  HtmlTables t;
  t.textClasses = TextClasses();
  // Tag context: "-" belongs to names ("http-equiv"), and "'" is punctuation
  // so that a value can be quoted with it as well as with a double quote.
  t.tagClasses = t.textClasses;
  t.tagClasses.Set('-', kClassWord);
  t.tagClasses.Set('\'', kClassPunct);

  t.tokens.AddToken("=", kHtmlTokEquals);
  t.tokens.AddToken(";", kHtmlTokSemicolon);
  t.tokens.AddToken("\"", kHtmlTokQuote);
  t.tokens.AddToken("!--", kHtmlTokCommentOpen);
  t.tokens.AddToken("<", kHtmlTokLess);
  t.tokens.AddToken(">", kHtmlTokGreater);
  t.tokens.AddToken("/", kHtmlTokSlash);
  t.tokens.AddToken("&", kHtmlTokAmp);
  t.tokens.AddToken("#", kHtmlTokHash);
  t.tokens.AddToken("'", kHtmlTokApostrophe);

  for (int32_t id = 1; id < kTagCount; ++id) t.tagNames.Add(kTagNames[id], id);
  for (int32_t id = 1; id < kAttrCount; ++id) t.attrNames.Add(kAttrNames[id], id);
  return t;
}

const HtmlTables& HtmlTables::Shared() {
  static const HtmlTables tables = Build();
  return tables;
}

const char* HtmlTagName(int32_t tagId) {
  return (tagId > 0 && tagId < kTagCount) ? kTagNames[tagId] : "";
}

const char* HtmlAttrName(int32_t attrId) {
  return (attrId > 0 && attrId < kAttrCount) ? kAttrNames[attrId] : "";
}
