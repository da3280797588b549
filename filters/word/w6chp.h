// Character properties of a run: the record, and the property groups applied to it
// for Word 6/95 (one-byte sprm codes) and Word 97 (16-bit codes).
#pragma once

#include <cstdint>

struct FilterGlobal;
struct W6Chpx;
struct PieceEntry;

// First flag byte.
constexpr uint8_t CHP_BOLD = 0x01, CHP_ITALIC = 0x02, CHP_RMARKDEL = 0x04, CHP_FLDVANISH = 0x10,
                  CHP_SMALLCAPS = 0x20, CHP_CAPS = 0x40, CHP_VANISH = 0x80;
// Second flag byte.
constexpr uint8_t CHP_RMARK = 0x01, CHP_SPEC = 0x02, CHP_STRIKE = 0x04, CHP_OBJ = 0x08, CHP_SHADOW = 0x10,
                  CHP_OLE2 = 0x80;
// Third flag byte (Word 97).
constexpr uint8_t CHP_EMBOSS = 0x01, CHP_IMPRINT = 0x02, CHP_DSTRIKE = 0x04;
// Set masks.
constexpr uint8_t CHPM_BOLD = 0x01, CHPM_ITALIC = 0x02, CHPM_SMALLCAPS = 0x04, CHPM_CAPS = 0x08,
                  CHPM_VANISH = 0x10, CHPM_STRIKE = 0x20, CHPM_EMBOSS = 0x40, CHPM_IMPRINT = 0x80;
constexpr uint8_t CHPM_DSTRIKE = 0x01, CHPM_HPS = 0x02, CHPM_ISS = 0x04, CHPM_ICO = 0x08, CHPM_KUL = 0x10,
                  CHPM_HPSPOS = 0x20;

struct CHP {
  uint8_t flags1, flags2, flags3;
  uint16_t ftc, hps;
  int16_t dxaSpace;
  uint32_t colour;  // iss bits 0-2, ico bits 8-12, kul bits 13-16
  int16_t hpsPos;
  uint16_t lid;
  uint32_t fcPic;
  uint16_t ibstRMark, istd, ftcSym, chSym;
  uint8_t chsByte;
  uint16_t condHyphen, chs, w480B;
  uint16_t rgftc[3];
  uint8_t mask1, mask2;
};

inline unsigned chpIss(const CHP& c) { return c.colour & 7; }
inline unsigned chpIco(const CHP& c) { return (c.colour >> 8) & 31; }
inline unsigned chpKul(const CHP& c) { return (c.colour >> 13) & 15; }

void ChpxPrl(FilterGlobal* g, CHP* chp, const uint8_t* group, int length, const CHP* base);
void W6ChpxPrl(CHP* chp, const uint8_t* group, int length, const CHP* base);
void W8ChpxPrl(CHP* chp, const uint8_t* group, int length, const CHP* base);
// Clears the record (fonts 0xFFFF), applies the run's group, then the piece's
// modifier; a null base is a zero record.
void W6ConstructChp(FilterGlobal* g, CHP* chp, const W6Chpx* chpx, const PieceEntry* piece, const CHP* base);
void W8AddToChp(FilterGlobal* g, CHP* chp, const W6Chpx* chpx);
