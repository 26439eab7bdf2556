/*
 * Inserts the application's items into a menu bar the framework has already built. Each popup is
 * found by its caption number and skipped when missing. Items are placed by moving the popup's
 * insertion cursor to an existing command and adding there. The cursor is then reset to -1 so that
 * later additions append.
 */
#include "ui/menu_app_additions.h"

#include "ui/menu_bar.h"

namespace {

ObjectPath App(int32_t id) { return ObjectPath::AppInfo().Add(id); }
ObjectPath Project(int32_t id) { return ObjectPath::Project().Add(id); }
ObjectPath Gui(int32_t a) { return ObjectPath::GuiState().Add(a); }
ObjectPath Gui(int32_t a, int32_t b) { return ObjectPath::GuiState().Add(a).Add(b); }
ObjectPath Selection(int32_t id) { return ObjectPath::CurrentSelection().Add(id); }
ObjectPath Options(int32_t id) { return ObjectPath::AppInfo().Add(1131).Add(id); }

// Puts the popup's cursor in front of the item with this path; false when the
// item is missing (the cursor then stays at the end).
bool CursorBefore(MenuPopup& popup, const ObjectPath& path) {
  int64_t at = popup.IndexOfCommand(path);
  popup.cursor = at;
  return at >= 0;
}

void AddToFile(MenuPopup& file) {
  int64_t saveAs = file.IndexOfCommand(Project(161));
  // The items go right after Project(161); without it the cursor is -1 and they go to the end.
  file.cursor = saveAs < 0 ? -1 : saveAs + 1;
  file.AddSeparator();
  file.AddCommand(App(1099));
  file.AddCommand(Project(1098));
  file.AddSeparator();
  file.AddCommand(Project(1097));
  file.AddCommand(Selection(1069));
  file.cursor = -1;
}

void AddToEdit(MenuPopup& edit) {
  edit.cursor = -1;
  edit.AddCommand(Selection(1095));
  edit.AddSeparator();
  edit.AddCommand(Selection(154));
}

void AddToView(MenuPopup& view) {
  // The two items go in front of Gui(176, 177) only when that item exists; otherwise they are left
  // out.
  if (CursorBefore(view, Gui(176, 177))) {
    view.AddCommand(Gui(133, 1075));
    view.AddCommand(Gui(133, 165));
  }
  view.cursor = -1;
  view.AddSeparator();
  // These are two argument items for the same command that differ only in their values, 0 and 2.
  view.AddArgument(Options(1031), CommandValue::Int32(0));
  view.AddArgument(Options(1031), CommandValue::Int32(2));
  view.AddSeparator();
  view.AddCommand(Selection(1149));
  view.AddCommand(Selection(1174));
  view.AddSeparator();
  view.AddCheck(Options(1029));
  view.AddCheck(Options(1236));
}

void AddResearch(MenuPopup& bar) {
  // Index 3 makes the research popup the fourth child; with fewer than three children it is
  // appended instead.
  bar.cursor = bar.Size() < 3 ? -1 : 3;
  MenuPopup* research = bar.OpenPopup(kPopupResearch);
  bar.cursor = -1;
  research->AddCommand(App(1027));
  research->AddCommand(Selection(1055));
  research->AddCommand(Selection(1172));
  research->AddCommand(Selection(1191));
  research->AddSeparator();
  research->AddCommand(Gui(1130));
}

void AddToHelp(MenuPopup& help) {
  // Cursor 0 puts App(1254) first. Add then moves the cursor to 1, which CursorBefore overrides.
  help.cursor = 0;
  help.AddCommand(App(1254));
  if (CursorBefore(help, App(163))) {
    // One separator in front of the options popup; the framework's separator
    // before "about" serves when it stands there.
    MenuElement* before = help.cursor > 0 ? help.At(size_t(help.cursor - 1)) : nullptr;
    if (!before || !before->IsSeparator()) help.AddSeparator();
    // The extras popup goes in at the cursor, which moves on, so the following items land after it
    // and before App(163).
    MenuPopup* extras = help.OpenPopup(kPopupExtras);
    extras->AddCommand(App(235));
    help.AddSeparator();
    help.AddCommand(App(1145));
    help.AddSeparator();
  }
  help.cursor = -1;
}

}  // namespace

void AddApplicationMenuItems(MenuPopup& bar) {
  if (MenuPopup* file = bar.FindPopup(kPopupFile)) AddToFile(*file);
  if (MenuPopup* edit = bar.FindPopup(kPopupEdit)) AddToEdit(*edit);
  if (MenuPopup* view = bar.FindPopup(kPopupView)) AddToView(*view);
  // Runs even when other popups are missing, since it needs only the bar.
  AddResearch(bar);
  if (MenuPopup* help = bar.FindPopup(kPopupHelp)) AddToHelp(*help);
}

void AddApplicationViewSelector(MenuPopup& popup) { popup.AddCheck(Gui(1056, 30)); }

// The anchor is the last item that AddToFile inserts.
ObjectPath ApplicationRecentAnchor() { return Selection(1069); }
