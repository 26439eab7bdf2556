// Reading the facts of an HTTP response header block: header values by name,
// Content-Length and dates.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The value of the first header line named `name` (compared without regard to
// case) in a raw header block, with surrounding blanks removed. The status
// line is not a header. False when there is no such line.
bool FindHeaderValue(std::string_view rawHeaders, std::string_view name, std::string& value);

// A Content-Length value: decimal digits only, with optional surrounding
// blanks, at 64 bits. -1 for anything else (empty, signs, junk, overflow).
int64_t ParseContentLength(std::string_view text);

// An HTTP date (RFC 1123, RFC 850 or asctime form) as seconds since 1970,
// UTC. False when the text is not a date.
bool ParseHttpDate(std::string_view text, int64_t& out);

// The status code of a status line ("HTTP/1.1 404 Not Found" gives 404);
// 0 when the line has none.
int32_t StatusCodeOfLine(std::string_view line);
