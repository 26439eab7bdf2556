// The pane tree the application starts from when no saved layout exists.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ui/pane_manager.h"

constexpr int32_t kPaneIdProject = 181;
constexpr int32_t kPaneIdBottom = 182;

struct DefaultPaneWindows {
  // Id of the container that holds the pane "Project" and the browser view.
  int32_t mainContainerId = 0;
  PaneWindow* browser = nullptr;
  std::array<PaneWindow*, 3> projectViews{};
  std::array<PaneWindow*, 2> bottomViews{};
  // Panes hidden once the tree is built.
  std::vector<int32_t> hiddenPaneIds;
};

// Builds the default tree under the manager's root (which becomes a top to
// bottom stack), hides the named panes and lays the tree out. Missing
// windows are left out.
void BuildDefaultPaneTree(SplitPaneManager& manager, const DefaultPaneWindows& windows);
