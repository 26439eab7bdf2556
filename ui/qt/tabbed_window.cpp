/*
 * Draws a column of slanted tabs from a TabSet and switches a stacked widget to match the
 * selection. A click on the strip selects a tab, and the set's onSelect callback shows the
 * matching page and repaints the strip. Ctrl+PageDown or Ctrl+PageUp, caught by an event filter,
 * run the set's tab commands.
 */
#include "ui/qt/tabbed_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include "ui/command_call.h"
#include "ui/object_path.h"

VerticalTabStrip::VerticalTabStrip(TabSet& tabs, QWidget* parent) : QWidget(parent), tabs_(tabs) {
  setFocusPolicy(Qt::TabFocus);
}

void VerticalTabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int w = width() - 1;
  const int selected = tabs_.Selected();
  auto drawTab = [&](int i) {
    const int top = TabTop(i);
    const int bottom = top + kTabHeight;
    // Each outline reaches kSlant pixels below its tab's bottom, so tab i covers 26i to 26i + 34
    // and overlaps the next tab.
    const QPolygon outline({QPoint(0, top), QPoint(w - kSlant, top), QPoint(w, top + kSlant), QPoint(w, bottom + kSlant),
                            QPoint(0, bottom + kSlant)});
    const bool on = i == selected;
    p.setBrush(on ? palette().base() : palette().button());
    p.setPen(Qt::NoPen);
    p.drawPolygon(outline);
    p.setPen(palette().mid().color());
    p.drawLine(QPoint(0, top), QPoint(w - kSlant, top));
    p.drawLine(QPoint(w - kSlant, top), QPoint(w, top + kSlant));
    // The separating line at the right edge, except beside the selected tab
    // and the one just below it.
    if (!on && i != selected + 1) p.drawLine(QPoint(w, top + kSlant), QPoint(w, bottom));
    QFont f = font();
    f.setBold(on);
    p.setFont(f);
    p.setPen(on ? palette().highlight().color() : palette().buttonText().color());
    p.drawText(QRect(6, top + 2, w - kSlant - 6, kTabHeight), Qt::AlignVCenter | Qt::AlignLeft,
               QString::fromStdString(tabs_.Caption(size_t(i))));
  };
  for (int i = 0; i < int(tabs_.Count()); ++i)
    if (i != selected) drawTab(i);
  if (selected >= 0) drawTab(selected);
  p.setPen(palette().mid().color());
  // Below the last tab's slanted corner, the right edge line continues to the bottom of the strip.
  const int end = TabTop(int(tabs_.Count())) + kSlant;
  p.drawLine(QPoint(w, end), QPoint(w, height()));
}

void VerticalTabStrip::mousePressEvent(QMouseEvent* e) {
  // The tab index is the click height divided by kTabHeight: y = 60 gives 60 / 26 = 2.
  tabs_.Select(int32_t(e->position().y()) / kTabHeight);
}

TabbedWindow::TabbedWindow(QWidget* parent)
    : QWidget(parent), strip_(new VerticalTabStrip(tabs_, this)), stack_(new QStackedWidget(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  strip_->setFixedWidth(strip_->sizeHint().width());
  layout->addWidget(strip_);
  layout->addWidget(stack_, 1);
  tabs_.onSelect = [this](int32_t, int32_t now) {
    stack_->setCurrentIndex(now);
    strip_->update();
  };
}

void TabbedWindow::AddWindow(QWidget* window, const QString& name) {
  // Pages and tabs are added in the same order, so the tab index that onSelect receives is also
  // the stack index.
  stack_->addWidget(window);
  tabs_.AddTab(name.toStdString());
  window->installEventFilter(this);
  // Filters go on the window and on the children it has at this point, so key presses reach the
  // filter before those widgets.
  for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(this);
  strip_->update();
}

bool TabbedWindow::eventFilter(QObject*, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* k = static_cast<QKeyEvent*>(event);
  // Only Control with no other modifier counts, so Ctrl+Shift+PageDown passes through.
  if (k->modifiers() != Qt::ControlModifier) return false;
  int32_t command = 0;
  if (k->key() == Qt::Key_PageDown) command = kCmdNextTab;
  if (k->key() == Qt::Key_PageUp) command = kCmdPreviousTab;
  if (command == 0) return false;
  CommandCall::Invoke(ObjectPath::ForObject(tabs_).With(command), nullptr);
  // Returning true consumes the key so that the focused widget does not handle it as well.
  return true;
}
