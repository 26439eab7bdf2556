/*
 * Finds the addresses in a style sheet and rewrites them in place. FindCssReferences walks
 * CssTokenizer's tokens, skipping whitespace and comments, and records the value offsets of four
 * kinds of reference: each unquoted url(), each url("...") whose string is followed by ")", each
 * string right after @import, and each string directly inside image-set(). RewriteCssReferences
 * passes those references in source order to a callback and splices in the escaped replacements
 * from EscapeCssAddress, copying all other text verbatim.
 */
#include "web/css_references.h"

#include "web/css_tokenizer.h"

namespace {

bool IsBlankToken(const CssToken& t) { return t.type == CssTokenType::Whitespace || t.type == CssTokenType::Comment; }

bool IsImageSet(const std::string& name) { return name == "image-set" || name == "-webkit-image-set"; }

// Only a String token keeps its quote; a Url token gets 0, which makes EscapeCssAddress apply the
// unquoted rules.
CssReference MakeReference(const CssToken& t, bool import) {
  CssReference r;
  r.begin = t.valueBegin;
  r.end = t.valueEnd;
  r.address = t.value;
  r.quote = t.type == CssTokenType::String ? t.quote : 0;
  r.import = import;
  return r;
}

}  // namespace

std::vector<CssReference> FindCssReferences(std::string_view css) {
  std::vector<CssReference> refs;
  // Open brackets: true for image-set(), whose strings are addresses.
  std::vector<bool> open;
  // Holds for exactly the next non-blank token, because plain() reads and clears it on entry: in
  // "@import foo 'x'" the string is not taken.
  bool afterImport = false;
  // url( followed by a string: an address when the bracket closes next.
  bool inUrl = false;
  bool urlImport = false;
  CssToken urlString;
  bool haveString = false;

  CssTokenizer k(css);
  CssToken t;
  auto plain = [&](const CssToken& t) {
    const bool import = afterImport;
    afterImport = false;
    switch (t.type) {
      case CssTokenType::AtKeyword:
        afterImport = t.value == "import";
        break;
      case CssTokenType::Url:
        refs.push_back(MakeReference(t, import));
        break;
      case CssTokenType::String:
        // Only the innermost bracket counts: a string inside a plain "(" nested in image-set() is
        // not taken.
        if (import || (!open.empty() && open.back())) refs.push_back(MakeReference(t, import));
        break;
      case CssTokenType::Function:
        if (t.value == "url") {
          inUrl = true;
          urlImport = import;
          haveString = false;
          break;
        }
        // The url function pushes nothing here; its bracket is pushed only if it turns out not to
        // be url("...").
        open.push_back(IsImageSet(t.value));
        break;
      case CssTokenType::OpenParen:
        open.push_back(false);
        break;
      case CssTokenType::CloseParen:
        if (!open.empty()) open.pop_back();
        break;
      case CssTokenType::OpenBrace:
      case CssTokenType::CloseBrace:
      case CssTokenType::Semicolon:
        open.clear();  // a bracket left open ends with its declaration
        break;
      default:
        break;
    }
  };
  while (k.Next(t)) {
    if (IsBlankToken(t)) continue;  // blanks and comments separate, nothing more
    if (!inUrl) {
      plain(t);
      continue;
    }
    // Inside url(, a first token that is a string is held back until the next token decides what
    // it is.
    if (!haveString && t.type == CssTokenType::String) {
      urlString = t;
      haveString = true;
      continue;
    }
    // Any second token ends the url( state. Blanks between the string and ")" were already
    // skipped, so url( "a" ) still counts.
    inUrl = false;
    if (haveString && t.type == CssTokenType::CloseParen) {
      refs.push_back(MakeReference(urlString, urlImport));
      continue;
    }
    // Not url( "address" ): a bracket like any other.
    open.push_back(false);
    // The held string and the current token are replayed as ordinary tokens. The bracket pushed
    // just before is false, so the replayed string is never recorded.
    if (haveString) plain(urlString);
    plain(t);
  }
  if (inUrl && haveString) refs.push_back(MakeReference(urlString, urlImport));  // cut off by the end
  return refs;
}

std::string EscapeCssAddress(std::string_view address, char quote) {
  std::string out;
  out.reserve(address.size());
  for (char c : address) {
    const unsigned char u = static_cast<unsigned char>(c);
    // A control byte becomes a hex escape ending in a space, so that a following hex digit is not
    // read into it: 10 gives "\a " and 0x1F gives "\1f ". Bytes from 0x80 upward pass unchanged
    // because u is unsigned.
    if (c == '\n' || c == '\r' || c == '\f' || c == '\t' || u < 0x20 || u == 0x7F) {
      static const char kHex[] = "0123456789abcdef";
      out.push_back('\\');
      if (u >= 16) out.push_back(kHex[u >> 4]);
      out.push_back(kHex[u & 15]);
      out.push_back(' ');
      continue;
    }
    // In a quoted value only the backslash and that quote need escaping; an unquoted url() also
    // ends at a space, a quote or a bracket, so those are escaped too.
    const bool special = c == '\\' || (quote != 0 ? c == quote
                                                  : (c == ' ' || c == '"' || c == '\'' || c == '(' || c == ')'));
    if (special) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

// References arrive in source order without overlapping, so copied only grows. Each accepted
// reference replaces css[begin, end), and the text between references is copied as is.
size_t RewriteCssReferences(std::string_view css, const CssRewriteFn& rewrite, std::string& out) {
  out.clear();
  out.reserve(css.size() + css.size() / 8);
  size_t copied = 0;
  size_t replaced = 0;
  std::string address;
  for (const CssReference& r : FindCssReferences(css)) {
    address.clear();
    // A false return leaves the reference untouched in the output and keeps it out of the count.
    if (!rewrite(r, address)) continue;
    out.append(css.substr(copied, r.begin - copied));
    out.append(EscapeCssAddress(address, r.quote));
    copied = r.end;
    ++replaced;
  }
  out.append(css.substr(copied));
  return replaced;
}
