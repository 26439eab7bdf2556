// The program writes paths with "\" as separator (and accepts "/").
// NativePath() gives the form the operating system takes: "/" throughout.
#pragma once

#include <string>
#include <string_view>

std::string NativePath(std::string_view path);
