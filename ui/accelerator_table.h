// Key bindings: AcceleratorEntry (one binding) and AcceleratorTable (four
// tables, one per modifier number, each indexed by KeyCode).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/dstring.h"
#include "ui/command_ids.h"
#include "ui/key_code.h"
#include "ui/object_path.h"

class ResultSink;

// Modifier numbers: 0 none, 1 Ctrl, 2 Shift, 3 Alt.
enum Modifier : int32_t { kModNone = 0, kModCtrl = 1, kModShift = 2, kModAlt = 3 };
constexpr int32_t kModifierCount = 4;

class AcceleratorEntry : public DObject {
 public:
  AcceleratorEntry() = default;
  AcceleratorEntry(std::string_view keyName, int32_t modifier, int32_t keyCode,
                   const ObjectPath& command);
  ~AcceleratorEntry() override;
  AcceleratorEntry(const AcceleratorEntry&) = delete;
  AcceleratorEntry& operator=(const AcceleratorEntry&) = delete;

  const DString& keyName() const { return keyName_; }
  int32_t modifier() const { return modifier_; }
  int32_t keyCode() const { return keyCode_; }
  const ObjectPath& command() const { return command_; }
  // Handle of the command in the CommandRegistry.
  int32_t handle() const { return handle_; }

  int32_t classId() const override { return kClassAcceleratorEntry; }
  void exchange(DExchange& ex) override;
  // A binding read from a file interns its path here.
  void afterLoad(int32_t arg) override;

 private:
  void Intern();

  DString keyName_;
  int32_t modifier_ = kModNone;
  int32_t keyCode_ = kKeyNone;
  ObjectPath command_;
  int32_t handle_ = -1;
};

class AcceleratorTable {
 public:
  // Creates the binding and stores it in the modifier's table at the key,
  // replacing an earlier binding there. A modifier or key outside the tables,
  // and KeyCode 0, bind nothing (false).
  bool AddBinding(int32_t modifier, int32_t keyCode, std::string_view keyName,
                  const ObjectPath& command);
  const AcceleratorEntry* Find(int32_t modifier, int32_t keyCode) const;
  // Invokes the bound command; true when a binding exists.
  bool KeyPressed(int32_t modifier, int32_t keyCode, ResultSink* sink) const;
  // Number of bindings.
  size_t Count() const;
  void Clear();

 private:
  std::array<std::array<std::unique_ptr<AcceleratorEntry>, kKeyCodeCount>, kModifierCount> tables_;
};
