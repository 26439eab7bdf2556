// DExchange: the visitor that runs a class's exchange() description.
//
// The typed member operations check the member mask against the mode mask and
// hand the member to a virtual hook; DWriter, DReader and the UI walks
// override the hooks they need. The base class implements the after-load walk
// (mode 9): nested objects run their exchange() first, then their afterLoad().
#pragma once

#include <cstdint>
#include <climits>
#include <functional>
#include <type_traits>
#include <memory>
#include <vector>

#include "base/arrays.h"
#include "base/dstring.h"
#include "storage/dobject.h"

// Value type codes, one byte in the file. 16..47 stand for one bit of a
// 32-bit flags word (bit = code - 16).
enum TypeCode : uint8_t {
  kTypeString = 0,
  kTypeBytes = 1,
  kTypeBool = 2,
  kTypeInt8 = 3,
  kTypeInt16 = 4,
  kTypeInt32 = 5,
  kTypeUInt8 = 6,
  kTypeUInt16 = 7,
  kTypeUInt32 = 8,
  kTypeFloat = 9,
  kTypeDouble = 10,
  kTypeNumber = 11,  // signed 32-bit node and page numbers
  kTypeTime = 12,    // signed 32-bit seconds since 1970 UTC
  kTypeBit0 = 16,
};

using DByteBlock = std::vector<uint8_t>;

// Date-time value meaning "unknown".
constexpr int32_t kTimeUnknown = INT32_MIN;

// Exchange modes and their mode masks.
enum ExchangeMode : int32_t {
  kModeWrite = 0,
  kModeRead = 1,
  kModeEnumerate = 2,
  kModeSelect = 3,
  kModeUi4 = 4,
  kModeUi8 = 8,
  kModeAfterLoad = 9,
  kModeUi10 = 10,
};
int32_t ModeMaskOf(int32_t mode);

// Type-erased view of an array of objects for the container hooks.
class DContainerSlot {
 public:
  virtual ~DContainerSlot() = default;
  virtual size_t Size() const = 0;
  virtual DObject* At(size_t i) = 0;
  // New elements are default-constructed.
  virtual void Resize(size_t n) = 0;
  // Moves element `from` to position `to`, shifting those between; false when
  // the array cannot do it or an index is out of range.
  virtual bool Move(size_t /*from*/, size_t /*to*/) { return false; }
  // Removes element i and hands it to the caller; null when out of range or
  // when the array cannot do it.
  virtual std::unique_ptr<DObject> Take(size_t /*i*/) { return nullptr; }
  // Read side, for arrays that hold objects of several classes: when stored
  // element i has another class id than element i of the array, the reader
  // asks for a new element of the stored class in its place and reads it.
  // Null (the default, and for class ids the array does not know) leaves
  // element i as it is, unread.
  virtual DObject* MakeAt(size_t /*i*/, int32_t /*classId*/) { return nullptr; }
};

// Type-erased view of an optional object member (a pointer that may be null).
class DOptionalSlot {
 public:
  virtual ~DOptionalSlot() = default;
  virtual DObject* Get() = 0;
  // Makes a new object for the class id through the member's factory.
  virtual DObject* Make(int32_t classId) = 0;
};

class DExchange {
 public:
  explicit DExchange(int32_t mode) : mode_(mode), modeMask_(ModeMaskOf(mode)) {}
  DExchange(int32_t mode, int32_t modeMask) : mode_(mode), modeMask_(modeMask) {}
  virtual ~DExchange() = default;

  int32_t mode() const { return mode_; }
  int32_t modeMask() const { return modeMask_; }
  bool Takes(int32_t memberMask) const { return (memberMask & modeMask_) != 0; }
  // Argument of the after-load walk: 1 after a load, 0 for a new document.
  int32_t argument() const { return argument_; }
  void setArgument(int32_t a) { argument_ = a; }

  void String(DString& v, int32_t id, int32_t mask) { AtomIf(id, kTypeString, &v, mask); }
  void Bytes(DByteBlock& v, int32_t id, int32_t mask) { AtomIf(id, kTypeBytes, &v, mask); }
  void Bool(bool& v, int32_t id, int32_t mask) { AtomIf(id, kTypeBool, &v, mask); }
  void Int8(int8_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeInt8, &v, mask); }
  void Int16(int16_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeInt16, &v, mask); }
  void Int32(int32_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeInt32, &v, mask); }
  void UInt8(uint8_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeUInt8, &v, mask); }
  void UInt16(uint16_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeUInt16, &v, mask); }
  void UInt32(uint32_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeUInt32, &v, mask); }
  void Float(float& v, int32_t id, int32_t mask) { AtomIf(id, kTypeFloat, &v, mask); }
  void Double(double& v, int32_t id, int32_t mask) { AtomIf(id, kTypeDouble, &v, mask); }
  void Number(int32_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeNumber, &v, mask); }
  void Time(int32_t& v, int32_t id, int32_t mask) { AtomIf(id, kTypeTime, &v, mask); }

  // One bit of a flags word; acts only in the UI walks (modes 2, 3 and 10).
  void Bit(int bit, uint32_t& flags, int32_t id, int32_t mask) {
    if (Takes(mask)) OnBit(bit, flags, id);
  }

  // A nested object; its entry is identified by its class id.
  void Object(DObject& o, int32_t mask) {
    if (Takes(mask) && (o.modeMask() & modeMask_) != 0) OnObject(o);
  }

  // A pointer that may be null; expectedClassId names the class stored.
  template <class T>
  void OptionalObject(std::unique_ptr<T>& p, int32_t expectedClassId, int32_t mask,
                      std::function<std::unique_ptr<T>(int32_t)> factory = nullptr) {
    if (!Takes(mask)) return;
    struct Slot : DOptionalSlot {
      std::unique_ptr<T>& p;
      std::function<std::unique_ptr<T>(int32_t)>& f;
      Slot(std::unique_ptr<T>& p, std::function<std::unique_ptr<T>(int32_t)>& f) : p(p), f(f) {}
      DObject* Get() override { return p.get(); }
      DObject* Make(int32_t classId) override {
        if (f) {
          p = f(classId);
        } else if constexpr (std::is_default_constructible_v<T>) {
          p = std::make_unique<T>();
        }
        return p.get();
      }
    } slot(p, factory);
    OnOptionalObject(slot, expectedClassId);
  }

  // An array of objects.
  template <class T>
  void Container(DPtrArray<T>& arr, int32_t mask) {
    if (!Takes(mask)) return;
    struct Slot : DContainerSlot {
      DPtrArray<T>& a;
      explicit Slot(DPtrArray<T>& a) : a(a) {}
      size_t Size() const override { return a.Size(); }
      DObject* At(size_t i) override { return a[i]; }
      void Resize(size_t n) override {
        a.Resize(n, [] { return std::make_unique<T>(); });
      }
      bool Move(size_t from, size_t to) override {
        if (from >= a.Size() || to >= a.Size()) return false;
        a.Insert(to, a.Release(from));
        return true;
      }
      std::unique_ptr<DObject> Take(size_t i) override {
        if (i >= a.Size()) return nullptr;
        return a.Release(i);
      }
    } slot(arr);
    OnContainer(slot);
  }
  template <class T>
  void Container(std::vector<std::unique_ptr<T>>& arr, int32_t mask) {
    if (!Takes(mask)) return;
    struct Slot : DContainerSlot {
      std::vector<std::unique_ptr<T>>& a;
      explicit Slot(std::vector<std::unique_ptr<T>>& a) : a(a) {}
      size_t Size() const override { return a.size(); }
      DObject* At(size_t i) override { return a[i].get(); }
      void Resize(size_t n) override {
        size_t old = a.size();
        a.resize(n);
        for (size_t i = old; i < n; ++i) a[i] = std::make_unique<T>();
      }
      bool Move(size_t from, size_t to) override {
        if (from >= a.size() || to >= a.size()) return false;
        std::unique_ptr<T> p = std::move(a[from]);
        a.erase(a.begin() + from);
        a.insert(a.begin() + to, std::move(p));
        return true;
      }
      std::unique_ptr<DObject> Take(size_t i) override {
        if (i >= a.size()) return nullptr;
        std::unique_ptr<DObject> p = std::move(a[i]);
        a.erase(a.begin() + i);
        return p;
      }
    } slot(arr);
    OnContainer(slot);
  }

  // An array through a slot of its own (arrays of several classes).
  void Container(DContainerSlot& slot, int32_t mask) {
    if (Takes(mask)) OnContainer(slot);
  }

  // Read side: reads o from the object entry with the given id when one is
  // present; true when it was found. Other modes treat it as Object().
  bool ObjectById(DObject& o, int32_t id, int32_t mask) {
    if (!Takes(mask)) return false;
    return OnObjectById(o, id);
  }

 protected:
  void AtomIf(int32_t id, TypeCode type, void* value, int32_t mask) {
    if (Takes(mask)) OnAtom(id, type, value);
  }

  // Hooks. The defaults do what every walk but write and read needs: visit
  // nested objects, and in the after-load walk call their afterLoad().
  virtual void OnAtom(int32_t /*id*/, TypeCode /*type*/, void* /*value*/) {}
  virtual void OnBit(int /*bit*/, uint32_t& /*flags*/, int32_t /*id*/) {}
  virtual void OnObject(DObject& o);
  virtual void OnOptionalObject(DOptionalSlot& slot, int32_t expectedClassId);
  virtual void OnContainer(DContainerSlot& slot);
  virtual bool OnObjectById(DObject& o, int32_t id);

 private:
  int32_t mode_;
  int32_t modeMask_;
  int32_t argument_ = 0;
};

// Runs the after-load walk (mode 9) over root with the given argument.
void RunAfterLoad(DObject& root, int32_t argument);
