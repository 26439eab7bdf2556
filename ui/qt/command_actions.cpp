/*
 * Builds Qt menus, tool bars and key handling from the framework's GUI objects. Every action is
 * recorded in entries_ with its command handle. Triggering an action goes through Run, which runs
 * the command, refreshes every recorded action's enabled and check state and then calls
 * afterCommand. KeyBindingFilter maps focus-widget key presses to table key codes and dispatches
 * bound ones in the same way.
 */
#include "ui/qt/command_actions.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

#include "ui/accelerator_table.h"
#include "ui/command_registry.h"
#include "ui/info_members.h"
#include "ui/key_dispatch.h"

namespace {

QString Text(const DString& s) { return QString::fromUtf8(s.c_str()); }

// A drawn icon: the command's initial on a rounded square, for commands
// that have no icon in the freedesktop theme.
QIcon DrawnIcon(int32_t commandId) {
  // A 22-pixel square with a 20-pixel rounded square inset by one pixel.
  QPixmap pm(22, 22);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(70, 110, 160));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(1, 1, 20, 20, 4, 4);
  p.setPen(Qt::white);
  QString name = Text(MemberInfoTable::Global().Name(commandId)).remove('&').trimmed();
  // Ids 127 to 129 show the digits 1 to 3 instead of an initial.
  if (commandId >= 127 && commandId <= 129) name = QString::number(commandId - 126);
  // A command without a name shows the last two digits of its id (1055 shows "55"); otherwise the
  // first character of the name is shown.
  p.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, name.isEmpty() ? QString::number(commandId % 100) : name.left(1));
  return QIcon(pm);
}

}  // namespace

QIcon CommandActions::IconFor(const ObjectPath& path) {
  if (path.IsEmpty()) return QIcon();
  // A check button's path ends with the visible member (30): the pane or
  // view before it names the button.
  int32_t id = path.Last().id;
  if (id == 30 && path.Size() > 1) id = path.Step(path.Size() - 2).id;
  // Names of the freedesktop icon naming scheme.
  static const std::pair<int32_t, const char*> kThemeNames[] = {
      {158, "document-new"}, {159, "document-open"}, {160, "document-save"}, {172, "edit-cut"},
      {173, "edit-copy"},    {174, "edit-paste"},    {171, "edit-delete"},   {147, "go-up"},
      {148, "go-down"},      {175, "edit-redo"},     {181, "folder"},        {167, "go-home"},
      {1055, "media-playback-start"}, {1149, "media-playback-stop"}, {1095, "edit-find"},
  };
  // A listed id uses the theme icon only when the installed theme has it; unlisted ids and missing
  // theme icons are drawn.
  for (const auto& [known, name] : kThemeNames)
    if (known == id && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return DrawnIcon(id);
}

QAction* CommandActions::MakeAction(int32_t handle, const QString& text, bool checkable, QObject* owner) {
  // The owner, a menu or a bar, holds the action as a QObject child and deletes it with itself.
  auto* a = new QAction(text, owner);
  a->setCheckable(checkable);
  connect(a, &QAction::triggered, this, [this, handle] { Run(handle); });
  // The QPointer in the entry becomes null when the owner deletes the action, and UpdateAll then
  // drops the entry.
  entries_.push_back({a, handle});
  return a;
}

void CommandActions::Run(int32_t handle) {
  CommandRegistry::Global().Run(handle, sink);
  // After any command the state of every action can change, so all are refreshed, not just this
  // one.
  UpdateAll();
  if (afterCommand) afterCommand();
}

void CommandActions::FillMenu(QMenu& menu, MenuPopup& popup) {
  for (const auto& e : popup.children) {
    if (MenuPopup* sub = e->AsPopup()) {
      QMenu* m = menu.addMenu(Text(sub->Caption()));
      // The caption number travels with the Qt menu as a dynamic property.
      m->setProperty("captionNumber", sub->captionNumber);
      FillMenu(*m, *sub);
      continue;
    }
    if (e->IsSeparator()) {
      menu.addSeparator();
      continue;
    }
    auto* item = static_cast<MenuCommandItem*>(e.get());
    // Any kind other than plain makes the item checkable.
    const bool check = CommandRegistry::Global().Kind(item->handle) != CommandKind::kPlain;
    QAction* a = MakeAction(item->handle, Text(item->Caption()), check, &menu);
    // The status tip is the help of the path's last member id, or of -1 for an empty path.
    a->setStatusTip(Text(MemberInfoTable::Global().Help(item->path.IsEmpty() ? -1 : item->path.Last().id)));
    menu.addAction(a);
  }
  // Submenus are connected as well, because FillMenu runs again for each of them.
  connect(&menu, &QMenu::aboutToShow, this, &CommandActions::UpdateAll);
}

void CommandActions::BuildMenuBar(QMenuBar& menuBar, MenuPopup& root) {
  menuBar.clear();
  // QMenuBar::clear only removes actions; the QMenu objects that addMenu made remain children of
  // the bar and are deleted here.
  for (QMenu* old : menuBar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
  for (const auto& e : root.children) {
    MenuPopup* sub = e->AsPopup();
    // Top-level items that are not popups do not appear in the menu bar.
    if (!sub) continue;
    QMenu* m = menuBar.addMenu(Text(sub->Caption()));
    m->setProperty("captionNumber", sub->captionNumber);
    FillMenu(*m, *sub);
  }
  UpdateAll();
}

void CommandActions::BuildToolBar(QToolBar& bar, ToolBar& tools) {
  const QList<QAction*> old = bar.actions();
  bar.clear();
  for (QAction* a : old)
    if (a->parent() == &bar) delete a;
  bar.setProperty("barId", tools.barId);
  for (const auto& e : tools.elements) {
    if (e->IsSeparator()) {
      bar.addSeparator();
      continue;
    }
    auto* button = static_cast<ToolButton*>(e.get());
    const int32_t id = button->path.IsEmpty() ? -1 : button->path.Last().id;
    // Only the check button class gives a checkable action.
    const bool check = button->classId() == kClassToolCheckButton;
    // The ampersand mnemonic marker is removed, since a tool button shows no mnemonic.
    QAction* a = MakeAction(button->handle, Text(MemberInfoTable::Global().Name(id)).remove('&'), check, &bar);
    a->setIcon(IconFor(button->path));
    const QString help = Text(MemberInfoTable::Global().Help(id));
    // Without help text the tooltip repeats the button's text.
    a->setToolTip(help.isEmpty() ? a->text() : help);
    bar.addAction(a);
  }
  bar.setVisible(tools.visible);
  UpdateAll();
}

void CommandActions::UpdateAll() {
  const CommandRegistry& reg = CommandRegistry::Global();
  std::erase_if(entries_, [](const Entry& e) { return e.action.isNull(); });
  for (const Entry& e : entries_) {
    // An invalid handle disables the action and leaves its check state as it was.
    if (!reg.IsValid(e.handle)) {
      e.action->setEnabled(false);
      continue;
    }
    e.action->setEnabled(reg.IsEnabled(e.handle) != 0);
    if (e.action->isCheckable()) e.action->setChecked(reg.IsChecked(e.handle));
  }
}

int32_t KeyBindingFilter::VirtualKey(int qtKey) {
  // Letters, digits and F1 to F12 map by offset: Qt::Key_F5 gives 0x74.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 0x41 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 0x30 + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return 0x70 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: return 0x09;
    // Shift+Tab arrives as Backtab and maps to Tab; Shift is carried separately in the modifier
    // number.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Any key not listed gives 0, which the filter lets through.
    default: return 0;
  }
}

namespace {

// The window that receives the key: it answers the Escape query by whether
// it uses Escape itself (an open popup, an edit field with a completer).
class QtKeyTarget : public KeyTarget {
 public:
  explicit QtKeyTarget(QObject* o) : object_(o) {}
  int64_t SendMessage(uint32_t message) override {
    // Only the Escape query is answered, from the widget's "usesEscape" property; every other
    // message answers 0.
    if (message != kMsgEscapeQuery) return 0;
    return object_ && object_->property("usesEscape").toBool() ? 1 : 0;
  }

 private:
  QObject* object_;
};

}  // namespace

bool KeyBindingFilter::eventFilter(QObject* watched, QEvent* event) {
  // Other event types pass on untouched.
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  // The same key reaches the filter again for every parent (and for the
  // web view's internal objects), so only the focus widget's copy counts.
  // A plain pointer comparison: nothing is called on objects of other
  // libraries' internal classes.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || watched != static_cast<QObject*>(focus)) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers m = k->modifiers();
  const int32_t modifier = ModifierNumber(m & Qt::ControlModifier, m & Qt::ShiftModifier, m & Qt::AltModifier);
  // A negative modifier number lets the event through unchanged.
  if (modifier < 0) return false;
  int key = k->key();
  const int32_t vk = VirtualKey(key);
  if (vk == 0) return false;
  const int32_t code = KeyCodeFromVirtualKey(vk);
  // Keys without a binding in the table reach the widget as usual.
  if (code <= 0 || !table_.Find(modifier, code)) return false;
  // For a bound key Qt sends ShortcutOverride first and KeyPress after it; the command runs only
  // on the KeyPress.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();  // keep Qt's own shortcuts from taking a bound key
    return true;
  }
  // The target wraps the focus widget and lives only for this dispatch.
  QtKeyTarget target(watched);
  // If the dispatch declines the key, the widget still receives it.
  if (!DispatchKeyCode(modifier, code, &target, table_, sink)) return false;
  if (afterCommand) afterCommand();
  return true;
}
