/*
 * Stores key bindings as AcceleratorEntry objects in a fixed two-level array and dispatches key
 * presses through the global CommandRegistry. Each entry interns its command path for a registry
 * handle when it is built and again after it is loaded, and releases that handle when it is
 * destroyed. KeyPressed looks the key up with Find and runs the handle with the caller's sink.
 */
#include "ui/accelerator_table.h"

#include "ui/command_registry.h"

AcceleratorEntry::AcceleratorEntry(std::string_view keyName, int32_t modifier, int32_t keyCode,
                                   const ObjectPath& command)
    : keyName_(keyName), modifier_(modifier), keyCode_(keyCode), command_(command) {
  Intern();
}

AcceleratorEntry::~AcceleratorEntry() { CommandRegistry::Global().Release(handle_); }

void AcceleratorEntry::Intern() {
  CommandRegistry& r = CommandRegistry::Global();
  // The old handle is released before a new one is added, so re-interning after a load does not
  // leave a second registry entry behind.
  r.Release(handle_);
  handle_ = r.AddPlain(command_);
}

void AcceleratorEntry::exchange(DExchange& ex) {
  ex.String(keyName_, kMemberKeyName, kMaskPersist);
  ex.Int32(modifier_, kMemberKeyModifier, kMaskPersist);
  ex.Int32(keyCode_, kMemberKeyCode, kMaskPersist);
  // The command path is exchanged only under the file-only mask, while the name, modifier and key
  // code use the persist mask.
  ex.Object(command_, kMaskFileOnly);
}

void AcceleratorEntry::afterLoad(int32_t /*arg*/) { Intern(); }

bool AcceleratorTable::AddBinding(int32_t modifier, int32_t keyCode, std::string_view keyName,
                                  const ObjectPath& command) {
  if (modifier < 0 || modifier >= kModifierCount) return false;
  // kKeyNone is rejected as well as anything below it, so a slot at key 0 is never filled.
  if (keyCode <= kKeyNone || keyCode >= kKeyCodeCount) return false;
  // Assigning the unique_ptr destroys any earlier entry in the slot, and that entry's destructor
  // releases its registry handle.
  tables_[modifier][keyCode] =
      std::make_unique<AcceleratorEntry>(keyName, modifier, keyCode, command);
  return true;
}

const AcceleratorEntry* AcceleratorTable::Find(int32_t modifier, int32_t keyCode) const {
  if (modifier < 0 || modifier >= kModifierCount) return nullptr;
  if (keyCode <= kKeyNone || keyCode >= kKeyCodeCount) return nullptr;
  // Null both for an out-of-range modifier or key and for an empty slot.
  return tables_[modifier][keyCode].get();
}

bool AcceleratorTable::KeyPressed(int32_t modifier, int32_t keyCode, ResultSink* sink) const {
  const AcceleratorEntry* e = Find(modifier, keyCode);
  if (e == nullptr) return false;
  // A binding exists, so true is returned whatever the command itself does with the sink.
  CommandRegistry::Global().Run(e->handle(), sink);
  return true;
}

size_t AcceleratorTable::Count() const {
  size_t n = 0;
  for (const auto& t : tables_)
    for (const auto& e : t)
      if (e) ++n;
  return n;
}

void AcceleratorTable::Clear() {
  for (auto& t : tables_)
    for (auto& e : t) e.reset();
}
