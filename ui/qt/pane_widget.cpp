/*
 * Connects Qt to the split-pane manager. QtPaneWindow places and focuses one content widget for
 * the manager. PaneWidget owns those windows, passes its size and left-button drags to the
 * manager, and paints frames, captions and the drag line from the manager's pane rectangles. A
 * focus change anywhere in the application is traced back to the pane whose widget holds the new
 * focus, which becomes current.
 */
#include "ui/qt/pane_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

PanePoint ToPoint(const QPointF& p) { return {int32_t(p.x()), int32_t(p.y())}; }

}  // namespace

void QtPaneWindow::place(const PaneRect& r, bool visible) {
  // Negative extents from the manager are clamped to zero, since Qt geometry takes no negative
  // sizes.
  widget_->setGeometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
  widget_->setVisible(visible);
}

bool QtPaneWindow::acceptsFocus() const {
  return widget_->isVisible() && widget_->focusPolicy() != Qt::NoFocus;
}

void QtPaneWindow::takeFocus() {
  // A widget inside the pane that has the focus keeps it.
  QWidget* f = QApplication::focusWidget();
  // This keeps a pane switch from moving the focus away from, say, a line edit inside the pane's
  // widget.
  if (f && (f == widget_ || widget_->isAncestorOf(f))) return;
  widget_->setFocus(Qt::OtherFocusReason);
}

PaneWidget::PaneWidget(SplitPaneManager& manager, QWidget* parent) : QWidget(parent), manager_(manager) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  // The pane whose window gets the focus becomes the current pane.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (!now) return;
    // Panes are checked in tree order and the first whose widget is or contains the new focus
    // widget wins; SetCurrentPane runs only when the pane really changes.
    for (int32_t i : manager_.TreeOrder()) {
      auto* w = static_cast<QtPaneWindow*>(manager_.Pane(i).window);
      if (w && (w->widget() == now || w->widget()->isAncestorOf(now))) {
        if (manager_.CurrentPane() != i) manager_.SetCurrentPane(i);
        return;
      }
    }
  });
}

QtPaneWindow* PaneWidget::AddWindow(int32_t paneId, QWidget* content) {
  content->setParent(this);
  windows_.push_back(std::make_unique<QtPaneWindow>(paneId, content));
  return windows_.back().get();
}

QtPaneWindow* PaneWidget::Window(int32_t paneId) const {
  for (const auto& w : windows_)
    if (w->paneId() == paneId) return w.get();
  return nullptr;
}

void PaneWidget::Relayout() {
  // The layout turns bar positions back into weights: a layout at a size
  // that cannot hold the panes would lose the weights.
  if (width() < 100 || height() < 100) return;
  // The size goes to the manager before Layout so that the layout uses the new client area.
  manager_.SetClientSize(width(), height());
  manager_.Layout();
  update();
}

void PaneWidget::resizeEvent(QResizeEvent*) { Relayout(); }

void PaneWidget::ApplyCursor(PaneCursor c) {
  switch (c) {
    case PaneCursor::kArrow: unsetCursor(); break;
    case PaneCursor::kSizeNorthSouth: setCursor(Qt::SizeVerCursor); break;
    case PaneCursor::kSizeWestEast: setCursor(Qt::SizeHorCursor); break;
  }
}

void PaneWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  const PanePoint pt = ToPoint(e->position());
  if (manager_.BeginDrag(pt)) {
    // The first DragTo right after BeginDrag gives a bar position to paint at once, before any
    // move.
    dragLine_ = manager_.DragTo(pt);
    update();
  }
}

void PaneWidget::mouseMoveEvent(QMouseEvent* e) {
  const PanePoint pt = ToPoint(e->position());
  if (manager_.Dragging()) {
    dragLine_ = manager_.DragTo(pt);
    update();
    return;  // the cursor of the dragged bar stays
  }
  ApplyCursor(manager_.CursorAt(pt));
}

void PaneWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || manager_.DraggedPane() < 0) return QWidget::mouseReleaseEvent(e);
  manager_.EndDrag(ToPoint(e->position()));
  dragLine_ = -1;
  update();
}

void PaneWidget::mouseDoubleClickEvent(QMouseEvent* e) {
  // A double click on a caption strip maximises that pane or restores it.
  const QPoint p = e->position().toPoint();
  for (int32_t i : manager_.TreeOrder()) {
    const PaneNode& n = manager_.Pane(i);
    // Pane 0, hidden panes and panes without a window are skipped, so only pane windows on screen
    // can toggle.
    if (i == 0 || !n.shown || !n.HasWindow()) continue;
    const QRect r(n.rect.left, n.rect.top, n.rect.Width(), n.rect.Height());
    if (r.contains(p)) {
      manager_.ToggleMaximise(i);
      update();
      return;
    }
  }
}

void PaneWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  p.setPen(palette().mid().color());
  for (int32_t i : manager_.TreeOrder()) {
    const PaneNode& n = manager_.Pane(i);
    if (i == 0 || !n.shown || !n.HasWindow()) continue;
    // The frame is inset by one pixel and shrunk by three so that it stays inside the pane's
    // rectangle.
    const QRect r(n.rect.left + 1, n.rect.top + 1, n.rect.Width() - 3, n.rect.Height() - 3);
    p.drawRect(r);
    // A caption is drawn only when the pane is squeezed to about its minimum extent in height or
    // width, that is, shown as a strip.
    if (n.rect.Height() <= kPaneMinExtent + 1 || n.rect.Width() <= kPaneMinExtent + 1) {
      auto it = captions_.find(n.paneId());
      p.setFont(captionFont_);
      if (it != captions_.end()) p.drawText(r.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, it->second);
    }
  }
  if (dragLine_ >= 0 && manager_.DraggedPane() > 0) {
    const PaneNode& n = manager_.Pane(manager_.DraggedPane());
    const PaneNode& parent = manager_.Pane(n.parent);
    p.setPen(QPen(palette().highlight().color(), 2));
    // A vertical parent stacks its children, so its bars are horizontal and the line runs across
    // the parent at y = dragLine_; otherwise it is vertical at x = dragLine_.
    if (parent.Vertical())
      p.drawLine(parent.rect.left, dragLine_, parent.rect.right, dragLine_);
    else
      p.drawLine(dragLine_, parent.rect.top, dragLine_, parent.rect.bottom);
  }
}
