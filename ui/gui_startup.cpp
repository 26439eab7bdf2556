/*
 * Runs the framework's start-up in a fixed order, calling GuiState hooks and the application's
 * optional callbacks in turn. It reports whether the info file and the saved GUI state were read.
 */
#include "ui/gui_startup.h"

GuiStartupResult RunGuiStartup(GuiState& gs, GuiDescription& description,
                               std::string_view descriptionPath, MenuPopup& menuBar,
                               const GuiStartupSteps& steps) {
  GuiStartupResult r;
  r.infoFileRead = steps.loadInfoFile ? steps.loadInfoFile() : false;
  gs.BuildImages();
  description.Load(descriptionPath);
  // Without a shipped layout the bars come from code.
  if (description.defaultLayout.bars.IsEmpty()) gs.BuildDefaultToolBars(description.defaultLayout);
  gs.description = &description;
  if (steps.createWindows) steps.createWindows();
  gs.BuildViews();
  if (steps.readSettings) steps.readSettings();
  r.guiStateRead = steps.readGuiState ? steps.readGuiState() : false;
  // If readGuiState is missing or fails, both the pane defaults here and the default bar layout
  // further down are applied. A state that was read keeps its own layout.
  if (!r.guiStateRead) gs.ApplyGuiDefaults();
  if (steps.nameMainPanes) steps.nameMainPanes();
  if (steps.restorePlacement) steps.restorePlacement(r.guiStateRead);
  if (steps.buildScanners) steps.buildScanners();
  gs.BuildKeyBindings();
  if (!r.guiStateRead) gs.ApplyDefaultBarLayout(description);
  RunBarLayoutWalk(gs.barLayout);
  gs.RebuildToolBars();
  gs.BuildMenuBar(menuBar);
  // menuBar is set only after the bar is built, so RefreshRecentFileMenu finds the file popup.
  // Before this, AddRecentFile only changed the list.
  gs.menuBar = &menuBar;
  gs.RefreshRecentFileMenu();
  return r;
}
