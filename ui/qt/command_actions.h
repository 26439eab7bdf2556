// CommandActions: the menu bar, the tool bars and the key bindings of the
// main window, built as Qt objects from the GUI objects. Every action runs
// its element's command through the command registry (a CommandCall on its
// path); check items show their command's state, and availability comes
// from the enabling walk, run when a menu opens and after every command.
#pragma once

#include <QAction>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <functional>
#include <vector>

#include "ui/command_sink.h"
#include "ui/menu_element.h"
#include "ui/tool_bar.h"

class AcceleratorTable;

class CommandActions : public QObject {
  Q_OBJECT
 public:
  explicit CommandActions(QObject* parent = nullptr) : QObject(parent) {}

  // Fills menuBar with the popups of root (the menu bar's root popup);
  // earlier contents are removed.
  void BuildMenuBar(QMenuBar& menuBar, MenuPopup& root);
  // Fills menu with the items of popup (a context menu).
  void BuildMenu(QMenu& menu, MenuPopup& popup) { FillMenu(menu, popup); }
  // Fills bar with the buttons of the tool bar; earlier buttons are removed.
  void BuildToolBar(QToolBar& bar, ToolBar& tools);

  // Enabling walk over every action: availability and check state.
  void UpdateAll();
  // Runs the command behind an action (a menu item, a tool button).
  void Run(int32_t handle);

  // Called after every command the window ran (repaint, update views).
  std::function<void()> afterCommand;
  ResultSink* sink = nullptr;

  // Icon of a tool button by its command path: from the freedesktop icon
  // theme where it has one, else drawn.
  static QIcon IconFor(const ObjectPath& path);

 private:
  void FillMenu(QMenu& menu, MenuPopup& popup);
  QAction* MakeAction(int32_t handle, const QString& text, bool checkable, QObject* owner);
  struct Entry {
    QPointer<QAction> action;
    int32_t handle;
  };
  std::vector<Entry> entries_;
};

// Key bindings: translates Qt key events into the table's key codes and
// runs the binding through the key dispatch. Installed on the application.
class KeyBindingFilter : public QObject {
  Q_OBJECT
 public:
  KeyBindingFilter(const AcceleratorTable& table, QObject* parent = nullptr)
      : QObject(parent), table_(table) {}
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The Windows virtual-key code of a Qt key; 0 when it has none.
  static int32_t VirtualKey(int qtKey);

  std::function<void()> afterCommand;
  ResultSink* sink = nullptr;

 private:
  const AcceleratorTable& table_;
};
