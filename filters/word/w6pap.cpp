/*
 * Builds a paragraph's properties (PAP) by applying its property changes (sprms) one after
 * another. W6ConstructPap resets the PAP, applies the paragraph's own group and then the piece's
 * modifier, so a later change overrides an earlier one. PapxPrl picks the walker by version; the
 * common Word 97 codes are mapped to Word 6/95 codes, so both walkers end in applyCommon, while
 * table sprms and list or numbering codes are handled apart. Many setters also mark a bit in the
 * PAP's mask, which tells a property set to 0 from one not set at all.
 */
#include "w6pap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kvbytes.h"
#include "w6global.h"

// The last value joins the 5-bit space with bit 5 of v, kept as its own bit 5: 0x0869 gives 1, 1,
// 1 and 33 (1 + 32).
BRC W6BrcOf(unsigned v) {
  return BRC{static_cast<uint8_t>(v & 7), static_cast<uint8_t>((v >> 3) & 3), static_cast<uint8_t>((v >> 6) & 31),
             static_cast<uint8_t>(((v >> 11) & 31) | (((v >> 5) & 1) << 5))};
}

// Three whole bytes, then the top byte without its highest bit: 0x21010104 gives 4, 1, 1 and 33.
BRC W8BrcOf(uint32_t v) {
  return BRC{static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
             static_cast<uint8_t>((v >> 16) & 0xFF),
             static_cast<uint8_t>(((v >> 24) & 31) | (((v >> 29) & 1) << 5) | (((v >> 30) & 1) << 6))};
}

// Fields are taken in stream order, so the order of these reads is the layout. W6PapxPrl makes
// sure beforehand that W6_ANLD_SIZE bytes are there.
void W6ReadANLD(ANLD* a, KvByteReader& r) {
  a->nfc = r.u8();
  a->cxchTextBefore = r.u8();
  a->cxchTextAfter = r.u8();
  a->flags1 = r.u8();
  a->flags2 = r.u8();
  a->kulIco = r.u8();
  // Two bytes are consumed though the low one alone is kept; reading one would shift what follows.
  a->ftc = static_cast<uint8_t>(r.le16());
  a->hps = r.le16();
  a->iStartAt = r.le16();
  a->dxaIndent = r.le16();
  a->dxaSpace = r.le16();
  a->fNumber1 = r.u8();
  a->fNumberAcross = r.u8();
  a->fRestartHdn = r.u8();
  a->fSpareX = r.u8();
  r.read(a->rgchAnld, sizeof a->rgchAnld);
}

namespace {

void mark(PAP* p, PapMaskBit m) { p->mask[m.byte] |= m.bit; }


// Puts a tab at its place in the ascending list: an equal position takes the
// descriptor (or, for a deletion, is marked cleared); a new one is inserted. Tabs
// beyond the record's 100 are dropped: false.
bool placeTab(PAP* p, int16_t pos, uint8_t tbd, bool deletion) {
  int n = p->itbdMac;
  int i = 0;
  while (i < n && p->rgdxaTab[i] < pos) ++i;
  if (i < n && p->rgdxaTab[i] == pos) {
    // A deletion keeps the old descriptor and adds 0x80; an addition replaces the byte, which also
    // lifts an earlier deletion.
    p->rgtbd[i] = deletion ? static_cast<uint8_t>(p->rgtbd[i] | 0x80) : tbd;
    return true;
  }
  // Checked after the search, so a full list still takes changes to positions it holds.
  if (n >= PAP_MAX_TABS) return false;
  std::memmove(&p->rgdxaTab[i + 1], &p->rgdxaTab[i], sizeof(int16_t) * static_cast<size_t>(n - i));
  std::memmove(&p->rgtbd[i + 1], &p->rgtbd[i], static_cast<size_t>(n - i));
  p->rgdxaTab[i] = pos;
  // A deletion with no matching tab is stored as well, as an entry of its own.
  p->rgtbd[i] = deletion ? uint8_t{0x80} : tbd;
  ++p->itbdMac;
  return true;
}

// sprmPChgTabsPapx: a count byte, the deletions, then the additions and their
// descriptors; only what lies inside the operand is read.
void changeTabs(PAP* p, const uint8_t* op, int n, bool w97) {
  // Byte 0 is the operand's own count, so the number of deletions is at 1. Reads past the operand
  // give 0.
  int pos = 1;
  const KvByteReader r(op, static_cast<size_t>(n));
  auto byte = [&](int at) { return r.u8AtOr(static_cast<size_t>(at), 0); };
  auto word = [&](int at) { return static_cast<int16_t>(r.le16AtOr(static_cast<size_t>(at), 0)); };
  int del = byte(pos++);
  std::vector<int16_t> dels;
  for (int i = 0; i < del && (!w97 || pos + 1 < n); ++i, pos += 2) dels.push_back(word(pos));
  int add = byte(pos++);
  std::vector<int16_t> adds;
  for (int i = 0; i < add && (!w97 || pos + 1 < n); ++i, pos += 2) adds.push_back(word(pos));
  std::vector<uint8_t> tbds;
  // One descriptor is taken per announced addition, so tbds is never shorter than adds. The mask
  // keeps 0x80 free to mean deleted.
  for (int i = 0; i < add; ++i) tbds.push_back(static_cast<uint8_t>(byte(pos++) & 0x3F));
  // 1 deletion and 2 additions make 2 + 2 + 6 = 10 bytes after the count byte.
  if (!w97 && op[0] != 2 + 2 * del + 3 * add) Error("W6PapxPrl: sprmPChgTabsPapx param length");
  bool kept = true;
  // Deletions go first, so a position in both lists ends up set. placeTab stands left of &&
  // because it must run even after a tab was dropped.
  for (int16_t d : dels) kept = placeTab(p, d, 0x80, true) && kept;
  for (size_t i = 0; i < adds.size(); ++i) kept = placeTab(p, adds[i], tbds[i], false) && kept;
  if (!kept) W6Log("More than 100 tabs in a paragraph: the first 100 are kept");
}

// The old border form: width, type and space from one 16-bit value.
void oldBorder(PAP* p, BRC& b, PapMaskBit m, unsigned v, bool widthOne) {
  unsigned line2 = v & 7, width = (v >> 6) & 7;
  b.width = static_cast<uint8_t>(width);
  mark(p, m);
  switch (width) {
    // Width 0 takes back the bit marked above: the border then counts as not set.
    case 0: p->mask[m.byte] &= static_cast<uint8_t>(~m.bit); break;
    case 1: b.type = line2 ? 3 : 1; break;
    case 2:
    case 4: b.type = 2; break;
    case 6:
    case 7:
      // Widths 6 and 7 become a type 1 line; the width is cut to 1 just for codes 30 and 34.
      b.type = 1;
      if (widthOne) b.width = 1;
      break;
    default: break;
  }
  b.space = static_cast<uint8_t>(((v >> 9) & 31) | (((v >> 14) & 1) << 5));
}

// The properties alike in both generations, by their Word 6/95 code.
void applyCommon(PAP* p, int code, const uint8_t* op, int n, bool w97) {
  // An empty operand gives 0 for both b and w.
  uint8_t b = n >= 1 ? op[0] : 0;
  const KvByteReader r(op, static_cast<size_t>(n));
  int16_t w = static_cast<int16_t>(r.le16AtOr(0, 0));
  BRC* borders[] = {&p->brcTop, &p->brcLeft, &p->brcBottom, &p->brcRight, &p->brcBetween, &p->brcBar};
  const PapMaskBit borderBits[] = {PAPM_BRCTOP, PAPM_BRCLEFT, PAPM_BRCBOTTOM,
                                   PAPM_BRCRIGHT, PAPM_BRCBETWEEN, PAPM_BRCBAR};
  switch (code) {
    case 2: p->istd = static_cast<uint16_t>(w); mark(p, PAPM_ISTD); break;
    case 5: p->jc = b; mark(p, PAPM_JC); break;
    case 6: p->fSideBySide = b; mark(p, PAPM_SIDEBYSIDE); break;
    case 7: p->fKeep = b; mark(p, PAPM_KEEP); break;
    case 8: p->fKeepFollow = b; mark(p, PAPM_KEEPFOLLOW); break;
    case 9: p->fPageBreakBefore = b; mark(p, PAPM_PAGEBREAK); break;
    case 10: p->brcl = b; mark(p, PAPM_BRCL); break;
    case 11: p->brcp = b; mark(p, PAPM_BRCP); break;
    case 14: p->fNoLnn = b; mark(p, PAPM_NOLNN); break;
    case 15: changeTabs(p, op, n, w97); break;
    case 16: p->dxaRight = w; mark(p, PAPM_DXARIGHT); break;
    case 17: p->dxaLeft = w; mark(p, PAPM_DXALEFT); break;
    // Added to the indent reached so far, so the order of the sprms counts: 720 and then -360
    // leave 360.
    case 18: p->dxaLeft = static_cast<int16_t>(p->dxaLeft + w); mark(p, PAPM_DXALEFT); break;
    case 19: p->dxaLeft1 = w; mark(p, PAPM_DXALEFT1); break;
    case 20:
      p->dyaLine = w;
      // The second word is taken only from an operand of at least 4 bytes; a shorter one means 0.
      p->fMultLinespace = n >= 4 ? static_cast<int16_t>(r.le16At(2)) : 0;
      mark(p, PAPM_LSPD);
      break;
    case 21: p->dyaBefore = static_cast<uint16_t>(w); mark(p, PAPM_DYABEFORE); break;
    case 22: p->dyaAfter = static_cast<uint16_t>(w); mark(p, PAPM_DYAAFTER); break;
    // hasTap is set even when the operand is 0.
    case 24: p->fInTable = b; p->hasTap = 1; break;
    case 25: p->fTtp = b; break;
    case 26: p->dxaAbs = w; mark(p, PAPM_DXAABS); break;
    case 27: p->dyaAbs = static_cast<uint16_t>(w); mark(p, PAPM_DYAABS); break;
    case 28: p->dxaWidth = static_cast<uint16_t>(w); mark(p, PAPM_DXAWIDTH); break;
    case 29:
      // Two 2-bit fields share the byte, and 3 in one means leave it as it is: 0x70 keeps the
      // vertical bits and sets the horizontal ones to 0x40.
      if (((b >> 4) & 3) < 3) {
        p->pc = static_cast<uint8_t>((p->pc & ~0x30) | (b & 0x30));
        mark(p, PAPM_PCVERT);
      }
      if (((b >> 6) & 3) < 3) {
        p->pc = static_cast<uint8_t>((p->pc & ~0xC0) | (b & 0xC0));
        mark(p, PAPM_PCHORZ);
      }
      break;
    case 30: case 31: case 32: case 33: case 34:
      oldBorder(p, *borders[code - 30], borderBits[code - 30], static_cast<uint16_t>(w), code == 30 || code == 34);
      break;
    case 36:
      p->dxaFromText = p->dyaFromText = w;
      mark(p, PAPM_DXAFROMTEXT);
      mark(p, PAPM_DYAFROMTEXT);
      break;
    case 37: p->wr = b; mark(p, PAPM_WR); break;
    case 38: case 39: case 40: case 41: case 42: case 43:
      *borders[code - 38] = w97 ? W8BrcOf(r.le32AtOr(0, 0)) : W6BrcOf(static_cast<uint16_t>(w));
      mark(p, borderBits[code - 38]);
      break;
    case 44: p->fNoAutoHyph = b; break;
    case 45: p->height = static_cast<uint16_t>(w); mark(p, PAPM_HEIGHT); break;
    case 47: p->shd = static_cast<uint16_t>(w); mark(p, PAPM_SHD); break;
    case 48: p->dyaFromText = w; mark(p, PAPM_DYAFROMTEXT); break;
    case 49: p->dxaFromText = w; mark(p, PAPM_DXAFROMTEXT); break;
    case 50: p->fLocked = b; break;
    case 51: p->fWidowControl = b; break;
    default: break;  // skipped by its operand's length (table sprms among them)
  }
}

// Word 97 codes of the common properties, as their Word 6/95 codes.
int w6CodeOf(int code) {
  static const struct {
    uint16_t w97;
    uint8_t w6;
  } map[] = {{0x4600, 2},  {0x2403, 5},  {0x2404, 6},  {0x2405, 7},  {0x2406, 8},  {0x2407, 9},  {0x2408, 10},
             {0x2409, 11}, {0x240C, 14}, {0xC60D, 15}, {0x840E, 16}, {0x840F, 17}, {0x4610, 18}, {0x8411, 19},
             {0x6412, 20}, {0xA413, 21}, {0xA414, 22}, {0x2416, 24}, {0x2417, 25}, {0x8418, 26}, {0x8419, 27},
             {0x841A, 28}, {0x261B, 29}, {0x461C, 30}, {0x461D, 31}, {0x461E, 32}, {0x461F, 33}, {0x4620, 34},
             {0x4622, 36}, {0x2423, 37}, {0x6424, 38}, {0x6425, 39}, {0x6426, 40}, {0x6427, 41}, {0x6428, 42},
             {0x6629, 43}, {0x242A, 44}, {0x442B, 45}, {0x442D, 47}, {0x842E, 48}, {0x842F, 49}, {0x2430, 50},
             {0x2431, 51},
             // The indents as later Word versions write them (and soffice in Word 97
             // files), in place of the three above.
             {0x845D, 16}, {0x845E, 17}, {0x8460, 19}};
  for (const auto& m : map)
    if (m.w97 == code) return m.w6;
  // 0 is no code in the map, so w8PapSprm passes over the sprm.
  return 0;
}

}  // namespace

void W6PapxPrl(FilterGlobal* g, PAP* pap, const uint8_t* group, int length) {
  W6WalkSprms(false, group, length, 2, [g, pap](int code, const uint8_t* op, int n) {
    if (code >= 182 && code <= 200) return W6TableSprm(g, pap, code, op, n);
    if (code == 12) {  // sprmPAnld: a count byte, then the description
      // A shorter operand leaves anld unchanged and unmarked.
      if (n >= 1 + W6_ANLD_SIZE) {
        KvByteReader r(op, static_cast<size_t>(n));
        r.skip(1);
        W6ReadANLD(&pap->anld, r);
        mark(pap, PAPM_ANLD);
      }
    } else if (code == 13) {
      pap->nLvlAnm = n >= 1 ? op[0] : 0;
      mark(pap, PAPM_NLVLANM);
    } else {
      applyCommon(pap, code, op, n, false);
    }
    return true;
  });
}

namespace {

// The sprms of a paragraph too long for its formatting page (a wide table's row
// definition): a 16-bit count and the group, at the operand's place in the Data
// stream. A place outside the stream gives no sprms.
std::vector<uint8_t> hugePapxGroup(FilterGlobal* g, const uint8_t* op, int n) {
  std::vector<uint8_t> group;
  if (n < 4) return group;
  const uint32_t fc = KvByteReader(op, static_cast<size_t>(n)).le32At(0);
  // Saved like the stream below and put back at the end, so the caller goes on with the stream and
  // name it was using.
  const char* reading = g->reading;
  OleHandle* was = W8SetDataStream(g);
  if (!was) return group;
  const uint32_t size = WFStreamSize(g);
  // fc < size comes first so that size - fc cannot wrap. With size 200 and fc 100, the count may
  // be at most 98.
  if (fc < size && size - fc >= 2) {
    g->reading = "Data";
    WFSeek(g, static_cast<long>(fc), SEEK_SET);
    const uint32_t cb = WFReadS(g);
    if (cb <= size - fc - 2) {
      group.resize(cb);
      WFRead(g, group.data(), cb);
    }
  }
  W8SetCurrentStream(g, was);
  g->reading = reading;
  return group;
}

}  // namespace

namespace {

bool w8PapSprm(FilterGlobal* g, PAP* pap, int code, const uint8_t* op, int n, bool followHuge) {
  // Bits 10 to 12 give the sprm's group, 5 for tables: 0xD608 >> 10 is 53, and 53 & 7 is 5.
  if (((code >> 10) & 7) == 5) return W8TableSprm(g, pap, code, op, n);
  if (code == 0x6646 || code == 0x6645) {
    // The group in the Data stream is read as the page's own; one there that
    // points on again is not followed.
    if (!followHuge) return true;
    std::vector<uint8_t> more = hugePapxGroup(g, op, n);
    bool go = true;
    W6WalkSprms(true, more.data(), static_cast<int>(more.size()), 2, [&](int c, const uint8_t* o, int k) {
      return go = w8PapSprm(g, pap, c, o, k, false);
    });
    // Hands on the nested walk's last result, so that a false from a table sprm there reaches the
    // outer walk too.
    return go;
  }
  if (code == 0x260A) {
    pap->ilvl = n >= 1 ? op[0] : 0;
    mark(pap, PAPM_ILVL);
  } else if (code == 0x460B) {
    pap->ilfo = static_cast<int16_t>(KvByteReader(op, static_cast<size_t>(n)).le16AtOr(0, 0));
    mark(pap, PAPM_ILFO);
  } else if (int w6 = w6CodeOf(code)) {
    applyCommon(pap, w6, op, n, true);
  }
  return true;
}

}  // namespace

void W8PapxPrl(FilterGlobal* g, PAP* pap, const uint8_t* group, int length) {
  W6WalkSprms(true, group, length, 2,
              [g, pap](int code, const uint8_t* op, int n) { return w8PapSprm(g, pap, code, op, n, true); });
}

void PapxPrl(FilterGlobal* g, PAP* pap, const uint8_t* group, int length) {
  switch (GetWordVersion(g)) {
    case 0:
    case 1: W6PapxPrl(g, pap, group, length); break;
    case 2: W8PapxPrl(g, pap, group, length); break;
    default: W6Error(g, "Word Version could not determined in PapxPrl");
  }
}

namespace {

// The holder's style index, extra word and group.
void addHolder(FilterGlobal* g, PAP* pap, const W6Papx* papx) {
  pap->istd = papx->istd;
  if (papx->extra) pap->extra = static_cast<uint32_t>(papx->extra);
  if (papx->length && !papx->group.empty()) {
    // Word 6/95 groups begin with the style index.
    int skip = GetWordVersion(g) == 2 ? 0 : 2;
    // Limited by both the stated length and the bytes held, less the skipped index: length 10 with
    // 12 bytes held in a Word 6/95 file gives 8.
    int n = std::min<int>(papx->length, static_cast<int>(papx->group.size())) - skip;
    if (n > 0) PapxPrl(g, pap, papx->group.data() + skip, n);
  }
}

}  // namespace

void W6ConstructPap(FilterGlobal* g, PAP* pap, const W6Papx* papx, const PieceEntry* piece) {
  *pap = PAP{};
  if (papx) addHolder(g, pap, papx);
  // Applied last so that the piece's change wins over the paragraph's own.
  W6ApplyPieceModifier(
      g, piece, [&](const uint8_t* grp, int n) { PapxPrl(g, pap, grp, n); }, "W6ConstructPap: bad igrpprl for pcd",
      false);
}

// Adds to the PAP as it stands, without the reset of W6ConstructPap; the style index is still
// replaced.
void W8AddToPap(FilterGlobal* g, PAP* pap, const W6Papx* papx) {
  if (papx) addHolder(g, pap, papx);
}
