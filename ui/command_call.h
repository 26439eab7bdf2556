// CommandCall: one running invocation of a command path.
//
// The call resolves its path, then walks it: the object of each step gets
// execute() while the call's index points at the next step, whose id it acts
// on. An object either handles that id or hands the call on; returning 0
// raises DCancelFunction, which ends the whole call.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/command_sink.h"
#include "ui/command_value.h"
#include "ui/object_path.h"

// Ends a command call early; caught by the invocation.
struct DCancelFunction {};

// Results of a call with a value.
enum ValueCallResult : int32_t {
  kValueRefused = 0,     // an object on the path refused the change; old value restored
  kValueDone = 1,
  kValueUnchanged = 2,   // the converted value equals the current one
  kValueNotAccepted = 3, // the converter refused the value; old value restored
};

class CommandCall {
 public:
  explicit CommandCall(ResultSink* sink = nullptr);
  ~CommandCall();
  CommandCall(const CommandCall&) = delete;
  CommandCall& operator=(const CommandCall&) = delete;

  // Invokes path: 1 when the call reached its end or was handled, 0 when it
  // was refused or cancelled or the path does not resolve.
  static int32_t Invoke(const ObjectPath& path, ResultSink* sink, bool focus = false);
  // The same with an argument value handed to the objects on the path.
  static int32_t InvokeWith(const ObjectPath& path, const CommandValue& argument,
                            ResultSink* sink);
  // Sets the member that path addresses to value through the converter;
  // a ValueCallResult.
  static int32_t CallWithValue(const ObjectPath& path, const CommandValue& value,
                               ValueConverter& converter, ResultSink* sink);
  // Non-zero when the command of path is available: the object of the step
  // before the last answers isEnabled() for the last step's id.
  static int32_t IsAvailable(const ObjectPath& path, ResultSink* sink = nullptr);

  // Runs this call on path (see Invoke).
  int32_t Run(const ObjectPath& path);
  // Calls execute() of the next object; 1 when the path has ended.
  int32_t HandOn();
  // Stores a value in the sink and marks the call as answered.
  void ReturnValue(const CommandValue& value);

  ObjectPath& path() { return path_; }
  const ObjectPath& path() const { return path_; }
  int32_t index() const { return index_; }
  void setIndex(int32_t i) { index_ = i; }
  // Id of the step at the current index: the command an object acts on.
  int32_t CurrentId() const;
  // Object of the step before the current index: the one that acts.
  DObject* Target() const;
  ResultSink* sink() const { return sink_; }

  // Whether the view that a command opens should take the focus.
  bool wantsFocus() const { return focus_; }
  void setWantsFocus(bool f) { focus_ = f; }
  // Argument of a command with an argument value; null for other calls.
  const CommandValue* argument() const { return hasArgument_ ? &argument_ : nullptr; }
  void setArgument(const CommandValue& v) {
    argument_ = v;
    hasArgument_ = true;
  }
  // For calls with a value: the new value and the member's old value.
  const CommandValue& newValue() const { return newValue_; }
  const CommandValue& oldValue() const { return oldValue_; }

  // Keeps an object that a command removed alive until the call ends, since
  // the objects of the path may still be on the stack.
  void Keep(std::unique_ptr<DObject> object);

 private:
  // Steps 3 to 5 of an invocation on a resolved path.
  int32_t Walk();

  ObjectPath path_;
  int32_t index_ = 0;
  ResultSink* sink_;
  ResultSink ownSink_;
  bool focus_ = false;
  bool hasArgument_ = false;
  CommandValue argument_;
  CommandValue newValue_;
  CommandValue oldValue_;
  std::vector<std::unique_ptr<DObject>> kept_;
};
