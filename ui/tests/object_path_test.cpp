/*
 * Tests ObjectPath: the start rule, match-first flag and step text of each standard start path, as
 * well as equality, deep copying, step storage growth and a round trip through DWriter and
 * DReader.
 */
#include "ui/object_path.h"

#include <gtest/gtest.h>

#include "storage/dreader.h"
#include "storage/dwriter.h"

namespace {

// One standard start path, with the startRule, matchFirstStep and ToText values it is expected to
// give.
struct StartCase {
  const char* what;
  ObjectPath path;
  int32_t rule;
  bool matchFirst;
  const char* steps;
};

TEST(ObjectPathTest, StandardStartPaths) {
  DString dummy;
  // Gives a fixed class id, so the single step of ForObject prints as "1203" and holds a pointer
  // to this object.
  class Obj : public DObject {
   public:
    int32_t classId() const override { return 1203; }
    void exchange(DExchange&) override {}
  } obj;
  const StartCase cases[] = {
      {"application", ObjectPath::Application(), 0, true, "121"},
      {"application info", ObjectPath::AppInfo(), 0, true, "121/122"},
      {"gui state", ObjectPath::GuiState(), 0, true, "121/122/236"},
      {"project", ObjectPath::Project(), 0, true, "121/1024"},
      {"current selection", ObjectPath::CurrentSelection(), 1, false, "0"},
      {"current context", ObjectPath::CurrentContext(), 1, false, "0"},
      {"object", ObjectPath::ForObject(obj), 3, false, "1203"},
      {"empty", ObjectPath(), -1, false, ""},
  };
  for (const StartCase& c : cases) {
    EXPECT_EQ(c.path.startRule(), c.rule) << c.what;
    EXPECT_EQ(c.path.matchFirstStep(), c.matchFirst) << c.what;
    EXPECT_EQ(c.path.ToText(), c.steps) << c.what;
  }
  EXPECT_EQ(ObjectPath::CurrentSelection().rootSelector(), ObjectPath::kRootSelection);
  EXPECT_EQ(ObjectPath::CurrentContext().rootSelector(), ObjectPath::kRootContext);
  EXPECT_EQ(ObjectPath::ForObject(obj).Step(0).object, &obj);
}

TEST(ObjectPathTest, EqualityComparesStartAndSteps) {
  EXPECT_EQ(ObjectPath::AppInfo().With(158), ObjectPath::AppInfo().With(158));
  EXPECT_NE(ObjectPath::AppInfo().With(158), ObjectPath::AppInfo().With(159));
  EXPECT_NE(ObjectPath::CurrentSelection(), ObjectPath::CurrentContext());
  // Index steps with different indexes are unequal, and an id step and a value step with the same
  // number (5) are unequal too, so equality compares the step kind as well as the number.
  EXPECT_NE(ObjectPath::Project().AddIndex(1), ObjectPath::Project().AddIndex(2));
  EXPECT_NE(ObjectPath::Project().With(5), ObjectPath::Project().AddValue(5));
  ObjectPath a = ObjectPath::GuiState();
  // Two relative paths that differ only in their anchor, a path versus nullptr, compare unequal.
  ObjectPath b = ObjectPath::RelativeTo(&a);
  ObjectPath c = ObjectPath::RelativeTo(nullptr);
  EXPECT_NE(b, c);
}

// Changing the copy's last index and appending a step leave the original untouched, and the first
// two steps of the copy still equal Project().
TEST(ObjectPathTest, CopiesAreDeep) {
  ObjectPath a = ObjectPath::Project().AddIndex(3);
  ObjectPath b = a;
  b.Last().index = 4;
  b.Add(147);
  EXPECT_EQ(a.ToText(), "121/1024/[3]");
  EXPECT_EQ(b.ToText(), "121/1024/[4]/147");
  EXPECT_EQ(b.Prefix(2), ObjectPath::Project());
}

// The first Add reserves 8 steps, and the ninth step doubles the capacity to 16.
TEST(ObjectPathTest, StepsGrowFromEightByDoubling) {
  ObjectPath p;
  p.Add(1);
  EXPECT_EQ(p.Capacity(), 8u);
  for (int i = 0; i < 8; ++i) p.Add(i);
  EXPECT_EQ(p.Capacity(), 16u);
}

TEST(ObjectPathTest, RoundTripThroughAContainer) {
  ObjectPath p = ObjectPath::CurrentContext();
  // AddIndex(2, 32) stores both index 2 and id 32, but ToText shows only "[2]". The id is checked
  // separately after loading.
  p.AddIndex(2, 32).Add(159).AddValue(30);
  DWriter writer;
  std::string bytes = writer.SaveToMemory(p);
  ObjectPath q;
  DReader reader;
  ASSERT_TRUE(reader.LoadFromMemory(q, bytes));
  EXPECT_EQ(q, p);
  EXPECT_EQ(q.ToText(), "0/[2]/159/30");
  EXPECT_EQ(q.Step(1).id, 32);
  EXPECT_EQ(q.Last().kind, PathStep::kValue);
  EXPECT_EQ(q.rootSelector(), ObjectPath::kRootContext);
  EXPECT_FALSE(q.matchFirstStep());

  // An absolute GuiState path keeps its match-first flag through the round trip, while the context
  // path above keeps it false.
  ObjectPath abs = ObjectPath::GuiState().With(212);
  ObjectPath r;
  ASSERT_TRUE(DReader().LoadFromMemory(r, DWriter().SaveToMemory(abs)));
  EXPECT_EQ(r, abs);
  EXPECT_TRUE(r.matchFirstStep());
}

}  // namespace
