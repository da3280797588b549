// Paragraph properties: the record, and the property groups applied to it for
// Word 6/95 (one-byte sprm codes) and Word 97 (16-bit codes). Table-row sprms are
// passed over by their length here.
#pragma once

#include <cstdint>

struct FilterGlobal;
struct W6Papx;
struct PieceEntry;
class KvByteReader;

// A border: width in the unit of its generation, type, colour, and a byte of the
// space (bits 0-4), shadow (bit 5) and frame (bit 6).
struct BRC {
  uint8_t width, type, ico, space;
};
BRC W6BrcOf(unsigned v);   // 16-bit Word 6/95 border
BRC W8BrcOf(uint32_t v);  // 32-bit Word 97 border

struct ANLD {
  uint8_t nfc, cxchTextBefore, cxchTextAfter, flags1, flags2, kulIco, ftc;
  uint16_t hps, iStartAt, dxaIndent, dxaSpace;
  uint8_t fNumber1, fNumberAcross, fRestartHdn, fSpareX;
  uint8_t rgchAnld[32];
};
constexpr int W6_ANLD_SIZE = 52;
// The 52-byte number description at the reader's cursor.
void W6ReadANLD(ANLD* anld, KvByteReader& r);

constexpr int PAP_MAX_TABS = 100;

// A table cell: fFirstMerged bit 0, fMerged bit 1, and in bits 2-9 which of its
// own borders it sets (top 1, left 2, right 4, bottom 8, counted from bit 2).
// A cell's inner margins in twips (top, left, bottom, right), each where its bit
// of paddingSides (1 << side) is set.
constexpr int TC_PAD_TOP = 0, TC_PAD_LEFT = 1, TC_PAD_BOTTOM = 2, TC_PAD_RIGHT = 3;

struct TC {
  uint16_t flags;
  BRC brcTop, brcLeft, brcBottom, brcRight;
  uint8_t paddingSides;
  uint16_t padding[4];
};
constexpr uint16_t TC_FIRST_MERGED = 1, TC_MERGED = 2;
constexpr int TC_MASK_SHIFT = 2;
constexpr uint16_t TC_TOP = 1, TC_LEFT = 2, TC_RIGHT = 4, TC_BOTTOM = 8;
constexpr int TAP_MAX_CELLS = 32;

// A table row, as the row's last paragraph mark describes it.
struct TAP {
  uint16_t jc, dxaGapHalf;
  int16_t dyaRowHeight;
  uint8_t fCantSplit, fTableHeader;
  uint16_t itl;
  int16_t itcMac;
  int16_t leftAdjust;
  int16_t rgdxaCenter[TAP_MAX_CELLS + 1];
  TC rgtc[TAP_MAX_CELLS];
  uint16_t rgshd[TAP_MAX_CELLS];
  BRC rgbrcTable[6];  // top, left, bottom, right, inside horizontal, inside vertical
  // The row's inner margins of its cells, as a cell's own.
  uint8_t paddingSides;
  uint16_t padding[4];
};

struct PAP {
  // The style index in 16 bits: a document may have more than 256 styles.
  uint16_t istd;
  uint8_t jc, fKeep, fKeepFollow, fPageBreakBefore, pc, brcp, brcl, ilvl;
  int16_t ilfo;
  uint8_t nLvlAnm, fNoLnn, fSideBySide;
  int16_t dxaRight, dxaLeft, dxaLeft1;
  int16_t dyaLine, fMultLinespace;
  uint16_t dyaBefore, dyaAfter;
  uint32_t extra;
  uint8_t fNoAutoHyph, fWidowControl, fInTable, fTtp;
  int16_t dxaAbs;
  uint16_t dyaAbs, dxaWidth;
  BRC brcTop, brcLeft, brcBottom, brcRight, brcBetween, brcBar;
  int16_t dxaFromText, dyaFromText;
  uint8_t wr, fLocked;
  uint16_t height;  // wHeightAbs bits 0-14, fMinHeight bit 15
  uint16_t shd;
  ANLD anld;
  int16_t itbdMac;
  int16_t rgdxaTab[PAP_MAX_TABS];
  uint8_t rgtbd[PAP_MAX_TABS];  // jc and tlc in bits 0-5; bit 7 a cleared tab
  uint8_t mask[5];
  // The row record, present once a table sprm or sprmPFInTable was applied.
  uint8_t hasTap;
  TAP tap;
};

// Set-mask bits: byte index and bit.
struct PapMaskBit {
  int byte;
  uint8_t bit;
};
constexpr PapMaskBit PAPM_ISTD{0, 0x01}, PAPM_JC{0, 0x02}, PAPM_SIDEBYSIDE{0, 0x04}, PAPM_KEEP{0, 0x08},
    PAPM_KEEPFOLLOW{0, 0x10}, PAPM_PAGEBREAK{0, 0x20}, PAPM_BRCL{0, 0x40}, PAPM_BRCP{0, 0x80}, PAPM_ILVL{1, 0x01},
    PAPM_ILFO{1, 0x02}, PAPM_ANLD{1, 0x04}, PAPM_NLVLANM{1, 0x08}, PAPM_NOLNN{1, 0x10}, PAPM_DXARIGHT{1, 0x20},
    PAPM_DXALEFT{1, 0x40}, PAPM_DXALEFT1{1, 0x80}, PAPM_LSPD{2, 0x01}, PAPM_DYABEFORE{2, 0x02},
    PAPM_DYAAFTER{2, 0x04}, PAPM_DXAABS{2, 0x08}, PAPM_DYAABS{2, 0x10}, PAPM_DXAWIDTH{2, 0x20},
    PAPM_PCVERT{2, 0x40}, PAPM_PCHORZ{2, 0x80}, PAPM_BRCTOP{3, 0x01}, PAPM_BRCLEFT{3, 0x02},
    PAPM_BRCBOTTOM{3, 0x04}, PAPM_BRCRIGHT{3, 0x08}, PAPM_BRCBETWEEN{3, 0x10}, PAPM_BRCBAR{3, 0x20},
    PAPM_HEIGHT{3, 0x40}, PAPM_SHD{3, 0x80}, PAPM_DYAFROMTEXT{4, 0x01}, PAPM_DXAFROMTEXT{4, 0x02},
    PAPM_WR{4, 0x04};
inline bool papSet(const PAP& p, PapMaskBit m) { return p.mask[m.byte] & m.bit; }

// The table sprms of a paragraph's group: false when the walk must stop.
bool W6TableSprm(FilterGlobal* g, PAP* pap, int code, const uint8_t* op, int n);
bool W8TableSprm(FilterGlobal* g, PAP* pap, int code, const uint8_t* op, int n);

void PapxPrl(FilterGlobal* g, PAP* pap, const uint8_t* group, int length);
void W6PapxPrl(FilterGlobal* g, PAP* pap, const uint8_t* group, int length);
void W8PapxPrl(FilterGlobal* g, PAP* pap, const uint8_t* group, int length);
// Clears the record, applies the paragraph's group, then the piece's modifier.
void W6ConstructPap(FilterGlobal* g, PAP* pap, const W6Papx* papx, const PieceEntry* piece);
void W8AddToPap(FilterGlobal* g, PAP* pap, const W6Papx* papx);
