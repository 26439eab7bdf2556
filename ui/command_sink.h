// ResultSink: the window or menu that started a command call. It carries the
// "changed" flag, receives a returned value, and is the context of messages
// the call shows.
#pragma once

#include "base/dstring.h"
#include "storage/dobject.h"
#include "ui/command_value.h"

class ResultSink {
 public:
  virtual ~ResultSink() = default;

  bool changed() const { return changed_; }
  void setChanged(bool c) { changed_ = c; }

  // Stores a value returned by a command and marks the call as answered.
  virtual void ReturnValue(const CommandValue& v) {
    value_ = v;
    answered_ = true;
  }
  bool answered() const { return answered_; }
  const CommandValue& value() const { return value_; }
  void ClearAnswer() {
    answered_ = false;
    value_ = CommandValue();
  }

  // Shows a message box with this sink as its context.
  virtual void ShowMessage(const DString& text) { lastMessage_ = text; }
  const DString& lastMessage() const { return lastMessage_; }
  // Signals a command that had nothing to act on.
  virtual void Beep() { ++beeps_; }
  int beeps() const { return beeps_; }
  // Asked to show the given object.
  virtual void OpenObject(DObject& /*object*/) {}

 private:
  bool changed_ = false;
  bool answered_ = false;
  CommandValue value_;
  DString lastMessage_;
  int beeps_ = 0;
};
