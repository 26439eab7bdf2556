/*
 * Runs command paths: a path is resolved, and then each object along it gets execute() with the
 * call's index pointing at the step after it, so that object acts on the next id or passes the
 * call on through HandOn. A DCancelFunction from any level is caught in Walk and turns the result
 * into 0. CallWithValue writes a member through a converter and then walks the path so the owners
 * can refuse the change, in which case the old value is restored. IsAvailable asks only the last
 * object's isEnabled.
 */
#include "ui/command_call.h"

#include "base/message_table.h"
#include "ui/base_handler.h"
#include "ui/focus_manager.h"
#include "ui/select_walk.h"

// Without a caller sink, the call reports into its own sink.
CommandCall::CommandCall(ResultSink* sink) : sink_(sink ? sink : &ownSink_) {
  InstallBaseHandler();
}

CommandCall::~CommandCall() = default;

int32_t CommandCall::Invoke(const ObjectPath& path, ResultSink* sink, bool focus) {
  CommandCall call(sink);
  call.setWantsFocus(focus);
  return call.Run(path);
}

int32_t CommandCall::InvokeWith(const ObjectPath& path, const CommandValue& argument,
                                ResultSink* sink) {
  CommandCall call(sink);
  call.setArgument(argument);
  return call.Run(path);
}

int32_t CommandCall::Run(const ObjectPath& path) {
  // A pending editor must commit first; if it refuses, nothing runs.
  if (!FocusManager::Instance().CommitEditor()) return 0;
  path_ = path;
  if (!IsResolved(ResolvePath(path_))) return 0;
  index_ = 0;
  return Walk();
}

int32_t CommandCall::Walk() {
  try {
    return HandOn();
  } catch (const DCancelFunction&) {
    return 0;
  }
}

int32_t CommandCall::HandOn() {
  int32_t a = index_ + 1;
  if (a >= static_cast<int32_t>(path_.Size())) return 1;
  // The object at step index_ executes while index_ points at the step after it, so CurrentId
  // gives that object's command. For example, with steps [root, child, cmd] and index_ 0, root
  // executes with index_ 1 and sees child's id.
  DObject* object = path_.Step(a - 1).object;
  if (object == nullptr) throw DCancelFunction();
  index_ = a;
  int32_t r = object->execute(*this);
  // The index is restored after execute, so the caller sees its own position again; a result of 0
  // cancels the whole call.
  index_ = a - 1;
  if (r == 0) throw DCancelFunction();
  return r;
}

void CommandCall::ReturnValue(const CommandValue& value) { sink_->ReturnValue(value); }

int32_t CommandCall::CurrentId() const {
  if (index_ < 0 || index_ >= static_cast<int32_t>(path_.Size())) return -1;
  return path_.Step(index_).id;
}

DObject* CommandCall::Target() const {
  if (index_ < 1 || index_ > static_cast<int32_t>(path_.Size())) return nullptr;
  return path_.Step(index_ - 1).object;
}

void CommandCall::Keep(std::unique_ptr<DObject> object) {
  if (object) kept_.push_back(std::move(object));
}

int32_t CommandCall::CallWithValue(const ObjectPath& path, const CommandValue& value,
                                   ValueConverter& converter, ResultSink* sink) {
  CommandCall call(sink);
  call.path_ = path;
  SelectWalk walk;
  if (walk.Resolve(call.path_) != kSelectMember) return kValueRefused;
  // The walk stops at the member's step; the member belongs to the object
  // of the step before it.
  call.path_.Truncate(walk.stepIndex() + 1);
  int32_t type = walk.memberType();
  void* member = walk.memberAddress();
  call.oldValue_ = ReadMemberValue(type, member);
  call.newValue_ = value;
  if (!converter.Convert(value, type, member)) {
    // A refused conversion may already have touched the member, so the old value is written back.
    WriteMemberValue(type, member, call.oldValue_);
    call.sink_->ShowMessage(DMessageTable::Global().Text(kMsgValueRefused));
    return kValueNotAccepted;
  }
  if (ReadMemberValue(type, member) == call.oldValue_) return kValueUnchanged;
  bool oldChanged = call.sink_->changed();
  call.sink_->setChanged(true);
  // Starting at size minus 2 lets the first HandOn run the member owner's execute with the
  // member's id current.
  call.index_ = static_cast<int32_t>(call.path_.Size()) - 2;
  if (call.Walk() == 1) return kValueDone;
  // When the walk fails, both the sink's changed flag and the member go back to their earlier
  // state.
  call.sink_->setChanged(oldChanged);
  WriteMemberValue(type, member, call.oldValue_);
  return kValueRefused;
}

int32_t CommandCall::IsAvailable(const ObjectPath& path, ResultSink* sink) {
  CommandCall call(sink);
  call.path_ = path;
  if (!IsResolved(ResolvePath(call.path_))) return 0;
  size_t n = call.path_.Size();
  // A path with fewer than two steps has no acting object, and it counts as available.
  if (n < 2) return 1;
  DObject* object = call.path_.Step(n - 2).object;
  if (object == nullptr) return 0;
  call.index_ = static_cast<int32_t>(n) - 1;
  try {
    return object->isEnabled(call);
  } catch (const DCancelFunction&) {
    return 0;
  }
}
