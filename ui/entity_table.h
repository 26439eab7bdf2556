// EntityTable: character-entity names ("amp", "auml") and their codes, read
// from "Unicodes.txt" in the program folder.
//
// The file is a sequence of entries "&name=code;". Anything between them
// (blanks, line breaks, other words) is ignored. An entry without "=code"
// takes the code after the previous entry's code: "&a=65; &b;" gives b 66.
// The first entry without a code gets 0. An entry that is not closed by ";"
// is not stored. Names are compared exactly, case included; when a name
// appears twice, the first entry answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/arrays.h"
#include "base/dstring.h"
#include "web/char_class_table.h"
#include "web/entity_resolver.h"
#include "web/token_table.h"

class Scanner;

class EntityTable : public EntityResolver {
 public:
  static constexpr size_t kBuckets = 327;
  // Token ids of the entity reader.
  static constexpr int32_t kTokenEquals = 2;
  static constexpr int32_t kTokenSemicolon = 9;
  static constexpr int32_t kTokenAmpersand = 21;

  EntityTable();

  // Reads the entries of a file and adds them; false (and nothing added) when
  // the file cannot be read.
  bool LoadFile(std::string_view path);
  // Reads the entries of a text and adds them.
  void LoadText(std::string_view text);

  // The code stored for exactly this name, -1 when there is none.
  int32_t EntityCode(std::string_view name) const override;

  size_t Count() const { return entries_.Size(); }

  // The class and token tables of the entity reader.
  static const CharClassTable& Classes();
  static const TokenTable& Tokens();

 private:
  struct Entry {
    DString name;
    int32_t code;
  };

  void Read(Scanner& scanner);
  void Add(const DString& name, int32_t code);
  static size_t Bucket(std::string_view name);

  DValueArray<Entry> entries_;
  std::vector<std::vector<uint32_t>> buckets_;  // entry positions, in the order added

  // The reader: 0 after "&", 1 after the name, 2 after ";".
  int state_ = 0;
  DString pending_;
  bool expectNumber_ = false;
  int32_t nextCode_ = 0;
};

// Where the shipped table lives: the program folder + "Unicodes.txt".
DString EntityFilePath();

// The program's entity table, loaded from EntityFilePath() on first use. A
// missing file gives an empty table (every lookup answers -1), without a
// message.
const EntityTable& GlobalEntityTable();

// Loads the program's entity table now (start-up calls it in its fixed order).
void BuildEntityTable();
