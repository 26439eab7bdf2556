/*
 * Tests MemberEnumeration, which walks an object's exchange() members and returns one PropertyRow
 * per shown member, carrying its kind, name, indent, path, type and value. The test classes mix
 * persist, file-only and UI-only masks, nested, optional and container objects, a class with its
 * own modeMask, and a custom mask 0x40. Names come from a map-backed PropertyInfoSource that
 * remembers no rows.
 */
#include "ui/member_enumeration.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class Names : public PropertyInfoSource {
 public:
  DString Name(int32_t id) const override {
    auto it = names.find(id);
    return it == names.end() ? DString() : DString(it->second);
  }
  // No row is ever remembered, so the rows here cannot depend on stored rows.
  int32_t RememberedRow(int32_t) const override { return -1; }
  void RememberRow(int32_t, int32_t) override {}
  std::map<int32_t, std::string> names;
};

class Inner : public DObject {
 public:
  int32_t classId() const override { return 501; }
  // Returning the flags lets a test mark this object as highlighted and check that its member rows
  // carry the same flags.
  int32_t stateFlags() const override { return flags; }
  void exchange(DExchange& ex) override {
    ex.Int32(a, 1001, kMaskPersist);
    // The file-only string never becomes a row.
    ex.String(secret, 1002, kMaskFileOnly);
  }
  int32_t a = 0;
  DString secret;
  int32_t flags = 0;
};

class Element : public DObject {
 public:
  int32_t classId() const override { return 502; }
  void exchange(DExchange& ex) override { ex.Bool(on, 1003, kMaskPersist); }
  bool on = false;
};

// Takes part in writing and reading only.
class Hidden : public DObject {
 public:
  int32_t classId() const override { return 503; }
  // Returning 3 keeps Hidden and its member out of the rows, both when it is nested in Shown and
  // when it is enumerated directly.
  int32_t modeMask() const override { return 3; }
  void exchange(DExchange& ex) override { ex.Int32(v, 1004, kMaskPersist); }
  int32_t v = 0;
};

class Shown : public DObject {
 public:
  int32_t classId() const override { return 500; }
  // Expected walk: file-only members 1011 and 1013 and the 0x40 member 1016 give no row, while
  // UI-only 1012 and bits 0 and 3 of flags do. The missing optional object gives nothing, and the
  // present one gives an object row with its member indented.
  void exchange(DExchange& ex) override {
    ex.Int32(x, 1010, kMaskPersist);
    ex.String(fileOnly, 1011, kMaskFileOnly);
    ex.Double(uiOnly, 1012, kMaskUiOnly);
    ex.Object(inner, kMaskPersist);
    ex.UInt32(flags, 1013, kMaskFileOnly);
    ex.Bit(0, flags, 1014, kMaskUiOnly);
    ex.Bit(3, flags, 1015, kMaskUiOnly);
    ex.Container(elements, kMaskPersist);
    ex.OptionalObject(missing, 501, kMaskPersist);
    ex.OptionalObject(present, 501, kMaskPersist);
    ex.Object(hidden, kMaskPersist);
    ex.Int32(selectOnly, 1016, 0x40);
    ex.Bool(yes, 1017, kMaskPersist);
  }
  int32_t x = 0;
  DString fileOnly;
  double uiOnly = 0;
  Inner inner;
  uint32_t flags = 0;
  DPtrArray<Element> elements;
  std::unique_ptr<Inner> missing;
  std::unique_ptr<Inner> present = std::make_unique<Inner>();
  Hidden hidden;
  int32_t selectOnly = 0;
  bool yes = false;
};

// Joins step ids with '/' and appends [index] for container elements, for example
// "500/502[1]/1003".
std::string Steps(const ObjectPath& p) {
  std::string out;
  for (size_t i = 0; i < p.Size(); ++i) {
    if (i) out += '/';
    out += std::to_string(p.Step(i).id);
    if (p.Step(i).index >= 0) out += '[' + std::to_string(p.Step(i).index) + ']';
  }
  return out;
}

TEST(MemberEnumeration, RowsOfASmallObjectGraph) {
  Shown shown;
  shown.elements.Add(std::make_unique<Element>());
  shown.elements.Add(std::make_unique<Element>());
  // Only the directly held Inner is highlighted; the optional one keeps flags 0.
  shown.inner.flags = kPropertyHighlightFlag;
  Names names;
  names.names = {{1010, "X"}, {1012, "Zoom"}, {501, "Inner"}, {1001, "A"}, {1014, "Bit0"},
                 {1015, "Bit3"}, {502, "Element"}, {1003, "On"}, {1017, "Yes"}};
  // A ForObject base puts the shown object's class 500 as the first step of every path.
  ObjectPath base = ObjectPath::ForObject(shown);
  std::vector<PropertyRow> rows = MemberEnumeration(base, names).Run(shown);

  struct Want {
    PropertyRowKind kind;
    std::string name;
    int32_t indent;
    std::string path;
    int32_t type;
  } want[] = {
      {PropertyRowKind::kEdit, "X", 0, "500/1010", kTypeInt32},
      {PropertyRowKind::kEdit, "Zoom", 0, "500/1012", kTypeDouble},
      {PropertyRowKind::kObject, "Inner", 0, "500/501", -1},
      {PropertyRowKind::kEdit, "A", 1, "500/501/1001", kTypeInt32},
      {PropertyRowKind::kChoice, "Bit0", 0, "500/1014", kTypeBit0},
      {PropertyRowKind::kChoice, "Bit3", 0, "500/1015", kTypeBit0 + 3},
      {PropertyRowKind::kObject, "Element", 0, "500/502[0]", -1},
      {PropertyRowKind::kChoice, "On", 1, "500/502[0]/1003", kTypeBool},
      {PropertyRowKind::kObject, "Element", 0, "500/502[1]", -1},
      {PropertyRowKind::kChoice, "On", 1, "500/502[1]/1003", kTypeBool},
      {PropertyRowKind::kObject, "Inner", 0, "500/501", -1},
      {PropertyRowKind::kEdit, "A", 1, "500/501/1001", kTypeInt32},
      {PropertyRowKind::kChoice, "Yes", 0, "500/1017", kTypeBool},
  };
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t i = 0; i < rows.size(); ++i) {
    const PropertyRow& r = rows[i];
    EXPECT_EQ(int(r.kind), int(want[i].kind)) << "row " << i;
    EXPECT_EQ(r.name.str(), want[i].name) << "row " << i;
    EXPECT_EQ(r.indent, want[i].indent) << "row " << i;
    EXPECT_EQ(Steps(r.path), want[i].path) << "row " << i;
    EXPECT_EQ(r.type, want[i].type) << "row " << i;
    // index numbers the rows consecutively from 0.
    EXPECT_EQ(r.index, int32_t(i));
  }
  // The start step keeps the shown object; the rows keep the base's start rule.
  EXPECT_EQ(rows[0].path.Step(0).object, &shown);
  EXPECT_EQ(rows[0].path.startRule(), ObjectPath::kRuleObject);
  // Members of a highlighted object carry its flags, other rows do not.
  EXPECT_EQ(rows[2].flags, kPropertyHighlightFlag);
  EXPECT_EQ(rows[3].flags, kPropertyHighlightFlag);
  EXPECT_EQ(rows[0].flags, 0);
}

// Each nested object adds one indent level and one path step; the member after the nesting returns
// to indent 0.
TEST(MemberEnumeration, DeepNestingIndentsOneLevelPerObject) {
  struct Leaf : DObject {
    int32_t classId() const override { return 602; }
    void exchange(DExchange& ex) override { ex.Int32(v, 2001, kMaskPersist); }
    int32_t v = 0;
  };
  struct Mid : DObject {
    int32_t classId() const override { return 601; }
    void exchange(DExchange& ex) override { ex.Object(leaf, kMaskPersist); }
    Leaf leaf;
  };
  struct Top : DObject {
    int32_t classId() const override { return 600; }
    void exchange(DExchange& ex) override {
      ex.Object(mid, kMaskPersist);
      ex.Int32(after, 2002, kMaskPersist);
    }
    Mid mid;
    int32_t after = 0;
  } top;
  Names names;
  ObjectPath base = ObjectPath::GuiState();
  std::vector<PropertyRow> rows = MemberEnumeration(base, names).Run(top);
  ASSERT_EQ(rows.size(), 4u);
  int32_t indents[] = {0, 1, 2, 0};
  // Paths begin with the three steps of the GuiState base, and no step is added for Top's class
  // 600.
  std::string paths[] = {"121/122/236/601", "121/122/236/601/602", "121/122/236/601/602/2001",
                         "121/122/236/2002"};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].indent, indents[i]) << "row " << i;
    EXPECT_EQ(Steps(rows[i].path), paths[i]) << "row " << i;
  }
  EXPECT_TRUE(rows[3].name.IsEmpty());  // no name known
}

// Each value type is turned into text: a negative int, a string as is, 0.25, an unsigned value
// above the int32 range not wrapped, and bytes as lower-case two-digit hex separated by spaces.
TEST(MemberEnumeration, ValueRowsCarryTheTextOfTheirValues) {
  struct Values : DObject {
    int32_t classId() const override { return 610; }
    void exchange(DExchange& ex) override {
      ex.Int32(i, 2101, kMaskPersist);
      ex.String(s, 2102, kMaskPersist);
      ex.Double(d, 2103, kMaskPersist);
      ex.UInt32(u, 2104, kMaskPersist);
      ex.Bytes(b, 2105, kMaskPersist);
    }
    int32_t i = -42;
    DString s = "Seite";
    double d = 0.25;
    uint32_t u = 4000000000u;
    DByteBlock b{0x0a, 0xff};
  } v;
  Names names;
  std::vector<PropertyRow> rows = MemberEnumeration(ObjectPath::ForObject(v), names).Run(v);
  std::vector<std::string> want = {"-42", "Seite", "0.25", "4000000000", "0a ff"};
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].value.str(), want[i]) << "row " << i;
}

TEST(MemberEnumeration, ObjectOutsideTheWalkGivesNoRows) {
  Hidden h;
  Names names;
  // Enumerating a Hidden object directly yields an empty list.
  EXPECT_TRUE(MemberEnumeration(ObjectPath::ForObject(h), names).Run(h).empty());
}

}  // namespace
