// DReader: loads a container file or byte buffer into a DObject graph.
//
// The load parses the whole input into a tree of entries first; only when
// that succeeded are the entries applied to the target through its
// exchange(), followed by the after-load walk. A format error therefore leaves
// the target untouched and only sets the error text.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "storage/dentries.h"
#include "storage/dexchange.h"

// Thrown while parsing; caught at the load boundary.
class DExceptReadError : public std::exception {
 public:
  explicit DExceptReadError(DString message) : message_(std::move(message)) {}
  const DString& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  DString message_;
};

class DReader : public DExchange {
 public:
  DReader();
  ~DReader() override;

  // False when the file cannot be opened (error text: message 19) or its
  // format is broken (error text: the reason and "Fehlerhaftes Dateiformat\n").
  bool LoadFromFile(DObject& target, std::string_view path);
  bool LoadFromMemory(DObject& target, std::string_view bytes);
  bool LoadFromMemory(DObject& target, const DByteBlock& bytes) {
    return LoadFromMemory(target,
                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  const DString& ErrorText() const { return error_; }
  // Up to four words of the header text (name, version, "HDM", format
  // version); kept, never checked. Empty for a file without a header.
  const std::vector<DString>& HeaderWords() const { return headerWords_; }

  // Member-level operations on the current object entry; each returns a
  // LookupResult.
  //
  // Reads o from the object entry with o's class id.
  int ReadObjectMember(DObject& o);
  // Reads o from the object entry with the given id.
  int ReadObjectMemberById(DObject& o, int32_t id);
  // Presence test for an object entry; the cursor stays on the entry found.
  int TestObjectEntry(int32_t id);
  // Resizes the array to the stored count and reads element i where the class
  // ids agree.
  int ReadContainer(DContainerSlot& slot);
  // Converts the atom into dest when its stored type code is the given one;
  // storedType (optional) receives the stored code of a found atom. A found
  // atom of another type leaves dest unchanged.
  int ReadAtom(int32_t id, int type, void* dest, int* storedType = nullptr);

  // The object entry members are read from; null outside a load.
  DObjectEntry* CurrentObjectEntry() const {
    return objectStack_.empty() ? nullptr : objectStack_.back();
  }
  DContainerEntry* CurrentContainerEntry() const {
    return containerStack_.empty() ? nullptr : containerStack_.back();
  }

  // Deepest nesting of object and container entries that a file may have.
  static constexpr int kMaxDepth = 20000;

 protected:
  void OnAtom(int32_t id, TypeCode type, void* value) override;
  void OnObject(DObject& o) override;
  void OnOptionalObject(DOptionalSlot& slot, int32_t expectedClassId) override;
  void OnContainer(DContainerSlot& slot) override;
  bool OnObjectById(DObject& o, int32_t id) override;

 private:
  bool Load(DObject& target, std::string input);
  bool LoadHere(DObject& target, std::string input);
  void Apply(DObject& target);
  // Runs o.exchange() with entry current.
  void ReadFrom(DObject& o, DObjectEntry* entry);
  // Takes cost from the work budget; false once it is spent.
  bool Spend(size_t cost);

  std::string input_;  // the atoms of the entry tree point into it
  std::unique_ptr<DObjectEntry> pseudoRoot_;  // freed at the end of a load
  std::vector<DObjectEntry*> objectStack_;
  std::vector<DContainerEntry*> containerStack_;
  std::vector<DString> headerWords_;
  DString error_;
  // Applying a hostile file can revisit entries (two members of one class
  // find the same entry); the budget, proportional to the input size, keeps
  // the work linear. A file written by DWriter spends a fraction of it.
  size_t budget_ = 0;
};
