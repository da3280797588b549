// The list definitions and overrides of a Word 97 file, and the styles the lists
// are linked to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FilterGlobal;

struct LVL {
  int32_t iStartAt = 0;
  uint8_t nfc = 0, jc = 0, fLegal = 0, fNoRestart = 0, fPrev = 0, fPrevSpace = 0, fWord6 = 0;
  uint8_t rgbxchNums[9] = {};
  uint8_t ixchFollow = 0;
  int32_t dxaSpace = 0, dxaIndent = 0;
  uint8_t cbGrpprlChpx = 0, cbGrpprlPapx = 0;
  std::vector<uint8_t> chpx, papx;
  // The number text, zero-terminated; cch characters before the zero.
  std::vector<uint16_t> text;
  uint16_t cch = 0;
};

struct LST {
  int32_t lsid = 0, tplc = 0;
  uint16_t rgistd[9] = {};
  uint8_t fSimpleList = 0, fRestartHdn = 0;
  std::vector<LVL> levels;  // 1 for a simple list, else 9
  // Set once a list number or a list-number field has used the list; the list's
  // series and glossary name.
  uint8_t used = 0;
  std::string name;
};

struct LFOLVL {
  int32_t iStartAt = 0;
  uint8_t ilvl = 0, fStartAt = 0, fFormatting = 0;
  std::vector<LVL> levels;  // one when fFormatting
};

struct LFO {
  int32_t lsid = 0;
  uint8_t clfolvl = 0;
  std::vector<LFOLVL> levels;
};

struct LstStyleMap {
  uint32_t list = 0, level = 0;
  uint16_t istd = 0;
};

void ReadListTable(FilterGlobal* g);
void ReadListOverrideTable(FilterGlobal* g);
void ReadLVLF(FilterGlobal* g, LVL* levels, int count);
void AddLstStyleMapping(FilterGlobal* g, uint32_t list, uint32_t level, uint16_t istd);
