/*
 * Writes the header text with its zero byte and then the root as one object entry. Each DExchange
 * callback either counts or writes, depending on counting_, which WriteObject sets for a first
 * exchange() pass and clears for the second.
 */
#include "storage/dwriter.h"

#include "base/large_stack.h"

#include "storage/atom_value.h"
#include "storage/compact_number.h"
#include "storage/dentries.h"

namespace {
// A null entry for this id would read back as the head of a container (FF FF).
constexpr int32_t kUnwritableNullId = 0x3FFF;
}  // namespace

DWriter::DWriter() : DExchange(kModeWrite) {}

// With name "App" and version 2.5, the text is "App 2.5 HDM 1.0".
std::string DWriter::HeaderText(const DVersionRecord* version) {
  if (!version) return "Object 1.0 HDM 1.0";
  std::string h = version->name.str();
  h += ' ';
  h += std::to_string(version->Major());
  h += '.';
  h += std::to_string(version->Minor());
  h += " HDM 1.0";
  return h;
}

void DWriter::WriteDocument(DObject& root, const DVersionRecord* version) {
  std::string header = HeaderText(version);
  out_.Write(header.data(), header.size() + 1);  // with its zero byte
  counting_ = false;
  counter_ = 0;
  WriteObject(root, root.classId());
}

bool DWriter::SaveToFile(DObject& root, std::string_view path, const DVersionRecord* version) {
  if (!out_.OpenWrite(path)) return false;
  RunOnLargeStack([&] { WriteDocument(root, version); });
  return out_.Close();
}

std::string DWriter::SaveToMemory(DObject& root, const DVersionRecord* version) {
  out_.OpenMemoryWrite();
  RunOnLargeStack([&] { WriteDocument(root, version); });
  return out_.TakeBytes();
}

// Puts the kind in the top two bits and the id in the low 14: kind 1 with id 1131 gives 0x44 0x6B.
// Bits of the id above 0x3FFF are dropped.
void DWriter::WriteHead(int kind, int32_t id) {
  uint8_t b[2] = {static_cast<uint8_t>((kind << 6) | ((id >> 8) & 0x3F)),
                  static_cast<uint8_t>(id & 0xFF)};
  out_.Write(b, 2);
}

void DWriter::WriteCompact(uint32_t v) {
  uint8_t b[4];
  out_.Write(b, EncodeCompact(v, b));
}

// o's exchange() must make the same calls in both passes, or the count written will not match the
// entries after it. A nested WriteObject in the second pass overwrites counter_, which does no
// harm because this object's count was already taken.
void DWriter::WriteObject(DObject& o, int32_t id) {
  WriteHead(kEntryObject, id);
  counting_ = true;
  counter_ = 0;
  o.exchange(*this);
  uint32_t n = counter_;
  counting_ = false;
  WriteCompact(n);
  o.exchange(*this);
}

void DWriter::OnAtom(int32_t id, TypeCode type, void* value) {
  if (counting_) {
    ++counter_;
    return;
  }
  WriteHead(kEntryAtom, id);
  out_.WriteByte(type);
  scratch_.clear();
  EncodeAtomValue(type, value, scratch_);
  WriteCompact(static_cast<uint32_t>(scratch_.size()));
  out_.Write(scratch_.data(), scratch_.size());
}

void DWriter::OnObject(DObject& o) {
  if (counting_) {
    ++counter_;
    return;
  }
  WriteObject(o, o.classId());
}

bool DWriter::OnObjectById(DObject& o, int32_t id) {
  if (!TakesObject(o)) return false;
  if (counting_) {
    ++counter_;
    return true;
  }
  WriteObject(o, id);
  return true;
}

void DWriter::OnOptionalObject(DOptionalSlot& slot, int32_t expectedClassId) {
  DObject* o = slot.Get();
  if (!o) {
    if (expectedClassId == kUnwritableNullId) return;
    if (counting_) {
      ++counter_;
    } else {
      WriteHead(kEntryNull, expectedClassId);
    }
    return;
  }
  if (o->classId() != expectedClassId || !TakesObject(*o)) return;
  OnObject(*o);
}

// The container counts as one entry of its parent. Null elements and those outside the mode mask
// are left out of both loops, so the stored count matches the objects written.
void DWriter::OnContainer(DContainerSlot& slot) {
  if (counting_) {
    ++counter_;
    return;
  }
  out_.WriteByte(0xFF);
  out_.WriteByte(0xFF);
  uint32_t n = 0;
  for (size_t i = 0; i < slot.Size(); ++i) {
    DObject* o = slot.At(i);
    if (o && TakesObject(*o)) ++n;
  }
  WriteCompact(n);
  for (size_t i = 0; i < slot.Size(); ++i) {
    DObject* o = slot.At(i);
    if (o && TakesObject(*o)) WriteObject(*o, o->classId());
  }
}
