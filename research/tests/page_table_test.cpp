/*
 * Tests the page table, which keys each row by a normalised address and gives it a local file
 * path. The path is built as scheme, host and path parts joined by backslashes. Queries, and names
 * that collide with a path another row holds, get a numbered suffix. Each test builds its own
 * DPageTable, adds rows through FindOrAdd, and reads them back through Page, Find and
 * FindLocalPath. Other tests cover redirect chains, growth of the hash index, Rebuild after stored
 * addresses are edited, and Compact renumbering rows.
 */
#include "research/page_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "research/file_category.h"
#include "web/url.h"

namespace {

// Fragments are dropped, letter case is folded in the scheme, the host and the path, and dot
// segments are resolved, so all seven spellings land on the row the first one made.
TEST(PageTable, AnchorsAndLetterCaseGiveOneRow) {
  DPageTable t;
  const char* same[] = {
      "http://host/dir/a.htm",       "http://host/dir/a.htm#top", "http://HOST/dir/a.htm",
      "http://host/DIR/A.HTM#x",     "HTTP://host/dir/a.htm",     "http://host/dir/./a.htm",
      "http://host/dir/sub/../a.htm",
  };
  int32_t first = t.FindOrAdd(same[0], 0);
  ASSERT_GE(first, 0);
  for (const char* u : same) EXPECT_EQ(t.FindOrAdd(u, 0), first) << u;
  EXPECT_EQ(t.Size(), 1u);
  // Normalisation only picks the row; the stored url is the spelling that created it.
  EXPECT_EQ(t.Page(first)->url.str(), "http://host/dir/a.htm") << "the row keeps the URL as first met";
  EXPECT_EQ(t.Find("HTTP://HOST/DIR/A.HTM"), first);
  // Find never adds a row and returns -1 on a miss.
  EXPECT_EQ(t.Find("http://host/dir/b.htm"), -1);
}

// A fresh row uses -1 for an unknown size and no redirect, and 0 for the flags, the query number
// and the run stamp; its number equals its row index.
TEST(PageTable, NewRowFields) {
  DPageTable t;
  int32_t p = t.FindOrAdd("http://host/a/b/page.html", 0);
  const DPage& r = *t.Page(p);
  EXPECT_EQ(r.number, p);
  EXPECT_EQ(r.size, -1);
  EXPECT_EQ(r.redirect, -1);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.queryNumber, 0);
  EXPECT_EQ(r.category, 1);
  EXPECT_EQ(r.runStamp, 0);
  EXPECT_EQ(r.content, nullptr);
  // The path repeats the URL's scheme, host and segments, with backslashes in place of the
  // slashes.
  EXPECT_EQ(r.localPath.str(), "http\\host\\a\\b\\page.html");
}

// A nonzero given category wins even over a known extension (f.htm with 9 keeps 9); with 0 the
// extension decides, ignoring case and any query, and no extension gives 0.
TEST(PageTable, CategoryGivenOrByExtension) {
  DPageTable t;
  const struct {
    const char* url;
    int32_t given;
    int32_t category;
  } cases[] = {
      {"http://h/a.GIF", 0, 2},       {"http://h/b.zip", 0, 6},
      {"http://h/c.htm?q=1", 0, 1},   {"http://h/d", 0, 0},
      {"http://h/e.class", 3, 3},     {"mailto:someone@h", 12, 12},
      {"http://h/f.htm", 9, 9},
  };
  for (const auto& c : cases) {
    int32_t p = t.FindOrAdd(c.url, c.given);
    ASSERT_GE(p, 0) << c.url;
    EXPECT_EQ(t.Page(p)->category, c.category) << c.url;
  }
}

// Each distinct query gets a number of at least 1, inserted as "_N" before the extension; the
// address without a query keeps number 0 and the plain name.
TEST(PageTable, QueryNumbersGiveDistinctFiles) {
  DPageTable t;
  int32_t a = t.FindOrAdd("http://host/dir/a.asp?x=1", 0);
  int32_t b = t.FindOrAdd("http://host/dir/a.asp?x=2", 0);
  int32_t c = t.FindOrAdd("http://host/dir/a.asp", 0);
  // The fragment is dropped before lookup, so this finds the ?x=1 row.
  EXPECT_EQ(t.FindOrAdd("http://host/dir/a.asp?x=1#frag", 0), a);
  const int32_t na = t.Page(a)->queryNumber;
  const int32_t nb = t.Page(b)->queryNumber;
  EXPECT_GE(na, 1);
  EXPECT_GE(nb, 1);
  EXPECT_NE(na, nb);
  EXPECT_EQ(t.Page(c)->queryNumber, 0);
  // The counter stays above every number handed out, so the next number it gives cannot repeat
  // one.
  EXPECT_GT(t.QueryCounter(), std::max(na, nb));
  EXPECT_EQ(t.Page(a)->localPath.str(), "http\\host\\dir\\a_" + std::to_string(na) + ".asp");
  EXPECT_EQ(t.Page(b)->localPath.str(), "http\\host\\dir\\a_" + std::to_string(nb) + ".asp");
  EXPECT_EQ(t.Page(c)->localPath.str(), "http\\host\\dir\\a.asp");
}

TEST(PageTable, LocalNamesDoNotDependOnTheOrderRowsAreMade) {
  // Parallel transfers finish in any order; the rows they make must get the
  // same files whatever the order.
  const std::vector<std::string> urls = {
      "http://h/list.php?page=1", "http://h/list.php?page=2", "http://h/?lang=en",
      "http://h/", "http://h/dir/?q=1", "http://h/dir/", "http://h/a.htm?x",
      "http://h/a.htm", "http://h/list.php", "http://h/d/q.htm?",
  };
  // Takes the order by value and builds a fresh table, so each run starts empty; the result maps
  // each stored url to its path.
  auto names = [](std::vector<std::string> order) {
    DPageTable t;
    for (const std::string& u : order) t.FindOrAdd(u, 0);
    std::map<std::string, std::string> byUrl;
    for (size_t i = 0; i < t.Size(); ++i) byUrl[t.Page(int32_t(i))->url.str()] = t.Page(int32_t(i))->localPath.str();
    return byUrl;
  };
  const auto forward = names(urls);
  EXPECT_EQ(forward.size(), urls.size());
  std::vector<std::string> reversed(urls.rbegin(), urls.rend());
  EXPECT_EQ(names(reversed), forward);
  std::vector<std::string> rotated(urls);
  std::rotate(rotated.begin(), rotated.begin() + 3, rotated.end());
  EXPECT_EQ(names(rotated), forward);
  std::set<std::string> files;
  // Besides being order-free, no two of these addresses may share a file.
  for (const auto& [url, path] : forward) EXPECT_TRUE(files.insert(path).second) << url << " shares " << path;
  // The number comes from the normalised address and a second argument, so case does not change it
  // but the second argument does.
  EXPECT_EQ(StableQueryNumber("http://h/x?1", 0), StableQueryNumber("HTTP://H/X?1", 0));
  EXPECT_NE(StableQueryNumber("http://h/x?1", 0), StableQueryNumber("http://h/x?1", 1));
}

TEST(PageTable, OneDocumentOneRowOneFile) {
  // Each group: spellings of one document, which must share one row.
  const std::vector<std::vector<const char*>> documents = {
      {"http://h/", "http://H:80/", "http://h", "http://user:pw@h/", "http://h:/", "http://h/./"},
      {"http://h/?lang=en", "http://h?lang=en", "http://h/?lang=%65n"},
      {"http://h/dir/", "http://h/dir/x/..", "http://h/dir/%2e/", "http://h/dir/sub/%2E%2E/"},
      {"http://h/dir/?q=1", "http://h/dir/./?q=1"},
      {"http://h/f/a b (1).zip", "http://h/f/a%20b%20(1).zip", "http://h/f/x/../a%20b%20(1).zip"},
      {"http://h/f/a%20b%20%281%29.zip"},
      {"http://h/index.php", "http://h/./index.php"},
      {"http://h/index.php/about", "http://h/index.php/about/../about"},
      {"http://h/a.htm", "http://h/a%2Ehtm"},
      {"http://h/a.htm/", "http://h/a.htm/."},
      {"http://h/U.S./x.htm", "http://h/U.S./y/../x.htm"},
      {"http://h/U.S/x.htm"},
      {"http://h:8080/", "http://h:08080/"},
      {"https://h/", "https://h:443/"},
      {"http://[::1]:8080/x", "http://[::1]:8080/./x"},
  };
  DPageTable t;
  std::map<int32_t, size_t> rowOf;
  std::set<std::string> files;
  for (size_t d = 0; d < documents.size(); ++d) {
    int32_t first = t.FindOrAdd(documents[d][0], 0);
    ASSERT_GE(first, 0) << documents[d][0];
    // A document's first spelling must not reuse a row made for an earlier group.
    EXPECT_TRUE(rowOf.emplace(first, d).second) << documents[d][0] << " shares a row with another document";
    // Paths are compared lower-cased, since case alone does not separate files.
    EXPECT_TRUE(files.insert(t.Page(first)->localPath.Lower().str()).second)
        << documents[d][0] << " shares the file " << t.Page(first)->localPath.str();
    for (const char* spelling : documents[d]) EXPECT_EQ(t.FindOrAdd(spelling, 0), first) << spelling;
  }
  // The groups show default and empty ports, user info, leading zeros in the port and %-escapes of
  // unreserved bytes all fold away, while %28%29 stays apart from literal parentheses. After them,
  // an out-of-range or non-digit port and an empty host all give -1.
  EXPECT_EQ(t.Size(), documents.size());
  // Addresses that are not followed get no row.
  for (const char* bad : {"http://h:99999/x", "http://h:8o/", "http:///", "http://:80/"})
    EXPECT_EQ(t.FindOrAdd(bad, 0), -1) << bad;
  // A file and a folder of the same name are both stored.
  EXPECT_EQ(t.Page(t.Find("http://h/index.php"))->localPath.str(), "http\\h\\index.php");
  // When index.php is both a file and a folder, the folder becomes index_php, and a last segment
  // with no extension gets .htm added.
  EXPECT_EQ(t.Page(t.Find("http://h/index.php/about"))->localPath.str(), "http\\h\\index_php\\about.htm");
  // A trailing slash after a.htm makes it a folder, named a_htm, holding _index.htm.
  EXPECT_EQ(t.Page(t.Find("http://h/a.htm/"))->localPath.str(), "http\\h\\a_htm\\_index.htm");
}

// A port joins the host with "_", a drive letter loses its colon, and a bare Windows path is filed
// under the file scheme.
TEST(PageTable, LocalNameRule) {
  DPageTable t;
  const struct {
    const char* url;
    const char* path;
  } cases[] = {
      {"http://host/dir/", "http\\host\\dir\\_index.htm"},
      {"http://host", "http\\host\\_index.htm"},
      {"http://host:8080/docs/a.htm", "http\\host_8080\\docs\\a.htm"},
      {"file:///C:/dir/f.txt", "file\\C\\dir\\f.txt"},
      {"C:\\data\\x.htm", "file\\C\\data\\x.htm"},
  };
  for (const auto& c : cases) {
    int32_t p = t.FindOrAdd(c.url, 0);
    ASSERT_GE(p, 0) << c.url;
    EXPECT_EQ(t.Page(p)->localPath.str(), c.path) << c.url;
  }
}

// A directory and its explicit _index.htm are two rows but share one file.
TEST(PageTable, DirectoryAndExplicitIndexShareTheFile) {
  DPageTable t;
  int32_t dir = t.FindOrAdd("http://host/dir/", 0);
  int32_t idx = t.FindOrAdd("http://host/dir/_index.htm", 0);
  // A bare "?" with no text still counts as a query here, so this row gets its own file.
  int32_t upper = t.FindOrAdd("http://host/dir/_INDEX.HTM?", 0);
  EXPECT_NE(dir, idx);
  EXPECT_EQ(t.Page(dir)->localPath.str(), "http\\host\\dir\\_index.htm");
  EXPECT_EQ(t.Page(idx)->localPath.str(), "http\\host\\dir\\_index.htm");
  // With a query it is another document and gets a file of its own.
  EXPECT_NE(t.Page(upper)->localPath.str(), "http\\host\\dir\\_index.htm");
  // FindLocalPath ignores case and returns the directory row, which took the file first.
  EXPECT_EQ(t.FindLocalPath("HTTP\\host\\DIR\\_index.htm"), dir);
}

// In each group all three URLs end on one candidate path; each group gets a fresh table so earlier
// groups cannot take the path.
TEST(PageTable, CollidingLocalNamesGetNumbers) {
  // Many bytes become "_" in a file name, so different URLs can meet on one
  // path; no row may take a file another row owns.
  const char* groups[][3] = {
      {"http://host/a%20b.htm", "http://host/a_b.htm", "http://host/a:b.htm"},
      {"http://host/x/q.htm", "http://host/x/q.htm?", "http://host/x/q_1.htm"},
      {"http://host/p*q.htm", "http://host/p?q.htm", "http://host/p_q.htm"},
      {"http://host/d/", "http://host/d/_index.htm", "http://host/d/%5Findex.htm"},
  };
  for (const auto& g : groups) {
    DPageTable t;
    std::set<std::string> owners;
    for (const char* u : g) {
      int32_t p = t.FindOrAdd(u, 0);
      ASSERT_GE(p, 0) << u;
      std::string path = t.Page(p)->localPath.Lower().str();
      // Rows flagged indexName share a file by design, as in the directory case above, so they are
      // skipped in the owner check.
      bool shared = t.Page(p)->indexName;
      if (!shared) {
        EXPECT_TRUE(owners.insert(path).second) << u << " took " << path;
        // The row that owns a path must be the one FindLocalPath reports for it.
        EXPECT_EQ(t.FindLocalPath(path), p) << u;
      }
    }
  }
  // The second row of a collision gets a number, like a query.
  DPageTable t;
  // The colon becomes "_", so a:b.htm takes a_b.htm first.
  int32_t a = t.FindOrAdd("http://host/a:b.htm", 0);
  int32_t b = t.FindOrAdd("http://host/a_b.htm", 0);
  EXPECT_EQ(t.Page(a)->localPath.str(), "http\\host\\a_b.htm");
  const int32_t n = t.Page(b)->queryNumber;
  // The later row finds a_b.htm taken and is numbered from its own address with a second argument
  // of 1, then named a_b_N.htm.
  EXPECT_EQ(n, StableQueryNumber("http://host/a_b.htm", 1));
  EXPECT_EQ(t.Page(b)->localPath.str(), "http\\host\\a_b_" + std::to_string(n) + ".htm");
  EXPECT_GT(t.QueryCounter(), n);
}

// Non-hierarchical addresses keep their text as the url and match on it case-insensitively.
TEST(PageTable, OtherKindsKeepTheirTextAsOneSafeName) {
  DPageTable t;
  int32_t m = t.FindOrAdd("mailto:someone@host", 12);
  ASSERT_GE(m, 0);
  EXPECT_EQ(t.Page(m)->url.str(), "mailto:someone@host");
  EXPECT_EQ(t.Find("MAILTO:someone@HOST"), m);
  const char* hostile[] = {"mailto:a/../../../../etc/x", "mailto:..\\..\\x", "mailto:\x01\x02"};
  // Whatever the text, its path must be one name, with no separators and no control bytes.
  for (const char* u : hostile) {
    int32_t p = t.FindOrAdd(u, 12);
    ASSERT_GE(p, 0) << u;
    const std::string& path = t.Page(p)->localPath.str();
    EXPECT_EQ(path.find('\\'), std::string::npos) << u << " -> " << path;
    EXPECT_EQ(path.find('/'), std::string::npos) << u << " -> " << path;
    for (char c : path) EXPECT_GE(static_cast<unsigned char>(c), 32) << u;
  }
  // An empty string and a fragment-only reference both give -1 and add no row.
  EXPECT_EQ(t.FindOrAdd("", 0), -1);
  EXPECT_EQ(t.FindOrAdd("#top", 0), -1) << "an anchor alone is no page";
}

// Rebuild normalises the stored urls again and rekeys the index, keeping each stored query number
// and taking it into the counter.
TEST(PageTable, RowsOfOlderFilesAreKeyedByTheirNormalisedAddress) {
  // Rows as an older file holds them: the address as it was met, the query
  // number the counter gave.
  DPageTable t;
  int32_t a = t.FindOrAdd("http://h/a.htm", 0);
  int32_t q = t.FindOrAdd("http://h/list.asp?x=1", 0);
  int32_t m = t.FindOrAdd("mailto:" + std::string(400, 'm'), 12);
  t.Page(a)->url = DString("http://H:80/x/../a.htm");
  t.Page(q)->url = DString("http://h/list.asp?x=%31");
  t.Page(q)->queryNumber = 5;
  t.Rebuild();
  EXPECT_EQ(t.Page(a)->url.str(), "http://h/a.htm");
  EXPECT_EQ(t.Page(q)->url.str(), "http://h/list.asp?x=1");
  EXPECT_EQ(t.Find("http://h/a.htm"), a);
  EXPECT_EQ(t.FindOrAdd("http://h:80/list.asp?x=1", 0), q);
  EXPECT_EQ(t.Page(q)->queryNumber, 5) << "the stored number stays";
  // The path comes from the kept number 5, and the counter is raised above it.
  EXPECT_EQ(t.Page(q)->localPath.str(), "http\\h\\list_5.asp");
  EXPECT_GE(t.QueryCounter(), 6);
  // A 400-character mailto text is cut to the component limit.
  EXPECT_LE(t.Page(m)->localPath.Size(), Url::kMaxComponent);
  EXPECT_EQ(t.Size(), 3u);
}

// The base is parsed and built before resolving against it; ../ from /a/b/ lands in /a/, and the
// fragment is dropped.
TEST(PageTable, FindOrAddTakesAResolvedUrl) {
  DPageTable t;
  Url base;
  base.Parse("http://h/a/b/c.htm");
  base.BuildFull();
  Url link;
  link.Resolve("../x.htm#s", base);
  int32_t p = t.FindOrAdd(link, 0);
  ASSERT_GE(p, 0);
  EXPECT_EQ(t.Page(p)->url.str(), "http://h/a/x.htm");
  EXPECT_EQ(t.FindOrAdd("http://h/a/x.htm", 0), p);
}

// SetRedirect refuses a self-redirect, any link that would close a loop, and a page or target with
// no row; a target of -1 clears the redirect.
TEST(PageTable, RedirectChainsAndLoopRefusal) {
  DPageTable t;
  int32_t a = t.FindOrAdd("http://h/a.htm", 0);
  int32_t b = t.FindOrAdd("http://h/b.htm", 0);
  int32_t c = t.FindOrAdd("http://h/c.htm", 0);
  int32_t d = t.FindOrAdd("http://h/d.htm", 0);
  EXPECT_TRUE(t.SetRedirect(a, b));
  EXPECT_TRUE(t.SetRedirect(b, c));
  EXPECT_EQ(t.FinalPage(a), c);
  EXPECT_EQ(t.FinalPage(b), c);
  EXPECT_EQ(t.FinalPage(c), c);
  const struct {
    int32_t page, target;
    bool ok;
  } cases[] = {
      {c, c, false},   // to itself
      {c, a, false},   // a leads back to c
      {c, b, false},
      {b, a, false},
      {c, 99, false},  // no such page
      {99, a, false},
      {c, d, true},
      {d, a, false},   // a -> b -> c -> d
  };
  // After c to d is set, the chain runs a to b to c to d, so d to a would close a loop.
  for (const auto& k : cases)
    EXPECT_EQ(t.SetRedirect(k.page, k.target), k.ok) << k.page << " -> " << k.target;
  EXPECT_EQ(t.FinalPage(a), d);
  EXPECT_TRUE(t.LeadsTo(a, d));
  EXPECT_FALSE(t.LeadsTo(d, a));
  // Clearing c's redirect ends the chain at c again; FinalPage of -1 is -1.
  EXPECT_TRUE(t.SetRedirect(c, -1));
  EXPECT_EQ(t.FinalPage(a), c);
  EXPECT_EQ(t.FinalPage(-1), -1);
}

// The index starts with 10 buckets and is rebuilt once rows reach three per bucket. At 30 rows it
// becomes 6 x 30 + 10 = 190, and at 570 rows 3430, which holds all 2000 rows.
TEST(PageTable, HashIndexGrowth) {
  DPageTable t;
  EXPECT_EQ(t.BucketCount(), 10u);
  // Rebuilt with 6 x rows + 10 buckets when it holds three entries a bucket.
  size_t expectBuckets = 10;
  for (int i = 0; i < 2000; ++i) {
    t.FindOrAdd("http://h/p" + std::to_string(i) + ".htm", 0);
    if (t.Size() >= 3 * expectBuckets) expectBuckets = 6 * t.Size() + 10;
    ASSERT_EQ(t.BucketCount(), expectBuckets) << "after " << t.Size() << " rows";
  }
  // Rows are numbered in insertion order, so row i is p<i>, found here through the upper-case
  // spelling.
  for (int i = 0; i < 2000; i += 7)
    EXPECT_EQ(t.Find("http://H/P" + std::to_string(i) + ".HTM"), i);
}

// Compact takes one keep flag per row and returns the old-to-new map, with -1 for each dropped
// row.
TEST(PageTable, CompactRenumbersEverything) {
  DPageTable t;
  int32_t a = t.FindOrAdd("http://h/a.htm", 0);
  int32_t gone = t.FindOrAdd("http://h/gone.htm", 0);
  int32_t b = t.FindOrAdd("http://h/b.htm", 0);
  int32_t c = t.FindOrAdd("http://h/c.htm", 0);
  ASSERT_TRUE(t.SetRedirect(a, c));
  t.Page(b)->content = std::make_unique<DPageContent>();
  t.Page(b)->content->links.Add(std::make_unique<DLinkEntry>(c, LinkType::Hyperlink));
  t.Page(b)->content->links.Add(std::make_unique<DLinkEntry>(gone, LinkType::Embedded));
  std::vector<bool> keep{true, false, true, true};
  std::vector<int32_t> map = t.Compact(keep);
  EXPECT_EQ(map, (std::vector<int32_t>{0, -1, 1, 2}));
  ASSERT_EQ(t.Size(), 3u);
  // Redirects and link targets are rewritten through the map, and a link to a dropped row becomes
  // -1.
  EXPECT_EQ(t.Page(0)->redirect, 2);
  EXPECT_EQ(t.Page(1)->content->links[0]->page, 2);
  EXPECT_EQ(t.Page(1)->content->links[1]->page, -1);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(t.Page(i)->number, i);
  EXPECT_EQ(t.Find("http://h/c.htm"), 2);
  EXPECT_EQ(t.Find("http://h/gone.htm"), -1);
  // The address index and the path index are rebuilt for the new numbers.
  EXPECT_EQ(t.FindLocalPath("http\\h\\c.htm"), 2);
  // The freed file can be taken by a new row without a number.
  int32_t again = t.FindOrAdd("http://h/gone.htm", 0);
  // The dropped row's file is free again, so the re-added row needs no number.
  EXPECT_EQ(t.Page(again)->localPath.str(), "http\\h\\gone.htm");
}

// An offset of 5 << 32 needs more than 32 bits, and SetIdentity stores it whole along with the
// checksum.
TEST(PageTable, SizesAreSixtyFourBitsInMemory) {
  DPageTable t;
  int32_t p = t.FindOrAdd("http://h/big.zip", 0);
  t.SetIdentity(p, int64_t(5) << 32, 77);
  EXPECT_EQ(t.Page(p)->size, int64_t(5) << 32);
  EXPECT_EQ(t.Page(p)->checksum, 77);
}

}  // namespace
