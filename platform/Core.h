// Basic types shared by the whole platform layer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using String = std::string;   // UTF-8 text
using int64 = std::int64_t;
using Color = std::uint32_t;  // &hRRGGBB

struct Rect {
  double Left = 0, Top = 0, Width = 0, Height = 0;
};
