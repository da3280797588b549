// What the MIF reader does otherwise for the format's earlier generation (files
// before 5.00): the character catalog that is read again wherever a character
// format is applied, the font statements of that generation and their records,
// the bounding rectangle BRect beside ShapeRect, page orientation, and the
// object switches Inverted and Separation. The dispatcher asks EarlierLookup for
// the statements a table holds besides its own in that generation.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

bool BRectTaken = false, ShapeRectTaken = false;
uint8_t ObInverted = 0;
int ObSeparation = -1;

namespace {

// --- the character catalog ---------------------------------------------------------

inline constexpr int kCatFonts = 60;
inline constexpr int kCatCountMax = 59;  // the 60th and later land in the last entry, never found

struct CatFont {
  char tag[kTag];
  char family[kTag];
  long position;  // the contents of the entry's Font statement
};
CatFont gFntCat[kCatFonts];
int gFntCatsDefined = 0;
bool gInCatalog = false;

// Applying a catalog format: where the input goes back to when it is read.
bool gFTEntActive = false;
long gFTEntReturn = 0;
// What the last application of an entry came to: 0 none (not in the catalog, or
// none tried), 1 applied, 2 not read (the input could not go there).
int gFTEntOutcome = 0;

CatFont& catSlot() { return gFntCat[gFntCatsDefined]; }

void ProcCFTag() {
  GetName();
  CopyStr(catSlot().tag, NameBuf, kTag);
}
void ProcFFamilyE() {
  GetName();
  if (gInCatalog) {
    CopyStr(catSlot().family, NameBuf, kTag);
  } else if (NameBuf[0]) {
    CopyStr(EditFntCurr().family, NameBuf, kTag);
  }
}
void ProcEndCFnt() {
  if (gFntCatsDefined < kCatCountMax) ++gFntCatsDefined;
}
const char* const CFntCommandsE[] = {"FTag", "FFamily", nullptr};
const Proc CFntProcsE[] = {ProcCFTag, ProcFFamilyE};
void ProcCFnt() {
  CatFont& e = catSlot();
  memset(&e, 0, sizeof e);
  CopyStr(e.family, "Times", kTag);
  e.position = Itell();
  Install(CFntCommandsE, CFntProcsE, ProcEndCFnt);
}
void ProcEndFCat() {
  gInCatalog = false;
  inFntCat = false;
}
const char* const FCatCommandsE[] = {"Units", "Font", nullptr};
const Proc FCatProcsE[] = {GetUnits, ProcCFnt};

int findCat(const char* tag) {
  for (int i = 0; i < gFntCatsDefined; ++i)
    if (strcmp(gFntCat[i].tag, tag) == 0) return i;
  return -1;
}

// --- the earlier font statements ---------------------------------------------------

const char* const FVarListE[] = {"Regular", "Narrow", nullptr};
const char* const FPositionListE[] = {"FNormal", "FSubscript", "FSuperscript", nullptr};

void ProcFVarE() {
  int i = GetStName(FVarListE);
  EditFntCurr().var = uint8_t(i < 0 ? 0 : i);
}
void ProcFUnderlineE() { EditFntCurr().underline = uint8_t(GetYesNo()); }
void ProcFDoubleUnderline() { EditFntCurr().dblUnderline = uint8_t(GetYesNo()); }
void ProcFSupScript() { EditFntCurr().superscript = uint8_t(GetYesNo()); }
void ProcFSubScript() { EditFntCurr().subscript = uint8_t(GetYesNo()); }
void ProcFPositionE() {
  switch (GetStName(FPositionListE)) {
    case 0: EditFntCurr().superscript = EditFntCurr().subscript = 0; break;
    case 1: EditFntCurr().subscript = 1; break;
    case 2: EditFntCurr().superscript = 1; break;
    default: break;
  }
}
void ProcFSep() {
  int32_t v = GetInt();
  EditFntCurr().separation = uint8_t(v < 0 || v > 7 ? 0 : v);
}
void skipE() { SkipCommand(); }

Proc fntProc(const char* name) {
  for (int i = 0; FntCommands[i]; ++i)
    if (strcmp(FntCommands[i], name) == 0) return FntProcs[i];
  return skipE;
}

// The font statements of the earlier generation: those of the later one that
// it shares, its own, and in a catalog format read again (TFnt) without FTag.
constexpr const char* const FntCommandsE[] = {
    "FFamily", "FVar", "FWeight", "FAngle", "FPostScriptName", "FSize", "FUnderline", "FStrike", "FSupScript",
    "FSubScript", "FOverline", "FChangeBar", "FOutline", "FShadow", "FPairKern", "FPlain", "FBold", "FItalic",
    "FTag", "FSeparation", "FColor", "FDoubleUnderline", "FUnderlining", "FPosition", nullptr};
constexpr const char* const TFntCommandsE[] = {
    "FFamily", "FVar", "FWeight", "FAngle", "FPostScriptName", "FSize", "FUnderline", "FStrike", "FSupScript",
    "FSubScript", "FOverline", "FChangeBar", "FOutline", "FShadow", "FPairKern", "FPlain", "FBold", "FItalic",
    "FSeparation", "FColor", "FDoubleUnderline", "FUnderlining", "FPosition", "FPlatformName", nullptr};
constexpr size_t kFntE = sizeof FntCommandsE / sizeof FntCommandsE[0] - 1;
constexpr size_t kTFntE = sizeof TFntCommandsE / sizeof TFntCommandsE[0] - 1;
Proc gFntProcsE[kFntE];
Proc gTFntProcsE[kTFntE];

Proc ownFontProc(const char* name) {
  static const struct {
    const char* name;
    Proc proc;
  } kOwn[] = {{"FFamily", ProcFFamilyE},     {"FVar", ProcFVarE},
              {"FUnderline", ProcFUnderlineE}, {"FDoubleUnderline", ProcFDoubleUnderline},
              {"FSupScript", ProcFSupScript}, {"FSubScript", ProcFSubScript},
              {"FPosition", ProcFPositionE}, {"FSeparation", ProcFSep},
              {"FPostScriptName", skipE},    {"FPlatformName", skipE}};
  for (const auto& o : kOwn)
    if (strcmp(o.name, name) == 0) return o.proc;
  return fntProc(name);
}

void buildFontTables() {
  for (size_t i = 0; i < kFntE; ++i) gFntProcsE[i] = ownFontProc(FntCommandsE[i]);
  for (size_t i = 0; i < kTFntE; ++i) gTFntProcsE[i] = ownFontProc(TFntCommandsE[i]);
}

void ProcEndFTEnt() {
  // Back to the statement that named the format; the catalog's properties stay.
  gFTEntActive = false;
  if (Iseek(gFTEntReturn) != 0) return;
}

// What reading a catalog entry again did to a font: the entry's statements set
// fields of the current font from their values alone, so the same entry (known
// by where it lies in the file) read from the same font gives the same font.
// A few are kept, the oldest given up first.
struct FontEffect {
  long position = -1;
  FontRec before, after;
  char name[kNameMax + 2];  // the last name the entry's statements read
  long commandPos;
};
FontEffect gFontEffects[4];
unsigned gFontEffectNext = 0;

FontEffect* knownEffect(long position) {
  for (FontEffect& e : gFontEffects)
    if (e.position == position && memcmp(&e.before, &FntCurr, sizeof FntCurr) == 0) return &e;
  return nullptr;
}

// Applies a catalog format: the input moves to the entry's Font contents and the
// top loop reads them again into the current font, one level deeper; the end of
// that Font statement brings the input back.
bool ProcFTEnt(const char* tag) {
  gFTEntOutcome = 0;
  int i = findCat(tag);
  if (i < 0 || gFTEntActive || CommandLevel + 2 >= kLevels) return false;
  const long position = gFntCat[i].position;
  const unsigned level = CommandLevel;
  // Inside the catalog a family statement fills the catalog's slot instead of
  // the font: no effect is kept or taken there.
  const bool keep = !gInCatalog;
  if (FontEffect* e = keep ? knownEffect(position) : nullptr) {
    // The state the entry's reading and its end leave.
    gFTEntReturn = Itell();
    FntPrevFromCurr();
    SetFntCurr(e->after);
    // Install's tables at the entry's level (they name no object), its end done.
    CommandNames[level + 1] = TFntCommandsE;
    ProcFuncs[level + 1] = gTFntProcsE;
    ProcEndFuncs[level + 1] = ProcEndFuncs[level + 2] = nullptr;
    memcpy(NameBuf, e->name, sizeof NameBuf);
    StartCommandPos = e->commandPos;
    gFTEntOutcome = 1;
    return true;
  }
  const FontRec before = FntCurr;
  gFTEntReturn = Itell();
  FntPrevFromCurr();
  ++CommandLevel;
  Install(TFntCommandsE, gTFntProcsE, ProcEndFTEnt);
  gFTEntActive = true;
  if (Iseek(position) != 0) {
    gFTEntActive = false;
    --CommandLevel;
    gFTEntOutcome = 2;
    return false;
  }
  // The entry's statements and its end, as the top loop would take them, while
  // they lie in the buffer.
  static constexpr QuickName kEntryNames[] = {quickName(TFntCommandsE, "FTag"), quickName(TFntCommandsE, "FAngle"),
                                              quickName(TFntCommandsE, "FWeight"), quickName(TFntCommandsE, "FFamily")};
  WalkGroup(TFntCommandsE, gTFntProcsE, kEntryNames);
  EndInBuffer();
  // Read whole and back where it was named: the effect is kept.
  if (keep && !gFTEntActive && !Done && ErrType == 0 && CommandLevel == level) {
    FontEffect& e = gFontEffects[gFontEffectNext++ % std::size(gFontEffects)];
    e.position = position;
    e.before = before;
    e.after = FntCurr;
    memcpy(e.name, NameBuf, sizeof NameBuf);
    e.commandPos = StartCommandPos;
  }
  gFTEntOutcome = 1;
  return true;
}

// --- rectangles, orientation and object switches ----------------------------------

Proc gRectProc = nullptr;  // the table's own ShapeRect handler, for BRect

void dropRect() {
  GetThous();
  GetThous();
  GetThous();
  GetThous();
}

void ProcRectE(bool isBRect) {
  if (EarlierTakeRect(isBRect, gRectProc != ProcShapeRect) && gRectProc)
    gRectProc();
  else
    dropRect();
}
void ProcBRect() { ProcRectE(true); }
void ProcShapeRectE() { ProcRectE(false); }
void ProcInverted() { ObInverted = uint8_t(GetYesNo()); }
void ProcSep() {
  int32_t v = GetInt();
  ObSeparation = v < 0 || v > 7 ? 0 : int(v);
}

void ProcColTop() {
  if (GetYesNo()) EditPgfCurr().placement = 1;
}
void ProcTolerance() {
  int32_t v = GetInt();
  EditPgfCurr().hyphenLines = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

int indexIn(const char* const* names, const char* name) {
  for (int i = 0; names[i]; ++i)
    if (strcmp(names[i], name) == 0) return i;
  return -1;
}

// What the statement table of a level holds that the earlier generation's
// statements are recognised by: found once per table (the tables are fixed),
// not at every statement.
enum TableMark : unsigned {
  kMarkBRect = 1, kMarkPen = 2, kMarkPageAngle = 4, kMarkUpdater = 8, kMarkRulingTag = 16,
  kMarkCellLRuling = 32, kMarkTblHFFill = 64, kMarkNumPoints = 128,
};
struct TableMarks {
  int shape;  // the index of ShapeRect, -1 when the table has none
  unsigned marks;
};

TableMarks marksFound(const char* const* names) {
  static const struct {
    const char* name;
    TableMark mark;
  } kMarks[] = {{"BRect", kMarkBRect},           {"Pen", kMarkPen},
                {"PageAngle", kMarkPageAngle},   {"ImportObUpdater", kMarkUpdater},
                {"RulingTag", kMarkRulingTag},   {"CellLRuling", kMarkCellLRuling},
                {"TblHFFill", kMarkTblHFFill},   {"NumPoints", kMarkNumPoints}};
  TableMarks t{indexIn(names, "ShapeRect"), 0};
  for (const auto& m : kMarks)
    if (indexIn(names, m.name) >= 0) t.marks |= m.mark;
  return t;
}

const TableMarks& marksOf(const char* const* names) {
  // Statements mostly come in runs of one table.
  static const char* const* lastNames = nullptr;
  static const TableMarks* last = nullptr;
  if (names != lastNames || !last) {
    last = &PerTable<TableMarks>(names, marksFound);
    lastNames = names;
  }
  return *last;
}

}  // namespace

void ResetEarlier() {
  gFntCatsDefined = 0;
  gInCatalog = gFTEntActive = false;
  for (FontEffect& e : gFontEffects) e.position = -1;  // another input's places
  BRectTaken = ShapeRectTaken = false;
  ObInverted = 0;
  ObSeparation = -1;
  gRectProc = nullptr;
  if (!gFntProcsE[0]) buildFontTables();
}

bool EarlierTakeRect(bool isBRect, bool scan) {
  if (FrameVer < 400) {
    if (isBRect) BRectTaken = true;
    return isBRect;
  }
  bool& own = isBRect ? BRectTaken : ShapeRectTaken;
  bool& other = isBRect ? ShapeRectTaken : BRectTaken;
  if (scan) {
    if (other) {
      other = false;
      return false;
    }
    own = true;
    return true;
  }
  if (isBRect) {
    if (ShapeRectTaken) {
      ShapeRectTaken = false;
      return false;
    }
    BRectTaken = true;
    return true;
  }
  if (Angle != 0 && !BRectTaken) {
    ShapeRectTaken = true;
    return true;
  }
  BRectTaken = false;
  return false;
}

void EarlierObjectStart(const char* const* names) {
  if (names && marksOf(names).shape >= 0) {
    BRectTaken = ShapeRectTaken = false;
    // An object's colour switches hold for it alone.
    ObInverted = 0;
    ObSeparation = -1;
  }
}

bool EarlierCatalogIdle() { return !gInCatalog && !gFTEntActive; }
int EarlierCatalogSize() { return gFntCatsDefined; }
int TakeEarlierEntryOutcome() { return std::exchange(gFTEntOutcome, 0); }
void SetEarlierEntryReturn(long position) { gFTEntReturn = position; }

void EarlierWalkFont() {
  static constexpr QuickName kFontNames[] = {quickName(FntCommandsE, "FTag")};
  WalkGroup(FntCommandsE, gFntProcsE, kFontNames);
}

int EarlierChangedPlace(const char* const* names) {
  return names == FntCommands ? kEarlierEvery : marksOf(names).shape;
}

void EarlierLookup(const char* const* names, int* index, const Proc** procs) {
  static Proc one[1];
  if (names == FntCommands) {
    *index = CheckName(FntCommandsE);
    *procs = gFntProcsE;
    return;
  }
  auto use = [&](Proc p) {
    one[0] = p;
    *index = 0;
    *procs = one;
  };
  const char* n = NameBuf;
  if (*index >= 0) {
    // ShapeRect of an object or a scan: which of the two rectangles counts.
    if (strcmp(n, "ShapeRect") == 0 && *procs && (*procs)[*index]) {
      gRectProc = (*procs)[*index];
      if (!(marksOf(names).marks & kMarkBRect)) use(ProcShapeRectE);
    }
    return;
  }
  if (names == PgfCommands) {
    if (strcmp(n, "PgfColumnTop") == 0) return use(ProcColTop);
    if (strcmp(n, "PgfTolerance") == 0) return use(ProcTolerance);
    if (strcmp(n, "Font") == 0) return use(ProcPFnt);
    return;
  }
  const TableMarks& t = marksOf(names);
  const int shape = t.shape;
  if (shape >= 0) {
    const Proc own = *procs ? (*procs)[shape] : nullptr;
    if (strcmp(n, "BRect") == 0) {
      gRectProc = own;
      return use(ProcBRect);
    }
    if (strcmp(n, "Inverted") == 0) return use(ProcInverted);
    if (strcmp(n, "Separation") == 0) return use(ProcSep);
  } else if (t.marks & kMarkPen) {
    if (strcmp(n, "Inverted") == 0) return use(ProcInverted);
    if (strcmp(n, "Separation") == 0) return use(ProcSep);
  }
  if ((t.marks & kMarkPageAngle) && strcmp(n, "PageOrientation") == 0) return use(ProcPOrient);
  if ((t.marks & kMarkUpdater) && strcmp(n, "ImportObEditor") == 0) return use(ProcIEditor);
  if ((t.marks & kMarkRulingTag) && strcmp(n, "RulingSeparation") == 0) return use(ProcRSep);
  if ((t.marks & kMarkCellLRuling) && strcmp(n, "CellSeparation") == 0) return use(ProcCellSep);
  if (t.marks & kMarkTblHFFill) {
    if (strcmp(n, "TblHFSeparation") == 0) return use(ProcHFSep);
    if (strcmp(n, "TblBodySeparation") == 0) return use(ProcBodySep);
    if (strcmp(n, "TblXSeparation") == 0) return use(ProcXSep);
  }
  if ((t.marks & kMarkNumPoints) && strcmp(n, "Angle") == 0) return use(ProcAngle);
}

// A text rectangle in a frame: clipped to a cropped frame's box, its filled
// background, and a text object whose pen is the text's colour number.
void EarlierTextRectInFrame() {
  if (frCropped) {
    int32_t right = std::min(Left + Wide, cropRight), bottom = std::min(Top + High, cropBottom);
    Left = std::max(Left, cropLeft);
    Top = std::max(Top, cropTop);
    Wide = std::max<int32_t>(right - Left, 0);
    High = std::max<int32_t>(bottom - Top, 0);
  }
  if (FillHasPattern()) WriteRectObject();
  PutBControl(CALLOUT, 3);
  IfrWriteGrPoint(Left, Top);
  PutIControl(PAGEWIDE, Wide);
  FrameCurr.pen = FntCurr.separation == 1 ? 1 : ObSeparation < 0 ? 0 : ObSeparation;
  WriteLineAttr(2);
  WriteFillAttr();
  PutBControl(PCOLUMN, 1);
  PutIControl(TMARGIN, 0);
  PutIControl(BMARGIN, High);
  PutIControl(LMARGIN, 0);
  PutIControl(RMARGIN, Wide);
  PutIControl(PAGEHIGH, High);
  PutBControl(CALLOUT, 2);
}

uint32_t EarlierObjectColor(bool none, uint32_t kind) {
  static const uint32_t kColorList[8] = {0x0, 0xF, 0x4, 0x2, 0x1, 0x3, 0x5, 0xE};
  if (ObSeparation >= 0) {
    // Black and white change places in an inverted object.
    int sep = ObInverted && ObSeparation < 2 ? ObSeparation ^ 1 : ObSeparation;
    return 0x40000000u | kind | kColorList[sep];
  }
  return 0x80000000u | kind | (none != (ObInverted != 0) ? 0xFFFFFFu : 0);
}

void EarlierFontCatalog() {
  Install(FCatCommandsE, FCatProcsE, ProcEndFCat);
  gInCatalog = true;
  inFntCat = true;
}

void EarlierFTag() {
  GetName();
  if (NameBuf[0]) {
    char tag[kTag];
    CopyName(tag);
    CopyName(EditFntCurr().tag);
    if (ProcFTEnt(tag)) return;
    FntCurrFromPrev();
    return;
  }
  if (FntPrev.tag[0] || FntPrev.family[0]) FntCurrFromPrev();
}

bool EarlierApplyCatFont(const char* tag) {
  unsigned level = CommandLevel;
  if (!ProcFTEnt(tag)) return false;
  // The catalog entry is read here and now; its end brings the input back.
  while (gFTEntActive && !Done && ErrType == 0) FrameProcessor();
  gFTEntActive = false;
  CommandLevel = level;
  return true;
}

const char* GetFntCatFam(const char* tag) {
  int i = findCat(tag);
  return i < 0 ? nullptr : gFntCat[i].family;
}

void EarlierPutOutFont() {
  const FontRec& f = FntCurr;
  PutSControl(FONTNAME, f.family);
  SymbolFont = strstr(f.family, "Symbol") != nullptr;
  Dingbats = strstr(f.family, "ZapfDingbats") != nullptr;
  Wingdings = strstr(f.family, "Wingdings") != nullptr;
  PutIControl(FONTSIZE, f.size <= 0 ? 1000 : f.size);
  PutBControl(FONTATTR, (f.weight ? 2 : 0) | (f.angle ? 1 : 0));
  PutBControl(SUPERSUB, f.superscript ? 2 : f.subscript ? 3 : 0);
  PutBControl(UNDERSCR, f.dblUnderline ? 2 : f.underline ? f.underline : f.overline ? 4 : 0);
  PutBControl(STRIKOUT, f.strike ? 1 : 0);
  PutBControl(MARKINS, f.changeBar ? 1 : 0);
}

}  // namespace mifr
