// The MIF reader's pages and text flows. The main pass records every page (in
// the page work file), every text rectangle and every flow segment (a stretch
// of a text flow that fills one rectangle); when the input is exhausted the
// body-page pass converts page after page, each text rectangle bringing the
// paragraphs of its segment, so that the text reaches the stream in page order.
// With module option 2 the master pages follow the body pages.
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <unistd.h>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

VdLList* frPagesLL = nullptr;
VdLList* frTRectLL = nullptr;
VdLList* frBpFlowRectLL = nullptr;
VdLList* frMpFlowRectLL = nullptr;
PageRec tempPage;
bool pageDefining, marginsPending, textRectScan, flowScanning, mastersDone;
bool flowCut;
bool sideMarginsSet;
bool inBpRect, colTextOpen, colDefined, bodyColsInForce;
int32_t topCand, botCand;
int PagesProcessed = 0;
int curPageType = 0;
int moduleOption = 0;
FlowEl* curFlow = nullptr;
DataFile pgFile;
int32_t sideheads, shPlace, shWidth, shGap;
int inHdr = 0, inFtr = 0;
bool screenObjs = false;
bool startingHOF = false;


namespace {

const char* const kPageTypeNames[] = {"BodyPage", "LeftMasterPage", "RightMasterPage", "OtherMasterPage",
                                  "ReferencePage", "HiddenPage"};
char gPageTypeNames[kPageTypes][kTag];
int gPageTypeCount = 6;
char gBackgrounds[kPageTypes][kTag];
int gBackgroundCount = 1;
char gPageTags[kPageTypes][kTag];
int gPageTagCount = 1;
long gPagePos = 0;
int gPageTagNumber = 0;
bool gPageHasFrame = false;
int gOrientation = 0;

// The text rectangle being scanned.
TRectEl gTRect;
long gParaPos = 0;
bool gParaHasText = false;   // the Para being scanned holds text so far          // the '<' of the Para being scanned; 0 once a segment took it
FlowEl* gOpenSeg = nullptr;  // the segment being scanned
bool gOpenSegMaster = false;
int32_t gFlowSideheads, gFlowShPlace, gFlowShWidth, gFlowShGap;
// Footnote being scanned, and the notes work file.
FNoteEl gNote;
FNoteData gNoteData;
DataFile gNtFile;
FNoteData gLastNote;          // the record written last, and its offset
long gLastNoteOffset = -1;
IdIndex<FNoteEl> gNoteIndex;
IdIndex<TRectEl> gRectIndex;
IdIndex<FlowEl> gBodySegIndex, gMasterSegIndex;
PageEl* gLastBodyPage = nullptr;  // the body page converted last

// Body pass.
struct RectLevel {
  bool textRect;
  long textPos;
  FlowEl* flow;
  bool inSegment, colText;
  int32_t cols, gap, bal;
  int32_t pen;  // the frame's own pen, put back at the segment's end
};
RectLevel gRectNest[kRectNest];
int gRectDepth = 0;
bool gAnumsReady = false;
bool gInMasters = false;
int gMasterIndex = 0;       // page-list position of the master page being read
int gMasterVisit = 0;
bool gPageFrameOpen = false;
int gVisited[4096 / 8];

bool visited(int n) { return n >= 0 && n < 4096 && (gVisited[n / 32] >> (n % 32) & 1); }
void markVisited(int n) {
  if (n >= 0 && n < 4096) gVisited[n / 32] |= 1 << (n % 32);
}

void skipIt() { SkipCommand(); }

// Headers and footers: the text rectangles in the top and bottom zones of a
// master page become a header or footer definition when a body page first
// needs them. An entry per master page used, in the order first needed.
constexpr int kHofEntries = 24;  // the earlier generation's; the later one fills 19
int hofLimit() { return Earlier ? kHofEntries : 19; }
struct HofEntry {
  PageEl* page;
  bool hdrDone, ftrDone;
  // The temporary files that keep the definitions for pages that come back to
  // this master page; empty when not kept.
  char hdrFile[kVdPathMax], ftrFile[kVdPathMax];
};
HofEntry gHof[kHofEntries];
int gHofCount = 0;
int gHofTagID = 0;
bool defRtHdrDefined, defRtFtrDefined, defRtDone, defLtHdrDefined, defLtFtrDefined, defLtDone;
PageEl* gHofResume = nullptr;  // the body page whose pass waits for a definition
// The master page being read: its derived margins and size, for the zone check.
int32_t gHofTop, gHofBottom, gHofWidth, gHofHeight;
// What a definition changes and gives back at its end.
int32_t gHofLeft, gHofRight, gHofCols, gHofGap, gHofBal;
bool gHofColText;
FILE* gHofFile = nullptr;      // the definition being made, when kept
char* gHofFileName = nullptr;  // its name in the entry
bool hofHasPara = false;
// The definitions last written to the target.
char curHdr[kVdPathMax], curFtr[kVdPathMax];

// --- main pass: pages ---------------------------------------------------------------

void ProcPType() {
  GetName();
  int i = 0;
  for (; i < gPageTypeCount; ++i)
    if (strcmp(gPageTypeNames[i], NameBuf) == 0) break;
  if (i == gPageTypeCount) {
    if (gPageTypeCount >= kPageTypes) {
      fputs("Calloc returned null in ProcPType.\n", stderr);
      ReportError(VD_ERR_OVERFLOW);
      return;
    }
    CopyStr(gPageTypeNames[gPageTypeCount++], NameBuf, kTag);
  }
  tempPage.type = i;
  curPageType = i;
  gPageTagNumber = 0;
}
void ProcPNum() {
  GetName();
  tempPage.number = int32_t(strtol(NameBuf, nullptr, 10));
}
void ProcPSize() {
  tempPage.width = GetThous();
  tempPage.height = GetThous();
}
void ProcPAngle() {
  int32_t a = GetInt();
  int32_t PW = tempPage.width, PH = tempPage.height;
  bool portrait = (a == 0 || a == 180) && ((docWidth && docWidth < docHeight) || (!docWidth && PW && PW < PH));
  gOrientation = portrait ? 0 : 1;
  minRectWidth = portrait ? 3000 : 5000;
  minRectHeight = portrait ? 5000 : 4000;
  maxLMargin = maxTMargin = 3000;
}
}  // namespace

void ProcPOrient() {
  static const char* const kOrientations[] = {"Portrait", "Landscape", nullptr};
  int i = GetStName(kOrientations);
  if (i >= 0) gOrientation = i;
  bool portrait = gOrientation == 0;
  minRectWidth = portrait ? 3000 : 5000;
  minRectHeight = portrait ? 5000 : 4000;
  maxLMargin = maxTMargin = 3000;
}

namespace {

void ProcPTag() {
  GetName();
  int i = 0;
  for (; i < gBackgroundCount; ++i)
    if (strcmp(gBackgrounds[i], NameBuf) == 0) break;
  if (i == gBackgroundCount && gBackgroundCount < kPageTypes) CopyStr(gBackgrounds[gBackgroundCount++], NameBuf, kTag);
  CopyStr(tempPage.tag, NameBuf, kTag);
  int t = 1;
  for (; t < gPageTagCount; ++t)
    if (strcmp(gPageTags[t], NameBuf) == 0) break;
  if (t == gPageTagCount) {
    if (gPageTagCount >= kPageTypes) {
      fputs("Calloc returned NULL in ProcPTag.\n", stderr);
      ReportError(VD_ERR_OVERFLOW);
      return;
    }
    CopyStr(gPageTags[gPageTagCount++], NameBuf, kTag);
  }
  gPageTagNumber = t;
}
void ProcPBackground() {
  GetName();
  for (int i = 0; i < gBackgroundCount; ++i)
    if (strcmp(gBackgrounds[i], NameBuf) == 0) CopyStr(tempPage.background, NameBuf, kTag);
}

void ScanPFrame() {
  gPageHasFrame = true;
  if (!pageDefining) return SkipCommand();
  if (tempPage.frames < 255) ++tempPage.frames;
  ScanFrameObj();
  --tempPage.objects;  // counted as a frame
}

int32_t margin(int32_t cand, bool body) {
  if (cand == 0) return 500;
  if (body) return cand < 51 ? cand : cand < 751 ? cand - 50 : cand < 1501 ? cand - 100 : cand - 200;
  return cand < 501 ? 550 : cand < 751 ? 800 : cand + 50;
}

void ProcEndPage() {
  bool body = tempPage.type == 0;
  tempPage.tagNumber = gPageTagNumber;
  tempPage.orientation = gOrientation;
  tempPage.top = margin(topCand, body);
  tempPage.bottom = margin(botCand, body);
  tempPage.contents = int32_t(gPagePos);
  long offset = DataAppend(pgFile, &tempPage, sizeof tempPage, "Error trying to create PAGE data file.\n");
  if (offset < 0) return;
  auto* e = static_cast<PageEl*>(calloc(1, sizeof(PageEl)));
  if (e) {
    e->offset = offset;
    e->type = tempPage.type;
    e->left = tempPage.left;
    e->right = tempPage.right;
    _LinkSetID(e, kIdPage);
    _LListInsertEnd(frPagesLL, e);
  } else {
    ReportError(VD_ERR_MEMORY);
  }
  pageDefining = gPageHasFrame = marginsPending = false;
}

const char* const TRectSCommands[] = {"ID", "TRNext", "ShapeRect", "TRNumColumns", "TRColumnGap",
                                      "TRColumnBalance", nullptr};
void ScanTRID() { gTRect.id = GetInt(); }
void ScanTRNext() { gTRect.chain = GetInt() ? 1 : 3; }
void ScanTRShape() {
  bool measured = marginsPending && textRectScan;
  ProcShapeRect();
  gTRect.left = Left, gTRect.top = Top, gTRect.wide = Wide, gTRect.high = High;
  if (measured && pageDefining && gTRect.id) {
    int side = HofZoneOf(Top, Saturate(int64_t(Top) + High));
    if (side >= 0) HofZoneFile(side, 3, gTRect.id);
  }
}
void ScanTRCols() { gTRect.columns = GetInt(); }
void ScanTRGap() { gTRect.gap = GetThous(); }
void ScanTRBal() { gTRect.balance = GetYesNo(); }
const Proc TRectSProcs[] = {ScanTRID, ScanTRNext, ScanTRShape, ScanTRCols, ScanTRGap, ScanTRBal};

void ScanEndTRect() {
  textRectScan = false;
  if (ListedAt<TRectEl>(frTRectLL, gTRect.position)) return;
  if (gTRect.id != 0) {
    auto* e = static_cast<TRectEl*>(malloc(sizeof(TRectEl)));
    if (!e) return;
    *e = gTRect;
    _LinkSetID(e, kIdTRect);
    _LListInsertEnd(frTRectLL, e);
    gRectIndex.add(e->id, e);
    if (pageDefining && !inFrame) {
      int slot = 0;
      while (slot < kPageRects - 1 && tempPage.rects[slot]) ++slot;
      tempPage.rects[slot] = gTRect.id;
    }
  }
  if (curPageType == 0) marginsPending = false;
}

const char* const PageCommands[] = {"PageType", "PageNum", "PageSize", "PageAngle", "Frame", "TextRect", "Arc",
                                    "Ellipse", "Polygon", "PolyLine", "Rectangle", "RoundRect", "TextLine",
                                    "ImportObject", "PageTag", "Units", "PageBackground", nullptr};
const Proc PageProcs[] = {ProcPType, ProcPNum, ProcPSize, ProcPAngle, ScanPFrame, ScanTRect, ScanGraphObj,
                          ScanGraphObj, ScanPolygon, ScanPolyLine, ScanGraphObj, ScanGraphObj, ScanPTLine,
                          ScanGraphObj, ProcPTag, GetUnits, ProcPBackground};
static_assert(sizeof PageProcs / sizeof PageProcs[0] == sizeof PageCommands / sizeof PageCommands[0] - 1);

// --- main pass: flows ---------------------------------------------------------------

TRectEl* findRect(int32_t id) { return gRectIndex.find(id); }

// A segment is kept when its span holds text (or is too long to look at).
void closeSegment() {
  FlowEl* s = gOpenSeg;
  gOpenSeg = nullptr;
  if (!s) return;
  // A short span is kept only when it holds text, a frame or a table (the scan
  // marked them on the way, so the span is not read again).
  long span = s->end - s->start;
  bool keep = !(span > 0 && span < 5000) || s->hasText || s->frames || s->tables;
  VdLList*& list = gOpenSegMaster ? frMpFlowRectLL : frBpFlowRectLL;
  if (!keep) {
    free(s);
    return;
  }
  if (!list) list = _LList();
  _LListInsertEnd(list, s);
  (gOpenSegMaster ? gMasterSegIndex : gBodySegIndex).add(s->rect, s);
}

// A source cut inside a text flow leaves its last segment open: it is kept up
// to the last paragraph that closed before the cut, as a whole flow's would be.
void closeCutSegment() {
  if (!gOpenSeg) return;
  if (gOpenSeg->end <= gOpenSeg->start) {
    free(gOpenSeg);  // no paragraph of it closed
    gOpenSeg = nullptr;
    return;
  }
  closeSegment();
}

void ScanPTRect() {
  int32_t n = GetInt();
  if (gOpenSeg) {
    if (!gOpenSeg->end) gOpenSeg->end = gParaPos;
    if (n == gOpenSeg->rect || gParaPos == 0) return;
    closeSegment();
  }
  TRectEl* r = findRect(n);
  if (!r || gParaPos == 0) return;
  bool master = r->pageType >= 1 && r->pageType <= 3;
  if (r->pageType != 0 && !master) return;
  if (master) {
    for (auto* s = static_cast<FlowEl*>(_LListGetFirst(frMpFlowRectLL)); s;
         s = static_cast<FlowEl*>(_LListGetNext(frMpFlowRectLL)))
      if (s->start == gParaPos) {
        s->columns = r->columns, s->gap = r->gap, s->balance = r->balance;
        return;
      }
  }
  auto* s = static_cast<FlowEl*>(calloc(1, sizeof(FlowEl)));
  if (!s) return;
  _LinkSetID(s, master ? kIdMpFlow : kIdBpFlow);
  s->rect = n;
  s->start = gParaPos;
  s->sideheads = gFlowSideheads, s->shPlace = gFlowShPlace, s->shWidth = gFlowShWidth, s->shGap = gFlowShGap;
  s->columns = r->columns, s->gap = r->gap, s->balance = r->balance;
  s->hasText = gParaHasText;
  gOpenSeg = s;
  gOpenSegMaster = master;
  gParaPos = 0;
}

void countFrame() {
  GetInt();
  if (gOpenSeg) ++gOpenSeg->frames;
}
void countTable() {
  SkipCommand();
  if (gOpenSeg) ++gOpenSeg->tables;
}
void ScanFnt() { Install(FntCommands, FntProcs, nullptr); }

void noteText() {
  gParaHasText = true;
  if (gOpenSeg) gOpenSeg->hasText = 1;
}
void markText() {
  noteText();
  SkipCommand();
}
constexpr const char* SLineCommands[] = {"TextRectID", "ATbl", "AFrame", "String", "Char", "Variable", nullptr};
const Proc SLineProcs[] = {ScanPTRect, countTable, countFrame, markText, markText, markText};
constexpr QuickName kLineNames[] = {quickName(SLineCommands, "String"), quickName(SLineCommands, "Font"),
                                    quickName(SLineCommands, "Char"), quickName(SLineCommands, "AFrame"),
                                    quickName(SLineCommands, "ATbl")};
void ScanPLine() {
  static_assert(NamesNoObject(SLineCommands));
  InstallNoObject(SLineCommands, SLineProcs, nullptr);
  // Most lines hold only text and font changes: read over at once.
  if (const int text = SkipGroupInBuffer(SLineCommands, SLineProcs, markText, kLineNames); text >= 0) {
    if (text) noteText();
    return;
  }
  WalkGroup(SLineCommands, SLineProcs, kLineNames);
}

constexpr const char* SParaCommands[] = {"ParaLine", "Pgf", "PgfTag", "Units", "ATbl", "AFrame", "TextRectID",
                                         nullptr};
const Proc SParaProcs[] = {ScanPLine, ProcPgf, ProcPName, GetUnits, countTable, countFrame, ScanPTRect};
constexpr QuickName kParaNames[] = {quickName(SParaCommands, "ParaLine"), quickName(SParaCommands, "PgfTag")};
void ScanEndPara() {
  if (gOpenSeg) gOpenSeg->end = Itell();
}

// The end of a number statement's rest from InBuf[i] as GetInt and the end of
// its statement read it, when it holds no more than blanks and a few digits:
// the position of its '>', else -1.
long numberEnd(long i) {
  const uint8_t* b = InBuf;
  const long limit = ILimit;
  while (i < limit && IsBlank(b[i])) ++i;
  const long digits = i;
  while (i < limit && b[i] >= '0' && b[i] <= '9') ++i;
  if (i == digits || i - digits > 9) return -1;
  while (i < limit && IsBlank(b[i])) ++i;
  return i < limit && b[i] == '>' ? i : -1;
}

// The end of a PgfTag's rest from InBuf[i] when it holds one quoted name that
// GetName reads whole up to its closing quote (no escape, tab, line end or
// '>' in it) and then only blanks: the position of the statement's '>', else -1;
// the name's bytes from *from, *length of them.
long tagEnd(long i, long* from, int* length) {
  const uint8_t* b = InBuf;
  const long limit = ILimit;
  while (i < limit && IsBlank(b[i])) ++i;
  if (i >= limit || b[i] != '`') return -1;
  *from = i + 1;
  i = i + 1 + long(StopAt<'\'', '\\', '\t', '\r', '\n', '>'>(b + i + 1, size_t(limit - i - 1)));
  if (i >= limit || b[i] != '\'') return -1;
  *length = int(std::min<long>(i - *from, INT32_MAX));
  ++i;
  while (i < limit && IsBlank(b[i])) ++i;
  return i < limit && b[i] == '>' ? i : -1;
}

// The bytes of a character's name that its statement's walk passes over alike.
constexpr auto kCharNameBytes = [] {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[size_t(c)] = t[size_t(c + 'a' - 'A')] = true;
  return t;
}();

// Statement starts as the eight bytes a word holds (low byte first): "<PgfTag "
// and "<Font <F" (a font change, " <FTag `" from its blank on).
constexpr uint64_t kPgfTagWord = wordOf("<PgfTag "), kFontTagWord = wordOf("<Font <F"), kFTagWord = wordOf(" <FTag `");

// The bytes from a string's '>' on that ended its line, started the next one
// and a string in it, the last time the lines' loop read them one by one
// ("'>\n  <ParaLine <String `" from the '>' of the line's end): only blanks,
// a line's end and its next line's start, read alike wherever they stand after
// a string, so that bytes found the same are taken in one step. lineAt: the
// place of the last line's '<' in them; length 0, none kept.
struct LineTurn {
  int length = 0, lineAt = 0;
  uint8_t bytes[32];
};
LineTurn gLineTurn;

// The turn kept from the n bytes at p (at most 32), the last line's '<' at line.
void keepTurn(const uint8_t* p, long n, long line) {
  gLineTurn.length = int(n);
  gLineTurn.lineAt = int(line);
  memcpy(gLineTurn.bytes, p, size_t(n));
}

// What most often parts two strings of a line but a blank: the font put back
// to the paragraph's, " <Font <FTag `'>> <String `" (27 bytes, then padding).
constexpr char kFontBack[] = " <Font <FTag `'>> <String `";
constexpr int kFontBackLength = 27;
static_assert(std::char_traits<char>::length(kFontBack) == kFontBackLength);

// Whether the bytes at p (kFontBackLength readable) begin with kFontBack.
[[gnu::always_inline]] inline bool fontBackAt(const uint8_t* p) { return memcmp(p, kFontBack, kFontBackLength) == 0; }

// Where readLines stopped: at, inside a line (inLine: at a statement it leaves
// to its caller, or a line's end near the buffer's) or after the lines, on the
// place past a line's '>'. text: text met (and before, given); lineAt: the '<'
// of the last line it started on its own (-1 none) and textAtLine, text met
// before that line.
struct LinesRead {
  long at, lineAt;
  bool text, textAtLine, inLine;
};

// A paragraph's lines read on from b[i], inside one, while they hold what most
// lines hold: strings (each closed at once, no bracket or line end in it),
// font changes by tag and characters by name, none a statement the scan acts
// on but for the text; a line that follows at once is read on. The stops are
// '<' and '>', escapes, and the control bytes 8 to 15 (the line ends among
// them, the others passed over).
LinesRead readLines(const uint8_t* const b, long i, const long limit, bool text) {
  // The first place from p on (p at most limit) that holds a stop; limit when
  // none does before it.
  auto next = [&](long p) {
    while (p < limit && !(b[p] == '<' || b[p] == '>' || b[p] == '\\' || (b[p] >= 8 && b[p] <= 15))) ++p;
    return p;
  };
  LinesRead r{0, -1, false, false, true};
  long lineAt = -1;  // r's, kept in registers while the loop runs
  bool textAtLine = false;
  // The kept turn, read once.
  const long turnLength = gLineTurn.length, turnLine = gLineTurn.lineAt;
  // Whether the bytes at p (turnLength readable) begin with the kept turn.
  auto sameTurn = [&](const uint8_t* p) { return memcmp(p, gLineTurn.bytes, size_t(turnLength)) == 0; };
  // The '>' of a line's end that came just after a string, while the loop reads
  // on to the next line's first statement (-1 none): a string there keeps the
  // bytes between as the turn.
  long turn = -1;
  for (;;) {
    i = PastBlanks(b, i, limit);
  statement:  // i on no blank: what PastBlanks leaves where a step below knows the byte
    if (i + 16 > limit) break;
    const uint64_t w = word(b + i);
    if (w == kStringWord && b[i + 8] == '`') {
      if (turn >= 0) {
        if (i + 9 - turn <= 32) keepTurn(b + turn, i + 9 - turn, lineAt - turn);
        turn = -1;
      }
    content:  // i on the string's '<'
      // Its end: the first '>' it does not escape (no '<' in it, its quotes
      // change nothing the walk counts).
      long end = next(i + 9);
      for (; end < limit; end = next(end + 1)) {
        const uint8_t c = b[end];
        if (c == '>') break;
        if (c == '\\') {
          ++end;  // the escaped byte, whatever it is
          if (end >= limit) break;
        } else if (c == '<' || c == '\n' || c == '\r') {
          end = limit;
          break;
        }
      }
      if (end >= limit) break;
      text = true;
      i = end + 1;
      // What mostly follows a string is the line's end, or one blank and the
      // next statement: told by their bytes, as the loop's top would tell them.
      if (i + 17 <= limit) {
        if (b[i] == '>') {
          // The turn to the next line's string, where it is the one kept (the
          // steps the loop would take in it all within the limits it asks).
          if (turnLength && i + 48 <= limit && sameTurn(b + i)) {
            lineAt = i + turnLine;
            textAtLine = text;
            i += turnLength - 9;
            goto content;
          }
          turn = i;
          goto lineEnd;
        }
        if (b[i] == ' ' && b[i + 1] == '<') {
          // The font put back and the next string: the font change read over
          // as the loop reads it (its name's stop its closing quote's '>').
          if (b[i + 2] == 'F' && i + 48 <= limit && fontBackAt(b + i)) {
            i += kFontBackLength - 9;
            goto content;
          }
          ++i;
          goto statement;
        }
      }
      continue;
    }
    turn = -1;
    if (w == kFontTagWord && word(b + i + 5) == kFTagWord) {
      // `<Font <FTag `...'>>`: with no bracket, escape or line end in its name
      // (its quotes then change nothing the walk counts) it ends at the two
      // brackets that end the name's statement and its own.
      const long end = next(i + 13);
      if (end + 1 >= limit || b[end] != '>' || b[end + 1] != '>') break;
      i = end + 2;
      continue;
    }
    if ((w & kSixMask) == kCharWord) {  // `<Char Tab>`
      long end = i + 6;
      while (end < limit && kCharNameBytes[b[end]]) ++end;
      if (end == i + 6 || end >= limit || b[end] != '>') break;
      text = true;
      i = end + 1;
      continue;
    }
    if (b[i] != '>') break;
  lineEnd:
    // The line's end, and the next line where it follows.
    ++i;
    if (const long j = PastBlanks(b, i, limit); j + 16 > limit || word(b + j) != kParaLineWord || b[j + 8] != 'e' ||
                                                (b[j + 9] != ' ' && b[j + 9] != '\n')) {
      r.inLine = false;
      break;
    } else {
      lineAt = j;
      textAtLine = text;
      i = j + 9;
    }
    if (b[i] == '<') goto statement;  // a line's first statement mostly follows its name's blank
  }
  r.at = i;
  r.text = text;
  r.lineAt = lineAt;
  r.textAtLine = textAtLine;
  return r;
}
// The tag the paragraphs read in the buffer took last, and the name GetName
// left for it. Taking a tag sets the paragraph's format and font from it alone,
// so taking it again changes nothing while nothing else ran in between: while
// the paragraphs follow one another with only blanks between them (the end of
// the last one is kept to tell).
struct KeptTag {
  long end = -1;    // the source offset past the '>' of the paragraph read last
  int length = -1;  // of bytes; -1 none kept
  char bytes[64];
  // A short tag's statement rest as most paragraphs give it, a blank and the
  // quoted bytes closed at once: " `Body'>".
  bool quotable;
  char quoted[16];
  size_t nameLength;
  char name[kNameMax + 2];
};
KeptTag gKeptTag;

// The end of a PgfTag's rest from InBuf[i] when it is the kept tag's quoted
// one: where tagEnd would find it, the name's bytes from *from, *length of
// them (the kept bytes hold none of the bytes tagEnd stops at); else -1.
long keptTagEnd(long i, long* from, int* length) {
  const int n = gKeptTag.length;
  if (n < 0 || !gKeptTag.quotable || i + n + 4 > ILimit) return -1;
  if (memcmp(InBuf + i, gKeptTag.quoted, size_t(n) + 4) != 0) return -1;
  *from = i + 2;
  *length = n;
  return i + n + 3;
}

// Whether the paragraph whose '<' lies at the source offset at follows the one
// read in the buffer last, only blanks between them.
bool followsKept(long at) {
  const long end = gKeptTag.end;
  if (end < Bcount || end > at) return false;
  for (long i = end - Bcount; i < at - Bcount; ++i)
    if (!IsBlank(InBuf[i])) return false;
  return true;
}

// What the scan does with a statement of a line or a paragraph, by its place
// in the table after a place for the names the table lacks: reads it over,
// notes text, counts a table or a frame, takes a text rectangle's ID; the
// others go to the general way (ParaLine and PgfTag are taken apart).
enum ScanAct : uint8_t { kActSkip, kActText, kActTable, kActFrame, kActRect, kActOther };
constexpr ScanAct kLineKinds[] = {kActSkip, kActRect, kActTable, kActFrame, kActText, kActText, kActText};
static_assert(sizeof kLineKinds == sizeof SLineCommands / sizeof SLineCommands[0]);
constexpr ScanAct kParaKinds[] = {kActOther, kActOther, kActOther, kActOther, kActTable, kActFrame, kActRect};
static_assert(sizeof kParaKinds == sizeof SParaCommands / sizeof SParaCommands[0] - 1);

// A paragraph read over in the input buffer where it lies there whole and
// holds only what most paragraphs hold: lines of text and font changes, its
// format's tag, text rectangle IDs, anchored frames and tables. Its bytes are
// walked once, the statements the scan acts on noted; then the handlers act in
// the order of their statements, as the walk through the dispatcher would
// have them act, and IRead is left on the paragraph's '>'. False for any
// other paragraph: the general way reads it from IRead, which is left on the
// first of its statements that the walk here did not take whole (the ones
// before it taken as above). chained: the paragraph follows the one read here
// last with only blanks between them, nothing run between but that one's end
// and this one's start, which install no table below this level nor the
// line's but the line's own.
bool scanParaInBuffer(bool chained) {
  if constexpr (std::endian::native != std::endian::little) return false;
  const unsigned level = CommandLevel;  // the paragraph's statements open a level deeper
  if (Done || ErrType != 0 || IRead < 0 || level + 3 >= kLevels) return false;
  // A tag that the catalog lacks makes a paragraph format open below close
  // with its end handler: left to the general way.
  if (!chained)
    for (unsigned l = 0; l <= level + 1; ++l)
      if (ProcFuncs[l] == PgfProcs) return false;
  enum Kind : uint8_t { kLine, kText, kTag, kRect, kFrame, kTable };
  struct Event {
    Kind kind;
    unsigned level;
    long at;
    long from;  // a tag's bytes, length of them
    int length;
  };
  constexpr int kMost = 32;
  Event events[kMost];
  int count = 0;
  // Text met since the last statement noted: noted as one before the next one
  // (text noted twice in a row changes nothing), so that a line's strings are
  // told by a flag alone.
  bool text = false;
  auto add = [&](Kind kind, unsigned at_level, long at) {
    if (count + 2 > kMost) return false;
    if (text) events[count++] = {kText, 0, 0, 0, 0};
    text = false;
    events[count++] = {kind, at_level, at, 0, 0};
    return true;
  };
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  // A statement of a line or of the paragraph that the scan acts on (-1 when
  // it only reads it over): its rest from after, the position past it or -1.
  auto take = [&](ScanAct k, unsigned at_level, long after) -> long {
    switch (k) {
      case kActRect:
      case kActFrame: {
        const long end = numberEnd(after);
        if (end < 0 || !add(k == kActRect ? kRect : kFrame, at_level, after)) return -1;
        return end + 1;
      }
      case kActTable:
        if (!add(kTable, at_level, after)) return -1;
        break;
      case kActText:
        text = true;
        break;
      default:
        break;
    }
    return SkipRestInBuffer(after);
  };
  // The handlers of the first `upto` statements noted act, then text met
  // after them is noted.
  auto act = [&](int upto, bool textAfter) {
    if (!chained && !followsKept(gParaPos)) gKeptTag.length = -1;
    for (int e = 0; e < upto; ++e) {
      const Event& v = events[e];
      switch (v.kind) {
        case kLine:
          CommandLevel = v.level;
          Install(SLineCommands, SLineProcs, nullptr);
          break;
        case kText:
          noteText();
          break;
        case kTag:
          if (v.length == gKeptTag.length && memcmp(b + v.from, gKeptTag.bytes, size_t(v.length)) == 0) {
            // A short name goes over in one fixed copy (its end with it).
            if (gKeptTag.nameLength < 16)
              memcpy(NameBuf, gKeptTag.name, 16);
            else
              memcpy(NameBuf, gKeptTag.name, gKeptTag.nameLength + 1);
            gNameLength = gKeptTag.nameLength;
            break;
          }
          CommandLevel = v.level;
          IRead = v.at;
          ProcPName();
          if (v.length < int(sizeof gKeptTag.bytes) && gNameLength <= kNameMax) {
            gKeptTag.length = v.length;
            memcpy(gKeptTag.bytes, b + v.from, size_t(v.length));
            gKeptTag.nameLength = gNameLength;
            memcpy(gKeptTag.name, NameBuf, gNameLength + 1);
            gKeptTag.quotable = v.length <= 12;
            if (gKeptTag.quotable) {
              gKeptTag.quoted[0] = ' ', gKeptTag.quoted[1] = '`';
              memcpy(gKeptTag.quoted + 2, b + v.from, size_t(v.length));
              gKeptTag.quoted[v.length + 2] = '\'', gKeptTag.quoted[v.length + 3] = '>';
            }
          } else {
            gKeptTag.length = -1;
          }
          break;
        case kRect:
          CommandLevel = v.level;
          IRead = v.at;
          ScanPTRect();
          break;
        case kFrame:
          if (gOpenSeg) ++gOpenSeg->frames;
          break;
        case kTable:
          if (gOpenSeg) ++gOpenSeg->tables;
          break;
      }
    }
    if (textAfter) noteText();
    CommandLevel = level;
  };
  // Where the paragraph holds what the general way must read (or the buffer
  // ends in it), the statements of the paragraph before the one that holds it
  // are taken as read here and the general way reads on from it.
  int done = 0;
  bool doneText = false;
  long doneAt = IRead;
  auto bail = [&] {
    if (done == 0) return false;
    act(done, doneText);
    gKeptTag.length = -1;  // the general way may take formats
    IRead = doneAt;
    return false;
  };
  bool lined = false;
  long i = IRead;
  for (;;) {
    done = count, doneText = text, doneAt = i;
    i = PastBlanks(b, i, limit);
    if (i >= limit) return bail();
    if (b[i] == '>') break;
    int k;
    long after;
    if (i + 9 < limit && word(b + i) == kParaLineWord && b[i + 8] == 'e' && (b[i + 9] == ' ' || b[i + 9] == '\n')) {
      k = 0, after = i + 9;
    } else if (i + 8 < limit && word(b + i) == kPgfTagWord) {
      k = 2, after = i + 7;
    } else if (!StatementInBuffer(SParaCommands, kParaNames, i, &k, &after)) {
      return bail();
    }
    if (k == 0) {  // ParaLine
      if (!lined && !add(kLine, level + 1, after)) return bail();
      lined = true;
      i = after;
      for (;;) {
        const LinesRead r = readLines(b, i, limit, text);
        if (r.lineAt >= 0) done = count, doneText = r.textAtLine, doneAt = r.lineAt;
        text = r.text;
        i = r.at;
        if (!r.inLine) break;
        // What the lines' loop leaves: a statement it does not take, a line's
        // end near the buffer's.
        if (i >= limit) return bail();
        if (b[i] == '>') {
          ++i;
          break;
        }
        int m;
        long rest;
        if (i + 8 < limit && (word(b + i) & kSixMask) == kFontWord) {
          m = -1, rest = i + 5;  // no statement of the scan's
        } else if (!StatementInBuffer(SLineCommands, kLineNames, i, &m, &rest)) {
          return bail();
        }
        i = take(kLineKinds[m + 1], level + 2, rest);
        if (i < 0) return bail();
      }
      continue;
    }
    if (k == 2) {  // PgfTag
      long from;
      int length;
      long end = keptTagEnd(after, &from, &length);
      if (end < 0) end = tagEnd(after, &from, &length);
      if (end < 0 || !add(kTag, level + 1, after)) return bail();
      events[count - 1].from = from, events[count - 1].length = length;
      i = end + 1;
      continue;
    }
    if (k < 0) {
      i = SkipRestInBuffer(after);
      if (i < 0) return bail();
      continue;
    }
    if (kParaKinds[k] == kActOther) return bail();  // Pgf, Units
    i = take(kParaKinds[k], level + 1, after);
    if (i < 0) return bail();
  }
  const long end = i;
  act(count, text);
  gKeptTag.end = Bcount + end + 1;
  CommandLevel = level;
  IRead = end;
  return true;
}

void startPara() {
  static_assert(NamesNoObject(SParaCommands));
  InstallNoObject(SParaCommands, SParaProcs, ScanEndPara);
  // The '<' that opened the statement lies just before its name.
  gParaPos = StartCommandPos - 1;
  gParaHasText = false;
}

constexpr uint64_t kParaWord = wordOf("<Para"), kFiveMask = 0xFFFFFFFFFFull;

// Where the paragraph read last in the buffer (IRead on its '>', the level its
// own) is followed there by another, the one's end and the other's start are
// taken as the flow's walk takes them (ScanEndPara, then the name, its place
// and the level): true, the next one to be read. Most paragraphs of a flow
// follow one another so, and the walk need not go through its loop for each.
bool nextParaInBuffer(unsigned level) {
  const uint8_t* const b = InBuf;
  const long limit = ILimit;
  const long end = IRead;
  if (Done || ErrType != 0 || CommandLevel != level || level >= kLevels || ProcEndFuncs[level] != ScanEndPara ||
      end < 0 || end >= limit || b[end] != '>')
    return false;
  const long i = PastBlanks(b, end + 1, limit);
  if (i + 16 > limit || (word(b + i) & kFiveMask) != kParaWord || (b[i + 5] != ' ' && b[i + 5] != '\n')) return false;
  IRead = end + 1;
  // The end as ProcessEndCommand takes it: the handler (which reads nothing
  // of the end's own state), then the level left.
  ScanEndPara();
  ProcEndFuncs[level] = nullptr;
  CommandLevel = level - 1;
  TakeShortName(i + 1, 4);
  StartCommandPos = Bcount + i + 1;  // Itell() after the '<'
  IRead = i + 5;
  ++CommandLevel;
  startPara();
  return true;
}

void ScanPara() {
  startPara();
  const unsigned level = CommandLevel;
  for (bool chained = false; scanParaInBuffer(chained); chained = true)
    if (!nextParaInBuffer(level)) return;
  WalkGroup(SParaCommands, SParaProcs, kParaNames);
}

const char* const SFNParaCommands[] = {"Pgf", "PgfTag", "Units", nullptr};
const Proc SFNParaProcs[] = {ProcPgf, ProcPName, GetUnits};
void ScanFNPara() {
  Install(SFNParaCommands, SFNParaProcs, nullptr);
  WalkInstalled();
}
void ScanFNID() {
  gNote.id = GetInt();
  if (!ftNoteLL) ftNoteLL = _LList();
  // The notes of a flow mostly start from the same paragraph record and font:
  // one copy serves a run of them.
  if (gLastNoteOffset >= 0 && gNtFile.f && memcmp(&gLastNote, &gNoteData, sizeof gLastNote) == 0) {
    gNote.offset = gLastNoteOffset;
  } else {
    gNote.offset = DataAppend(gNtFile, &gNoteData, sizeof gNoteData, "Error trying to create NOTES data file.\n");
    if (gNote.offset < 0) return;
    gLastNote = gNoteData;
    gLastNoteOffset = gNote.offset;
  }
  auto* e = static_cast<FNoteEl*>(malloc(sizeof(FNoteEl)));
  if (!e) return;
  *e = gNote;
  _LinkSetID(e, kIdFNote);
  _LListInsertEnd(ftNoteLL, e);
  gNoteIndex.add(e->id, e);
}
const char* const SFNoteCommands[] = {"ID", "Para", "Font", nullptr};
const Proc SFNoteProcs[] = {ScanFNID, ScanFNPara, ScanFnt};
void ScanFNote() {
  Install(SFNoteCommands, SFNoteProcs, nullptr);
  memset(&gNote, 0, sizeof gNote);
  // Both members are copied whole (the record has no padding between them).
  static_assert(sizeof(FNoteData) == sizeof(PgfRec) + sizeof(FontRec));
  gNote.position = Itell();
  gNoteData.pgf = PgfCurr;
  gNoteData.font = FntCurr;
  WalkInstalled();
}
const char* const SNotesCommands[] = {"FNote", nullptr};
const Proc SNotesProcs[] = {ScanFNote};
void ScanNotes() {
  Install(SNotesCommands, SNotesProcs, nullptr);
  WalkInstalled();
}

const char* const ShPlaceList[] = {"Left", "Right", "Inside", "Outside", nullptr};
void ScanTFSideheads() { gFlowSideheads = GetYesNo(); }
void ScanTFshPlacement() {
  int i = GetStName(ShPlaceList);
  if (i >= 0) gFlowShPlace = i;
}
void ScanTFshWidth() { gFlowShWidth = GetThous(); }
void ScanTFshGap() { gFlowShGap = GetThous(); }

void ScanEndFlow() {
  if (gOpenSeg && !gOpenSeg->end) gOpenSeg->end = Itell();
  closeSegment();
  flowScanning = false;
}

const char* const SFlowCommands[] = {"Para", "TextRectID", "Notes", "Font", "Units", "TFSideheads",
                                     "TFSideheadPlacement", "TFSideheadWidth", "TFSideheadGap", nullptr};
const Proc SFlowProcs[] = {ScanPara, ScanPTRect, ScanNotes, ScanFnt, GetUnits, ScanTFSideheads,
                           ScanTFshPlacement, ScanTFshWidth, ScanTFshGap};

// --- body pass ----------------------------------------------------------------------

void ProcEndTRFlow();

const char* const BPageCommands[] = {"PageSize", "PageAngle", "Frame", "Tbl", "TextRect", "Units", nullptr};
const Proc BPageProcs[] = {skipIt, skipIt, ProcBFrame, ProcBTbl, ProcTextRect, GetUnits};
const char* const MPageCommands[] = {"PageSize", "PageAngle", "Tbl", "TextRect", "Units", nullptr};
const Proc MPageProcs[] = {skipIt, skipIt, ProcBTbl, ProcTextRect, GetUnits};

bool readPage(long offset, PageRec& rec) { return DataRead(pgFile, offset, &rec, sizeof rec); }

FlowEl* findSegment(bool master, int32_t rect) { return (master ? gMasterSegIndex : gBodySegIndex).find(rect); }

int isTextRectText(int32_t id, bool master) {
  FlowEl* s = findSegment(master, id);
  if (!s) return -1;
  return s->frames || s->tables ? 0 : 1;
}

int32_t rectHeight(int32_t id) {
  TRectEl* r = findRect(id);
  return r ? r->high : 0;
}

bool pageIsText(const PageRec& rec) {
  int32_t objects = rec.objects + rec.frames;
  if (objects == 0) return true;
  if (!rec.rects[0]) return false;
  if (Earlier && objects > 15) {
    // The earlier files' busier pages: text only when the rectangles of frames
    // and tables are tall enough, and never past 30 objects.
    if (objects > 30) return false;
    int64_t tall = 0;
    for (int i = 0; i < kPageRects && rec.rects[i]; ++i)
      if (isTextRectText(rec.rects[i], gInMasters) == 0) tall += rectHeight(rec.rects[i]);
    return tall > 2500;
  }
  int64_t sum = 0;
  for (int i = 0; i < kPageRects && rec.rects[i]; ++i) {
    int t = isTextRectText(rec.rects[i], gInMasters);
    if (t == 0) return true;
    if (t == 1) sum += rectHeight(rec.rects[i]);
  }
  return sum > 1000;
}

// The dispatch level at which a page's statements are read: an end handler's
// return lowers the level by one.
void pageLevel(const char* const* names, const Proc* procs, Proc end) {
  CommandLevel = InEndHandler ? 2 : 1;
  unsigned keep = CommandLevel;
  CommandLevel = 1;
  Install(names, procs, end);
  ProcEndFuncs[2] = nullptr;
  CommandLevel = keep;
}

void ProcEndBodyPage();
void ProcMasterPage();
void ProcEndMasterPage();

void closePageFrame() {
  if (!gPageFrameOpen) return;
  PutBControl(GROUPTYP, 0);
  PutBControl(FRAMETYP, 0);
  FrameDepth = 0;
  frameTag[0] = 0;
  inFrame = false;
  gPageFrameOpen = false;
}

void ProcEndBodyPage() {
  closePageFrame();
  StoredPLines = 0;
  ProcBodyPage();
}

// A page of graphics becomes one frame that holds its objects and text.
void pageAsFrame(const PageRec& rec, const char* tag, int32_t width, int32_t height, const char* const* names,
                 const Proc* procs, Proc end) {
  memset(&FrameCurr, 0, sizeof FrameCurr);
  FrameCurr.position = rec.contents;
  FrameCurr.pageType = rec.type;
  FrameCurr.pageTag = rec.tagNumber;
  FrameCurr.pen = FrameCurr.fill = 15;
  FrameCurr.penWidth = 100;
  FrameCurr.lineStyle = 8;
  SetFntCurr(FntDefault), FntPrevFromCurr();
  ResetFrameState();
  CopyStr(frameTag, tag, kTag);
  frameType = 2;
  // The earlier generation places a master page's frame at (50, 50), aligned 0.
  const bool earlierMaster = Earlier && gInMasters;
  frameAlign = earlierMaster ? 0 : 2;
  PageFrameX = earlierMaster ? 50 : -500;
  PageFrameY = earlierMaster ? 50 : 0;
  if (bodyTextWritten) PutBControl(PAGBREAK, 0);
  PutBControl(PARSTART, 0);
  Wide = width;
  High = height;
  FrameLeft = FrameTop = 0;
  pageLevel(names, procs, end);
  pendingUnanchored = true;
  PageFrameStart = true;
  WriteFrameStart();
  frXoff = rec.left - 25;
  frYoff = rec.top - 25;
  gPageFrameOpen = true;
}

void beginPageRead(long contents) {
  Iseek(contents);
  Done = 0;
  FrameStarting = false;
  ++PagesProcessed;
  SetFntCurr(FntDefault);
}

// The body page before or after a page in the page list, or none.
PageEl* bodyNeighbour(PageEl* page, bool after) {
  VdLink* l = page ? (after ? page->link.next : page->link.prior) : nullptr;
  while (l && reinterpret_cast<PageEl*>(l)->type != 0) l = after ? l->next : l->prior;
  return reinterpret_cast<PageEl*>(l);
}

// Facing pages whose text rectangles alternate between two sets of margins.
void insideOutside(PageEl* page) {
  PagCurr.w[pInside] = PagCurr.w[pOutside] = 0;
  PageEl* prev1 = bodyNeighbour(page, false);
  PageEl* prev2 = bodyNeighbour(prev1, false);
  PageEl* next1 = bodyNeighbour(page, true);
  PageEl* next2 = bodyNeighbour(next1, true);
  auto same = [](const PageEl* a, const PageEl* b) { return a && b && a->left == b->left && a->right == b->right; };
  // Alternating margins only: a neighbour with other margins than this page.
  bool alternates = (prev1 && !same(prev1, page)) || (next1 && !same(next1, page));
  if (!alternates) return;
  if (prev2 && prev2->left && same(prev2, page)) {
    PagCurr.w[pInside] = prev2->left;
    PagCurr.w[pOutside] = prev2->right;
  } else if ((prev1 && prev1->left && same(next1, prev1)) || same(next2, page)) {
    PagCurr.w[pInside] = page->left;
    PagCurr.w[pOutside] = page->right;
  }
}

void writeMasterNotice() {
  PutBControl(SECTION, 1);
  PutBControl(PAGBREAK, 0);
  PutBControl(SECTION, 0);
  for (int i = 0; i < 2; ++i) {
    PutBControl(PARSTART, 0);
    PutOut(VIF_PARAEND);
  }
  PutSControl(FONTNAME, "Times");
  PutIControl(FONTSIZE, 1800);
  PutBControl(FONTATTR, 2);
  PutBControl(SUPERSUB, 0);
  PutBControl(UNDERSCR, 0);
  PutBControl(STRIKOUT, 0);
  PutBControl(MARKINS, 0);
  PutBControl(ALIGNTYP, 2);
  PutLControl(COLOR, 0x84000000L);
  PutBControl(PARSTART, 0);
  PutBControl(UNDERSCR, 1);
  PutString("THE FOLLOWING PAGES CONTAIN MASTERPAGE DATA");
  PutBControl(FONTATTR, 0);
  PutBControl(UNDERSCR, 0);
  PutOut(VIF_PARAEND);
  PutBControl(ALIGNTYP, 0);
  PutBControl(PARSTART, 0);
  PutString("The absolute position of the various data objects may ");
  PutString("not be correct. It is only provided for your editing purposes...");
  PutBControl(FONTATTR, 0);
  PutBControl(UNDERSCR, 0);
}

PageEl* pageAt(int index) { return static_cast<PageEl*>(_LListGetSpecific(frPagesLL, index)); }

void endOfPages() {
  mastersDone = true;
  Done = 1;
}

void ProcMasterPage() {
  Done = 0;
  for (;;) {
    PageEl* e = pageAt(gMasterIndex);
    if (!e) return endOfPages();
    if (e->type < 1 || e->type > 3) {
      ++gMasterIndex;
      gMasterVisit = 0;
      continue;
    }
    PageRec rec;
    if (!readPage(e->offset, rec)) return endOfPages();
    bool graphics = rec.objects + rec.frames > 0;
    if (gMasterVisit >= (graphics ? 2 : 1)) {
      ++gMasterIndex;
      gMasterVisit = 0;
      continue;
    }
    int visit = gMasterVisit++;
    PagCurr.w[pWidth] = rec.width;
    PagCurr.w[pHeight] = rec.height;
    PagCurr.w[pLeft] = PagCurr.w[pTop] = PagCurr.w[pRight] = PagCurr.w[pBottom] = 500;
    PagCurr.w[pInside] = 0;
    // The earlier generation names the master page at each visit and writes its
    // geometry itself, without the column records of its page properties.
    if (Earlier) PutSControl(PROGSPEC, gPageTypeNames[rec.type < gPageTypeCount ? rec.type : 0]);
    PutOut(VIF_PARAEND);
    if (visit == 0) {
      if (Earlier) {
        PutIControl(PAGEHIGH, rec.height);
        PutIControl(PAGEWIDE, rec.width);
        PutIControl(TMARGIN, 500);
        PutIControl(BMARGIN, rec.height - 500);
        PutIControl(LMARGIN, 500);
        PutIControl(RMARGIN, rec.width - 500);
      } else {
        PutOutPageProps();
      }
      PutBControl(PAGBREAK, 0);
    }
    SetPgfCurr(PgfDefault);
    SetFntCurr(FntDefault), FntPrevFromCurr();
    beginPageRead(rec.contents);
    ParaStarting = true;
    PutParStart();
    if (graphics && visit == 0) {
      rec.left = rec.top = 500;
      const int32_t inset = Earlier ? 500 : 1000;
      pageAsFrame(rec, "Mstr_Page_Frame", rec.width - inset, rec.height - inset, FrameCommands, FrameProcs,
                  ProcEndMasterPage);
    } else {
      pageLevel(MPageCommands, MPageProcs, ProcEndMasterPage);
    }
    return;
  }
}

void ProcEndMasterPage() {
  closePageFrame();
  StoredPLines = 0;
  ProcMasterPage();
}

void startMasters() {
  if (colTextOpen) {
    PutBControl(COLCONT, 0);
    colTextOpen = false;
  }
  colDefined = bodyColsInForce = false;
  if (moduleOption != 2) return endOfPages();
  int masters = 0;
  for (auto* e = static_cast<PageEl*>(_LListGetFirst(frPagesLL)); e; e = static_cast<PageEl*>(_LListGetNext(frPagesLL)))
    if (e->type >= 1 && e->type <= 3) ++masters;
  if (!masters) return endOfPages();
  writeMasterNotice();
  gInMasters = true;
  gMasterIndex = 0;
  gMasterVisit = 0;
  ProcMasterPage();
}

void ProcEndTRFlow() {
  bool master = gInMasters;
  if (inFrame) {
    if (colTextOpen) {
      PutBControl(COLCONT, 0);
      colTextOpen = false;
    }
    PutBControl(CALLOUT, 0);
  } else if (inPara) {
    PutOut(VIF_PARAEND);
    inPara = false;
  }
  if (gRectDepth <= 0) return;
  RectLevel& l = gRectNest[--gRectDepth];
  if (Earlier && inFrame) FrameCurr.pen = l.pen;
  Done = 0;
  Iseek(l.textPos);
  if (inFrame || master) colTextOpen = l.colText;
  inBpRect = l.inSegment;
  curFlow = l.flow;
  TRcolCount = l.cols, TRcolGap = l.gap, TRcolBal = l.bal;
  if (!curFlow) {
    sideheads = 0;
    TRcolCount = 1;
    TRcolGap = TRcolBal = 0;
    inBpRect = false;
  }
  ProcEndFuncs[CommandLevel] = nullptr;
}

void ProcPageTFlow(FlowEl* seg) {
  Iseek(seg->start);
  Done = 0;
  // Copied without the tab stops past its count, which are never read.
  CopyPgfCurr(PgfDefault);
  SetFntCurr(FntDefault), FntPrevFromCurr();
  UsingFormat = true;
  StoredPLines = 0;
  Install(FlowCommands, FlowProcs, ProcEndTRFlow);
  sideheads = seg->sideheads, shPlace = seg->shPlace, shWidth = seg->shWidth, shGap = seg->shGap;
  TRcolCount = seg->columns > 0 ? seg->columns : 1;
  TRcolGap = seg->gap;
  TRcolBal = seg->balance;
  curFlow = seg;
  inBpRect = true;
  ++CommandLevel;
}

void defineColumns(const FlowEl& s) {
  int32_t W = PagCurr.w[pWidth] - PagCurr.w[pLeft] - PagCurr.w[pRight];
  int32_t n = s.columns, g = s.gap;
  if (n > 100) n = 100;
  int32_t width = int32_t((int64_t(W) - int64_t(n) * g) / n);
  PutBControl(COLCLR, 0);
  PutBControl(COLALIGN, s.balance ? 2 : 0);
  for (int32_t i = 1; i <= n; ++i) {
    PutBControl(COLDEF, i);
    PutIControl(COLPOSIT, int32_t((int64_t(width) + g) * (i - 1)));
    PutIControl(COLWIDTH, width);
  }
  PutBControl(COLDEF, 0);
  colDefined = true;
}

// The page's geometry and its section records, once per body page.
void startBodyPage(PageEl* page, const PageRec& rec, int wanted) {
  insideOutside(page);
  PagCurr.w[pWidth] = rec.width ? rec.width : PagCurr.w[pWidth];
  PagCurr.w[pHeight] = rec.height ? rec.height : PagCurr.w[pHeight];
  PagCurr.w[pTop] = rec.top;
  PagCurr.w[pBottom] = rec.bottom;
  if (!marginsGiven && rec.left > 0) {
    PagCurr.w[pLeft] = rec.left;
    PagCurr.w[pRight] = rec.right;
  }
  if (!visited(wanted)) {
    PutBControl(SECTION, 1);
    markVisited(wanted);
  }
  PutOutPageProps();
  PutBControl(SECTION, 0);
}

bool readPageTag(PageEl* e, char* tag) {
  PageRec rec;
  if (!readPage(e->offset, rec)) return false;
  CopyStr(tag, rec.tag, kTag);
  return true;
}

// The entry of a master page: by its tag (type 0) or the first of a page type.
HofEntry* hofEntry(const char* name, int type) {
  PageEl* found = nullptr;
  for (VdLink* l = frPagesLL ? frPagesLL->first : nullptr; l && !found; l = l->next) {
    auto* e = reinterpret_cast<PageEl*>(l);
    if (e->type < 1 || e->type > 3) continue;
    char tag[kTag];
    if (type ? e->type == type : (readPageTag(e, tag) && strcmp(tag, name) == 0)) found = e;
  }
  if (!found) return nullptr;
  for (int i = 0; i < gHofCount; ++i)
    if (gHof[i].page == found) return &gHof[i];
  if (gHofCount >= hofLimit()) return nullptr;
  HofEntry& e = gHof[gHofCount++];
  e.page = found;
  e.hdrDone = e.ftrDone = false;
  e.hdrFile[0] = e.ftrFile[0] = 0;
  return &e;
}

void EndHofCode();

// A zone with graphics or frames becomes a frame, unless each of its text
// rectangles holds a flow with anchored frames or tables.
bool zoneIsFrame(const PageRec& m, int side) {
  if (m.zoneObjects[side] + m.zoneFrames[side] <= 0) return false;
  if (!m.zoneRects[side][0]) return true;
  for (int32_t id : m.zoneRects[side])
    if (id && isTextRectText(id, true) != 0) return true;
  return false;
}

// A header or footer of the frame form: one frame, "HOF_Frame", that holds the
// zone's objects and its text rectangles as text objects; the objects outside
// the band of 0 to 3000 from its top are left out.
void hofAsFrame(const PageRec& m, bool header) {
  if (Earlier) {
    PutBControl(PARSTART, 0);
  } else {
    ParaStarting = true;
    PutHofMargins();
    PutParStart();
  }
  memset(&FrameCurr, 0, sizeof FrameCurr);
  FrameCurr.position = m.contents;
  FrameCurr.pageType = m.type;
  FrameCurr.pen = FrameCurr.fill = 15;
  FrameCurr.penWidth = 100;
  SetFntCurr(FntDefault), FntPrevFromCurr();
  ResetFrameState();
  CopyStr(frameTag, "HOF_Frame", kTag);
  frameType = header ? 2 : 4;
  frameAlign = 2;
  screenObjs = true;
  int32_t zone = header ? m.top : m.bottom;
  int32_t pageWide = docWidth ? docWidth : m.width;
  High = Earlier || zone <= 0 ? 1000 : zone < 1000 ? 1000 : zone > 3000 ? 3000 : zone;
  Wide = pageWide - (Earlier ? 1000 : 100);
  PageFrameX = Earlier ? 0 : -500;
  PageFrameY = 0;
  FrameLeft = FrameTop = 0;
  FrameDepth = 0;
  pageLevel(FrameCommands, FrameProcs, EndHofCode);
  pendingUnanchored = true;
  PageFrameStart = true;
  WriteFrameStart();
  frXoff = Earlier ? 0 : 500;
  frYoff = 0;
  // The bottom zone's objects land inside the frame.
  if (!header) FrameTop = Saturate(int64_t(High) - m.height + 75);
  gPageFrameOpen = true;
  hofHasPara = true;
}

void copyDefinition(FILE* f) {
  rewind(f);
  for (int c; (c = getc(f)) != EOF;) PutOut(c);
}

// The kept definitions of an entry, written again when others are in force.
void WriteHofCode(const HofEntry& e) {
  struct {
    const char* file;
    char* current;
  } kinds[] = {{e.hdrFile, curHdr}, {e.ftrFile, curFtr}};
  for (auto& k : kinds) {
    if (!k.file[0] || strcmp(k.file, k.current) == 0) continue;
    FILE* f = fopen(k.file, "rb");
    if (!f) continue;
    copyDefinition(f);
    fclose(f);
    CopyStr(k.current, k.file, kVdPathMax);
  }
  StoredPLines = 0;
}

// Starts the definition of a header (odd types) or footer (even types): the
// master page's text rectangles of that zone bring their flows into it.
void CreateHofCode(HofEntry& e, int type) {
  PageRec m;
  if (!readPage(e.page->offset, m)) return;
  bool header = type % 2 == 1;
  (header ? e.hdrDone : e.ftrDone) = true;
  // The definition goes into a file of its own so that it can be written again;
  // without one it goes straight to the target, once.
  gHofFileName = header ? e.hdrFile : e.ftrFile;
  gHofFile = (header ? PagCurr.w[pTop] : PagCurr.w[pBottom]) ? CreateTempFile(gHofFileName) : nullptr;
  if (!gHofFile) gHofFileName[0] = 0;
  const int form = zoneIsFrame(m, header ? 0 : 1) ? 5 : 1;
  inHdr = header ? form : 0;
  inFtr = header ? 0 : form;
  gHofTop = m.top, gHofBottom = m.bottom, gHofWidth = m.width, gHofHeight = m.height;
  gHofLeft = PagCurr.w[pLeft], gHofRight = PagCurr.w[pRight];
  // The earlier generation has no columns to save for a definition.
  if (!Earlier) {
    gHofCols = TRcolCount, gHofGap = TRcolGap, gHofBal = TRcolBal, gHofColText = colTextOpen;
    TRcolCount = 1;
    TRcolGap = TRcolBal = 0;
    colTextOpen = false;
  }
  if (gHofFile) {
    SendOutputTo(1, gHofFile);
    const char* base = strrchr(gHofFileName, '/');
    PutSControl(HOF_ID, base ? base + 1 : gHofFileName);
  } else {
    PutBControl(HOF_ID, ++gHofTagID);
  }
  PutBControl(HOFCONT, type);
  startingHOF = !Earlier;
  hofHasPara = false;
  Iseek(m.contents);
  Done = 0;
  SetPgfCurr(PgfDefault);
  SetFntCurr(FntDefault), FntPrevFromCurr();
  StoredPLines = 0;
  ParaStarting = false;
  // The text form reads the master page as a body page: its frames come in
  // when they lie in the zone (the check at their rectangle).
  if (HofFrameForm())
    hofAsFrame(m, header);
  else
    pageLevel(BPageCommands, BPageProcs, EndHofCode);
}

void EndHofCode() {
  if (HofFrameForm() && gPageFrameOpen) {
    for (; FrameDepth > 1; --FrameDepth) PutBControl(GROUPTYP, 0);
    closePageFrame();
    frCropped = false;
    PageFrameX = -500;
    FrameLeft = FrameTop = 0;
  }
  if (inPara) {
    PutOut(VIF_PARAEND);
    inPara = false;
  }
  if (gHofFile) {
    if (!hofHasPara) {
      PutBControl(PARSTART, 0);
      PutOut(' ');
      PutOut(VIF_PARAEND);
    }
    PutBControl(HOFCONT, 0);
    SendOutputTo(0, nullptr);
    copyDefinition(gHofFile);
    fclose(gHofFile);
    gHofFile = nullptr;
    CopyStr(inHdr ? curHdr : curFtr, gHofFileName, kVdPathMax);
  } else {
    PutBControl(HOFCONT, 0);
  }
  PagCurr.w[pLeft] = gHofLeft, PagCurr.w[pRight] = gHofRight;
  if (!Earlier) TRcolCount = gHofCols, TRcolGap = gHofGap, TRcolBal = gHofBal, colTextOpen = gHofColText;
  inHdr = inFtr = 0;
  screenObjs = startingHOF = false;
  StoredPLines = 0;
  Done = 0;
  // The earlier generation switches the output to the target once more.
  if (Earlier) SendOutputTo(0, nullptr);
  ProcBodyPage();
}

// The header or footer a body page still needs, started; false when none.
bool StartPendingHof(const PageRec& rec) {
  HofEntry* e = rec.background[0] ? hofEntry(rec.background, 0) : nullptr;
  int type = 0;
  if (e) {
    type = !e->hdrDone ? 1 : !e->ftrDone ? 2 : 0;
  } else if (strncmp(rec.background, "Default", 7) == 0) {
    bool two = PagCurr.w[pTwoSides] != 0;
    // The right master page serves every page of a single-sided document.
    if (!defRtDone && (e = hofEntry("", 2))) {
      if (!e->hdrDone) {
        type = two ? 5 : 1;
        defRtHdrDefined = true;
      } else if (!e->ftrDone) {
        type = two ? 6 : 2;
        defRtFtrDefined = true;
      } else {
        defRtDone = true;
      }
    }
    if (two && !type && !defLtDone && (e = hofEntry("", 1))) {
      if (!e->hdrDone) {
        type = 3;
        defLtHdrDefined = true;
      } else if (!e->ftrDone) {
        type = 4;
        defLtFtrDefined = true;
      } else {
        defLtDone = true;
      }
    }
  }
  if (!e) return false;
  if (!type) {
    // Only a page that names its master page comes back to kept definitions:
    // once the default ones are made, "Default" writes nothing more.
    if (rec.background[0] && strncmp(rec.background, "Default", 7) != 0) WriteHofCode(*e);
    return false;
  }
  CreateHofCode(*e, type);
  return true;
}

}  // namespace

int HofZoneOf(int32_t y, int32_t y2) {
  if (y2 <= topCand && y2 <= 3000) return 0;
  int64_t below = int64_t(tempPage.height) - y;
  return below > 0 && below <= botCand ? 1 : -1;
}

void HofZoneFile(int side, int kind, int32_t id) {
  if (!pageDefining || side < 0 || side > 1) return;
  switch (kind) {
    case 0: ++tempPage.zoneObjects[side]; break;
    case 1: ++tempPage.zoneLines[side]; break;
    case 2: ++tempPage.zoneFrames[side]; break;
    default: {
      int32_t* slots = tempPage.zoneRects[side];
      int i = 0;
      while (i < 3 && slots[i]) ++i;
      slots[i] = id;
      break;
    }
  }
}

void PutHofMargins() {
  if (!startingHOF) return;
  startingHOF = false;
  PutIControl(LMARGIN, PagCurr.w[pLeft]);
  PutIControl(RMARGIN, PagCurr.w[pWidth] - PagCurr.w[pRight]);
}

// What a header holds lies above the master page's top margin line, what a
// footer holds below its bottom margin line; a text rectangle or frame elsewhere
// is left out.
bool HofInZone() {
  int32_t H = gHofHeight;
  return inHdr ? (int64_t(Top) + High <= int64_t(gHofTop) + 150 || (OwnWriter && Top <= H / 2))
               : (int64_t(Top) >= int64_t(H) - gHofBottom - 150 || (OwnWriter && Top >= H / 2));
}

void HofCheckTextRect() {
  int32_t W = gHofWidth;
  if (!HofInZone() || Left < 0 || Left + Wide < 0) {
    skipTRect = true;
    return;
  }
  PagCurr.w[pLeft] = Left;
  PagCurr.w[pRight] = W - Left - Wide;
  if (PagCurr.w[pRight] < 0) PagCurr.w[pLeft] = Left - 50, PagCurr.w[pRight] = 50;
}

void ProcTRFlow() {
  if (skipTRect) return;
  bool inHof = inHdr || inFtr;
  FlowEl* seg = findSegment(gInMasters || inHof, ObjectID);
  // A frame anchored in a header's flow keeps its text rectangles' flows among
  // the body's: the rectangles stand on no page.
  if (!seg && inFrame && inHof) seg = findSegment(false, ObjectID);
  if (!seg) return;
  if (gRectDepth >= kRectNest) return;  // segments nested deeper are left out whole
  // The earlier generation goes on after the comment that ends the statement's
  // line (not after closing brackets on it: they would be lost).
  if (Earlier) SkipLineComment();
  gRectNest[gRectDepth++] = {InTextRect, Itell(), curFlow, inBpRect, colTextOpen,
                             TRcolCount, TRcolGap,  TRcolBal, FrameCurr.pen};
  if (inFrame) colTextOpen = false;
  if (Earlier) {
    if (inFrame) EarlierTextRectInFrame();
    InTextRect = false;
    if (inHof) hofHasPara = true;
    return ProcPageTFlow(seg);
  }
  if (seg->columns > 1) {
    bool onBody = !inFrame && !gInMasters;
    if (!(onBody && bodyColsInForce)) {
      defineColumns(*seg);
      if (onBody) bodyColsInForce = true;
    }
  }
  if (!inFrame && !gInMasters && !inHof) PutOutPageProps();
  if (inFrame) {
    if (FillHasPattern()) WriteRectObject();
    PutBControl(CALLOUT, 3);
    IfrWriteGrPoint(Left, Top);
    PutIControl(PAGEWIDE, Wide);
    PutIControl(PAGEHIGH, High);
    WriteLineAttr(2);
    WriteFillAttr();
    PutBControl(PCOLUMN, seg->columns > 0 ? seg->columns : 1);
    PutIControl(PGUTTER, seg->gap);
    PutIControl(TMARGIN, 0);
    PutIControl(BMARGIN, High);
    PutIControl(LMARGIN, 0);
    PutIControl(RMARGIN, Wide);
    PutBControl(CALLOUT, 2);
  }
  InTextRect = false;
  if (inHof) hofHasPara = true;
  ProcPageTFlow(seg);
}

void EndFlowRectIfDone() {
  if (!inBpRect || !curFlow || Itell() < curFlow->end) return;
  unsigned l = CommandLevel;
  while (l > 0 && (l >= kLevels || ProcEndFuncs[l] != ProcEndTRFlow)) --l;
  if (l == 0 || CommandLevel != l + 1) return;
  CloseCharFmt();
  CommandLevel = l;
  ProcEndTRFlow();
}

void ProcPage() {
  Install(PageCommands, PageProcs, ProcEndPage);
  gBackgroundCount = gBackgroundCount < 1 ? 1 : gBackgroundCount;
  gPageHasFrame = false;
  if (!frPagesLL) frPagesLL = _LList();
  memset(&tempPage, 0, sizeof tempPage);
  topCand = botCand = 0;
  gPagePos = Itell();
  pageDefining = marginsPending = true;
  sideMarginsSet = false;
  curPageType = 0;
  gPageTagNumber = 0;
  gOrientation = 0;
  FrameLeft = FrameTop = 0;
  WalkInstalled();
}

void ScanTRect() {
  if (pageDefining && !inFrame) {
    textRectScan = true;
    marginsPending = true;
  }
  if (!frTRectLL) frTRectLL = _LList();
  memset(&gTRect, 0, sizeof gTRect);
  gTRect.position = Itell();
  gTRect.columns = 1;
  gTRect.chain = 3;
  gTRect.pageType = curPageType;
  gTRect.pageTag = gPageTagNumber;
  Install(TRectSCommands, TRectSProcs, ScanEndTRect);
  WalkInstalled();
}

void ScanTFlow() {
  flowScanning = true;
  Install(SFlowCommands, SFlowProcs, ScanEndFlow);
  gParaPos = 0;
  free(gOpenSeg);  // a flow that a damaged document never ended leaves its segment open
  gOpenSeg = nullptr;
  gKeptTag.length = -1;
  gFlowSideheads = gFlowShPlace = gFlowShWidth = gFlowShGap = 0;
  WalkInstalled();
}

void ProcBodyPage() {
  Done = 0;
  if (!gAnumsReady) {
    InitializeAnums();
    gAnumsReady = true;
    colTextOpen = false;
    flowCut = flowScanning;
    if (flowCut) closeCutSegment();
    flowScanning = false;
  }
  if (gInMasters) return ProcMasterPage();
  int wanted = PagesProcessed + 1;
  // A page whose header or footer definition just ended goes on where it was.
  bool resumed = gHofResume != nullptr;
  PageEl* page = gHofResume;
  gHofResume = nullptr;
  if (!resumed) {
    // Body pages in list order: the search goes on from the page converted last.
    page = gLastBodyPage ? reinterpret_cast<PageEl*>(gLastBodyPage->link.next)
                         : static_cast<PageEl*>(_LListGetFirst(frPagesLL));
    if (page && page->type != 0) page = bodyNeighbour(page, true);
    if (page) gLastBodyPage = page;
  }
  if (!page) return startMasters();
  PageRec rec;
  if (!readPage(page->offset, rec)) return endOfPages();
  if (!resumed) startBodyPage(page, rec, wanted);
  if (StartPendingHof(rec)) {
    gHofResume = page;
    return;
  }
  Trace("body page %d\n", wanted);
  beginPageRead(rec.contents);
  if (pageIsText(rec)) {
    pageLevel(BPageCommands, BPageProcs, ProcEndBodyPage);
  } else {
    int32_t w = rec.width - 1000;
    pageAsFrame(rec, "B_Page_Frame", w < 6000 ? 6000 : w, rec.height - rec.top - rec.bottom, FrameCommands,
                FrameProcs, ProcEndBodyPage);
  }
  TextStarted = false;
}

FNoteEl* FindFootnote(int32_t id) { return gNoteIndex.find(id); }

bool ReadFootnote(const FNoteEl& note, FNoteData& data) { return DataRead(gNtFile, note.offset, &data, sizeof data); }

void FreePageIndexes() {
  for (int i = 0; i < gHofCount; ++i) {
    if (gHof[i].hdrFile[0]) DeleteTempFile(nullptr, gHof[i].hdrFile);
    if (gHof[i].ftrFile[0]) DeleteTempFile(nullptr, gHof[i].ftrFile);
  }
  gHofCount = 0;
  if (gHofFile) {  // a run cut off inside a definition
    SendOutputTo(0, nullptr);
    DeleteTempFile(gHofFile, gHofFileName);
    gHofFile = nullptr;
  }
  gNoteIndex.clear();
  gRectIndex.clear();
  gBodySegIndex.clear();
  gMasterSegIndex.clear();
  gLastBodyPage = nullptr;
  DataDelete(gNtFile);
  gLastNoteOffset = -1;
  free(gOpenSeg);  // a flow cut off before its end leaves its segment open
  gOpenSeg = nullptr;
}

int32_t PageLeft() { return PagCurr.w[pLeft]; }
int32_t PageRight() { return PagCurr.w[pWidth] - PagCurr.w[pRight]; }

void ResetPageState() {
  ResetGrState();
  memset(&tempPage, 0, sizeof tempPage);
  pageDefining = marginsPending = textRectScan = flowScanning = mastersDone = flowCut = false;
  gKeptTag = KeptTag{};
  inBpRect = colTextOpen = colDefined = bodyColsInForce = false;
  topCand = botCand = 0;
  PagesProcessed = 0;
  curPageType = 0;
  moduleOption = 0;
  curFlow = nullptr;
  sideheads = shPlace = shWidth = shGap = 0;
  // The earlier generation has no predefined hidden page.
  gPageTypeCount = Earlier ? 5 : 6;
  for (int i = 0; i < gPageTypeCount; ++i) CopyStr(gPageTypeNames[i], kPageTypeNames[i], kTag);
  CopyStr(gBackgrounds[0], "Default", kTag);
  gBackgroundCount = 1;
  gPageTagCount = 1;
  gOpenSeg = nullptr;
  gParaPos = 0;
  gRectDepth = 0;
  gAnumsReady = false;
  gInMasters = false;
  gMasterIndex = gMasterVisit = 0;
  gPageFrameOpen = false;
  inHdr = inFtr = 0;
  screenObjs = startingHOF = false;
  gHofCount = gHofTagID = 0;
  defRtHdrDefined = defRtFtrDefined = defRtDone = defLtHdrDefined = defLtFtrDefined = defLtDone = false;
  gHofResume = nullptr;
  gHofFile = nullptr;
  curHdr[0] = curFtr[0] = 0;
  memset(gVisited, 0, sizeof gVisited);
  ResetTextState();
  ResetSideHeads();
  memset(aNumList, 0, sizeof aNumList);
  curAnum = 0;
  AnumVal[0] = 0;
}

}  // namespace mifr
