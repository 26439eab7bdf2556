// Attribute values as a browser reads them, and written back so that a
// browser reads the intended value.
//
// A tag records its attribute values as they stand in the page
// ("a.php?x=1&amp;y=2"); the address a browser follows is the decoded value
// ("a.php?x=1&y=2"), with the white space that the URL parser drops removed.
#pragma once

#include <string_view>

#include "base/dstring.h"
#include "web/entity_resolver.h"

// Resolves the character references of an attribute value as browsers do:
// numeric ones ("&#38;", "&#x26;", the semicolon optional; 0, surrogates and
// numbers above 10FFFF give U+FFFD, 128..159 the Windows-1252 characters),
// named ones ending in ";" through entities (and the built-in names of the
// Latin-1 characters, "amp", "lt", "gt", "quot", "apos"), and the old names
// without ";" ("&amp", "&copy") unless a letter, a digit or "=" follows
// ("?a=1&copy=2" stays as it is). Decoded characters are written as UTF-8;
// everything else is kept byte for byte.
DString DecodeAttributeValue(std::string_view raw, const EntityResolver* entities = nullptr);

// The address an attribute names: the decoded value without leading and
// trailing blanks (space, tab, line feed, form feed, carriage return) and
// without the tabs, line feeds and carriage returns inside.
DString AddressOfAttribute(std::string_view raw, const EntityResolver* entities = nullptr);
// The same for a value whose references are resolved already.
DString AddressOfDecoded(std::string_view decoded);

// The value as it is written back between the recorded quotes: "&" as
// "&amp;", the quote character (quote '"' or '\'') as a reference; for an
// unquoted value (quote 0) both quotes, blanks and ">", so that the value
// stays one value.
DString EncodeAttributeValue(std::string_view value, char quote);

// The quote character that opens a recorded value: the last byte of the text
// between the name and the value when it is a quote, else 0.
char QuoteOfBetween(std::string_view between);
