// Loads arbitrary bytes into a small object graph. A load must either fail
// with the format error and leave the graph alone, or succeed; a graph that
// was loaded must save and load again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/arrays.h"
#include "storage/dreader.h"
#include "storage/dwriter.h"
#include "storage/value_text.h"

namespace {

// Holds one member of each value type, each with its own id. Only flags uses kMaskFileOnly.
struct FuzzLeaf : DObject {
  int32_t n = 0;
  DString s;
  DByteBlock bytes;
  double d = 0;
  bool flag = false;
  int32_t time = 0;
  uint32_t flags = 0;
  int32_t classId() const override { return 7; }
  void exchange(DExchange& ex) override {
    ex.Int32(n, 1031, kMaskPersist);
    ex.String(s, 1132, kMaskPersist);
    ex.Bytes(bytes, 1133, kMaskPersist);
    ex.Double(d, 1134, kMaskPersist);
    ex.Bool(flag, 1135, kMaskPersist);
    ex.Time(time, 1136, kMaskPersist);
    ex.UInt32(flags, 1137, kMaskFileOnly);
  }
};

// Nests a leaf, a container of further nodes and an optional leaf, so the input can describe trees
// of any depth.
struct FuzzNode : DObject {
  int16_t x = 0;
  FuzzLeaf leaf;
  DPtrArray<FuzzNode> kids;
  std::unique_ptr<FuzzLeaf> opt;
  int32_t classId() const override { return 40; }
  void exchange(DExchange& ex) override {
    ex.Int16(x, 300, kMaskPersist);
    ex.Object(leaf, kMaskPersist);
    ex.Container(kids, kMaskPersist);
    ex.OptionalObject<FuzzLeaf>(opt, 7, kMaskPersist);
  }
};

// Uses each exchange kind at least once: plain values, embedded objects, a container, an optional
// object, an object by id and a string.
struct FuzzRoot : DObject {
  int32_t a = 0;
  FuzzLeaf first;
  FuzzLeaf second;
  DPtrArray<FuzzNode> nodes;
  std::unique_ptr<FuzzNode> opt;
  FuzzLeaf extra;
  DString name;
  int32_t classId() const override { return 30; }
  void exchange(DExchange& ex) override {
    ex.Int32(a, 200, kMaskPersist);
    ex.Object(first, kMaskPersist);
    ex.Object(second, kMaskPersist);
    ex.Container(nodes, kMaskPersist);
    ex.OptionalObject<FuzzNode>(opt, 40, kMaskPersist);
    ex.ObjectById(extra, 500, kMaskPersist);
    ex.String(name, 201, kMaskPersist);
  }
};

// Converts each member to text so that values read from arbitrary bytes also pass through
// ValueToText. The results are discarded.
void TouchTexts(FuzzLeaf& l) {
  ValueToText(kTypeInt32, &l.n);
  ValueToText(kTypeString, &l.s);
  ValueToText(kTypeBytes, &l.bytes);
  ValueToText(kTypeDouble, &l.d);
  ValueToText(kTypeBool, &l.flag);
  ValueToText(kTypeTime, &l.time);
  ValueToText(kTypeBit0 + 5, &l.flags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  FuzzRoot root;
  // The non-default value makes before a recognisable state. A failed load that touched root would
  // then produce different bytes.
  root.a = 12345;
  const std::string before = DWriter().SaveToMemory(root);

  DReader reader;
  if (!reader.LoadFromMemory(root, input)) {
    std::string_view err = reader.ErrorText().view();
    std::string_view suffix = "Fehlerhaftes Dateiformat\n";
    // On failure the error text must end with the format-error line, and saving root must still
    // give before.
    if (err.size() < suffix.size() || err.substr(err.size() - suffix.size()) != suffix) std::abort();
    if (DWriter().SaveToMemory(root) != before) std::abort();  // the target was changed
    return 0;
  }
  // Only reached after a successful load.
  TouchTexts(root.first);
  TouchTexts(root.extra);

  // Saving, loading into a fresh root and saving again must give identical bytes, and that second
  // load must not fail.
  const std::string once = DWriter().SaveToMemory(root);
  FuzzRoot again;
  DReader second;
  if (!second.LoadFromMemory(again, once)) std::abort();
  if (DWriter().SaveToMemory(again) != once) std::abort();
  return 0;
}
