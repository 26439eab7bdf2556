// The framework's default menu bar.
//
//   517 File:   new, open, close | save, save as | exit
//   518 Edit:   cut, copy, paste | delete, move up, move down | select again
//   519 View:   520 tool bars (one check item per bar | flat | labels),
//               status bar check, 521 windows (view selectors | panes | open,
//               remove)
//   522 Help:   help topics | about
#pragma once

#include <cstdint>

#include "ui/bar_layout.h"
#include "ui/menu_element.h"
#include "ui/object_path.h"

constexpr int32_t kPopupFile = 517;
constexpr int32_t kPopupEdit = 518;
constexpr int32_t kPopupView = 519;
constexpr int32_t kPopupToolBars = 520;
constexpr int32_t kPopupWindows = 521;
constexpr int32_t kPopupHelp = 522;

class GuiState;

// Fills bar (the menu bar's root popup) with the four popups; the view
// selectors come from gs.AddViewSelectors(), the tool bar items from the live
// layout of gs.
void BuildFrameworkMenuBar(MenuPopup& bar, GuiState& gs);

// The four view selectors: check items GUI state > 127, 128, 129, 214 > 30.
void AddFrameworkViewSelectors(MenuPopup& popup);

// One check item per bar of the layout: GUI state > 183 > [i] > 185.
void AddToolBarItems(MenuPopup& popup, const BarLayout& layout);
ObjectPath ToolBarTogglePath(size_t barIndex);

// Anchor of the recent-file items in the framework's file menu: project > 161.
ObjectPath FrameworkRecentAnchor();
