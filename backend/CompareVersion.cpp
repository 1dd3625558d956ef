#include <cmath>
#include <limits>

#include "backend/CompareVersion.h"
#include "platform/Text.h"
#include "platform/Variant.h"

namespace {

// A component's numeric value, truncated toward zero. Values beyond the 64-bit range (only a
// backend's version text could hold one) saturate instead of overflowing; NaN counts as 0.
int64 ComponentValue(const String& component) {
  double v = std::trunc(Val(component));
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<int64>::max();
  if (v < -9223372036854775808.0) return std::numeric_limits<int64>::min();
  return static_cast<int64>(v);
}

}  // namespace

namespace Utils {

int64 CompareVersion(const String& a, const String& b) {
  // The padding makes a missing component count as 0.
  std::vector<String> first = Text::Split(a + ".0.0.0", ".");
  std::vector<String> second = Text::Split(b + ".0.0.0", ".");
  for (size_t i = 0; i < 4; ++i) {
    int64 x = ComponentValue(first[i]);
    int64 y = ComponentValue(second[i]);
    if (x < y) return -1;
    if (y < x) return 1;
  }
  return 0;
}

}  // namespace Utils
