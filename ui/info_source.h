// Readable source of the info file: one entry a line, fields split by tabs.
//
//   messages:  number <TAB> text
//   members:   id <TAB> name <TAB> help text <TAB> third text
//
// Lines starting with "#" and blank lines are skipped. In texts, "\n" stands
// for a line feed, "\t" for a tab and "\\" for a backslash; any other
// backslash is kept as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/dstring.h"

struct MessageSourceLine {
  int32_t number = 0;
  DString text;
};

struct MemberSourceLine {
  int32_t id = 0;
  DString name;
  DString help;
  DString third;
};

// Replaces the escapes described above.
DString UnescapeInfoText(std::string_view text);

// Both return false on the first malformed line or a number given twice and
// describe it in error ("line 12: ..."); out then holds the lines before it.
bool ParseMessageSource(std::string_view content, std::vector<MessageSourceLine>& out,
                        std::string& error);
bool ParseMemberSource(std::string_view content, std::vector<MemberSourceLine>& out,
                       std::string& error);
