/*
 * Holds the tab captions and the selected index of a tabbed window, maps commands 216 and 217 onto
 * Next and Previous, and reports each real change through onSelect.
 */
#include "ui/tab_set.h"

#include "ui/command_call.h"
#include "ui/command_ids.h"

void TabSet::declareCommands(DCommandDeclarer& d) {
  d.Function(kCmdNextTab, kMaskCommand);
  d.Function(kCmdPreviousTab, kMaskCommand);
}

int32_t TabSet::execute(CommandCall& call) {
  switch (call.CurrentId()) {
    // Returns 1, meaning handled, even when Select ignores the request.
    case kCmdNextTab: Next(); return 1;
    case kCmdPreviousTab: Previous(); return 1;
    default: return DObject::execute(call);
  }
}

void TabSet::AddTab(const std::string& name) {
  captions_.push_back(name.empty() ? "unknown" : name);
  if (selected_ < 0) selected_ = 0;
}

void TabSet::Select(int32_t i) {
  // onSelect runs only on a real change. With 3 tabs and tab 2 selected, Next asks for (2+1)%3 =
  // 0.
  if (i < 0 || size_t(i) >= captions_.size() || i == selected_) return;
  const int32_t previous = selected_;
  selected_ = i;
  if (onSelect) onSelect(previous, i);
}
