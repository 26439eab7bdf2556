// GuiStateHandler: the commands of the GUI state object (121 > 122 > 236).
//
//   175  select the current object again: the current selection path with
//        249 appended is invoked
//   194  send a command message to the main frame window
//   212  reset the bar layout
//   others go to the base handler
//
// The GUI state class mixes this in and forwards its command operations:
//
//   void declareCommands(DCommandDeclarer& d) override { DeclareGuiStateCommands(d); }
//   int32_t execute(CommandCall& c) override { return HandleGuiStateCommand(*this, c); }
//   int32_t isEnabled(CommandCall& c) override { return GuiStateCommandEnabled(*this, c); }
#pragma once

#include <cstdint>

#include "storage/dobject.h"

class CommandCall;

class GuiStateHandler {
 public:
  virtual ~GuiStateHandler() = default;

  static void DeclareGuiStateCommands(DCommandDeclarer& d);
  int32_t HandleGuiStateCommand(DObject& self, CommandCall& call);
  int32_t GuiStateCommandEnabled(DObject& self, CommandCall& call);

 protected:
  // 212: remove the bands of the live layout, copy the default layout and
  // rebuild the tool bars.
  virtual void ResetBarLayout() = 0;
  // 194: the command message to the main frame window.
  virtual void SendFrameCommand() = 0;
};
