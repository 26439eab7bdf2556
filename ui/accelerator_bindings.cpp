/*
 * Fills an AcceleratorTable with fixed key bindings, each turning a modifier and key into a
 * command path under the GUI state, the current selection, the current context or the application
 * info. AddFrameworkKeyBindings holds the framework's defaults and AddApplicationKeyBindings the
 * application's own; AddBinding replaces a slot, so a later binding to the same key wins over an
 * earlier one.
 */
#include "ui/accelerator_bindings.h"

#include "ui/accelerator_table.h"

namespace {

// Each helper builds a root path and appends the given ids in order, so Gui(170, 172) is the GUI
// state followed by 170 and then 172.
ObjectPath Gui(int32_t a, int32_t b) { return ObjectPath::GuiState().With(a).With(b); }
ObjectPath Sel(int32_t id) { return ObjectPath::CurrentSelection().With(id); }
ObjectPath Ctx(int32_t id) { return ObjectPath::CurrentContext().With(id); }
ObjectPath Info(int32_t id) { return ObjectPath::AppInfo().With(id); }

// Digits are bound on the main keyboard and on the keypad, with one name.
void BindDigit(AcceleratorTable& t, int digit, const char* name, const ObjectPath& path) {
  // Both bindings share the name and the path, so a main-keyboard digit and its keypad twin run
  // the same command and show the same text.
  t.AddBinding(kModCtrl, KeyDigit(digit), name, path);
  t.AddBinding(kModCtrl, KeyPad(digit), name, path);
}

}  // namespace

void AddFrameworkKeyBindings(AcceleratorTable& t) {
  t.AddBinding(kModCtrl, KeyLetter('N'), "Ctrl+N", Info(158));
  t.AddBinding(kModCtrl, KeyLetter('O'), "Ctrl+O", Info(159));
  t.AddBinding(kModCtrl, KeyLetter('S'), "Ctrl+S", Info(160));
  t.AddBinding(kModCtrl, KeyLetter('X'), "Ctrl+X", Gui(170, 172));
  t.AddBinding(kModCtrl, KeyLetter('C'), "Ctrl+C", Gui(170, 173));
  t.AddBinding(kModCtrl, KeyLetter('V'), "Ctrl+V", Gui(170, 174));
  t.AddBinding(kModCtrl, kKeyEnter, "Ctrl+Enter", Ctx(139));
  t.AddBinding(kModCtrl, kKeyDelete, "Ctrl+Del", Ctx(138));
  t.AddBinding(kModCtrl, kKeyUp, "Ctrl+Up", Gui(102, 180));
  t.AddBinding(kModCtrl, kKeyDown, "Ctrl+Down", Gui(102, 179));
  // Ctrl+Tab gets the same path as Ctrl+Down, so both keys run one command.
  t.AddBinding(kModCtrl, kKeyTab, "Ctrl+Tab", Gui(102, 179));
  BindDigit(t, 1, "Ctrl+1", Gui(127, 30));
  BindDigit(t, 2, "Ctrl+2", Gui(128, 30));
  BindDigit(t, 3, "Ctrl+3", Gui(129, 30));
  BindDigit(t, 4, "Ctrl+4", Gui(214, 30));
  t.AddBinding(kModShift, kKeyUp, "Shift+Up", Sel(147));
  t.AddBinding(kModShift, kKeyDown, "Shift+Down", Sel(148));
}

void AddApplicationKeyBindings(AcceleratorTable& t) {
  t.AddBinding(kModNone, KeyF(4), "F4", Sel(154));
  t.AddBinding(kModNone, KeyF(3), "F3", Sel(1055));
  t.AddBinding(kModNone, KeyF(5), "F5", Sel(1174));
  t.AddBinding(kModNone, KeyF(6), "F6", Sel(1172));
  t.AddBinding(kModShift, KeyF(4), "Shift+F4", Sel(1191));
  t.AddBinding(kModCtrl, KeyLetter('P'), "Ctrl+P", Sel(1069));
  t.AddBinding(kModShift, KeyF(3), "Shift+F3", Sel(1095));
  // Ctrl+5 is bound by the application, not the framework, which binds only Ctrl+1 to Ctrl+4.
  BindDigit(t, 5, "Ctrl+5", Gui(1056, 30));
  t.AddBinding(kModNone, kKeyEscape, "Esc", Sel(1149));
}
