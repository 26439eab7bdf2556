/*
 * Fills a BarLayout with three default bars and adds them in the order A, C, B. Each bar is
 * created with its id and handed to the layout, then filled through the pointer that AddBar
 * returns. Every button carries a command path made from a root plus one or two member ids.
 */
#include "ui/tool_bar_defaults.h"

#include <memory>

#include "ui/object_path.h"

namespace {

// Paths below the GUI state root, with one or two member ids appended in order.
ObjectPath Gui(int32_t a) { return ObjectPath::GuiState().Add(a); }
ObjectPath Gui(int32_t a, int32_t b) { return ObjectPath::GuiState().Add(a).Add(b); }

}  // namespace

void BuildDefaultToolBars(BarLayout& layout) {
  ToolBar* a = layout.AddBar(std::make_unique<ToolBar>(kBarIdA));
  a->AddButton(ObjectPath::AppInfo().Add(158));
  a->AddButton(ObjectPath::AppInfo().Add(159));
  a->AddButton(ObjectPath::AppInfo().Add(160));
  a->AddSeparator();
  a->AddButton(Gui(170, 172));
  a->AddButton(Gui(170, 173));
  a->AddButton(Gui(170, 174));
  a->AddSeparator();
  a->AddButton(Gui(170, 171));
  a->AddButton(ObjectPath::CurrentSelection().Add(147));
  a->AddButton(ObjectPath::CurrentSelection().Add(148));
  a->AddSeparator();
  a->AddButton(Gui(175));

  ToolBar* c = layout.AddBar(std::make_unique<ToolBar>(kBarIdC));
  // All five check-button paths end in member 30, each under a different GUI state member.
  c->AddCheckButton(Gui(127, 30));
  c->AddCheckButton(Gui(128, 30));
  c->AddCheckButton(Gui(129, 30));
  c->AddSeparator();
  c->AddCheckButton(Gui(181, 30));
  c->AddCheckButton(Gui(182, 30));

  ToolBar* b = layout.AddBar(std::make_unique<ToolBar>(kBarIdB));
  b->AddButton(ObjectPath::Project().Add(167));
}
