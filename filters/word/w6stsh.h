// The style sheet and the font table of a Word file: each style's identifier, base,
// next style, name and property groups, and the named fonts that character
// properties refer to by number.
#pragma once

#include <cstdint>
#include <string>

#include "w6bin.h"
#include "w6chp.h"

struct FilterGlobal;

constexpr uint16_t W6_STI_USER = 0xFFE;
constexpr uint16_t W6_ISTD_NIL = 0xFFF, W6_ISTD_NIL2 = 0xFF0;

struct W6Style {
  bool present = false;  // an empty slot keeps false
  uint16_t sti = 0;      // bits 0-11 of the file's word
  uint16_t flags = 0;    // fInvalHeight, fHasUpe, fMassCopy in their bits
  uint16_t sgc = 0, istdBase = 0, cupx = 0, istdNext = 0, bchUpe = 0;
  std::string name;
  // A paragraph style: the paragraph group then the character group; a character
  // style: the character group only (in chpx).
  bool hasPapx = false, hasChpx = false;
  W6Papx papx;
  W6Chpx chpx;
  // The writer's: the slot of the style's bead (0 none) and the character
  // properties merged over the base style's.
  int32_t beadIndex = 0;
  CHP resolved{};
};

struct FontEntry {
  uint8_t prq = 0;
  uint16_t wWeight = 0;
  uint8_t chs = 0, ixchSzAlt = 0;
  std::string name;
  int32_t number = 0;
};

int ReadSTSHI(FilterGlobal* g, const uint8_t* p, int length);
void ReadStyleSheet(FilterGlobal* g);
void W6ReadStyleSheet(FilterGlobal* g);
void W8ReadStyleSheet(FilterGlobal* g);
void ReadFontTable(FilterGlobal* g);
void W6ReadFontTable(FilterGlobal* g);
void W8ReadFontTable(FilterGlobal* g);
// The font numbered ftc, or null.
const FontEntry* GetFont(FilterGlobal* g, int ftc);
