/*
 * Builds the five window fonts from fixed family names with style hints, so the nearest installed
 * family is used. The two bold fonts scale as baseSize minus 7, and Font keeps every height at
 * least 6 pixels: baseSize 12 gives 6, and baseSize 20 gives 13.
 */
#include "app/window/standard_fonts.h"

#include <algorithm>

namespace {

QFont Font(const char* family, QFont::StyleHint hint, int pixelHeight, int weight, bool fixed) {
  QFont f(family);
  f.setStyleHint(hint);  // lets fontconfig pick the nearest installed family
  f.setPixelSize(std::max(6, pixelHeight));
  f.setWeight(QFont::Weight(weight));
  f.setFixedPitch(fixed);
  return f;
}

}  // namespace

StandardFonts StandardFonts::Make(int baseSize) {
  StandardFonts s;
  s.fonts[0] = Font("Courier", QFont::TypeWriter, 10, QFont::Normal, true);
  s.fonts[1] = Font("MS Sans Serif", QFont::SansSerif, 12, QFont::Normal, false);
  s.fonts[2] = Font("Arial", QFont::SansSerif, 10, QFont::Normal, false);
  s.fonts[3] = Font("Arial", QFont::SansSerif, baseSize - 7, QFont::Bold, false);
  s.fonts[4] = Font("Arial", QFont::SansSerif, baseSize - 7, QFont::Bold, false);
  return s;
}
