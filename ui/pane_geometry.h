// Plain geometry of the split-pane layout: rectangles and points in pixels,
// the sizing cursors, and the fixed measures of the layout.
#pragma once

#include <cstdint>

struct PaneRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  PaneRect Inset(int32_t d) const { return {left + d, top + d, right - d, bottom - d}; }
  friend bool operator==(const PaneRect&, const PaneRect&) = default;
};

struct PanePoint {
  int32_t x = 0;
  int32_t y = 0;
};

enum class PaneCursor { kArrow, kSizeWestEast, kSizeNorthSouth };

// A collapsed pane keeps this much: its caption strip.
constexpr int32_t kPaneMinExtent = 21;
// Half the width of the grab band around a bar; also the inset of a pane
// window inside its pane.
constexpr int32_t kPaneGrabTolerance = 2;
// Offset of a pane's context menu from the pane's corner.
constexpr int32_t kPaneContextMenuOffset = 18;
// Orientation value of a pane whose children are stacked top to bottom.
constexpr int32_t kPaneStackVertical = 1;
