/*
 * Loads container bytes in two phases inside RunOnLargeStack. First, Parser walks the input once,
 * checks every read against the end, throws DExceptReadError at the first fault and builds an
 * entry tree. Only then is the tree applied to the target, whose exchange() calls arrive as the
 * On... callbacks. These look members up in the object entry on top of objectStack_, which
 * ReadFrom pushes around each nested exchange(), and a budget set from the input size bounds the
 * work.
 */
#include "storage/dreader.h"

#include "base/large_stack.h"

#include "base/byte_stream.h"
#include "base/message_table.h"
#include "storage/atom_value.h"

namespace {

const char kEndOfFile[] = "Unexpected End of File";
const char kObjectCountTooLarge[] =
    "Es Stehen nicht mehr genug Bytes zum Lesen zur Verf\xC3\xBCgung\n(Fehler in Objekt-Entry).";
const char kContainerCountTooLarge[] =
    "Es Stehen nicht mehr genug Bytes zum Lesen zur Verf\xC3\xBCgung.\n(Fehler in Container-Entry)";
const char kUnknownEntry[] = "Unbekannte ENTRY in Objekt";
const char kContainerElement[] = "Container enthaelt falsche Entry (nur Objekte erlaubt).";
const char kAtomTooShort[] = "Atom-Entry zu kurz fuer seinen Typ.";
const char kTooDeep[] = "Objekte zu tief verschachtelt.";
const char kBadFormat[] = "Fehlerhaftes Dateiformat\n";

// Turns the bytes of a container into a tree of entries. Every read checks
// the position against the end; nesting is limited so that neither this
// recursion nor the one that applies the entries can exhaust the stack.
class Parser {
 public:
  explicit Parser(std::string_view bytes)
      : p_(reinterpret_cast<const uint8_t*>(bytes.data())), n_(bytes.size()) {}

  // Two leading zero bytes mean there is no header text: three bytes are skipped and no words are
  // kept. Otherwise the zero-terminated text is split at spaces, so "Object 1.0 HDM 1.0" gives
  // four words; runs of spaces make no empty words and words after the fourth are dropped.
  void Header(std::vector<DString>& words) {
    if (Peek(0) == 0 && Peek(1) == 0) {
      Skip(3);
      return;
    }
    std::string text;
    for (uint8_t b = Byte(); b != 0; b = Byte()) text.push_back(static_cast<char>(b));
    size_t i = 0;
    while (i < text.size() && words.size() < 4) {
      while (i < text.size() && text[i] == ' ') ++i;
      size_t start = i;
      while (i < text.size() && text[i] != ' ') ++i;
      if (i > start) words.emplace_back(std::string_view(text).substr(start, i - start));
    }
  }

  // An object entry is a head, a compact entry count and that many entries. Depth grows by one for
  // every nested object or container, so a chain deeper than kMaxDepth throws before the recursion
  // goes further.
  std::unique_ptr<DObjectEntry> ObjectEntry(int depth) {
    if (depth > DReader::kMaxDepth) Fail(kTooDeep);
    auto obj = std::make_unique<DObjectEntry>(Head());
    uint32_t count = Compact();
    // The smallest entry, a null entry, takes two bytes.
    if (count > 0 && count > Left() / 2) Fail(kObjectCountTooLarge);
    for (uint32_t i = 0; i < count; ++i) {
      uint8_t b0 = Peek(0);
      uint8_t b1 = Peek(1);
      // The container head FF FF is tested before the kind bits, so these two bytes always start a
      // container, never an entry of the kind their top bits would spell.
      if (b0 == 0xFF && b1 == 0xFF) {
        obj->entries.Add(ContainerEntry(depth + 1));
        continue;
      }
      switch (b0 >> 6) {
        case kEntryObject:
          obj->entries.Add(ObjectEntry(depth + 1));
          break;
        case kEntryAtom:
          obj->entries.Add(AtomEntry());
          break;
        case kEntryNull:
          obj->entries.Add(std::make_unique<DNullEntry>(Head()));
          break;
        default:
          Fail(kUnknownEntry);
      }
    }
    return obj;
  }

 private:
  [[noreturn]] static void Fail(const char* text) { throw DExceptReadError(DString(text)); }

  size_t Left() const { return n_ - pos_; }
  uint8_t Peek(size_t ahead) const {
    if (ahead >= Left()) Fail(kEndOfFile);
    return p_[pos_ + ahead];
  }
  uint8_t Byte() {
    if (pos_ >= n_) Fail(kEndOfFile);
    return p_[pos_++];
  }
  void Skip(size_t k) {
    if (k > Left()) Fail(kEndOfFile);
    pos_ += k;
  }
  // Keeps the low six bits of the first byte as the high part of a 14-bit id and drops the kind
  // bits: 0x44 0x6B gives 4 * 256 + 107 = 1131.
  int32_t Head() {
    int32_t hi = Byte() & 0x3F;
    return hi * 256 + Byte();
  }
  // A first byte below 0x80 is the value itself. Otherwise its low six bits and three more bytes
  // form the value, so 0x80 0x00 0x01 0x00 gives 256; bit 0x40 of the first byte is ignored.
  uint32_t Compact() {
    uint32_t b0 = Byte();
    if (b0 < 0x80) return b0;
    uint32_t v = (b0 & 0x3F) << 24;
    v |= uint32_t{Byte()} << 16;
    v |= uint32_t{Byte()} << 8;
    return v | Byte();
  }

  // Skips the FF FF head. Every element is an object entry of at least three bytes (a head and a
  // one-byte count), hence the Left() / 3 bound, and an element whose first byte has kind bits set
  // is refused.
  std::unique_ptr<DContainerEntry> ContainerEntry(int depth) {
    if (depth > DReader::kMaxDepth) Fail(kTooDeep);
    Skip(2);
    uint32_t count = Compact();
    if (count > Left() / 3) Fail(kContainerCountTooLarge);
    auto c = std::make_unique<DContainerEntry>();
    for (uint32_t i = 0; i < count; ++i) {
      if (Peek(0) >= 0x40) Fail(kContainerElement);
      c->elements.Add(ObjectEntry(depth + 1));
    }
    return c;
  }

  // Reads a head, a type byte, a compact length and then that many data bytes. The length must fit
  // in the rest of the input, and a type with a positive minimum width refuses shorter data.
  std::unique_ptr<DAtomEntry> AtomEntry() {
    int32_t id = Head();
    uint8_t type = Byte();
    uint32_t length = Compact();
    if (length > Left()) Fail(kEndOfFile);
    int width = AtomMinWidth(type);
    if (width > 0 && length < static_cast<uint32_t>(width)) Fail(kAtomTooShort);
    auto atom = std::make_unique<DAtomEntry>(id, type, p_ + pos_, length);
    pos_ += length;
    return atom;
  }

  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
};

}  // namespace

DReader::DReader() : DExchange(kModeRead) {
  objectStack_.reserve(8);
  containerStack_.reserve(8);
}

DReader::~DReader() = default;

bool DReader::LoadFromFile(DObject& target, std::string_view path) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    error_ = DMessageTable::Global().Text(19);
    return false;
  }
  return Load(target, std::move(bytes));
}

bool DReader::LoadFromMemory(DObject& target, std::string_view bytes) {
  return Load(target, std::string(bytes));
}

bool DReader::Load(DObject& target, std::string input) {
  bool ok = false;
  // Parsing and applying recurse once per nesting level.
  RunOnLargeStack([&] { ok = LoadHere(target, std::move(input)); });
  return ok;
}

bool DReader::LoadHere(DObject& target, std::string input) {
  pseudoRoot_.reset();
  input_ = std::move(input);
  const std::string_view bytes = input_;
  error_.Clear();
  headerWords_.clear();
  objectStack_.clear();
  containerStack_.clear();
  try {
    Parser parser(bytes);
    parser.Header(headerWords_);
    auto root = parser.ObjectEntry(1);
    // Wrapping the root in a pseudo-root makes it a child of the current object entry when Apply
    // starts, so the target is looked up like any nested object.
    pseudoRoot_ = std::make_unique<DObjectEntry>(-1);
    pseudoRoot_->entries.Add(std::move(root));
  } catch (const DExceptReadError& e) {
    error_ = e.Message();
    error_ += kBadFormat;
    return false;
  }
  // Set only after parsing succeeded. Objects cost 3, containers 3n + 1 and atoms their size + 1,
  // so a 100-byte input allows 8 * 100 + 4096 = 4896 units.
  budget_ = 8 * bytes.size() + 4096;
  Apply(target);
  RunAfterLoad(target, 1);
  // Freed here, on the large stack: freeing a deep entry tree recurses too.
  pseudoRoot_.reset();
  return true;
}

void DReader::Apply(DObject& target) {
  objectStack_.push_back(pseudoRoot_.get());
  Object(target, -1);
  objectStack_.pop_back();
}

// An overdraw empties the budget, so every later non-zero cost fails too: with 5 left, a cost of 8
// returns false and leaves 0.
bool DReader::Spend(size_t cost) {
  if (cost > budget_) {
    budget_ = 0;
    return false;
  }
  budget_ -= cost;
  return true;
}

void DReader::ReadFrom(DObject& o, DObjectEntry* entry) {
  if (!Spend(3)) return;
  objectStack_.push_back(entry);
  o.exchange(*this);
  objectStack_.pop_back();
}

int DReader::ReadObjectMember(DObject& o) { return ReadObjectMemberById(o, o.classId()); }

int DReader::ReadObjectMemberById(DObject& o, int32_t id) {
  DObjectEntry* cur = CurrentObjectEntry();
  if (!cur) return kLookupMissing;
  DEntry* e = nullptr;
  int r = cur->Find(id, kEntryObject, true, &e);
  if (r == kLookupFound) ReadFrom(o, static_cast<DObjectEntry*>(e));
  return r;
}

int DReader::TestObjectEntry(int32_t id) {
  DObjectEntry* cur = CurrentObjectEntry();
  if (!cur) return kLookupMissing;
  DEntry* e = nullptr;
  return cur->Find(id, kEntryObject, false, &e);
}

// The whole container is charged before any element, and a failed charge leaves the slot
// unresized. The loop also stops at slot.Size() if Resize gives fewer slots. An element whose
// class still differs after MakeAt, or whose mode mask shares no bit with the reader's, is skipped
// and keeps its state.
int DReader::ReadContainer(DContainerSlot& slot) {
  DObjectEntry* cur = CurrentObjectEntry();
  if (!cur) return kLookupMissing;
  DEntry* e = nullptr;
  int r = cur->Find(kContainerEntryId, kEntryContainer, true, &e);
  if (r != kLookupFound) return r;
  auto* c = static_cast<DContainerEntry*>(e);
  size_t n = c->count();
  if (!Spend(3 * n + 1)) return r;
  slot.Resize(n);
  containerStack_.push_back(c);
  for (size_t i = 0; i < n && i < slot.Size(); ++i) {
    DObject* t = slot.At(i);
    DObjectEntry* elem = c->elements[i];
    // An array of several classes makes the stored element's class.
    if (t && t->classId() != elem->id())
      if (DObject* made = slot.MakeAt(i, elem->id())) t = made;
    if (t && t->classId() == elem->id() && (t->modeMask() & modeMask()) != 0) ReadFrom(*t, elem);
  }
  containerStack_.pop_back();
  return r;
}

// A found atom of another type still reports its stored type and returns found. dest changes only
// when the types agree and the budget covers size + 1.
int DReader::ReadAtom(int32_t id, int type, void* dest, int* storedType) {
  DObjectEntry* cur = CurrentObjectEntry();
  if (!cur) return kLookupMissing;
  DEntry* e = nullptr;
  int r = cur->Find(id, kEntryAtom, true, &e);
  if (r != kLookupFound) return r;
  auto* a = static_cast<DAtomEntry*>(e);
  if (storedType) *storedType = a->type;
  if (a->type == type && Spend(a->size + 1)) DecodeAtomValue(type, a->data, a->size, dest);
  return r;
}

void DReader::OnAtom(int32_t id, TypeCode type, void* value) { ReadAtom(id, type, value); }

void DReader::OnObject(DObject& o) { ReadObjectMember(o); }

bool DReader::OnObjectById(DObject& o, int32_t id) {
  if ((o.modeMask() & modeMask()) == 0) return false;
  return ReadObjectMemberById(o, id) == kLookupFound;
}

// An object already in the slot is read through Object() like any member. Only an empty slot gets
// a new object of the expected class, and only when a found object entry exists.
void DReader::OnOptionalObject(DOptionalSlot& slot, int32_t expectedClassId) {
  if (DObject* o = slot.Get()) {
    Object(*o, -1);
    return;
  }
  // The lookup takes the entry it decides on, also a null entry: that entry
  // was written for this member, and a following member of the same class
  // must not find it again.
  DObjectEntry* cur = CurrentObjectEntry();
  if (!cur) return;
  DEntry* e = nullptr;
  if (cur->Find(expectedClassId, kEntryObject, true, &e) != kLookupFound) return;
  if (DObject* made = slot.Make(expectedClassId)) ReadFrom(*made, static_cast<DObjectEntry*>(e));
}

void DReader::OnContainer(DContainerSlot& slot) { ReadContainer(slot); }
