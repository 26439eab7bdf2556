// The five standard fonts of the window, as Qt fonts of the nearest installed
// families: 0 fixed pitch, 1 the dialog font, 2 turned by -90 degrees, 3 bold
// captions, 4 bold and turned. Qt fonts do not turn: Turned() tells which
// ones are drawn rotated.
#pragma once

#include <QFont>
#include <array>

struct StandardFonts {
  // baseSize: the interface's base character height in pixels.
  static StandardFonts Make(int baseSize);
  static bool Turned(int index) { return index == 2 || index == 4; }

  std::array<QFont, 5> fonts;
};
