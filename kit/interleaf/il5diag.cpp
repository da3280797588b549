// The Interleaf reader's diagrams: the frame group written around a drawing (its
// name, placement, anchoring, wrapping, clipping and size), the graphic-object
// scanner with its nesting stack, the measuring pass that finds a drawing's
// extent, the emptiness test of a drawing, and the master frames whose drawings
// other frames share. Groups are converted; the other kinds of object are read
// over and counted.
#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

int currMstrFr = -1;

namespace {
constexpr int kLevels = 300;      // kinds on the nesting stack
constexpr int kSavedStates = 100;  // flags saved per level
constexpr int kMasters = 200;

// Object kinds by letter, with the version each is accepted in and the number of
// arguments its reader takes.
constexpr char kLetters[] = "vgpeaStTVXiEmnoNzCD";
constexpr int kKinds = 19;
const int kVersions[kKinds] = {7, 9, 8, 9, 9, 14, 14, 15, 9, 0, 18, 16, 9, 6, 4, 10, 5, 6, 0};
int kArgLimits[kKinds] = {11, 2, 6, 16, 23, 22, 12, 14, 11, 2, 44, 32, 8, 13, 7, 25, 18, 2, 0};
// The older editions' graphics versions 4 and 6 know the first 14 kinds, with
// their own versions and argument counts; their arguments have no reserved third
// one, so that a kind's own arguments begin one earlier than in version 11.
constexpr int kOldKinds = 14;
const int kV4Versions[kOldKinds] = {4, 9, 7, 5, 5, 10, 8, 8, 8, 0, 13, 10, 8, 5};
const int kV4ArgLimits[kOldKinds] = {9, 2, 3, 12, 19, 15, 8, 25, 9, 2, 2, 25, 6, 12};
const int kV6Versions[kOldKinds] = {6, 9, 8, 8, 8, 13, 14, 12, 9, 0, 15, 15, 8, 5};
const int kV6ArgLimits[kOldKinds] = {10, 2, 5, 15, 22, 21, 11, 13, 11, 2, 37, 30, 6, 12};
int grOld = 0;  // 4 or 6 for a drawing of an older edition, 0 for version 11
enum { kLine = 0, kGroup = 1, kPolygon = 2, kEllipse = 3, kArc = 4, kSpline = 5, kText = 6, kTextBlock = 7, kVector = 8,
       kDataList = 9, kImage = 10, kEquation = 12, kEpsi = 13, kNamed = 15, kBezier = 16, kData = 18, kUnknownKind = 19 };

constexpr int kPastArguments = 1 << 20;  // an argument count past every object's
int GrLevel = 0;
int ObjTypeStack[kLevels];
uint32_t PreviousStates[kSavedStates];
int ArgCount = 0, CurrObjType = 0, ObjLetterType = 0;
int GraphicsErrors = 0;
long LastZ = 0, CurrZ = 0;
int polyNest = 0;
bool skipGrText = false;
// Cleared by an object of a kind whose reading a kept drawing does not stand for.
bool drawingPlain = false;

// Depth sort. An object drawn below the one before it (a smaller depth) is
// entered with the offset of its records from the diagram's start in the output
// buffer; at the diagram's end the entered objects are put in depth order. The
// diagram's records are sorted where they stand in the buffer: a diagram that
// outgrows it keeps its file order.
constexpr int kSortEntries = 200;
constexpr int kDiagramSlot = 5;  // the output position of the diagram's start
struct SortEntry {
  long depth, start;
};
SortEntry ObjectData[kSortEntries];
int ObjPosNum = 0;
bool SortErr = false;
long ObjectPos = 0;
int lastEntryLevel = -1;  // the level of the object entered last, while it is open
long sortEnd = -1;        // where the object entered last ended

long outRel() {
  long base = GetOutPtr(kDiagramSlot);
  return base == kVdNoPos ? -1 : OWrite - base;
}

void clearSortTable() {
  ObjPosNum = 0;
  LastZ = 0;
  lastEntryLevel = -1;
  sortEnd = -1;
}

void SortObjects() {
  long base = GetOutPtr(kDiagramSlot);
  OutPtrList[kDiagramSlot] = kVdNoPos;
  if (ObjPosNum < 1 || SortErr || base == kVdNoPos || sortEnd < 0 || ErrType != 0) {
    clearSortTable();
    return;
  }
  long first = ObjectData[0].start;
  std::vector<uint8_t> region(OutBuf + base + first, OutBuf + base + sortEnd);
  std::vector<SortEntry> order(ObjectData, ObjectData + ObjPosNum);
  std::stable_sort(order.begin(), order.end(), [](const SortEntry& a, const SortEntry& b) { return a.depth < b.depth; });
  auto length = [](long start) {
    for (int i = 0; i < ObjPosNum; ++i)
      if (ObjectData[i].start == start) return (i + 1 < ObjPosNum ? ObjectData[i + 1].start : sortEnd) - start;
    return 0L;
  };
  uint8_t* out = OutBuf + base + first;
  for (const SortEntry& e : order) {
    long n = length(e.start);
    if (n <= 0) continue;
    memcpy(out, region.data() + (e.start - first), size_t(n));
    out += n;
  }
  clearSortTable();
}

struct MasterFrame {
  long diagram, back;
  Il5FrameProp prop;
};
MasterFrame mstrFrames[kMasters];
int mstrFrCount = 0;

// The kind of each byte's letter in one look-up.
constexpr struct KindOfByte {
  uint8_t kind[256];
  constexpr KindOfByte() : kind() {
    for (uint8_t& k : kind) k = kUnknownKind;
    for (int i = 0; i < kKinds; ++i) kind[uint8_t(kLetters[i])] = uint8_t(i);
  }
} kKindOfByte;

int kindOf(int letter) {
  int kind = letter >= 0 && letter < 256 ? int(kKindOfByte.kind[letter]) : int(kUnknownKind);
  return grOld && kind >= kOldKinds ? kUnknownKind : kind;
}

// An argument's number as the readers of version 11 count it.
int argOf(int count) { return grOld && count >= 3 ? count + 1 : count; }

// The argument of a text as version 11 numbers it where its contents are
// concerned: under version 4 a text string's text is its eighth argument and a
// text block's micro-document its 25th.
int textArgOf(int kind, int count) {
  if (grOld != 4) return argOf(count);
  if (count != (kind == kText ? 8 : 25)) return 0;
  return kind == kText ? 12 : 14;
}

// The last argument a kind's reader takes.
int argLimit(int kind) {
  if (grOld) return kind < kOldKinds ? (grOld == 4 ? kV4ArgLimits : kV6ArgLimits)[kind] : 0;
  return kArgLimits[kind < kKinds ? kind : 0];
}

bool accepted(int kind, long version) {
  if (grOld) {
    return kind < kOldKinds && version == (grOld == 4 ? kV4Versions : kV6Versions)[kind];
  }
  if (kind >= kKinds) return false;
  return version == kVersions[kind] || (kind == 10 && version == 20);
}

// Only the levels below this count were written since the flags saved per
// level were last cleared, so a clear goes no further: a drawing taken whole
// writes none.
int previousStatesUsed = kSavedStates;

void resetPreviousStates() {
  if (previousStatesUsed > 0) memset(PreviousStates, 0, size_t(previousStatesUsed) * sizeof PreviousStates[0]);
  previousStatesUsed = 0;
}

void incrementGlevel() {
  if (GrLevel < kSavedStates) {
    PreviousStates[GrLevel] = il5State;
    if (GrLevel >= previousStatesUsed) previousStatesUsed = GrLevel + 1;
  }
  ++GrLevel;
  if (GrLevel < kLevels) ObjTypeStack[GrLevel] = 0;
}

void decrementGlevel() {
  if (GrLevel <= 0) return;  // a ')' with no open object
  if (GrLevel < kLevels) ObjTypeStack[GrLevel] = 0;
  --GrLevel;
  if (GrLevel < kSavedStates) {
    il5State = PreviousStates[GrLevel];
    PreviousStates[GrLevel] = 0;
  }
}

void restoreKind() {
  int k = GrLevel >= 0 && GrLevel < kLevels ? ObjTypeStack[GrLevel] : 0;
  CurrObjType = ObjLetterType = k;
}

}  // namespace

// Skips an object whose letter and version were read (mode 0 and 1), or a text
// block up to its "<End Text>" and the ')' after it (mode 2); the input is left at
// the closing ')' or '>'.
void SkipObj(int mode) {
  int depth = 1, c = 0;
  // The bytes that change no depth are passed at once.
  while ((mode == 2 || depth > 0) && (Il5SkipTo<'\\', '(', '<', ')', '>'>(), (c = Il5Get()) >= 0)) {
    if (c == '\\') {
      Il5Get();
    } else if (c == '(' || c == '<') {
      if (Il5Peek() == '<') {
        Il5Get();
        continue;
      }
      if (c == '<' && mode == 2 && Il5TakeWord("End Text>")) {
        while ((c = Il5Get()) >= 0 && c != ')') {
        }
        break;
      }
      ++depth;
    } else if (c == ')' || c == '>') {
      --depth;
    }
  }
  // At the end of the input nothing is put back: the loops above stop there.
  if (c == ')' || c == '>') Il5Unget();
  if (GrLevel >= 1 && GrLevel < kLevels) restoreKind();
}

void SkipArg() {
  // In the buffer while it holds the argument up to the byte after it, left as
  // the step back over that byte leaves the input.
  if (!Done && IRead >= 0 && ErrType == 0) {
    const long end = Il5ArgEnd(InBuf, IRead, ILimit);
    if (end < ILimit) {
      IRead = end;
      il5LastEnded = false;
      il5LastChar = -1;
      return;
    }
  }
  for (int c; ErrType == 0 && (c = Il5Get()) >= 0;) {
    if (c == '\\') {
      Il5Get();
    } else if (c == '(' || c == ')' || c == ',' || c == '>') {
      Il5Unget();
      return;
    }
  }
}

int Il5ObjectLetter() { return ObjLetterType; }
void Il5RefuseObject() {
  ++GraphicsErrors;
  // Its end writes nothing.
  if (GrLevel >= 1 && GrLevel < kLevels) ObjTypeStack[GrLevel] = kNamed;
  SkipObj(0);
}

void Iil5grWritePoint(int32_t x, int32_t y) {
  PutXYControl(GRPOINT, long(x) - CurrFrameProp.minX, long(y) - CurrFrameProp.minY);
}

void Iil5grCheckScanPt(int32_t x, int32_t y) {
  Il5FrameProp& f = CurrFrameProp;
  if (x < f.minX) f.minX = x;
  if (x > f.maxX) f.maxX = x;
  if (y < f.minY) f.minY = y;
  if (y > f.maxY) f.maxY = y;
}

namespace {
// Whether a text string's text is empty, its arguments read in the buffer as the
// reading byte by byte below reads them: 1 or 0, or -1 when the buffer ends first.
int textStringEmptyInPlace() {
  if (Done || IRead < 0) return -1;
  const uint8_t* const in = InBuf;
  const long limit = ILimit;
  long i = IRead;
  for (int count = 0; i < limit;) {
    const uint8_t c = in[i++];
    if (c == '(' || c == '>') return 1;
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c != ',') continue;
    while (i < limit && (in[i] == ' ' || in[i] == '\t' || in[i] == '\n' || in[i] == '\r')) ++i;
    if (++count > argLimit(kText)) return 1;
    if (textArgOf(kText, count) == 12) {
      while (i < limit && (in[i] == '\r' || in[i] == '\n' || in[i] == ' ')) ++i;
      if (i >= limit) return -1;
      return in[i] == ')' || in[i] == ',' || in[i] == '>' ? 1 : 0;
    }
    // Passed up to the '(', ')', ',' or '>' after it, which is left.
    if ((i = Il5ArgEnd(in, i, limit)) >= limit) return -1;
  }
  return -1;
}

// Whether the text object whose letter and version were just read holds no text.
int IsGrTextEmpty(int kind) {
  long at = Il5Tell();
  clearSortTable();
  if (kind == kText && ErrType == 0) {
    const int empty = textStringEmptyInPlace();
    if (empty >= 0) {
      Il5Seek(at);
      ArgCount = 0;
      return empty;
    }
  }
  bool empty = true;
  int count = 0;
  bool scanning = true;
  while (scanning && ErrType == 0) {
    int c = Il5Get();
    if (c < 0 || c == '(' || c == '>') break;
    if (c == '\\') {
      Il5Get();
      continue;
    }
    if (c != ',') continue;
    Il5SkipWhite();
    if (++count > argLimit(kind)) break;
    int arg = textArgOf(kind, count);
    if (arg <= 3) {
      SkipArg();
      continue;
    }
    if (kind == kText && arg == 12) {
      for (int t; (t = Il5Get()) >= 0;) {
        if (t == '\r' || t == '\n' || t == ' ') continue;
        if (t == ')' || t == ',' || t == '>') break;
        empty = false;
        break;
      }
      scanning = false;
    } else if (kind == kTextBlock && arg == 14) {
      // The micro-document is empty when its first command, before any text, ends it.
      for (int t; (t = Il5Get()) >= 0;) {
        if (t == 0 || t == '\t' || t == '\n' || t == '\r' || t == 0x1A) continue;
        if (t == '<' && Il5Peek() != '#') {
          Iil5GetName();
          empty = strcmp(NameBuf, "End Text") == 0;
        } else {
          empty = false;
        }
        break;
      }
      scanning = false;
    } else {
      SkipArg();
    }
  }
  Il5Seek(at);
  ArgCount = 0;
  return empty ? 1 : 0;
}

// The version after "V", the input at the number.
void GraphicsVersion() {
  long version = Il5GetInteger();
  grOld = il5Edition && (version == 4 || version == 6) ? int(version) : 0;
  if (Il5Is(SkipContent)) return;
  if (il5Edition ? grOld == 0 : version != 11) {
    ++GraphicsErrors;
    SkipObj(0);
    return;
  }
  Il5Get();
  Il5SkipWhite();
}

void StartingObj() {
  Il5SkipWhite();
  ArgCount = 0;
  int kind = kindOf(Il5Get());
  ObjLetterType = kind;
  long version = Il5GetInteger();
  bool measuring = Il5Is(SkipContent);
  if (!accepted(kind, version) || GrLevel >= kSavedStates) {
    ++GraphicsErrors;
    SkipObj(0);
    if (Il5Peek() == ')') Il5Get();
    decrementGlevel();
    restoreKind();
    // The enclosing object's own arguments came before this one: a ',' after it
    // is none of them (its depth would be taken for the next object's).
    ArgCount = kPastArguments;
    return;
  }
  if (GrLevel < kLevels) ObjTypeStack[GrLevel] = kind;
  CurrObjType = kind;
  ObjectPos = outRel();
  if (kind != kGroup && kind != kLine && kind != kPolygon && kind != kText) drawingPlain = false;
  switch (kind) {
    case kGroup:
      if (!measuring) PutBControl(GROUPTYP, 1);
      return;
    case kLine:
      il5State |= lineSegment;
      if (!measuring) {
        PutBControl(GROBJECT, 1);
        PutBControl(LINEPROP, 1);
      }
      return;
    case kPolygon:
      if (Il5Is(InEpsi)) {
        // An EPSI object's preview is not converted: its PostScript is.
        SkipObj(0);
        if (Il5Peek() == ')') Il5Get();
        decrementGlevel();
        restoreKind();
        return;
      }
      if (!measuring) ++polyNest;
      return;
    case kEpsi:
      il5State |= InEpsi;
      Il5StartEpsi();
      if (!measuring) {
        PutBControl(FRAMPROP, 9);
        PutBControl(GROBJECT, 1);
      }
      return;
    case kImage:
      il5State = (il5State | InImage | InImageHead) & ~uint32_t(InImageRaster);
      if (version == 20) kArgLimits[kImage] = 67;
      Il5StartImage(int(version), grOld);
      if (!measuring) {
        PutBControl(FRAMPROP, 2);
        PutBControl(GROBJECT, 1);
      }
      return;
    case kEllipse:
      il5State |= InEllipse;
      if (!measuring) {
        PutBControl(GROBJECT, 1);
        PutBControl(GRCLOSED, 1);
        PutBControl(LINEPROP, 2);
      }
      return;
    case kVector:
      il5State = (il5State | InPlotPoints | SkipPlotData | PenUp) & ~uint32_t(InPlotData);
      if (!measuring) PutBControl(GROBJECT, 1);
      return;
    case kSpline:
      if (!measuring) {
        PutBControl(GROBJECT, 1);
        PutBControl(LINEPROP, 2);
      }
      return;
    case kText:
    case kTextBlock:
      // An empty text writes nothing.
      skipGrText = IsGrTextEmpty(kind) != 0;
      if (skipGrText) {
        SkipObj(1);
      } else if (!measuring) {
        PutBControl(CALLOUT, kind == kText ? 1 : 3);
      }
      return;
    case kEquation:
      // Its placeholder is counted as a loss.
      il5State |= InMathCallout;
      if (!measuring) {
        PutBControl(CALLOUT, 1);
        ++il5Unconverted;
      }
      return;
    case kDataList:
    case kData:
    case kNamed:
    case kBezier:
    case kArc:
      return;
    default:
      break;
  }
  // The shapes, texts and images of a drawing are read over; an empty text
  // object is no loss.
  bool emptyText = kind == kTextBlock && IsGrTextEmpty(kind);
  if (!measuring && !emptyText) ++il5Unconverted;
  SkipObj(kind == kTextBlock ? 2 : 0);
}

void EndingObj() {
  Il5SkipWhite();
  if (GrLevel <= 0) return;  // a ')' with no open object
  bool measuring = Il5Is(SkipContent);
  switch (CurrObjType) {
    case kText:
    case kTextBlock:
      if (!skipGrText && !measuring) PutBControl(CALLOUT, 0);
      break;
    case kEpsi:
      Il5EndEpsi();
      if (!measuring) {
        PutBControl(GROBJECT, 0);
        PutBControl(FRAMPROP, 1);
      }
      break;
    case kImage:
      Il5EndImage();
      il5State &= ~uint32_t(InImage | InImageHead | InImageRaster);
      if (!measuring) {
        PutBControl(GROBJECT, 0);
        PutBControl(FRAMPROP, 1);
      }
      break;
    case kEquation:
      if (Il5Is(InMathCallout)) {
        il5State &= ~uint32_t(InMathCallout);
        if (!measuring) PutBControl(CALLOUT, 0);
      }
      break;
    case kGroup:
    case kPolygon:
      if (!measuring) PutBControl(GROUPTYP, 0);
      if (CurrObjType == kPolygon && polyNest > 0) --polyNest;
      break;
    case kEllipse:
    case kArc:
      if (!measuring) PutCircularArc();
      [[fallthrough]];
    case kLine:
    case kVector:
    case kSpline:
    case kBezier:
      il5State &= ~uint32_t(InPlotPoints | InEllipse);
      if (!measuring) PutBControl(GROBJECT, 0);
      break;
    default:
      break;
  }
  if (GrLevel == lastEntryLevel && !measuring) {
    sortEnd = outRel();
    lastEntryLevel = -1;
  }
  // A point list leaves its bits to the next one of its vector list, and an
  // image's header list says what its next list holds.
  bool dataList = CurrObjType == kDataList || CurrObjType == kData;
  constexpr uint32_t kKept = SkipPlotData | InPlotData | PenUp | InImageHead | InImageRaster;
  uint32_t points = il5State & kKept;
  decrementGlevel();
  if (dataList) il5State = (il5State & ~kKept) | points;
  restoreKind();
}

void NextArg() {
  Il5SkipWhite();
  ++ArgCount;
  bool measuring = Il5Is(SkipContent);
  if (CurrObjType == kDataList || CurrObjType == kData) {
    if (ArgCount == 1) {
      PlotCount = Il5GetInteger();
      if (Il5Is(InImage)) Il5ImageListCount(PlotCount);
    } else if (ArgCount == 2 && Il5Is(InPlotPoints)) {
      PutPlotPoints();
    } else if (ArgCount == 2 && Il5Is(InImageRaster)) {
      ProcessImageRaster();
    } else if (ArgCount == 2 && Il5Is(InImageHead)) {
      ProcessImage3Head();
    } else if (ArgCount == 2 && Il5Is(InEpsi)) {
      ProcessEpsiPS(CurrObjType == kDataList);
      // The list's ')' was read with it.
      decrementGlevel();
      restoreKind();
    } else {
      SkipArg();
    }
    return;
  }
  if (ArgCount == 1) {
    if (Il5Is(lineSegment)) {
      il5State &= ~uint32_t(lineSegment);
      Il5GetInteger();
      return;
    }
    CurrZ = Il5GetInteger();
    if (CurrZ < LastZ && !SortErr && !measuring) {
      if (ObjPosNum <= kSortEntries - 2 && ObjectPos >= 0) {
        ObjectData[ObjPosNum++] = {CurrZ, ObjectPos};
        lastEntryLevel = GrLevel;
        sortEnd = -1;
      } else {
        SortErr = true;
      }
    }
    LastZ = CurrZ;
  } else if (ArgCount == 2) {
    Il5SkipWhite();
    bool negative = Il5Peek() == '-';
    if (negative) Il5Get();
    long programValue = Il5GetInteger();
    if (negative) programValue = -programValue;
    if (!measuring && CurrObjType != kPolygon) PutLControl(PROGSPEC, programValue);
    if (CurrObjType == kGroup) {
      Il5SkipWhite();
      if (Il5Peek() == ',') Il5Get();
      if (captionPos && !grCaption && !measuring) Iil5grWriteCaption();
    }
  } else if (argOf(ArgCount) == 3 ||
             ((grOld || CurrObjType != kSpline) && ArgCount > argLimit(ObjLetterType))) {
    SkipArg();
  } else {
    // The readers of the round-reading kinds may set the number back.
    int arg = argOf(ArgCount);
    switch (CurrObjType) {
      case kLine:
        if (grOld == 4 && ArgCount >= 7) {
          PutOldBorder(ArgCount - 6);
        } else {
          ProcessLineArg(arg);
        }
        break;
      case kPolygon: grOld == 4 ? ProcessPoly3Arg(ArgCount) : ProcessPolyArg(arg); break;
      case kEllipse: grOld == 4 ? ProcessEllipse3Arg(ArgCount) : ProcessEllipseArg(arg); break;
      case kArc: grOld == 4 ? ProcessArc3Arg(ArgCount) : ProcessArcArg(arg); break;
      case kText:
        if (grOld == 4) {
          ProcessTextStr3Arg(ArgCount);
        } else {
          ProcessTextStrArg(arg);
        }
        break;
      case kTextBlock:
        if (grOld == 4) {
          ProcessTextDoc3Arg(ArgCount);
        } else {
          ProcessTextDoc4Arg(arg);
        }
        break;
      case kEquation: ProcessMathArg(arg, grOld == 4); break;
      case kEpsi: ProcessEpsiArg(arg); break;
      case kImage:
        if (grOld) {
          ProcessImageOldHead(arg);
        } else if (ImageVersion == 5) {
          ProcessImage4Head(arg);
        } else {
          ProcessImage6Head(arg);
        }
        break;
      case kVector: ProcessVectorArg(arg); break;
      case kSpline: grOld == 4 ? ProcessSpline3Arg(arg) : ProcessSplineArg(arg); break;
      case kBezier: ProcessBezierArg(arg); break;
      default: SkipArg(); break;
    }
    ArgCount = grOld && arg >= 4 ? arg - 1 : arg;
  }
}

// The object loop over a drawing up to the '>' that closes its frame command,
// which is left unread. Returns false when the input or an error ended it first.
bool graphicLoop() {
  bool measuring = Il5Is(SkipContent);
  while (ErrType == 0) {
    int c = Il5Get();
    if (c < 0) return false;
    switch (c) {
      case '(':
        incrementGlevel();
        StartingObj();
        break;
      case ')':
        EndingObj();
        break;
      case ',':
        if (CurrObjType == kLine && ArgCount == 0 && grOld != 4 && Il5Is(lineSegment)) {
          if (int read = Il5LineArgsInPlace(!grOld)) {
            ArgCount = read;
            break;
          }
        }
        NextArg();
        break;
      case 'V':
        if (!measuring) Il5ResetFill();
        Il5NewDiagramImages(false);
        GrLevel = 0;
        ObjTypeStack[0] = 0;
        resetPreviousStates();
        GraphicsVersion();
        break;
      case '\\':
        Il5Get();
        break;
      case '>':
        // An EPSI object or image left open ends as its kind does.
        for (int kind : {int(kEpsi), int(kImage)}) {
          if (!Il5Is(kind == kEpsi ? InEpsi : InImage)) continue;
          int at = std::min(GrLevel, kLevels - 1);
          while (at > 0 && ObjTypeStack[at] != kind) --at;
          if (at <= 0) continue;
          while (GrLevel > at) decrementGlevel();
          restoreKind();
          Il5Unget();
          EndingObj();
          Il5Get();
          break;
        }
        while (GrLevel > 0) {
          decrementGlevel();
          if (!measuring) PutBControl(GROUPTYP, 0);
        }
        GrLevel = 0;
        resetPreviousStates();
        Il5Unget();
        return true;
      default:
        break;
    }
  }
  return false;
}

void putGrPoint(double x, double y) { PutXYControl(GRPOINT, lround(x * 1000), lround(y * 1000)); }

// Anchoring of frames placed at an anchor or a footnote.
void anchorClassA(const Il5FrameProp& f) {
  PutXBControl(ANCHTYPE, 1);
  PutXBControl(HORIZREF, 0);
  PutBControl(ALIGNTYP, 0);
  PutXBControl(VERTREF, 0);
  PutBControl(ALIGNTYP, f.vAlign == 4 ? 4 : 5);
  for (int v : {1, 4, 0}) PutXBControl(WRAP, v);
  PutXYControl(GRPOINT, 0, 0);
}

// Frames at the top or bottom of the page or following the text.
void anchorClassB(Il5FrameProp& f, double textW, double textH) {
  PutXBControl(ANCHTYPE, 3);
  for (int v : {1, 3, 0}) PutXBControl(WRAP, v);
  PutXBControl(VERTREF, f.height > textH ? 3 : 1);
  PutXBControl(HORIZREF, f.width > textW ? 3 : 1);
  bool top = f.placement == kPlTop || f.placement == kPlTopOfPage;
  PutBControl(ALIGNTYP, top ? 4 : 5);
  static const uint8_t kHorizontal[4] = {0, 1, 2, 17};
  if (f.hAlign == 1) f.hOffset = -f.hOffset;
  PutBControl(ALIGNTYP, kHorizontal[f.hAlign & 3]);
  putGrPoint(f.hOffset, f.vOffset);
}

// Frames following their anchor, overlays, underlays, side frames and repeating
// frames.
void anchorClassC(Il5FrameProp& f, double textW, double textH) {
  const Il5PageProp& p = CurrPageProp;
  bool following = f.placement == kPlFollowingAnchor;
  bool over = f.placement == kPlOverlay || f.placement == kPlUnderlay;
  PutXBControl(ANCHTYPE, following || f.vRef == 20 || f.repeating ? 2 : 3);
  PutXBControl(WRAP, 1);
  int wrap = 4;
  if (following || f.repeating) {
    wrap = 3;
  } else if (over) {
    wrap = long(1000 * f.width) > 3500 || long(1000 * f.height) > 5000 ? 2 : 4;
  }
  PutXBControl(WRAP, wrap);
  PutXBControl(WRAP, 0);

  int vref = 1;
  switch (f.vRef) {
    case 2: case 4: case 9: case 10: vref = 3; break;
    case 20:
      vref = f.height > textH ? 3 : f.height > textH * 2 / 3 ? 1 : (following || over) ? 2 : 0;
      break;
    default: break;
  }
  int href;
  switch (f.hRef) {
    case 1: href = 2; break;
    case 2: case 4: case 5: case 6: case 11: case 12: case 13: case 14: href = 3; break;
    case 20: href = f.width > textW ? 3 : f.width > textW * 2 / 3 ? 1 : 0; break;
    default: href = f.repeating && f.width > textW ? 3 : 1; break;
  }
  PutXBControl(VERTREF, vref);
  PutXBControl(HORIZREF, href);

  double H = floor(f.height * 1000 + 0.5) / 1000, W = floor(f.width * 1000 + 0.5) / 1000;
  int valign;
  if (f.vAlign == 5) {
    if (f.vRef == 10) f.vOffset = float(p.bottom - H - f.vOffset);
    valign = f.vRef == 10 ? 5 : 4;
  } else if (f.vRef == 9) {
    f.vOffset = float(p.top - H + f.vOffset);
    valign = 4;
  } else {
    if (f.vRef != 20) f.vOffset = f.vOffset > 0 ? 0 : -f.vOffset;
    valign = 5;
  }
  int halign = 17;
  int r = f.hRef;
  switch (f.hAlign) {
    case 0:
      if (r == 6 || r == 12) {
        f.hOffset = float(p.right + fabs(f.hOffset));
        halign = 1;
      } else {
        halign = r == 13 ? 17 : r == 14 ? 18 : 0;
      }
      break;
    case 1:
      if (r == 5 || r == 11) {
        f.hOffset = float(f.hOffset > 0 ? p.left - W + f.hOffset : p.left + f.hOffset);
        halign = 0;
      } else if (r == 13 || r == 14) {
        halign = r == 13 ? 17 : 18;
      } else {
        f.hOffset = -f.hOffset;
        halign = 1;
      }
      break;
    case 2:
      if (r == 5 || r == 11) {
        f.hOffset = float(f.hOffset > 0 ? (p.left - W) / 2 + f.hOffset : p.left / 2 + f.hOffset);
        halign = 0;
      } else {
        f.hOffset = 0;
        halign = r == 13 ? 17 : r == 14 ? 18 : 2;
      }
      break;
    default:
      break;
  }
  PutBControl(ALIGNTYP, valign);
  PutBControl(ALIGNTYP, halign);
  putGrPoint(f.hOffset, f.vOffset);
}
}  // namespace

int il5Unconverted = 0;
int Il5GraphicsErrors() { return GraphicsErrors; }

void Il5InitDiagrams() {
  GrLevel = 0;
  memset(ObjTypeStack, 0, sizeof ObjTypeStack);
  resetPreviousStates();
  // A drawing's scan may meet arguments before its first object: they go to the
  // kind and count of a fresh start, not to those the last document ended with.
  ArgCount = CurrObjType = ObjLetterType = 0;
  CurrZ = 0;
  polyNest = 0;
  ObjectPos = 0;
  skipGrText = false;
  grOld = 0;
  GraphicsErrors = 0;
  SortErr = false;
  clearSortTable();
  mstrFrCount = 0;
  currMstrFr = -1;
  Il5ForgetFrameProps();
  Il5ForgetDrawing();
  FootNum = 0;
  il5Unconverted = 0;
  kArgLimits[kImage] = 44;
  Il5InitImages();
  Il5InitShapes();
  Il5InitTexts();
}

void Il5CloseDataList() {
  decrementGlevel();
  restoreKind();
}

void Iil5grWriteCaption() {
  long back = Il5Tell();
  Il5Seek(captionPos);
  for (int v : {1, 6, 8, 2}) PutXBControl(CAPTION, v);
  uint32_t micro = il5State & ProcessingMicroDocument;
  il5State |= ProcessingMicroDocument;
  inCaption = true;
  captionCount = 0;
  try {
    Iil5ReadInput();
  } catch (const Il5EndOfText&) {
  }
  il5State = (il5State & ~uint32_t(ProcessingMicroDocument)) | micro;
  capEndPos = Il5Tell();
  Il5Seek(back);
  PutXBControl(CAPTION, 0);
  grCaption = true;
  inCaption = false;
}

namespace {
// The drawing read last, kept while its reading was plain: groups, polygon
// groups, lines and text strings, without a backslash, a caption, a refused
// object or a loss, its bytes in the buffer from its version through the byte
// after its closing '>' and its records in the output buffer. A drawing of the
// same bytes read in the same state (the reader's flags, what the object, shape
// and text readers left, the colour map and patterns, the frame's origin) puts
// the same records and leaves the same state: it takes them at once. Documents
// repeat their figures.
struct DrawingState {
  uint32_t flags;
  int argCount, objType, letterType, grOld, polyNest, sortEntries, lastEntryLevel, imageArgs;
  long lastZ, currZ, objectPos, sortEnd, plotCount;
  bool skipGrText, sortErr;
  int32_t minX, minY;
  const Il5Edition* edition;
  unsigned colourEdits;
  int colours, xPatterns;
  uint8_t patternMap[12], xPatternMap[kIl5Patterns];
};

DrawingState drawingState() {
  DrawingState d;
  memset(&d, 0, sizeof d);  // compared whole
  d.flags = il5State;
  d.argCount = ArgCount, d.objType = CurrObjType, d.letterType = ObjLetterType, d.grOld = grOld;
  d.polyNest = polyNest, d.sortEntries = ObjPosNum, d.lastEntryLevel = lastEntryLevel;
  d.imageArgs = kArgLimits[kImage];
  d.lastZ = LastZ, d.currZ = CurrZ, d.objectPos = ObjectPos, d.sortEnd = sortEnd, d.plotCount = PlotCount;
  d.skipGrText = skipGrText, d.sortErr = SortErr;
  d.minX = CurrFrameProp.minX, d.minY = CurrFrameProp.minY;
  d.edition = il5Edition;
  d.colourEdits = rgbMapEdits, d.colours = rgbMax, d.xPatterns = xPatCount;
  memcpy(d.patternMap, patternMap, sizeof d.patternMap);
  memcpy(d.xPatternMap, xPatternMap, sizeof d.xPatternMap);
  return d;
}

void setDrawingState(const DrawingState& d) {
  il5State = d.flags;
  ArgCount = d.argCount, CurrObjType = d.objType, ObjLetterType = d.letterType, grOld = d.grOld;
  polyNest = d.polyNest, ObjPosNum = d.sortEntries, lastEntryLevel = d.lastEntryLevel;
  LastZ = d.lastZ, CurrZ = d.currZ, ObjectPos = d.objectPos, sortEnd = d.sortEnd, PlotCount = d.plotCount;
  skipGrText = d.skipGrText, SortErr = d.sortErr;
}

// The shape and text readers' state.
struct ReaderStates {
  std::vector<uint8_t> bytes;
  void take() {
    const Il5StateBytes shapes = Il5ShapeState(), texts = Il5TextState();
    bytes.assign(shapes.data, shapes.data + shapes.size);
    bytes.insert(bytes.end(), texts.data, texts.data + texts.size);
  }
  bool same() const {
    const Il5StateBytes shapes = Il5ShapeState(), texts = Il5TextState();
    return bytes.size() == shapes.size + texts.size && memcmp(bytes.data(), shapes.data, shapes.size) == 0 &&
           memcmp(bytes.data() + shapes.size, texts.data, texts.size) == 0;
  }
  void put() const {
    const Il5StateBytes shapes = Il5ShapeState(), texts = Il5TextState();
    memcpy(shapes.data, bytes.data(), shapes.size);
    memcpy(texts.data, bytes.data() + shapes.size, texts.size);
  }
};

// What the emptiness test of a drawing learnt: where it began, the graphics
// version it read, whether it read a text string's arguments (and so left the
// argument count at 0), and whether the drawing was empty.
struct EmptinessTest {
  long at = -1;
  int grOld;
  bool text, empty;
};
EmptinessTest lastTest;

// Where the emptiness test found the kept drawing's bytes last: the buffer,
// the read position in it and the buffer's place in the source. The drawing is
// taken right after, at the same place, with no compare of its bytes again.
struct KeptSeen {
  const uint8_t* buffer;
  long read, count, limit;
};
KeptSeen keptSeen;

bool keptSeenHere() {
  const KeptSeen& s = keptSeen;
  return s.buffer && s.buffer == InBuf && s.read == IRead && s.count == Bcount && s.limit == ILimit;
}

struct KeptDrawing {
  bool valid = false;
  std::vector<uint8_t> bytes, records;
  DrawingState before, after;
  ReaderStates readersBefore, readersAfter;
  bool readersKept;  // the drawing leaves the readers' states as it found them
  bool tested;  // its emptiness test, which found it not empty, is test
  EmptinessTest test;
};
KeptDrawing keptDrawing;
constexpr size_t kKeptDrawingBytes = 1 << 14;

// Whether a drawing from the input may be kept, or taken from the one kept.
bool drawingKeepable() {
  return !Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] == 'V' && ErrType == 0 && captionPos == 0 &&
         !Il5Is(SkipContent) && !VdOutRedirect && !VdUnicodeOut && OWrite >= 0;
}

bool takeKeptDrawing() {
  const KeptDrawing& k = keptDrawing;
  const bool seen = keptSeenHere();
  keptSeen = {};
  if (!k.valid || !drawingKeepable()) return false;
  const long n = long(k.bytes.size());
  if (n > ILimit - IRead || !VdOutFits(long(k.records.size()) + 64) ||
      (!seen && memcmp(InBuf + IRead, k.bytes.data(), size_t(n)) != 0))
    return false;
  const DrawingState now = drawingState();
  if (memcmp(&now, &k.before, sizeof now) != 0 || !k.readersBefore.same()) return false;
  if (!k.records.empty()) PutOutBytes(k.records.data(), k.records.size());
  setDrawingState(k.after);
  if (!k.readersKept) k.readersAfter.put();
  Il5NewDiagramImages(false);
  GrLevel = 0;
  ObjTypeStack[0] = 0;
  resetPreviousStates();
  OutPtrList[kDiagramSlot] = kVdNoPos;
  // At the closing '>', as stepping back over it leaves the input.
  IRead += n - 2;
  il5LastEnded = false;
  il5LastChar = -1;
  return true;
}
}  // namespace

void Iil5grProcessGraphic() {
  grCaption = false;
  Il5NewDiagramImages(true);
  clearSortTable();
  polyNest = 0;
  PlotCount = 0;
  SetOutPtr(kDiagramSlot);
  if (takeKeptDrawing()) return;
  KeptDrawing& k = keptDrawing;
  const bool keepable = drawingKeepable();
  const long start = IRead, fill = Bcount, startAt = Il5Tell();
  const int errors = GraphicsErrors, unconverted = il5Unconverted;
  if (keepable) {
    k.valid = false;
    k.before = drawingState();
    k.readersBefore.take();
    drawingPlain = true;
  }
  bool closed = graphicLoop();
  const long slot = GetOutPtr(kDiagramSlot);
  if (closed) {
    il5State &= ~uint32_t(ProcessingGraphics);
    SortObjects();
  } else {
    OutPtrList[kDiagramSlot] = kVdNoPos;
  }
  if (keepable && closed && drawingPlain && ErrType == 0 && !Done && Bcount == fill && IRead + 1 < ILimit &&
      InBuf[IRead] == '>' && errors == GraphicsErrors && unconverted == il5Unconverted && !grCaption &&
      !VdUnicodeOut && slot != kVdNoPos && OWrite >= slot && size_t(OWrite - slot) <= kKeptDrawingBytes &&
      size_t(IRead + 2 - start) <= kKeptDrawingBytes && !memchr(InBuf + start, '\\', size_t(IRead - start))) {
    k.bytes.assign(InBuf + start, InBuf + IRead + 2);
    k.records.assign(OutBuf + slot, OutBuf + OWrite);
    k.after = drawingState();
    k.readersAfter.take();
    k.readersKept = k.readersAfter.bytes == k.readersBefore.bytes;
    k.tested = lastTest.at == startAt && !lastTest.empty;
    k.test = lastTest;
    k.valid = true;
  }
  drawingPlain = false;
}

void Iil5grScanFrame() {
  Il5FrameProp& f = CurrFrameProp;
  long at = Il5Tell();
  uint32_t bits = il5State & (SkipContent | ProcessingGraphics);
  il5State |= SkipContent | ProcessingGraphics;
  f.minX = f.minY = 32767;
  f.maxX = f.maxY = -32768;
  int level = GrLevel;
  graphicLoop();
  GrLevel = level;
  Il5Seek(at);
  ErrType = 0;
  il5State = (il5State & ~uint32_t(SkipContent | ProcessingGraphics)) | bits;
  if (f.minX == 32767) f.minX = 0;
  if (f.minY == 32767) f.minY = 0;
  if (f.maxX == -32768) f.maxX = 500;
  if (f.maxY == -32768) f.maxY = 500;
}

int IsFrameEmpty() {
  long at = Il5Tell();
  int level = GrLevel;
  clearSortTable();
  bool found = false, readText = false;
  int depth = 0;
  // The bytes between those that tell are passed at once, through a cursor the
  // readers of a version and an object take over from; the input goes back to
  // where it was at the end.
  Il5Cursor in;
  for (int c; !found && ErrType == 0 && (in.skipTo<'\\', '(', ')', '>', 'V'>(), (c = in.get()) >= 0);) {
    if (c == '>') break;
    if (c == '\\') {
      in.get();
    } else if (c == ')') {
      --depth;
    } else if (c == 'V' && depth <= 0) {
      depth = 0;
      in.put();
      long version = Il5GetInteger();
      in = Il5Cursor();
      grOld = il5Edition && (version == 4 || version == 6) ? int(version) : 0;
      if (il5Edition ? grOld == 0 : version != 11) break;
    } else if (c == '(') {
      if (++depth < 2) continue;
      in.put();
      Il5SkipWhite();
      int kind = kindOf(Il5Get());
      const bool text = (kind == kText || kind == kTextBlock) && accepted(kind, Il5GetInteger());
      found = kind != 11 && !(text && IsGrTextEmpty(kind));
      readText = readText || text;
      in = Il5Cursor();
    }
  }
  GrLevel = level;
  Il5Seek(at);
  lastTest = {at, grOld, readText, !found};
  return found ? 0 : 1;
}

namespace {
// The emptiness test of a drawing whose bytes are those of the drawing kept,
// which it found not empty: it leaves what it left then.
bool keptDrawingTested() {
  const KeptDrawing& k = keptDrawing;
  if (!k.valid || !k.tested || Done || IRead < 0 || ErrType != 0 || k.before.edition != il5Edition) return false;
  const long n = long(k.bytes.size());
  if (n > ILimit - IRead || memcmp(InBuf + IRead, k.bytes.data(), size_t(n)) != 0) return false;
  clearSortTable();
  grOld = k.test.grOld;
  if (k.test.text) ArgCount = 0;
  lastTest = k.test;
  lastTest.at = Il5Tell();
  Il5Seek(lastTest.at);
  if (!Done && IRead >= 0) keptSeen = {InBuf, IRead, Bcount, ILimit};
  return true;
}
}  // namespace

namespace {
// Set while a frame inside a drawing's text is read: inside a footnote it is a
// frame of the note's text, not the note.
bool innerFrame = false;

// The records that open a frame's drawing: its kind, number, anchoring,
// wrapping, clipping and size.
void putFrameHead(Il5FrameProp& f) {
  const Il5PageProp& p = CurrPageProp;
  if (Il5Is(InFootnote) && !innerFrame) {
    PutSControl(FRAMETYP, "Footnote");
    captionPos = 0;
  } else {
    if (f.numbered) {
      if (f.superscript) PutBControl(SUPERSUB, 1);
      long back = Il5Tell();
      Il5Seek(f.numberingOffset);
      for (int c; (c = Il5Peek()) >= 0 && c != ',' && c != '>';) Il5Get();
      if (Il5Peek() == ',') {
        Il5Get();
        Il5SkipWhite();
        if (Il5Peek() != '>') Iil5DoAutoNum();
      }
      Il5Seek(back);
      if (f.superscript) PutBControl(SUPERSUB, 0);
    }
    if (f.repeating) {
      bool bottom = f.placement == kPlBottom || f.placement == kPlBottomOfPage;
      bool top = f.placement == kPlTop || f.placement == kPlTopOfPage;
      if (bottom || top) {
        inHOF = true;
        PutBControl(HOFCONT, bottom ? 2 : 1);
        PutBControl(PARSTART, 0);
        f.vRef = bottom ? 10 : 9;
        f.heightFromContents = 1;
      } else {
        f.repeating = 0;
      }
    }
    if (f.name[0]) {
      PutSControl(FRAMETYP, f.name);
    } else {
      PutBControl(FRAMETYP, 1);
    }
  }
  uint8_t pl = f.placement;
  if (pl == kPlOverlay || pl == kPlUnderlay || pl == kPlSide) Iil5AnalyzeFrAlignments(&f);
  static const uint8_t kPlaceMap[11] = {8, 5, 10, 9, 11, 4, 5, 4, 14, 15, 16};
  if (!f.repeating) {
    PutBControl(ALIGNTYP, kPlaceMap[pl < 11 ? pl : 3]);
    if (f.hAlign <= 2) PutBControl(ALIGNTYP, f.hAlign);
  }
  double textW = p.width - p.left - p.right, textH = p.height - p.top - p.bottom;
  if (pl == kPlAtAnchor || pl == kPlFootnote) {
    anchorClassA(f);
  } else if (!f.repeating && (pl == kPlBottom || pl == kPlFollowingText || pl == kPlTop ||
                              pl == kPlBottomOfPage || pl == kPlTopOfPage)) {
    anchorClassB(f, textW, textH);
  } else {
    anchorClassC(f, textW, textH);
  }
  if (f.heightFromContents || f.widthFromContents) {
    Il5FitToDrawing(&f, false);
    f.heightFromContents = f.widthFromContents = 0;
  }
  if (f.width == 0 || f.height == 0) {
    PutXBControl(CLIPPING, 0);
  } else {
    PutXBControl(CLIPPING, 1);
    for (int side : {1, 2, 4, 8}) PutXXYControl(CLIPSIDE, side, 0);
  }
  // A frame in a drawing's text stands on the text's own small page: it keeps
  // its size.
  if (!innerFrame && f.width > p.width - 0.3f) f.width = p.width - 0.3f;
  if (!innerFrame && f.height > p.height - 0.3f) f.height = p.height - 0.3f;
  // A damaged page's size reaches the frame's: held to what a measure is.
  f.width = float(Il5Inches(f.width));
  f.height = float(Il5Inches(f.height));
  PutXYControl(GRSIZE, long(1000 * f.width) + 100, long(1000 * f.height) + 100);
}

// The opening records of the last frame and what they left of its properties,
// kept while they were made from its properties and the page alone (no footnote,
// number, repetition, alignment to a margin, or size from the drawing): a frame
// of the same properties, wherever it stands, on the same page puts them again.
constexpr long kHeadRecords = 512;
struct KeptHead {
  bool valid = false;
  Il5FrameProp before, after;
  Il5PageProp page;
  std::vector<uint8_t> records;
};
KeptHead keptHead;

// The properties the records are made from: those of the frame, without where
// it and its drawing stand and the drawing's extent.
Il5FrameProp headKey(const Il5FrameProp& f) {
  Il5FrameProp k;
  memcpy(&k, &f, sizeof k);
  k.diagramOffset = k.numberingOffset = 0;
  k.maxX = k.maxY = 0;
  return k;
}

bool headKeepable(const Il5FrameProp& f) {
  const uint8_t pl = f.placement;
  return !Il5Is(InFootnote) && !innerFrame && !f.numbered && !f.repeating && !f.heightFromContents && !f.widthFromContents &&
         pl != kPlOverlay && pl != kPlUnderlay && pl != kPlSide && ErrType == 0 && !VdOutRedirect && !VdUnicodeOut &&
         VdOutFits(kHeadRecords);
}

void frameHead(Il5FrameProp& f) {
  KeptHead& k = keptHead;
  const bool keepable = headKeepable(f);
  const Il5FrameProp key = headKey(f);
  if (keepable && k.valid && memcmp(&key, &k.before, sizeof key) == 0 &&
      memcmp(&CurrPageProp, &k.page, sizeof k.page) == 0) {
    if (!k.records.empty()) PutOutBytes(k.records.data(), k.records.size());
    const Il5FrameProp at = f;
    f = k.after;
    f.diagramOffset = at.diagramOffset, f.numberingOffset = at.numberingOffset;
    f.maxX = at.maxX, f.maxY = at.maxY;
    return;
  }
  const long from = OWrite;
  putFrameHead(f);
  k.valid = keepable && ErrType == 0 && OWrite >= from && OWrite - from < kHeadRecords;
  if (!k.valid) return;
  k.before = key;
  k.after = f;
  k.page = CurrPageProp;
  k.records.assign(OutBuf + from, OutBuf + OWrite);
}
}  // namespace

void Il5ForgetDrawing() {
  keptDrawing.valid = false;
  keptHead.valid = false;
  lastTest.at = -1;
}

namespace {
// Passes the rest of the frame as Iil5ClearFrameCont does. A drawing read or
// taken whole leaves the input at the frame's closing '>', which is then stepped
// over at once.
void passFrameEnd() {
  if (ErrType == 0 && !Done && IRead >= 0 && IRead < ILimit && InBuf[IRead] == '>') {
    ++IRead;
    il5LastEnded = false;
    il5LastChar = '>';
    return;
  }
  Iil5ClearFrameCont();
}
}  // namespace

namespace {
// What reading a frame inside a drawing's text changes of the drawing around it.
struct OuterDrawing {
  uint32_t flags = il5State;
  int level = GrLevel, objType = CurrObjType, letter = ObjLetterType, args = ArgCount, old = grOld;
  bool skipText = skipGrText, sortErr = SortErr;
  std::vector<int> stack{ObjTypeStack, ObjTypeStack + kLevels};
  std::vector<uint32_t> states{PreviousStates, PreviousStates + kSavedStates};
  int statesUsed = previousStatesUsed, sortCount = ObjPosNum, lastLevel = lastEntryLevel, nest = polyNest;
  long slot = GetOutPtr(kDiagramSlot), lastZ = LastZ, currZ = CurrZ, objectPos = ObjectPos, end = sortEnd;
  std::vector<SortEntry> sorts{ObjectData, ObjectData + kSortEntries};
  void restore() const {
    il5State = flags;
    GrLevel = level, CurrObjType = objType, ObjLetterType = letter, ArgCount = args, grOld = old;
    skipGrText = skipText, SortErr = sortErr;
    std::copy(stack.begin(), stack.end(), ObjTypeStack);
    std::copy(states.begin(), states.end(), PreviousStates);
    previousStatesUsed = statesUsed, ObjPosNum = sortCount, lastEntryLevel = lastLevel, polyNest = nest;
    OutPtrList[kDiagramSlot] = slot;
    LastZ = lastZ, CurrZ = currZ, ObjectPos = objectPos, sortEnd = end;
    std::copy(sorts.begin(), sorts.end(), ObjectData);
  }
};
}  // namespace

void Iil5DoDiagram() {
  Il5FrameProp& f = CurrFrameProp;
  f.minX = f.minY = 0;
  if (Il5Is(ProcessingGraphics)) {
    // A frame anchored in a drawing's text (an equation in a footnote) is read
    // as a frame of its own: reading it in the drawing's object nesting closed
    // the drawing's text and frame at the inner frame's end.
    const OuterDrawing outer;
    const bool wasInner = innerFrame;
    il5State &= ~uint32_t(ProcessingGraphics);
    innerFrame = true;
    Iil5DoDiagram();
    innerFrame = wasInner;
    outer.restore();
    return;
  }
  if (!keptDrawingTested() && IsFrameEmpty()) {
    if (f.shared && currMstrFr >= 0) {
      Iil5grReturnFromMstrFrame(currMstrFr);
      currMstrFr = -1;
    }
    Iil5ClearFrameCont();
    return;
  }
  frameHead(f);
  if (!f.shared || currMstrFr >= 0) {
    il5State |= ProcessingGraphics;
    Iil5grProcessGraphic();
    f.minX = f.minY = 0;
    if (f.shared) {
      Iil5grReturnFromMstrFrame(currMstrFr);
      currMstrFr = -1;
    }
  }
  if (!Il5Is(ProcessingGraphics)) {
    PutBControl(FRAMETYP, 0);
    // A frame that is a cell's content ends the cell; one in a cell's text (a
    // note, a picture at its anchor) ends inside it, the cell going on.
    if (Il5Is(InTable) && Il5Is(InCellWithFrame)) EndCell();
    passFrameEnd();
  }
  if (f.repeating && inHOF) {
    PutBControl(HOFCONT, 0);
    inHOF = false;
  }
  Il5RestoreFrameMargins();
}

void Iil5DefMstrFrame() {
  long at = Il5Tell();
  il5State |= InMasterFrame;
  Iil5DoFrameProps(&CurrFrameProp);
  CurrFrameProp.shared = 0;
  if (mstrFrCount < kMasters) mstrFrames[mstrFrCount++] = {Il5Tell(), 0, CurrFrameProp};
  il5State &= ~uint32_t(InMasterFrame);
  Il5Seek(at);
  Iil5ClearFrameCont();
  Il5RestoreFrameMargins();
}

int Il5MasterFrames() { return mstrFrCount; }

int Iil5grRetrieveMstrFrame(Il5FrameProp* f) {
  for (int i = 0; i < mstrFrCount; ++i) {
    if (strncmp(mstrFrames[i].prop.name, f->name, 19) == 0) {
      *f = mstrFrames[i].prop;
      return i;
    }
  }
  return -1;
}

void Iil5grSetMstrFrameReturn(int index, long offset) {
  if (index >= 0 && index < mstrFrCount) mstrFrames[index].back = offset;
}

void Iil5grGoToMstrFrame(int index) {
  if (index >= 0 && index < mstrFrCount) Il5Seek(mstrFrames[index].diagram);
}

void Iil5grReturnFromMstrFrame(int index) {
  if (index >= 0 && index < mstrFrCount && mstrFrames[index].back) Il5Seek(mstrFrames[index].back);
}
