// GuiState (class 236): the state of the user interface, root of the second
// settings file, and the row of hooks through which the framework builds the
// user interface. The application's own subclass overrides the hooks.
//
// exchange() lists, in this order: the selection record (class 70), the live
// bar layout, in the UI walks only the window objects, the split-pane
// manager, the two view objects, member 205, the clipboard format object;
// then the window placement (36..39, 40) and the recent-file list (class 32).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "base/dstring.h"
#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/bar_layout.h"
#include "ui/gui_description.h"
#include "ui/gui_state_handler.h"
#include "ui/menu_element.h"
#include "ui/object_path.h"
#include "ui/recent_files.h"
#include "ui/tool_bar_host.h"

constexpr int32_t kClassGuiState = 236;
constexpr int32_t kModeMaskSettings = 47067;  // 0xB7DB
constexpr int32_t kClassSelectionRecord = 70;
constexpr int32_t kMemberSelectionText = 71;
constexpr int32_t kMemberSelectionFlag = 77;
constexpr int32_t kMemberGuiSwitch205 = 205;
constexpr int32_t kMemberPlacementLeft = 36;  // 36..39: left, top, right, bottom
constexpr int32_t kMemberPlacementMaximized = 40;
// Walks whose mode mask has a bit of this never see the window objects.
constexpr int32_t kMaskNoWindowWalk = 0x1003;

// The selection object: a text, a switch and the current selection's path.
class GuiSelectionRecord : public DObject {
 public:
  int32_t classId() const override { return kClassSelectionRecord; }
  void exchange(DExchange& ex) override;

  DString text;
  bool flag = false;
  ObjectPath path;
};

class AcceleratorTable;

class GuiState : public DObject, public GuiStateHandler {
 public:
  GuiState();
  ~GuiState() override;

  int32_t classId() const override { return kClassGuiState; }
  int32_t modeMask() const override { return kModeMaskSettings; }
  void exchange(DExchange& ex) override;
  // 212, 175 and 194; other ids go to the base handler.
  void declareCommands(DCommandDeclarer& d) override { DeclareGuiStateCommands(d); }
  int32_t execute(CommandCall& call) override { return HandleGuiStateCommand(*this, call); }
  int32_t isEnabled(CommandCall& call) override { return GuiStateCommandEnabled(*this, call); }

  // Hooks, in slot order.
  // Loads the bitmaps of the tool bar buttons.
  virtual void BuildImages() = 0;
  virtual void BuildViews() {}
  // Default: the framework's bars A, C and B.
  virtual void BuildDefaultToolBars(BarLayout& layout);
  // Default: the framework's key bindings, into keyTable.
  virtual void BuildKeyBindings();
  // Default: the framework's menu bar.
  virtual void BuildMenuBar(MenuPopup& bar);
  // Default: the four view selectors.
  virtual void AddViewSelectors(MenuPopup& popup);
  // Builds the default pane tree.
  virtual void ApplyGuiDefaults() = 0;
  virtual void Notify1() {}
  virtual void Notify2() {}

  // Makes the live layout a copy of the description's default layout (flags
  // included), then rebuilds the tool bars.
  void ApplyDefaultBarLayout(const GuiDescription& description);
  void RebuildToolBars();
  // Command 212: deletes the bands of the live bars, copies the default
  // layout, runs the layout walk and rebuilds.
  void ResetBarLayout() override;
  // Command 194: hands frameCommand to the main frame window.
  void SendFrameCommand() override {
    if (frameCommand) frameCommand();
  }

  // The recent-file items of the file menu; the anchor item is project >
  // 161 unless the application moves it.
  void AddRecentFile(std::string_view path);
  void RemoveRecentFile(std::string_view path);
  void RefreshRecentFileMenu();

  // Everything below is wired by the application at start-up.
  GuiSelectionRecord selection;
  BarLayout barLayout;                 // the live layout
  RecentFileList recentFiles;
  int32_t placement[4] = {0, 0, 0, 0};
  bool maximized = false;
  bool switch205 = false;
  // Owned by their subsystems; exchanged when set.
  DObject* paneManager = nullptr;      // class 102
  DObject* viewObjects[2] = {nullptr, nullptr};
  DObject* clipboardFormat = nullptr;
  DObject* windowObjects[4] = {nullptr, nullptr, nullptr, nullptr};  // UI walks only
  DObject* paneProject = nullptr;      // pane 181, UI walks only
  DObject* paneBottom = nullptr;       // pane 182, UI walks only
  const GuiDescription* description = nullptr;
  ToolBarHost* barHost = nullptr;
  MenuPopup* menuBar = nullptr;        // the attached menu bar, not owned
  ObjectPath recentAnchor;
  AcceleratorTable* keyTable = nullptr;
  std::function<void()> frameCommand;
  // The ids of the framework's three bars.
  int32_t barIds[3];
};

// The file popup (517) of a menu bar, or null.
MenuPopup* FilePopup(MenuPopup& bar);
