// Small persistent classes shared by the storage tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/arrays.h"
#include "base/dstring.h"
#include "storage/dexchange.h"
#include "storage/dobject.h"

namespace testobj {

// One signed 32-bit member and one string member.
struct Leaf : DObject {
  int32_t n = 0;
  DString s;
  int32_t classId() const override { return 7; }
  void exchange(DExchange& ex) override {
    ex.Int32(n, 1031, kMaskPersist);
    ex.String(s, 1132, kMaskPersist);
  }
};

// A member of every type code.
struct AllTypes : DObject {
  DString str;
  DByteBlock bytes;
  bool flag = false;
  int8_t i8 = 0;
  int16_t i16 = 0;
  int32_t i32 = 0;
  uint8_t u8 = 0;
  uint16_t u16 = 0;
  uint32_t u32 = 0;
  float f = 0;
  double d = 0;
  int32_t number = 0;
  int32_t time = 0;
  uint32_t flags = 0;  // stored whole as code 8
  int32_t classId() const override { return 50; }
  void exchange(DExchange& ex) override {
    ex.String(str, 1, kMaskPersist);
    ex.Bytes(bytes, 2, kMaskPersist);
    ex.Bool(flag, 3, kMaskPersist);
    ex.Int8(i8, 4, kMaskPersist);
    ex.Int16(i16, 5, kMaskPersist);
    ex.Int32(i32, 6, kMaskPersist);
    ex.UInt8(u8, 7, kMaskPersist);
    ex.UInt16(u16, 8, kMaskPersist);
    ex.UInt32(u32, 9, kMaskPersist);
    ex.Float(f, 10, kMaskPersist);
    ex.Double(d, 11, kMaskPersist);
    ex.Number(number, 12, kMaskPersist);
    ex.Time(time, 13, kMaskPersist);
    ex.UInt32(flags, 14, kMaskFileOnly);
    ex.Bit(0, flags, 15, kMaskPersist);  // UI walks only: never stored
  }
  bool operator==(const AllTypes& o) const {
    return str == o.str && bytes == o.bytes && flag == o.flag && i8 == o.i8 && i16 == o.i16 &&
           i32 == o.i32 && u8 == o.u8 && u16 == o.u16 && u32 == o.u32 && f == o.f && d == o.d &&
           number == o.number && time == o.time && flags == o.flags;
  }
};

// Records the order of the after-load calls.
inline std::vector<std::string>& AfterLoadLog() {
  static std::vector<std::string> log;
  return log;
}

struct Child : DObject {
  int32_t v = 0;
  std::string tag;  // not stored; names the object in the after-load log
  int32_t classId() const override { return 20; }
  void exchange(DExchange& ex) override { ex.Int32(v, 100, kMaskPersist); }
  void afterLoad(int32_t arg) override {
    AfterLoadLog().push_back("child" + std::to_string(v) + ":" + std::to_string(arg));
  }
};

// A subclass stored under its own class id.
struct OtherChild : Child {
  int32_t classId() const override { return 22; }
};

struct Holder : DObject {
  int32_t a = 0;
  Child first;
  Child second;
  DPtrArray<Child> list;
  std::unique_ptr<Child> opt;
  DString name;
  int32_t classId() const override { return 30; }
  void exchange(DExchange& ex) override {
    ex.Int32(a, 200, kMaskPersist);
    ex.Object(first, kMaskPersist);
    ex.Object(second, kMaskPersist);
    ex.Container(list, kMaskPersist);
    ex.OptionalObject<Child>(opt, 20, kMaskPersist, [](int32_t id) -> std::unique_ptr<Child> {
      if (id == 22) return std::make_unique<OtherChild>();
      return std::make_unique<Child>();
    });
    ex.String(name, 201, kMaskPersist);
  }
  void afterLoad(int32_t arg) override { AfterLoadLog().push_back("holder:" + std::to_string(arg)); }
};

// Values of a Holder as one comparable text.
inline std::string Describe(const Holder& h) {
  std::string s = "a=" + std::to_string(h.a) + " first=" + std::to_string(h.first.v) +
                  " second=" + std::to_string(h.second.v) + " list=[";
  for (size_t i = 0; i < h.list.Size(); ++i) {
    Child* c = h.list[i];
    s += c ? std::to_string(c->classId()) + ":" + std::to_string(c->v) : "null";
    s += ' ';
  }
  s += "] opt=";
  s += h.opt ? std::to_string(h.opt->classId()) + ":" + std::to_string(h.opt->v) : "null";
  s += " name=" + h.name.str();
  return s;
}

inline std::unique_ptr<Holder> SampleHolder() {
  auto h = std::make_unique<Holder>();
  h->a = 42;
  h->first.v = 1;
  h->second.v = 2;
  for (int i = 0; i < 3; ++i) {
    h->list.Add(std::make_unique<Child>())->v = 10 + i;
  }
  h->opt = std::make_unique<Child>();
  h->opt->v = 99;
  h->name = DString("holder");
  return h;
}

// Bytes from a list of values 0..255.
inline std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

inline std::string Hex(std::string_view s) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += ' ';
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// The header a writer without a version record puts in front of the root.
inline std::string PlainHeader() { return std::string("Object 1.0 HDM 1.0", 18) + '\0'; }

}  // namespace testobj
