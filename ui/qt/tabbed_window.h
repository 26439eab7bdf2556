// TabbedWindow: several sub-windows behind a vertical tab strip on its left
// edge, one shown at a time. The tabs and their commands (216 next, 217
// previous) live in a TabSet; Ctrl+Page Down and Ctrl+Page Up in any window
// inside run them.
#pragma once

#include <QStackedWidget>
#include <QWidget>

#include "ui/tab_set.h"

// The strip: tabs stacked from top to bottom, each a slanted outline; the
// selected tab is drawn last so that it overlaps its neighbours.
class VerticalTabStrip : public QWidget {
  Q_OBJECT
 public:
  VerticalTabStrip(TabSet& tabs, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {110, 360}; }
  // Top edge and height of tab i.
  int TabTop(int i) const { return i * kTabHeight; }
  static constexpr int kTabHeight = 26;
  static constexpr int kSlant = 8;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  TabSet& tabs_;
};

class TabbedWindow : public QWidget {
  Q_OBJECT
 public:
  explicit TabbedWindow(QWidget* parent = nullptr);
  // Adds a sub-window with its tab (name empty: "unknown").
  void AddWindow(QWidget* window, const QString& name);
  TabSet& tabs() { return tabs_; }
  QWidget* Current() const { return stack_->currentWidget(); }

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TabSet tabs_;
  VerticalTabStrip* strip_;
  QStackedWidget* stack_;
};
