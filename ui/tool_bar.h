// Tool bars: ToolBar and its elements (ToolButton, ToolCheckButton,
// ToolSeparator).
//
// A button carries the command path it runs; a check button shows itself
// pressed while its command reports the state "on". A bar has an id (the id
// of its band in the bar host), a visibility switch (command 185 toggles it)
// and a new-row flag taken over from the band order before saving.
#pragma once

#include <cstdint>
#include <memory>

#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/gui_poly_list.h"
#include "ui/object_path.h"

constexpr int32_t kClassToolBar = 184;
constexpr int32_t kClassToolButton = 117;
constexpr int32_t kClassToolCheckButton = 209;
constexpr int32_t kClassToolSeparator = 116;

constexpr int32_t kMemberBarId = 231;
constexpr int32_t kMemberBarVisible = 30;
constexpr int32_t kMemberBarNewRow = 232;
constexpr int32_t kCmdToggleBar = 185;

class ToolElement : public DObject {
 public:
  // Null for a separator.
  virtual ObjectPath* Command() { return nullptr; }
  const ObjectPath* Command() const { return const_cast<ToolElement*>(this)->Command(); }
  bool IsSeparator() const { return classId() == kClassToolSeparator; }
};

class ToolButton : public ToolElement {
 public:
  ToolButton() = default;
  explicit ToolButton(ObjectPath path) : path(std::move(path)) { Intern(); }
  ~ToolButton() override;
  ToolButton(const ToolButton&) = delete;
  ToolButton& operator=(const ToolButton&) = delete;

  int32_t classId() const override { return kClassToolButton; }
  void exchange(DExchange& ex) override;
  void afterLoad(int32_t) override { Intern(); }
  ObjectPath* Command() override { return &path; }

  // (Re-)enters the path in the command registry; the old handle is released.
  void Intern();

  ObjectPath path;
  int32_t handle = -1;  // registry handle, -1 = none

 protected:
  virtual int32_t AddToRegistry();
};

class ToolCheckButton : public ToolButton {
 public:
  ToolCheckButton() = default;
  explicit ToolCheckButton(ObjectPath p) {
    path = std::move(p);
    Intern();
  }
  int32_t classId() const override { return kClassToolCheckButton; }

 protected:
  int32_t AddToRegistry() override;
};

class ToolSeparator : public ToolElement {
 public:
  int32_t classId() const override { return kClassToolSeparator; }
  void exchange(DExchange&) override {}
};

// Makes an empty element for one of the three class ids; null otherwise.
std::unique_ptr<ToolElement> MakeToolElement(int32_t classId);

class ToolBar : public DObject {
 public:
  ToolBar() : elements(&MakeToolElement, kClassToolButton) {}
  explicit ToolBar(int32_t id) : ToolBar() { barId = id; }

  int32_t classId() const override { return kClassToolBar; }
  void exchange(DExchange& ex) override;
  void declareCommands(DCommandDeclarer& d) override;
  // 185 toggles the bar's visibility; other ids go to the base handler.
  int32_t execute(CommandCall& call) override;

  ToolButton* AddButton(ObjectPath path);
  ToolCheckButton* AddCheckButton(ObjectPath path);
  ToolSeparator* AddSeparator();
  // Number of elements that are not separators.
  size_t ButtonCount() const;
  void ToggleVisible() { visible = !visible; }

  GuiPolyList<ToolElement> elements;
  int32_t barId = 0;
  bool visible = true;
  bool newRow = false;
};

// Copies a bar with all its elements.
std::unique_ptr<ToolBar> CloneToolBar(const ToolBar& bar);
