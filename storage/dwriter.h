// DWriter: saves a DObject graph as a container file or byte buffer.
//
// Layout: a zero-terminated header text, then the root as one object entry.
// Every object is written in two passes over its exchange(): the first only
// counts the entries it will produce, the second writes them after the count,
// so the writer never has to go back and patch a length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/byte_stream.h"
#include "base/version_record.h"
#include "storage/dexchange.h"

class DWriter : public DExchange {
 public:
  DWriter();

  // Writes the file; false when it could not be opened or written.
  bool SaveToFile(DObject& root, std::string_view path, const DVersionRecord* version = nullptr);
  // The same bytes as SaveToFile() would write.
  std::string SaveToMemory(DObject& root, const DVersionRecord* version = nullptr);

  // "Object 1.0 HDM 1.0" without a record, else "<name> <major>.<minor> HDM 1.0".
  static std::string HeaderText(const DVersionRecord* version);

 protected:
  void OnAtom(int32_t id, TypeCode type, void* value) override;
  void OnObject(DObject& o) override;
  void OnOptionalObject(DOptionalSlot& slot, int32_t expectedClassId) override;
  void OnContainer(DContainerSlot& slot) override;
  bool OnObjectById(DObject& o, int32_t id) override;

 private:
  void WriteDocument(DObject& root, const DVersionRecord* version);
  // Head, count, entries of o, under the given entry id.
  void WriteObject(DObject& o, int32_t id);
  void WriteHead(int kind, int32_t id);
  void WriteCompact(uint32_t v);
  bool TakesObject(const DObject& o) const { return (o.modeMask() & modeMask()) != 0; }

  DByteStream out_;
  bool counting_ = false;
  uint32_t counter_ = 0;
  std::string scratch_;
};
