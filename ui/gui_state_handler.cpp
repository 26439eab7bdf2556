/*
 * Declares and dispatches the GUI state's three commands. Reset and frame command go to the pure
 * virtuals the class implements; other ids fall to the base handler with self.
 */
#include "ui/gui_state_handler.h"

#include "ui/base_handler.h"
#include "ui/command_call.h"
#include "ui/command_ids.h"
#include "ui/focus_manager.h"

void GuiStateHandler::DeclareGuiStateCommands(DCommandDeclarer& d) {
  d.Function(kCmdResetBarLayout, kMaskCommand);
  d.Function(kCmdSelectAgain, kMaskCommand);
  d.Function(kCmdFrameCommand, kMaskCommand);
}

int32_t GuiStateHandler::HandleGuiStateCommand(DObject& self, CommandCall& call) {
  switch (call.CurrentId()) {
    case kCmdSelectAgain:
      // Takes the focus manager's selection path, appends the select command, and returns the
      // result of invoking it.
      return CommandCall::Invoke(FocusManager::Instance().Selection().With(kCmdSelect),
                                 call.sink());
    case kCmdFrameCommand:
      SendFrameCommand();
      return 1;
    case kCmdResetBarLayout:
      ResetBarLayout();
      return 1;
    default:
      return BaseExecute(self, call);
  }
}

int32_t GuiStateHandler::GuiStateCommandEnabled(DObject& /*self*/, CommandCall& call) {
  // Only select-again depends on state; every other id reports 1.
  if (call.CurrentId() == kCmdSelectAgain)
    return CommandCall::IsAvailable(FocusManager::Instance().Selection().With(kCmdSelect),
                                    call.sink());
  return 1;
}
