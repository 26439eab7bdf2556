// PaneWindow: what the split-pane manager needs from the window shown in a
// pane. The toolkit layer implements it; tests use small fakes.
#pragma once

#include <cstdint>

#include "ui/pane_geometry.h"

class PaneWindow {
 public:
  virtual ~PaneWindow() = default;
  // The id of the pane that holds this window (the pane node's class id).
  virtual int32_t paneId() const = 0;
  // Moves the window to r (already inset inside its pane) and shows or hides
  // it. Called only when the rectangle or the visibility changed.
  virtual void place(const PaneRect& r, bool visible) = 0;
  // Whether the window can take the keyboard focus.
  virtual bool acceptsFocus() const { return true; }
  // Gives the window the keyboard focus; must not call back into the manager.
  virtual void takeFocus() {}
};
