// Text form of member values, for showing them and for typing them in.
//
// Booleans and flag bits use the message-table entries 0 ("false") and 1
// ("true"); on input entries 2 and 3 are accepted as well (exactly, where 0
// and 1 are compared without regard to case). Dates are local time.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/dstring.h"

// The text of the member at value, whose type code is type.
DString ValueToText(int type, const void* value);

// Parses text into the member at value; false, member unchanged, when the
// text does not give exactly one value of the type.
bool TextToValue(int type, std::string_view text, void* value);

// Seconds since 1970 UTC for a local date and time; a year above 200 is a
// full year, otherwise years since 1900. kTimeUnknown when the date cannot be
// represented.
int32_t MakeDateTime(int day, int month, int year, int hour, int minute, int second);
