/*
 * Checks BarLayout against FakeHost, a ToolBarHost that keeps bands as (bar id, style) pairs in
 * host order and logs every delete, button creation and window style change. The tests cover the
 * button-size rule and Rebuild setting or clearing style bit 0x800 from flatButtons. They also
 * cover deep copying and Reset from a default layout, and taking band order and row breaks back
 * from the host. A write, read and write round trip of the default bars from BuildDefaultToolBars
 * closes the set.
 */
#include "ui/bar_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "ui/tool_bar_defaults.h"

namespace {

// Bands in the host's order, with their style bits; records what the layout
// did to it.
class FakeHost : public ToolBarHost {
 public:
  struct Band {
    int32_t barId;
    uint32_t style;
  };
  std::vector<Band> bands;
  // The size MeasureFirstButton returns; the cases below show it is used only with text labels on
  // and a button on the bar.
  ToolSize measured{40, 36};
  std::vector<std::string> log;
  std::vector<ToolSize> buttonSizes;
  // Bits passed to each ApplyToBarWindow call, one entry per bar in call order, so a Rebuild over
  // three bars adds three entries.
  std::vector<uint32_t> setBits, clearedBits;

  int32_t BandCount() override { return int32_t(bands.size()); }
  bool BandInfo(int32_t index, uint32_t& style, int32_t& barId) override {
    // Out-of-range indices answer false instead of reading past the vector.
    if (index < 0 || size_t(index) >= bands.size()) return false;
    style = bands[size_t(index)].style;
    barId = bands[size_t(index)].barId;
    return true;
  }
  // Answers -1 when no band carries the given bar id.
  int32_t BandIndexOf(int32_t barId) override {
    for (size_t i = 0; i < bands.size(); ++i)
      if (bands[i].barId == barId) return int32_t(i);
    return -1;
  }
  // Logs the bar id before erasing, so a test can check both the order of deletes and which bands
  // remain; the index is taken as valid.
  void DeleteBand(int32_t index) override {
    log.push_back("delete " + std::to_string(bands[size_t(index)].barId));
    bands.erase(bands.begin() + index);
  }
  ToolSize MeasureFirstButton(const ToolBar&) override { return measured; }
  void CreateButtons(const ToolBar& bar) override { log.push_back("create " + std::to_string(bar.barId)); }
  void ApplyToBarWindow(const ToolBar&, uint32_t set, uint32_t cleared, ToolSize button,
                        ToolSize image) override {
    setBits.push_back(set);
    clearedBits.push_back(cleared);
    buttonSizes.push_back(button);
    // Every window update in these tests must pass a 16 by 15 image size, whatever the button
    // size.
    EXPECT_EQ(image, (ToolSize{16, 15}));
  }
};

// Bar ids in layout order, for comparing against an expected sequence.
std::vector<int32_t> BarIds(const BarLayout& l) {
  std::vector<int32_t> ids;
  for (const auto& b : l.bars) ids.push_back(b->barId);
  return ids;
}

}  // namespace

TEST(BarLayout, NewLayoutHasFlatButtonsAndPlainSize) {
  BarLayout layout;
  EXPECT_FALSE(layout.built);
  EXPECT_FALSE(layout.textLabels);
  EXPECT_TRUE(layout.flatButtons);
  EXPECT_FALSE(layout.spare);
  ToolBar bar(1);
  bar.AddButton(ObjectPath::AppInfo().Add(158));
  FakeHost host;
  // With labels off the plain 23 by 21 is used, not the host's measured 40 by 36.
  EXPECT_EQ(layout.ButtonSizeFor(bar, host), (ToolSize{23, 21}));
}

// The rule as the cases show it: without text labels, or with no button on the bar, the size is 23
// by 21. With labels and a button, the host's measured 40 by 36 is used, and non-flat buttons add
// one to the height, giving 40 by 37.
TEST(BarLayout, ButtonSizeRuleTable) {
  struct Case {
    bool labels, flat, hasButton;
    ToolSize expected;
  } cases[] = {
      {false, true, true, {23, 21}},  {false, false, true, {23, 21}},
      {true, true, true, {40, 36}},   {true, false, true, {40, 37}},
      {true, true, false, {23, 21}},  {true, false, false, {23, 21}},
  };
  for (const Case& c : cases) {
    BarLayout layout;
    layout.textLabels = c.labels;
    layout.flatButtons = c.flat;
    ToolBar bar(1);
    // Every bar starts with a separator, so the no-button cases show that a separator alone does
    // not count as a button to measure.
    bar.AddSeparator();
    if (c.hasButton) bar.AddButton(ObjectPath::AppInfo().Add(158));
    FakeHost host;
    EXPECT_EQ(layout.ButtonSizeFor(bar, host), c.expected)
        << "labels " << c.labels << " flat " << c.flat << " button " << c.hasButton;
  }
}

TEST(BarLayout, RebuildAppliesFlatStyleAndSetsBuilt) {
  BarLayout layout;
  BuildDefaultToolBars(layout);
  FakeHost host;
  layout.Rebuild(host);
  EXPECT_TRUE(layout.built);
  // Buttons are created bar by bar in layout order, which for the default bars is 59392, 59394,
  // 59393.
  EXPECT_EQ(host.log, (std::vector<std::string>{"create 59392", "create 59394", "create 59393"}));
  EXPECT_EQ(host.setBits, (std::vector<uint32_t>{0x800, 0x800, 0x800}));

  // With flatButtons off, 0x800 moves from the set bits to the cleared bits on the next Rebuild;
  // the vectors are emptied first so only this pass is compared.
  layout.flatButtons = false;
  host.setBits.clear();
  host.clearedBits.clear();
  layout.Rebuild(host);
  EXPECT_EQ(host.setBits, (std::vector<uint32_t>{0, 0, 0}));
  EXPECT_EQ(host.clearedBits, (std::vector<uint32_t>{0x800, 0x800, 0x800}));
}

// CopyFrom replaces the bar already in the target (id 7) instead of appending, and takes all four
// flags including built.
TEST(BarLayout, CopyTakesBarsAndAllFourFlags) {
  BarLayout defaults;
  BuildDefaultToolBars(defaults);
  defaults.textLabels = true;
  defaults.flatButtons = false;
  defaults.spare = true;
  defaults.built = true;
  BarLayout live;
  live.AddBar(std::make_unique<ToolBar>(7));
  live.CopyFrom(defaults);
  EXPECT_EQ(BarIds(live), (std::vector<int32_t>{kBarIdA, kBarIdC, kBarIdB}));
  EXPECT_TRUE(live.textLabels);
  EXPECT_FALSE(live.flatButtons);
  EXPECT_TRUE(live.spare);
  EXPECT_TRUE(live.built);
  // Deep: changing the copy leaves the original alone.
  live.bars[0]->AddSeparator();
  EXPECT_EQ(live.bars[0]->elements.Size(), defaults.bars[0]->elements.Size() + 1);
}

TEST(BarLayout, ResetDeletesEveryLiveBandThenAppliesDefaults) {
  BarLayout defaults;
  BuildDefaultToolBars(defaults);
  BarLayout live;
  live.AddBar(std::make_unique<ToolBar>(5));
  live.AddBar(std::make_unique<ToolBar>(6));
  live.flatButtons = false;
  FakeHost host;
  // Band order is 6, 9, 5, yet the deletes come out 5 then 6, following the live layout's bar
  // order; band 9 matches no live bar and is left alone.
  host.bands = {{6, 0}, {9, 0}, {5, 1}};
  live.Reset(defaults, host);
  EXPECT_EQ(host.log[0], "delete 5");
  EXPECT_EQ(host.log[1], "delete 6");
  ASSERT_EQ(host.bands.size(), 1u);  // the band of an unknown bar stays
  EXPECT_EQ(BarIds(live), (std::vector<int32_t>{kBarIdA, kBarIdC, kBarIdB}));
  // flatButtons comes back from the defaults, and built is true although the defaults were never
  // built, since Reset also rebuilds: the test below sees its three creates.
  EXPECT_TRUE(live.flatButtons);
  EXPECT_TRUE(live.built);
}

TEST(BarLayout, ResetWithoutBandsStillAppliesDefaults) {
  BarLayout defaults;
  BuildDefaultToolBars(defaults);
  BarLayout live;
  FakeHost host;
  live.Reset(defaults, host);
  EXPECT_EQ(BarIds(live), (std::vector<int32_t>{kBarIdA, kBarIdC, kBarIdB}));
  EXPECT_EQ(host.log.size(), 3u);  // only the three creates
}

TEST(BarLayout, TakesBandOrderAndRowBreaksFromTheHost) {
  BarLayout layout;
  for (int32_t id : {1, 2, 3, 4}) layout.AddBar(std::make_unique<ToolBar>(id));
  FakeHost host;
  // A style value of 1 marks a band that starts a new row; after TakeBandOrder the bars follow the
  // host's band order and carry that as newRow.
  host.bands = {{3, 1}, {1, 0}, {4, 1}, {2, 0}};
  layout.TakeBandOrder(host);
  EXPECT_EQ(BarIds(layout), (std::vector<int32_t>{3, 1, 4, 2}));
  std::vector<bool> rows;
  for (const auto& b : layout.bars) rows.push_back(b->newRow);
  EXPECT_EQ(rows, (std::vector<bool>{true, false, true, false}));
}

TEST(BarLayout, LayoutWithMixedElementsReadsBack) {
  BarLayout layout;
  BuildDefaultToolBars(layout);
  layout.textLabels = true;
  layout.spare = true;
  // A hidden middle bar and two non-default flags check that these survive writing and reading.
  layout.bars[1]->visible = false;
  DWriter writer;
  std::string bytes = writer.SaveToMemory(layout);
  BarLayout back;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(back, bytes)) << reader.ErrorText().str();
  ASSERT_EQ(back.bars.Size(), 3u);
  EXPECT_TRUE(back.textLabels);
  EXPECT_TRUE(back.flatButtons);
  EXPECT_TRUE(back.spare);
  EXPECT_FALSE(back.built);  // F0 is never stored
  EXPECT_FALSE(back.bars[1]->visible);
  for (size_t b = 0; b < 3; ++b) {
    const ToolBar& x = *layout.bars[b];
    const ToolBar& y = *back.bars[b];
    EXPECT_EQ(x.barId, y.barId);
    ASSERT_EQ(x.elements.Size(), y.elements.Size()) << "bar " << b;
    for (size_t i = 0; i < x.elements.Size(); ++i) {
      EXPECT_EQ(x.elements[i]->classId(), y.elements[i]->classId()) << "bar " << b << " item " << i;
      if (x.elements[i]->Command()) {
        EXPECT_TRUE(*x.elements[i]->Command() == *y.elements[i]->Command()) << "bar " << b << " item " << i;
        // Read buttons get a registry handle just as built ones do; the cast relies on elements
        // with a command being ToolButtons.
        EXPECT_GE(static_cast<ToolButton*>(y.elements[i])->handle, 0);
      }
    }
  }
  // Writing the read layout again must give the same bytes, so reading loses and reorders nothing
  // that is stored.
  EXPECT_EQ(writer.SaveToMemory(back), bytes);
}

TEST(BarLayout, DefaultToolBarsMatchTheirLists) {
  BarLayout layout;
  BuildDefaultToolBars(layout);
  // Renders each element as '-' for a separator, else 'K ' for a check button or 'B ' otherwise,
  // followed by its command path. Paths that start at the focus show as 'sel/' plus the last id,
  // others as their full text. Every non-separator is taken to have a command.
  auto describe = [](const ToolBar& bar) {
    std::vector<std::string> out;
    for (const auto& e : bar.elements) {
      if (e->IsSeparator()) {
        out.push_back("-");
        continue;
      }
      std::string kind = e->classId() == kClassToolCheckButton ? "K " : "B ";
      const ObjectPath& p = *e->Command();
      out.push_back(kind + (p.startRule() == ObjectPath::kRuleFocus ? "sel/" + std::to_string(p.Last().id)
                                                                    : p.ToText()));
    }
    return out;
  };
  EXPECT_EQ(describe(*layout.bars[0]),
            (std::vector<std::string>{"B 121/122/158", "B 121/122/159", "B 121/122/160", "-",
                                      "B 121/122/236/170/172", "B 121/122/236/170/173",
                                      "B 121/122/236/170/174", "-", "B 121/122/236/170/171",
                                      "B sel/147", "B sel/148", "-", "B 121/122/236/175"}));
  EXPECT_EQ(describe(*layout.bars[1]),
            (std::vector<std::string>{"K 121/122/236/127/30", "K 121/122/236/128/30",
                                      "K 121/122/236/129/30", "-", "K 121/122/236/181/30",
                                      "K 121/122/236/182/30"}));
  EXPECT_EQ(describe(*layout.bars[2]), (std::vector<std::string>{"B 121/1024/167"}));
}
