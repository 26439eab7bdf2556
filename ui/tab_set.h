// TabSet: the tabs of a tabbed window, without the toolkit: one tab per
// sub-window (its caption is the sub-window's name, or "unknown"), the
// selected tab, and the commands 216 (next tab, after the last the first)
// and 217 (previous tab, before the first the last).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/dobject.h"

constexpr int32_t kClassTabbedWindow = 215;
constexpr int32_t kCmdNextTab = 216;
constexpr int32_t kCmdPreviousTab = 217;

class TabSet : public DObject {
 public:
  int32_t classId() const override { return kClassTabbedWindow; }
  void exchange(DExchange&) override {}
  void declareCommands(DCommandDeclarer& d) override;
  int32_t execute(CommandCall& call) override;

  // Adds a tab for a sub-window with this name (empty: "unknown"); the
  // first tab added is selected.
  void AddTab(const std::string& name);
  size_t Count() const { return captions_.size(); }
  const std::string& Caption(size_t i) const { return captions_[i]; }
  int32_t Selected() const { return selected_; }
  // Selects tab i; ignored when i is out of range or already selected.
  void Select(int32_t i);
  void Next() { Select(Count() == 0 ? -1 : int32_t((size_t(selected_) + 1) % Count())); }
  void Previous() { Select(Count() == 0 ? -1 : int32_t((size_t(selected_) + Count() - 1) % Count())); }

  // Called with the previous and the new tab after a change: the window
  // hides the one sub-window and shows the other.
  std::function<void(int32_t previous, int32_t now)> onSelect;

 private:
  std::vector<std::string> captions_;
  int32_t selected_ = -1;
};
