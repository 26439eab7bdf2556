// The desktop's list of recently used files ("recently-used.xbel" in the
// user's data folder, as file choosers and file managers read it). Opened
// and saved projects are added to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RecentlyUsedEntry {
  std::string mimeType = "application/x-orvalis-project";
  std::string appName = "Orvalis";
  std::string appExec = "orvalis %f";
};

// $XDG_DATA_HOME/recently-used.xbel when XDG_DATA_HOME is an absolute path,
// else $HOME/.local/share/recently-used.xbel; empty without either.
std::string RecentlyUsedFile();

// "file://" and the path with every byte outside letters, digits and
// "!$&'()*+,-./:=@_~" written as "%XX" (the form other programs write).
std::string FileUri(std::string_view absolutePath);

// Adds the file (a relative path is taken from the current folder) to the
// list, or, when it is listed already, marks it modified and visited now and
// counts one more use by this program. Entries of other programs are kept.
// The list is rewritten whole through a temporary file; a list that cannot
// be read as such a list is left as it is (false). now: seconds since 1970,
// 0 for the current time.
bool AddToRecentlyUsed(std::string_view path, const RecentlyUsedEntry& entry = {}, int64_t now = 0);
