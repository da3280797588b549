// Bin tables, formatted disk pages (FKPs) and the complex-file information (the
// property groups and the piece table) of a Word file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct FilterGlobal;

struct W6BinTable {
  int32_t count = 0;
  std::vector<int32_t> fcs;  // count + 1
  std::vector<int32_t> pns;  // count
};

// The properties of one run of an FKP: the group's bytes (with zero bytes after
// them, which stop any applier) and its length; empty for a run without its own.
struct W6Chpx {
  int32_t length = 0;
  std::vector<uint8_t> group;
};
struct W6Papx {
  int32_t length = 0;
  uint16_t istd = 0;
  int32_t extra = 0;
  std::vector<uint8_t> group;
};

struct W6ChpxFkp {
  int32_t firstFc = 0, lastFc = 0, crun = 0;
  std::vector<int32_t> fcs;
  std::vector<W6Chpx> runs;
};
struct W6PapxFkp {
  int32_t firstFc = 0, lastFc = 0, crun = 0;
  std::vector<int32_t> fcs;
  std::vector<W6Papx> runs;
};
// Whether a list of pages is in FC order, as found for its first pages count.
struct W6PageOrder {
  size_t pages = 0;
  bool known = false, ordered = false;
};

// A property modifier of a piece: a sprm and its value, or a group index.
struct W6Prm {
  uint8_t fComplex = 0;
  uint8_t sprm = 0;
  uint8_t value = 0;
  uint16_t igrpprl = 0;
};

struct PieceEntry {
  uint16_t flags = 0;
  uint32_t isUnicode = 0;
  int32_t fc = 0;
  int32_t fcLim = 0;
  W6Prm prm;
};

struct W6Complex {
  // Each group: its length in two bytes, high byte first, then the sprms.
  std::vector<std::vector<uint8_t>> grpprls;
  int32_t pieceCount = 0;
  std::vector<int32_t> pieceCps;  // pieceCount + 1
  std::vector<PieceEntry> pieces;  // pieceCount + 1; the last holds the bytes after the table
};

void ReadBinTable(FilterGlobal* g, W6BinTable* table, uint32_t fc, uint32_t lcb);
void ReadChpxTable(FilterGlobal* g);
void ReadPapxTable(FilterGlobal* g);
void W6ReadChpxFKP(FilterGlobal* g, int32_t pn, int32_t fcFirst, int32_t fcLim);
void ReadPapxFKP(FilterGlobal* g, int32_t pn, int32_t fcFirst, int32_t fcLim);
void ReadCLX(FilterGlobal* g);
// Decodes a 16-bit property modifier.
W6Prm ReadPRM(unsigned value);
