// ToolBarHost: what the bar layout needs from the window system that shows
// its bars (the band host and the tool bar windows). The layout itself knows
// nothing about the toolkit.
#pragma once

#include <cstdint>

class ToolBar;

struct ToolSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const ToolSize&, const ToolSize&) = default;
};

class ToolBarHost {
 public:
  virtual ~ToolBarHost() = default;

  // Bands of the host, in the order the user arranged them.
  virtual int32_t BandCount() = 0;
  // Style bits and bar id of the band at index; false when there is none.
  virtual bool BandInfo(int32_t index, uint32_t& style, int32_t& barId) = 0;
  // Index of the band that shows the bar with this id, or -1.
  virtual int32_t BandIndexOf(int32_t barId) = 0;
  virtual void DeleteBand(int32_t index) = 0;

  // Size of the bar's first button as the window measures it with its
  // caption under the image.
  virtual ToolSize MeasureFirstButton(const ToolBar& bar) = 0;
  // Re-creates the native buttons of the bar.
  virtual void CreateButtons(const ToolBar& bar) = 0;
  // Applies the window style bits (the flat style is bit 0x800), the button
  // size and the image size to the bar's window.
  virtual void ApplyToBarWindow(const ToolBar& bar, uint32_t styleBitsSet, uint32_t styleBitsCleared,
                                ToolSize button, ToolSize image) = 0;
};
