// Help topics and "help:" addresses mapped to the bundled pages.
#include "platform/help_pages.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/tests/temp_folder.h"

namespace {

// Topics of the form 'Orvalis.chm>pages/name' and 'help:' addresses both resolve to pages in the
// help folder. A bare or empty topic gives introduction.htm, a name without extension gains
// '.htm', a '#' fragment is dropped, and the scheme ignores case. Paths leaving the folder, hidden
// names, folders such as dir.htm, missing pages and other schemes give an empty string.
TEST(HelpPages, TopicsAndAddresses) {
  TempFolder tmp;
  const std::string folder = tmp.Path() + "/";
  const std::string help = folder + "help/";
  ASSERT_TRUE(MakePath(help));
  for (const char* page : {"introduction.htm", "suche.htm", "credits.htm", "x.html"})
    ASSERT_TRUE(WriteWholeFile(help + page, "<p>Hilfe</p>"));
  ASSERT_TRUE(MakePath(help + "dir.htm/"));
  const struct {
    const char* text;
    bool address;  // read as a view address
    const char* page;  // "" none
  } cases[] = {
      {"Orvalis.chm>pages/introduction.htm", false, "introduction.htm"},
      {"Orvalis.chm>pages\\suche.htm", false, "suche.htm"},
      {"Orvalis.chm", false, "introduction.htm"},  // the help file's default page
      {"", false, "introduction.htm"},
      {"Orvalis.chm>suche", false, "suche.htm"},
      {"Orvalis.chm>suche.htm#optionen", false, "suche.htm"},
      {"help:suche", true, "suche.htm"},
      {"HELP:suche.htm", true, "suche.htm"},
      {"help:x.html", true, "x.html"},
      {"help:", true, "introduction.htm"},
      {"help:Orvalis.chm>pages/credits.htm", true, "credits.htm"},
      {"help:fehlt", true, ""},
      {"help:../help/suche.htm", true, ""},
      {"help:pages/../../etc/passwd", true, ""},
      {"help:/etc/passwd", true, ""},
      {"help:.hidden", true, ""},
      {"help:dir.htm", true, ""},
      {"http://example.org/help:suche", true, ""},
      {"about:blank", true, ""},
  };
  for (const auto& c : cases) {
    const std::string got = c.address ? HelpAddressFile(c.text, folder) : HelpTopicFile(c.text, folder);
    EXPECT_EQ(got, *c.page ? help + c.page : std::string()) << c.text;
  }
  EXPECT_EQ(HelpCommandFile(kCmdHelpIntroduction, folder), help + "introduction.htm");
  EXPECT_EQ(HelpCommandFile(kCmdHelpCredits, folder), help + "credits.htm");
  // A command number with no page gives an empty string.
  EXPECT_EQ(HelpCommandFile(1145, folder), "");
}

}  // namespace
