// The desktop's recently-used list.
#include "platform/recently_used.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "platform/tests/temp_folder.h"

namespace {

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
 public:
  // Records whether the variable was set and its old value before changing it; a null value unsets
  // it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Puts back the old value or unsets the variable. Objects declared later are destroyed first, so
  // restores run in reverse order of setting.
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Kept as a pointer, so the name string must outlive the object.
  const char* name_;
  std::string old_;
  bool had_ = false;
};

// A failed read gives an empty string; the result is not checked.
std::string Read(const std::string& path) {
  std::string s;
  ReadWholeFile(path, s);
  return s;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  // Searching restarts one byte after each match, so overlapping matches are counted too.
  for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

// A relative XDG_DATA_HOME is passed over in favour of HOME; with neither usable, the file name is
// empty.
TEST(RecentlyUsed, FileFollowsXdgDataHome) {
  ScopedEnv home("HOME", "/home/u");
  {
    ScopedEnv data("XDG_DATA_HOME", "/data/u");
    EXPECT_EQ(RecentlyUsedFile(), "/data/u/recently-used.xbel");
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "relative/x");  // not absolute: ignored
    EXPECT_EQ(RecentlyUsedFile(), "/home/u/.local/share/recently-used.xbel");
  }
  ScopedEnv data("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(RecentlyUsedFile(), "/home/u/.local/share/recently-used.xbel");
  // Declared after data, so HOME is restored before XDG_DATA_HOME.
  ScopedEnv noHome("HOME", nullptr);
  EXPECT_EQ(RecentlyUsedFile(), "");
}

// Space, '#', '?' and '%' become %XX, and 'ü' becomes one escape per UTF-8 byte; the listed
// punctuation is kept as it is.
TEST(RecentlyUsed, FileUris) {
  const struct {
    const char* path;
    const char* uri;
  } cases[] = {
      {"/home/u/p.orx", "file:///home/u/p.orx"},
      {"/home/u/Mein Projekt/p.orx", "file:///home/u/Mein%20Projekt/p.orx"},
      {"/home/u/Bücher/a#b?c%d.orx", "file:///home/u/B%C3%BCcher/a%23b%3Fc%25d.orx"},
      {"/a/x-y_z.~!$&'()*+,=:@", "file:///a/x-y_z.~!$&'()*+,=:@"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileUri(c.path), c.uri) << c.path;
}

TEST(RecentlyUsed, AddsAndCountsUses) {
  TempFolder tmp;
  ScopedEnv data("XDG_DATA_HOME", (tmp / "share").c_str());  // the folder does not exist yet
  const std::string list = tmp / "share/recently-used.xbel";
  // 1000000000 seconds is 2001-09-09T01:46:40 UTC. A fresh list must get both namespaces, the
  // bookmark with that time as added, the default mime type, and one counted use with exec in
  // quotes.
  ASSERT_TRUE(AddToRecentlyUsed("/home/u/Mein Projekt/p.orx", {}, 1000000000));
  std::string xml = Read(list);
  EXPECT_NE(xml.find("<xbel "), std::string::npos) << xml;
  EXPECT_NE(xml.find(" version=\"1.0\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\""), std::string::npos);
  EXPECT_NE(xml.find("xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\""), std::string::npos);
  EXPECT_NE(xml.find("<bookmark href=\"file:///home/u/Mein%20Projekt/p.orx\" added=\"2001-09-09T01:46:40.000000Z\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<mime:mime-type type=\"application/x-orvalis-project\"/>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<bookmark:application name=\"Orvalis\" exec=\"'orvalis %f'\" "
                     "modified=\"2001-09-09T01:46:40.000000Z\" count=\"1\"/>"),
            std::string::npos)
      << xml;

  // Again, later: one entry, counted twice, first added time kept.
  ASSERT_TRUE(AddToRecentlyUsed("/home/u/Mein Projekt/p.orx", {}, 1000000060));
  xml = Read(list);
  EXPECT_EQ(Occurrences(xml, "<bookmark href="), 1u) << xml;
  // 60 seconds later, modified moves to 01:47:40 while added keeps the first time.
  EXPECT_NE(xml.find("added=\"2001-09-09T01:46:40.000000Z\" modified=\"2001-09-09T01:47:40.000000Z\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("count=\"2\""), std::string::npos) << xml;
  // No temporary file is left beside the list.
  size_t files = 0;
  // Only regular files are counted, so the list itself must be the single file.
  for (const auto& e : std::filesystem::directory_iterator(tmp / "share")) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);
}

// On a list written by other programs, only this program's application is added to the matching
// bookmark. The gedit bookmark, the 'files' application and the listed mime type must survive
// unchanged.
TEST(RecentlyUsed, KeepsOtherProgramsEntries) {
  TempFolder tmp;
  ScopedEnv data("XDG_DATA_HOME", tmp.Path().c_str());
  const std::string list = tmp / "recently-used.xbel";
  ASSERT_TRUE(WriteWholeFile(list,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\" xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <bookmark href=\"file:///tmp/other.txt\" added=\"2020-01-01T00:00:00Z\" modified=\"2020-01-01T00:00:00Z\""
      " visited=\"2020-01-01T00:00:00Z\">\n"
      "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>\n"
      "      <bookmark:applications><bookmark:application name=\"gedit\" exec=\"'gedit %u'\""
      " modified=\"2020-01-01T00:00:00Z\" count=\"3\"/></bookmark:applications></metadata></info>\n"
      "  </bookmark>\n"
      "  <bookmark href=\"file:///tmp/p.orx\" added=\"2020-01-01T00:00:00Z\" modified=\"2020-01-01T00:00:00Z\""
      " visited=\"2020-01-01T00:00:00Z\">\n"
      "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"application/octet-stream\"/>\n"
      "      <bookmark:applications><bookmark:application name=\"files\" exec=\"'files'\""
      " modified=\"2020-01-01T00:00:00Z\" count=\"1\"/></bookmark:applications></metadata></info>\n"
      "  </bookmark>\n"
      "</xbel>\n"));
  ASSERT_TRUE(AddToRecentlyUsed("/tmp/p.orx", {}, 1000000000));
  const std::string xml = Read(list);
  EXPECT_EQ(Occurrences(xml, "<bookmark href="), 2u) << xml;
  EXPECT_NE(xml.find("name=\"gedit\" exec=\"'gedit %u'\" modified=\"2020-01-01T00:00:00Z\" count=\"3\""),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("name=\"files\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("name=\"Orvalis\""), std::string::npos) << xml;
  EXPECT_NE(xml.find("type=\"application/octet-stream\""), std::string::npos) << "the listed type is kept";
  // The bookmark keeps its listed added time and takes the new stamp as modified, even though the
  // new stamp is the earlier one.
  EXPECT_NE(xml.find("added=\"2020-01-01T00:00:00Z\" modified=\"2001-09-09T01:46:40.000000Z\""), std::string::npos)
      << xml;
}

TEST(RecentlyUsed, ListsThatAreNoListsAreLeftAlone) {
  TempFolder tmp;
  ScopedEnv data("XDG_DATA_HOME", tmp.Path().c_str());
  const std::string list = tmp / "recently-used.xbel";
  // Four lists that must not be rewritten: an unclosed bookmark, text that is not XML, a root
  // other than xbel, and an external entity reference.
  for (const char* bytes : {"<xbel><bookmark href=\"a\"></xbel>", "not xml at all", "<html/>",
                            "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><xbel>&e;</xbel>"}) {
    ASSERT_TRUE(WriteWholeFile(list, bytes));
    const bool added = AddToRecentlyUsed("/tmp/p.orx");
    // For the entity list either outcome is allowed, but if it was rewritten, no text of the
    // referenced system file may appear in it.
    if (std::string(bytes).find("ENTITY") != std::string::npos) {
      // Read without loading the entity: the list stays free of its content.
      if (added) {
        EXPECT_EQ(Read(list).find("root:"), std::string::npos);
      }
      continue;
    }
    EXPECT_FALSE(added) << bytes;
    // A refused list is left byte for byte as it was.
    EXPECT_EQ(Read(list), bytes);
  }
  // An empty file is started afresh.
  ASSERT_TRUE(WriteWholeFile(list, "\n"));
  EXPECT_TRUE(AddToRecentlyUsed("/tmp/p.orx"));
  EXPECT_NE(Read(list).find("file:///tmp/p.orx"), std::string::npos);
  // A relative path is taken from the current folder.
  EXPECT_TRUE(AddToRecentlyUsed("rel/q.orx"));
  // The expected URI is built from the same current folder, so the check holds wherever the test
  // runs.
  EXPECT_NE(Read(list).find(FileUri((std::filesystem::current_path() / "rel/q.orx").string())), std::string::npos);
  // An empty path is refused before the list is touched.
  EXPECT_FALSE(AddToRecentlyUsed(""));
}

}  // namespace
