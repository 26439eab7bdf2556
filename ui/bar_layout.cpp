/*
 * Keeps the main window's tool bars in order along with their display flags, and connects them to
 * a ToolBarHost that owns the real bands and windows. Rebuild measures and re-creates every bar
 * from the flags. Reset deletes the live bands, copies the defaults, runs the mode-12 layout walk
 * and rebuilds. TakeBandOrder brings the bar order and row breaks back from the host's bands
 * before saving. exchange persists the bars and three of the flags, but not built.
 */
#include "ui/bar_layout.h"

void BarLayout::exchange(DExchange& ex) {
  // built is not exchanged, so a loaded layout keeps whatever value it already had until Rebuild
  // sets it.
  ex.Container(bars, kMaskPersist);
  ex.Bool(textLabels, kMemberTextLabels, kMaskPersist);
  ex.Bool(flatButtons, kMemberFlatButtons, kMaskPersist);
  ex.Bool(spare, kMemberBarSpare, kMaskPersist);
}

ToolBar* BarLayout::FindBar(int32_t barId) const {
  int64_t i = IndexOfBar(barId);
  return i < 0 ? nullptr : bars[size_t(i)];
}

int64_t BarLayout::IndexOfBar(int32_t barId) const {
  for (size_t i = 0; i < bars.Size(); ++i)
    if (bars[i]->barId == barId) return int64_t(i);
  return -1;
}

void BarLayout::CopyFrom(const BarLayout& other) {
  // Without this guard, bars.Clear() would empty the source before it was copied.
  if (&other == this) return;
  bars.Clear();
  // Each bar is cloned, so the two layouts share no ToolBar objects afterwards.
  for (const auto& b : other.bars) bars.Add(CloneToolBar(*b));
  built = other.built;
  textLabels = other.textLabels;
  flatButtons = other.flatButtons;
  spare = other.spare;
}

ToolSize BarLayout::ButtonSizeFor(const ToolBar& bar, ToolBarHost& host) const {
  // Without text labels, or for a bar with no buttons, the fixed size 23 by 21 is used; otherwise
  // the first button is measured and the same size applies to the whole bar.
  if (!textLabels || bar.ButtonCount() == 0) return kPlainButtonSize;
  ToolSize s = host.MeasureFirstButton(bar);
  // Non-flat buttons are one pixel taller than the measured size.
  if (!flatButtons) s.height += 1;
  return s;
}

void BarLayout::Rebuild(ToolBarHost& host) {
  for (const auto& bar : bars) {
    ToolSize button = ButtonSizeFor(*bar, host);
    host.CreateButtons(*bar);
    // The flat style is passed as the first style argument when flatButtons is set and as the
    // second when it is not; the image size is always 16 by 15.
    host.ApplyToBarWindow(*bar, flatButtons ? kFlatBarStyle : 0, flatButtons ? 0 : kFlatBarStyle,
                          button, kButtonImageSize);
  }
  built = true;
}

void BarLayout::Reset(const BarLayout& defaults, ToolBarHost& host) {
  // The front bar is removed on every pass, and its band is deleted only when the host reports an
  // index for it.
  while (!bars.IsEmpty()) {
    int32_t index = host.BandIndexOf(bars[0]->barId);
    if (index >= 0) host.DeleteBand(index);
    bars.Remove(0);
  }
  CopyFrom(defaults);
  RunBarLayoutWalk(*this);
  Rebuild(host);
}

void BarLayout::TakeBandOrder(ToolBarHost& host) {
  int32_t count = host.BandCount();
  int64_t previous = -1;  // index in bars of the bar of the previous band
  for (int32_t band = 0; band < count; ++band) {
    uint32_t style = 0;
    int32_t id = 0;
    // Bands with no info, or whose id matches no bar, are skipped and leave the order as it is;
    // bars without a band stay after the ones placed.
    if (!host.BandInfo(band, style, id)) continue;
    int64_t at = IndexOfBar(id);
    if (at < 0) continue;
    // Each matched bar is moved to just after the previously placed one. For example, bars [A,B,C]
    // with bands C,A,B become [C,A,B] after the first band, and then stay that way.
    std::unique_ptr<ToolBar> bar = bars.Release(size_t(at));
    bar->newRow = (style & kBandBreak) != 0;
    // When the released bar stood at or before previous, as happens for a repeated band id, the
    // removal moved the previous bar one slot down.
    if (previous >= at) --previous;  // the removal shifted it
    size_t to = previous < 0 ? 0 : size_t(previous + 1);
    bars.Insert(to, std::move(bar));
    previous = int64_t(to);
  }
}

void RunBarLayoutWalk(BarLayout& layout) {
  DExchange walk(kModeBarLayoutWalk, kMaskBarLayoutWalk);
  // The walk uses exchange mode 12 with mask 0x8000, and the layout is passed with the argument
  // -1.
  walk.Object(layout, -1);
}
