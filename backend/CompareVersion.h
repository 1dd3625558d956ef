// The one rule for comparing dotted version texts (the update offer, the transport choice).
#pragma once
#include "platform/Core.h"

namespace Utils {
// -1, 0 or 1: two dotted versions compared on their first four numeric components.
int64 CompareVersion(const String& a, const String& b);
}  // namespace Utils
