/*
 * Interns command entries in a vector of owned slots, where a handle is simply the slot index. Add
 * either counts one more holder on an equal entry or fills the first empty slot, and otherwise
 * appends a new one. Release frees the slot when the last holder goes. Run and IsChecked resolve
 * the entry's path with SelectWalk and read the target member through ReadMemberValue. They then
 * hand a value, or the bare path, to CommandCall.
 */
#include "ui/command_registry.h"

#include "ui/command_call.h"
#include "ui/select_walk.h"

CommandRegistry& CommandRegistry::Global() {
  static CommandRegistry registry;
  return registry;
}

int32_t CommandRegistry::Add(CommandKind kind, const ObjectPath& path,
                             const CommandValue* value) {
  // The first empty slot is only remembered, and the scan goes on, so an equal live entry anywhere
  // wins. For example, with slots [A, empty, B], Add(B) returns 2 with two holders, while Add(C)
  // fills slot 1.
  int32_t free_slot = kNoCommand;
  for (size_t i = 0; i < slots_.size(); ++i) {
    Entry* e = slots_[i].get();
    if (e == nullptr) {
      if (free_slot == kNoCommand) free_slot = static_cast<int32_t>(i);
      continue;
    }
    // Comparing hasValue keeps a plain or checkable entry apart from an argument entry on the same
    // path. The stored value is compared only when one is given.
    if (e->kind == kind && e->path == path && e->hasValue == (value != nullptr) &&
        (value == nullptr || e->value == *value)) {
      ++e->holders;
      return static_cast<int32_t>(i);
    }
  }
  auto e = std::make_unique<Entry>();
  e->kind = kind;
  e->path = path;
  if (value) {
    e->hasValue = true;
    e->value = *value;
  }
  e->holders = 1;
  if (free_slot != kNoCommand) {
    slots_[static_cast<size_t>(free_slot)] = std::move(e);
    return free_slot;
  }
  slots_.push_back(std::move(e));
  return static_cast<int32_t>(slots_.size() - 1);
}

CommandRegistry::Entry* CommandRegistry::Find(int32_t handle) const {
  // Negative handles, handles past the end and released slots, which hold null after reset, all
  // give null.
  if (handle < 0 || static_cast<size_t>(handle) >= slots_.size()) return nullptr;
  return slots_[static_cast<size_t>(handle)].get();
}

void CommandRegistry::Release(int32_t handle) {
  Entry* e = Find(handle);
  if (e == nullptr) return;
  // A freed index can be handed out again by a later Add for another command, so a handle kept
  // past its last Release may name a different entry.
  if (--e->holders == 0) slots_[static_cast<size_t>(handle)].reset();
}

const ObjectPath* CommandRegistry::Path(int32_t handle) const {
  Entry* e = Find(handle);
  return e ? &e->path : nullptr;
}

CommandKind CommandRegistry::Kind(int32_t handle) const {
  Entry* e = Find(handle);
  return e ? e->kind : CommandKind::kPlain;
}

const CommandValue* CommandRegistry::Argument(int32_t handle) const {
  Entry* e = Find(handle);
  return e && e->hasValue ? &e->value : nullptr;
}

size_t CommandRegistry::Holders(int32_t handle) const {
  Entry* e = Find(handle);
  return e ? e->holders : 0;
}

size_t CommandRegistry::Count() const {
  size_t n = 0;
  for (const auto& s : slots_)
    if (s) ++n;
  return n;
}

int32_t CommandRegistry::Run(int32_t handle, ResultSink* sink) const {
  Entry* e = Find(handle);
  if (e == nullptr) return 0;
  // Copy first: the command may release this very entry.
  Entry entry{e->kind, e->path, e->hasValue, e->value, 0};
  if (entry.kind == CommandKind::kPlain) return CommandCall::Invoke(entry.path, sink);

  ObjectPath probe(entry.path);
  SelectWalk walk;
  int32_t status = walk.Resolve(probe);
  if (status == kSelectMember) {
    SameTypeConverter converter;
    CommandValue v;
    if (entry.kind == CommandKind::kCheckable) {
      // The new value is the inverse of the current one: a member reading 1 gives Bool(false), and
      // one reading 0 gives Bool(true).
      v = CommandValue::Bool(ReadMemberValue(walk.memberType(), walk.memberAddress()).AsInt() == 0);
      if (walk.memberType() != kTypeBool && !(walk.memberType() >= 16 && walk.memberType() <= 47)) {
        // A numeric flag: toggle between 0 and 1 in its own type.
        CommandValue cur = ReadMemberValue(walk.memberType(), walk.memberAddress());
        v = cur;
        // For example, an Int32 member holding 5 becomes bytes 00 00 00 00, and one holding 0
        // becomes 01 00 00 00, which is 1.
        for (auto& b : v.bytes) b = 0;
        if (cur.AsInt() == 0 && !v.bytes.empty()) v.bytes[0] = 1;
      }
    } else {
      v = entry.value;
    }
    int32_t r = CommandCall::CallWithValue(entry.path, v, converter, sink);
    // An unchanged result also counts as done, so setting a member to the value it already has
    // returns 1.
    return r == kValueDone || r == kValueUnchanged ? 1 : 0;
  }
  // The path ended at something other than a member, so the command itself receives the argument.
  if (entry.kind == CommandKind::kArgument) return CommandCall::InvokeWith(entry.path, entry.value, sink);
  return CommandCall::Invoke(entry.path, sink);
}

int32_t CommandRegistry::IsEnabled(int32_t handle) const {
  Entry* e = Find(handle);
  if (e == nullptr) return 0;
  ObjectPath path(e->path);
  return CommandCall::IsAvailable(path);
}

bool CommandRegistry::IsChecked(int32_t handle) const {
  Entry* e = Find(handle);
  if (e == nullptr || e->kind == CommandKind::kPlain) return false;
  ObjectPath probe(e->path);
  SelectWalk walk;
  if (walk.Resolve(probe) != kSelectMember) return false;
  CommandValue cur = ReadMemberValue(walk.memberType(), walk.memberAddress());
  if (e->kind == CommandKind::kCheckable) return cur.AsInt() != 0;
  // Type and bytes must match exactly, so an Int32 member holding 3 is checked only for the
  // argument Int32(3).
  return cur == e->value;
}
