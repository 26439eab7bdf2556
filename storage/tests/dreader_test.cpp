/*
 * Tests DReader against files written by DWriter and against hand-built byte layouts. The cases
 * cover round trips of every value type, the header, lookups by id and class through the rotating
 * cursor, containers and optional members, the after-load hooks, and the exact text of each format
 * error. The failure tests require three things: a rejected file leaves the target exactly as it
 * was, nesting past DReader::kMaxDepth is refused, and repeated lookups stay within an amount of
 * work bounded by the input size.
 */
#include "storage/dreader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <thread>

#include "base/message_table.h"
#include "storage/dwriter.h"
#include "storage/tests/test_objects.h"

using namespace testobj;
namespace fs = std::filesystem;

namespace {

// Every format error text ends with this line after its own message, so the tests compare either
// c.error plus kSuffix or only the tail. The open failure is compared without it.
const char kSuffix[] = "Fehlerhaftes Dateiformat\n";

// Writes root with DWriter into a byte string, which the tests then load from memory.
std::string Save(DObject& root) { return DWriter().SaveToMemory(root); }

// Leaf members in a file with the given entries after "00 07 <count>".
std::string LeafFile(int count, std::initializer_list<int> entries) {
  return PlainHeader() + Bytes({0x00, 0x07, count}) + Bytes(entries);
}

// The size check comes first, so compare never gets an offset beyond the string.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The values sit at the ends of their ranges, such as -128, 255 and 65535, and the string mixes
// non-ASCII letters, a tab and quotes. A round trip therefore shows any truncation or sign error
// in a type code.
AllTypes FullAllTypes() {
  AllTypes t;
  t.str = DString("Grüße\tund \"mehr\"");
  t.bytes = {0, 1, 0x7F, 0x80, 0xFF};
  t.flag = true;
  t.i8 = -128;
  t.i16 = -12345;
  t.i32 = INT32_MIN + 1;
  t.u8 = 255;
  t.u16 = 65535;
  t.u32 = 0xDEADBEEF;
  t.f = 3.25f;
  t.d = -1.0 / 3.0;
  t.number = 123456;
  t.time = 1700000000;
  t.flags = 0x80000005;
  return t;
}

}  // namespace

TEST(DReaderTest, RoundTripOfEveryTypeCode) {
  AllTypes in = FullAllTypes();
  AllTypes out;
  DReader r;
  ASSERT_TRUE(r.LoadFromMemory(out, Save(in))) << r.ErrorText().str();
  EXPECT_TRUE(out == in);
  EXPECT_EQ(out.str, in.str);
  EXPECT_EQ(out.d, in.d);
  EXPECT_TRUE(r.ErrorText().IsEmpty());

  // Extreme floating values survive bit for bit.
  in.d = std::nextafter(0.0, 1.0);
  // -0.0f equals 0.0f under ==, so only signbit proves that the sign bit came back; the smallest
  // subnormal double checks the low end.
  in.f = -0.0f;
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  EXPECT_EQ(out.d, in.d);
  EXPECT_TRUE(std::signbit(out.f));
}

TEST(DReaderTest, ReadsTheDocumentedExample) {
  Leaf leaf;
  ASSERT_TRUE(DReader().LoadFromMemory(
      leaf, LeafFile(2, {0x84, 0x07, 0x05, 0x04, 0x05, 0, 0, 0, 0x84, 0x6C, 0x00, 0x02, 0x61, 0x62})));
  EXPECT_EQ(leaf.n, 5);
  EXPECT_EQ(leaf.s, "ab");
  // Length is one more than the visible characters: "ab" gives 3, and the empty string in the next
  // test gives 1.
  EXPECT_EQ(leaf.s.Length(), 3u);
}

TEST(DReaderTest, EmptyStringReadsBackEmpty) {
  Leaf in;
  Leaf out;
  // out starts as "old", so the empty stored string must overwrite it rather than be skipped.
  out.s = DString("old");
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  EXPECT_TRUE(out.s.IsEmpty());
  EXPECT_EQ(out.s.Length(), 1u);
}

// The header is split into words at spaces and at most four are kept; a shorter header keeps what
// it has. The Bytes cases yield no words at all. In every case the same root must follow and load
// with n 9.
TEST(DReaderTest, HeaderRules) {
  std::string root = Bytes({0x00, 0x07, 0x01, 0x84, 0x07, 0x05, 0x04, 0x09, 0, 0, 0});
  struct Case {
    std::string header;
    std::vector<std::string> words;
  } cases[] = {
      {PlainHeader(), {"Object", "1.0", "HDM", "1.0"}},
      {std::string("Orvalis 1.10 HDM 1.0") + '\0', {"Orvalis", "1.10", "HDM", "1.0"}},
      {std::string("Other 99.99 HDM 7.3 and more words") + '\0', {"Other", "99.99", "HDM", "7.3"}},
      {std::string("x") + '\0', {"x"}},
      {Bytes({0, 0, 0x55}), {}},   // no header: three bytes skipped
      {Bytes({0, 0, 0}), {}},
  };
  for (const Case& c : cases) {
    Leaf leaf;
    DReader r;
    ASSERT_TRUE(r.LoadFromMemory(leaf, c.header + root)) << Hex(c.header) << ": " << r.ErrorText().str();
    EXPECT_EQ(leaf.n, 9) << Hex(c.header);
    std::vector<std::string> words;
    for (const DString& w : r.HeaderWords()) words.push_back(w.str());
    EXPECT_EQ(words, c.words) << Hex(c.header);
  }
}

TEST(DReaderTest, RepeatedIdsAreReadInFileOrder) {
  auto in = SampleHolder();
  Holder out;
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(*in)));
  EXPECT_EQ(out.first.v, 1);
  EXPECT_EQ(out.second.v, 2);
  EXPECT_EQ(Describe(out), Describe(*in));

  // Two atoms with one id go to two reads of that id in order.
  struct Twice : DObject {
    int32_t x = 0, y = 0;
    int32_t classId() const override { return 7; }
    // Both members use id 1031. The first read takes the first atom and moves the cursor past it,
    // so the second read reaches the second atom, giving x 1 and y 2.
    void exchange(DExchange& ex) override {
      ex.Int32(x, 1031, kMaskPersist);
      ex.Int32(y, 1031, kMaskPersist);
    }
  } t;
  ASSERT_TRUE(DReader().LoadFromMemory(
      t, LeafFile(2, {0x84, 0x07, 0x05, 0x04, 1, 0, 0, 0, 0x84, 0x07, 0x05, 0x04, 2, 0, 0, 0})));
  EXPECT_EQ(t.x, 1);
  EXPECT_EQ(t.y, 2);
}

TEST(DReaderTest, MembersInAnotherOrderAndUnknownIdsAreFound) {
  // String first, an unknown atom between, the number last.
  Leaf leaf;
  // The lookup for n starts at the cursor, passes the string and the unknown atom, and still finds
  // its entry; an unknown id is simply stepped over.
  ASSERT_TRUE(DReader().LoadFromMemory(
      leaf, LeafFile(3, {0x84, 0x6C, 0x00, 0x01, 0x7A, 0x80, 0x09, 0x06, 0x01, 0x01, 0x84, 0x07,
                         0x05, 0x04, 0x08, 0, 0, 0})));
  EXPECT_EQ(leaf.n, 8);
  EXPECT_EQ(leaf.s, "z");
}

TEST(DReaderTest, TypeMismatchLeavesTheMemberUnchanged) {
  // Member 1031 stored as unsigned 32-bit (code 8) instead of code 5.
  std::string file = LeafFile(1, {0x84, 0x07, 0x08, 0x04, 0x05, 0, 0, 0});
  Leaf leaf;
  leaf.n = -7;
  // A stored code that differs from the member's type still loads without error; only this member
  // is left as it was.
  ASSERT_TRUE(DReader().LoadFromMemory(leaf, file));
  EXPECT_EQ(leaf.n, -7);

  // The member-level operation reports the stored code.
  struct Probe : DObject {
    int result = -1, stored = -1;
    int32_t value = 11;
    int32_t classId() const override { return 7; }
    void exchange(DExchange& ex) override {
      // ReadAtom reports kLookupFound and puts the stored code in its last argument, but leaves
      // value unwritten on a type mismatch.
      if (auto* r = dynamic_cast<DReader*>(&ex)) result = r->ReadAtom(1031, kTypeInt32, &value, &stored);
    }
  } probe;
  ASSERT_TRUE(DReader().LoadFromMemory(probe, file));
  EXPECT_EQ(probe.result, kLookupFound);
  EXPECT_EQ(probe.stored, kTypeUInt32);
  EXPECT_EQ(probe.value, 11);
}

TEST(DReaderTest, LookupResultCodes) {
  // Entries: atom 1031, null entry 20, object 21, container.
  std::string file = LeafFile(4, {0x84, 0x07, 0x05, 0x04, 1, 0, 0, 0, 0xC0, 0x14, 0x00, 0x15, 0x00,
                                  0xFF, 0xFF, 0x00});
  struct Probe : DObject {
    std::vector<int> results;
    int32_t classId() const override { return 7; }
    void exchange(DExchange& ex) override {
      auto* r = dynamic_cast<DReader*>(&ex);
      if (!r) return;
      int32_t v = 0;
      Child c;
      results.push_back(r->ReadAtom(1031, kTypeInt32, &v));  // 0
      results.push_back(r->ReadAtom(999, kTypeInt32, &v));   // 2
      results.push_back(r->ReadAtom(21, kTypeInt32, &v));    // 1: an object entry
      results.push_back(r->TestObjectEntry(20));             // 3: a null entry
      results.push_back(r->TestObjectEntry(21));             // 0
      results.push_back(r->TestObjectEntry(1031));           // 1: an atom
      results.push_back(r->ReadObjectMember(c));             // 3: class 20 is null
      results.push_back(r->ReadObjectMemberById(c, 21));     // 0
      results.push_back(r->TestObjectEntry(5));              // 2
    }
  } probe;
  ASSERT_TRUE(DReader().LoadFromMemory(probe, file));
  // The expected numbers are the lookup codes as plain ints (0 found, 1 other kind, 2 missing, 3
  // null), in the order the probe made its calls.
  EXPECT_EQ(probe.results, (std::vector<int>{0, 2, 1, 3, 0, 1, 3, 0, 2}));

  struct EmptyProbe : DObject {
    int result = -1;
    int32_t classId() const override { return 7; }
    void exchange(DExchange& ex) override {
      int32_t v = 0;
      if (auto* r = dynamic_cast<DReader*>(&ex)) result = r->ReadAtom(1031, kTypeInt32, &v);
    }
  } empty;
  // With no entries at all, any atom lookup reports missing.
  ASSERT_TRUE(DReader().LoadFromMemory(empty, LeafFile(0, {})));
  EXPECT_EQ(empty.result, kLookupMissing);
}

TEST(DReaderTest, ContainerResizesToTheStoredCount) {
  auto in = SampleHolder();  // three elements
  Holder out;
  // The five old elements must be cut down to the three stored ones; their values show which
  // elements were overwritten.
  for (int i = 0; i < 5; ++i) out.list.Add(std::make_unique<Child>())->v = 100 + i;
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(*in)));
  ASSERT_EQ(out.list.Size(), 3u);
  EXPECT_EQ(out.list[0]->v, 10);
  EXPECT_EQ(out.list[2]->v, 12);

  // Growing: new elements are made; an element stored with another class id
  // keeps its default state.
  in->list.Slot(1) = std::make_unique<OtherChild>();
  in->list[1]->v = 55;
  Holder grown;
  grown.list.Add(std::make_unique<Child>())->v = -1;
  ASSERT_TRUE(DReader().LoadFromMemory(grown, Save(*in)));
  ASSERT_EQ(grown.list.Size(), 3u);
  EXPECT_EQ(grown.list[0]->v, 10);
  // The element stored as OtherChild is not read into the Child made for it, so its v keeps the
  // default 0 while its neighbours load.
  EXPECT_EQ(grown.list[1]->v, 0);
  EXPECT_EQ(grown.list[2]->v, 12);

  // An empty container empties the array.
  in->list.Clear();
  ASSERT_TRUE(DReader().LoadFromMemory(grown, Save(*in)));
  // grown still holds its earlier load, so this shows that an empty stored container clears
  // existing elements.
  EXPECT_EQ(grown.list.Size(), 0u);
}

namespace {

// An optional member and no other member of its class.
struct OptHolder : DObject {
  int32_t a = 0;
  std::unique_ptr<Child> opt;
  int32_t classId() const override { return 32; }
  // a is exchanged under two ids, so in exchange order atom entries come both before and after the
  // optional member.
  void exchange(DExchange& ex) override {
    ex.Int32(a, 200, kMaskPersist);
    ex.OptionalObject<Child>(opt, 20, kMaskPersist);
    ex.Int32(a, 202, kMaskPersist);
  }
};

}  // namespace

TEST(DReaderTest, OptionalObjectMembers) {
  struct Case {
    const char* what;
    int stored;   // -1 null, else class id of the stored object
    int present;  // -1 null, else class id of the member before the load
    const char* expect;
  } cases[] = {
      {"null stays null", -1, -1, "null"},
      {"stored object is made and read", 20, -1, "20:99"},
      {"existing object is read in place", 20, 20, "20:99"},
      {"a null entry leaves an existing object", -1, 20, "20:5"},
      {"another class is not stored", 22, -1, "null"},
      {"another class is not stored, existing kept", 22, 20, "20:5"},
  };
  // The writer gets a Child or an OtherChild in in.opt, depending on the case. before records
  // out.opt so the test can check that an existing object is read in place, not replaced.
  for (const Case& c : cases) {
    OptHolder in;
    if (c.stored == 20) in.opt = std::make_unique<Child>();
    if (c.stored == 22) in.opt = std::make_unique<OtherChild>();
    if (in.opt) in.opt->v = 99;
    OptHolder out;
    if (c.present == 20) {
      out.opt = std::make_unique<Child>();
      out.opt->v = 5;
    }
    Child* before = out.opt.get();
    ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in))) << c.what;
    // Printed as class id and v, for example "20:99" when the stored Child with v 99 was made or
    // read.
    std::string got = out.opt ? std::to_string(out.opt->classId()) + ":" + std::to_string(out.opt->v) : "null";
    EXPECT_EQ(got, c.expect) << c.what;
    if (before) {
      EXPECT_EQ(out.opt.get(), before) << c.what;
    }
  }
}

TEST(DReaderTest, AbsentOptionalMemberTakesTheNextEntryOfItsClass) {
  // Members are told apart by order only: with the optional member not
  // stored, its lookup goes round to the entry of "first".
  Holder in;
  in.first.v = 1;
  in.second.v = 2;
  // The OtherChild is not stored, so the lookup for opt goes on to the entry written for first,
  // whose v is 1.
  in.opt = std::make_unique<OtherChild>();
  Holder out;
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  ASSERT_TRUE(out.opt);
  EXPECT_EQ(out.opt->v, 1);
}

TEST(DReaderTest, NullOptionalMemberDoesNotHideTheNextOne) {
  struct Pair : DObject {
    std::unique_ptr<Child> x, y;
    int32_t classId() const override { return 33; }
    void exchange(DExchange& ex) override {
      ex.OptionalObject<Child>(x, 20, kMaskPersist);
      ex.OptionalObject<Child>(y, 20, kMaskPersist);
    }
  } in, out;
  in.y = std::make_unique<Child>();
  in.y->v = 8;
  // x is null in the file, and its lookup must not take the entry that belongs to y. So x stays
  // null and y gets 8.
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  EXPECT_FALSE(out.x);
  ASSERT_TRUE(out.y);
  EXPECT_EQ(out.y->v, 8);
}

TEST(DReaderTest, OptionalObjectUsesTheFactory) {
  struct Factory : DObject {
    std::unique_ptr<Child> p;
    std::vector<int32_t> asked;
    int32_t classId() const override { return 31; }
    void exchange(DExchange& ex) override {
      ex.OptionalObject<Child>(p, 20, kMaskPersist, [this](int32_t id) -> std::unique_ptr<Child> {
        asked.push_back(id);
        auto c = std::make_unique<Child>();
        c->tag = "made";
        return c;
      });
    }
  } in, out;
  in.p = std::make_unique<Child>();
  in.p->v = 4;
  // The factory is asked once, with class id 20, and the object it made is then filled from the
  // file: tag stays "made" and v becomes 4.
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  ASSERT_TRUE(out.p);
  EXPECT_EQ(out.p->tag, "made");
  EXPECT_EQ(out.p->v, 4);
  EXPECT_EQ(out.asked, std::vector<int32_t>{20});
}

TEST(DReaderTest, ExplicitIdObjectRoundTrip) {
  struct ById : DObject {
    Child c;
    bool found = false;
    int32_t classId() const override { return 61; }
    void exchange(DExchange& ex) override {
      bool f = ex.ObjectById(c, 777, kMaskPersist);
      // The return value matters only when reading, so found is set only in read mode.
      if (ex.mode() == kModeRead) found = f;
    }
  } in, out;
  in.c.v = 3;
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  EXPECT_TRUE(out.found);
  EXPECT_EQ(out.c.v, 3);

  ById none;
  // This file holds no entry for id 777, so ObjectById reports false.
  ASSERT_TRUE(DReader().LoadFromMemory(none, PlainHeader() + Bytes({0x00, 0x3D, 0x00})));
  EXPECT_FALSE(none.found);
}

TEST(DReaderTest, RootOfAnotherClassLeavesTheTargetAlone) {
  Leaf leaf;
  leaf.n = 1;
  auto h = SampleHolder();
  DReader r;
  // A root stored with another class id still counts as a successful load, but nothing is written
  // into leaf.
  EXPECT_TRUE(r.LoadFromMemory(leaf, Save(*h)));
  EXPECT_EQ(leaf.n, 1);
}

TEST(DReaderTest, AfterLoadRunsChildrenFirstWithArgumentOne) {
  auto in = SampleHolder();
  in->list.Clear();
  Holder out;
  AfterLoadLog().clear();
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(*in)));
  // Each child logs before the holder, and every call receives 1.
  EXPECT_EQ(AfterLoadLog(),
            (std::vector<std::string>{"child1:1", "child2:1", "child99:1", "holder:1"}));

  // A failed load runs no walk.
  AfterLoadLog().clear();
  // The file cut to 30 bytes fails and no hook runs, so hooks run only after a complete load.
  EXPECT_FALSE(DReader().LoadFromMemory(out, Save(*in).substr(0, 30)));
  EXPECT_TRUE(AfterLoadLog().empty());
}

TEST(DReaderTest, FileThatCannotBeOpened) {
  // Message 19 is set so the expected text is known; the table is global, so it is cleared at the
  // end.
  DMessageTable::Global().Set(19, "Datei kann nicht ge\xC3\xB6" "ffnet werden");
  Leaf leaf;
  leaf.n = 3;
  DReader r;
  EXPECT_FALSE(r.LoadFromFile(leaf, "/nonexistent/dir/file.orx"));
  // The open failure text is the message table entry alone, without the format error line.
  EXPECT_EQ(r.ErrorText(), DMessageTable::Global().Text(19));
  EXPECT_EQ(leaf.n, 3);
  DMessageTable::Global().Clear();
}

TEST(DReaderTest, LoadFromFileWithWindowsPath) {
  // The process id keeps this folder apart from other runs.
  fs::path dir = fs::temp_directory_path() / ("dreader_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto in = SampleHolder();
  DVersionRecord rec{DString("Orvalis"), 110};
  ASSERT_TRUE(DWriter().SaveToFile(*in, (dir / "p.orx").string(), &rec));
  // Every slash becomes a backslash, so the load must accept backslash separators.
  std::string winPath = dir.string();
  for (char& c : winPath)
    if (c == '/') c = '\\';
  Holder out;
  DReader r;
  ASSERT_TRUE(r.LoadFromFile(out, winPath + "\\p.orx")) << r.ErrorText().str();
  EXPECT_EQ(Describe(out), Describe(*in));
  ASSERT_EQ(r.HeaderWords().size(), 4u);
  // The version record number 110 appears in the header as the word "1.10".
  EXPECT_EQ(r.HeaderWords()[1], "1.10");
  fs::remove_all(dir);
}

TEST(DReaderTest, FormatErrorTexts) {
  std::string deep;
  // kMaxDepth + 1 objects, each holding one object entry and closed by one with none, give nesting
  // beyond the limit.
  for (int i = 0; i < DReader::kMaxDepth + 1; ++i) deep += Bytes({0x00, 0x07, 0x01});
  deep += Bytes({0x00, 0x07, 0x00});
  struct Case {
    const char* what;
    std::string file;
    std::string error;
  } cases[] = {
      {"empty input", "", "Unexpected End of File"},
      {"header without end", "Object 1.0", "Unexpected End of File"},
      {"no root", PlainHeader(), "Unexpected End of File"},
      {"count beyond the bytes", LeafFile(5, {0xC0, 0x01}),
       "Es Stehen nicht mehr genug Bytes zum Lesen zur Verf\xC3\xBCgung\n(Fehler in Objekt-Entry)."},
      {"container count beyond the bytes", LeafFile(1, {0xFF, 0xFF, 0x02, 0x00, 0x14, 0x00}),
       "Es Stehen nicht mehr genug Bytes zum Lesen zur Verf\xC3\xBCgung.\n(Fehler in Container-Entry)"},
      {"entry of kind 1", LeafFile(1, {0x40, 0x01}), "Unbekannte ENTRY in Objekt"},
      {"entry of kind 1 before FF", LeafFile(1, {0x7F, 0xFF}), "Unbekannte ENTRY in Objekt"},
      {"atom in a container", LeafFile(1, {0xFF, 0xFF, 0x01, 0x80, 0x01, 0x05, 0x00}),
       "Container enthaelt falsche Entry (nur Objekte erlaubt)."},
      {"null entry in a container", LeafFile(1, {0xFF, 0xFF, 0x01, 0xC0, 0x14, 0x00}),
       "Container enthaelt falsche Entry (nur Objekte erlaubt)."},
      {"atom longer than the file", LeafFile(1, {0x84, 0x07, 0x00, 0x05, 0x61}), "Unexpected End of File"},
      {"compact number cut off", LeafFile(1, {0x84, 0x07, 0x00, 0x80, 0x00}), "Unexpected End of File"},
      {"32-bit atom of one byte", LeafFile(1, {0x84, 0x07, 0x05, 0x01, 0x05}),
       "Atom-Entry zu kurz fuer seinen Typ."},
      {"double of four bytes", LeafFile(1, {0x84, 0x07, 0x0A, 0x04, 1, 2, 3, 4}),
       "Atom-Entry zu kurz fuer seinen Typ."},
      {"bit of no bytes", LeafFile(1, {0x84, 0x07, 0x12, 0x00}), "Atom-Entry zu kurz fuer seinen Typ."},
      {"nesting too deep", PlainHeader() + deep, "Objekte zu tief verschachtelt."},
  };
  for (const Case& c : cases) {
    Leaf leaf;
    leaf.n = 77;
    DReader r;
    EXPECT_FALSE(r.LoadFromMemory(leaf, c.file)) << c.what;
    // Texts are compared byte for byte, including their differing periods and line breaks, so any
    // change to a message must match these strings exactly.
    EXPECT_EQ(r.ErrorText().str(), c.error + kSuffix) << c.what << ": " << Hex(c.file);
    // Every failure leaves n at 77, because nothing is applied from a rejected file.
    EXPECT_EQ(leaf.n, 77) << c.what;
  }
}

TEST(DReaderTest, AcceptedOddInputs) {
  struct Case {
    const char* what;
    std::string file;
    int32_t n;
  } cases[] = {
      // Null entries take two bytes: several of them may end the file.
      {"null entries at the end", LeafFile(3, {0xC0, 0x01, 0xC0, 0x02, 0xC0, 0x03}), 77},
      {"unknown type code", LeafFile(1, {0x84, 0x07, 0x0D, 0x00}), 77},
      {"longer atom than its type", LeafFile(1, {0x84, 0x07, 0x05, 0x05, 6, 0, 0, 0, 9}), 6},
      {"long compact form with bit 6 set", LeafFile(1, {0x84, 0x07, 0x05, 0xC0, 0, 0, 4, 8, 0, 0, 0}), 8},
      {"bytes after the root", LeafFile(0, {0x01, 0x02}), 77},
      {"FF and another byte is a null entry", LeafFile(1, {0xFF, 0x12}), 77},
      {"nesting at the limit", "", 77},
  };
  std::string deep;
  for (int i = 0; i < DReader::kMaxDepth - 1; ++i) deep += Bytes({0x00, 0x07, 0x01});
  deep += Bytes({0x00, 0x07, 0x00});
  // The deep case is filled in after the table is built and must stay at index 6. It nests
  // kMaxDepth objects, two fewer than the failing case.
  cases[6].file = PlainHeader() + deep;
  for (const Case& c : cases) {
    Leaf leaf;
    leaf.n = 77;
    DReader r;
    // All these inputs load. Unknown codes, extra atom bytes and trailing bytes are passed over,
    // while a member with a usable value takes it, as in the longer atom whose first four bytes
    // give 6.
    EXPECT_TRUE(r.LoadFromMemory(leaf, c.file)) << c.what << ": " << r.ErrorText().str();
    EXPECT_EQ(leaf.n, c.n) << c.what;
  }
}

// Every prefix of a real file and every single-byte change must either load
// or fail with the format error, never touch the target on failure, and never
// read outside the input (the sanitizer build checks that).
TEST(DReaderTest, CorruptedFilesLeaveTheTargetUntouched) {
  auto in = SampleHolder();
  AllTypes types = FullAllTypes();
  std::string file = Save(*in);

  auto original = [] {
    auto h = std::make_unique<Holder>();
    h->a = -1;
    h->first.v = -2;
    h->list.Add(std::make_unique<Child>())->v = -3;
    h->name = DString("keep");
    return h;
  };
  const std::string untouched = Describe(*original());

  // No proper prefix of the file may load, and each one must fail with the format error line and
  // leave the target untouched.
  for (size_t len = 0; len < file.size(); ++len) {
    auto target = original();
    DReader r;
    EXPECT_FALSE(r.LoadFromMemory(*target, file.substr(0, len))) << "prefix " << len;
    EXPECT_TRUE(EndsWith(r.ErrorText().str(), kSuffix)) << "prefix " << len << ": " << r.ErrorText().str();
    EXPECT_EQ(Describe(*target), untouched) << "prefix " << len;
  }

  int failures = 0;
  for (size_t pos = 0; pos < file.size(); ++pos) {
    // Each byte is flipped in its low bit, bit 6, its top bit, or all bits. Changes that still
    // load are allowed, but any that fail must leave the target as it was.
    for (int delta : {0x01, 0x40, 0x80, 0xFF}) {
      std::string bad = file;
      bad[pos] = static_cast<char>(bad[pos] ^ delta);
      auto target = original();
      DReader r;
      if (r.LoadFromMemory(*target, bad)) continue;
      ++failures;
      EXPECT_TRUE(EndsWith(r.ErrorText().str(), kSuffix)) << "byte " << pos << " ^ " << delta;
      EXPECT_EQ(Describe(*target), untouched) << "byte " << pos << " ^ " << delta;
    }
  }
  // Makes sure some flips really failed, so the checks inside the loop did run.
  EXPECT_GT(failures, 0);

  // Prefixes of a file with every type code, into a target that is compared whole.
  std::string typesFile = Save(types);
  for (size_t len = 0; len < typesFile.size(); ++len) {
    AllTypes target;
    target.i32 = 5;
    AllTypes copy = target;
    DReader r;
    EXPECT_FALSE(r.LoadFromMemory(target, typesFile.substr(0, len))) << "prefix " << len;
    // Comparing the whole AllTypes catches a partial write to any of its members.
    EXPECT_TRUE(target == copy) << "prefix " << len;
  }
}

namespace {

// Two optional members of its own class: a file where one entry is found by
// both would make the number of reads double with every level.
struct Twin : DObject {
  std::unique_ptr<Twin> a, b;
  int32_t classId() const override { return 40; }
  void exchange(DExchange& ex) override {
    ex.OptionalObject<Twin>(a, 40, kMaskPersist);
    ex.OptionalObject<Twin>(b, 40, kMaskPersist);
  }
};

size_t CountTwins(const Twin& t) {
  // Counts every Twin in the tree, the root included.
  return 1 + (t.a ? CountTwins(*t.a) : 0) + (t.b ? CountTwins(*t.b) : 0);
}

}  // namespace

TEST(DReaderTest, RevisitedEntriesStayWithinAWorkBudget) {
  // A chain of 60 nested entries, one per level.
  std::string file = PlainHeader();
  for (int i = 0; i < 60; ++i) file += Bytes({0x00, 0x28, 0x01});
  file += Bytes({0x00, 0x28, 0x00});
  Twin t;
  DReader r;
  ASSERT_TRUE(r.LoadFromMemory(t, file));
  size_t made = CountTwins(t);
  // More Twins than levels means that at some levels both optional members picked up the single
  // entry.
  EXPECT_GT(made, 60u);                       // the rotating lookup does revisit
  // The bound grows only with the file size, so a lookup cannot keep revisiting the same entries
  // without limit.
  EXPECT_LT(made, 8 * file.size() + 4096);    // but not 2^60 times

  // A file written by the writer reads back whole.
  Twin in;
  in.a = std::make_unique<Twin>();
  in.b = std::make_unique<Twin>();
  in.a->b = std::make_unique<Twin>();
  Twin out;
  ASSERT_TRUE(DReader().LoadFromMemory(out, Save(in)));
  ASSERT_TRUE(out.a && out.b && out.a->b);
  // A file made by the writer gives back exactly the members that were set, and no others.
  EXPECT_FALSE(out.a->a || out.b->a || out.b->b);
}

namespace {

struct Chain : DObject {
  DPtrArray<Chain> kids;
  int32_t classId() const override { return 41; }
  void exchange(DExchange& ex) override { ex.Container(kids, kMaskPersist); }
};

// Follows only the first kid at each level and counts the links.
size_t ChainLength(const Chain& c) { return c.kids.IsEmpty() ? 1 : 1 + ChainLength(*c.kids[0]); }

}  // namespace

TEST(DReaderTest, DeepButAllowedNestingIsAppliedWhole) {
  // Every link adds an object and a container level.
  for (int links : {DReader::kMaxDepth / 2 - 1, DReader::kMaxDepth / 2 + 1}) {
    Chain in;
    Chain* last = &in;
    for (int i = 1; i < links; ++i) last = last->kids.Add(std::make_unique<Chain>());
    Chain out;
    DReader r;
    bool ok = r.LoadFromMemory(out, Save(in));
    if (links < DReader::kMaxDepth / 2) {
      ASSERT_TRUE(ok) << r.ErrorText().str();
      EXPECT_EQ(ChainLength(out), static_cast<size_t>(links));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(r.ErrorText().str(), std::string("Objekte zu tief verschachtelt.") + kSuffix);
      // The failing load applies nothing, not even the outer links.
      EXPECT_TRUE(out.kids.IsEmpty());
    }
  }
}

namespace {

// Both vectors are shared by every ThreadChain and cleared by the test before each phase.
std::vector<std::thread::id> g_seen;         // every exchange and after-load call
std::vector<std::thread::id> g_afterLoads;   // the after-load calls

// A chain link that notes the thread of every exchange and after-load call.
struct ThreadChain : DObject {
  DPtrArray<ThreadChain> kids;
  int32_t classId() const override { return 41; }
  void exchange(DExchange& ex) override {
    g_seen.push_back(std::this_thread::get_id());
    ex.Container(kids, kMaskPersist);
  }
  void afterLoad(int32_t) override {
    g_seen.push_back(std::this_thread::get_id());
    g_afterLoads.push_back(std::this_thread::get_id());
  }
};

}  // namespace

// Loads and saves of deep graphs touch the caller's objects on the caller's
// thread only: exchange and the after-load hooks alike; a hostile file
// nested beyond the limit fails there too, leaving the target untouched.
TEST(DReaderTest, DeepLoadsTouchObjectsOnTheCallersThreadOnly) {
  const std::thread::id caller = std::this_thread::get_id();
  const int links = DReader::kMaxDepth / 2 - 1;  // the deepest chain that loads
  ThreadChain in;
  ThreadChain* last = &in;
  for (int i = 1; i < links; ++i) last = last->kids.Add(std::make_unique<ThreadChain>());
  std::vector<std::thread::id>& seen = g_seen;
  seen.clear();
  const std::string file = Save(in);
  // This is only a lower bound, since the writer may run more than one exchange per link.
  ASSERT_GE(seen.size(), static_cast<size_t>(links));  // the writer's exchanges
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], caller) << "save, call " << i;
  seen.clear();
  g_afterLoads.clear();

  ThreadChain out;
  DReader r;
  ASSERT_TRUE(r.LoadFromMemory(out, file)) << r.ErrorText().str();
  EXPECT_EQ(g_afterLoads.size(), static_cast<size_t>(links));  // every link's hook ran
  for (size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], caller) << "load, call " << i;

  std::string hostile;
  // Repeated kMaxDepth times and then closed, this nests well past the limit.
  for (int i = 0; i < DReader::kMaxDepth; ++i) hostile += Bytes({0x00, 0x29, 0x01, 0xFF, 0xFF, 0x01});
  hostile += Bytes({0x00, 0x29, 0x00});
  seen.clear();
  ThreadChain target;
  DReader hostileReader;
  EXPECT_FALSE(hostileReader.LoadFromMemory(target, PlainHeader() + hostile));
  EXPECT_EQ(hostileReader.ErrorText().str(), std::string("Objekte zu tief verschachtelt.") + kSuffix);
  // No exchange ran before the depth error, so the depth check comes before any object is touched.
  EXPECT_TRUE(seen.empty());  // nothing of the target was touched
  EXPECT_TRUE(target.kids.IsEmpty());
}
