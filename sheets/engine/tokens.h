// Sizes, precedences and kinds of the tokens of a compiled formula. A walk starts
// after the formula header, stops at kind 0 and steps over every other token by its
// size; every walker bounds the walk by the formula object's stored size.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int ZTK_KINDS = 39;
constexpr int16_t ZtkSizes[ZTK_KINDS] = {
    4,  4, 4, 4, 4, 4, 4, 4, 4, 16,  // 0..9
    20, 4, 16, 4, 4, 28, 4, 4, 4, 4, // 10..19
    4,  4, 4, 4, 4, 4, 8, 12, 8, 4,  // 20..29
    20, 28, 4, 8, 4, 20, 4, 4, 8,    // 30..38
};
// Operator precedence by kind; -1 marks an operand.
constexpr int8_t ZtkPrecs[ZTK_KINDS] = {
    -1, -1, 8,  8,  9,  10, 2,  3,  12, -1,  // 0..9
    -1, -1, 13, -1, 4,  -1, 7,  7,  7,  7,   // 10..19
    7,  7,  5,  5,  11, 12, -1, -1, -1, 5,   // 20..29
    -1, -1, -1, -1, 8,  -1, -1, -1, -1,      // 30..38
};
enum : int16_t {
  ZTK_END = 0,
  ZTK_PART = 1,
  ZTK_PLUS = 2,
  ZTK_MINUS = 3,
  ZTK_TIMES = 4,
  ZTK_DIVIDE = 5,
  ZTK_OPEN = 6,
  ZTK_CLOSE = 7,
  ZTK_NEGATE = 8,
  ZTK_NUMBER = 9,
  ZTK_CELL = 10,
  ZTK_SPACE = 11,
  ZTK_FUNC = 12,
  ZTK_ARGS = 13,
  ZTK_SEP = 14,
  ZTK_RANGE = 15,
  ZTK_EQ = 16,
  ZTK_GT = 17,
  ZTK_GE = 18,
  ZTK_LT = 19,
  ZTK_LE = 20,
  ZTK_NE = 21,
  ZTK_AND = 22,
  ZTK_OR = 23,
  ZTK_NOT = 24,
  ZTK_POWER = 25,
  ZTK_COMMENT = 26,
  ZTK_NAME = 27,
  ZTK_LITERAL = 28,
  ZTK_XOR = 29,
  ZTK_BADCELL = 30,
  ZTK_BADRANGE = 31,
  ZTK_NULLARG = 32,
  ZTK_TEXT = 33,
  ZTK_CONCAT = 34,
  ZTK_REF = 35,
  ZTK_IFARGS = 36,
  ZTK_REFARGS = 37,
  ZTK_ARRAY = 38,
};

// The index word of the argument-list token of a function that takes arrays; every
// other argument list has -1 (no text of its own either way).
constexpr int16_t ZTK_ARRAY_ARGS = -2;

// Words and double words of a token, little-endian as this machine keeps them.
inline int16_t TokWord(const unsigned char* t, int n) {
  int16_t w;
  std::memcpy(&w, t + 2 * n, 2);
  return w;
}
inline void SetTokWord(unsigned char* t, int n, int v) {
  int16_t w = int16_t(v);
  std::memcpy(t + 2 * n, &w, 2);
}
inline uint32_t TokLong(const unsigned char* t, int byte) {
  uint32_t v;
  std::memcpy(&v, t + byte, 4);
  return v;
}
inline void SetTokLong(unsigned char* t, int byte, uint32_t v) { std::memcpy(t + byte, &v, 4); }
inline bool TokIsMarker(int kind) { return kind == ZTK_ARGS || kind == ZTK_IFARGS || kind == ZTK_REFARGS; }
