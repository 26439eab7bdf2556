// Internet shortcut files as start addresses of a research: Windows ".url"
// files (key "URL" in section "InternetShortcut") and freedesktop link
// entries (".desktop" files with "Type=Link" and key "URL" in section
// "Desktop Entry").
#pragma once

#include <string>
#include <string_view>

// The address in the shortcut's bytes; empty when they hold none.
//
// ".url" form: section and key names compare without regard to case, blanks
// around names and values are dropped, a value in double or single quotes
// loses them, lines starting with ";" or "#" are comments. Link-entry form:
// names compare exactly, "#" starts a comment, the entry must be of type
// "Link", and the escapes "\s", "\n", "\t", "\r" and "\\" of the value are
// read. The first section of either kind that gives an address counts; in
// each section the first line with the key. A UTF-8 byte order mark, CR LF
// and CR line ends are accepted; an address with a control character is
// refused.
std::string InternetShortcutAddress(std::string_view bytes);

// Reads a shortcut file (a regular file of at most 64 KiB); empty when it
// cannot be read or holds no address.
std::string ReadInternetShortcut(std::string_view path);
