/*
 * Checks the bytes DWriter produces for small persistent objects: the header text, the compact
 * number form, and how object heads, atoms, containers, null entries and skipped members are laid
 * out. Body strips the fixed header of a save without a version record, so most tests compare only
 * the root entry, printed as spaced hex by Hex. An entry head is two bytes. Its top two bits give
 * the kind and its lower 14 bits a class or member id. An object head is followed by its entry
 * count, and an atom head by a code byte, a compact length and the value.
 */
#include "storage/dwriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/byte_stream.h"
#include "storage/compact_number.h"
#include "storage/tests/test_objects.h"

using namespace testobj;
namespace fs = std::filesystem;

namespace {

// Bytes after the header of a save without version record.
std::string Body(DObject& root) {
  DWriter w;
  std::string all = w.SaveToMemory(root);
  // EXPECT rather than ASSERT, so a wrong header is reported but the body is still returned and
  // compared.
  EXPECT_EQ(all.substr(0, PlainHeader().size()), PlainHeader());
  return all.substr(PlainHeader().size());
}

// Class 300 with no members, written as head 01 2C (0x12C) and count 00.
struct Empty : DObject {
  int32_t classId() const override { return 300; }
  void exchange(DExchange&) override {}
};

// Members that never reach the file.
struct Hidden : DObject {
  int32_t shown = 1;
  int32_t uiOnly = 2;
  Child skipped;
  int32_t classId() const override { return 5; }
  // Only the first call uses kMaskPersist. The uiOnly atom and the whole skipped object carry
  // kMaskUiOnly, so a save holds one entry.
  void exchange(DExchange& ex) override {
    ex.Int32(shown, 1, kMaskPersist);
    ex.Int32(uiOnly, 2, kMaskUiOnly);
    ex.Object(skipped, kMaskUiOnly);
  }
};

// ~1 clears only the lowest bit, and the masks test shows that this alone keeps the object out of
// a save.
struct NotWritten : Child {
  int32_t modeMask() const override { return ~1; }
};

// Each level of Counting bumps calls once per exchange, so a test can see how often the writer
// walks every level.
struct Counting : DObject {
  int calls = 0;
  std::unique_ptr<Counting> inner;
  int32_t classId() const override { return 60; }
  void exchange(DExchange& ex) override {
    ++calls;
    ex.OptionalObject<Counting>(inner, 60, kMaskPersist);
  }
};

// Stored through ObjectById, so its head carries 777 in place of Child's class id 20.
struct ById : DObject {
  Child c;
  int32_t classId() const override { return 61; }
  void exchange(DExchange& ex) override { ex.ObjectById(c, 777, kMaskPersist); }
};

}  // namespace

TEST(DWriterTest, WritesTheDocumentedExampleBytes) {
  Leaf leaf;
  leaf.n = 5;
  leaf.s = DString("ab");
  // 00 07 is an object of class 7 with 02 entries. 84 07 is atom 0x407 = 1031 with code 05, length
  // 04, then 5 low byte first. 84 6C is atom 1132 with code 00, length 02, then 'a' 'b'.
  EXPECT_EQ(Hex(Body(leaf)), "00 07 02 84 07 05 04 05 00 00 00 84 6C 00 02 61 62");
}

TEST(DWriterTest, HeaderTexts) {
  struct Case {
    const char* name;
    int32_t version;
    const char* header;
  } cases[] = {
      {"Orvalis", 105, "Orvalis 1.5 HDM 1.0"},
      {"Orvalis", 110, "Orvalis 1.10 HDM 1.0"},
      {"Orvalis", 200, "Orvalis 2.0 HDM 1.0"},
      {"X", 7, "X 0.7 HDM 1.0"},
      {"", 1234, " 12.34 HDM 1.0"},
  };
  // The version prints as version / 100, a dot, then version % 100 unpadded: 105 gives 1.5, 110
  // gives 1.10 and 7 gives 0.7. An empty name still leaves the space before the number.
  for (const Case& c : cases) {
    DVersionRecord rec{DString(c.name), c.version};
    Empty e;
    std::string bytes = DWriter().SaveToMemory(e, &rec);
    EXPECT_EQ(bytes, std::string(c.header) + '\0' + Bytes({0x01, 0x2C, 0x00}))
        << c.name << " " << c.version;
  }
  Empty e;
  // Without a version record the header is the fixed 19-byte text with its terminating zero.
  EXPECT_EQ(DWriter().SaveToMemory(e), PlainHeader() + Bytes({0x01, 0x2C, 0x00}));
  EXPECT_EQ(PlainHeader().size(), 19u);
}

TEST(DWriterTest, CompactNumbers) {
  struct Case {
    uint32_t v;
    const char* hex;
  } cases[] = {
      {0, "00"},          {1, "01"},          {127, "7F"},
      {128, "80 00 00 80"}, {300, "80 00 01 2C"}, {0x123456, "80 12 34 56"},
      {0x3FFFFFFF, "BF FF FF FF"},
  };
  // Values below 128 take one byte. Larger ones take four big-endian bytes with 0x80 set in the
  // first, so 300 = 0x12C becomes 80 00 01 2C.
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(CompactBytes(c.v)), c.hex) << c.v;
    EXPECT_EQ(CompactSize(c.v), CompactBytes(c.v).size()) << c.v;
  }
  // Lengths of atoms use the same form.
  Leaf leaf;
  leaf.s = DString(std::string(128, 'x'));
  std::string body = Body(leaf);
  // Offset 11 skips the 3-byte root head and the 8-byte entry for n, landing on the string's head.
  // A 128-byte string needs the 4-byte length, while 127 still fits in one byte.
  EXPECT_EQ(Hex(body.substr(11, 7)), "84 6C 00 80 00 00 80");
  leaf.s = DString(std::string(127, 'x'));
  EXPECT_EQ(Hex(Body(leaf).substr(11, 4)), "84 6C 00 7F");
}

TEST(DWriterTest, EmptyObjectIsHeadAndZeroCount) {
  Empty e;
  EXPECT_EQ(Hex(Body(e)), "01 2C 00");
}

TEST(DWriterTest, EmptyStringHasLengthZero) {
  Leaf leaf;
  EXPECT_EQ(Hex(Body(leaf)), "00 07 02 84 07 05 04 00 00 00 00 84 6C 00 00");
}

TEST(DWriterTest, MasksDecideWhatIsWritten) {
  Hidden h;
  EXPECT_EQ(Hex(Body(h)), "00 05 01 80 01 05 04 01 00 00 00");
  // A nested object whose mode mask leaves out writing is skipped, also in the count.
  struct Outer : DObject {
    NotWritten n;
    int32_t classId() const override { return 6; }
    void exchange(DExchange& ex) override { ex.Object(n, kMaskPersist); }
  } outer;
  // Count 00: the skipped child is not counted either.
  EXPECT_EQ(Hex(Body(outer)), "00 06 00");
}

TEST(DWriterTest, NestedObjectsContainersAndOptionalMembers) {
  auto h = SampleHolder();
  // With slot 1 null the container count is 2, and only the children with v 10 and 12 follow.
  h->list.Slot(1).reset();  // a null element is left out
  std::string expect =
      "00 1E 06 "                                  // holder, 6 entries
      "80 C8 05 04 2A 00 00 00 "                   // a = 42
      "00 14 01 80 64 05 04 01 00 00 00 "          // first
      "00 14 01 80 64 05 04 02 00 00 00 "          // second
      "FF FF 02 "                                  // container of 2
      "00 14 01 80 64 05 04 0A 00 00 00 "
      "00 14 01 80 64 05 04 0C 00 00 00 "
      "00 14 01 80 64 05 04 63 00 00 00 "          // opt
      "80 C9 00 06 68 6F 6C 64 65 72";             // name
  EXPECT_EQ(Hex(Body(*h)), expect);
}

TEST(DWriterTest, OptionalMemberNullOrOfAnotherClass) {
  Holder h;
  // Null: a null entry with the expected class id (kind 3 -> C0 | id).
  std::string body = Body(h);
  EXPECT_EQ(Hex(body.substr(0, 3)), "00 1E 06");
  // With opt null and list empty, FF FF 00 is the empty container, C0 14 the null entry for class
  // 20, and 80 C9 the head of name.
  EXPECT_NE(Hex(body).find("FF FF 00 C0 14 80 C9"), std::string::npos) << Hex(body);

  // Another class than the expected one: nothing at all, and one entry less.
  h.opt = std::make_unique<OtherChild>();
  body = Body(h);
  // OtherChild's class 22 differs from the expected 20, so opt is dropped and the count falls to
  // 5.
  EXPECT_EQ(Hex(body.substr(0, 3)), "00 1E 05");
  EXPECT_NE(Hex(body).find("FF FF 00 80 C9"), std::string::npos) << Hex(body);
}

TEST(DWriterTest, EveryExchangeRunsTwicePerSave) {
  Counting root;
  root.inner = std::make_unique<Counting>();
  root.inner->inner = std::make_unique<Counting>();
  Body(root);
  // Every object's exchange runs exactly twice in one save, down to the deepest level.
  EXPECT_EQ(root.calls, 2);
  EXPECT_EQ(root.inner->calls, 2);
  EXPECT_EQ(root.inner->inner->calls, 2);
}

TEST(DWriterTest, ExplicitIdObjectUsesTheGivenId) {
  ById b;
  // After root head 00 3D (61) and count 01, the child's head is 03 09 with kind 0, followed by
  // its own count and member 100 = 0x64.
  b.c.v = 3;
  // 777 = 0x309
  EXPECT_EQ(Hex(Body(b)), "00 3D 01 03 09 01 80 64 05 04 03 00 00 00");
}

TEST(DWriterTest, SaveToFileWritesTheSameBytes) {
  // The process id keeps concurrent runs from sharing a folder.
  fs::path dir = fs::temp_directory_path() / ("dwriter_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto h = SampleHolder();
  DVersionRecord rec{DString("Orvalis"), 105};
  std::string path = (dir / "a.orx").string();
  ASSERT_TRUE(DWriter().SaveToFile(*h, path, &rec));
  std::string onDisk;
  ASSERT_TRUE(ReadWholeFile(path, onDisk));
  EXPECT_EQ(onDisk, DWriter().SaveToMemory(*h, &rec));
  // SaveToFile does not create missing folders and reports that with false.
  EXPECT_FALSE(DWriter().SaveToFile(*h, (dir / "missing" / "b.orx").string()));
  fs::remove_all(dir);
}

TEST(DWriterTest, NullEntryThatWouldReadAsAContainerIsLeftOut) {
  // A null entry for class 0x3FFF would be the bytes FF FF.
  struct Top : DObject {
    std::unique_ptr<Child> a, b;
    int32_t classId() const override { return 8; }
    void exchange(DExchange& ex) override {
      ex.OptionalObject<Child>(a, 0x3F12, kMaskPersist);
      ex.OptionalObject<Child>(b, 0x3FFF, kMaskPersist);
    }
  } top;
  // a is null with id 0x3F12 and is written as FF 12. b's null entry would be FF FF, the container
  // marker, so it is left out and the count stays 1.
  EXPECT_EQ(Hex(Body(top)), "00 08 01 FF 12");
}
