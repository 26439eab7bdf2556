/*
 * Implements GuiState's exchange, its default hooks, the rebuild and reset of the bar layout, and
 * the upkeep of the recent-file menu. When barHost or menuBar is null, these methods fall back to
 * changing only the stored layout or list. This lets the state be read and changed before those
 * objects are attached.
 */
#include "ui/gui_state.h"

#include "ui/accelerator_bindings.h"
#include "ui/command_call.h"
#include "ui/menu_bar.h"
#include "ui/tool_bar_defaults.h"

void GuiSelectionRecord::exchange(DExchange& ex) {
  ex.String(text, kMemberSelectionText, kMaskPersist);
  ex.Bool(flag, kMemberSelectionFlag, kMaskPersist);
  ex.Object(path, kMaskPersist);
}

GuiState::GuiState() : recentAnchor(FrameworkRecentAnchor()), barIds{kBarIdA, kBarIdB, kBarIdC} {}

GuiState::~GuiState() = default;

void GuiState::exchange(DExchange& ex) {
  ex.Object(selection, kMaskPersist);
  ex.Object(barLayout, kMaskPersist);
  // The windows and both panes are exchanged only when the walk's mode mask shares no bit with
  // 0x1003. For example, mask 0x0001 skips them and mask 0x0004 includes them.
  if ((ex.modeMask() & kMaskNoWindowWalk) == 0) {
    for (DObject* w : windowObjects)
      if (w) ex.Object(*w, -1);
    if (paneProject) ex.Object(*paneProject, -1);
    if (paneBottom) ex.Object(*paneBottom, -1);
  }
  if (paneManager) ex.Object(*paneManager, kMaskPersist);
  for (DObject* v : viewObjects)
    if (v) ex.Object(*v, kMaskPersist);
  ex.Bool(switch205, kMemberGuiSwitch205, kMaskPersist);
  if (clipboardFormat) ex.Object(*clipboardFormat, kMaskPersist);
  for (int i = 0; i < 4; ++i) ex.Int32(placement[i], kMemberPlacementLeft + i, kMaskPersist);
  ex.Bool(maximized, kMemberPlacementMaximized, kMaskPersist);
  ex.Object(recentFiles, kMaskPersist);
}

void GuiState::BuildDefaultToolBars(BarLayout& layout) { ::BuildDefaultToolBars(layout); }

void GuiState::BuildKeyBindings() {
  if (keyTable) AddFrameworkKeyBindings(*keyTable);
}

void GuiState::BuildMenuBar(MenuPopup& bar) { BuildFrameworkMenuBar(bar, *this); }

void GuiState::AddViewSelectors(MenuPopup& popup) { AddFrameworkViewSelectors(popup); }

void GuiState::ApplyDefaultBarLayout(const GuiDescription& desc) {
  barLayout.CopyFrom(desc.defaultLayout);
  RebuildToolBars();
}

void GuiState::RebuildToolBars() {
  if (barHost) {
    barLayout.Rebuild(*barHost);
  } else {
    // Without a host there is nothing to build, so the layout is only marked built.
    barLayout.built = true;
  }
}

void GuiState::ResetBarLayout() {
  BarLayout empty;
  // With no description attached, the defaults are an empty local layout.
  const BarLayout& defaults = description ? description->defaultLayout : empty;
  if (barHost) {
    barLayout.Reset(defaults, *barHost);
    return;
  }
  // With no host, this path clears the bars before copying, runs the layout walk and marks the
  // layout built itself.
  barLayout.bars.Clear();
  barLayout.CopyFrom(defaults);
  RunBarLayoutWalk(barLayout);
  barLayout.built = true;
}

MenuPopup* FilePopup(MenuPopup& bar) { return bar.FindPopup(kPopupFile); }

void GuiState::AddRecentFile(std::string_view path) {
  // Without an attached menu bar or file popup, only the list changes. The menu items appear at
  // the next RefreshRecentFileMenu.
  MenuPopup* file = menuBar ? FilePopup(*menuBar) : nullptr;
  if (file) {
    recentFiles.AddFile(path, *file, recentAnchor);
  } else {
    recentFiles.Add(path);
  }
}

void GuiState::RemoveRecentFile(std::string_view path) {
  MenuPopup* file = menuBar ? FilePopup(*menuBar) : nullptr;
  if (file) {
    recentFiles.RemoveFile(path, *file, recentAnchor);
  } else {
    recentFiles.Remove(path);
  }
}

void GuiState::RefreshRecentFileMenu() {
  MenuPopup* file = menuBar ? FilePopup(*menuBar) : nullptr;
  if (!file) return;
  // Items are removed before they are inserted again, so repeated refreshes do not stack copies.
  recentFiles.RemoveMenuItems(*file);
  recentFiles.InsertMenuItems(*file, recentAnchor);
}
