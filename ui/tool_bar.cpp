/*
 * Implements tool bar elements and the bar that owns them. A button keeps the command path it runs
 * and a handle from the global CommandRegistry. Intern swaps the old handle for a new one,
 * AddToRegistry chooses a plain or a checkable command, and the destructor gives the handle back.
 * Only the path is exchanged, not the handle. MakeToolElement creates elements from class ids, and
 * CloneToolBar uses it to copy a bar one element at a time.
 */
#include "ui/tool_bar.h"

#include "ui/command_call.h"
#include "ui/command_registry.h"

// A negative handle means nothing is registered, so nothing is released.
ToolButton::~ToolButton() {
  if (handle >= 0) CommandRegistry::Global().Release(handle);
}

// Releasing first keeps each button to one registry entry; an empty path leaves kNoCommand instead
// of registering.
void ToolButton::Intern() {
  if (handle >= 0) CommandRegistry::Global().Release(handle);
  handle = path.IsEmpty() ? CommandRegistry::kNoCommand : AddToRegistry();
}

int32_t ToolButton::AddToRegistry() { return CommandRegistry::Global().AddPlain(path); }

// This override of AddToRegistry makes Intern register a check button as checkable.
int32_t ToolCheckButton::AddToRegistry() { return CommandRegistry::Global().AddCheckable(path); }

void ToolButton::exchange(DExchange& ex) { ex.Object(path, kMaskPersist); }

// Returns null for a class id that is not one of the three element kinds.
std::unique_ptr<ToolElement> MakeToolElement(int32_t classId) {
  switch (classId) {
    case kClassToolButton: return std::make_unique<ToolButton>();
    case kClassToolCheckButton: return std::make_unique<ToolCheckButton>();
    case kClassToolSeparator: return std::make_unique<ToolSeparator>();
    default: return nullptr;
  }
}

// Elements are exchanged before the bar's own id, visibility and new-row flag.
void ToolBar::exchange(DExchange& ex) {
  elements.Exchange(ex, kMaskPersist);
  ex.Int32(barId, kMemberBarId, kMaskPersist);
  ex.Bool(visible, kMemberBarVisible, kMaskPersist);
  ex.Bool(newRow, kMemberBarNewRow, kMaskPersist);
}

void ToolBar::declareCommands(DCommandDeclarer& d) { d.Function(kCmdToggleBar, kMaskPersist); }

// Only the toggle command is handled here and returns 1; every other id goes to DObject.
int32_t ToolBar::execute(CommandCall& call) {
  if (call.CurrentId() == kCmdToggleBar) {
    ToggleVisible();
    return 1;
  }
  return DObject::execute(call);
}

ToolButton* ToolBar::AddButton(ObjectPath path) {
  // elements.Add returns the element it now owns, and the cast hands it back with its own type.
  return static_cast<ToolButton*>(elements.Add(std::make_unique<ToolButton>(std::move(path))));
}

ToolCheckButton* ToolBar::AddCheckButton(ObjectPath path) {
  return static_cast<ToolCheckButton*>(
      elements.Add(std::make_unique<ToolCheckButton>(std::move(path))));
}

ToolSeparator* ToolBar::AddSeparator() {
  return static_cast<ToolSeparator*>(elements.Add(std::make_unique<ToolSeparator>()));
}

// Counts every element that is not a separator, check buttons included.
size_t ToolBar::ButtonCount() const {
  size_t n = 0;
  for (const auto& e : elements)
    if (!e->IsSeparator()) ++n;
  return n;
}

// Builds each element anew from its class id, then copies the command path and calls Intern, so
// the copy registers its own handle instead of sharing the original's.
std::unique_ptr<ToolBar> CloneToolBar(const ToolBar& bar) {
  auto copy = std::make_unique<ToolBar>(bar.barId);
  copy->visible = bar.visible;
  copy->newRow = bar.newRow;
  for (const auto& e : bar.elements) {
    std::unique_ptr<ToolElement> n = MakeToolElement(e->classId());
    if (const ObjectPath* p = e->Command()) {
      *n->Command() = *p;
      static_cast<ToolButton*>(n.get())->Intern();
    }
    copy->elements.Add(std::move(n));
  }
  return copy;
}
