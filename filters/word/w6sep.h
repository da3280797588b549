// The section table of a Word file and the section properties built from Word's
// defaults, a section's property group and a text piece's modifier.
#pragma once

#include <cstdint>
#include <vector>

struct FilterGlobal;
struct PieceEntry;

struct SedEntry {
  uint8_t flags = 0;
  int32_t fcSepx = -1;
  // The section's group (empty when it has none).
  std::vector<uint8_t> sepx;
};

struct W6SedTable {
  int32_t count = 0;
  std::vector<int32_t> cps;  // count + 1
  std::vector<SedEntry> entries;
};

struct SEP {
  uint8_t bkc, fTitlePage;
  uint16_t ccolM1, dxaColumns;
  uint8_t nfcPgn;
  uint16_t pgnStart;
  uint8_t fUnlocked, cnsPgn, fPgnRestart, fEndnote, lnc, grpfIhdt;
  uint16_t nLnnMod, dxaLnn, dyaHdrTop, dyaHdrBottom, dxaPgn, dyaPgn;
  uint8_t fLBetween, vjc;
  uint16_t lnnMin;
  uint8_t dmOrientPage, iHeadingPgn;
  uint16_t xaPage, yaPage, dxaLeft, dxaRight, dyaTop, dyaBottom, dzaGutter;
  uint16_t dmBinFirst, dmBinOther, dmPaperReq;
  uint8_t fEvenlySpaced;
};

void ReadSedTable(FilterGlobal* g);
void SepxPrl(FilterGlobal* g, SEP* sep, const uint8_t* group, int length);
void W6SepxPrl(SEP* sep, const uint8_t* group, int length);
void W8SepxPrl(SEP* sep, const uint8_t* group, int length);
// Word's defaults, then the section's group, then the piece's modifier.
void W6ConstructSep(FilterGlobal* g, SEP* sep, const SedEntry* sed, const PieceEntry* piece);
