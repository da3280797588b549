// Sizes of the tokens of a compiled formula by kind. A walk starts after the formula
// header, stops at kind 0 and steps over every other token by its size; every
// walker bounds the walk by the formula object's stored size.
#pragma once

#include <cstdint>

constexpr int ZTK_KINDS = 39;
constexpr int16_t ZtkSizes[ZTK_KINDS] = {
    4,  4, 4, 4, 4, 4, 4, 4, 4, 16,  // 0..9
    20, 4, 16, 4, 4, 28, 4, 4, 4, 4, // 10..19
    4,  4, 4, 4, 4, 4, 8, 12, 8, 4,  // 20..29
    20, 28, 4, 8, 4, 20, 4, 4, 8,    // 30..38
};
enum : int16_t {
  ZTK_END = 0,
  ZTK_PART = 1,
  ZTK_COMMENT = 26,
  ZTK_TEXT = 33,
  ZTK_ARRAY = 38,
};
