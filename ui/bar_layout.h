// BarLayout: the tool bars of the main window and four one-byte flags.
//
//   built (F0):        the bars of this layout have been built; not stored
//   text labels (F1):  member 206; buttons sized for a caption under the image
//   flat buttons (F2): member 207; flat window style
//   spare (F3):        member 280; stored and copied, read by nobody
//
// A new layout has F0 = 0, F1 = 0, F2 = 1, F3 = 0.
#pragma once

#include <cstdint>
#include <memory>

#include "base/arrays.h"
#include "storage/dexchange.h"
#include "storage/dobject.h"
#include "ui/tool_bar.h"
#include "ui/tool_bar_host.h"

constexpr int32_t kClassBarLayout = 183;
constexpr int32_t kMemberTextLabels = 206;
constexpr int32_t kMemberFlatButtons = 207;
constexpr int32_t kMemberBarSpare = 280;

// The walk that runs over the live layout before the bars are rebuilt.
constexpr int32_t kModeBarLayoutWalk = 12;
constexpr int32_t kMaskBarLayoutWalk = 0x8000;

constexpr ToolSize kPlainButtonSize{23, 21};
constexpr ToolSize kButtonImageSize{16, 15};
constexpr uint32_t kFlatBarStyle = 0x800;
// Band style bit that starts a new row.
constexpr uint32_t kBandBreak = 0x1;

class BarLayout : public DObject {
 public:
  int32_t classId() const override { return kClassBarLayout; }
  void exchange(DExchange& ex) override;

  ToolBar* AddBar(std::unique_ptr<ToolBar> bar) { return bars.Add(std::move(bar)); }
  ToolBar* FindBar(int32_t barId) const;
  int64_t IndexOfBar(int32_t barId) const;

  // Makes this layout a deep copy of other, all four flags included.
  void CopyFrom(const BarLayout& other);

  // Button size of a bar under the current flags.
  ToolSize ButtonSizeFor(const ToolBar& bar, ToolBarHost& host) const;

  // For every bar: measure its button size, re-create its buttons, apply
  // the flags to its window; then set F0.
  void Rebuild(ToolBarHost& host);

  // The layout reset: deletes every band of the live bars, copies the
  // default layout (flags included), runs the layout walk, rebuilds.
  void Reset(const BarLayout& defaults, ToolBarHost& host);

  // Takes the band order and row breaks from the host (before saving).
  void TakeBandOrder(ToolBarHost& host);

  DPtrArray<ToolBar> bars;
  bool built = false;        // F0
  bool textLabels = false;   // F1
  bool flatButtons = true;   // F2
  bool spare = false;        // F3
};

// Runs the exchange-mode-12 walk over a layout.
void RunBarLayoutWalk(BarLayout& layout);
