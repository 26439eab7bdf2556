// Internet shortcut files: ".url" files and link entries.
#include "platform/internet_shortcut.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/tests/temp_folder.h"

namespace {

// Reads the URL key from INI-style bytes. In [InternetShortcut], names ignore case and blanks and
// quotes around the value are trimmed. Lines starting with ';' or '#' are comments, the first key
// wins, and a BOM and CR LF or lone CR line ends are accepted. A [Desktop Entry] counts only with
// Type=Link, anywhere in its section, and there section and key names compare exactly. Escapes are
// decoded, with '\\s' becoming a space, and a value that decodes to a control character is
// refused.
TEST(InternetShortcut, AddressOfTheBytes) {
  const struct {
    const char* what;
    std::string bytes;
    const char* address;
  } cases[] = {
      {"url file", "[InternetShortcut]\nURL=http://example.org/\n", "http://example.org/"},
      {"CR LF, BOM, other keys and sections",
       "\xEF\xBB\xBF[DEFAULT]\r\nBASEURL=http://wrong/\r\n[InternetShortcut]\r\nIconIndex=0\r\nURL=http://example.org/a?b=c\r\n",
       "http://example.org/a?b=c"},
      {"CR only", "[InternetShortcut]\rURL=http://example.org/\r", "http://example.org/"},
      {"names without regard to case, blanks, quotes",
       "[internetshortcut]\n  url  =  \"http://example.org/x y\"  \n", "http://example.org/x y"},
      {"comments", "; a comment\n[InternetShortcut]\n;URL=http://wrong/\n#URL=http://wrong/\nURL=http://right/\n",
       "http://right/"},
      {"first key wins", "[InternetShortcut]\nURL=http://first/\nURL=http://second/\n", "http://first/"},
      {"no section", "URL=http://example.org/\n", ""},
      {"key in another section", "[Other]\nURL=http://example.org/\n[InternetShortcut]\nIconFile=x\n", ""},
      {"missing key", "[InternetShortcut]\nIconIndex=1\n", ""},
      {"empty value", "[InternetShortcut]\nURL=\n", ""},
      {"no line end at the end", "[InternetShortcut]\nURL=http://example.org/", "http://example.org/"},
      {"empty file", "", ""},
      {"link entry", "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Beispiel\nURL=https://example.org/\n",
       "https://example.org/"},
      {"link entry, type after the key, comments", "# Lesezeichen\n[Desktop Entry]\nURL=https://example.org/a\\sb\nType=Link\n",
       "https://example.org/a b"},
      {"an application entry is refused", "[Desktop Entry]\nType=Application\nExec=rm -rf ~\nURL=http://x/\n", ""},
      {"an entry without type is refused", "[Desktop Entry]\nURL=http://x/\n", ""},
      {"entry names compare exactly", "[desktop entry]\nType=Link\nURL=http://x/\n", ""},
      {"entry keys compare exactly", "[Desktop Entry]\nType=Link\nurl=http://x/\n", ""},
      {"localised keys are other keys", "[Desktop Entry]\nType=Link\nURL[de]=http://x/\n", ""},
      {"an action section of an entry", "[Desktop Entry]\nType=Link\nName=x\n[Desktop Action a]\nURL=http://x/\n", ""},
      {"control character refused", "[Desktop Entry]\nType=Link\nURL=http://x/\\nsecond\n", ""},
      {"a later shortcut section", "[Desktop Entry]\nType=Application\n[InternetShortcut]\nURL=http://later/\n",
       "http://later/"},
  };
  // Every refused case expects an empty string, the one result meaning no address.
  for (const auto& c : cases) EXPECT_EQ(InternetShortcutAddress(c.bytes), c.address) << c.what;
}

TEST(InternetShortcut, ReadsFiles) {
  TempFolder tmp;
  ASSERT_TRUE(WriteWholeFile(tmp / "a.url", "[InternetShortcut]\r\nURL=http://example.org/\r\n"));
  ASSERT_TRUE(WriteWholeFile(tmp / "b.desktop", "[Desktop Entry]\nType=Link\nURL=file:///home/u/a.htm\n"));
  // About 70000 bytes of comments follow a valid URL; the file is refused whole for its size
  // rather than parsed.
  ASSERT_TRUE(WriteWholeFile(tmp / "big.url", "[InternetShortcut]\nURL=http://x/\n" + std::string(70000, ';')));
  EXPECT_EQ(ReadInternetShortcut(tmp / "a.url"), "http://example.org/");
  EXPECT_EQ(ReadInternetShortcut(tmp / "b.desktop"), "file:///home/u/a.htm");
  EXPECT_EQ(ReadInternetShortcut(tmp / "big.url"), "") << "larger than a shortcut";
  // A missing file, a folder and an empty path all give an empty string.
  EXPECT_EQ(ReadInternetShortcut(tmp / "missing.url"), "");
  EXPECT_EQ(ReadInternetShortcut(tmp.Path()), "") << "a folder";
  EXPECT_EQ(ReadInternetShortcut(""), "");
}

}  // namespace
