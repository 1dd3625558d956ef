// Shared routines without state.
#pragma once
#include "platform/Graphics.h"

namespace Utils {
// A thin white frame around the drawing area, only on systems of major version 10 or lower.
void DrawBorder(Graphics& g);
}  // namespace Utils
