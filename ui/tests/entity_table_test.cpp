#include "ui/entity_table.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/byte_stream.h"
#include "platform/file_system.h"
#include "platform/program_folder.h"

namespace {

struct Case {
  const char* input;
  std::vector<std::pair<const char*, int32_t>> lookups;
  size_t count;
};

TEST(EntityTable, ReaderCases) {
  const Case cases[] = {
      {"&amp=38;&lt=60;", {{"amp", 38}, {"lt", 60}}, 2},
      {"&a=65; &b; &c;", {{"a", 65}, {"b", 66}, {"c", 67}}, 3},
      {"&a=65", {{"a", -1}}, 0},
      {"&a=65;&b", {{"a", 65}, {"b", -1}}, 1},
      {"&x = 10 ;", {{"x", 10}}, 1},
      {"&x\n=\n10\n;\n", {{"x", 10}}, 1},
      {"\t&x\t=\t10\t;\r\n&y;\r\n", {{"x", 10}, {"y", 11}}, 2},
      {"&amp=38;", {{"amp", 38}, {"Amp", -1}, {"AMP", -1}, {"am", -1}, {"ampx", -1}, {"", -1}}, 1},
      {"&first;&second;", {{"first", 0}, {"second", 1}}, 2},
      {"&a=70;&b=x;", {{"a", 70}, {"b", 71}}, 2},
      {"&a=x;", {{"a", 0}}, 1},
      {"&a=12abc;", {{"a", 12}}, 1},
      {"&a=5;&a=9;", {{"a", 5}}, 2},
      {"&AElig=198;&aelig=230;", {{"AElig", 198}, {"aelig", 230}}, 2},
      {"&frac12=189;&frac14;", {{"frac12", 189}, {"frac14", 190}}, 2},
      // Words between ";" and "&" are ignored, and so are text before the first entry
      // and stray punctuation.
      {"some words here\n&a=1; ignored 99 = ; &b;", {{"a", 1}, {"b", 2}, {"ignored", -1}}, 2},
      {"&a=1;#!*&b=7;", {{"a", 1}, {"b", 7}}, 2},
      // "&" starts over: the pending name is dropped.
      {"&a=1 &b=2;", {{"a", -1}, {"b", 2}}, 1},
      // A second word in an entry is not a name.
      {"&a b=3;", {{"a", 3}, {"b", -1}}, 1},
      // An "=" with no number before ";" leaves the entry open.
      {"&a=;&b=4;", {{"a", -1}, {"b", 4}}, 1},
      // Codes beyond 32 bits are no number; the largest code stays the largest.
      {"&a=99999999999;", {{"a", 0}}, 1},
      {"&a=2147483647;&b;", {{"a", 2147483647}, {"b", 2147483647}}, 2},
      {"", {{"a", -1}}, 0},
  };
  for (const Case& c : cases) {
    EntityTable t;
    t.LoadText(c.input);
    EXPECT_EQ(t.Count(), c.count) << "input: \"" << c.input << "\"";
    for (const auto& [name, code] : c.lookups)
      EXPECT_EQ(t.EntityCode(name), code) << "input: \"" << c.input << "\" name: " << name;
  }
}

TEST(EntityTable, ManyNamesShareTheBuckets) {
  // Far more names than buckets: every one is still found, duplicates answer first.
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "&n" + std::to_string(i) + "=" + std::to_string(i * 3) + ";\n";
  text += "&n17=1;";
  EntityTable t;
  t.LoadText(text);
  EXPECT_EQ(t.Count(), 5001u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(t.EntityCode("n" + std::to_string(i)), i * 3) << "name n" << i;
  EXPECT_EQ(t.EntityCode("n5000"), -1);
}

TEST(EntityTable, MissingFileLeavesTableEmpty) {
  EntityTable t;
  EXPECT_FALSE(t.LoadFile("/nonexistent-folder/Unicodes.txt"));
  EXPECT_FALSE(t.LoadFile(""));
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_EQ(t.EntityCode("amp"), -1);
}

// The file shipped next to the program.
class ShippedTable : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    table_ = new EntityTable;
    loaded_ = table_->LoadFile(EntityFilePath().view());
  }
  static void TearDownTestSuite() { delete table_; }
  static EntityTable* table_;
  static bool loaded_;
};
EntityTable* ShippedTable::table_ = nullptr;
bool ShippedTable::loaded_ = false;

TEST_F(ShippedTable, IsInTheProgramFolder) {
  EXPECT_EQ(EntityFilePath(), ProgramFolder() + "Unicodes.txt");
  ASSERT_TRUE(loaded_) << EntityFilePath().str();
  // Every HTML named character reference, once (the names written with ";").
  EXPECT_EQ(table_->Count(), 2125u);
}

TEST_F(ShippedTable, KnownCodes) {
  ASSERT_TRUE(loaded_);
  const std::pair<const char*, int32_t> cases[] = {
      {"amp", 38},         {"AMP", 38},       {"lt", 60},       {"gt", 62},
      {"quot", 34},        {"nbsp", 160},     {"auml", 228},    {"Auml", 196},
      {"szlig", 223},      {"euro", 8364},    {"copy", 169},    {"frac12", 189},
      {"hellip", 8230},    {"Alpha", 913},    {"alpha", 945},   {"fjlig", 'f'},
      {"CounterClockwiseContourIntegral", 8755},
      // Names of two code points keep the first one.
      {"NotEqualTilde", 0x2242}, {"acE", 0x223E},  {"bne", '='},
      {"Amp", -1},         {"amp;", -1},      {"nbsp ", -1},    {"", -1},
  };
  for (const auto& [name, code] : cases) EXPECT_EQ(table_->EntityCode(name), code) << "name: " << name;
}

TEST(GlobalEntityTable, FoundFromAnyCurrentDirectory) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_TRUE(ChangeDirectory("/"));
  BuildEntityTable();
  ASSERT_TRUE(ChangeDirectory(old));
  EXPECT_EQ(GlobalEntityTable().EntityCode("auml"), 228);
  EXPECT_EQ(&GlobalEntityTable(), &GlobalEntityTable());
}

}  // namespace
