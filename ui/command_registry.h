// CommandRegistry: the process-wide table that interns command paths. Menu
// items, tool bar buttons and key bindings keep the handle, not the path.
//
// Entries are plain commands, checkable commands (their target reports an
// on/off state) or commands with an argument value. Equal entries share one
// slot; each Add counts a holder and each Release drops one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/command_value.h"
#include "ui/object_path.h"

class ResultSink;

enum class CommandKind : int32_t { kPlain = 0, kCheckable = 1, kArgument = 2 };

class CommandRegistry {
 public:
  static constexpr int32_t kNoCommand = -1;

  static CommandRegistry& Global();

  int32_t AddPlain(const ObjectPath& path) { return Add(CommandKind::kPlain, path, nullptr); }
  int32_t AddCheckable(const ObjectPath& path) {
    return Add(CommandKind::kCheckable, path, nullptr);
  }
  int32_t AddArgument(const ObjectPath& path, const CommandValue& value) {
    return Add(CommandKind::kArgument, path, &value);
  }
  // Drops one holder of the entry; the slot is freed with the last one.
  void Release(int32_t handle);

  bool IsValid(int32_t handle) const { return Find(handle) != nullptr; }
  const ObjectPath* Path(int32_t handle) const;
  CommandKind Kind(int32_t handle) const;
  // The stored argument of an argument entry; null for the other kinds.
  const CommandValue* Argument(int32_t handle) const;
  size_t Holders(int32_t handle) const;
  // Number of live entries.
  size_t Count() const;

  // Runs the entry's command:
  //  - plain: invokes the path;
  //  - checkable: a path that ends at a member toggles it through a call with
  //    a value; a path that ends at a command is invoked;
  //  - argument: a path that ends at a member is set to the argument through
  //    a call with a value; a path that ends at a command is invoked with
  //    the argument.
  // 1 when done, 0 when refused or unknown.
  int32_t Run(int32_t handle, ResultSink* sink) const;
  // Non-zero when the command is available.
  int32_t IsEnabled(int32_t handle) const;
  // The on/off state: for a checkable entry the member's value is non-zero,
  // for an argument entry the member equals the argument.
  bool IsChecked(int32_t handle) const;

  // Empties the table (handles held elsewhere become invalid).
  void Clear() { slots_.clear(); }

 private:
  struct Entry {
    CommandKind kind;
    ObjectPath path;
    bool hasValue = false;
    CommandValue value;
    size_t holders = 0;
  };
  int32_t Add(CommandKind kind, const ObjectPath& path, const CommandValue* value);
  Entry* Find(int32_t handle) const;

  std::vector<std::unique_ptr<Entry>> slots_;
};
