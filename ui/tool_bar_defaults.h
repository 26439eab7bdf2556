// The framework's default tool bars.
//
//   Bar A: new, open, save | cut, copy, paste | delete, move up, move down |
//          select again
//   Bar C: check buttons for the views 1 to 3 | the panes "Project" and "Bottom"
//   Bar B: open the project in view 2
#pragma once

#include <cstdint>

#include "ui/bar_layout.h"

constexpr int32_t kBarIdA = 0xE800;
constexpr int32_t kBarIdB = 0xE801;
constexpr int32_t kBarIdC = 0xE802;

// Adds bars A, C and B, in this order, to the layout.
void BuildDefaultToolBars(BarLayout& layout);
