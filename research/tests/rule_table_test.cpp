/*
 * Checks DRuleTable, which sorts URLs into category rows by the file extension at their end. The
 * tests fix the nine default rows and how MatchRule and CategoryOfUrl pick a row and an extension.
 * They also check how a row's loadState follows its extensions' load flags. Last, they check that
 * DWriter and DReader carry a table through memory unchanged, except for size limits that exceed
 * 32 bits.
 */
#include "research/rule_table.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/dreader.h"
#include "storage/dwriter.h"

namespace {

TEST(RuleTable, DefaultRows) {
  // A freshly constructed table already holds the default rows; nothing is added here.
  DRuleTable t;
  const struct {
    const char* name;
    int32_t category;
    const char* extensions;
  } rows[] = {
      {"Unbekannt", 0, ""},
      {"Html", 1, "htm html shtm shtml asp plg"},
      {"Text", 4, "doc txt rtf text wps wri pdf xml xsl"},
      {"Grafiken", 2, "gif jpg jpeg bmp tif tiff png jfif art"},
      {"Audio", 7, "mp3 mid wav au aif aifc aiff snd"},
      {"Video", 8, "avi mpg mpeg mpe mov m1v mp2 mpa qt"},
      {"Archive", 6, "zip jar gz tgz lzh"},
      {"Programme", 9, "exe bat"},
      {"Orvalis's", 10, "orx"},
  };
  // The row count must match exactly, so an added or removed default row fails here before the
  // per-row checks run.
  ASSERT_EQ(t.rows.Size(), std::size(rows));
  for (size_t i = 0; i < t.rows.Size(); ++i) {
    const DCategoryRow& r = *t.rows[i];
    EXPECT_EQ(r.name.str(), rows[i].name) << "row " << i;
    EXPECT_EQ(r.category, rows[i].category) << "row " << i;
    // The extensions are joined with single blanks in stored order, so both the set and the order
    // must match the table above.
    std::string exts;
    for (const auto& e : r.extensions) {
      if (!exts.empty()) exts += ' ';
      exts += e->extension.str();
      EXPECT_TRUE(e->load) << "row " << i << " " << e->extension.str();
    }
    EXPECT_EQ(exts, rows[i].extensions) << "row " << i;
    EXPECT_FALSE(r.sizeLimitOn);
    // Each default row starts with its size limit switched off at 50000.
    EXPECT_EQ(r.sizeLimit, 50000);
    EXPECT_EQ(r.loadState, int32_t(LoadState::All)) << "row " << i;
  }
}

TEST(RuleTable, MatchRule) {
  DRuleTable t;
  const struct {
    const char* url;
    int32_t row;
    const char* ext;  // null: no extension
    int32_t category;
  } cases[] = {
      {"http://h/a.htm", 1, "htm", 1},
      {"http://h/A.HTM", 1, "htm", 1},
      {"http://h/a.html", 1, "html", 1},
      {"http://h/a.xhtml", 0, nullptr, 0},  // the character before must be a dot
      {"http://h/a.htm?x=1", 0, nullptr, 0},  // the query is part of the text
      {"http://h/pic.GIF", 3, "gif", 2},
      {"http://h/p.tiff", 3, "tiff", 2},
      {"http://h/clip.m1v", 5, "m1v", 8},
      {"http://h/f.tar.gz", 6, "gz", 6},
      {"http://h/tgz", 0, nullptr, 0},
      {"http://h/setup.exe", 7, "exe", 9},
      {"file://C:/p/x.orx", 8, "orx", 10},
      {"http://h/", 0, nullptr, 0},
      {"", 0, nullptr, 0},
      {".htm", 1, "htm", 1},
      {"htm", 0, nullptr, 0},
      {"http://h/doc.text", 2, "text", 4},  // "text" matches before "txt" would
  };
  // For each URL the matched row, the matched extension or null, and CategoryOfUrl are checked
  // together; a URL without a match yields row 0 with a null extension and category 0.
  for (const auto& c : cases) {
    RuleMatch m = t.MatchRule(c.url);
    EXPECT_EQ(m.row, c.row) << c.url;
    if (c.ext) {
      ASSERT_NE(m.extension, nullptr) << c.url;
      EXPECT_EQ(m.extension->extension.str(), c.ext) << c.url;
    } else {
      EXPECT_EQ(m.extension, nullptr) << c.url;
    }
    EXPECT_EQ(t.CategoryOfUrl(c.url), c.category) << c.url;
  }
}

TEST(RuleTable, RowZeroIsNeverMatchedAndUserRowsFollowInOrder) {
  DRuleTable t;
  // Row 0 gets an extension that row 1 also holds, and the match still lands on row 1, so row 0 is
  // passed over.
  t.rows[0]->AddExtension("htm");
  // The user row goes after the nine defaults, at index 9.
  auto* user = t.rows.Add(std::make_unique<DCategoryRow>("Eigene", 11));
  user->AddExtension("HTM");  // stored lower-cased
  user->AddExtension("dat");
  EXPECT_EQ(user->extensions[0]->extension.str(), "htm");
  EXPECT_EQ(t.MatchRule("http://h/a.htm").row, 1);  // the earlier row wins
  // Upper-case DAT in the URL still matches the lower-cased stored extension.
  EXPECT_EQ(t.MatchRule("http://h/a.DAT").row, 9);
  EXPECT_EQ(t.CategoryOfUrl("http://h/a.dat"), 11);
}

TEST(RuleTable, SwitchedOffExtensionFiltersForThisTableOnly) {
  DRuleTable mine, other;
  // The name check guards the assumption that index 3 is the image row.
  DCategoryRow& images = *mine.rows[3];
  ASSERT_EQ(images.name.str(), "Grafiken");
  images.extensions[0]->load = false;  // gif
  RuleMatch m = mine.MatchRule("http://h/x/a.gif");
  ASSERT_NE(m.extension, nullptr);
  // The match still reports the extension; its load flag is what marks the file as filtered.
  EXPECT_FALSE(m.extension->load);
  EXPECT_TRUE(mine.MatchRule("http://h/x/a.jpg").extension->load);
  // A second table is built from its own defaults, so the change made in mine does not reach it.
  EXPECT_TRUE(other.MatchRule("http://h/x/a.gif").extension->load);
  // Without a dot before gif there is no extension match at all.
  EXPECT_EQ(mine.MatchRule("http://h/x/agif").extension, nullptr);
}

TEST(RuleTable, UpdateLoadState) {
  DCategoryRow row("r", 11);
  row.loadState = 2;
  row.UpdateLoadState();
  EXPECT_EQ(row.loadState, 2) << "a row without extensions keeps its state";
  row.AddExtension("a");
  row.AddExtension("b");
  row.AddExtension("c");
  const struct {
    bool a, b, c;
    int32_t state;
  } cases[] = {
      {true, true, true, 1}, {false, false, false, 0}, {true, false, true, 2},
      {false, false, true, 2}, {true, true, true, 1},
  };
  // Each case sets all three flags and recomputes: all on gives 1, all off gives 0, and any mix
  // gives 2. The last case shows that the mixed state is not kept once every flag is on again.
  for (const auto& c : cases) {
    row.extensions[0]->load = c.a;
    row.extensions[1]->load = c.b;
    row.extensions[2]->load = c.c;
    row.UpdateLoadState();
    EXPECT_EQ(row.loadState, c.state) << c.a << c.b << c.c;
  }
}

TEST(RuleTable, RoundTrip) {
  DRuleTable t;
  // Row 3's third extension, jpeg, is switched off and the state recomputed, so the saved row
  // carries a mixed state.
  t.rows[3]->extensions[2]->load = false;
  t.rows[3]->UpdateLoadState();
  t.rows[2]->sizeLimitOn = true;
  t.rows[2]->sizeLimit = 1234;
  t.rows[5]->sizeLimit = int64_t(1) << 40;  // clamps to 32 bits in the file
  auto* user = t.rows.Add(std::make_unique<DCategoryRow>("Eigene", 11));
  // A user row whose only extension is stored switched off.
  user->AddExtension("dat", false);
  user->UpdateLoadState();

  DWriter w;
  std::string bytes = w.SaveToMemory(t);
  DRuleTable back;
  // The nine rows that every DRuleTable is constructed with are removed before loading.
  back.rows.Clear();
  DReader r;
  ASSERT_TRUE(r.LoadFromMemory(back, bytes)) << r.ErrorText().str();
  ASSERT_EQ(back.rows.Size(), t.rows.Size());
  for (size_t i = 0; i < t.rows.Size(); ++i) {
    const DCategoryRow& a = *t.rows[i];
    const DCategoryRow& b = *back.rows[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.category, b.category);
    EXPECT_EQ(a.sizeLimitOn, b.sizeLimitOn);
    EXPECT_EQ(a.loadState, b.loadState) << "row " << i;
    // Row 5's size limit is the only field expected to differ after the trip.
    if (i == 5)
      EXPECT_EQ(b.sizeLimit, INT32_MAX);
    else
      EXPECT_EQ(a.sizeLimit, b.sizeLimit);
    ASSERT_EQ(a.extensions.Size(), b.extensions.Size());
    for (size_t k = 0; k < a.extensions.Size(); ++k) {
      EXPECT_EQ(a.extensions[k]->extension, b.extensions[k]->extension);
      EXPECT_EQ(a.extensions[k]->load, b.extensions[k]->load);
    }
  }
}

}  // namespace
