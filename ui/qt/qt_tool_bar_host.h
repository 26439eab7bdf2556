// QtToolBarHost: the bar host of the main window: one QToolBar per tool bar
// of the live layout, in the layout's order.
#pragma once

#include <QMainWindow>
#include <QToolBar>
#include <vector>

#include "ui/qt/command_actions.h"
#include "ui/tool_bar_host.h"

class QtToolBarHost : public ToolBarHost {
 public:
  QtToolBarHost(QMainWindow& window, CommandActions& actions) : window_(window), actions_(actions) {}

  int32_t BandCount() override { return int32_t(bars_.size()); }
  bool BandInfo(int32_t index, uint32_t& style, int32_t& barId) override;
  int32_t BandIndexOf(int32_t barId) override;
  void DeleteBand(int32_t index) override;
  ToolSize MeasureFirstButton(const ToolBar& bar) override;
  void CreateButtons(const ToolBar& bar) override;
  void ApplyToBarWindow(const ToolBar& bar, uint32_t styleBitsSet, uint32_t styleBitsCleared, ToolSize button,
                        ToolSize image) override;

  // Shows or hides every bar as its visibility switch says.
  void SyncVisibility(const std::vector<const ToolBar*>& bars);
  QToolBar* BarWindow(int32_t barId) const;

 private:
  QMainWindow& window_;
  CommandActions& actions_;
  std::vector<QToolBar*> bars_;
};
