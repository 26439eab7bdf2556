/*
 * Builds a name-to-code table from "&name=code;" text. A Scanner with a three-token table feeds a
 * small state machine. Entries are appended to an array, and their positions are hashed into 327
 * buckets with FNV-1a. A lookup scans one bucket in the order entries were added.
 */
#include "ui/entity_table.h"

#include <limits>

#include "platform/program_folder.h"
#include "web/scanner.h"

namespace {

// "%d" on a word: the leading decimal digits, if any. A value beyond 32 bits
// counts as no number.
bool ReadDecimal(std::string_view word, int32_t& out) {
  int64_t value = 0;
  size_t i = 0;
  for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
    value = value * 10 + (word[i] - '0');
    // The check runs after every digit, so "2147483648" fails and out keeps its old value.
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  // A word that does not start with a digit is no number.
  if (i == 0) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

EntityTable::EntityTable() : buckets_(kBuckets) {}

const CharClassTable& EntityTable::Classes() {
  static const CharClassTable classes = CharClassTable::Standard();
  return classes;
}

const TokenTable& EntityTable::Tokens() {
  static const TokenTable tokens = [] {
    TokenTable t;
    t.AddToken("&", kTokenAmpersand);
    t.AddToken(";", kTokenSemicolon);
    t.AddToken("=", kTokenEquals);
    return t;
  }();
  return tokens;
}

size_t EntityTable::Bucket(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h % kBuckets;
}

void EntityTable::Add(const DString& name, int32_t code) {
  // The position is taken before the append, so it equals the new entry's index.
  buckets_[Bucket(name.view())].push_back(static_cast<uint32_t>(entries_.Size()));
  entries_.Add(Entry{name, code});
}

bool EntityTable::LoadFile(std::string_view path) {
  Scanner scanner(&Tokens(), &Classes());
  if (!scanner.LoadFile(path)) return false;
  Read(scanner);
  return true;
}

void EntityTable::LoadText(std::string_view text) {
  Scanner scanner(&Tokens(), &Classes());
  scanner.SetInput(text);
  Read(scanner);
}

void EntityTable::Read(Scanner& scanner) {
  scanner.Reset(&Classes());
  // The reader state is reset here, but nextCode_ is not, so a second load keeps numbering where
  // the first stopped.
  state_ = 0;
  expectNumber_ = false;
  pending_.Clear();
  for (;;) {
    int32_t kind = scanner.NextToken();
    if (kind == Scanner::kEnd) break;
    if (kind == kClassWord) {
      if (state_ == 0) {
        pending_ = scanner.TokenText();
        state_ = 1;
      } else if (state_ == 1 && expectNumber_) {
        // With "&x=abc;" the code stays unchanged, and because the flag is cleared below, the ";"
        // still stores x.
        ReadDecimal(scanner.TokenText().view(), nextCode_);  // no number: the code stays
        expectNumber_ = false;
      }
      continue;
    }
    if (kind != kClassPunct) continue;
    switch (scanner.TokenId()) {
      case kTokenEquals:
        if (state_ == 1) expectNumber_ = true;
        break;
      case kTokenSemicolon:
        // In "&a=;", no number word follows "=", so the flag is still set and a is not stored.
        if (state_ == 1 && !expectNumber_) {
          state_ = 2;
          Add(pending_, nextCode_);
          // The code after the largest one stays the largest.
          if (nextCode_ < std::numeric_limits<int32_t>::max()) ++nextCode_;
        }
        break;
      case kTokenAmpersand:
        // A new "&" drops an unfinished name: "&a &b;" stores only b.
        state_ = 0;
        expectNumber_ = false;
        break;
      default:
        break;
    }
  }
}

int32_t EntityTable::EntityCode(std::string_view name) const {
  for (uint32_t i : buckets_[Bucket(name)])
    if (entries_[i].name.view() == name) return entries_[i].code;
  return -1;
}

DString EntityFilePath() { return ProgramFolder() + "Unicodes.txt"; }

const EntityTable& GlobalEntityTable() {
  // Built once, on first use. A failed LoadFile simply leaves the table empty.
  static const EntityTable table = [] {
    EntityTable t;
    t.LoadFile(EntityFilePath().view());
    return t;
  }();
  return table;
}

void BuildEntityTable() { GlobalEntityTable(); }
