// The MIF reader's tables: the ruling catalog and the rule records, the table
// catalog's formats with their per-column paragraph formats, the scan of the
// Tbls section, and the tables themselves with their parts, rows and cells
// (rules resolved against the format and the neighbours, shading, straddles).
// A table is converted where its ATbl stands in the text: the reader jumps to
// the Tbl kept by the scan and comes back after it, as for anchored frames.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

namespace {

// --- rulings ---------------------------------------------------------------------

// MIF pen or fill index 0-15 to the VIF pattern.
const int PatternList[16] = {17, 20, 19, 18, 16, 15, 14, 13, 4, 3, 5, 6, 8, 2, 1, 0};
// The extended fill pattern of a VIF pattern 0-20.
const int patToXPatMap[21] = {13, 25, 23, 24, 22, 21, 19, 31, 37, 44, 45, 46, 47, 13, 10, 7, 6, 5, 4, 3, 0};
const char* const StandardRules[] = {"None", "Very Thin", "Thin", "Medium", "Thick", "Double", nullptr};

RuleRec TblRCurr;
bool systemRules = false;
bool inRulCat = false;

int GetPattern() {
  int32_t v = GetInt();
  return v >= 0 && v <= 15 ? PatternList[v] : 0;
}

uint32_t GetColor() {
  GetName();
  char tag[kTag];
  FixName(tag, NameBuf, kTag);
  if (!Earlier) return frColorMap[RetrieveColor(tag)].vif;
  // The earlier generation's shading names: an empty one is white, one the map
  // lacks takes its second entry.
  if (!tag[0]) CopyStr(tag, "White", kTag);
  int i = RetrieveColor(tag);
  if (i == 0 && strcmp(frColorMap[0].tag, tag) != 0) i = 1;
  return frColorMap[i].vif;
}
uint32_t GetFillColor() { return GetColor() + 0x01000000u; }
uint32_t GetLineColor() { return GetColor() + 0x02000000u; }

int GetLineCount() {
  int32_t v = GetInt();
  return v == 0 ? 6 : v == 1 ? 7 : v == 2 ? 8 : v;
}

// Counts the changes of the rulings (and of the rule a position past them
// reads), so that a rule known by its position is known to be the same.
uint64_t gRulesEpoch = 0;

void appendRule(const RuleRec& r) {
  ++gRulesEpoch;
  if (!systemRules && CheckNameIn(StandardRules + 1, r.tag)) systemRules = true;
  tblRules.push_back(r);
  ++TblRuls;
}

void ProcRulingTag() {
  GetName();
  FixName(TblRCurr.tag, NameBuf, kTag);
  if (Earlier || !inRulCat || !CheckNameIn(StandardRules, TblRCurr.tag)) return;
  // The catalog's own definition of a standard name replaces the default one.
  for (size_t i = 0; i < tblRules.size(); ++i) {
    if (strcmp(tblRules[i].tag, TblRCurr.tag) == 0) {
      tblRules.erase(tblRules.begin() + long(i));
      ++gRulesEpoch;
      break;
    }
  }
}
void ProcRWidth() { TblRCurr.width = Saturate(double(GetThous()) * 12 / 10); }
void ProcRGap() { TblRCurr.gap = GetThous(); }
void ProcRColor() {
  if (!Earlier) {
    TblRCurr.color = GetLineColor();
    return;
  }
  // The earlier generation names a rule's colour as it names shading.
  TblRCurr.color = GetLineColor();
}
void ProcRPatrn() { TblRCurr.pattern = GetPattern(); }
void ProcRLineCount() { TblRCurr.lines = GetLineCount(); }
void ProcEndRuling() { appendRule(TblRCurr); }

const char* const RulingCommands[] = {"RulingTag", "RulingPenWidth", "RulingGap", "RulingColor", "RulingPen",
                                      "RulingLines", nullptr};
const Proc RulingProcs[] = {ProcRulingTag, ProcRWidth, ProcRGap, ProcRColor, ProcRPatrn, ProcRLineCount};
static_assert(sizeof RulingProcs / sizeof RulingProcs[0] == sizeof RulingCommands / sizeof RulingCommands[0] - 1);

void ProcRule() { Install(RulingCommands, RulingProcs, ProcEndRuling); }
void ProcEndRuleCat() { inRulCat = false; }

const char* const RuleCatCommands[] = {"Ruling", nullptr};
const Proc RuleCatProcs[] = {ProcRule};

// The position of the named ruling in the list, -1 when it is not there.
int findRule(const char* tag) {
  for (size_t i = 0; i < tblRules.size(); ++i)
    if (strcmp(tblRules[i].tag, tag) == 0) return int(i);
  return -1;
}

// The ruling named by the statement's value; -2 for an empty name, -1 for an unknown one.
int readRuling() {
  if (!systemRules) LoadDefaultRules();
  const size_t n = size_t(GetName());
  // Tables name the same few rulings over and over: the last few names read
  // keep what they found while the rulings stay as they are.
  struct Found {
    uint64_t epoch;
    size_t length;
    char name[32];
    int ruling;
  };
  static Found found[4];
  static unsigned next = 0;
  if (n < sizeof found[0].name)
    for (const Found& f : found)
      if (f.epoch == gRulesEpoch && f.length == n && memcmp(f.name, NameBuf, n) == 0) return f.ruling;
  char tag[kTag];
  FixName(tag, NameBuf, kTag);
  const int ruling = tag[0] ? findRule(tag) : -2;
  if (n < sizeof found[0].name) {
    Found& f = found[next++ % 4];
    f = {gRulesEpoch, n, {}, ruling};
    memcpy(f.name, NameBuf, n);
  }
  return ruling;
}

}  // namespace

std::vector<RuleRec> tblRules;
int TblRuls = 0;
RuleRec CurrRule;

bool CheckNameIn(const char* const* list, const char* name) {
  for (int i = 0; list[i]; ++i)
    if (strcmp(list[i], name) == 0) return true;
  return false;
}

void LoadDefaultRules() {
  struct Def {
    const char* tag;
    int32_t width, gap;
    uint32_t color;
    int32_t pattern, lines;
  };
  // The earlier generation's five, without "None" and with a wider double rule.
  static const Def kEarlier[5] = {{"Very Thin", 1, 0, 0x42000000u, 17, 7}, {"Thin", 4, 0, 0x42000000u, 17, 7},
                                  {"Medium", 12, 0, 0x42000000u, 17, 7},   {"Thick", 24, 0, 0x42000000u, 17, 7},
                                  {"Double", 6, 14, 0x42000000u, 17, 8}};
  static const Def kDefaults[6] = {{"None", 0, 0, 0x4200000Fu, 0, 6},        {"Very Thin", 1, 0, 0x42000000u, 17, 7},
                                   {"Thin", 4, 0, 0x42000000u, 17, 7},       {"Medium", 12, 0, 0x42000000u, 17, 7},
                                   {"Thick", 24, 0, 0x42000000u, 17, 7},     {"Double", 4, 12, 0x42000000u, 17, 8}};
  for (const Def& d : Earlier ? std::span<const Def>(kEarlier) : std::span<const Def>(kDefaults)) {
    RuleRec r{};
    CopyStr(r.tag, d.tag, kTag);
    r.width = d.width;
    r.gap = d.gap;
    r.color = d.color;
    r.pattern = d.pattern;
    r.lines = d.lines;
    appendRule(r);
  }
  systemRules = true;
}

void MakeRuleTransparent(RuleRec& r) {
  static_assert(kTag >= sizeof "Transparent");
  memcpy(r.tag, "Transparent", sizeof "Transparent");
  r.lines = 6;
  r.width = 0;
  r.color = 0x4200000Fu;
  r.pattern = 0;
}

void CombineRules(RuleRec& a, const RuleRec& b) {
  if (b.pattern == 0) return;
  if (a.pattern == 0) {
    a.lines = b.lines;
    a.width = b.width;
    memcpy(a.tag, b.tag, kTag);  // the tag and whatever bytes follow its end
    a.color = b.color;
    a.pattern = b.pattern;
    return;
  }
  auto take = [&a, &b](int lines) {
    a.lines = lines;
    a.width = b.width;
    memcpy(a.tag, b.tag, kTag);
  };
  if (b.lines == 8) {
    take(8);
  } else if (a.lines == 7) {
    if (b.lines == 7 && b.width > a.width) a.width = b.width;
  } else if (a.lines == 8) {
  } else if (b.lines == 7) {
    take(7);
  } else if (b.lines == 9 || b.lines == 10) {
    take(b.lines);
  } else {
    return;  // no colour step
  }
  if (a.color > b.color)
    a.color = b.color;
  else if (b.pattern == 17 || b.pattern > a.pattern)
    a.pattern = b.pattern;
}

namespace {

void writeRule(int side) {
  const RuleRec& r = CurrRule;
  if (r.tag[0] || Earlier)
    PutSControl(TBLRULE, r.tag);
  else
    PutBControl(TBLRULE, 1);
  PutIControl(RULETYPE, side);
  PutIControl(RULEDRAW, r.width);
  PutLControl(COLOR, long(r.color | 0x02000000u));
  PutIControl(PATTERN, r.pattern);
  PutIControl(RULETYPE, r.lines);
  PutBControl(TBLRULE, 0);
}

// A rule group's records follow from the rule and its side alone, and a table
// writes a few of them over and over for its cells: the groups written last
// for each side are kept and copied again.
struct KeptRule {
  bool used;
  int side;
  uint64_t serial;  // tells a cell's start block which group it holds
  RuleRec rule;
  KeptBytes<256> out;
};
KeptRule gKeptRules[4][4];  // by side (2 to 5) modulo 4
unsigned gKeptRuleNext[4];
uint64_t gKeptRuleSerial = 0;

// Rule tags are short: equal first 16 bytes holding the end of a tag tell
// equal tags without a call (the bytes after a tag's end are any).
bool sameTag(const char* a, const char* b) {
  static_assert(kTag >= 16);
  uint64_t a0, a1, b0, b1;
  memcpy(&a0, a, 8), memcpy(&a1, a + 8, 8), memcpy(&b0, b, 8), memcpy(&b1, b + 8, 8);
  auto hasZero = [](uint64_t v) { return ((v - 0x0101010101010101u) & ~v & 0x8080808080808080u) != 0; };
  if (a0 == b0 && a1 == b1 && (hasZero(a0) || hasZero(a1))) return true;
  return strcmp(a, b) == 0;
}
bool sameRule(const RuleRec& a, const RuleRec& b) {
  return a.width == b.width && a.color == b.color && a.pattern == b.pattern && a.lines == b.lines &&
         sameTag(a.tag, b.tag);
}

// The group kept for CurrRule on a side, or null.
const KeptRule* findKeptRule(int side) {
  if (!CanCopyKept()) return nullptr;
  const RuleRec& r = CurrRule;
  KeptRule* kept = gKeptRules[side & 3];
  for (int i = 0; i < 4; ++i)
    if (kept[i].used && kept[i].side == side && sameRule(kept[i].rule, r)) return &kept[i];
  return nullptr;
}

// Writes CurrRule's group on a side and keeps it: the serial it is kept by, 0
// when it could not be kept.
uint64_t writeKeptRule(int side) {
  KeptRule& k = gKeptRules[side & 3][gKeptRuleNext[side & 3]];
  k.used = false;
  const long at = KeepStart();
  writeRule(side);
  if (!k.out.take(at)) return 0;
  k.used = true;
  k.side = side;
  k.serial = ++gKeptRuleSerial;
  k.rule = CurrRule;
  gKeptRuleNext[side & 3] = (gKeptRuleNext[side & 3] + 1) % 4;
  return k.serial;
}

}  // namespace

void PutRule(int side) {
  if (const KeptRule* k = findKeptRule(side)) return k->out.put();
  writeKeptRule(side);
}

void ProcRulCat() {
  Install(RuleCatCommands, RuleCatProcs, ProcEndRuleCat);
  // The earlier generation's catalog loads no defaults (its tables do).
  if (Earlier) return;
  inRulCat = true;
  if (!systemRules) LoadDefaultRules();
}

// The earlier generation's RulingSeparation: a colour by separation number.
namespace {
// A colour given as a separation number (0 to 7), as the colour index it stands
// for; other numbers give -1.
int separationIndex() {
  static const int kColorList[8] = {0x0, 0xF, 0x4, 0x2, 0x1, 0x3, 0x5, 0xE};
  int32_t v = GetInt();
  return v >= 0 && v < 8 ? kColorList[v] : -1;
}
uint32_t separationFill() { return 0x41000000u + uint32_t(std::max(separationIndex(), 0)); }
}  // namespace

void ProcRSep() {
  int c = separationIndex();
  TblRCurr.color = 0x42000000u + uint32_t(c < 0 ? 0 : c);
}

// --- table formats ------------------------------------------------------------------

namespace {

enum Part { kHead = 0, kBody = 1, kFoot = 2, kTitle = 3 };
const char* const TAlignList[] = {"Left", "Right", "Center", nullptr};
const char* const TPlaceList[] = {"Anywhere", "Float", "ColumnTop", "PageTop", "LPageTop", "RPageTop", nullptr};
const char* const TTitlePlaceList[] = {"None", "InHeader", "InFooter", nullptr};
const char* const PPlaceList[] = {"Anywhere", "ColumnTop", "PageTop", "LPageTop", "RPageTop", nullptr};

// A paragraph format and its font that cells of one part of a column start with.
struct Block {
  bool set;
  PgfRec pgf;
  FontRec font;
  uint64_t pgfMark, fontMark;  // their marks when they were the current ones
};
struct ColBlocks {
  Block part[3];
};

struct TblFmtRec {
  int32_t widths[kTblWidths];  // 0 = no width given
  int widthCount;              // entries up to the last one given
  char tag[kTag];
  int32_t lindent, rindent, align, placement, spBefore, spAfter, blockSize, titlePlace, titleGap;
  int32_t lRul, bRul, rRul, tRul, colRul, rowRul, sepRul;
  int32_t hfFill;
  uint32_t hfColor;
  int32_t bodyFill;
  uint32_t bodyColor;
  int32_t shadeByCol, shadePeriod, xFill;
  uint32_t xColor;
  int32_t altShadePeriod, columns;
};

struct TblFormat {
  TblFmtRec rec;
  Block title;
  std::vector<ColBlocks> cols;  // kRuleCols at most
};

std::vector<TblFormat> gFormats;  // the catalog's, in definition order
TblFormat gEdit;                  // the format being read
TblFormat gTblFmt;                // the current table's own format
// The current table's format: a catalog one by its place in the list (it is
// not copied: the list's formats stay as they are read), or -1 for its own.
long gCatFmt = -1;
const TblFormat& curFmt() { return gCatFmt >= 0 ? gFormats[size_t(gCatFmt)] : gTblFmt; }
// The table's own format, from the catalog one it has so far.
TblFormat& ownFmt() {
  if (gCatFmt >= 0) gTblFmt = gFormats[size_t(gCatFmt)], gCatFmt = -1;
  return gTblFmt;
}
bool tblHasFmt = false;
bool inTblFmt = false, InTblCat = false, inFmtOverride = false;
int ColumnCount = 0;
int curColTyp = kBody;
int gColPart = kBody;  // the part a TblColumnH/Body/F statement gives
bool gPartGiven[3];

constexpr uint32_t kUnset = 0xFFFFFFFFu;

TblFmtRec defaultRecord() {
  TblFmtRec r{};
  CopyStr(r.tag, "Fr5Tbl", kTag);
  r.lRul = r.bRul = r.rRul = r.tRul = r.colRul = r.rowRul = r.sepRul = -1;
  r.hfFill = -1;
  return r;
}

TblFmtRec catalogDefault() {
  TblFmtRec r = defaultRecord();
  r.hfColor = kUnset;
  r.bodyFill = -1;
  r.bodyColor = kUnset;
  r.xFill = -1;
  r.xColor = kUnset;
  return r;
}

TblFmtRec& Rec() { return inTblFmt ? gEdit.rec : ownFmt().rec; }

ColBlocks* colBlocks(TblFormat& f, int col) {
  if (col < 0 || col >= kRuleCols) return nullptr;
  if (size_t(col) >= f.cols.size()) f.cols.resize(size_t(col) + 1);
  return &f.cols[size_t(col)];
}

void ProcTblFormTag() {
  GetName();
  FixName(Rec().tag, NameBuf, kTag);
}
void ProcTblColNum() {
  int32_t n = GetInt();
  ColumnCount = n < 0 ? 0 : n > 100000 ? 100000 : n;
}
void ProcTblColWid() {
  int32_t w = GetThous();
  if (ColumnCount < kTblWidths) {
    TblFmtRec& r = gEdit.rec;
    r.widths[ColumnCount] = w;
    if (ColumnCount + 1 > r.widthCount) r.widthCount = ColumnCount + 1;
  }
}

void ProcTblColFormDef() {
  GetName();
  char tag[kTag];
  FixName(tag, NameBuf, kTag);
  if (PgfCatEl* cat = GetPgfFromCat(tag)) SetPgfCurr(cat->pgf, cat->mark);
  SetFntCurr(PgfCurr.font), FntPrevFromCurr();
}
void ProcTblColFormOver() {
  Install(PgfCommands, PgfProcs, nullptr);
  TabCount = 0;
}
const char* const TblColFormCommands[] = {"PgfTag", "Pgf", nullptr};
const Proc TblColFormProcs[] = {ProcTblColFormDef, ProcTblColFormOver};

void ProcEndTblColForm() {
  Block* b = nullptr;
  if (gColPart == kTitle) {
    b = &gEdit.title;
  } else if (ColBlocks* c = colBlocks(gEdit, ColumnCount)) {
    b = &c->part[gColPart];
  }
  if (b) *b = Block{true, PgfCurr, FntCurr, gPgfCurr.mark, gFntCurr.mark};
}

void startColForm(int part) {
  if (part != kTitle && gPartGiven[part]) {
    SkipCommand();
    return;
  }
  if (part != kTitle) gPartGiven[part] = true;
  gColPart = part;
  Install(TblColFormCommands, TblColFormProcs, ProcEndTblColForm);
}
void ProcTblColH() { startColForm(kHead); }
void ProcTblColBody() { startColForm(kBody); }
void ProcTblColF() { startColForm(kFoot); }
void ProcTblTitleForm() { startColForm(kTitle); }

const char* const TblColCommands[] = {"TblColumnNum", "TblColumnWidth", "TblColumnH", "TblColumnBody",
                                      "TblColumnF", nullptr};
const Proc TblColProcs[] = {ProcTblColNum, ProcTblColWid, ProcTblColH, ProcTblColBody, ProcTblColF};

void ProcEndTblCol() {
  if (ColumnCount + 1 > gEdit.rec.columns) gEdit.rec.columns = ColumnCount + 1;
}
void ProcTblCol() {
  Install(TblColCommands, TblColProcs, ProcEndTblCol);
  gPartGiven[0] = gPartGiven[1] = gPartGiven[2] = false;
}

void ProcTblCMarg() {
  for (int i = 0; i < 4; ++i) GetThous();
}
void ProcTblLI() { Rec().lindent = GetThous(); }
void ProcTblRI() { Rec().rindent = GetThous(); }
void ProcTblAlign() {
  int i = GetStName(TAlignList);
  if (i >= 0) Rec().align = i;
}
void ProcTblPlace() {
  int i = GetStName(TPlaceList);
  if (i >= 0) Rec().placement = i;
}
void ProcTblSpB() { Rec().spBefore = GetThous(); }
void ProcTblSpA() { Rec().spAfter = GetThous(); }
void ProcTblBlk() {
  int32_t v = GetInt();
  Rec().blockSize = v;
  if (!InTblCat) {
    PutIControl(WIDOWLIM, v);
    PutIControl(ORPHNLIM, v);
  }
}
void ProcHFFill() { Rec().hfFill = GetPattern(); }
void ProcHFColor() { Rec().hfColor = GetFillColor(); }
void ProcBodyFill() { Rec().bodyFill = GetPattern(); }
void ProcBodyColor() { Rec().bodyColor = GetFillColor(); }
void ProcSByCol() { Rec().shadeByCol = GetYesNo(); }
void ProcSPeriod() { Rec().shadePeriod = GetInt(); }
void ProcXFill() { Rec().xFill = GetPattern(); }
void ProcXColor() { Rec().xColor = GetFillColor(); }
void ProcAShadePeriod() { Rec().altShadePeriod = GetInt(); }
void ProcTblTitlePlace() {
  int i = GetStName(TTitlePlaceList);
  if (i >= 0) Rec().titlePlace = i;
}
void ProcTblTitleGap() { Rec().titleGap = GetThous(); }

void setRuling(int32_t& field) {
  int i = readRuling();
  if (i >= 0) field = i;
}
void ProcTblLRul() { setRuling(Rec().lRul); }
void ProcTblBRul() { setRuling(Rec().bRul); }
void ProcTblRRul() { setRuling(Rec().rRul); }
void ProcTblTRul() { setRuling(Rec().tRul); }
void ProcColumnRul() { setRuling(Rec().colRul); }
void ProcRowRul() { setRuling(Rec().rowRul); }
void ProcHdrRul() { setRuling(Rec().sepRul); }

bool TableStarted = false;
void ProcTblNumCol() {
  int yes = GetYesNo();
  // The earlier generation writes it in the catalog too, once a table has started.
  if ((!InTblCat || Earlier) && TableStarted) PutBControl(TBLPROP, yes == 1 ? 10 : 11);
}

const char* const TblFormCommands[] = {
    "TblTag", "TblColumn", "TblCellMargins", "TblLIndent", "TblRIndent", "TblAlignment", "TblPlacement",
    "TblSpBefore", "TblSpAfter", "TblBlockSize", "TblHFFill", "TblHFColor", "TblBodyFill", "TblBodyColor",
    "TblShadeByColumn", "TblShadePeriod", "TblXFill", "TblXColor", "TblAltShadePeriod", "TblLRuling",
    "TblBRuling", "TblRRuling", "TblTRuling", "TblColumnRuling", "TblBodyRowRuling", "TblSeparatorRuling",
    "TblNumByColumn", "TblTitlePlacement", "TblTitleGap", "TblTitlePgf1", nullptr};
const Proc TblFormProcs[] = {
    ProcTblFormTag, ProcTblCol,   ProcTblCMarg,    ProcTblLI,     ProcTblRI,     ProcTblAlign,   ProcTblPlace,
    ProcTblSpB,     ProcTblSpA,   ProcTblBlk,      ProcHFFill,    ProcHFColor,   ProcBodyFill,   ProcBodyColor,
    ProcSByCol,     ProcSPeriod,  ProcXFill,       ProcXColor,    ProcAShadePeriod, ProcTblLRul, ProcTblBRul,
    ProcTblRRul,    ProcTblTRul,  ProcColumnRul,   ProcRowRul,    ProcHdrRul,    ProcTblNumCol,  ProcTblTitlePlace,
    ProcTblTitleGap, ProcTblTitleForm};
static_assert(sizeof TblFormProcs / sizeof TblFormProcs[0] == sizeof TblFormCommands / sizeof TblFormCommands[0] - 1);

TextFormats gFmtText;  // the formats around a table format, put back at its end

// The table's format the default one: no blocks of its own set.
void resetFormat() {
  gCatFmt = -1;
  gTblFmt.rec = defaultRecord();
  gTblFmt.title.set = false;
  gTblFmt.cols.clear();
}

void ProcEndTblForm() {
  TblFmtRec& r = gEdit.rec;
  if (int32_t(gEdit.cols.size()) > r.columns) r.columns = int32_t(gEdit.cols.size());
  if (InTblCat) {
    gFormats.push_back(gEdit);
  } else {
    gTblFmt = gEdit;  // the table's own format, or its override of the catalog's
    gCatFmt = -1;
    tblHasFmt = true;
  }
  inTblFmt = inFmtOverride = false;
  SetPgfCurr(gFmtText.pgf, gFmtText.pgfMark);
  SetFntCurr(gFmtText.cur, gFmtText.curMark);
  SetFntPrev(gFmtText.prev, gFmtText.prevMark);
}

void ProcTblForm() {
  Install(TblFormCommands, TblFormProcs, ProcEndTblForm);
  if (InTblCat) {
    gEdit = TblFormat{};
    gEdit.rec = catalogDefault();
  } else {
    inFmtOverride = tblHasFmt;
    if (!tblHasFmt) resetFormat();
    gEdit = curFmt();
  }
  ColumnCount = 0;
  inTblFmt = true;
  gFmtText = SaveTextFormats();
  SetPgfCurr(PgfDefault);
  SetFntCurr(FntDefault), FntPrevFromCurr();
}

void ProcEndTblCat() { InTblCat = false; }
const char* const TblCatCommands[] = {"TblFormat", nullptr};
const Proc TblCatProcs[] = {ProcTblForm};

// Makes the catalog format of that tag the table's (an empty tag: the last one).
void InitExtFmtFileData(const char* tag) {
  if (Earlier && !tag[0]) return;  // the earlier generation takes a named format only
  long found = -1;
  if (!tag[0]) {
    found = long(gFormats.size()) - 1;
  } else {
    for (size_t i = 0; i < gFormats.size() && found < 0; ++i)
      if (strcmp(gFormats[i].rec.tag, tag) == 0) found = long(i);
  }
  tblHasFmt = found >= 0;
  if (found >= 0)
    gCatFmt = found;
  else
    resetFormat();
}

}  // namespace

void ProcTblCat() {
  Install(TblCatCommands, TblCatProcs, ProcEndTblCat);
  InTblCat = true;
}

// --- the scan of Tbls ---------------------------------------------------------------

namespace {

// A row as the scan saw it: where it starts (after its '<') and ends (after its
// '>'), its part, its largest CellRows, and where its cells' starts lie in
// gCells. The rows of all tables lie in one list and their cells in another,
// each table's and each row's in one stretch, so that the scan makes no list of
// its own for each table or row.
struct RowInfo {
  long position, end;
  int part;
  int32_t straddle;
  size_t firstCell, cellCount;
};
struct TableRec {
  int32_t id;
  long position;
  size_t firstRow, rowCount;
};
std::vector<TableRec> gTables;
std::vector<RowInfo> gRows;
std::vector<long> gCells;
std::unordered_map<int32_t, size_t> gTableAt;  // the first table of an ID, by its place
TableRec gScan;
int gScanPart = 0;

RowInfo& rowOf(const TableRec& t, size_t row) { return gRows[t.firstRow + row]; }
long cellOf(const RowInfo& r, size_t col) { return gCells[r.firstCell + col]; }
// The row the scan reads now, nullptr before the table's first.
RowInfo* scanRow() { return gScan.rowCount ? &rowOf(gScan, gScan.rowCount - 1) : nullptr; }

void ScanTblID() { gScan.id = GetInt(); }
void ScanCellRows() {
  int32_t v = GetInt();
  if (RowInfo* r = scanRow(); r && v > r->straddle) r->straddle = v;
}
constexpr const char* TblSCellCommands[] = {"CellRows", nullptr};
const Proc TblSCellProcs[] = {ScanCellRows};
constexpr QuickName kSCellNames[] = {quickName(TblSCellCommands, "CellRows")};
void ScanTblCell() {
  Install(TblSCellCommands, TblSCellProcs, nullptr);
  if (RowInfo* r = scanRow()) {
    gCells.push_back(StartCommandPos);
    ++r->cellCount;
  }
  if (Earlier) return;
  // Most cells hold no CellRows: read over at once.
  if (SkipGroupInBuffer(TblSCellCommands, TblSCellProcs, nullptr, kSCellNames) >= 0) return;
  WalkGroup(TblSCellCommands, TblSCellProcs, kSCellNames);
}
constexpr const char* TblSRowCommands[] = {"Cell", nullptr};
const Proc TblSRowProcs[] = {ScanTblCell};
constexpr QuickName kSRowNames[] = {quickName(TblSRowCommands, "Cell")};
void ScanEndTblRow() {
  if (RowInfo* r = scanRow()) r->end = Itell();
}
bool scanRowInBuffer();
void ScanTblRow() {
  Install(TblSRowCommands, TblSRowProcs, ScanEndTblRow);
  gRows.push_back({StartCommandPos, -1, gScanPart, 0, gCells.size(), 0});
  ++gScan.rowCount;
  if (!Earlier && !scanRowInBuffer()) WalkGroup(TblSRowCommands, TblSRowProcs, kSRowNames);
}
// A table part holds rows alone, in the scan and in the body pass.
constexpr const char* TblPartCommands[] = {"Row", nullptr};
const Proc TblSPartProcs[] = {ScanTblRow};
constexpr QuickName kPartNames[] = {quickName(TblPartCommands, "Row")};

// A table part's rows and a row's cells noted in the input buffer as the walks
// of ScanTblRow and ScanTblCell note them, without their calls, where every
// statement lies whole in the buffer with a name those walks read there and
// each CellRows holds a plain count.
struct BufferScan {
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  long i = IRead;

  // Whether the statement at b[i] is the one of that name with a blank or its
  // end after it, as the walks read it; its rest starts at *after.
  template <size_t N>
  bool named(const char (&name)[N], long* after) const {
    const long end = i + long(N);  // past the '<' and the name's N - 1 bytes
    if (end >= limit || memcmp(b + i + 1, name, N - 1) != 0) return false;
    if (b[end] != ' ' && b[end] != '>' && b[end] != '\n') return false;
    *after = end;
    return true;
  }
  bool skip(long after) { return (i = SkipRestInBuffer(after)) >= 0; }
  // The statements of one group up to its '>', i left past it: the one named
  // first (its place k 0) or another of names (k its place, -1 for none) given
  // to take with where its rest starts, take leaving i past it. False where a
  // statement is none the walks read in the buffer, i on its '<'.
  template <size_t N, class Take>
  bool group(const char (&first)[N], const char* const* names, const QuickName* quick, size_t n, Take&& take) {
    for (;;) {
      while (i < limit && IsBlank(b[i])) ++i;
      if (i >= limit) return false;
      if (b[i] == '>') {
        ++i;
        return true;
      }
      int k = 0;
      long after;
      // A cell's content, the statement met most in a cell, is no statement of the groups'.
      if (named(first, &after)) {
      } else if (named("CellContent", &after)) {
        k = -1;
      } else if (!StatementInBuffer(names, quick, n, i, &k, &after)) {
        return false;
      }
      if (!take(k, after)) return false;
    }
  }
  bool cellRows(long after) {
    // A plain count of up to six digits, as GetInt reads it.
    long j = after;
    while (j < limit && IsBlank(b[j])) ++j;
    int32_t v = 0;
    const long digits = j;
    while (j < limit && j - digits < 6 && b[j] >= '0' && b[j] <= '9') v = v * 10 + (b[j++] - '0');
    if (j == digits) return false;
    while (j < limit && IsBlank(b[j])) ++j;
    if (j >= limit || b[j] != '>') return false;
    if (v > gRows.back().straddle) gRows.back().straddle = v;
    i = j + 1;
    return true;
  }
  // The cells of the last row noted, up to its '>'; false with its cells and
  // straddle as they were.
  bool row() {
    RowInfo& r = gRows.back();
    const size_t cells = gCells.size(), count = r.cellCount;
    const int32_t straddle = r.straddle;
    auto cell = [&](int k, long after) { return k < 0 ? skip(after) : cellRows(after); };
    auto statement = [&](int k, long after) {
      if (k < 0) return skip(after);
      gCells.push_back(Bcount + i + 1);
      ++gRows.back().cellCount;
      i = after;
      return group("CellRows", TblSCellCommands, kSCellNames, std::size(kSCellNames), cell);
    };
    if (group("Cell", TblSRowCommands, kSRowNames, std::size(kSRowNames), statement)) return true;
    gCells.resize(cells);
    r.cellCount = count;
    r.straddle = straddle;
    return false;
  }
};

bool scanReady() { return !Done && ErrType == 0 && IRead >= 0 && CommandLevel + 4 < kLevels; }

// The cells of the row just started, up to its end: true with IRead on the
// row's '>'. False, nothing noted or taken, for a row not so.
bool scanRowInBuffer() {
  if (!scanReady()) return false;
  BufferScan s;
  if (!s.row()) return false;
  IRead = s.i - 1;  // left for the row's end
  return true;
}

// The rows of a part up to its end: true with IRead on the part's '>'. False
// from the first statement not so on, the rows before it noted and taken.
bool scanPartInBuffer() {
  if (!scanReady()) return false;
  BufferScan s;
  auto statement = [&](int k, long after) {
    if (k < 0) return s.skip(after);
    gRows.push_back({Bcount + s.i + 1, -1, gScanPart, 0, gCells.size(), 0});
    ++gScan.rowCount;
    s.i = after;
    if (!s.row()) {
      gRows.pop_back();
      --gScan.rowCount;
      return false;
    }
    gRows.back().end = Bcount + s.i;
    return true;
  };
  // Where a statement is not read so, the walk goes on from its '<'.
  auto fromStart = [&](int k, long after) {
    const long at = s.i;
    if (statement(k, after)) return true;
    s.i = at;
    return false;
  };
  if (!s.group("Row", TblPartCommands, kPartNames, std::size(kPartNames), fromStart)) {
    IRead = s.i;
    return false;
  }
  IRead = s.i - 1;  // left for the part's end
  return true;
}

void ScanTblPart() {
  Install(TblPartCommands, TblSPartProcs, nullptr);
  ++gScanPart;
  if (!Earlier && !scanPartInBuffer()) WalkGroup(TblPartCommands, TblSPartProcs, kPartNames);
}
constexpr const char* TblSCommands[] = {"TblID", "TblH", "TblBody", "TblF", nullptr};
const Proc TblSProcs[] = {ScanTblID, ScanTblPart, ScanTblPart, ScanTblPart};
constexpr QuickName kSTblNames[] = {quickName(TblSCommands, "TblID"), quickName(TblSCommands, "TblBody"),
                                    quickName(TblSCommands, "TblH"), quickName(TblSCommands, "TblF")};

void ScanEndTbl() {
  // The next table's scan starts from an empty record.
  if (gScan.id == 0) return;
  gTableAt.emplace(gScan.id, gTables.size());
  gTables.push_back(gScan);
  gScan.rowCount = 0;  // its rows are the table's now
}
void ScanTbl() {
  Install(TblSCommands, TblSProcs, ScanEndTbl);
  // The rows of a table the scan left unfinished or without an ID are dropped.
  const size_t kept = gTables.empty() ? 0 : gTables.back().firstRow + gTables.back().rowCount;
  gCells.resize(kept < gRows.size() ? gRows[kept].firstCell : gCells.size());
  gRows.resize(kept);
  gScan = TableRec{0, Itell(), kept, 0};
  gScanPart = 0;
  if (!Earlier) WalkGroup(TblSCommands, TblSProcs, kSTblNames);
}
const char* const TblsCommands[] = {"Tbl", nullptr};
const Proc TblsProcs[] = {ScanTbl};

}  // namespace

void ProcTbls() { Install(TblsCommands, TblsProcs, nullptr); }

// --- tables ---------------------------------------------------------------------------

namespace {

struct TableState {
  const TableRec* rec = nullptr;
  long textPos = -1;  // where the text flow goes on; -1 for a table on a page
  TextFormats text;
  bool colText = false;
  char chFmt[kTag];
};

bool InTable = false;
TableState gTbl;
bool InTblCell = false, InHF = false, tblHasHdr = false, tblRowsProcessed = false, trailingTitle = false;
bool tblClosed = false, widthsWritten = false, firstWidth = false, cellContentStarted = false;
bool inTblTitle = false;
int RowCount = 0, TblColNum = 1;
int32_t rowStrad = 0, rowMin = 0, rowMax = 0;
int rowIndex = -1;     // the row being read among the scan's rows
int furthestRow = -1;  // the last row a read-ahead took cells from
bool readingAhead = false;
int currentCol = 0, nextColumn = 0;
bool straddleOn = false, stradDefined = false;
int32_t cellStraddle = 0, cellVstrad = 0;
bool cellRowsGiven = false;
bool cellHoldsFrame = false;  // the earlier generation's cell with an anchored frame
int cellRulDefined = 0;
int32_t CellFill = -1;
uint32_t CellColor = 0;
bool CellFilled = false, CellColored = false;
bool firstBodyRow = false;  // the first body row after a heading
RuleRec prevRightRul, prevRRPend, prevBRPend, gNoRule;
// Where a rule came from, when that is known: a ruling by its position (ruleAt),
// the transparent rule, or none (for the rule a cell's left side combines).
constexpr int32_t kFromTransparent = -1, kFromNone = -2, kFromUnknown = INT32_MIN;
int32_t fromRuling(int32_t ruling) { return ruling >= 0 ? ruling : kFromTransparent; }
// Where prevRightRul came from, as long as the rulings have not changed since.
struct RuleFrom {
  int32_t from = kFromUnknown;
  uint64_t epoch = 0;
  void note(int32_t f) { from = f, epoch = gRulesEpoch; }
  int32_t known() const { return epoch == gRulesEpoch ? from : kFromUnknown; }
};
RuleFrom prevRightFrom;
// The bottom rule memory by column, with where each rule came from. Setting
// every column at once (at each table, its top and its separator) sets only
// the rule they all take and a new round: a column takes that rule when it is
// next looked at.
struct BotRule {
  RuleRec rule;
  RuleFrom from;
};
BotRule prevBotRul[kRuleCols], gBotAll;
unsigned gBotRound = 0, gBotRoundOf[kRuleCols];

const RuleRec& ruleAt(int32_t i) {
  if (i >= 0 && size_t(i) < tblRules.size()) return tblRules[size_t(i)];
  return gNoRule;
}
// The rule memory of a column; the spare record beyond the memory's columns.
BotRule& spareBotRule() {
  static BotRule spare;
  MakeRuleTransparent(spare.rule);
  spare.from.note(kFromTransparent);
  return spare;
}
inline BotRule& botRule(int col) {
  if (col < 0 || col >= kRuleCols) [[unlikely]]
    return spareBotRule();
  if (gBotRoundOf[col] != gBotRound) [[unlikely]] {
    gBotRoundOf[col] = gBotRound;
    prevBotRul[col] = gBotAll;
  }
  return prevBotRul[col];
}
void setAllBotTo(const RuleRec& r, int32_t from) {
  gBotAll.rule = r;
  gBotAll.from.note(from);
  // A round number coming back to one a column still holds would leave it its
  // own rule: every column takes the rule now instead.
  if (++gBotRound == 0)
    for (int col = 0; col < kRuleCols; ++col) gBotRoundOf[col] = 0, prevBotRul[col] = gBotAll;
}
void setAllBot(int32_t ruling) { setAllBotTo(ruleAt(ruling), ruling); }

void putText(const char* text) {
  for (const char* p = text; *p; ++p) PutOutText(static_cast<unsigned char>(*p));
}

void PutTblColDefinitions() {
  const TblFmtRec& r = curFmt().rec;
  TblColNum = 1;
  for (int i = 0; i < r.widthCount && i < kTblWidths && r.widths[i]; ++i) {
    PutIControl(TBLCOL, TblColNum++);
    PutIControl(TBLWIDE, r.widths[i]);
    PutIControl(TBLCOL, 0);
  }
}

// The rule of a ruling by its position; transparent for none (-1).
void setRule(RuleRec& to, int32_t ruling) {
  if (ruling < 0)
    MakeRuleTransparent(to);
  else
    to = ruleAt(ruling);
}
// A rule memory set to the rule of a ruling as setRule sets it, noted as
// coming from there: the record is left alone when it holds that rule already.
void setRuleFrom(RuleRec& to, RuleFrom& from, int32_t ruling) {
  const int32_t f = fromRuling(ruling);
  if (from.known() != f) setRule(to, ruling);
  from.note(f);
}
void putRuling(int32_t ruling, int side) {
  setRule(CurrRule, ruling);
  PutRule(side);
}

void StartTable() {
  if (TableStarted) return;
  const TblFmtRec& r = curFmt().rec;
  static const int kTblBreak[] = {-1, -1, 0, 0, 2, 1};
  if (r.placement >= 2 && r.placement <= 5) PutBControl(PAGBREAK, kTblBreak[r.placement]);
  gTbl.colText = colTextOpen;
  colTextOpen = false;
  const char* tag = gTbl.rec && gTblTag[0] ? gTblTag : r.tag;
  if (tag[0])
    PutSControl(TBLOBJ, tag);
  else
    PutBControl(TBLOBJ, 1);
  CopyStr(gTbl.chFmt, prevChFmt, kTag);
  tblHasHdr = false;
  firstWidth = true;
  if (r.tRul >= 0) setAllBot(r.tRul);
  PutBControl(ALIGNTYP, r.align);
  if (r.lindent) PutIControl(LBLKIND, r.lindent);
  if (r.rindent) PutIControl(RBLKIND, r.rindent);
  PutIControl(BEGBLSPC, r.spBefore);
  PutIControl(ENDBLSPC, r.spAfter);
  putRuling(r.lRul, 3);
  prevRightRul = CurrRule;
  prevRightFrom.note(fromRuling(r.lRul));
  putRuling(r.bRul, 4);
  putRuling(r.rRul, 5);
  putRuling(r.tRul, 2);
  if (!widthsWritten) PutTblColDefinitions();
  TableStarted = true;
  trailingTitle = tblRowsProcessed = false;
}

void closeTable() {
  colTextOpen = gTbl.colText;
  if (TableStarted) PutBControl(TBLOBJ, 0);
  CopyStr(prevChFmt, gTbl.chFmt, kTag);
  tblClosed = true;
}

// The paragraph format and font that cells of the current column and part start with.
void InitTblColFmt() {
  const Block* b = nullptr;
  if (tblHasFmt && curColTyp == kTitle) {
    b = &curFmt().title;
  } else if (tblHasFmt && currentCol >= 0 && size_t(currentCol) < curFmt().cols.size()) {
    b = &curFmt().cols[size_t(currentCol)].part[curColTyp];
  }
  // A part without a format of its own starts from the text's format at the table.
  const bool own = b && b->set;
  if (own) {
    CopyPgfCurr(b->pgf, b->pgfMark);
    SetFntCurr(b->font, b->fontMark);
  } else {
    CopyPgfCurr(gTbl.text.pgf, gTbl.text.pgfMark);
    SetFntCurr(gTbl.text.cur, gTbl.text.curMark);
  }
}

void ProcTblID() { GetInt(); }
void ProcTblTag() {
  GetName();
  FixName(gTblTag, NameBuf, kTag);
  tblHasHdr = trailingTitle = tblRowsProcessed = false;
  InitExtFmtFileData(gTblTag);
  if (curFmt().rec.tRul >= 0) setAllBot(curFmt().rec.tRul);
}
void ProcTblNCol() {
  int32_t n = GetInt();
  if (!TableStarted) {
    widthsWritten = true;
    StartTable();
  }
  ColumnCount = n;
  TblColNum = 1;
}
void ProcTblColW() {
  int32_t w = GetThous();
  if (!TableStarted) {
    widthsWritten = true;
    StartTable();
  }
  if (firstWidth) TblColNum = 1, firstWidth = false;
  PutIControl(TBLCOL, TblColNum++);
  PutIControl(TBLWIDE, w);
  PutIControl(TBLCOL, 0);
}

// --- cells ---

// The fill pattern (-1 for none) and colour a cell's fill records write.
struct Shading {
  int32_t fill;
  uint32_t color;
};
Shading cellShading() {
  const TblFmtRec& r = curFmt().rec;
  int32_t f = -1;
  uint32_t c = 0x81FFFFFFu;
  bool ownColor = true;
  auto periodic = [&](int key) {
    int64_t p = r.shadePeriod, q = r.altShadePeriod;
    if (p > 0 && key % (2 * p) < p) {
      f = r.bodyFill, c = r.bodyColor;
      return true;
    }
    if (q > 0 && key % (2 * q) > q) {
      f = r.xFill, c = r.xColor;
      return true;
    }
    return false;
  };
  if (InHF) {
    f = r.hfFill;
    c = r.hfColor;
    ownColor = false;
  } else if (r.shadeByCol) {
    // Alternates by the cell's own column.
    if (periodic(currentCol)) ownColor = false;
  } else if (!periodic(RowCount)) {
    if (r.bodyFill != -1) f = r.bodyFill;
    if (r.bodyColor != kUnset) c = r.bodyColor;
  }
  if (CellFilled) f = CellFill;
  if (CellColored && ownColor) c = CellColor;
  CellFilled = CellColored = false;
  // A colour the format leaves unset (-1) is no colour either.
  return {f >= 0 && f <= 20 ? f : -1, c != kUnset && (c & 0x1F000000u) ? c : 0x81FFFFFFu};
}
void putShading(Shading s) {
  PutBControl(TBLFILL, 1);
  if (s.fill >= 0) {
    PutIControl(PATTERN, s.fill);
    PutXBControl(XFPATTRN, patToXPatMap[s.fill]);
  } else {
    PutIControl(PATTERN, 0);
    PutXBControl(XFPATTRN, 13);
  }
  PutLControl(COLOR, long(s.color));
  PutBControl(TBLFILL, 0);
}

// A cell's start (its rule groups, fill and straddle records) follows from the
// rule groups it writes, told by the serials they are kept by, its fill and its
// straddle values alone. Tables repeat a few such starts over and over: each is
// written once and its bytes kept, to be copied again when the same start
// comes back.
struct CellStartKey {
  uint64_t rules[4];  // by slot (left, top, right, bottom); 0 for none written
  int32_t fill;
  uint32_t color;
  int32_t straddle;  // the STRADCOL and HORSTRAD count; -1 for none written
  uint32_t flags;    // kNoVerStrad | kCellBreak
  // Its fields leave no padding: the bytes compare as the fields would.
  bool operator==(const CellStartKey& o) const { return memcmp(this, &o, sizeof o) == 0; }
};
static_assert(sizeof(CellStartKey) == 4 * 8 + 4 * 4);
constexpr uint32_t kNoVerStrad = 1, kCellBreak = 2;
struct KeptCellStart {
  bool used;
  CellStartKey key;
  KeptBytes<1024> out;
};
constexpr size_t kCellStarts = 64;
KeptCellStart gCellStarts[kCellStarts];

KeptCellStart& cellStartFor(const CellStartKey& k) {
  // Serials are small numbers given in turn: a few shifts spread them.
  uint64_t h = k.rules[0] ^ k.rules[1] << 2 ^ k.rules[2] << 4 ^ k.rules[3] << 6;
  h ^= uint64_t(uint32_t(k.fill)) * 5 ^ k.color ^ k.color >> 13 ^ uint64_t(uint32_t(k.straddle)) << 3 ^ k.flags;
  return gCellStarts[(h ^ h >> 6) % kCellStarts];
}

void putCellStraddles(const CellStartKey& k) {
  if (k.straddle >= 0) {
    PutIControl(STRADCOL, k.straddle);
    PutIControl(HORSTRAD, k.straddle);
  }
  if (k.flags & kNoVerStrad) PutIControl(VERSTRAD, 0);
  if (k.flags & kCellBreak) PutBControl(CELBREAK, 0);
}

// The rules, fill and straddle records of a cell, once, where its content starts.
void startCellContent() {
  if (cellContentStarted) return;
  cellContentStarted = true;
  // With the output redirected nothing is kept: each rule group is written as
  // it is found. Else a slot notes the kept group of its rule, or the rule.
  const bool keeping = CanCopyKept();
  CellStartKey key{};
  const KeptRule* found[4] = {};
  int written = 0, missed = 0;
  RuleRec missedRule[4];
  static const int kSide[4] = {3, 2, 5, 4};
  // The rule of a slot made from the rules a and b (kFromNone for none) at the
  // rulings' epoch finds the group found for it the last two times it was
  // made from them, if that is kept yet, without comparing the rule, or making
  // it: make sets CurrRule to it.
  struct Memo {
    int32_t a = kFromUnknown, b = kFromUnknown;
    uint64_t epoch = 0, serial = 0;
    const KeptRule* kept = nullptr;
    bool holds(int32_t a2, int32_t b2) const {
      return a == a2 && b == b2 && epoch == gRulesEpoch && kept->used && kept->serial == serial;
    }
  };
  static Memo memo[4][2];  // by slot, the one found last first
  auto rule = [&](int slot, int32_t a, int32_t b, auto&& make) {
    written |= 1 << slot;
    if (!keeping) {
      make();
      return PutRule(kSide[slot]);
    }
    Memo* m = memo[slot];
    const bool known = a != kFromUnknown && b != kFromUnknown;
    if (known && m[0].holds(a, b)) {
      found[slot] = m[0].kept;
    } else if (known && m[1].holds(a, b)) {
      found[slot] = m[1].kept;
      std::swap(m[0], m[1]);
    } else {
      make();
      found[slot] = findKeptRule(kSide[slot]);
      if (found[slot] && known) m[1] = m[0], m[0] = Memo{a, b, gRulesEpoch, found[slot]->serial, found[slot]};
    }
    if (found[slot]) {
      key.rules[slot] = found[slot]->serial;
    } else {
      missed |= 1 << slot;
      missedRule[slot] = CurrRule;
    }
  };
  const TblFmtRec& r = curFmt().rec;
  bool strad = straddleOn && stradDefined;
  BotRule& bot = botRule(currentCol);
  if (!(cellRulDefined & 1)) {
    rule(0, r.colRul >= 0 ? r.colRul : kFromNone, prevRightFrom.known(), [&] {
      if (r.colRul >= 0) {
        CurrRule = ruleAt(r.colRul);
        CombineRules(CurrRule, prevRightRul);
      } else {
        CurrRule = prevRightRul;
      }
    });
  }
  if (!(cellRulDefined & 2)) {
    // The top rule: a ruling (the bottom memory takes it too), the bottom
    // memory, the row ruling combined with it, or none.
    auto setBot = [&bot](int32_t ruling) { setRuleFrom(bot.rule, bot.from, ruling); };
    auto ruling = [&](int32_t i) { rule(1, i, kFromNone, [i] { CurrRule = ruleAt(i); }); };
    auto none = [&] { rule(1, kFromTransparent, kFromNone, [] { MakeRuleTransparent(CurrRule); }); };
    if (!InHF) {
      if (firstBodyRow && Earlier && r.sepRul >= 0) {
        setBot(r.sepRul);  // the separator ruling itself
        ruling(r.sepRul);
      } else if (firstBodyRow) {
        rule(1, kFromNone, bot.from.known(), [&] { CurrRule = bot.rule; });
      } else if (r.rowRul >= 0) {
        rule(1, r.rowRul, bot.from.known(), [&] {
          CurrRule = ruleAt(r.rowRul);
          CombineRules(CurrRule, bot.rule);
        });
        setBot(r.rowRul);
      } else {
        none();
      }
    } else if (RowCount == 0 && r.tRul >= 0) {
      setBot(r.tRul);
      ruling(r.tRul);
    } else {
      none();
    }
  }
  if (cellRulDefined & 4) {
    if (!strad) prevRightRul = prevRRPend, prevRightFrom.note(kFromUnknown);
  } else {
    if (!strad) setRuleFrom(prevRightRul, prevRightFrom, r.colRul);
    // The earlier generation writes left and top rules only.
    if (!Earlier) rule(2, fromRuling(r.colRul), kFromNone, [&] { setRule(CurrRule, r.colRul); });
  }
  BotRule& keep = strad ? botRule(currentCol - 1) : bot;
  if (cellRulDefined & 8) {
    keep.rule = prevBRPend;
    keep.from.note(kFromUnknown);
  } else {
    int32_t ruling = InHF ? r.sepRul : r.rowRul;
    setRuleFrom(keep.rule, keep.from, ruling);
    if (!Earlier) rule(3, fromRuling(ruling), kFromNone, [&] { CurrRule = keep.rule; });
  }
  stradDefined = true;
  const Shading shading = cellShading();
  key.fill = shading.fill;
  key.color = shading.color;
  key.straddle = -1;
  // The earlier generation's straddles are told by CellColumns alone.
  if (!Earlier) {
    if (cellStraddle == 0 || (cellStraddle > 1 && rowStrad > 1 && cellVstrad >= rowStrad)) key.straddle = cellStraddle;
    key.flags = (cellRowsGiven ? 0 : kNoVerStrad) | (readingAhead ? kCellBreak : 0);
  }
  if (!keeping) {
    putShading(shading);
    return putCellStraddles(key);
  }
  KeptCellStart* kept = missed ? nullptr : &cellStartFor(key);
  if (kept && kept->used && kept->key == key) return kept->out.put();
  // Written in full: the rule groups not kept yet are written and kept now.
  const long at = KeepStart();
  const RuleRec last = CurrRule;
  for (int slot = 0; slot < 4; ++slot) {
    if (!(written & 1 << slot)) continue;
    if (found[slot]) {
      found[slot]->out.put();
    } else {
      CurrRule = missedRule[slot];
      key.rules[slot] = writeKeptRule(kSide[slot]);
    }
  }
  CurrRule = last;
  putShading(shading);
  putCellStraddles(key);
  for (int slot = 0; slot < 4; ++slot)
    if (written & 1 << slot && key.rules[slot] == 0) return;  // a group that could not be kept
  KeptCellStart& k = cellStartFor(key);
  k.used = k.out.take(at);
  k.key = key;
}

void ProcCellFill() {
  CellFill = GetPattern();
  CellFilled = true;
}
void ProcCellColor() {
  CellColor = GetFillColor();
  CellColored = true;
}
// A cell's own ruling: -1 when the name is not in the list (nothing happens).
bool cellRuling(RuleRec& out) {
  int i = readRuling();
  if (i == -1) return false;
  if (i == -2)
    MakeRuleTransparent(out);
  else
    out = tblRules[size_t(i)];
  return true;
}
void ProcCellLRule() {
  RuleRec r{};  // all its bytes set: a rule's tag is compared in whole words
  if (!cellRuling(r)) return;
  CurrRule = r;
  CombineRules(CurrRule, prevRightRul);
  PutRule(3);
  cellRulDefined |= 1;
}
void ProcCellTRule() {
  RuleRec r{};
  if (!cellRuling(r)) return;
  CurrRule = r;
  CombineRules(CurrRule, botRule(currentCol).rule);
  PutRule(2);
  cellRulDefined |= 2;
}
void sideRule(RuleRec& pend, int side, int bit) {
  // The pending rules' bytes are all set from the start, as a cell's own rule's.
  if (!cellRuling(pend)) return;
  if (!Earlier && (strcmp(pend.tag, "Transparent") != 0 || pend.pattern != 0)) {
    CurrRule = pend;
    PutRule(side);
  }
  cellRulDefined |= bit;
}
void ProcCellRRule() { sideRule(prevRRPend, 5, 4); }
void ProcCellBRule() { sideRule(prevBRPend, 4, 8); }
void ProcCellCols() {
  // The records hold 16 bits; counts beyond them straddle to the table's end.
  int32_t n = GetInt();
  n = n < 0 ? 0 : n > 0x7FFF ? 0x7FFF : n;
  cellStraddle = n;
  if (Earlier) {
    PutIControl(STRADCOL, n);
  } else {
    PutIControl(STRADCOL, n >= 2 && rowStrad >= 2 ? 1 : n);
    PutIControl(HORSTRAD, n);
  }
  ColumnCount = ColumnCount > INT32_MAX - n ? INT32_MAX : ColumnCount + n;
  nextColumn = currentCol + (n > 0 ? n - 1 : 0);
  straddleOn = true;
  stradDefined = false;
}
void ProcCellRows() {
  if (Earlier) {
    GetInt();  // no vertical straddles in the earlier generation
    return;
  }
  cellVstrad = GetInt();
  cellVstrad = cellVstrad > 0x7FFF ? 0x7FFF : cellVstrad;
  cellRowsGiven = true;
  PutIControl(VERSTRAD, cellVstrad);
}
void ProcCellAng() { PutIControl(GRROTATE, GetInt()); }

// The paragraphs of a cell or title just installed, in the buffer, as a row's
// cells and a cell's statements (the earlier generation's look-up needs the
// top loop).
void walkFlow() {
  static const QuickName kFlowNames[] = {quickName(FlowCommands, "Para")};
  if (!Earlier) WalkGroup(FlowCommands, FlowProcs, kFlowNames);
}

void ProcEndCellContent() { InTblCell = false; }
void ProcCellContent() {
  startCellContent();
  InTblCell = true;
  TextStarted = false;
  Install(FlowCommands, FlowProcs, ProcEndCellContent);
  walkFlow();
}

const char* const CellCommands[] = {"CellFill", "CellColor", "CellLRuling", "CellBRuling", "CellTRuling",
                                    "CellRRuling", "CellColumns", "CellRows", "CellAffectsColumnWidthA",
                                    "CellAngle", "CellContent", nullptr};
const Proc CellProcs[] = {ProcCellFill, ProcCellColor, ProcCellLRule, ProcCellBRule, ProcCellTRule, ProcCellRRule,
                          ProcCellCols, ProcCellRows,  nullptr,       ProcCellAng,   ProcCellContent};
static_assert(sizeof CellProcs / sizeof CellProcs[0] == sizeof CellCommands / sizeof CellCommands[0] - 1);

// Reads the cell of this column in the given row as a segment of the cell
// being ended; false when that row has no such cell.
void walkRowCells();
bool readAheadCell(int row) {
  const RowInfo& info = rowOf(*gTbl.rec, size_t(row));
  if (size_t(currentCol) >= info.cellCount) return false;
  furthestRow = row > furthestRow ? row : furthestRow;
  unsigned level = CommandLevel;
  const char* const* names[3];
  const Proc* procs[3];
  Proc ends[3];
  for (unsigned i = 0; i < 3; ++i) {
    names[i] = CommandNames[level + i];
    procs[i] = ProcFuncs[level + i];
    ends[i] = ProcEndFuncs[level + i];
  }
  CommandLevel = level - 1;  // the row's level, where its cells are statements
  readingAhead = true;
  Iseek(cellOf(info, size_t(currentCol)) - 1);
  Done = 0;
  walkRowCells();
  while (!Done && ErrType == 0 && CommandLevel >= level - 1 && CommandLevel < kLevels) FrameProcessor();
  readingAhead = false;
  Done = 0;
  CommandLevel = level;
  for (unsigned i = 0; i < 3; ++i) {
    CommandNames[level + i] = names[i];
    ProcFuncs[level + i] = procs[i];
    ProcEndFuncs[level + i] = ends[i];
  }
  return true;
}

// A cell in a row with vertical straddles that spans fewer rows than the row's
// largest takes the cells below it, up to that row, as its segments.
void collectStraddledCells() {
  if (!gTbl.rec || rowIndex < 0 || rowStrad <= 1 || CommandLevel + 3 > kLevels || CommandLevel < 1) return;
  int32_t m = cellRowsGiven && cellVstrad > 0 ? cellVstrad : 1;
  if (rowStrad - m <= 0) return;
  const TableRec& t = *gTbl.rec;
  const int part = rowOf(t, size_t(rowIndex)).part;
  long back = Itell();
  for (int32_t k = m; k < rowStrad && ErrType == 0; ++k) {
    size_t row = size_t(rowIndex) + size_t(k);
    if (row >= t.rowCount || rowOf(t, row).part != part) break;
    readAheadCell(int(row));
  }
  // Rows the cell covers itself are consumed as well.
  for (int32_t k = 1; k < m && k < rowStrad; ++k) {
    size_t row = size_t(rowIndex) + size_t(k);
    if (row < t.rowCount && rowOf(t, row).part == part && int(row) > furthestRow)
      furthestRow = int(row);
  }
  Iseek(back);
  Done = 0;
}

void ProcEndTblCell() {
  if (!cellContentStarted && !Earlier) {
    startCellContent();
    PutBControl(PARSTART, 0);
    PutOut(VIF_PARAEND);
  } else if (!cellContentStarted && straddleOn) {
    // An empty cell of the earlier generation has content only in a straddle.
    startCellContent();
    PutBControl(PARSTART, 0);
  }
  InTblCell = false;
  if (readingAhead) {
    Done = 1;  // the segment ends with its cell
    return;
  }
  if (!Earlier) collectStraddledCells();
  PutBControl(TBLCELL, 0);
  if (cellHoldsFrame) PutBControl(TBLPROP, 0);
  cellHoldsFrame = false;
  ++currentCol;
}

// Whether the cell ahead holds an anchored frame: its statements are read over
// up to its end, strings passed whole, and the input goes back.
bool CellContentType() {
  long back = Itell();
  bool found = false;
  int depth = 1;
  char name[8];
  for (int c; depth > 0 && !found && ErrType == 0;) {
    c = GetIn();
    if (Done) break;
    if (c == '`') {
      while ((c = GetIn()) != '\'' && !Done)
        if (c == '\\') GetIn();
    } else if (c == '>') {
      --depth;
    } else if (c == '<') {
      ++depth;
      size_t n = 0;
      while (n + 1 < sizeof name && (c = GetIn(), !Done) && isalpha(c)) name[n++] = char(c);
      name[n] = 0;
      if (c == '>' || c == '<') Iseek(Itell() - 1);
      found = strcmp(name, "AFrame") == 0;
    }
  }
  Done = 0;
  Iseek(back);
  return found;
}

void ProcTblCell() {
  // The earlier generation marks a cell that holds an anchored frame.
  if (Earlier && !readingAhead && CellContentType()) {
    PutBControl(TBLPROP, 13);
    cellHoldsFrame = true;
  }
  PutBControl(readingAhead ? CELBREAK : TBLCELL, 1);
  if (nextColumn < currentCol) straddleOn = false;
  if (!straddleOn) InitTblColFmt();
  cellStraddle = cellVstrad = 0;
  cellRowsGiven = false;
  cellRulDefined = 0;
  cellContentStarted = false;
  UsingFormat = true;
  ParaStarting = true;
  Install(CellCommands, CellProcs, ProcEndTblCell);
  if (!Earlier) WalkGroup(CellCommands, CellProcs, nullptr, 0);
}

// --- rows and parts ---

void rowHeights() {
  if (rowMin == rowMax) {
    PutBControl(TBLPROP, 4);
    PutIControl(TBLHIGH, rowMin);
  }
}
// The earlier generation reads over a row's bounds and writes its height.
void ProcRowMin() {
  rowMin = GetThous();
  if (!Earlier) rowHeights();
}
void ProcRowMax() {
  rowMax = GetThous();
  if (!Earlier) rowHeights();
}
void ProcRowHeight() {
  if (!Earlier) return SkipCommand();
  PutIControl(TBLHIGH, GetThous());
}
void ProcRowPlace() {
  static const int kRowBreak[] = {-1, 0, 0, 2, 1};
  int i = GetStName(PPlaceList);
  if (i > 0) PutBControl(PAGBREAK, kRowBreak[i]);
}
void skipValue() { SkipCommand(); }

constexpr const char* RowCommands[] = {"Cell", "RowWithNext", "RowWithPrev", "RowHeight", "RowMinHeight",
                                   "RowMaxHeight", "RowPlacement", nullptr};
const Proc RowProcs[] = {ProcTblCell, skipValue, skipValue, ProcRowHeight, ProcRowMin, ProcRowMax, ProcRowPlace};
constexpr QuickName kRowNames[] = {quickName(RowCommands, "Cell")};
// The cells of the row installed at the level reached, in the buffer (the
// earlier generation's look-up needs the top loop).
void walkRowCells() {
  const unsigned level = CommandLevel;
  if (Earlier || level >= kLevels || CommandNames[level] != RowCommands || ProcFuncs[level] != RowProcs) return;
  WalkGroup(RowCommands, RowProcs, kRowNames);
}

void ProcEndTblRow() {
  if (readingAhead) {
    Done = 1;
    return;
  }
  PutBControl(TBLROW, 0);
  // The rows whose cells went into this one are not read again.
  if (gTbl.rec && furthestRow > rowIndex && rowOf(*gTbl.rec, size_t(furthestRow)).end > Itell()) {
    Iseek(rowOf(*gTbl.rec, size_t(furthestRow)).end);
    Done = 0;
  }
  straddleOn = false;
  firstBodyRow = false;
  ++RowCount;
}
void ProcTblRow() {
  StartTable();
  if (!systemRules) LoadDefaultRules();
  PutBControl(TBLROW, 1);
  rowMin = rowMax = 0;
  nextColumn = currentCol = 0;
  straddleOn = false;
  const TblFmtRec& r = curFmt().rec;
  firstBodyRow = !InHF && tblHasHdr && RowCount == 0;
  if (firstBodyRow && r.sepRul >= 0) setAllBot(r.sepRul);
  if (r.lRul >= 0)
    prevRightRul = ruleAt(r.lRul);
  else
    MakeRuleTransparent(prevRightRul);
  prevRightFrom.note(fromRuling(r.lRul));
  MakeRuleTransparent(prevRRPend);
  rowStrad = 0;
  rowIndex = furthestRow = -1;
  if (gTbl.rec)
    for (size_t i = 0; i < gTbl.rec->rowCount; ++i)
      if (const RowInfo& row = rowOf(*gTbl.rec, i); row.position == StartCommandPos) {
        rowIndex = int(i);
        rowStrad = row.straddle;
        break;
      }
  Install(RowCommands, RowProcs, ProcEndTblRow);
  walkRowCells();
}

const Proc TblPartProcs[] = {ProcTblRow};
void ProcEndTblPart() {
  PutBControl(TBLPROP, 0);
  tblRowsProcessed = true;
}
void startPart(int prop, int part) {
  StartTable();
  PutBControl(TBLPROP, prop);
  curColTyp = part;
  Install(TblPartCommands, TblPartProcs, ProcEndTblPart);
  // The part's rows in the buffer, as a row's cells.
  if (!Earlier) WalkGroup(TblPartCommands, TblPartProcs, kPartNames);
}
void ProcTblHead() {
  tblHasHdr = InHF = true;
  startPart(5, kHead);
}
void ProcTblBody() {
  InHF = false;
  RowCount = 0;
  startPart(7, kBody);
}
void ProcTblFoot() {
  InHF = true;
  startPart(8, kFoot);
}

void ProcEndTblTitle() {
  InTblCell = inTblTitle = false;
  if (!trailingTitle) PutBControl(TBLPROP, 0);
  curColTyp = kBody;
}
void ProcTblTitleContent() {
  StartTable();
  if (tblRowsProcessed) {
    closeTable();
    trailingTitle = true;
  } else {
    PutBControl(TBLPROP, 16);
  }
  inTblTitle = InTblCell = true;
  curColTyp = kTitle;
  int col = currentCol;
  currentCol = 0;
  InitTblColFmt();
  currentCol = col;
  UsingFormat = true;
  TextStarted = false;
  Install(FlowCommands, FlowProcs, ProcEndTblTitle);
  walkFlow();
}
const char* const TblTitleCommands[] = {"TblTitleContent", nullptr};
const Proc TblTitleProcs[] = {ProcTblTitleContent};
void ProcTblTitle() {
  Install(TblTitleCommands, TblTitleProcs, nullptr);
  if (!Earlier) WalkGroup(TblTitleCommands, TblTitleProcs, nullptr, 0);
}

constexpr const char* TblCommands[] = {"TblID", "TblTag", "TblFormat", "TblNumColumns", "TblColumnWidth",
                                       "TblTitle", "TblH", "TblBody", "TblF", nullptr};
const Proc TblProcs[] = {ProcTblID, ProcTblTag, ProcTblForm, ProcTblNCol, ProcTblColW,
                         ProcTblTitle, ProcTblHead, ProcTblBody, ProcTblFoot};
static_assert(sizeof TblProcs / sizeof TblProcs[0] == sizeof TblCommands / sizeof TblCommands[0] - 1);

void ProcEndTbl() {
  if (readingAhead) {
    Done = 1;
    return;
  }
  RowCount = 0;
  if (!tblClosed) closeTable();
  InTable = TableStarted = false;
  InHF = InTblCell = false;
  tblHasFmt = false;
  RestoreTextFormats(gTbl.text);
  UsingFormat = true;
  if (gTbl.textPos >= 0) {
    Iseek(gTbl.textPos);
    Done = 0;
  }
}

void openTable(const TableRec* rec, long textPos) {
  Install(TblCommands, TblProcs, ProcEndTbl);
  InTable = true;
  tblHasFmt = false;
  resetFormat();
  gTblTag[0] = 0;
  TableStarted = tblClosed = widthsWritten = false;
  tblHasHdr = tblRowsProcessed = trailingTitle = false;
  RowCount = 0;
  curColTyp = kBody;
  // The rule of a ruling past the list is set once: the rules known by
  // position stay known from table to table.
  if (memcmp(gNoRule.tag, "Transparent", sizeof "Transparent") != 0) {
    MakeRuleTransparent(gNoRule);
    ++gRulesEpoch;
  }
  setAllBotTo(gNoRule, kFromTransparent);
  CheckParaStart();
  gTbl.rec = rec;
  gTbl.textPos = textPos;
  gTbl.text = SaveTextFormats();
}

}  // namespace

char gTblTag[kTag];

void ProcPATbl() {
  CloseCharFmt();
  int32_t id = GetInt();
  // The earlier generation names the table of a frame that it leaves out; a
  // table in the text of a frame's text rectangle is converted there, as in the
  // page's text, so that the frame's text holds it.
  if (inFrame && Earlier) {
    char text[48];
    snprintf(text, sizeof text, "[---- TABLE: ID %d ----]", int(id));
    if (CheckParaStart()) PutOut(VIF_LINEBREAK), putText(text);
    return;
  }
  if (InTable) {
    char text[48];
    snprintf(text, sizeof text, "[Err:Nested Table%d]", int(id));
    if (!cellContentStarted) {
      startCellContent();
      PutBControl(PARSTART, 0);
      putText(text);
      PutOut(VIF_PARAEND);
    } else {
      CheckParaStart();  // the text's own paragraph, which its end closes
      putText(text);
    }
    return;
  }
  if (frScanSideHead) return;
  const auto at = gTableAt.find(id);
  if (at == gTableAt.end()) return;
  const TableRec* rec = &gTables[at->second];
  long back = Itell();
  ++CommandLevel;
  openTable(rec, back);
  Iseek(rec->position);
  Done = 0;
  if (inHypText) EndHyperText();
  // The table's statements in the buffer, as its parts' rows; the text goes on
  // after its end.
  static constexpr QuickName kTblNames[] = {quickName(TblCommands, "TblID"), quickName(TblCommands, "TblTag"),
                                            quickName(TblCommands, "TblBody"), quickName(TblCommands, "TblH"),
                                            quickName(TblCommands, "TblTitle"), quickName(TblCommands, "TblF")};
  if (!Earlier) WalkGroup(TblCommands, TblProcs, kTblNames);
}

void ProcBTbl() { openTable(nullptr, -1); }

void FreeTableGlobals() {
  // The groups kept are the run's: the next may be of the other generation.
  for (auto& side : gKeptRules)
    for (KeptRule& k : side) k.used = false;
  tblRules.clear();
  ++gRulesEpoch;
  TblRuls = 0;
  systemRules = inRulCat = false;
  memset(&TblRCurr, 0, sizeof TblRCurr);
  gFormats.clear();
  gCatFmt = -1;
  gTables.clear();
  gRows.clear();
  gCells.clear();
  gScan = TableRec{};
  gTableAt.clear();
  tblHasFmt = inTblFmt = InTblCat = inFmtOverride = false;
  InTable = TableStarted = InTblCell = InHF = false;
}

// The earlier generation's colours by separation number.
void ProcHFSep() { Rec().hfColor = separationFill(); }
void ProcBodySep() { Rec().bodyColor = separationFill(); }
void ProcXSep() { Rec().xColor = separationFill(); }
void ProcCellSep() {
  CellColor = separationFill();
  CellColored = true;
}

}  // namespace mifr
