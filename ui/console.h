// Console: receives parsed console commands. "exit" closes the main window
// and marks the application as closing; every other command answers
// "unknown Command" and a line end in the console's output text.
//
// The console is a result sink whose current path is the project; asked to
// open an object, it stands on the focus manager's sink stack while it takes
// that object's path as its current path.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "base/dstring.h"
#include "ui/command_sink.h"
#include "ui/object_path.h"
#include "ui/vocabulary.h"

struct ConsoleCommand {
  int32_t keyword = 0;  // 1..8 from the console keywords, 0 for an unknown word
  DString word;         // the command word as typed
  std::vector<DString> arguments;
};

class Console : public ResultSink {
 public:
  Console();

  // Splits a line into a command word and its arguments with the console
  // vocabulary; "#" and "=" are arguments of their own.
  ConsoleCommand Parse(std::string_view line) const;
  void Execute(const ConsoleCommand& command);
  void RunLine(std::string_view line) { Execute(Parse(line)); }

  const DString& Output() const { return output_; }
  void ClearOutput() { output_.Clear(); }
  bool closing() const { return closing_; }
  // Posts the close message to the main window.
  void SetCloseMainWindow(std::function<void()> close) { closeMainWindow_ = std::move(close); }

  const ObjectPath& CurrentPath() const { return path_; }
  void OpenObject(DObject& object) override;

 private:
  ConsoleVocabulary vocabulary_;
  DString output_;
  bool closing_ = false;
  std::function<void()> closeMainWindow_;
  ObjectPath path_;
};
