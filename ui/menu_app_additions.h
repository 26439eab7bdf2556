// The application's items in the menu bar, added once after the framework
// has built it:
//
//   517 File:  after "save as": | import, export | update pages, file types
//              (the recent files follow the file types item)
//   518 Edit:  at the end: search | properties
//   519 View:  before the status bar check: view settings 1075 and 165; at
//              the end: | show web address, show local copy | stop downloads,
//              show project page | options 1029 and 1236
//   1002 Research (fourth popup): new research, start download, open in
//              browser, node information | 1130
//   522 Help:  introduction first; before "about": | 1003 (options 235) |
//              links page |
#pragma once

#include "ui/menu_element.h"
#include "ui/object_path.h"

constexpr int32_t kPopupResearch = 1002;
constexpr int32_t kPopupExtras = 1003;

void AddApplicationMenuItems(MenuPopup& bar);
// The view selector of the downloads pane: GUI state > 1056 > 30.
void AddApplicationViewSelector(MenuPopup& popup);
// The recent files follow current selection > 1069.
ObjectPath ApplicationRecentAnchor();
