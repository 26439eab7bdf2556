/*
 * Splits a typed line with a Scanner over the console vocabulary, then acts on the keyword found
 * for the first word. Only the exit keyword has an action.
 */
#include "ui/console.h"

#include "ui/focus_manager.h"
#include "web/scanner.h"

Console::Console() : vocabulary_(BuildConsoleVocabulary()), path_(ObjectPath::Project()) {}

ConsoleCommand Console::Parse(std::string_view line) const {
  ConsoleCommand c;
  Scanner scanner(&vocabulary_.tokens, &vocabulary_.classes);
  scanner.SetInput(line);
  bool first = true;
  for (int32_t kind = scanner.NextToken(); kind != Scanner::kEnd; kind = scanner.NextToken()) {
    // Blanks, line breaks and a lone "\r" never become the command word or an argument.
    if (kind == kClassBlank || kind == kClassNewline) continue;
    const DString& text = scanner.TokenText();
    if (kind == kClassPunct && (text == "\r")) continue;
    if (first) {
      c.word = text;
      // A first token that is not a word keeps keyword 0, so Execute answers "unknown Command".
      if (kind == kClassWord) c.keyword = vocabulary_.keywords.FindOr(text.view(), 0);
      first = false;
    } else {
      c.arguments.push_back(text);
    }
  }
  return c;
}

void Console::Execute(const ConsoleCommand& command) {
  if (command.keyword == kConsoleExit) {
    closing_ = true;
    if (closeMainWindow_) closeMainWindow_();
    return;
  }
  output_.Append("unknown Command");
  output_.Append("\r\n");
}

void Console::OpenObject(DObject& object) {
  FocusManager& fm = FocusManager::Instance();
  // While the object's path is computed, this console is the focus manager's top sink. It is
  // popped again afterwards.
  fm.PushSink(this);
  path_ = ObjectPath::ForObject(object);
  fm.PopSink();
}
