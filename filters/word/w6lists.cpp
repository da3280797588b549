/*
 * Fills g->lsts and g->lfos from the list tables in the stream, and g->lstStyleMaps with the
 * styles linked to list levels. Both readers take a table's fixed-size entries in a first pass and
 * the variable-size level data behind them in a second. The current stream position is thus state
 * carried from step to step, and no read may be added, dropped or moved. A table whose size is
 * zero or negative as a signed number is skipped and leaves its vector and count as they were.
 */
#include "w6lists.h"

#include <algorithm>
#include <cstdio>

#include "w6global.h"

namespace {

// An fc of 0, or one with the top bit set, leaves the stream where it stands.
void seekTo(FilterGlobal* g, uint32_t fc) {
  if (static_cast<int32_t>(fc) > 0) WFSeek(g, static_cast<long>(fc), SEEK_SET);
}

std::vector<uint8_t> group(FilterGlobal* g, unsigned n) {
  std::vector<uint8_t> b;
  if (!n) return b;
  b.resize(n + 1);  // one byte past the group, as the sprm walks expect
  WFRead(g, b.data(), n);
  return b;
}

// The entry count at the start of a table, read once the table lies in the stream
// and checked to leave room for its entries of entrySize bytes.
uint32_t tableCount(FilterGlobal* g, W6FcLcbPair t, const char* name, int countSize, unsigned entrySize) {
  g->reading = name;
  WFCheckRange(g, t.fc, t.lcb, name);
  seekTo(g, t.fc);
  const uint32_t count = countSize == 2 ? WFReadS(g) : WFReadL(g);
  // The sum is taken in 64 bits so that a huge count cannot wrap: 3 lists need 2 + 28 * 3 = 86
  // bytes.
  if (static_cast<uint64_t>(countSize) + uint64_t{entrySize} * count > t.lcb) W6Confuse(g, name);
  return count;
}

}  // namespace

void ReadLVLF(FilterGlobal* g, LVL* levels, int count) {
  for (int i = 0; i < count; ++i) {
    LVL& l = levels[i];
    l = LVL{};
    l.iStartAt = static_cast<int32_t>(WFReadL(g));
    l.nfc = static_cast<uint8_t>(WFReadC(g));
    const unsigned f = WFReadC(g);
    l.jc = f & 3;
    l.fLegal = (f >> 2) & 1;
    l.fNoRestart = (f >> 3) & 1;
    l.fPrev = (f >> 4) & 1;
    l.fPrevSpace = (f >> 5) & 1;
    l.fWord6 = (f >> 6) & 1;
    WFRead(g, l.rgbxchNums, 9);
    l.ixchFollow = static_cast<uint8_t>(WFReadC(g));
    l.dxaSpace = static_cast<int32_t>(WFReadL(g));
    l.dxaIndent = static_cast<int32_t>(WFReadL(g));
    l.cbGrpprlChpx = static_cast<uint8_t>(WFReadC(g));
    l.cbGrpprlPapx = static_cast<uint8_t>(WFReadC(g));
    // These two bytes are dropped to complete the 28 fixed bytes; the groups start right behind
    // them, papx first although its size is stored second.
    WFReadS(g);
    l.papx = group(g, l.cbGrpprlPapx);
    l.chpx = group(g, l.cbGrpprlChpx);
    l.cch = static_cast<uint16_t>(WFReadS(g));
    if (l.cch) {
      l.text.resize(size_t{l.cch} + 1, 0);
      for (size_t k = 0; k < l.cch; ++k) l.text[k] = static_cast<uint16_t>(WFReadS(g));
    }
  }
}

void AddLstStyleMapping(FilterGlobal* g, uint32_t list, uint32_t level, uint16_t istd) {
  // Style 0 is accepted for level 0 alone; 0xFFF stands for no style.
  if (istd == 0xFFF || (istd == 0 && level != 0)) return;
  // The first level to claim a style keeps it; later claims are ignored.
  if (std::any_of(g->lstStyleMaps.begin(), g->lstStyleMaps.end(), [istd](const LstStyleMap& m) { return m.istd == istd; }))
    return;
  g->lstStyleMaps.push_back({list, level, istd});
}

void ReadListTable(FilterGlobal* g) {
  const W6FcLcbPair t = g->fib.plcfLst;
  if (static_cast<int32_t>(t.lcb) < 1) return;
  // The definitions lie in the table; their levels follow it in the stream.
  const uint32_t count = tableCount(g, t, "list table", 2, 28);
  g->lsts.assign(count, LST{});
  for (uint32_t i = 0; i < count; ++i) {
    LST& l = g->lsts[i];
    l.lsid = static_cast<int32_t>(WFReadL(g));
    l.tplc = static_cast<int32_t>(WFReadL(g));
    for (uint16_t& s : l.rgistd) s = static_cast<uint16_t>(WFReadS(g));
    const unsigned f = WFReadC(g);
    l.fSimpleList = f & 1;
    l.fRestartHdn = (f >> 1) & 1;
    WFReadC(g);
    const int levels = l.fSimpleList ? 1 : 9;
    for (int k = 0; k < levels; ++k) AddLstStyleMapping(g, i, static_cast<uint32_t>(k), l.rgistd[k]);
  }
  for (LST& l : g->lsts) {
    l.levels.resize(l.fSimpleList ? 1 : 9);
    ReadLVLF(g, l.levels.data(), static_cast<int>(l.levels.size()));
  }
  g->lstCount = static_cast<int32_t>(count);
}

void ReadListOverrideTable(FilterGlobal* g) {
  const W6FcLcbPair t = g->fib.plfLfo;
  if (static_cast<int32_t>(t.lcb) <= 0) return;
  const uint32_t count = tableCount(g, t, "list override table", 4, 16);
  g->lfos.assign(count, LFO{});
  for (LFO& o : g->lfos) {
    o.lsid = static_cast<int32_t>(WFReadL(g));
    WFReadL(g);
    WFReadL(g);
    o.clfolvl = static_cast<uint8_t>(WFReadC(g));
    WFReadC(g);
    WFReadS(g);
  }
  for (LFO& o : g->lfos) {
    o.levels.resize(o.clfolvl);
    for (LFOLVL& v : o.levels) {
      v.iStartAt = static_cast<int32_t>(WFReadL(g));
      // 0x32 gives ilvl 2 with both fStartAt and fFormatting set; a full level follows in the
      // stream just when fFormatting is set.
      const unsigned f = WFReadC(g);
      v.ilvl = f & 15;
      v.fStartAt = (f >> 4) & 1;
      v.fFormatting = (f >> 5) & 1;
      WFReadC(g);
      WFReadS(g);
      if (v.fFormatting) {
        v.levels.resize(1);
        ReadLVLF(g, v.levels.data(), 1);
      }
    }
  }
  g->lfoCount = static_cast<int32_t>(count);
}
