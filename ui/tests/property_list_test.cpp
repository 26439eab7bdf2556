/*
 * Exercises PropertyList, the scrolling list of member rows for one object, through a fixture that
 * shows a Flat object of n integer members in a pane sized to a whole number of 15-pixel rows.
 * Info is the PropertyInfoSource here: it names rows after member ids and keeps a map of
 * remembered current rows keyed by class id, which the list writes when a row is selected and
 * reads on Show. Most tests are tables of a start state, one input and the expected current row,
 * first visible row or result code. Growing covers Refresh, where an array changes how many rows
 * there are.
 */
#include "ui/property_list.h"

#include "ui/property_choices.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

class Info : public PropertyInfoSource {
 public:
  // Row names are "m" plus the member id, so the third row of a Flat reads "m3002".
  DString Name(int32_t id) const override { return DString("m") + std::to_string(id); }
  // -1 means no row is remembered for this id, and the list then starts at row 0, as the clamping
  // table shows.
  int32_t RememberedRow(int32_t id) const override {
    auto it = rows.find(id);
    return it == rows.end() ? -1 : it->second;
  }
  void RememberRow(int32_t id, int32_t row) override { rows[id] = row; }
  std::map<int32_t, int32_t> rows;
};

// An object with n integer members 3000, 3001, ...
class Flat : public DObject {
 public:
  // All values start at zero; only the number of members matters to these tests.
  Flat(int32_t classId, int n) : id_(classId), values_(n) {}
  int32_t classId() const override { return id_; }
  // Every member goes through Int32 with kMaskPersist, giving one row per element in member-id
  // order.
  void exchange(DExchange& ex) override {
    for (size_t i = 0; i < values_.size(); ++i) ex.Int32(values_[i], 3000 + int32_t(i), kMaskPersist);
  }

 private:
  int32_t id_;
  std::vector<int32_t> values_;
};

// Key codes handed to PropertyList::Key; kHome stands for a key that the list leaves to its
// caller.
constexpr int32_t kUp = 1, kDown = 2, kEnter = 5, kPageUp = 6, kPageDown = 7, kTab = 12, kHome = 8;

struct Fixture {
  Info info;
  PropertyList list{info};
  Flat obj;
  ObjectPath path;
  // The client height is visibleRows * 15, so at the default row height of 15 exactly visibleRows
  // rows fit.
  Fixture(int rows, int32_t visibleRows, int32_t classId = 700) : obj(classId, rows) {
    path = ObjectPath::GuiState().With(classId);
    list.SetClientSize(200, visibleRows * 15);
    list.Show(path, &obj);
  }
};

TEST(PropertyList, ShowBuildsRowsAndStartsAtTheFirst) {
  Fixture f(4, 10);
  ASSERT_EQ(f.list.Count(), 4u);
  // Rows follow member order, so row 2 is member 3002.
  EXPECT_EQ(f.list.Row(2).name.str(), "m3002");
  EXPECT_EQ(f.list.Current(), 0);
  EXPECT_EQ(f.list.FirstVisible(), 0);
}

// SelectRow(25) with 10 rows visible scrolls to first 16, and the line up leaves it at 15. A
// second Show of the same path and object returns false and keeps the row storage, the current row
// and the scroll position.
TEST(PropertyList, ShowingTheSamePathAgainKeepsEverything) {
  Fixture f(30, 10);
  f.list.SelectRow(25);
  f.list.Scroll(PropertyScroll::kLineUp);
  const PropertyRow* before = &f.list.Row(0);
  int32_t first = f.list.FirstVisible();
  EXPECT_FALSE(f.list.Show(f.path, &f.obj));
  EXPECT_EQ(&f.list.Row(0), before);
  EXPECT_EQ(f.list.Current(), 25);
  EXPECT_EQ(f.list.FirstVisible(), first);
}

TEST(PropertyList, ShowingAKindShownBeforeSelectsTheRowCurrentThen) {
  Fixture f(30, 10);
  f.list.SelectRow(17);
  EXPECT_EQ(f.info.RememberedRow(700), 17);
  Flat other(701, 3);
  EXPECT_TRUE(f.list.Show(ObjectPath::GuiState().With(701), &other));
  EXPECT_EQ(f.list.Current(), 0);
  EXPECT_EQ(f.list.FirstVisible(), 0);
  // Selecting row 17 stores it for class 700 at once. A class-700 object shown again under a
  // different path gets row 17 back, placed on the last line of the ten-row view: first = 17 - 10
  // + 1 = 8.
  Flat again(700, 30);
  f.list.Show(ObjectPath::GuiState().With(5).With(700), &again);
  EXPECT_EQ(f.list.Current(), 17);
  EXPECT_EQ(f.list.FirstVisible(), 8);  // the remembered row is scrolled into view
}

// A remembered row past the end becomes the last row (9 with 5 rows gives 4), -1 becomes 0, and
// with no rows the current row is -1 whatever was remembered.
TEST(PropertyList, RememberedRowIsClampedToTheRows) {
  struct Case {
    int32_t remembered, rows, current;
  } cases[] = {{-1, 5, 0}, {2, 5, 2}, {9, 5, 4}, {3, 0, -1}};
  for (const Case& c : cases) {
    Info info;
    info.rows[710] = c.remembered;
    PropertyList list(info);
    list.SetClientSize(100, 150);
    Flat obj(710, c.rows);
    list.Show(ObjectPath::ForObject(obj), &obj);
    EXPECT_EQ(list.Current(), c.current) << "remembered " << c.remembered << " rows " << c.rows;
  }
}

// Show with a null object returns true and leaves no rows; keys and clicks still get the
// empty-list answers, and SelectRow(0) reports false.
TEST(PropertyList, PathThatDoesNotResolveGivesAnEmptyList) {
  Fixture f(5, 10);
  EXPECT_TRUE(f.list.Show(ObjectPath::GuiState().With(999), nullptr));
  EXPECT_EQ(f.list.Count(), 0u);
  EXPECT_EQ(f.list.Current(), -1);
  EXPECT_FALSE(f.list.SelectRow(0));
  EXPECT_EQ(f.list.Key(kDown), PropertyKeyResult::kHandled);
  EXPECT_EQ(f.list.Click(0), PropertyClickResult::kFocusList);
}

// Paging by key moves one row less than the visible count (0 to 9 and 20 to 11 with 10 visible),
// at least one row, and clamps at both ends. Enter and Tab leave the current row and return focus
// requests; kHome is not handled.
TEST(PropertyList, KeyboardTable) {
  struct Case {
    int rows;
    int32_t visible;
    int32_t from;
    int32_t key;
    int32_t to;
    PropertyKeyResult result;
  } cases[] = {
      {3, 10, 0, kPageDown, 2, PropertyKeyResult::kHandled},  // clamped to the last row
      {3, 10, 2, kPageUp, 0, PropertyKeyResult::kHandled},
      {30, 10, 0, kPageDown, 9, PropertyKeyResult::kHandled},
      {30, 10, 20, kPageUp, 11, PropertyKeyResult::kHandled},
      {30, 1, 5, kPageDown, 6, PropertyKeyResult::kHandled},  // a page is at least one row
      {3, 10, 0, kUp, 0, PropertyKeyResult::kHandled},        // stays on the first row
      {3, 10, 2, kDown, 2, PropertyKeyResult::kHandled},
      {3, 10, 1, kDown, 2, PropertyKeyResult::kHandled},
      {3, 10, 1, kUp, 0, PropertyKeyResult::kHandled},
      {3, 10, 1, kEnter, 1, PropertyKeyResult::kFocusList},
      {3, 10, 1, kTab, 1, PropertyKeyResult::kFocusNextWindow},
      {3, 10, 1, kHome, 1, PropertyKeyResult::kNotHandled},
  };
  for (const Case& c : cases) {
    Fixture f(c.rows, c.visible);
    f.list.SelectRow(c.from);
    PropertyKeyResult r = f.list.Key(c.key);
    EXPECT_EQ(f.list.Current(), c.to) << "rows " << c.rows << " visible " << c.visible << " from "
                                       << c.from << " key " << c.key;
    EXPECT_EQ(int(r), int(c.result)) << "key " << c.key;
  }
}

// commitEdit runs before every attempt to leave the current row, and a false result blocks it:
// SelectRow returns false, kDown and kEnter are swallowed as kHandled, and the click on row 2
// comes back kRefused. The five calls are the two SelectRow calls, both keys and the click.
TEST(PropertyList, SelectionWaitsForAPendingEdit) {
  Fixture f(5, 10);
  bool accept = false;
  int commits = 0;
  f.list.commitEdit = [&] {
    ++commits;
    return accept;
  };
  EXPECT_FALSE(f.list.SelectRow(3));
  EXPECT_EQ(f.list.Current(), 0);
  EXPECT_EQ(f.list.Key(kDown), PropertyKeyResult::kHandled);
  EXPECT_EQ(f.list.Current(), 0);
  EXPECT_EQ(f.list.Key(kEnter), PropertyKeyResult::kHandled);  // the list does not take the focus
  EXPECT_EQ(f.list.Click(30), PropertyClickResult::kRefused);
  EXPECT_EQ(f.list.Current(), 0);
  accept = true;
  EXPECT_TRUE(f.list.SelectRow(3));
  EXPECT_EQ(f.list.Current(), 3);
  EXPECT_EQ(commits, 5);
}

// With 30 rows and 10 visible the first visible row ranges from 0 to 20, so moves past either end
// clamp: kThumbTrack to 25 ends at 20 and kThumbPosition -4 ends at 0. Scroll paging moves a full
// ten rows, unlike key paging. The return value is the pixel shift of the contents, (from - to) *
// 15, so one line down gives -15. Five rows fit in the view, so nothing scrolls.
TEST(PropertyList, ScrollingTable) {
  struct Case {
    int rows;
    int32_t from;
    PropertyScroll code;
    int32_t position;
    int32_t to;
  } cases[] = {
      {30, 0, PropertyScroll::kLineDown, 0, 1},       {30, 0, PropertyScroll::kLineUp, 0, 0},
      {30, 0, PropertyScroll::kPageDown, 0, 10},      {30, 15, PropertyScroll::kPageUp, 0, 5},
      {30, 15, PropertyScroll::kPageDown, 0, 20},     {30, 5, PropertyScroll::kBottom, 0, 20},
      {30, 5, PropertyScroll::kTop, 0, 0},            {30, 0, PropertyScroll::kThumbTrack, 25, 20},
      {30, 0, PropertyScroll::kThumbPosition, 7, 7},  {30, 3, PropertyScroll::kThumbPosition, -4, 0},
      {30, 20, PropertyScroll::kLineDown, 0, 20},     {5, 0, PropertyScroll::kBottom, 0, 0},
      {5, 0, PropertyScroll::kLineDown, 0, 0},        {0, 0, PropertyScroll::kPageDown, 0, 0},
  };
  for (const Case& c : cases) {
    Fixture f(c.rows, 10);
    // Sets the starting position; the assert catches a start that was clamped.
    f.list.Scroll(PropertyScroll::kThumbPosition, c.from);
    ASSERT_EQ(f.list.FirstVisible(), c.from);
    int32_t delta = f.list.Scroll(c.code, c.position);
    EXPECT_EQ(f.list.FirstVisible(), c.to) << "rows " << c.rows << " from " << c.from << " code "
                                           << int(c.code) << " position " << c.position;
    EXPECT_EQ(delta, (c.from - c.to) * 15);
  }
}

// A row below the view scrolls just far enough to sit on the last visible line (25 gives first
// 16). A row already in view, such as 20, leaves the view alone, and a row above it becomes the
// first line.
TEST(PropertyList, MakingTheCurrentRowVisible) {
  Fixture f(40, 10);
  f.list.SelectRow(25);
  EXPECT_EQ(f.list.FirstVisible(), 16);
  f.list.SelectRow(20);
  EXPECT_EQ(f.list.FirstVisible(), 16);
  f.list.SelectRow(3);
  EXPECT_EQ(f.list.FirstVisible(), 3);
  // A key the list does not handle brings the current row back into view.
  f.list.Scroll(PropertyScroll::kBottom);
  EXPECT_EQ(f.list.Key(kHome), PropertyKeyResult::kNotHandled);
  EXPECT_EQ(f.list.FirstVisible(), 3);
}

// At the bottom first is 30 - 10 = 20; with 25 rows visible the largest valid first is 30 - 25 =
// 5, so the resize clamps it.
TEST(PropertyList, GrowingTheWindowPullsTheScrollPositionBack) {
  Fixture f(30, 10);
  f.list.Scroll(PropertyScroll::kBottom);
  EXPECT_EQ(f.list.FirstVisible(), 20);
  f.list.SetClientSize(200, 25 * 15);
  EXPECT_EQ(f.list.FirstVisible(), 5);
}

// The clicked row is first + y / 15, so y 44 hits row 2 and y 16 from first 2 hits row 3. A y
// whose row lies past the five rows returns kFocusList and keeps the current row at 4, which each
// case selects before scrolling.
TEST(PropertyList, ClicksSelectByHeight) {
  struct Case {
    int32_t first;
    int32_t y;
    PropertyClickResult result;
    int32_t current;
  } cases[] = {
      {0, 0, PropertyClickResult::kRowSelected, 0},   {0, 14, PropertyClickResult::kRowSelected, 0},
      {0, 15, PropertyClickResult::kRowSelected, 1},  {0, 44, PropertyClickResult::kRowSelected, 2},
      {2, 16, PropertyClickResult::kRowSelected, 3},  {0, 75, PropertyClickResult::kFocusList, 4},
      {0, 149, PropertyClickResult::kFocusList, 4},
  };
  for (const Case& c : cases) {
    Fixture f(5, 3);
    f.list.SelectRow(4);
    f.list.Scroll(PropertyScroll::kThumbPosition, c.first);
    EXPECT_EQ(int(f.list.Click(c.y)), int(c.result)) << "first " << c.first << " y " << c.y;
    EXPECT_EQ(f.list.Current(), c.current) << "first " << c.first << " y " << c.y;
  }
}

// Row height is 15 * rowScale truncated, at least 1: 1.5 gives 22, 1.99 gives 29 and 0 gives 1.
// The name column is 100 * nameScale, and the visible rows are 150 / row height, such as 150 / 22
// = 6.
TEST(PropertyList, ScaleFactorsSetRowHeightAndNameColumn) {
  struct Case {
    double rowScale, nameScale;
    int32_t rowHeight, nameWidth, visible;
  } cases[] = {{1.0, 1.0, 15, 100, 10}, {1.5, 1.25, 22, 125, 6}, {1.99, 0.5, 29, 50, 5}, {0.0, 0.0, 1, 0, 150}};
  for (const Case& c : cases) {
    Info info;
    PropertyList list(info);
    list.SetScale(c.rowScale, c.nameScale);
    list.SetClientSize(300, 150);
    EXPECT_EQ(list.RowHeight(), c.rowHeight) << "scale " << c.rowScale;
    EXPECT_EQ(list.NameWidth(), c.nameWidth) << "scale " << c.nameScale;
    EXPECT_EQ(list.VisibleRows(), c.visible) << "scale " << c.rowScale;
  }
}

// The editor rectangle of row 2 runs from the name column (100) to the client width (200), and
// from 2 * 15 = 30 to one pixel short of the next row. RowTop counts from the first visible row.
// An empty fill is needed only when the rows stop short of the bottom of the pane, as with 3 rows
// in a 10-row view.
TEST(PropertyList, PaintingGeometryAndColours) {
  Fixture f(20, 10);
  f.list.SelectRow(2);
  EXPECT_EQ(f.list.EditorRect(2), (PaneRect{100, 30, 200, 44}));
  f.list.Scroll(PropertyScroll::kThumbPosition, 1);
  EXPECT_EQ(f.list.RowTop(2), 15);
  EXPECT_FALSE(f.list.NeedsEmptyFill());
  f.list.Scroll(PropertyScroll::kBottom);
  EXPECT_FALSE(f.list.NeedsEmptyFill());
  Fixture few(3, 10);
  EXPECT_TRUE(few.list.NeedsEmptyFill());

  // kFocusedCurrent needs both the list focus and the pane being current; either one alone gives
  // kCurrent, and other rows stay normal.
  struct Case {
    int32_t row;
    bool focus, paneCurrent;
    PropertyRowColour colour;
  } cases[] = {{2, true, true, PropertyRowColour::kFocusedCurrent},
               {2, true, false, PropertyRowColour::kCurrent},
               {2, false, true, PropertyRowColour::kCurrent},
               {3, true, true, PropertyRowColour::kNormal}};
  for (const Case& c : cases)
    EXPECT_EQ(int(f.list.ColourOf(c.row, c.focus, c.paneCurrent)), int(c.colour))
        << "row " << c.row << " focus " << c.focus << " pane " << c.paneCurrent;
}

// An integer member, then one object row per element of an array.
class Growing : public DObject {
 public:
  // Each item adds an object row and a row for its member 3101, so one item gives 3 rows and three
  // items give 7.
  struct Item : DObject {
    int32_t classId() const override { return 721; }
    void exchange(DExchange& ex) override { ex.Int32(v, 3101, kMaskPersist); }
    int32_t v = 0;
  };
  int32_t classId() const override { return 720; }
  void exchange(DExchange& ex) override {
    ex.Int32(count, 3100, kMaskPersist);
    // The row count depends on items.size(), so removing elements changes the layout that Refresh
    // compares.
    ex.Container(items, kMaskPersist);
  }
  int32_t count = 1;
  DPtrArray<Item> items;
};

// Refresh returns false when the row layout matches. It keeps the same row storage and the current
// row, and reads the values from the object again.
TEST(PropertyList, RefreshReadsValuesAgainAndKeepsTheRows) {
  Info info;
  PropertyList list(info);
  list.SetClientSize(200, 150);
  Growing g;
  g.items.Add(std::make_unique<Growing::Item>());
  list.Show(ObjectPath::ForObject(g), &g);
  ASSERT_EQ(list.Count(), 3u);
  list.SelectRow(2);
  const PropertyRow* before = &list.Row(0);
  g.count = 7;
  g.items[0]->v = 9;
  EXPECT_FALSE(list.Refresh(&g));
  EXPECT_EQ(&list.Row(0), before);
  EXPECT_EQ(list.Row(0).value.str(), "7");
  EXPECT_EQ(list.Row(2).value.str(), "9");
  EXPECT_EQ(list.Current(), 2);
}

// Removing two of the three items takes the rows from 7 to 3, so Refresh rebuilds them and returns
// true, and current row 6 is clamped to the last row, 2. A null object empties the list and sets
// the current row to -1.
TEST(PropertyList, RefreshAfterTheArrayChangedMakesTheRowsAgain) {
  Info info;
  PropertyList list(info);
  list.SetClientSize(200, 150);
  Growing g;
  for (int i = 0; i < 3; ++i) g.items.Add(std::make_unique<Growing::Item>());
  list.Show(ObjectPath::ForObject(g), &g);
  ASSERT_EQ(list.Count(), 7u);
  list.SelectRow(6);
  g.items.Remove(2);
  g.items.Remove(1);
  EXPECT_TRUE(list.Refresh(&g));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Current(), 2);  // kept within the rows
  EXPECT_TRUE(list.Refresh(nullptr));
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.Current(), -1);
}

// The choice with value true comes first and takes message 1; the false one takes message 0.
TEST(PropertyList, YesNoChoices) {
  DMessageTable messages;
  messages.Set(0, "Nein");
  messages.Set(1, "Ja");
  std::vector<PropertyChoice> c = YesNoChoices(messages);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_TRUE(c[0].value);
  EXPECT_EQ(c[0].text.str(), "Ja");
  EXPECT_FALSE(c[1].value);
  EXPECT_EQ(c[1].text.str(), "Nein");
}

// Only the exact lowercase word gives text; a capitalised or padded word gives none.
TEST(PropertyList, TriggerWordInAnEditField) {
  EXPECT_EQ(PropertyList::EditTrigger("qeltz").value_or("").str(), "Oct 31 2001");
  EXPECT_FALSE(PropertyList::EditTrigger("Qeltz").has_value());
  EXPECT_FALSE(PropertyList::EditTrigger("qeltz ").has_value());
}

}  // namespace
