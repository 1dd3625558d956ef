// Shared routines without state.
#pragma once
#include "platform/Graphics.h"

namespace Utils {
// A thin white frame around the drawing area, only on systems of major version 10 or lower.
void DrawBorder(Graphics& g);
// -1, 0 or 1: two dotted versions compared on their first four numeric components.
int64 CompareVersion(const String& a, const String& b);
}  // namespace Utils
