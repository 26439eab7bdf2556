/*
 * Tests the writers of placeholder pages, which stand in the stored site for pages that are
 * redirected, substituted, missing, filtered or only available online. Each writer puts an HTML
 * file at the page's local path under the project folder and marks it with a filetype that
 * ReadPageState recognises. Tests compare the output with golden files and check which resource
 * images were copied into res. ReplaceRules and the related cases fix which existing file each
 * writer may overwrite, and the job's switches decide whether anything is written at all.
 */
#include "site/placeholder_pages.h"

#include <string>

#include "research/file_category.h"
#include "site/page_state.h"
#include "site/tests/site_fixture.h"

namespace {

// Status values other than the failed one; in the cases below each of them gives the plain
// missing-page line.
constexpr int32_t kStatusComplete = 7;
constexpr int32_t kStatusTooLarge = 9;

class PlaceholderTest : public SiteFixture {
 protected:
  PlaceholderTest() {
    research = doc.AddResearch("http://www.example.com/");
    a = doc.FindOrAdd("http://www.example.com/docs/a.htm", 0);
    b = doc.FindOrAdd("http://www.example.com/img/b.gif", 0);
    c = doc.FindOrAdd("http://other.example.org/x/", 0);
    s = doc.FindOrAdd("http://www.example.com/old/s.htm", 0);
    nodeA = doc.AddChild(*research, a);
    nodeB = doc.AddChild(*nodeA, b);
  }
  // A default job, whose switches the tests rely on to let the writers write.
  PlaceholderJob job;
  DResearch* research = nullptr;
  int32_t a = -1, b = -1, c = -1, s = -1;
  DLinkNode* nodeA = nullptr;
  DLinkNode* nodeB = nullptr;
};

TEST_F(PlaceholderTest, ModelAsTheGoldenFilesExpectIt) {
  EXPECT_EQ(research->id, 3);
  EXPECT_EQ(nodeA->id, 4);
  EXPECT_EQ(nodeB->id, 5);
  EXPECT_EQ(nodeB->category, int32_t(FileCategory::Image));
  // Local paths start with scheme and host and use backslashes, while the tests read files back
  // with slashes.
  EXPECT_EQ(doc.pages.Page(a)->localPath.str(), "http\\www.example.com\\docs\\a.htm");
}

TEST_F(PlaceholderTest, RedirectPage) {
  // The redirect page for s points at a and carries the redirect state.
  ASSERT_TRUE(WriteRedirectPage(site, job, s, a));
  EXPECT_EQ(Read("http/www.example.com/old/s.htm"), Golden("redirect.htm"));
  EXPECT_EQ(ReadPageState(dir + "http/www.example.com/old/s.htm"), PageState::Redirect);
}

TEST_F(PlaceholderTest, RedirectPageNeedsBothSwitchesAndTwoPages) {
  struct Case {
    bool store, placeholders;
    int32_t target;
    bool written;
  } cases[] = {
      {true, true, -2, true}, {false, true, -2, false}, {true, false, -2, false}, {true, true, -3, false},
  };
  for (const Case& k : cases) {
    // Removing the http tree makes each case start without a file.
    std::filesystem::remove_all(dir + "http");
    PlaceholderJob j;
    j.storePages = k.store;
    j.writePlaceholders = k.placeholders;
    int32_t target = k.target == -2 ? a : s;
    EXPECT_EQ(WriteRedirectPage(site, j, s, target), k.written)
        << "store " << k.store << " placeholders " << k.placeholders << " same page " << (target == s);
    EXPECT_EQ(Exists("http/www.example.com/old/s.htm"), k.written);
  }
}

TEST_F(PlaceholderTest, RedirectPageOverwritesAStoredPage) {
  WriteFile("http/www.example.com/old/s.htm", "<html><head><title>stored</title></head><body>x</body></html>");
  // Unlike the missing, filtered and available writers, the redirect writer replaces a stored
  // page.
  ASSERT_TRUE(WriteRedirectPage(site, job, s, a));
  EXPECT_EQ(Read("http/www.example.com/old/s.htm"), Golden("redirect.htm"));
}

TEST_F(PlaceholderTest, SubstitutePageWithBanner) {
  // The substitute page copies its page image and the banner image into res. Copied reports which
  // resources were copied, and the missing-page image was not.
  ASSERT_TRUE(WriteSubstitutePage(site, a, nodeA));
  EXPECT_EQ(Read("http/www.example.com/docs/a.htm"), Golden("substitute.htm"));
  EXPECT_EQ(ReadPageState(dir + "http/www.example.com/docs/a.htm"), PageState::Substitute);
  // The image and the banner image were copied into the res folder.
  EXPECT_EQ(Read("res/page.gif"), "page.gif");
  EXPECT_EQ(Read("res/proorx.gif"), "proorx.gif");
  EXPECT_TRUE(res.Copied(kResPage));
  EXPECT_FALSE(res.Copied(kResMissing));
}

TEST_F(PlaceholderTest, SubstitutePageOnlyWhereNoFileExists) {
  // Even another placeholder is left alone.
  job.status = kTransferStatusFailed;
  // A failed status makes the missing writer produce a file first, so the substitute writer then
  // finds a file and refuses.
  ASSERT_TRUE(WriteMissingPage(site, job, a, nullptr));
  const std::string missing = Read("http/www.example.com/docs/a.htm");
  EXPECT_FALSE(WriteSubstitutePage(site, a, nodeA));
  EXPECT_EQ(Read("http/www.example.com/docs/a.htm"), missing);
}

TEST_F(PlaceholderTest, BannerFollowsTheProjectOption) {
  // With browsedByBanner off, the banner image is neither linked nor copied.
  doc.browsedByBanner = false;
  ASSERT_TRUE(WriteSubstitutePage(site, a, nodeA));
  EXPECT_EQ(Read("http/www.example.com/docs/a.htm").find("proorx"), std::string::npos);
  EXPECT_FALSE(res.Copied(kResBanner));
}

TEST_F(PlaceholderTest, NoBannerForANodeOutsideAResearch) {
  // c ends with a slash, so its file is _index.htm in its folder, and its node under the pages
  // node belongs to no research.
  DLinkNode* loose = doc.AddChild(*doc.PagesNode(), c);
  ASSERT_TRUE(WriteSubstitutePage(site, c, loose));
  EXPECT_EQ(Read("http/other.example.org/x/_index.htm").find("proorx"), std::string::npos);
}

TEST_F(PlaceholderTest, MissingPageAtTheTopOfTheFolder) {
  int32_t top = doc.FindOrAdd("http://www.example.com/top.htm", 0);
  // A local path without a folder puts the file straight into the project folder, and its image
  // MisSite.gif still lands in res.
  doc.pages.Page(top)->localPath = DString("top.htm");
  job.status = kTransferStatusFailed;
  ASSERT_TRUE(WriteMissingPage(site, job, top, nullptr));
  EXPECT_EQ(Read("top.htm"), Golden("missing.htm"));
  EXPECT_EQ(Read("res/MisSite.gif"), "MisSite.gif");
}

TEST_F(PlaceholderTest, MissingPageLineByTransferResult) {
  struct Case {
    int32_t status;
    bool stopped;
    const char* line;
  } cases[] = {
      {kTransferStatusFailed, false, "\nDownload Error<br>\n"},
      {kTransferStatusFailed, true, "\nDownload Aborted<br>\n"},
      {kStatusComplete, true, "\nMissing Page<br>\n"},
      {2, false, "\nMissing Page<br>\n"},
      {kStatusTooLarge, false, "\nMissing Page<br>\n"},
  };
  for (const Case& k : cases) {
    job.status = k.status;
    job.stopped = k.stopped;
    ASSERT_TRUE(WriteMissingPage(site, job, a, nodeA)) << k.status;
    const std::string page = Read("http/www.example.com/docs/a.htm");
    EXPECT_NE(page.find(k.line), std::string::npos) << "status " << k.status << " stopped " << k.stopped << "\n"
                                                     << page;
    // The missing page keeps the centre open; the banner follows the address.
    EXPECT_EQ(page.find("</center>"), std::string::npos);
    EXPECT_NE(page.find("</a></h4>\n\n<div align=\"right\"><a target=\"_top\""), std::string::npos);
  }
}

TEST_F(PlaceholderTest, FilteredPageShowsTheNodesCategory) {
  // The filtered page shows the category of nodeB, an image, and copies the matching image.
  ASSERT_TRUE(WriteFilteredPage(site, job, b, *nodeB));
  EXPECT_EQ(Read("http/www.example.com/img/b.gif"), Golden("filtered.htm"));
  EXPECT_EQ(Read("res/image.gif"), "image.gif");
  EXPECT_EQ(ReadPageState(dir + "http/www.example.com/img/b.gif"), PageState::Filtered);
}

TEST_F(PlaceholderTest, AvailablePage) {
  // No node is passed, so the page is built from the page alone.
  ASSERT_TRUE(WriteAvailablePage(site, job, c, nullptr));
  EXPECT_EQ(Read("http/other.example.org/x/_index.htm"), Golden("available.htm"));
  EXPECT_EQ(ReadPageState(dir + "http/other.example.org/x/_index.htm"), PageState::Available);
}

// Which existing file a missing, filtered or available page may replace.
TEST_F(PlaceholderTest, ReplaceRules) {
  const std::string file = "http/www.example.com/docs/a.htm";
  const std::string stored = "<html><head><title>A</title></head><body>stored</body></html>";
  const std::string filtered = "<head filetype=\"filtered\">\n</head>";
  const std::string redirect = "<head filetype=\"redirect\">\n</head>";
  const std::string substitute = "<head filetype=\"substitude\">\n</head>";
  const std::string missing = "<head filetype=\"missing\">\n</head>";
  const std::string available = "<head filetype=\"available\">\n</head>";
  struct Case {
    const char* name;
    const std::string* existing;  // null: no file
    bool replaced;
  } cases[] = {
      {"none", nullptr, true},         {"stored", &stored, false},       {"filtered", &filtered, false},
      {"redirect", &redirect, false},  {"substitute", &substitute, true}, {"missing", &missing, true},
      {"available", &available, true},
  };
  enum Kind { kMissing, kFiltered, kAvailable };
  for (Kind kind : {kMissing, kFiltered, kAvailable}) {
    for (const Case& k : cases) {
      // Each case starts from the given file or from no file.
      std::filesystem::remove(dir + file);
      if (k.existing) WriteFile(file, *k.existing);
      bool written = false;
      if (kind == kMissing) written = WriteMissingPage(site, job, a, nodeA);
      if (kind == kFiltered) written = WriteFilteredPage(site, job, a, *nodeA);
      if (kind == kAvailable) written = WriteAvailablePage(site, job, a, nodeA);
      EXPECT_EQ(written, k.replaced) << "writer " << kind << " over " << k.name;
      if (!k.replaced) {
        // A refused write must leave the bytes exactly as they were.
        EXPECT_EQ(Read(file), *k.existing) << "writer " << kind << " over " << k.name;
      }
    }
  }
}

TEST_F(PlaceholderTest, NothingWithoutStoredPages) {
  // With storePages off, none of the three writers writes a file.
  job.storePages = false;
  EXPECT_FALSE(WriteMissingPage(site, job, a, nodeA));
  EXPECT_FALSE(WriteFilteredPage(site, job, a, *nodeA));
  EXPECT_FALSE(WriteAvailablePage(site, job, a, nodeA));
  EXPECT_FALSE(Exists("http/www.example.com/docs/a.htm"));
}

TEST_F(PlaceholderTest, MissingPageIsReplacedWhenTheResultChanges) {
  // A missing page gives way to a filtered one, which then blocks the available writer, as
  // ReplaceRules sets out.
  ASSERT_TRUE(WriteMissingPage(site, job, a, nodeA));
  ASSERT_TRUE(WriteFilteredPage(site, job, a, *nodeA));
  EXPECT_EQ(ReadPageState(dir + "http/www.example.com/docs/a.htm"), PageState::Filtered);
  // Filtered stays.
  EXPECT_FALSE(WriteAvailablePage(site, job, a, nodeA));
}

TEST_F(PlaceholderTest, NothingWithoutAProjectFolder) {
  C_ProjectDoc untitled;
  untitled.afterLoad(0);
  SiteContext other(untitled, res, messages);
  int32_t p = untitled.FindOrAdd("http://www.example.com/docs/a.htm", 0);
  EXPECT_FALSE(WriteSubstitutePage(other, p, nullptr));
  EXPECT_FALSE(WriteMissingPage(other, job, p, nullptr));
  EXPECT_FALSE(std::filesystem::exists("http/www.example.com/docs/a.htm"));
}

TEST_F(PlaceholderTest, UnwritableFileIsSkipped) {
  // A directory where the file would go.
  std::filesystem::create_directories(dir + "http/www.example.com/img/b.gif/_index.htm");
  EXPECT_FALSE(WriteMissingPage(site, job, b, nodeB));
}

// Hostile addresses and titles never open markup of their own.
TEST_F(PlaceholderTest, AddressesAreEscaped) {
  // Its query would close an attribute and open a script if copied raw, and target's query would
  // open a bold tag.
  int32_t evil = doc.FindOrAdd("http://www.example.com/q.htm?a=1&b=\"><script>x</script>", 0);
  int32_t target = doc.FindOrAdd("http://www.example.com/t.htm?<b>", 0);
  ASSERT_TRUE(WriteAvailablePage(site, job, evil, nullptr));
  // Turns the stored backslash path into the slash form that Read expects.
  const std::string file = [&] {
    std::string f = doc.pages.Page(evil)->localPath.str();
    for (char& ch : f)
      if (ch == '\\') ch = '/';
    return f;
  }();
  std::string page = Read(file);
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("\"><script"), std::string::npos) << page;
  // The address is percent-encoded as a row key; "&" is left and escaped.
  EXPECT_NE(page.find("a=1&amp;b=%22%3E%3Cscript%3Ex%3C/script%3E"), std::string::npos) << page;

  // The redirect overwrites the available page, which is allowed, and its target address is
  // encoded as well.
  ASSERT_TRUE(WriteRedirectPage(site, job, evil, target));
  page = Read(file);
  EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
  EXPECT_NE(page.find("t.htm?%3Cb%3E</a>"), std::string::npos) << page;
}

}  // namespace
