// The character table for local file names: letters, digits, "_", "!", "-",
// "." and "~" stand for themselves, every other byte becomes "_".
#pragma once

#include <cstdint>

// Builds the table; any number of calls, from any thread (the first use
// builds it too).
void BuildFileNameTable();
char FileNameChar(unsigned char c);
