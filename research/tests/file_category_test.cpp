/*
 * Checks the extension table and the image and icon lookups of a category. The cases expect
 * extension matching to ignore case and anything not in the table, including empty, near-miss and
 * overlong text, to give category 0. Categories without their own image, including negative and
 * out-of-range numbers, fall back to the image and icon of category 0.
 */
#include "research/file_category.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FileCategory, CategoryOfExtension) {
  const struct {
    const char* ext;
    int32_t category;
  } cases[] = {
      {"htm", 1},  {"HTM", 1},   {"Html", 1},  {"shtml", 1}, {"asp", 1},  {"plg", 1},
      {"txt", 4},  {"pdf", 4},   {"XSL", 4},   {"gif", 2},   {"jpeg", 2}, {"art", 2},
      {"tiff", 2}, {"mp3", 7},   {"snd", 7},   {"avi", 8},   {"p1v", 8},  {"qt", 8},
      {"zip", 6},  {"tgz", 6},   {"exe", 9},   {"bat", 9},
      // Not in the program-wide table.
      {"m1v", 0},  {"orx", 0},   {"", 0},      {"xhtml", 0}, {"ht", 0},   {"htmx", 0},
      {"a-very-long-extension-text", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CategoryOfExtension(c.ext), c.category) << "extension '" << c.ext << "'";
}

TEST(FileCategory, ImageAndIcon) {
  const struct {
    int32_t category;
    const char* image;
    int32_t icon;
  } cases[] = {
      {0, "unknown.gif", 52},  {1, "page.gif", 26},        {2, "image.gif", 39},
      {4, "text.gif", 54},     {6, "archive.gif", 53},     {7, "sound.gif", 55},
      {8, "video.gif", 56},    {9, "executable.gif", 15},  {10, "research.gif", 63},
      {11, "userdef.gif", 13}, {12, "unknown.gif", 52},    {3, "unknown.gif", 52},
      {5, "unknown.gif", 52},  {-1, "unknown.gif", 52},    {1000, "unknown.gif", 52},
  };
  // Both lookups are checked for each category, so image and icon must fall back together.
  for (const auto& c : cases) {
    EXPECT_EQ(std::string(CategoryImage(c.category)), c.image) << "category " << c.category;
    EXPECT_EQ(CategoryIcon(c.category), c.icon) << "category " << c.category;
  }
}

}  // namespace
