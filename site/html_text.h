// Text that generated pages take from titles, names, descriptions, comments
// and addresses: written with "&", "<", ">" and "\"" as character references,
// so nothing that came from the web or the user can open markup of its own.
#pragma once

#include <string_view>

#include "base/dstring.h"

// Appends text with "&amp;", "&lt;", "&gt;" and "&quot;" for those four
// characters; every other byte unchanged.
void AppendEscaped(DString& out, std::string_view text);

// The line that generated pages carry right after their head tag: their
// text (titles, names, addresses) is UTF-8.
inline constexpr std::string_view kCharsetLine = "<meta charset=\"utf-8\">\n";

// As AppendEscaped, and every space and tab as "&nbsp;".
void AppendEscapedNbsp(DString& out, std::string_view text);
