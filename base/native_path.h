// The program writes paths with "\" as separator (and accepts "/").
// NativePath() gives the form the operating system takes: "/" throughout.
#pragma once

#include <string>
#include <string_view>

std::string NativePath(std::string_view path);

// Both separators the program's paths may use.
inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }
