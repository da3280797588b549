// The MIF reader's catalogs and formats: the colour catalog, tab stops, fonts
// and character formats, the paragraph catalog and paragraph formats, and the
// document's page set-up; with the main statement table.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vdunits.h"
#include "vifrec.h"

namespace mifr {

PgfRec PgfDefault;
PgfState gPgfCurr;
FontRec FntHolder, FntDefault, FntCatBase, DummyFnt;
FontState gFntCurr, gFntPrev;
uint64_t gFontMarks = 0;
PagRec PagCurr, PagDefault;
ColorEntry frColorMap[kColors];
int colorCount = 0;
bool colorsDefined = false;
VdLList* frParaCatLL = nullptr;
VdLList* frFontsLL = nullptr;
bool InCatalog, inPgfCat, inFormDef, UsingFormat, inFntCat, inPgfFnt, usePgfFnt, inCharFmt;
unsigned paraComLevel = 0;
char prevChFmt[kTag];
int TabCount = 0;
bool SymbolFont, Dingbats, Wingdings;
bool marginsGiven = false;
int32_t docWidth, docHeight;
int32_t minRectWidth, minRectHeight, maxLMargin, maxTMargin;

namespace {

bool gColorBlack = false;
int gFntId = 0;
// Counts the changes of the colour map and of the default font's colour: records
// written for a colour by name are kept only while both stay the same. Whatever
// sets FntDefault.color counts it here.
uint32_t gColorsChanged = 0;

int32_t clampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// --- colours --------------------------------------------------------------------

const char* const ColorAttribList[] = {"ColorIsBlack", "ColorIsWhite", "ColorIsRed", "ColorIsGreen",
                                       "ColorIsBlue", "ColorIsCyan", "ColorIsMagenta", "ColorIsYellow",
                                       nullptr};

// The earlier generation's map holds 255 colours.
int colorLimit() { return Earlier ? 255 : kColors; }
ColorEntry& colorSlot() {
  ++gColorsChanged;
  return frColorMap[colorCount < colorLimit() ? colorCount : colorLimit() - 1];
}

void ProcColorTag() {
  GetName();
  CopyStr(colorSlot().tag, NameBuf, kTag);
}
void ProcColorCyan() { colorSlot().c = uint8_t(clampByte(GetInt())); }
void ProcColorMagenta() { colorSlot().m = uint8_t(clampByte(GetInt())); }
void ProcColorYellow() { colorSlot().y = uint8_t(clampByte(GetInt())); }
void ProcColorBlack() { colorSlot().k = uint8_t(clampByte(GetInt())); }
void ProcColorAttribute() {
  if (GetStName(ColorAttribList) == 0) gColorBlack = true;
}
void ProcColorTint() { GetThous(); }
void ProcColorTintBase() { GetName(); }

void ProcEndColor() {
  ++gColorsChanged;
  if (colorCount >= colorLimit() - 1) return;
  ColorEntry& e = frColorMap[colorCount];
  if (gColorBlack && strcmp(e.tag, "Black") != 0) {
    CopyStr(FntDefault.color, e.tag, kTag);
    SetFntCurr(FntDefault), FntPrevFromCurr(), FntHolder = FntDefault;
    // The earlier generation leaves its font list as it is.
    for (auto* f = Earlier ? nullptr : static_cast<FontEl*>(_LListGetFirst(frFontsLL)); f;
         f = static_cast<FontEl*>(_LListGetNext(frFontsLL)))
      if (strcmp(f->font.color, "Black") == 0) CopyStr(f->font.color, e.tag, kTag);
  }
  int r, g, b;
  Cmyk2Rgb(&r, &g, &b, e.c, e.m, e.y, e.k, 100);
  e.vif = 0x80000000u | uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
  e.pattern = uint8_t(Rgb2Pattern(r, g, b));
  ++colorCount;
}

const char* const ColorCommands[] = {"ColorTag", "ColorCyan", "ColorMagenta", "ColorYellow", "ColorBlack",
                                     "ColorAttribute", "ColorTintPercentage", "ColorTintBaseColor", nullptr};
const Proc ColorProcs[] = {ProcColorTag, ProcColorCyan, ProcColorMagenta, ProcColorYellow, ProcColorBlack,
                           ProcColorAttribute, ProcColorTint, ProcColorTintBase};

void ProcColor() {
  ++gColorsChanged;
  gColorBlack = false;
  if (!colorsDefined) {
    colorsDefined = true;
    colorCount = 0;
  }
  if (colorCount < colorLimit()) memset(&frColorMap[colorCount], 0, sizeof(ColorEntry));
  Install(ColorCommands, ColorProcs, ProcEndColor);
}

void endNothing() {}
const char* const ColorCatCommands[] = {"Color", nullptr};
const Proc ColorCatProcs[] = {ProcColor};
void ProcColorCatalog() { Install(ColorCatCommands, ColorCatProcs, endNothing); }

// --- tab stops ------------------------------------------------------------------

const char* const TSTypeList[] = {"Left", "Right", "Center", "Decimal", nullptr};
const uint8_t kTSTypes[] = {TABLEFT, TABRIGHT, TABCENTR, TABDECIM};

TabStopRec& curStop() { return EditPgfCurr().tabs[TabCount < kTabStops ? TabCount : kTabStops - 1]; }
// A stop beyond the table's 40 is read and dropped.
bool stopDropped() { return TabCount >= kTabStops; }

void ProcTSPos() {
  int32_t v = GetThous();
  if (!stopDropped()) curStop().pos = v;
}
void ProcTSType() {
  int i = GetStName(TSTypeList);
  if (i >= 0 && !stopDropped()) curStop().type = kTSTypes[i];
}
void ProcTSLead() {
  int32_t v = GetInt();
  if (stopDropped()) return;
  curStop().leader[0] = char(v);
  curStop().leader[1] = 0;
}
void ProcTSLStr() {
  GetName();
  if (!stopDropped()) CopyStr(curStop().leader, NameBuf, sizeof curStop().leader);
}
void ProcTSDec() {
  int32_t v = GetInt();
  if (!stopDropped()) curStop().decimal = uint8_t(v);
}
void ProcEndTab() {
  if (TabCount < kTabStops) ++TabCount;
  EditPgfCurr().tabCount = TabCount;
}
const char* const TabCommands[] = {"TSX", "TSType", "TSLeader", "TSLeaderStr", "TSDecimalChar", nullptr};
const Proc TabProcs[] = {ProcTSPos, ProcTSType, ProcTSLead, ProcTSLStr, ProcTSDec};
void ProcTab() {
  if (!stopDropped()) memset(&curStop(), 0, sizeof(TabStopRec));
  Install(TabCommands, TabProcs, ProcEndTab);
}
void ProcPTmax() {
  int32_t n = GetInt();
  if (n >= 0 && n < kTabStops) EditPgfCurr().tabs[n].type = 0;
}

// --- fonts ----------------------------------------------------------------------

const char* const FUnderLineList[] = {"FNoUnderlining", "FSingle", "FDouble", "FNumeric", nullptr};
const char* const FPositionList[] = {"FNormal", "FSubscript", "FSuperscript", nullptr};
const uint8_t kFPositions[] = {0, 3, 2};
const char* const FVarList[] = {"Regular", nullptr};
const char* const FWeightList[] = {"Regular", "Bold", "DemiBold", "SemiBold", nullptr};
const char* const FAngleList[] = {"Regular", "Oblique", "Italic", nullptr};
const char* const FCaseList[] = {"FAsTyped", "FSmallCaps", "FLowerCase", "FUpperCase", nullptr};
const uint8_t kFCases[] = {0, 1, 2, 1};

uint8_t nameByte(const char* const* list) {
  int i = GetStName(list);
  return uint8_t(i < 0 ? 0 : i);
}

void ProcFFamily() {
  GetName();
  if (NameBuf[0]) CopyStr(EditFntCurr().family, NameBuf, kTag);
}
void ProcFVar() { EditFntCurr().var = nameByte(FVarList); }
void ProcFWeight() { EditFntCurr().weight = nameByte(FWeightList); }
void ProcFAngle() { EditFntCurr().angle = nameByte(FAngleList); }
void ProcFSize() {
  int saved = Units;
  Units = 4;
  EditFntCurr().size = GetPoints();
  Units = saved;
}
void ProcFUnderline() {
  int i = GetStName(FUnderLineList);
  if (i >= 0) EditFntCurr().underline = uint8_t(i);
}
void ProcFOverline() { EditFntCurr().overline = uint8_t(GetYesNo()); }
void ProcFStrike() { EditFntCurr().strike = uint8_t(GetYesNo()); }
void ProcFPosition() {
  EditFntCurr().position = 0;
  int i = GetStName(FPositionList);
  if (i >= 0) EditFntCurr().position = kFPositions[i];
}
void ProcFChangeBar() { EditFntCurr().changeBar = uint8_t(GetYesNo()); }
void ProcFOutline() { EditFntCurr().outline = uint8_t(GetYesNo()); }
void ProcFShadow() { EditFntCurr().shadow = uint8_t(GetYesNo()); }
void ProcFPairKern() { EditFntCurr().pairKern = uint8_t(GetYesNo()); }
void ProcFPlain() {
  if (GetYesNo()) EditFntCurr().weight = EditFntCurr().angle = 0;
}
void ProcFBold() { EditFntCurr().weight = uint8_t(GetYesNo()); }
void ProcFItalic() { EditFntCurr().angle = uint8_t(GetYesNo()); }
void ProcFColor() {
  GetName();
  CopyStr(EditFntCurr().color, NameBuf, kTag);
}
void ProcFCase() {
  int i = GetStName(FCaseList);
  if (i >= 0) EditFntCurr().fcase = kFCases[i];
}
void ProcFPlatform() {
  GetName();
  EditFntCurr().platform = NameBuf[0] == 'W' ? 1 : 0;
}

// A character format of the catalog, with the bytes of its call once written:
// they follow from its tag alone, which a format keeps.
struct CatFont : FontEl {
  KeptBytes<4 + kNameMax + 2> call;  // length 0 until kept
};

void putFormatCall(CatFont& f) {
  if (f.call.length > 0 && CanCopyKept()) return f.call.put();
  const long at = KeepStart();
  PutXSControl(CFMTCALL, f.font.tag);
  if (!f.call.take(at)) f.call.length = 0;
}

// A font's tag, read into NameBuf.
void fontTag() {
  if (NameBuf[0]) {
    FontEl* cat = inFntCat ? nullptr : RetrieveFont(NameBuf);
    // A format found gives the font its whole tag below.
    if (!cat) CopyName(EditFntCurr().tag);
    if (inFntCat) {
      prevChFmt[0] = 0;
      return;
    }
    if (cat) {
      if (!ParaStarting && !flowScanning && strcmp(prevChFmt, NameBuf) != 0) {
        putFormatCall(*static_cast<CatFont*>(cat));
        CopyName(prevChFmt);
        inCharFmt = true;
      }
      ApplyCatToFont(cat->font, EditFntCurr());
      if (ParaStarting) ApplyCatToFont(cat->font, EditFntPrev());
    } else if (!FntPrev.tag[0] && !FntPrev.family[0]) {
      prevChFmt[0] = 0;
    } else {
      CopyName(EditFntPrev().tag);
      FntCurrFromPrev();
      prevChFmt[0] = 0;
    }
    return;
  }
  if (inFntCat) return;
  EditFntCurr().tag[0] = 0;
  if (inTextLineText) {
    SetFntCurr(FntDefault);
  } else if (inPgfFnt || FntPrev.tag[0] || FntPrev.family[0]) {
    FntCurrFromPrev();
  }
  if (inPgfCat) {
    ++gFntId;
    if (PgfCurr.tag[0])
      snprintf(EditFntCurr().tag, kTag, "%.100s%d", PgfCurr.tag, gFntId);
    else
      snprintf(EditFntCurr().tag, kTag, "PgfFont%d", gFntId);
  } else {
    prevChFmt[0] = 0;
  }
}

void ProcFTag() {
  if (Earlier) return EarlierFTag();
  GetName();
  fontTag();
}

void skipValue() { SkipCommand(); }

const Proc CFntProcs[] = {ProcFFamily, ProcFVar, ProcFWeight, ProcFAngle, ProcFSize, ProcFUnderline,
                          ProcFStrike, ProcFPosition, ProcFOverline, ProcFChangeBar, ProcFOutline,
                          ProcFShadow, ProcFPairKern, ProcFPlain, ProcFBold, ProcFItalic, ProcFTag,
                          ProcFColor, ProcFCase, ProcFPlatform};
const char* const CFntCommands[] = {"FFamily", "FVar", "FWeight", "FAngle", "FSize", "FUnderlining", "FStrike",
                                    "FPosition", "FOverline", "FChangeBar", "FOutline", "FShadow", "FPairKern",
                                    "FPlain", "FBold", "FItalic", "FTag", "FColor", "FCase", "FPlatformName",
                                    nullptr};

void ProcEndCFnt() { AddFontToList(FntCurr); }
void ProcCFnt() {
  Install(CFntCommands, CFntProcs, ProcEndCFnt);
  SetFntCurr(FntCatBase);
}
void ProcEndFntCat() {
  inFntCat = false;
  SetFntCurr(FntDefault);
}
const char* const FCatCommands[] = {"Font", nullptr};
const Proc FCatProcs[] = {ProcCFnt};
void ProcFCat() {
  if (Earlier) return EarlierFontCatalog();
  Install(FCatCommands, FCatProcs, ProcEndFntCat);
  inFntCat = true;
  if (!frFontsLL) frFontsLL = _LList();
}

void keepFontChange();
void ProcEndFnt() {
  PutOutFont();
  keepFontChange();
}

void ProcEndPFnt();

// --- paragraph formats ----------------------------------------------------------

const char* const PAlignList[] = {"Left", "Right", "Center", "LeftRight", nullptr};
const char* const PPlaceList[] = {"Anywhere", "ColumnTop", "PageTop", "LPageTop", "RPageTop", nullptr};
const char* const PSpaceList[] = {"Fixed", "Proportional", "Floating", nullptr};
const char* const CAlignList[] = {"Top", "Bottom", "Middle", nullptr};
const char* const PPlaceStyList[] = {"Normal", "RunIn", "SideheadTop", "SideheadFirstBaseline",
                                     "SideheadLastBaseline", "Straddle", "StraddleNormalOnly", nullptr};
const uint8_t PageBreak[] = {0, 0, 0, 2, 1};

void ProcLIndent() { EditPgfCurr().lindent = GetThous(); }
void ProcFIndent() { EditPgfCurr().findent = GetThous(); }
void ProcRIndent() { EditPgfCurr().rindent = GetThous(); }
void ProcPAlign() {
  int i = GetStName(PAlignList);
  if (i >= 0) EditPgfCurr().align = uint8_t(i);
}
void ProcPPlace() {
  int i = GetStName(PPlaceList);
  if (i >= 0) EditPgfCurr().placement = uint8_t(i);
}
int32_t twips(int32_t hundredths) { return hundredths / 5; }
void ProcSpBefore() {
  int32_t v = twips(GetPoints());
  EditPgfCurr().spBefore = v < 0 ? 0 : v;
}
void ProcSpAfter() {
  int32_t v = twips(GetPoints());
  EditPgfCurr().spAfter = v < 0 ? 0 : v;
}
void ProcLeading() { EditPgfCurr().leading = twips(GetPoints()); }
void ProcWithPrev() { EditPgfCurr().withPrev = GetYesNo(); }
void ProcWithNext() { EditPgfCurr().withNext = GetYesNo(); }
void ProcBlockSize() { EditPgfCurr().blockSize = uint8_t(clampByte(GetInt())); }
void ProcLineSpacing() {
  int i = GetStName(PSpaceList);
  if (i >= 0) EditPgfCurr().lineSpacing = uint8_t(i);
}
void ProcHyphenate() { EditPgfCurr().hyphenate = uint8_t(GetYesNo()); }
void ProcHyphenLines() { EditPgfCurr().hyphenLines = uint8_t(clampByte(GetInt())); }
void ProcCellAlign() {
  int i = GetStName(CAlignList);
  if (i >= 0) EditPgfCurr().cellAlign = uint8_t(i + 4);
}
void ProcPlaceStyle() {
  int i = GetStName(PPlaceStyList);
  if (i >= 0) EditPgfCurr().placementStyle = i;
}

void ProcCPgf() {
  Install(PgfCommands, PgfProcs, ProcEndCPgf);
  inPgfCat = true;
  TabCount = 0;
  EditPgfCurr().tabs[0].type = 0;
}
void ProcEndCat() { InCatalog = false; }
const char* const CatCommands[] = {"Pgf", "Units", nullptr};
const Proc CatProcs[] = {ProcCPgf, GetUnits};
void ProcCat() {
  Install(CatCommands, CatProcs, ProcEndCat);
  InCatalog = true;
}

// --- document -------------------------------------------------------------------

const char* const DPStyleList[] = {"Arabic", "UCRoman", "LCRoman", "UCAlpha", "LCAlpha", nullptr};
const char* const DParityList[] = {"FirstRight", "FirstLeft", nullptr};
const char* const DRevPosList[] = {"LeftOfCol", "RightOfCol", "NearestEdge", "FurthestEdge", nullptr};
const uint8_t RevPos[] = {1, 2, 0, 0};

void ProcDPageSize() {
  PagCurr.w[pWidth] = docWidth = GetThous();
  PagCurr.w[pHeight] = docHeight = GetThous();
  if (docWidth > 10000 && docHeight < 10000) {
    minRectWidth = 5000;
    minRectHeight = 4000;
  }
}
void ProcDMargins() {
  PagCurr.w[pLeft] = GetThous();
  PagCurr.w[pTop] = GetThous();
  PagCurr.w[pRight] = GetThous();
  PagCurr.w[pBottom] = GetThous();
  marginsGiven = true;
}
void ProcDColumns() { PagCurr.w[pColumns] = GetInt(); }
void ProcDColumnGap() { PagCurr.w[pGap] = GetThous(); }
void ProcDStartPage() { PagCurr.w[pStart] = GetInt(); }
void ProcDPageNumStyle() {
  int i = GetStName(DPStyleList);
  if (i >= 0) PagCurr.numStyle = uint8_t(i);
}
void ProcDTwoSides() { PagCurr.w[pTwoSides] = GetYesNo(); }
void ProcDParity() {
  int i = GetStName(DParityList);
  if (i >= 0) PagCurr.parity = uint8_t(i);
}
void ProcDChBar() {
  int i = GetStName(DRevPosList);
  if (i >= 0) PagCurr.chBar = RevPos[i];
}

void PutOutDoc() {
  PutOutPageProps();
  PutBControl(PNUMFORM, PagCurr.numStyle);
  PutIControl(FIRSTPG, PagCurr.w[pStart]);
  PutBControl(FIRSTPG, PagCurr.w[pTwoSides] ? (PagCurr.parity ? 2 : 1) : 0);
  if (PagCurr.chBar) PutBControl(PAGEPROP, PagCurr.chBar == 1 ? 17 : 18);
}

const char* const DocCommands[] = {
    "DPageSize", "DMargins", "DColumns", "DColumnGap", "DStartPage", "DPageNumStyle", "DTwoSides", "DParity",
    "DChBarPosition", "DFNoteTag", "DFNoteRestart", "FNoteStartNum", "DFNoteNumStyle", "DFNoteLabels",
    "DFNoteNumberPrefix", "DFNoteNumberSuffix", "DTblFNoteTag", "DTblFNoteNumStyle", "DTblFNoteLabels",
    "DTblFNoteNumberPrefix", "DTblFNoteNumberSuffix", "DShowAllConditions", "DDisplayOverrides", nullptr};
const Proc DocProcs[] = {ProcDPageSize, ProcDMargins, ProcDColumns, ProcDColumnGap, ProcDStartPage,
                         ProcDPageNumStyle, ProcDTwoSides, ProcDParity, ProcDChBar, skipValue, skipValue,
                         skipValue, skipValue, skipValue, skipValue, skipValue, skipValue, skipValue,
                         skipValue, skipValue, skipValue, skipValue, skipValue};
static_assert(sizeof DocProcs / sizeof DocProcs[0] == sizeof DocCommands / sizeof DocCommands[0] - 1);
void ProcDoc() { Install(DocCommands, DocProcs, PutOutDoc); }

void fontDefaults() {
  memset(&FntDefault, 0, sizeof FntDefault);
  ++gColorsChanged;  // the default colour set afresh
  CopyStr(FntDefault.tag, "vd_Default_Font", kTag);
  FntDefault.size = 1200;
  CopyStr(FntDefault.family, "Times", kTag);
  CopyStr(FntDefault.color, "Black", kTag);
  memset(&FntCatBase, kNotGiven, sizeof FntCatBase);
  CopyStr(FntCatBase.tag, "vd_Default_Font", kTag);
  CopyStr(FntCatBase.family, "vd_Default_Font", kTag);
  CopyStr(FntCatBase.color, "vd_Color", kTag);
  FntCatBase.size = kNoSize;
}

}  // namespace

constexpr const char* const FntCommands[] = {"FFamily", "FVar", "FWeight", "FAngle", "FSize", "FUnderlining", "FStrike",
                                   "FPosition", "FOverline", "FChangeBar", "FOutline", "FShadow", "FPairKern",
                                   "FPlain", "FBold", "FItalic", "FColor", "FCase", "FPostScriptName",
                                   "FPlatformName", "FTag", nullptr};
const Proc FntProcs[] = {ProcFFamily, ProcFVar, ProcFWeight, ProcFAngle, ProcFSize, ProcFUnderline,
                         ProcFStrike, ProcFPosition, ProcFOverline, ProcFChangeBar, ProcFOutline,
                         ProcFShadow, ProcFPairKern, ProcFPlain, ProcFBold, ProcFItalic, ProcFColor,
                         ProcFCase, skipValue, ProcFPlatform, ProcFTag};
static_assert(sizeof FntProcs / sizeof FntProcs[0] == sizeof FntCommands / sizeof FntCommands[0] - 1);

const char* const PgfCommands[] = {
    "PgfTag", "PgfLIndent", "PgfFIndent", "PgfRIndent", "PgfAlignment", "PgfPlacement", "PgfSpBefore",
    "PgfSpAfter", "PgfWithPrev", "PgfWithNext", "PgfBlockSize", "PgfAutoNum", "PgfNumberFont", "PgfNumFormat",
    "PgfNumString", "PgfNumAtEnd", "PgfFont", "PgfLineSpacing", "PgfLeading", "PgfHyphenate", "HyphenMaxLines",
    "TabStop", "PgfNumTabs", "PgfCellAlignment", "PgfPlacementStyle", nullptr};
const Proc PgfProcs[] = {ProcPName, ProcLIndent, ProcFIndent, ProcRIndent, ProcPAlign, ProcPPlace,
                         ProcSpBefore, ProcSpAfter, ProcWithPrev, ProcWithNext, ProcBlockSize, ProcAnum,
                         ProcAfnt, ProcAform, ProcAval, ProcApos, ProcPFnt, ProcLineSpacing, ProcLeading,
                         ProcHyphenate, ProcHyphenLines, ProcTab, ProcPTmax, ProcCellAlign, ProcPlaceStyle};
static_assert(sizeof PgfProcs / sizeof PgfProcs[0] == sizeof PgfCommands / sizeof PgfCommands[0] - 1);

const char* const MainCommands[] = {"Document", "PgfCatalog", "Catalog", "TextFlow", "FontCatalog",
                                    "AFrames", "Page", "Units", "TblCatalog", "Tbls", "RulingCatalog",
                                    "ColorCatalog", "VariableFormats", "XRefFormats", "ConditionCatalog",
                                    nullptr};
const Proc MainProcs[] = {ProcDoc, ProcCat, ProcCat, ScanTFlow, ProcFCat, ScanAFrames, ProcPage, GetUnits,
                          ProcTblCat, ProcTbls, ProcRulCat, ProcColorCatalog, ProcVariables, skipValue,
                          skipValue};
static_assert(sizeof MainProcs / sizeof MainProcs[0] == sizeof MainCommands / sizeof MainCommands[0] - 1);

void InitColors() {
  struct Predef {
    const char* tag;
    uint8_t c, m, y, k;
    uint32_t vif;
    uint8_t pattern;
  };
  // White is white here (the colour value of a white pen or fill).
  static const Predef kPredef[8] = {
      {"Black", 0, 0, 0, 106, 0x80000000u, 17},   {"White", 0, 0, 0, 0, 0x80FFFFFFu, 13},
      {"Red", 0, 106, 106, 0, 0x800000AAu, 20},   {"Green", 106, 0, 106, 0, 0x8000AA00u, 20},
      {"Blue", 106, 106, 0, 0, 0x80AA0000u, 20},  {"Cyan", 106, 0, 0, 0, 0x8000AAAAu, 19},
      {"Magenta", 0, 106, 0, 0, 0x80AA00AAu, 19}, {"Yellow", 0, 0, 106, 0, 0x80FFFF55u, 15}};
  memset(frColorMap, 0, sizeof frColorMap);
  for (int i = 0; i < 8; ++i) {
    ColorEntry& e = frColorMap[i];
    CopyStr(e.tag, kPredef[i].tag, kTag);
    e.c = kPredef[i].c;
    e.m = kPredef[i].m;
    e.y = kPredef[i].y;
    e.k = kPredef[i].k;
    e.vif = kPredef[i].vif;
    e.pattern = kPredef[i].pattern;
  }
  colorCount = 8;
  colorsDefined = false;
  ++gColorsChanged;
}

int RetrieveColor(const char* tag) {
  for (int i = 0; i < colorCount && i < kColors; ++i)
    if (strcmp(frColorMap[i].tag, tag) == 0) return i;
  return 0;
}

namespace {

// --- records written again ---------------------------------------------------------
// A font's and a paragraph format's records follow from the record and a few
// settings: the bytes written for one are kept with what the write changed
// besides, and copied again when the same record and settings come back.
constexpr long kKeptFormatMax = kKeptWriteMax;
constexpr long kKeptFontMax = 512;

// The settings a font's records take besides the font, and the symbol switches
// the write leaves.
struct FontSettings {
  uint32_t colors;
  bool symbol, dingbats, wingdings;
  void take() {
    colors = gColorsChanged;
    symbol = SymbolFont, dingbats = Dingbats, wingdings = Wingdings;
  }
  bool same() const {
    return colors == gColorsChanged && symbol == SymbolFont && dingbats == Dingbats && wingdings == Wingdings;
  }
};

// The first bytes of a font's tag, to tell most kept fonts apart without
// comparing them whole.
uint64_t tagHead(const FontRec& f) {
  uint64_t w;
  memcpy(&w, f.tag, sizeof w);
  return w;
}

// Whether two fonts write the same records: the records name no tag, so the
// fields after it are compared.
bool sameWritten(const FontRec& a, const FontRec& b) {
  static_assert(offsetof(FontRec, tag) == 0 && offsetof(FontRec, size) == kTag, "the tag first");
  return memcmp(&a.size, &b.size, sizeof(FontRec) - kTag) == 0;
}

struct KeptFont {
  bool used;
  uint64_t head;
  FontRec font;
  FontSettings before;
  bool symbol, dingbats, wingdings;  // after the write
  KeptBytes<kKeptFontMax> out;
};
KeptFont gKeptFonts[4];
unsigned gKeptFontNext = 0;

// A font change's rest whole in the buffer as `<FTag `name'>` and its '>',
// blanks between, the name of at most sixteen bytes read at once as the
// change's quoted statement takes it: where its FTag starts, the name's start
// and length, and where the change's '>' lies.
struct ChangeShape {
  long tag, from, close;
  int length;
};
// A kept change's rest as it stood, from the read position on to its '>' (none
// kept when it is longer than a block of 32 bytes): a change met again in the
// same bytes has the same shape, where it lies.
struct ChangeText {
  uint8_t bytes[32];
  int length;
  long tagAt, fromAt, closeAt;
  void take(const ChangeShape& shape, long rd) {
    length = 0;
    if (const long n = shape.close + 1 - rd; n <= long(sizeof bytes)) {
      memcpy(bytes, InBuf + rd, size_t(n));
      length = int(n);
      tagAt = shape.tag - rd, fromAt = shape.from - rd, closeAt = shape.close - rd;
    }
  }
  // Whether the rest at InBuf[rd] is this one, before
  // the buffer's limit: its shape then, the name nameLength bytes long.
  [[gnu::always_inline]] bool at(long rd, int nameLength, ChangeShape* shape) const {
    if (!length || rd + length > ILimit) return false;
    if (memcmp(InBuf + rd, bytes, size_t(length)) != 0) return false;
    *shape = {rd + tagAt, rd + fromAt, rd + closeAt, nameLength};
    return true;
  }
};

// A font change that only names its format, `<Font <FTag `name'>>`, follows from
// the name and a few states: for a format's name the font it starts from and
// the character format called last, for no name the font it goes back to; and
// the character format open and the settings a font's records take. What it
// writes and leaves is kept, to be taken again when the same name comes with
// the same states. Only a name the character catalog holds is kept (a format
// found once is always found, the same), and no name only when there is a font
// to go back to.
// A name's tag is the format's whole, a return's the font's it goes back to: so
// neither follows from the tag of the font it starts from, which is not
// compared.
struct FontChange {
  bool used;
  int length;
  char name[17];
  bool inCharFmt;
  FontRec from;  // the font it starts from, or goes back to
  uint64_t fromMark, fontMark;  // from's mark, and font's
  FontSettings before;
  char chFmt[kTag];
  int chFmtLength;
  // What it leaves.
  FontRec font;  // for a name (a return leaves the font it goes back to)
  char chFmtAfter[kTag];
  int chFmtAfterLength;
  bool inCharFmtAfter, symbol, dingbats, wingdings;
  ChangeText text;
  KeptBytes<kKeptFontMax> out;
};
FontChange gFontChanges[4];
unsigned gFontChangeNext = 0;
// The change being kept: its slot, where its bytes start in the output buffer
// and where its '>' lies in the source.
FontChange* gKeeping = nullptr;
long gKeepingAt = -1, gKeepingEnd = -1;

[[gnu::always_inline]] inline bool changeShape(ChangeShape* c) {
  if (Done || ErrType != 0 || IRead < 0 || CommandLevel + 1 >= kLevels) return false;
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  const long i = PastBlanks(b, IRead, limit);
  if (i + 7 >= limit || memcmp(b + i, "<FTag `", 7) != 0) return false;
  const long from = i + 7;
  const size_t run = NameRun(b + from, size_t(limit - from));
  const long end = from + long(run);
  if (run > 16 || end + 1 >= limit || b[end] != '\'' || b[end + 1] != '>') return false;
  long j = end + 2;
  while (j < limit && IsBlank(b[j])) ++j;
  if (j >= limit || b[j] != '>') return false;
  *c = {i, from, j, int(run)};
  return true;
}

// The font group's tables at level (below the last), as Install leaves them: the
// table names no object, so the earlier generation has no object's switches to
// reset for it.
[[gnu::always_inline]] inline void installFont(unsigned level) {
  CommandNames[level] = FntCommands;
  ProcFuncs[level] = FntProcs;
  ProcEndFuncs[level] = ProcEndFnt;
  ProcEndFuncs[level + 1] = nullptr;
}

// Whether a kept change's name is the n bytes at InBuf[from].
bool sameShortName(const char* kept, long from, int n) { return memcmp(kept, InBuf + from, size_t(n)) == 0; }

// Whether a name of n bytes kept at a (its zero byte after it, kTag bytes there)
// is the name at b.
bool sameName(const char* a, int n, const char* b) { return memcmp(a, b, size_t(n) + 1) == 0; }

// The font change at IRead taken again when it is kept for these states
// (true); else it is noted to be kept when this change has the shape, and
// false. Its helpers, which the earlier generation's changes share, are taken
// into it whole.
[[gnu::flatten]] bool takeKeptChange() {
  gKeeping = nullptr;
  if (inPgfFnt || inFntCat || inPgfCat || inTextLineText || ParaStarting || flowScanning || !CanCopyKept())
    return false;
  // The states a kept change follows from besides its name: the font it starts
  // from told by its mark; else by its bytes, and when the tag is the same too
  // the font takes the kept one's mark.
  auto keptFor = [](FontChange& c, bool named) {
    if (c.inCharFmt != inCharFmt || !c.before.same() || (named && !sameName(c.chFmt, c.chFmtLength, prevChFmt)))
      return false;
    FontState& fromState = named ? gFntCurr : gFntPrev;
    if (c.fromMark != fromState.mark) {
      if (!sameWritten(c.from, fromState.font)) return false;
      if (memcmp(c.from.tag, fromState.font.tag, kTag) == 0) fromState.mark = c.fromMark;
    }
    return true;
  };
  auto noPrev = [] { return !FntPrev.tag[0] && !FntPrev.family[0]; };
  ChangeShape shape;
  FontChange* kept = nullptr;
  const long rd = IRead;
  // Most changes come again in the bytes of one kept: compared in place, the
  // shape theirs.
  if (!Done && ErrType == 0 && rd >= 0 && CommandLevel + 1 < kLevels && rd + 32 <= InBufLen) {
    for (FontChange& c : gFontChanges) {
      if (!c.used || !c.text.at(rd, c.length, &shape)) continue;
      const bool named = c.length > 0;
      if (!named && noPrev()) return false;
      if (!keptFor(c, named)) continue;
      kept = &c;
      break;
    }
  }
  if (!kept) {
    if (!changeShape(&shape)) return false;
    const bool named = shape.length > 0;
    if (!named && noPrev()) return false;
    for (FontChange& c : gFontChanges) {
      if (c.used && c.length == shape.length && sameShortName(c.name, shape.from, shape.length) && keptFor(c, named)) {
        kept = &c;
        break;
      }
    }
  }
  const bool named = shape.length > 0;
  if (kept) {
    const FontChange& c = *kept;
    c.out.put();
    if (named) {
      SetFntCurr(c.font, c.fontMark);
      if (c.chFmtAfterLength < 16)
        memcpy(prevChFmt, c.chFmtAfter, 16);
      else
        memcpy(prevChFmt, c.chFmtAfter, size_t(c.chFmtAfterLength) + 1);
    } else {
      FntCurrFromPrev();
      prevChFmt[0] = 0;
    }
    inCharFmt = c.inCharFmtAfter;
    SymbolFont = c.symbol, Dingbats = c.dingbats, Wingdings = c.wingdings;
    // As the change's statements leave it: its tag's name read, the change's
    // '>' next.
    TakeShortName(shape.from, shape.length);
    StartCommandPos = Bcount + shape.tag + 1;
    // The group's tables with no end handler: a walk passes over its '>' at once.
    installFont(CommandLevel);
    ProcEndFuncs[CommandLevel] = nullptr;
    IRead = shape.close;
    return true;
  }
  const FontState& fromState = named ? gFntCurr : gFntPrev;
  FontChange& c = gFontChanges[gFontChangeNext];
  c.used = false;
  c.length = shape.length;
  memcpy(c.name, InBuf + shape.from, size_t(shape.length));
  c.name[shape.length] = 0;
  if (named && !RetrieveFont(c.name)) return false;
  const long at = KeepStart();
  if (at < 0) return false;
  c.inCharFmt = inCharFmt;
  memcpy(&c.from, &fromState.font, sizeof c.from);
  c.fromMark = fromState.mark;
  c.before.take();
  CopyStr(c.chFmt, prevChFmt, kTag);
  c.chFmtLength = int(strlen(c.chFmt));
  c.text.take(shape, rd);
  gKeeping = &c;
  gKeepingAt = at;
  gKeepingEnd = Bcount + shape.close;
  return false;
}

// At a font change's end: the change noted is kept when it ended where it was
// seen to end, its bytes whole in the output buffer.
void keepFontChange() {
  FontChange* c = gKeeping;
  gKeeping = nullptr;
  if (!c || ErrType != 0 || Itell() != gKeepingEnd + 1 || !c->out.take(gKeepingAt)) return;
  memcpy(&c->font, &FntCurr, sizeof FntCurr);
  c->fontMark = gFntCurr.mark;
  CopyStr(c->chFmtAfter, prevChFmt, kTag);
  c->chFmtAfterLength = int(strlen(c->chFmtAfter));
  c->inCharFmtAfter = inCharFmt;
  c->symbol = SymbolFont, c->dingbats = Dingbats, c->wingdings = Wingdings;
  c->used = true;
  gFontChangeNext = (gFontChangeNext + 1) % (sizeof gFontChanges / sizeof gFontChanges[0]);
}

void writeFont();

}  // namespace

void PutTabDesc(const TabStopRec& t) {
  if (!t.type) return;
  int lead = static_cast<unsigned char>(t.leader[0]);
  PutBControl(TABFILL, lead == '\\' ? ' ' : lead);
  if (t.type <= TABJUST) {
    PutIControl(t.type, t.pos);
  } else if (t.decimal == 0 || t.decimal == '.') {
    PutIControl(TABDECIM, t.pos);
  } else if (t.decimal == ',') {
    PutIControl(TABCOMMA, t.pos);
  } else {
    PutBControl(TABCHAR, t.decimal);
    PutIControl(TABALIGN, t.pos);
  }
}

void PutOutTabs() {
  PgfRec& p = EditPgfCurr();
  if (p.anum.on && p.anum.atEnd) {
    int32_t edge = PagCurr.w[pWidth] - PagCurr.w[pRight] - PagCurr.w[pLeft] - p.rindent;
    int n = p.tabCount;
    bool there = n > 0 && p.tabs[n - 1].type && p.tabs[n - 1].pos == edge;
    // A format whose 40 stops are all taken keeps them; the number's stop is left out.
    if (!there && n < kTabStops) {
      TabStopRec& t = p.tabs[n];
      memset(&t, 0, sizeof t);
      t.pos = edge;
      t.leader[0] = ' ';
      t.type = TABRIGHT;
      p.tabCount = n + 1;
    }
  }
  PutBControl(TABCLR, 0);
  if (p.tabCount > 0) {
    PutBControl(TABDEF, 1);
    for (int i = 0; i < p.tabCount && i < kTabStops; ++i) PutTabDesc(p.tabs[i]);
    PutBControl(TABDEF, 0);
  }
}

void PutTab() {
  if (TabCount >= kTabStops) {
    PutOut(' ');
    return;
  }
  if (TabCount < PgfCurr.tabCount) {
    const TabStopRec& t = PgfCurr.tabs[TabCount++];
    // The earlier generation writes the stop in centred paragraphs too.
    if (PgfCurr.align != 2 || Earlier) PutTabDesc(t);
  } else if (Earlier) {
    PutOut(' ');  // a tab past the last stop
  }
}

void PutOutFont() {
  if (CanCopyKept()) {
    const uint64_t head = tagHead(FntCurr);
    for (const KeptFont& k : gKeptFonts) {
      if (!k.used || k.head != head || !sameWritten(k.font, FntCurr) || !k.before.same())
        continue;
      k.out.put();
      SymbolFont = k.symbol, Dingbats = k.dingbats, Wingdings = k.wingdings;
      return;
    }
  }
  KeptFont& k = gKeptFonts[gKeptFontNext];
  k.used = false;
  k.before.take();
  memcpy(&k.font, &FntCurr, sizeof FntCurr);
  k.head = tagHead(FntCurr);
  const long at = KeepStart();
  if (Earlier)
    EarlierPutOutFont();
  else
    writeFont();
  if (k.out.take(at)) {
    k.used = true;
    k.symbol = SymbolFont, k.dingbats = Dingbats, k.wingdings = Wingdings;
    gKeptFontNext = (gKeptFontNext + 1) % (sizeof gKeptFonts / sizeof gKeptFonts[0]);
  }
}

namespace {
void writeFont() {
  const FontRec& f = FntCurr;
  if (strcmp(f.family, "vd_Default_Font") != 0) {
    PutSControl(FONTNAME, f.family);
    SymbolFont = strstr(f.family, "Symbol") != nullptr;
    Dingbats = strstr(f.family, "ZapfDingbats") != nullptr;
    Wingdings = strstr(f.family, "Wingdings") != nullptr;
  }
  if (f.size != kNoSize) PutIControl(FONTSIZE, f.size < 1 ? 1000 : f.size);
  // A weight or angle that a character format leaves out counts as regular.
  if (f.weight != kNotGiven || f.angle != kNotGiven) {
    bool bold = f.weight != kNotGiven && f.weight != 0;
    bool slant = f.angle != kNotGiven && f.angle != 0;
    PutBControl(FONTATTR, (bold ? 2 : 0) | (slant ? 1 : 0));
  }
  if (f.position != kNotGiven) PutBControl(SUPERSUB, f.position);
  if (f.underline != kNotGiven && f.underline != 0)
    PutBControl(UNDERSCR, f.underline);
  else if (f.underline == 0)
    PutBControl(UNDERSCR, f.overline == 1 ? 4 : 0);
  else if (f.overline != kNotGiven)
    PutBControl(UNDERSCR, f.overline ? 4 : 0);
  if (f.strike != kNotGiven) PutBControl(STRIKOUT, f.strike ? 1 : 0);
  if (f.changeBar != kNotGiven) PutBControl(MARKINS, f.changeBar ? 1 : 0);
  if (strcmp(f.color, "vd_Color") != 0) {
    const char* tag = f.color[0] ? f.color : FntDefault.color;
    PutLControl(COLOR, long(frColorMap[RetrieveColor(tag)].vif | 0x04000000u));
  }
}
}  // namespace

namespace {
// The character format and the paragraph format found last: text names the same
// few again and again. Formats are only added at the end of their lists and keep
// their tags, so the one found first for a tag stays the first.
FontEl* gLastFont = nullptr;
PgfCatEl* gLastPgf = nullptr;
PgfCatEl* gOtherPgf = nullptr;  // the one found before it
PgfCatEl* gThirdPgf = nullptr;  // and the one before that
// The format found becomes the last one, the others moving down behind it.
PgfCatEl* foundPgf(PgfCatEl* e) {
  if (e != gLastPgf) {
    if (e != gOtherPgf) gThirdPgf = gOtherPgf;
    gOtherPgf = gLastPgf;
    gLastPgf = e;
  }
  return e;
}
}  // namespace

namespace {
void forgetEarlierChanges();
}  // namespace

void ForgetFormatLookups() {
  gLastFont = nullptr, gLastPgf = gOtherPgf = gThirdPgf = nullptr;
  // The changes kept name formats of the catalogs going.
  for (FontChange& c : gFontChanges) c.used = false;
  gKeeping = nullptr;
  forgetEarlierChanges();
}

FontEl* RetrieveFont(const char* tag) {
  if (!tag[0]) return nullptr;
  if (gLastFont && strcmp(gLastFont->font.tag, tag) == 0) return gLastFont;
  for (auto* f = static_cast<FontEl*>(_LListGetFirst(frFontsLL)); f;
       f = static_cast<FontEl*>(_LListGetNext(frFontsLL)))
    if (strcmp(f->font.tag, tag) == 0) return gLastFont = f;
  return nullptr;
}

FontEl* AddFontToList(const FontRec& font) {
  if (!frFontsLL) frFontsLL = _LList();
  if (FontEl* known = RetrieveFont(font.tag)) return known;
  if (inFntCat) {
    const FontState saved = gFntCurr;
    SetFntCurr(font);
    PutXSControl(CFMTDEF, font.tag);
    PutOutFont();
    PutXBControl(CFMTDEF, 0);
    RestoreFntCurr(saved);
  }
  auto* e = static_cast<CatFont*>(calloc(1, sizeof(CatFont)));
  if (!e) return nullptr;
  e->font = font;
  _LinkSetID(e, kIdFont);
  _LListInsertEnd(frFontsLL, e);
  return e;
}

void ApplyCatToFont(const FontRec& cat, FontRec& f) {
  memcpy(f.tag, cat.tag, kTag);
  if (cat.size != kNoSize) f.size = cat.size;
  auto given = [](uint8_t from, uint8_t& to) {
    if (from < kNotGiven) to = from;
  };
  // The eight switches after the size, in a row: each the format gives.
  static_assert(offsetof(FontRec, position) == offsetof(FontRec, underline) + 7, "eight switches in a row");
  uint8_t from[8], to[8];
  memcpy(from, &cat.underline, sizeof from);
  memcpy(to, &f.underline, sizeof to);
  for (size_t k = 0; k < sizeof to; k++)
    if (from[k] != kNotGiven) to[k] = from[k];
  memcpy(&f.underline, to, sizeof to);
  given(cat.var, f.var);
  given(cat.weight, f.weight), given(cat.angle, f.angle), given(cat.fcase, f.fcase);
  given(cat.platform, f.platform);
  // Whole fields in one fixed copy each: the bytes after a name's end are never read as text.
  if (cat.family[0]) memcpy(f.family, cat.family, kTag);
  if (cat.color[0]) memcpy(f.color, cat.color, kTag);
}

namespace {
// A change naming its format alone, its tag and its end whole in the buffer: the
// tag is taken as the group walk would take it, the font written as the end
// handler would, and the end left to the caller as one without a handler, which
// the group walks pass over without a call.
bool tagAloneInBuffer(unsigned level) {
  if (Done || ErrType != 0 || IRead < 0 || level + 1 >= kLevels) return false;
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  const long i = PastBlanks(b, IRead, limit);
  const long from = i + 7;
  if (from >= limit || memcmp(b + i, "<FTag `", 7) != 0) return false;
  const size_t run = NameRun(b + from, size_t(limit - from));
  const long end = from + long(run);
  if (run > size_t(kNameMax) || end + 1 >= limit || b[end] != '\'' || b[end + 1] != '>') return false;
  long close = end + 2;
  while (close < limit && IsBlank(b[close])) ++close;
  if (close >= limit || b[close] != '>') return false;
  TakeNameInBuffer(from, int(run));
  StartCommandPos = Bcount + i + 1;
  installFont(level);
  IRead = end + 1;
  CommandLevel = level + 1;
  fontTag();
  if (Done || ErrType != 0) return true;
  // The end handler, run as after the change's '>'; the '>' is left to the caller.
  IRead = close + 1;
  CommandLevel = level;
  ProcEndFuncs[level] = nullptr;
  const bool was = InEndHandler;
  InEndHandler = true;
  ProcEndFnt();
  InEndHandler = was;
  IRead = close;
  return true;
}

// The blocks of sixteen bytes in which two fonts differ, as bits from the first.
constexpr unsigned kFontBlocks = sizeof(FontRec) / 16;
static_assert(sizeof(FontRec) % 16 == 0 && kFontBlocks <= 32);
uint32_t differingBlocks(const FontRec& a, const FontRec& b) {
  uint32_t blocks = 0;
  for (unsigned i = 0; i < kFontBlocks; ++i)
    if (memcmp(reinterpret_cast<const char*>(&a) + 16 * i, reinterpret_cast<const char*>(&b) + 16 * i, 16) != 0)
      blocks |= uint32_t(1) << i;
  return blocks;
}
// A font that holds another's bytes but for the blocks named by bits made the
// same as it: those blocks copied alone.
[[gnu::always_inline]] inline void copyBlocks(FontRec& to, const FontRec& from, uint32_t blocks) {
  for (; blocks; blocks &= blocks - 1) {
    const unsigned at = 16 * unsigned(std::countr_zero(blocks));
    memcpy(reinterpret_cast<char*>(&to) + at, reinterpret_cast<const char*>(&from) + at, 16);
  }
}

// A font change of the earlier generation, `<Font <FTag `name'>>` whole in the
// buffer, follows from its name, the font it starts from (the current one for a
// name, which a catalog entry applied to it changes; for no name the one it
// goes back to) and the settings a font's records take, while no catalog is
// read or applied. What it leaves (both fonts, the name and statement place its
// statements leave, the tables an entry applied installs, the records written) is
// kept, to be taken again when the same name comes with the same states. A name
// whose entry is not applied sends the font back to the one it went back to,
// which is no state of these: such a change is not kept.
struct EarlierChange {
  bool used;
  int length;
  char name[17];
  int catalogs;
  FontRec from;
  // from's mark, and a second mark found to hold from's bytes: a font the
  // changes around it leave with marks of their own may come back with either.
  uint64_t fromMark, otherMark;
  ChangeText text;
  FontSettings before;
  // What it leaves, with their marks.
  FontRec font, prev;
  uint64_t fontMark, prevMark;
  uint32_t changed;    // for a name, the blocks in which font differs from from,
                       // which the font it starts from is
  char nameBuf[sizeof NameBuf];
  size_t nameLength;
  size_t nameBytes;    // of nameBuf up to its zero byte, that byte too
  long commandPos;     // where the last statement read started: the FTag's own
  bool commandAtTag;   // place when this is set
  // A catalog entry applied: the tables it installs a level below the tag's, and
  // where it goes back to (after the name).
  bool applied;
  const char* const* entryNames;
  const Proc* entryProcs;
  bool symbol, dingbats, wingdings;
  KeptBytes<kKeptFontMax> out;
};
EarlierChange gEarlierChanges[4];
unsigned gEarlierChangeNext = 0;
void forgetEarlierChanges() {
  for (EarlierChange& c : gEarlierChanges) c.used = false;
}

// The change at IRead taken again, or read the general way and kept: true.
// False, nothing read, for a change that cannot be kept.
bool earlierKeptChange() {
  const unsigned level = CommandLevel;
  if (level + 4 >= kLevels || !CanCopyKept() || !EarlierCatalogIdle()) return false;
  const int catalogs = EarlierCatalogSize();
  auto noPrev = [] { return !FntPrev.tag[0] && !FntPrev.family[0]; };
  // The font it starts from told by either mark of a change kept for it; else
  // by its bytes, and then the font takes the change's first mark, the change
  // the font's as its second.
  auto byMark = [](const EarlierChange& c, uint64_t mark) {
    return c.fromMark == mark || (mark && c.otherMark == mark);
  };
  ChangeShape shape;
  EarlierChange* found = nullptr;
  const long rd = IRead;
  // Most changes come again in the bytes of one kept: compared in place, the
  // shape theirs.
  if (!Done && ErrType == 0 && rd >= 0 && rd + 32 <= InBufLen) {
    for (EarlierChange& c : gEarlierChanges) {
      if (!c.used || !c.text.at(rd, c.length, &shape)) continue;
      const bool named = c.length > 0;
      if (!named && noPrev()) return false;
      if (c.catalogs == catalogs && c.before.same() && byMark(c, (named ? gFntCurr : gFntPrev).mark)) {
        found = &c;
        break;
      }
    }
  }
  if (!found && !changeShape(&shape)) return false;
  const bool named = shape.length > 0;
  if (!named && noPrev()) return false;
  FontState& fromState = named ? gFntCurr : gFntPrev;
  const FontRec& from = fromState.font;
  const long tagPos = Bcount + shape.tag + 1;
  const long nameEnd = Bcount + shape.from + shape.length + 1;  // after the closing quote
  auto keptFor = [&](const EarlierChange& c) {
    return c.used && c.length == shape.length && sameShortName(c.name, shape.from, shape.length) &&
           c.catalogs == catalogs && c.before.same();
  };
  const uint64_t mark = fromState.mark;
  for (EarlierChange* c = gEarlierChanges; !found && c != std::end(gEarlierChanges); ++c)
    if (keptFor(*c) && byMark(*c, mark)) found = c;
  for (EarlierChange* c = gEarlierChanges; !found && c != std::end(gEarlierChanges); ++c)
    if (keptFor(*c) && memcmp(&c->from, &from, sizeof from) == 0) {
      found = c;
      c->otherMark = mark;
      fromState.mark = c->fromMark;
    }
  if (found) {
    EarlierChange& c = *found;
    c.out.put();
    if (named) {
      SetFntPrev(c.prev, c.prevMark);
      copyBlocks(gFntCurr.font, c.font, c.changed);
      gFntCurr.mark = c.fontMark;
    } else {
      SetFntCurr(c.font, c.fontMark);
    }
    // The name as a name is read: its bytes and zero byte, in one block when short.
    if (c.nameBytes <= 16)
      memcpy(NameBuf, c.nameBuf, 16);
    else
      memcpy(NameBuf, c.nameBuf, c.nameBytes);
    gNameLength = c.nameLength;
    StartCommandPos = c.commandAtTag ? tagPos : c.commandPos;
    installFont(level);
    ProcEndFuncs[level] = nullptr;
    if (c.applied) {
      SetEarlierEntryReturn(nameEnd);
      CommandNames[level + 2] = c.entryNames;
      ProcFuncs[level + 2] = c.entryProcs;
      ProcEndFuncs[level + 2] = ProcEndFuncs[level + 3] = nullptr;
    }
    SymbolFont = c.symbol, Dingbats = c.dingbats, Wingdings = c.wingdings;
    IRead = shape.close;
    return true;
  }
  EarlierChange& c = gEarlierChanges[gEarlierChangeNext];
  c.used = false;
  c.length = shape.length;
  memcpy(c.name, InBuf + shape.from, size_t(shape.length));
  c.name[shape.length] = 0;
  c.catalogs = catalogs;
  memcpy(&c.from, &from, sizeof from);
  c.fromMark = fromState.mark;
  c.otherMark = 0;
  c.text.take(shape, rd);
  c.before.take();
  const long at = KeepStart();
  const long start = Bcount;
  TakeEarlierEntryOutcome();
  installFont(level);
  EarlierWalkFont();
  const int outcome = TakeEarlierEntryOutcome();
  // Kept when the change's statements left it before its '>' in the same buffer:
  // its end handler is run here, as after that '>', and the '>' left to the
  // caller as one without a handler.
  if (at < 0 || Done || ErrType != 0 || (named ? outcome != 1 : outcome == 2) || CommandLevel != level ||
      Bcount != start ||
      IRead != shape.close || ProcEndFuncs[level] != ProcEndFnt || CommandNames[level] != FntCommands ||
      ProcFuncs[level] != FntProcs)
    return true;
  IRead = shape.close + 1;
  ProcEndFuncs[level] = nullptr;
  const bool was = InEndHandler;
  InEndHandler = true;
  ProcEndFnt();
  InEndHandler = was;
  IRead = shape.close;
  if (Done || ErrType != 0 || CommandLevel != level || !c.out.take(at)) return true;
  memcpy(&c.font, &FntCurr, sizeof FntCurr);
  c.fontMark = gFntCurr.mark;
  c.changed = differingBlocks(c.font, c.from);
  memcpy(&c.prev, &FntPrev, sizeof FntPrev);
  c.prevMark = gFntPrev.mark;
  memcpy(c.nameBuf, NameBuf, sizeof NameBuf);
  c.nameLength = gNameLength;
  c.nameBytes = strnlen(c.nameBuf, sizeof c.nameBuf - 1) + 1;
  c.commandAtTag = StartCommandPos == tagPos;
  c.commandPos = StartCommandPos;
  c.applied = outcome == 1;
  c.entryNames = CommandNames[level + 2];
  c.entryProcs = ProcFuncs[level + 2];
  c.symbol = SymbolFont, c.dingbats = Dingbats, c.wingdings = Wingdings;
  c.used = true;
  gEarlierChangeNext = (gEarlierChangeNext + 1) % (sizeof gEarlierChanges / sizeof gEarlierChanges[0]);
  return true;
}
}  // namespace

namespace {
// The earlier generation starts no paragraph and calls no character format
// here, and finds a font's statements in tables of its own. Out of line, so
// that the later generation's way through ProcFnt stays as short.
[[gnu::noinline]] void earlierFnt() {
  if (earlierKeptChange()) return;
  if (CommandLevel + 1 < kLevels)
    installFont(CommandLevel);
  else
    Install(FntCommands, FntProcs, ProcEndFnt);
  EarlierWalkFont();
}
}  // namespace

void ProcFnt() {
  if (Earlier) return earlierFnt();
  if (!inPgfFnt && !inFntCat && !TextGoesOn() && !CheckParaStart()) return;
  if (takeKeptChange()) return;
  CloseCharFmt();
  // Most changes name their format alone.
  if (tagAloneInBuffer(CommandLevel)) return;
  Install(FntCommands, FntProcs, ProcEndFnt);
  QuotedStatementInBuffer("<FTag `", fontTag);
  static constexpr QuickName kFontNames[] = {quickName(FntCommands, "FTag")};
  WalkGroup(FntCommands, FntProcs, kFontNames);
}

void ProcPFnt() {
  Install(FntCommands, FntProcs, ProcEndPFnt);
  inPgfFnt = true;
  if (!inPgfCat) usePgfFnt = true;
}

namespace {
void ProcEndPFnt() {
  if (ParaNest <= 0 || ParaNest > kParaFonts) {
    if (Earlier) {
      // The earlier generation's paragraph fonts need no tag.
      EditPgfCurr().font = FntCurr;
    } else if (FntCurr.tag[0]) {
      FontEl* e = AddFontToList(FntCurr);
      EditPgfCurr().font = e ? e->font : FntCurr;
    }
  } else {
    FntPara[ParaNest] = FntCurr;
    FntParaMark[ParaNest] = gFntCurr.mark;
    EditPgfCurr().font = DummyFnt = FntCurr;
  }
  if (FntCurr.tag[0]) {
    FntPrevFromCurr();
  } else if (!FntPrev.tag[0] && !inTextLineText) {
    FntPrevFromCurr();
    CopyStr(EditFntPrev().tag, "NULL", kTag);
  }
  if (!inPgfCat) FntPrevFromCurr();
  inPgfFnt = false;
}
}  // namespace

namespace {
// Whether two tag fields of kTag bytes hold the same tag.
bool sameTag(const char* a, const char* b) { return strncmp(a, b, kTag) == 0; }
}  // namespace

PgfCatEl* GetPgfFromCat(const char* tag) {
  if (gLastPgf && sameTag(gLastPgf->pgf.tag, tag)) return gLastPgf;
  // Text takes turns among a few formats most often (a heading, its body, a note).
  for (PgfCatEl* e : {gOtherPgf, gThirdPgf})
    if (e && sameTag(e->pgf.tag, tag)) return foundPgf(e);
  for (auto* e = static_cast<PgfCatEl*>(_LListGetFirst(frParaCatLL)); e;
       e = static_cast<PgfCatEl*>(_LListGetNext(frParaCatLL)))
    if (sameTag(e->pgf.tag, tag)) return foundPgf(e);
  return nullptr;
}

namespace {

// Whether a format's tag is the name GetName left, told by its known length:
// the first eight bytes in one word, the end of a short name among them.
[[gnu::always_inline]] inline bool tagIsName(const PgfCatEl* e) {
  if (!e) return false;
  const size_t len = gNameLength;
  uint64_t tag, name;
  memcpy(&tag, e->pgf.tag, 8);
  memcpy(&name, NameBuf, 8);
  static_assert(std::endian::native == std::endian::little, "the first byte is the word's lowest");
  if (len < 7) {
    const uint64_t mask = (uint64_t(1) << (8 * (len + 1))) - 1;  // the name and its zero byte
    return ((tag ^ name) & mask) == 0;
  }
  return tag == name && memcmp(e->pgf.tag + 8, NameBuf + 8, len - 7) == 0;
}

// The format named by NameBuf; a repeat of one of the three last found is told
// without the catalog's walk or a string compare.
PgfCatEl* pgfNamed() {
  if (tagIsName(gLastPgf)) return gLastPgf;
  for (PgfCatEl* e : {gOtherPgf, gThirdPgf})
    if (tagIsName(e)) return foundPgf(e);
  return GetPgfFromCat(NameBuf);
}

}  // namespace

void AddToPgfCat(const PgfRec& p) {
  if (!frParaCatLL) frParaCatLL = _LList();
  if (!Earlier && (strcmp(p.tag, "Header") == 0 || strcmp(p.tag, "Footer") == 0)) {
    if (PgfCatEl* e = GetPgfFromCat(p.tag)) {
      e->pgf = p;
      e->mark = NewFontMark();
      return;
    }
  }
  auto* e = static_cast<PgfCatEl*>(calloc(1, sizeof(PgfCatEl)));
  if (!e) {
    ReportError(VD_ERR_MEMORY);
    return;
  }
  e->pgf = p;
  e->mark = NewFontMark();
  _LinkSetID(e, kIdPgfCat);
  _LListInsertEnd(frParaCatLL, e);
}

void ProcEndCPgf() {
  EditPgfCurr().tabCount = TabCount;
  AddToPgfCat(PgfCurr);
  inPgfCat = false;
  char tag[kTag];
  FixName(tag, PgfCurr.tag, kTag);
  PutSControl(FORMDEF, tag);
  inFormDef = true;
  PutOutFormat();
  inFormDef = false;
  PutBControl(FORMDEF, 0);
  if (!InCatalog && !flowScanning && paraComLevel) {
    PutFormatCall();
    UsingFormat = false;
    paraComLevel = 0;
  }
  TabCount = 0;
}

void ProcPgf() {
  Install(PgfCommands, PgfProcs, ProcEndPgf);
  paraComLevel = CommandLevel;
  UsingFormat = true;
  TabCount = 0;
  PgfCatEl* cat = GetPgfFromCat(PgfCurr.tag);
  if (cat)
    SetFntPrev(cat->pgf.font, cat->mark);
  else
    SetFntPrev(PgfCurr.font);
  FntCurrFromPrev();
}

void ProcEndPgf() { TabCount = 0; }

namespace {

// The bytes of a paragraph record up to the end of its stops in use, then the
// fields after the stops one by one.
size_t usedPart(const PgfRec& p) {
  const TabStopRec* end = p.tabs + std::clamp<int32_t>(p.tabCount, 0, kTabStops);
  return size_t(reinterpret_cast<const char*>(end) - reinterpret_cast<const char*>(&p));
}
bool sameRecord(const PgfRec& a, const PgfRec& b) {
  return a.cellAlign == b.cellAlign && a.placementStyle == b.placementStyle && memcmp(&a, &b, usedPart(a)) == 0;
}

}  // namespace

void CopyPgfRecord(PgfRec& to, const PgfRec& from) {
  memcpy(&to, &from, usedPart(from));
  to.cellAlign = from.cellAlign;
  to.placementStyle = from.placementStyle;
}

namespace {
// A quoted name shorter than sixteen bytes whole in the buffer with its closing
// quote (a paragraph's tag mostly is one): taken as GetName takes it (true);
// false, nothing changed, for any other. One block of the buffer tells it,
// without GetName's way for names of every kind.
[[gnu::always_inline]] inline bool shortQuotedNameInBuffer() {
  if (Done || IRead < 0) return false;
  const uint8_t* const b = InBuf;
  const long i = PastBlanks(b, IRead, ILimit);
  const long from = i + 1;
  if (from + 16 > ILimit || b[i] != '`') return false;
  const int n = int(NameRun(b + from, 16));
  if (n == 0 || n == 16 || b[from + n] != '\'') return false;
  TakeNameInBuffer(from, n);
  IRead = from + n + 1;
  return true;
}
}  // namespace

void ProcPName() {
  if (!shortQuotedNameInBuffer()) GetName();
  if (NameBuf[0]) {
    PgfCatEl* cat = InCatalog ? nullptr : pgfNamed();
    // A format found gives the record its whole tag below.
    if (!cat) CopyStr(EditPgfCurr().tag, NameBuf, kTag);
    if (InCatalog) return;
    UsingFormat = true;
    if (cat) {
      CopyPgfCurr(cat->pgf, cat->mark);
      // The fonts are the format's: they take its mark.
      SetFntBoth(PgfCurr.font, cat->mark);
      return;
    } else {
      for (unsigned l = CommandLevel + 1; l-- > 0;) {
        if (l < kLevels && ProcFuncs[l] == PgfProcs) {
          ProcEndFuncs[l] = ProcEndCPgf;
          break;
        }
      }
    }
  }
  SetFntBoth(PgfCurr.font);
}

void CloseCharFmt() {
  if (!inCharFmt) return;
  PutXBControl(CFMTCALL, 0);
  inCharFmt = false;
}

namespace {

// The settings a paragraph format's records take besides the format, and the
// switches the write leaves.
struct FormatSettings {
  int32_t page[kPagWords];
  int32_t columns, gap;
  bool formDef, frame, colDefined, colOpen;
  FontSettings font;
  void take() {
    memcpy(page, PagCurr.w, sizeof page);
    columns = TRcolCount, gap = TRcolGap;
    formDef = inFormDef, frame = inFrame, colDefined = mifr::colDefined, colOpen = colTextOpen;
    font.take();
  }
  // The switches alone, quick to compare; then the rest.
  bool sameSwitches() const {
    return columns == TRcolCount && gap == TRcolGap && formDef == inFormDef && frame == inFrame &&
           colDefined == mifr::colDefined && colOpen == colTextOpen;
  }
  bool sameRest() const { return font.same() && memcmp(page, PagCurr.w, sizeof page) == 0; }
};

struct KeptFormat {
  bool used;
  uint64_t head;  // the first bytes of the format's tag
  PgfRec pgf;
  uint64_t pgfMark;
  FormatSettings before;
  bool call;                                  // the bytes begin with the format's call
  bool colOpen, symbol, dingbats, wingdings;  // after the write
  KeptBytes<kKeptFormatMax> out;
};
KeptFormat gKeptFormats[4];
unsigned gKeptFormatNext = 0;

void writeFormat();
void putFormat(bool call);

}  // namespace

void PutOutFormat() { putFormat(false); }
void PutFormatCall() { putFormat(true); }

namespace {
// The format's records, after its call (FORMCALL and its tag) when call is set:
// the call goes with them into the bytes kept, as the tag is in the record compared.
void putFormat(bool call) {
  auto writeCall = [] {
    char tag[kTag];
    FixName(tag, PgfCurr.tag, kTag);
    PutSControl(FORMCALL, tag);
  };
  if (frScanSideHead) {
    if (call) writeCall();
    return;
  }
  // A side head's shift writes more than the records.
  const bool shifts = !inFormDef && !inFrame && sideheads;
  if (!shifts) {
    if (CanCopyKept()) {
      uint64_t head;
      memcpy(&head, PgfCurr.tag, sizeof head);
      for (const KeptFormat& k : gKeptFormats) {
        if (!k.used || k.head != head || k.call != call || !k.before.sameSwitches()) continue;
        // The record told by its mark; else compared, and it takes the kept mark when the same.
        if (k.pgfMark != gPgfCurr.mark) {
          if (!sameRecord(k.pgf, PgfCurr)) continue;
          gPgfCurr.mark = k.pgfMark;
        }
        if (!k.before.sameRest()) continue;
        k.out.put();
        colTextOpen = k.colOpen;
        SymbolFont = k.symbol, Dingbats = k.dingbats, Wingdings = k.wingdings;
        if (!inFrame && !inFormDef && PgfCurr.placement != 0 && PgfCurr.placement < 5) StoredPLines = 0;
        return;
      }
    }
    KeptFormat& k = gKeptFormats[gKeptFormatNext];
    k.used = false;
    k.before.take();
    memcpy(&k.pgf, &PgfCurr, sizeof PgfCurr);
    k.pgfMark = gPgfCurr.mark;
    memcpy(&k.head, PgfCurr.tag, sizeof k.head);
    k.call = call;
    const long at = KeepStart();
    if (call) writeCall();
    writeFormat();
    if (k.out.take(at)) {
      k.used = true;
      k.colOpen = colTextOpen;
      k.symbol = SymbolFont, k.dingbats = Dingbats, k.wingdings = Wingdings;
      gKeptFormatNext = (gKeptFormatNext + 1) % (sizeof gKeptFormats / sizeof gKeptFormats[0]);
    }
    return;
  }
  if (call) writeCall();
  writeFormat();
}
}  // namespace

namespace {
void writeFormat() {
  // The record is shifted and given a number's stop for this write alone, and
  // put back after it: its mark as well.
  const uint64_t mark = gPgfCurr.mark;
  PgfRec& p = EditPgfCurr();
  PutBControl(ALIGNTYP, p.align);
  // The earlier generation writes no column records with its formats.
  if (!inFormDef && !inFrame && !Earlier) {
    if (p.placementStyle == 5 || p.placementStyle == 6) {
      PutBControl(PCOLUMN, 1);
      PutIControl(PGUTTER, 0);
      if (TRcolCount >= 2 && colTextOpen) PutBControl(STRADCOL, TRcolCount);
    } else if (colDefined) {
      if (!colTextOpen && TRcolCount >= 2) {
        PutBControl(COLCONT, 1);
        colTextOpen = true;
      }
      PutBControl(PCOLUMN, TRcolCount);
      PutIControl(PGUTTER, TRcolGap);
    }
  }
  // Side heads: the paragraph is shifted for this write only.
  const int32_t mifL = p.lindent, mifF = p.findent, mifR = p.rindent, mifStyle = p.placementStyle;
  const int32_t mifTabCount = p.tabCount;
  TabStopRec mifTabs[kTabStops];
  memcpy(mifTabs, p.tabs, sizeof mifTabs);
  int32_t shHeight = 0;
  bool sideFrame = !inFormDef && !inFrame && sideheads && SideHeadShift(p, &shHeight);
  int32_t l = p.lindent, f = p.findent;
  // The earlier generation writes a zero indent as a one-byte record.
  auto indent = [](int code, int32_t v) {
    if (Earlier && v == 0)
      PutBControl(code, 0);
    else
      PutIControl(code, v);
  };
  if (l == f) {
    PutIControl(LBLKIND, f);
    indent(HANGIND, 0);
    indent(PARAIND, 0);
  } else if (l < f) {
    PutIControl(LBLKIND, l);
    indent(HANGIND, 0);
    indent(PARAIND, f);
  } else {
    PutIControl(LBLKIND, f);
    indent(HANGIND, l);
    indent(PARAIND, 0);
  }
  PutIControl(RBLKIND, p.rindent);
  PutOutTabs();
  const FontState saved = gFntCurr;
  SetFntCurr(p.font);
  PutOutFont();
  RestoreFntCurr(saved);
  PutIControl(NORMLSPC, p.font.size / 5 + p.leading);
  PutIControl(BEGBLSPC, p.spBefore);
  PutIControl(ENDBLSPC, p.spAfter);
  PutBControl(WIDOWLIM, p.blockSize);
  PutBControl(ORPHNLIM, p.blockSize);
  PutBControl(HYPHMODE, p.hyphenate);
  PutBControl(HYPHMAX, p.hyphenLines);
  PutBControl(PAGEPROP, p.withNext ? 4 : 3);
  if (!inFrame && !inFormDef && p.placement != 0 && p.placement < 5) {
    PutBControl(PAGBREAK, PageBreak[p.placement]);
    StoredPLines = 0;
  }
  p.lindent = mifL, p.findent = mifF, p.rindent = mifR, p.placementStyle = mifStyle;
  p.tabCount = mifTabCount;
  memcpy(p.tabs, mifTabs, sizeof mifTabs);
  gPgfCurr.mark = mark;
  if (sideFrame) SideHeadFrame(p, shHeight, mifL);
}
}  // namespace

void PutOutPageProps() {
  const int32_t* w = PagCurr.w;
  PutIControl(PAGEHIGH, w[pHeight]);
  PutIControl(PAGEWIDE, w[pWidth]);
  PutIControl(TMARGIN, w[pTop]);
  PutIControl(BMARGIN, w[pHeight] - w[pBottom]);
  PutIControl(LMARGIN, w[pLeft]);
  PutIControl(RMARGIN, w[pWidth] - w[pRight]);
  if (w[pInside]) {
    PutIControl(IN_MARG, w[pInside]);
    PutIControl(OUT_MARG, w[pWidth] - w[pOutside]);
  }
  if (Earlier) {
    PutBControl(PCOLUMN, w[pColumns]);
    PutIControl(PGUTTER, w[pGap]);
  }
}

void DefineStartFormats() {
  fontDefaults();
  SetFntCurr(FntDefault);
  FntPrevFromCurr();
  FntHolder = DummyFnt = FntDefault;
  memset(&PgfDefault, 0, sizeof PgfDefault);
  CopyStr(PgfDefault.tag, "Vd_Body", kTag);
  PgfDefault.align = 3;
  PgfDefault.blockSize = 1;
  PgfDefault.hyphenate = 1;
  PgfDefault.hyphenLines = 2;
  PgfDefault.cellAlign = 4;
  CopyStr(PgfDefault.numFont, "Times", kTag);
  PgfDefault.font = FntDefault;
  memset(&PagDefault, 0, sizeof PagDefault);
  const int32_t page[] = {8500, 11000, 1000, 1000, 1000, 500, 1, 250, 1, 0};
  memcpy(PagDefault.w, page, sizeof page);
  PagCurr = PagDefault;
  docWidth = docHeight = 0;
  marginsGiven = false;
  minRectWidth = 3000;
  minRectHeight = 5000;
  maxLMargin = maxTMargin = 3000;
  InCatalog = inPgfCat = inFormDef = UsingFormat = inFntCat = inPgfFnt = usePgfFnt = inCharFmt = false;
  paraComLevel = 0;
  prevChFmt[0] = 0;
  TabCount = 0;
  SymbolFont = Dingbats = Wingdings = false;
  gFntId = 0;
  gColorBlack = false;
  SetPgfCurr(PgfDefault);
  ProcEndCPgf();
  // The earlier generation defines the header and footer formats after 2.00 only.
  if (Earlier && FrameVer <= 200) {
    SetPgfCurr(PgfDefault);
    AddFontToList(FntDefault);
    return;
  }
  CopyStr(EditPgfCurr().tag, "Header", kTag);
  EditPgfCurr().align = 0;
  TabCount = 2;
  memset(EditPgfCurr().tabs, 0, sizeof PgfCurr.tabs);
  EditPgfCurr().tabs[0].pos = 3250;
  EditPgfCurr().tabs[0].type = TABCENTR;
  EditPgfCurr().tabs[1].pos = 6500;
  EditPgfCurr().tabs[1].type = TABRIGHT;
  PgfRec header = PgfCurr;
  ProcEndCPgf();
  SetPgfCurr(header);
  CopyStr(EditPgfCurr().tag, "Footer", kTag);
  TabCount = 2;
  ProcEndCPgf();
  SetPgfCurr(PgfDefault);
  AddFontToList(FntDefault);
}

}  // namespace mifr
