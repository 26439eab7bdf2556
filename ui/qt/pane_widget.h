// PaneWidget: the main window's client area as a Qt widget over the
// split-pane manager. The manager does all the arithmetic; this widget feeds
// it the client size and the mouse, sets the sizing cursors and paints the
// bars and captions between the pane windows.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "ui/pane_manager.h"
#include "ui/pane_window.h"

// A pane window: one Qt widget placed by the manager.
class QtPaneWindow : public PaneWindow {
 public:
  QtPaneWindow(int32_t paneId, QWidget* widget) : paneId_(paneId), widget_(widget) {}
  int32_t paneId() const override { return paneId_; }
  void place(const PaneRect& r, bool visible) override;
  bool acceptsFocus() const override;
  void takeFocus() override;
  QWidget* widget() const { return widget_; }

 private:
  int32_t paneId_;
  QWidget* widget_;
};

class PaneWidget : public QWidget {
  Q_OBJECT
 public:
  explicit PaneWidget(SplitPaneManager& manager, QWidget* parent = nullptr);

  // Makes content a child of this widget shown in a pane with paneId; the
  // returned window is handed to the manager.
  QtPaneWindow* AddWindow(int32_t paneId, QWidget* content);
  QtPaneWindow* Window(int32_t paneId) const;
  // Caption painted in the strip of a collapsed or container pane.
  void SetCaption(int32_t paneId, const QString& caption) { captions_[paneId] = caption; }
  void SetCaptionFont(const QFont& font) { captionFont_ = font; }

  SplitPaneManager& manager() { return manager_; }
  // Lays the panes out again (after a change of the tree).
  void Relayout();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  void ApplyCursor(PaneCursor c);

  SplitPaneManager& manager_;
  std::vector<std::unique_ptr<QtPaneWindow>> windows_;
  std::map<int32_t, QString> captions_;
  QFont captionFont_;
  int32_t dragLine_ = -1;  // bar position shown while dragging
};
