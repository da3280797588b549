/*
 * Reads the section table of a Word file and turns a section's stored property group into a filled
 * SEP. ReadSedTable runs first and leaves the CPs and raw group bytes in the filter state.
 * W6ConstructSep later starts from Word's defaults and applies the section's group, then the
 * modifier of a piece. Both Word generations share one switch over the Word 6/95 codes, as Word 97
 * codes are translated before they reach it.
 */
#include "w6sep.h"

#include <cstdio>

#include "kvbytes.h"
#include "w6global.h"

namespace {

void defaults(SEP* s) {
  *s = SEP{};
  s->bkc = 2;
  s->dxaColumns = 720;
  s->fEndnote = 1;
  s->dyaHdrTop = s->dyaHdrBottom = 720;
  s->dxaPgn = s->dyaPgn = 720;
  s->xaPage = 12240;
  s->yaPage = 15840;
  s->dxaLeft = s->dxaRight = 1800;
  s->dyaTop = s->dyaBottom = 1440;
  s->fEvenlySpaced = 1;
}

// One section sprm, by its Word 6/95 code; false for a code that sets nothing.
bool apply(SEP* s, int code, const uint8_t* op, int n) {
  // An empty operand counts as 0, so op is not touched when n is 0.
  const uint8_t b = n >= 1 ? op[0] : 0;
  const uint16_t w = KvByteReader(op, static_cast<size_t>(n)).le16AtOr(0, b);
  switch (code) {
    case 131: s->cnsPgn = b; break;
    case 132: s->iHeadingPgn = b; break;
    case 138: s->fEvenlySpaced = b; break;
    case 139: s->fUnlocked = b; break;
    case 140: s->dmBinFirst = w; break;
    case 141: s->dmBinOther = w; break;
    case 142: s->bkc = b; break;
    case 143: s->fTitlePage = b; break;
    case 144: s->ccolM1 = w; break;
    case 145: s->dxaColumns = w; break;
    case 147: s->nfcPgn = b; break;
    case 148: s->dyaPgn = w; break;
    case 149: s->dxaPgn = w; break;
    case 150: s->fPgnRestart = b; break;
    case 151: s->fEndnote = b; break;
    case 152: s->lnc = b; break;
    case 153: s->grpfIhdt = b; break;
    case 154: s->nLnnMod = w; break;
    case 155: s->dxaLnn = w; break;
    case 156: s->dyaHdrTop = w; break;
    case 157: s->dyaHdrBottom = w; break;
    case 158: s->fLBetween = b; break;
    case 159: s->vjc = b; break;
    case 160: s->lnnMin = w; break;
    case 161: s->pgnStart = w; break;
    case 162: s->dmOrientPage = b; break;
    case 164: s->xaPage = w; break;
    case 165: s->yaPage = w; break;
    case 166: s->dxaLeft = w; break;
    case 167: s->dxaRight = w; break;
    case 168: s->dyaTop = w; break;
    case 169: s->dyaBottom = w; break;
    case 170: s->dzaGutter = w; break;
    case 171: s->dmPaperReq = w; break;
    // The field stays as it was. Both callers drop this result, so an unknown code does not spoil
    // the rest of the group.
    default: return false;
  }
  return true;
}

// Word 97 section codes as their Word 6/95 codes.
int w6CodeOf(int code) {
  static const struct {
    uint16_t w97;
    uint8_t w6;
  } map[] = {{0x3000, 131}, {0x3001, 132}, {0x3005, 138}, {0x3006, 139}, {0x5007, 140}, {0x5008, 141},
             {0x3009, 142}, {0x300A, 143}, {0x500B, 144}, {0x900C, 145}, {0x300E, 147}, {0xB00F, 148},
             {0xB010, 149}, {0x3011, 150}, {0x3012, 151}, {0x3013, 152}, {0x3014, 153}, {0x5015, 154},
             {0x9016, 155}, {0xB017, 156}, {0xB018, 157}, {0x3019, 158}, {0x301A, 159}, {0x501B, 160},
             {0x501C, 161}, {0x301D, 162}, {0xB01F, 164}, {0xB020, 165}, {0xB021, 166}, {0xB022, 167},
             {0x9023, 168}, {0x9024, 169}, {0xB025, 170}, {0x5026, 171}};
  for (const auto& m : map)
    if (m.w97 == code) return m.w6;
  // No Word 6/95 code in the map is 0, so 0 can stand for "no counterpart" and the caller skips
  // the sprm.
  return 0;
}

}  // namespace

void W6SepxPrl(SEP* sep, const uint8_t* group, int length) {
  W6WalkSprms(false, group, length, 1, [sep](int code, const uint8_t* op, int n) {
    apply(sep, code, op, n);
    return true;
  });
}

void W8SepxPrl(SEP* sep, const uint8_t* group, int length) {
  W6WalkSprms(true, group, length, 1, [sep](int code, const uint8_t* op, int n) {
    // For example 0x500B becomes 144, and an operand of 1 then sets ccolM1 to 1, which means two
    // columns.
    if (int w6 = w6CodeOf(code)) apply(sep, w6, op, n);
    return true;
  });
}

void SepxPrl(FilterGlobal* g, SEP* sep, const uint8_t* group, int length) {
  if (!group || !length) return;
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6SepxPrl(sep, group, length); break;
    case 2: W8SepxPrl(sep, group, length); break;
    default: W6Error(g, "Word Version could not determined in SepxPrl");
  }
}

// The order decides which value wins: defaults clears the whole SEP, the section's group overrides
// it, and the piece modifier overrides both. A null sed or one with an empty group leaves the
// defaults for the modifier to change.
void W6ConstructSep(FilterGlobal* g, SEP* sep, const SedEntry* sed, const PieceEntry* piece) {
  defaults(sep);
  if (sed && !sed->sepx.empty()) SepxPrl(g, sep, sed->sepx.data(), static_cast<int>(sed->sepx.size()));
  W6ApplyPieceModifier(
      g, piece, [&](const uint8_t* grp, int n) { SepxPrl(g, sep, grp, n); }, "W6ConstructSep: bad igrpprl for pcd",
      true);
}

void ReadSedTable(FilterGlobal* g) {
  const W6FcLcbPair t = g->fib.tables[fclPlcfsed];
  if (static_cast<int32_t>(t.lcb) <= 0) return;
  // The table holds n + 1 CPs of 4 bytes and n descriptors of 12, so 16n + 4 bytes: 36 bytes make
  // two sections with three CPs. A length that does not fit this exactly is refused below.
  const int64_t count = (int64_t{t.lcb} - 4) / 16;
  if (count < 0) W6Confuse(g, "ReadSedTable: iMac size error");
  if (int64_t{t.lcb} != count * 16 + 4) W6Confuse(g, "ReadSedTable: SED table size error");
  g->reading = "section table";
  WFCheckRange(g, t.fc, t.lcb, "ReadSedTable: SED table size error");
  W6SedTable& sed = g->sedTable;
  sed.count = static_cast<int32_t>(count);
  WFSeek(g, static_cast<long>(t.fc), SEEK_SET);
  sed.cps.resize(static_cast<size_t>(count) + 1);
  for (int32_t& cp : sed.cps) cp = static_cast<int32_t>(WFReadL(g));
  sed.entries.resize(static_cast<size_t>(count));
  for (SedEntry& e : sed.entries) {
    e.flags = static_cast<uint8_t>(WFReadS(g) & 1);
    e.fcSepx = static_cast<int32_t>(WFReadL(g));
    // The last two fields of the descriptor are read only to move past them, so that the next
    // entry starts at its 12-byte step.
    WFReadS(g);
    WFReadL(g);
  }
  const int version = GetWordVersion(g);
  if (version < 0 || version > 2) W6Error(g, "In ReadSEDTable can't switch to Word stream");
  // The groups lie in the Word stream, while a Word 97 file keeps the table itself in the table
  // stream. All descriptors are therefore read before the switch, and the earlier stream is put
  // back at the end.
  OleHandle* was = W8SetWordStream(g);
  g->reading = "section properties";
  for (SedEntry& e : sed.entries) {
    // -1 marks a section without a group; its sepx stays empty and it is built from the defaults.
    if (e.fcSepx == -1) continue;
    // A group's place and length lie inside the stream before it is read.
    if (e.fcSepx < 0) W6Confuse(g, "ReadSedTable: SED table size error");
    WFCheckRange(g, static_cast<uint32_t>(e.fcSepx), 2, "section properties");
    WFSeek(g, e.fcSepx, SEEK_SET);
    unsigned n = WFReadS(g);
    // The length word comes first and does not count itself: at fcSepx 1000 with n 30, the group
    // fills bytes 1002 to 1031. The length must be checked before the buffer is sized by it.
    WFCheckRange(g, static_cast<uint32_t>(e.fcSepx) + 2, n, "section properties");
    e.sepx.resize(n);
    if (n) WFRead(g, e.sepx.data(), n);
  }
  W8SetCurrentStream(g, was);
}
