/*
 * Implements the tool bar host on a QMainWindow. It keeps its own list of QToolBar pointers in
 * creation order and identifies each bar by a "barId" property, so lookups scan that list.
 * CreateButtons creates a missing bar and fills it through the command actions.
 */
#include "ui/qt/qt_tool_bar_host.h"

#include <QToolButton>

bool QtToolBarHost::BandInfo(int32_t index, uint32_t& style, int32_t& barId) {
  if (index < 0 || size_t(index) >= bars_.size()) return false;
  // Style 1 reports a tool bar break before this bar, meaning the bar starts a new row.
  style = window_.toolBarBreak(bars_[size_t(index)]) ? 1u : 0u;
  barId = bars_[size_t(index)]->property("barId").toInt();
  return true;
}

int32_t QtToolBarHost::BandIndexOf(int32_t barId) {
  for (size_t i = 0; i < bars_.size(); ++i)
    if (bars_[i]->property("barId").toInt() == barId) return int32_t(i);
  return -1;
}

void QtToolBarHost::DeleteBand(int32_t index) {
  if (index < 0 || size_t(index) >= bars_.size()) return;
  window_.removeToolBar(bars_[size_t(index)]);
  delete bars_[size_t(index)];
  bars_.erase(bars_.begin() + index);
}

QToolBar* QtToolBarHost::BarWindow(int32_t barId) const {
  for (QToolBar* b : bars_)
    if (b->property("barId").toInt() == barId) return b;
  return nullptr;
}

ToolSize QtToolBarHost::MeasureFirstButton(const ToolBar& bar) {
  QToolBar* b = BarWindow(bar.barId);
  if (!b || b->actions().isEmpty()) return {};
  QWidget* w = b->widgetForAction(b->actions().first());
  return w ? ToolSize{w->sizeHint().width(), w->sizeHint().height()} : ToolSize{};
}

void QtToolBarHost::CreateButtons(const ToolBar& bar) {
  QToolBar* b = BarWindow(bar.barId);
  if (!b) {
    b = new QToolBar(&window_);
    // The object name carries the id in hex: barId 26 gives "bar1a".
    b->setObjectName(QString("bar%1").arg(bar.barId, 0, 16));
    b->setProperty("barId", bar.barId);
    b->setIconSize(QSize(22, 22));
    // A break is added only when some bar exists already, so the first bar never opens an empty
    // row.
    if (bar.newRow && !bars_.empty()) window_.addToolBarBreak();
    window_.addToolBar(b);
    bars_.push_back(b);
  }
  actions_.BuildToolBar(*b, const_cast<ToolBar&>(bar));
}

void QtToolBarHost::ApplyToBarWindow(const ToolBar& bar, uint32_t, uint32_t, ToolSize, ToolSize image) {
  if (QToolBar* b = BarWindow(bar.barId)) {
    // Each side is raised to at least 16: an image of 12 by 24 gives icons of 16 by 24.
    if (image.width > 0) b->setIconSize(QSize(std::max(image.width, 16), std::max(image.height, 16)));
    b->setVisible(bar.visible);
  }
}

void QtToolBarHost::SyncVisibility(const std::vector<const ToolBar*>& bars) {
  for (const ToolBar* t : bars)
    if (QToolBar* b = BarWindow(t->barId)) b->setVisible(t->visible);
}
