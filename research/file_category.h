// File-type categories: the kind of a page by the extension at the end of its
// URL, the program-wide extension table, and the image and tree icon that
// stand for each category.
#pragma once

#include <cstdint>
#include <string_view>

// Stored in project files as numbers. 3 and 5 are not used by the tables.
enum class FileCategory : int32_t {
  Unknown = 0,
  Html = 1,
  Image = 2,
  Text = 4,
  Archive = 6,
  Sound = 7,
  Video = 8,
  Program = 9,
  Research = 10,  // research file of this product
  UserDefined = 11,
  Mail = 12,  // mailto address
};

// Lower-cases the extension (without dot) and looks it up in the
// program-wide table; 0 when it is absent.
int32_t CategoryOfExtension(std::string_view extension);

// Name of the image in the project's "res" folder; any value not listed
// takes "unknown.gif".
const char* CategoryImage(int32_t category);
// Position of the category's image in the tree's image list; 52 for values
// not listed.
int32_t CategoryIcon(int32_t category);

// True for categories whose pages are analysed as HTML (unknown and page).
inline bool IsHtmlCategory(int32_t category) { return category == 0 || category == 1; }
