/*
 * Builds the starting layout: the root splits 0.8 to 0.2 into a main row and a bottom row; the
 * main row holds the Project stack and the browser. The named panes are hidden, then one Layout
 * places everything.
 */
#include "ui/pane_default_tree.h"

void BuildDefaultPaneTree(SplitPaneManager& manager, const DefaultPaneWindows& windows) {
  manager.SetOrientation(0, kPaneStackVertical);
  // Any orientation other than kPaneStackVertical lays children side by side, because Vertical
  // tests only that value.
  const int32_t across = 2;
  int32_t main = manager.AddContainerPane(0, 0.8, across, windows.mainContainerId);
  int32_t bottom = manager.AddContainerPane(0, 0.2, across, kPaneIdBottom);
  int32_t project = manager.AddContainerPane(main, 0.3, kPaneStackVertical, kPaneIdProject);
  manager.AddWindowPane(main, 0.7, windows.browser);
  const double projectWeights[3] = {0.35, 0.35, 0.3};
  for (size_t i = 0; i < windows.projectViews.size(); ++i)
    manager.AddWindowPane(project, projectWeights[i], windows.projectViews[i]);
  for (PaneWindow* w : windows.bottomViews) manager.AddWindowPane(bottom, 0.5, w);
  for (int32_t id : windows.hiddenPaneIds) {
    int32_t pane = manager.FindPane(id);
    // Skips ids that FindPane does not find (-1), and the test pane > 0 also keeps the root from
    // being hidden.
    if (pane > 0) manager.HidePane(pane);
  }
  manager.Layout();
}
