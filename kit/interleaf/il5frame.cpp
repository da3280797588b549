// The Interleaf reader's frames: a frame command's properties, the page margins
// fitted to a frame larger than the text area, footnote frames, the alignments of
// overlay, underlay and side frames, and the header and footer frames. The frame
// group and its drawing are written by the diagram reader (il5diag.cpp).
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <algorithm>

#include "il5.h"
#include "vdio.h"
#include "vifrec.h"

namespace {
Il5FrameProp makeDefFrame() {
  Il5FrameProp f{};
  strcpy(f.name, "Following Text");
  f.placement = kPlFollowingText;
  f.hAlign = 3;
  return f;
}

const char* const kFrameProps[] = {
    "Name", "Placement", "Vertical Alignment", "Horizontal Alignment", "Height", "Width",
    "Shared Contents", "Same Page", "Superscript", "Diagram", "Numbered", "Vertical Reference",
    "Horizontal Reference", "Repeating", "Size Contents To Height", "Size Contents To Width",
    "No Border"};
enum { pName, pPlacement, pVAlign, pHAlign, pHeight, pWidth, pShared, pSamePage, pSuperscript,
       pDiagram, pNumbered, pVRef, pHRef, pRepeating };

const char* const kPlacements[] = {
    "At Anchor", "Bottom", "Following Anchor", "Following Text", "Footnote", "Top",
    "Bottom of Page", "Top of Page", "Overlay", "Underlay", "Side"};

const char* const kFrameSizes[] = {
    "Contents", "Column", "Page", "Page Without Margins", "Page With Both Margins",
    "Page With Left Margin", "Page With Right Margin", "Page With Inner Margin",
    "Page With Outer Margin", "Page With Top Margin", "Page With Bottom Margin",
    "Left Page Margin", "Right Page Margin", "Inner Page Margin", "Outer Page Margin",
    "Top Page Margin", "Bottom Page Margin", "Gutter", "Left Gutter", "Right Gutter", "Anchor"};
enum { szContents, szColumn, szPage, szPageNoMargins, szPageBoth, szPageLeft, szPageRight,
       szPageInner, szPageOuter, szPageTop, szPageBottom, szLeftMargin, szRightMargin,
       szInnerMargin, szOuterMargin, szTopMargin, szBottomMargin, szGutter };

// Cleared by a property that writes records or moves the page's margins: the
// reading of such a frame's properties is not kept.
bool propsPlain = true;

// The VIF header or footer kind of the eight commands.
const uint8_t kHOFmap[8] = {1, 7, 5, 3, 2, 8, 6, 4};

bool startsNumber(int c) { return isdigit(c) || c == '.'; }

// An optional '+' or '-' and a measure: the amount to add.
double signedMeasure() {
  Il5SkipWhite();
  int c = Il5Peek();
  if (c != '+' && c != '-') return 0;
  Il5Get();
  Il5SkipWhite();
  double v = Iil5GetIlDouble(0);
  return c == '-' ? -v : v;
}

// After a size name: an optional '*' factor, then the '+' or '-' measure.
double sizeModifiers(double value) {
  Il5SkipWhite();
  if (Il5Peek() == '*') {
    Il5Get();
    Il5SkipWhite();
    value *= Iil5GetIlDouble(0);
  }
  return value + signedMeasure();
}

void readAlignment(float& offset, uint8_t& kind, bool vertical) {
  Il5SkipWhite();
  if (startsNumber(Il5Peek())) {
    offset = float(Iil5GetIlDouble(0));
    kind = vertical ? 5 : 3;
    return;
  }
  Iil5GetName();
  if (vertical) {
    kind = strcmp(NameBuf, "Top") == 0 ? 4 : strcmp(NameBuf, "Center") == 0 ? 6
           : strcmp(NameBuf, "Baseline") == 0 ? 8 : 5;
  } else {
    kind = strcmp(NameBuf, "Left") == 0 || strcmp(NameBuf, "Inner") == 0 ? 0
           : strcmp(NameBuf, "Right") == 0 || strcmp(NameBuf, "Outer") == 0 ? 1 : 2;
  }
  offset = float(signedMeasure());
}

void putTopBottom() {
  PutIControl(TMARGIN, int(Iil5DoubToThous(CurrPageProp.top)));
  PutIControl(BMARGIN, int(Iil5DoubToThous(CurrPageProp.height - CurrPageProp.bottom)));
}

void putLeftRight() {
  PutIControl(LMARGIN, int(Iil5DoubToThous(CurrPageProp.left)));
  PutIControl(RMARGIN, int(Iil5DoubToThous(CurrPageProp.width - CurrPageProp.right)));
}

// A frame larger than the text area: equal margins that centre it, or margins of
// 0.05 inch and the page less 0.1 inch when even that leaves no room.
void fitMargins(float& size, float page, float& first, float& second) {
  if (page < size + 0.25f) {
    first = second = 0.05f;
    size = page - 0.1f;
  } else {
    first = second = (page - size) / 2 - 0.25f;
  }
}

// Whether a frame larger than the page's text area is fitted to it: a frame
// in a drawing's text (an equation in a note) stands on the text's own small
// page, which grows with what it holds, and keeps its size.
bool fitsToPage() { return !Il5Is(InMasterFrame) && !Il5Is(ProcessingGraphics); }

void readHeight(Il5FrameProp* f) {
  Il5PageProp& p = CurrPageProp;
  bool master = Il5Is(InMasterFrame);
  Il5SkipWhite();
  if (startsNumber(Il5Peek())) {
    f->height = float(Iil5GetIlDouble(0));
    if (fitsToPage() && f->height > p.height - p.top - p.bottom) {
      fitMargins(f->height, p.height, p.top, p.bottom);
      putTopBottom();
      propsPlain = false;
    }
    return;
  }
  Iil5GetName();
  switch (Iil5CheckName(kFrameSizes, 21)) {
    case szContents:
      f->heightFromContents = 1;
      break;
    case szPage:
    case szPageNoMargins:
      if (!master) {
        p.top = p.bottom = 0.25f;
        putTopBottom();
        propsPlain = false;
      }
      f->height = p.height - 0.5f;
      break;
    case szPageBoth: f->height = p.height; break;
    case szPageTop: f->height = p.height - p.bottom; break;
    case szPageBottom: f->height = p.height - p.top; break;
    case szTopMargin: f->height = p.top; break;
    case szBottomMargin: f->height = p.bottom; break;
    default: break;
  }
  f->height = float(sizeModifiers(f->height));
}

void readWidth(Il5FrameProp* f) {
  Il5PageProp& p = CurrPageProp;
  bool master = Il5Is(InMasterFrame);
  Il5SkipWhite();
  if (startsNumber(Il5Peek())) {
    f->width = float(Iil5GetIlDouble(0));
    if (fitsToPage() && f->width > p.width - p.left - p.right) {
      fitMargins(f->width, p.width, p.left, p.right);
      propsPlain = false;
    }
    return;
  }
  Iil5GetName();
  int size = Iil5CheckName(kFrameSizes, 21);
  // Inside a table the width may still hold the previous frame's.
  if (f->width == 0 || size == szContents) {
    switch (size) {
      case szContents:
        f->widthFromContents = 1;
        if (f->width >= 0.1f) return;
        f->width = 0;
        break;
      case szColumn: {
        int cols = p.columns ? p.columns : 1;
        f->width = (p.width - p.left - p.right - p.gutter * float(cols - 1)) / float(cols);
        break;
      }
      case szPage:
      case szPageNoMargins:
        if (!master) {
          f->hAlign = 2;
          if (f->width == 0) p.left = p.right = 0.1f;
          propsPlain = false;
        }
        f->width = p.width - 0.2f;
        break;
      case szPageBoth:
        f->width = p.width;
        f->hAlign = 2;
        break;
      case szPageLeft:
      case szPageInner: f->width = p.width - p.left; break;
      case szPageRight:
      case szPageOuter: f->width = p.width - p.right; break;
      case szLeftMargin:
      case szInnerMargin: f->width = p.left; break;
      case szRightMargin:
      case szOuterMargin: f->width = p.right; break;
      case szGutter: f->width = p.gutter; break;
      default: break;
    }
  }
  f->width = float(sizeModifiers(f->width));
}

// The reading of the last frame's properties up to its diagram, kept while it
// wrote nothing, moved no margin and found no master frame: a frame whose bytes
// up to the same point, and the one after them, are the same, read in the same
// state (a table's, the page's, the master frames), takes what it made at once.
// Documents repeat the properties of their figures.
struct KeptProps {
  bool valid = false;
  uint8_t bytes[256];
  size_t length;  // the bytes read; the one after them is compared too
  bool table;
  float keptWidth;
  Il5PageProp page;
  int masters;
  Il5FrameProp frame;
  long numberingAt;  // from the start, when numbered
  bool named;        // a name was read: no master frame has it
  char name[kIl5NameMax + 1];
  int lastChar;
};
KeptProps keptProps;

bool sameState(const KeptProps& k, bool table, float keptWidth) {
  return k.table == table && (!table || memcmp(&k.keptWidth, &keptWidth, sizeof keptWidth) == 0) &&
         k.masters == Il5MasterFrames() && memcmp(&k.page, &CurrPageProp, sizeof k.page) == 0;
}
}  // namespace

void Il5ForgetFrameProps() { keptProps.valid = false; }

Il5FrameProp CurrFrameProp;
const Il5FrameProp DefFrameProp = makeDefFrame();
float prevLMarg, prevRMarg, prevTMarg, prevBMarg;
int FootNum = 0;

void Il5FitToDrawing(Il5FrameProp* f, bool forAlignment) {
  float declaredW = f->width, declaredH = f->height;
  Iil5grScanFrame();
  // A drawing narrower than the declared size keeps that size and is shifted only
  // as far as it reaches beyond it.
  auto cut = [forAlignment](float size) { return int32_t(forAlignment ? lround(size * 1000) : long(size * 1000)); };
  f->width = float(f->maxX - f->minX) / 1000;
  if (f->width > CurrPageProp.width) f->width = CurrPageProp.width - 0.1f;
  if (f->width < declaredW) {
    f->width = declaredW;
    if (f->minX > 0) f->minX = 0;
    if (f->width < float(f->maxX) / 1000) f->minX = f->maxX - cut(f->width);
  }
  f->height = float(f->maxY - f->minY) / 1000;
  if (f->height > CurrPageProp.height) f->height = CurrPageProp.height - 0.1f;
  if (f->height < declaredH) {
    if (!forAlignment) {
      f->height = declaredH;
      if (f->minY > 0) f->minY = 0;
      if (f->height < float(f->maxY) / 1000) f->minY = f->maxY - cut(f->height);
    } else {
      if (f->minY > 0) f->minY = std::max(0, f->minY - cut(declaredH - f->height));
      f->height = declaredH;
      if (declaredH < float(f->maxY - f->minY) / 1000) f->minY /= 2;
    }
  }
}

void Il5RestoreFrameMargins() {
  Il5PageProp& p = CurrPageProp;
  if (prevLMarg != 0 && prevLMarg != p.left) {
    p.left = prevLMarg;
    PutIControl(LMARGIN, int(Iil5DoubToThous(p.left)));
  }
  if (prevRMarg != 0 && prevRMarg != p.right) {
    p.right = prevRMarg;
    PutIControl(RMARGIN, int(Iil5DoubToThous(p.width - p.right)));
  }
  if (prevTMarg != 0 && prevTMarg != p.top) {
    p.top = prevTMarg;
    PutIControl(TMARGIN, int(Iil5DoubToThous(p.top)));
  }
  if (prevBMarg != 0 && prevBMarg != p.bottom) {
    p.bottom = prevBMarg;
    PutIControl(BMARGIN, int(Iil5DoubToThous(p.height - p.bottom)));
  }
}

namespace {
// The property loop: true when it ended at the diagram.
bool readFrameProps(Il5FrameProp* f, bool& named) {
  bool diagram = false;
  while (ErrType == 0) {
    Iil5GetPropName();
    if (!NameBuf[0] && (Il5Peek() == '>' || Il5Peek() < 0)) break;
    switch (Iil5CheckName(kFrameProps, int(sizeof kFrameProps / sizeof kFrameProps[0]))) {
      case pName: {
        named = true;
        Iil5GetName();
        size_t n = strnlen(NameBuf, sizeof f->name - 1);
        memcpy(f->name, NameBuf, n);
        f->name[n] = 0;
        if (!Il5Is(InMasterFrame)) currMstrFr = Iil5grRetrieveMstrFrame(f);
        break;
      }
      case pPlacement: {
        Iil5GetName();
        int i = Iil5CheckName(kPlacements, 11);
        f->placement = uint8_t(i < 0 ? kPlFollowingText : i);
        if (f->placement == kPlFollowingAnchor) {
          f->vAlign = 5;
          f->vRef = 20;
        } else if (f->placement == kPlFollowingText) {
          f->vAlign = 5;
          f->vRef = szPage;
        }
        break;
      }
      case pVAlign: readAlignment(f->vOffset, f->vAlign, true); break;
      case pHAlign: readAlignment(f->hOffset, f->hAlign, false); break;
      case pHeight: readHeight(f); break;
      case pWidth: readWidth(f); break;
      case pShared:
      case pSamePage:
      case pSuperscript: {
        int which = Iil5CheckName(kFrameProps, pSuperscript + 1);
        Iil5GetName();
        bool on = Iil5GetBoolean() == 1;
        if (which == pShared) f->shared = on;
        if (which == pSamePage) f->samePage = on;
        if (which == pSuperscript) f->superscript = on;
        break;
      }
      case pDiagram:
        f->diagramOffset = Il5Tell();
        diagram = true;
        break;
      case pNumbered:
        f->numbered = 1;
        f->numberingOffset = Il5Tell();
        break;
      case pVRef: {
        Iil5GetName();
        int i = Iil5CheckName(kFrameSizes, 21);
        f->vRef = uint8_t(i == 2 || i == 3 || i == 4 || i == 15 || i == 16 || i == 20 ? i : 2);
        break;
      }
      case pHRef: {
        Iil5GetName();
        int i = Iil5CheckName(kFrameSizes, 21);
        bool known = i == 2 || i == 3 || i == 4 || (i >= 11 && i <= 14) || i == 18 || i == 19 || i == 20;
        f->hRef = uint8_t(known ? i : 1);
        break;
      }
      case pRepeating: {
        Iil5GetName();
        int b = Iil5GetBoolean();
        if (b < 0) b = NameBuf[0] && (strcmp(NameBuf + 1, "tart") == 0 || strcmp(NameBuf + 1, "egin") == 0);
        f->repeating = uint8_t(b);
        break;
      }
      default:
        break;
    }
    if (diagram || Iil5ClearProp()) break;
  }
  return diagram;
}

// What follows the properties: the paragraph a frame starts, the jump to a shared
// drawing, the margins.
void finishFrameProps(Il5FrameProp* f) {
  if (!Il5Is(InMasterFrame | InTable)) {
    if ((NewComp && !Il5Is(InInlineComp)) || !Il5Is(InComponent)) {
      NewComp = false;
      PutBControl(PARSTART, 0);
      CharPos = CurrCompProp.left + CurrCompProp.first;
    }
  }
  if (!Il5Is(InMasterFrame) && f->shared && currMstrFr >= 0) {
    Iil5grSetMstrFrameReturn(currMstrFr, Il5Tell());
    Iil5grGoToMstrFrame(currMstrFr);
  }
  Il5PageProp& p = CurrPageProp;
  if (f->repeating) {
    p.left = prevLMarg;
    p.right = prevRMarg;
  } else if ((p.left != prevLMarg || p.right != prevRMarg) && !Il5Is(InMasterFrame) && !inHOF) {
    putLeftRight();
  }
}
}  // namespace

void Iil5DoFrameProps(Il5FrameProp* f) {
  bool table = Il5Is(InTable);
  float keptWidth = f->width;
  *f = DefFrameProp;
  if (table) f->placement = kPlAtAnchor;
  prevLMarg = CurrPageProp.left;
  prevRMarg = CurrPageProp.right;
  prevTMarg = CurrPageProp.top;
  prevBMarg = CurrPageProp.bottom;
  f->height = f->width = 0;
  f->heightFromContents = f->widthFromContents = f->repeating = 0;
  if (table) f->width = keptWidth;
  const bool master = Il5Is(InMasterFrame);
  const bool inBuffer = !Done && IRead >= 0 && ErrType == 0 && !master;
  const long start = IRead, fill = Bcount;
  if (inBuffer && keptProps.valid && start + long(keptProps.length) < ILimit && sameState(keptProps, table, keptWidth) &&
      memcmp(InBuf + start, keptProps.bytes, keptProps.length + 1) == 0) {
    const long at = Il5Tell();
    *f = keptProps.frame;
    f->diagramOffset = at + long(keptProps.length);
    if (f->numbered) f->numberingOffset = at + keptProps.numberingAt;
    if (keptProps.named) currMstrFr = -1;
    strcpy(NameBuf, keptProps.name);
    IRead = start + long(keptProps.length);
    il5LastEnded = false;
    il5LastChar = keptProps.lastChar;
  } else {
    propsPlain = true;
    bool named = false;
    const bool diagram = readFrameProps(f, named);
    const size_t length = size_t(IRead - start);
    if (inBuffer && diagram && propsPlain && ErrType == 0 && !Done && Bcount == fill && IRead < ILimit &&
        length < sizeof keptProps.bytes && currMstrFr < 0) {
      KeptProps& k = keptProps;
      k.valid = true;
      memcpy(k.bytes, InBuf + start, length + 1);
      k.length = length;
      k.table = table;
      k.keptWidth = keptWidth;
      k.page = CurrPageProp;
      k.masters = Il5MasterFrames();
      k.frame = *f;
      k.numberingAt = f->numberingOffset - (Il5Tell() - long(length));
      k.named = named;
      strcpy(k.name, NameBuf);
      k.lastChar = il5LastChar;
    }
  }
  finishFrameProps(f);
}


void Iil5DoFrame() {
  // A frame in a drawing's text leaves the drawing's frame as it found it.
  const bool inDrawing = Il5Is(ProcessingGraphics);
  const Il5FrameProp outer = CurrFrameProp;
  Iil5DoFrameProps(&CurrFrameProp);
  if (Il5Is(InTable)) CurrFrameProp.placement = kPlAtAnchor;
  bool footnote = CurrFrameProp.placement == kPlFootnote || strncmp(CurrFrameProp.name, "Footnote", 8) == 0 ||
                  strncmp(CurrFrameProp.name, "footnote", 8) == 0;
  uint8_t attrs[4] = {Uline, Script, Sthru, Rbars};
  if (footnote) {
    il5State |= InFootnote;
    Uline = Script = Sthru = Rbars = 0;
    ++FootNum;
    PutIControl(FTNREFER, FootNum);
    PutIControl(FTNCONT, FootNum);
  }
  Iil5DoDiagram();
  if (footnote) {
    PutBControl(FTNCONT, 0);
    il5State &= ~uint32_t(InFootnote);
    Uline = attrs[0], Script = attrs[1], Sthru = attrs[2], Rbars = attrs[3];
  }
  Il5RestoreFrameMargins();
  if (inDrawing) CurrFrameProp = outer;
}

void Iil5AnalyzeFrAlignments(Il5FrameProp* f) {
  bool sized = false;
  if (f->vRef == szPageNoMargins && f->minY == 0) {
    Il5FitToDrawing(f, true);
    f->vAlign = 5;
    sized = true;
  }
  switch (f->hRef) {
    case szPageNoMargins:
      if (!sized) {
        if (f->minX != 0) return;
        Il5FitToDrawing(f, true);
      }
      f->hAlign = 0;
      break;
    case szLeftMargin:
    case szInnerMargin:
      if (f->hAlign == 1) f->hOffset = CurrCompProp.left - f->hOffset;
      if (f->hOffset < 0) f->hOffset = 50;
      f->hAlign = 0;
      break;
    case szRightMargin:
    case szOuterMargin:
      f->hAlign = 1;
      break;
    default:
      break;
  }
}

void Iil5DoHeaderFooter(int kind) {
  // The drawing follows the command's "Frame =".
  long at = Il5Tell();
  Iil5GetPropName();
  if (strcmp(NameBuf, "Frame") != 0) Il5Seek(at);
  if (IsFrameEmpty()) {
    Iil5ClearFrameCont();
    return;
  }
  Il5PageProp& p = CurrPageProp;
  float left = p.left, right = p.right;
  bool starting = startingDoc;
  bool declarations = Il5Is(InDeclarations);
  il5State &= ~uint32_t(InDeclarations);
  inHOF = true;
  int hof = kHOFmap[kind & 7];
  PutBControl(HOFCONT, hof);
  PutBControl(PARSTART, 0);
  PutSControl(FRAMETYP, "Header/Footer");
  PutBControl(ALIGNTYP, 0);
  PutXBControl(ANCHTYPE, 3);
  for (int v : {1, 3, 0}) PutXBControl(WRAP, v);
  PutXBControl(CLIPPING, 1);
  PutXBControl(HORIZREF, 1);
  PutXBControl(VERTREF, 2);
  PutBControl(ALIGNTYP, hof % 2 ? 4 : 5);
  PutXYControl(GRPOINT, 0, 0);
  Il5FrameProp& f = CurrFrameProp;
  Iil5grScanFrame();
  double width = double(f.maxX - f.minX) / 1000 + 0.25;
  if (f.minY > 0) f.minY = 0;
  if (p.width - 0.5 < width) {
    width = p.width - 0.5;
    f.minX += 250;
  }
  double height = double(f.maxY - f.minY) / 1000;
  height = height < 0.5 ? 0.5 : height + 0.05;
  PutXYControl(GRSIZE, long(width * 1000), long(height * 1000));
  f.minX = f.minY = 0;
  Iil5grProcessGraphic();
  PutBControl(FRAMETYP, 0);
  PutOut('\r');
  PutBControl(HOFCONT, 0);
  Iil5ClearCommand();
  startingDoc = starting;
  p.left = left;
  p.right = right;
  if (declarations) il5State |= InDeclarations;
  inHOF = false;
}
