// Glyph names of the symbol fonts (Symbol, Zapf Dingbats, Wingdings) and of the
// Upper half of a Latin text font, one name per character code. Writers that put
// characters of those fonts into a named-character record, and readers that turn
// such names back into codes, share these tables.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Symbol font, codes 32 to 127: entry i names the code 32 + i.
inline constexpr int kCharSymListFirst = 32;
extern const std::array<std::string_view, 96> CharSymList;

// Symbol font, codes 160 to 255: entry i names the code 160 + i.
inline constexpr int kCharSymHListFirst = 160;
extern const std::array<std::string_view, 96> CharSymHList;

// Zapf Dingbats, codes 32 to 127: entry i names the code 32 + i.
inline constexpr int kCharZapfListFirst = 32;
extern const std::array<std::string_view, 96> CharZapfList;

// Zapf Dingbats, codes 160 to 255: entry i names the code 160 + i.
inline constexpr int kCharZapfHListFirst = 160;
extern const std::array<std::string_view, 96> CharZapfHList;

// Wingdings, codes 32 to 255: entry i names the code 32 + i.
inline constexpr int kCharWingdingListFirst = 32;
extern const std::array<std::string_view, 224> CharWingdingList;

// Upper half of a Latin text font, codes 128 to 255: entry i names the code 128 + i.
inline constexpr int kCharHListFirst = 128;
extern const std::array<std::string_view, 128> CharHList;

// Windows character set, codes 128 to 255: entry i names the code 128 + i; an
// empty entry marks a code without a name.
inline constexpr int kCharWWinListFirst = 128;
extern const std::array<std::string_view, 128> CharWWinList;

// Line-drawing characters, codes 176 to 223: entry i names the code 176 + i.
inline constexpr int kCharWWDrawListFirst = 176;
extern const std::array<std::string_view, 48> CharWWDrawList;

// The glyph name of code in a table whose first code is first; empty when the
// code lies outside the table.
template <size_t N>
constexpr std::string_view VdGlyphName(const std::array<std::string_view, N>& table, int first,
                                       int code) {
  return code >= first && code - first < static_cast<int>(N) ? table[code - first]
                                                             : std::string_view{};
}
