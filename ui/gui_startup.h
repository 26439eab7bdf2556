// The framework's part of the start-up, in the order in which it runs:
//
//   1. the info file is read (fills the message table)
//   2. hook: build images
//   3. the GUI description is loaded; when it brings no tool bars (the file
//      is missing or damaged), hook: build the default tool bars into its
//      default layout
//   4. the framework's windows are created; hook: build views
//   5. the first settings file is read
//   6. the second settings file is read into the GUI state; when that
//      fails, hook: apply the GUI defaults
//   7. the two main panes get their numbers and captions
//   8. the window placement is restored (saved or default)
//   9. the scanners are built and the console registered
//  10. hook: build the key bindings
//  11. when the second settings file was not read: apply the default bar layout
//  12. the layout walk over the live layout; rebuild the tool bars
//  13. hook: build the menu bar; the menu bar is attached
//
// The steps that belong to the application are callbacks; a missing
// callback is skipped (a missing settings reader counts as failed).
#pragma once

#include <functional>
#include <string_view>

#include "ui/gui_description.h"
#include "ui/gui_state.h"
#include "ui/menu_element.h"

struct GuiStartupSteps {
  std::function<bool()> loadInfoFile;
  std::function<void()> createWindows;
  std::function<void()> readSettings;
  std::function<bool()> readGuiState;
  std::function<void()> nameMainPanes;
  std::function<void(bool guiStateRead)> restorePlacement;
  std::function<void()> buildScanners;
};

struct GuiStartupResult {
  bool infoFileRead = false;
  bool guiStateRead = false;
};

GuiStartupResult RunGuiStartup(GuiState& gs, GuiDescription& description,
                               std::string_view descriptionPath, MenuPopup& menuBar,
                               const GuiStartupSteps& steps);
