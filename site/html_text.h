// Text that generated pages take from titles, names, descriptions, comments
// and addresses: written with "&", "<", ">" and "\"" as character references,
// so nothing that came from the web or the user can open markup of its own.
#pragma once

#include <string_view>

#include "base/dstring.h"

// Appends text with "&amp;", "&lt;", "&gt;" and "&quot;" for those four
// characters; every other byte unchanged.
void AppendEscaped(DString& out, std::string_view text);

// As AppendEscaped, and every space and tab as "&nbsp;".
void AppendEscapedNbsp(DString& out, std::string_view text);
