/*
 * Builds the framework's default menu bar and its tool-bar and view-selector items. The bar's
 * cursor stays at -1, so the popups are appended in order. Each popup is opened from its parent,
 * filled, and closed back to the parent that OpenPopup recorded.
 */
#include "ui/menu_bar.h"

#include "ui/gui_state.h"

namespace {

ObjectPath App(int32_t id) { return ObjectPath::AppInfo().Add(id); }
ObjectPath Project(int32_t id) { return ObjectPath::Project().Add(id); }
ObjectPath Gui(int32_t a) { return ObjectPath::GuiState().Add(a); }
ObjectPath Gui(int32_t a, int32_t b) { return ObjectPath::GuiState().Add(a).Add(b); }
ObjectPath Selection(int32_t id) { return ObjectPath::CurrentSelection().Add(id); }
ObjectPath Context(int32_t id) { return ObjectPath::CurrentContext().Add(id); }

}  // namespace

ObjectPath ToolBarTogglePath(size_t barIndex) {
  // The bar index is an indexed step typed kClassToolBar, so bar 0 gives GUI state >
  // kClassBarLayout > [0] > kCmdToggleBar.
  return ObjectPath::GuiState().Add(kClassBarLayout).AddIndex(int32_t(barIndex), kClassToolBar).Add(
      kCmdToggleBar);
}

void AddToolBarItems(MenuPopup& popup, const BarLayout& layout) {
  // Adds one check item per bar present in the layout at the time of the call, in layout order.
  for (size_t i = 0; i < layout.bars.Size(); ++i) popup.AddCheck(ToolBarTogglePath(i));
}

void AddFrameworkViewSelectors(MenuPopup& popup) {
  popup.AddCheck(Gui(127, 30));
  popup.AddCheck(Gui(128, 30));
  popup.AddCheck(Gui(129, 30));
  popup.AddCheck(Gui(214, 30));
}

ObjectPath FrameworkRecentAnchor() { return Project(161); }

void BuildFrameworkMenuBar(MenuPopup& bar, GuiState& gs) {
  MenuPopup* file = bar.OpenPopup(kPopupFile);
  file->AddCommand(App(158));
  file->AddCommand(App(159));
  file->AddCommand(Project(245));
  file->AddSeparator();
  file->AddCommand(Project(160));
  file->AddCommand(Project(161));
  file->AddSeparator();
  file->AddCommand(App(162));

  // Close returns the bar, so the edit popup becomes the bar's next child.
  MenuPopup* edit = file->Close()->OpenPopup(kPopupEdit);
  edit->AddCommand(Gui(170, 172));
  edit->AddCommand(Gui(170, 173));
  edit->AddCommand(Gui(170, 174));
  edit->AddSeparator();
  edit->AddCommand(Gui(170, 171));
  edit->AddCommand(Selection(147));
  edit->AddCommand(Selection(148));
  edit->AddSeparator();
  edit->AddCommand(Gui(175));

  MenuPopup* view = edit->Close()->OpenPopup(kPopupView);
  MenuPopup* bars = view->OpenPopup(kPopupToolBars);
  AddToolBarItems(*bars, gs.barLayout);
  bars->AddSeparator();
  bars->AddCheck(Gui(kClassBarLayout, kMemberFlatButtons));
  bars->AddCheck(Gui(kClassBarLayout, kMemberTextLabels));
  // Closing the tool-bars popup returns to the view popup, where the status bar check follows.
  view = bars->Close();
  view->AddCheck(Gui(176, 177));
  MenuPopup* windows = view->OpenPopup(kPopupWindows);
  // gs supplies the view selectors at the head of the windows popup.
  gs.AddViewSelectors(*windows);
  windows->AddSeparator();
  windows->AddCommand(Gui(102, 180));
  windows->AddCommand(Gui(102, 179));
  windows->AddCommand(Context(139));
  windows->AddCommand(Context(138));
  view = windows->Close();

  // view->Close() climbs from the view popup back to the bar before the help popup is opened.
  MenuPopup* help = view->Close()->OpenPopup(kPopupHelp);
  help->AddCommand(Gui(194));
  help->AddSeparator();
  help->AddCommand(App(163));
  // The returned bar is not needed after the last popup.
  help->Close();
}
