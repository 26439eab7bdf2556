// DObject: base of every persistent class.
//
// A class describes itself once, in exchange(): one typed call per member on
// the DExchange it is given, always in the same order. The visitor's mode
// decides what the calls do (write, read, after-load walk, UI walks), so the
// order of the calls is the file layout.
#pragma once

#include <cstdint>

class DExchange;
class CommandCall;

// Receives the command ids a class handles, each as a function member with
// its member mask (see DObject::declareCommands).
class DCommandDeclarer {
 public:
  virtual ~DCommandDeclarer() = default;
  virtual void Function(int32_t id, int32_t mask) = 0;
};

// Member masks. A member takes part in a walk when its mask and the walk's
// mode mask have a bit in common.
constexpr int32_t kMaskPersist = 46043;  // 0xB3DB: written, read and seen by the UI walks
constexpr int32_t kMaskFileOnly = 3;     // written and read, invisible to the UI walks
constexpr int32_t kMaskUiOnly = 46072;   // 0xB3F8: seen by the UI walks, never stored

class DObject {
 public:
  virtual ~DObject() = default;

  // Identifies the class in a container: 0..16383.
  virtual int32_t classId() const = 0;
  // Exchange modes this object takes part in; an object whose mask has no
  // bit in common with the walk's mode mask is skipped entirely.
  virtual int32_t modeMask() const { return -1; }
  // Used by the UI framework's walks.
  virtual int32_t stateFlags() const { return 0; }
  virtual void exchange(DExchange& ex) = 0;
  // Runs after the object and all its children were loaded (argument 1) or
  // after a new document was made (argument 0).
  virtual void afterLoad(int32_t /*arg*/) {}

  // UI framework operations.
  // Lists the command ids this class handles; the default declares none.
  virtual void declareCommands(DCommandDeclarer& /*d*/) {}
  // Acts on the command id of the call's current step: non-zero = handled
  // (or handed on successfully), 0 = refused. The default is the UI
  // framework's base handler once it is installed.
  virtual int32_t execute(CommandCall& call) {
    return baseExecute ? baseExecute(*this, call) : 0;
  }
  // Non-zero when the command of the call's current step is available.
  virtual int32_t isEnabled(CommandCall& call) {
    return baseIsEnabled ? baseIsEnabled(*this, call) : 1;
  }

  // The base handler behind the defaults above; the UI library installs it.
  using CommandHook = int32_t (*)(DObject&, CommandCall&);
  inline static CommandHook baseExecute = nullptr;
  inline static CommandHook baseIsEnabled = nullptr;
};
