/*
 * Maps a file extension to a numeric category through a case-insensitive lookup in a chained hash
 * table that is built once, on first use. It also maps a category to an image file name and an
 * icon number. CategoryOfExtension lowercases the extension into a small buffer and asks the
 * table. An extension that is empty, longer than 16 characters or not listed gives 0, which both
 * mapping switches send to their default.
 */
#include "research/file_category.h"

#include <array>
#include <cstring>
#include <vector>
#include <string>

#include "base/dstring.h"

namespace {

// The program-wide extension table: 77 buckets of chained entries, built
// once from the list below, in its order.
class ExtensionTable {
 public:
  static constexpr uint32_t kBuckets = 77;

  // Filling heads_ with -1 marks every bucket empty. Null slots in each fixed ten-entry row end
  // that row's extensions.
  ExtensionTable() {
    heads_.fill(-1);
    static const struct {
      int32_t category;
      const char* extensions[10];
    } kList[] = {
        {1, {"htm", "html", "shtm", "shtml", "asp", "plg"}},
        {4, {"txt", "doc", "rtf", "text", "wps", "wri", "pdf", "xml", "xsl"}},
        {2, {"gif", "jpg", "jpeg", "bmp", "tiff", "tif", "png", "jfif", "art"}},
        {7, {"mp3", "mid", "wav", "au", "aif", "aifc", "aiff", "snd"}},
        {8, {"avi", "mpg", "mpeg", "mpe", "mov", "p1v", "mp2", "mpa", "qt"}},
        {6, {"zip", "jar", "gz", "tgz", "lzh"}},
        {9, {"exe", "bat"}},
    };
    for (const auto& row : kList)
      for (const char* ext : row.extensions)
        if (ext) Add(ext, row.category);
  }

  int32_t Find(std::string_view lower) const {
    // Follows next indices from the bucket head until -1.
    for (int32_t i = heads_[Hash(lower) % kBuckets]; i >= 0; i = entries_[i].next)
      if (entries_[i].ext == lower) return entries_[i].category;
    return 0;
  }

 private:
  struct Entry {
    std::string ext;
    int32_t category;
    int32_t next;
  };
  static uint32_t Hash(std::string_view s) {
    uint32_t h = 0;
    // For example, "au" gives 97*31+117 = 3124, and 3124 % 77 = 44.
    for (unsigned char c : s) h = h * 31 + c;
    return h;
  }
  void Add(std::string_view ext, int32_t category) {
    // An extension listed twice keeps the category of its earlier row.
    if (Find(ext) != 0) return;  // the first entry wins
    uint32_t b = Hash(ext) % kBuckets;
    entries_.push_back({std::string(ext), category, heads_[b]});
    // The new entry becomes the bucket head, linking to the old head.
    heads_[b] = int32_t(entries_.size() - 1);
  }
  std::array<int32_t, kBuckets> heads_;
  std::vector<Entry> entries_;
};

const ExtensionTable& Table() {
  // C++ runs this initialization once, even when callers arrive concurrently.
  static const ExtensionTable table;
  return table;
}

}  // namespace

int32_t CategoryOfExtension(std::string_view extension) {
  // The limit keeps the lowercased copy within buf.
  if (extension.empty() || extension.size() > 16) return 0;
  char buf[16];
  for (size_t i = 0; i < extension.size(); ++i) buf[i] = AsciiLower(extension[i]);
  return Table().Find(std::string_view(buf, extension.size()));
}

const char* CategoryImage(int32_t category) {
  switch (category) {
    case 1: return "page.gif";
    case 2: return "image.gif";
    case 4: return "text.gif";
    case 6: return "archive.gif";
    case 7: return "sound.gif";
    case 8: return "video.gif";
    case 9: return "executable.gif";
    case 10: return "research.gif";
    case 11: return "userdef.gif";
    default: return "unknown.gif";
  }
}

int32_t CategoryIcon(int32_t category) {
  switch (category) {
    case 1: return 26;
    case 2: return 39;
    case 4: return 54;
    case 6: return 53;
    case 7: return 55;
    case 8: return 56;
    case 9: return 15;
    case 10: return 63;
    case 11: return 13;
    default: return 52;
  }
}
