// The addresses a style sheet loads, and the style sheet with some of them
// replaced.
//
// A reference is the address of a url() (with or without quotes, any letter
// case: "URL("), of an @import with a string ("@import 'x.css'") or a url(),
// or a string inside image-set(). Addresses in comments, in broken strings
// and in url() that browsers reject are no references. Finding never fails:
// malformed style sheets give the references that can be read.
//
// Rewriting keeps every byte of the style sheet except the written addresses
// it replaces; quotes, blanks and comments around them stay as they were.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct CssReference {
  size_t begin = 0;  // the address as written: without quotes or blanks around it
  size_t end = 0;
  std::string address;  // the address as a browser reads it (escapes resolved)
  char quote = 0;       // the quote around it; 0 in url() without quotes
  bool import = false;  // the style sheet of an @import
};

std::vector<CssReference> FindCssReferences(std::string_view css);

// Called for each reference in order; returns true with the new address in
// `address` (unescaped: it is escaped for its place when written).
using CssRewriteFn = std::function<bool(const CssReference& ref, std::string& address)>;

// The style sheet with every reference that rewrite replaced. Returns the
// number of references replaced.
size_t RewriteCssReferences(std::string_view css, const CssRewriteFn& rewrite, std::string& out);

// An address as it must be written inside the quote (0: in url() without
// quotes): backslashes, the quote, line ends and, without quotes, blanks,
// quotes and brackets are escaped.
std::string EscapeCssAddress(std::string_view address, char quote);
