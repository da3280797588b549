// The MIF reader's side heads: in a flow with side heads a paragraph of a side
// head's placement is looked ahead (what does it hold: text, a frame, a table?)
// and written as a frame beside the text, and the other paragraphs move over by
// the side heads' width and gap.
#include <cstring>

#include "mifr.h"
#include "vdio.h"
#include "vdkit.h"
#include "vifrec.h"

namespace mifr {

bool frScanSideHead = false;
int shFormat = 0;
bool frSideHead = false;
bool shHasGraphic = false;
int32_t shTxtHeight = 0;

namespace {

bool sideHeadsLeft() { return shPlace != 1 && shPlace != 3; }

bool isTextStatement(const char* name) {
  for (const char* t : {"String", "Char", "Marker", "Variable", "FNote", "XRef", "Conditional"})
    if (strcmp(name, t) == 0) return true;
  return false;
}

void putClipSides() {
  for (int side : {1, 2, 4, 8}) {
    uint8_t v[5] = {uint8_t(side), 0, 0, 0, 0};
    PutXControl(CLIPSIDE, 5, v);
  }
}

// Reads the paragraph ahead from the statement that starts it and comes back:
// the result bits of shFormat, with the height of a frame or table added.
int IfrScanSideHead(int32_t* height) {
  if (frScanSideHead) return 0;
  const long pos = Itell();
  const int done = Done, err = ErrType;
  char name[sizeof NameBuf];
  memcpy(name, NameBuf, sizeof name);
  const char* const* names[kLevels];
  const Proc* procs[kLevels];
  Proc ends[kLevels];
  memcpy(names, CommandNames, sizeof names);
  memcpy(procs, ProcFuncs, sizeof procs);
  memcpy(ends, ProcEndFuncs, sizeof ends);
  const unsigned level = CommandLevel;
  frScanSideHead = true;
  shFormat = 0;
  int result = 0;
  bool numberFirst = PgfCurr.anum.on && !PgfCurr.anum.atEnd && AnumVal[0];
  if (!numberFirst && strcmp(name, "ATbl") == 0) {
    *height += 1000;
    result = 4;
  } else if (!numberFirst && strcmp(name, "AFrame") == 0) {
    *height += 1000;
    result = 2;
  } else if (numberFirst || isTextStatement(name)) {
    result = 1;
    // The rest of the starting statement, then the paragraph to its end.
    SkipCommand();
    if (!Done) GetIn();
    if (CommandLevel > 0) --CommandLevel;
    while (!Done && ErrType == 0) FrameProcessor();
    result |= shFormat;
  }
  Done = 0;
  ErrType = err;
  Iseek(pos);
  Done = done;
  ParaStarting = true;
  frScanSideHead = false;
  memcpy(NameBuf, name, sizeof name);
  memcpy(CommandNames, names, sizeof names);
  memcpy(ProcFuncs, procs, sizeof procs);
  memcpy(ProcEndFuncs, ends, sizeof ends);
  CommandLevel = level;
  if (result == 0) result = 1;
  if (result & 0x20) *height += 1000;
  return result;
}

}  // namespace

bool SideHeadShift(PgfRec& p, int32_t* height) {
  int32_t S = shWidth + shGap;
  bool side = p.placementStyle >= 2 && p.placementStyle <= 4;
  bool became = false;
  if (sideHeadsLeft()) {
    if (side) {
      *height = 55 * (p.font.size / 5 + p.leading) / 36;
      int r = IfrScanSideHead(height);
      if (!(r & 4)) {
        p.lindent += S;
        frSideHead = became = true;
        shHasGraphic = false;
        shTxtHeight = r == 2 ? 0 : *height;
        if (r == 2) shHasGraphic = true;
        p.placementStyle = 0;
        shFormat = r;
      }
    }
    if (p.placementStyle == 0) {
      p.lindent += S;
      p.findent += S;
      int32_t edge = p.lindent < p.findent ? p.lindent : p.findent;
      // Stops at or left of the shifted indents go, as long as one stays.
      int keep = 0;
      for (int i = 0; i < p.tabCount && i < kTabStops; ++i)
        if (p.tabs[i].pos > edge || p.tabCount - i == 1 + keep) p.tabs[keep++] = p.tabs[i];
      p.tabCount = keep;
    }
  } else if (p.placementStyle == 0) {
    p.rindent += S;
  } else if (side) {
    int32_t shift = PagCurr.w[pWidth] - PagCurr.w[pRight] - PagCurr.w[pLeft] - shWidth;
    p.lindent += shift;
    p.findent += shift;
  }
  return became && *height > 0;
}

void SideHeadFrame(const PgfRec& p, int32_t height, int32_t mifLeft) {
  int32_t line = p.font.size / 5 + p.leading;
  PutBControl(PARSTART, 0);
  PutSControl(FRAMETYP, "sidehead");
  PutBControl(ALIGNTYP, 10);
  PutXBControl(ANCHTYPE, 2);
  PutXBControl(WRAP, 1);
  PutXBControl(WRAP, 2);
  PutXBControl(WRAP, 0);
  PutXBControl(VERTREF, 2);
  PutXBControl(HORIZREF, 3);
  PutBControl(ALIGNTYP, 5);
  PutBControl(ALIGNTYP, 0);
  PutXYControl(GRPOINT, (int64_t(mifLeft) + PagCurr.w[pLeft]) * 25 / 36, 0);
  PutXBControl(CLIPPING, 1);
  putClipSides();
  PutXYControl(GRSIZE, shWidth, height);
  PutBControl(GROUPTYP, 1);
  if (shFormat & 1) {
    PutBControl(CALLOUT, 3);
    PutXYControl(GRPOINT, 50, 50);
    PutIControl(PATTERN, 0);
    PutXBControl(XFPATTRN, 13);
    PutLControl(COLOR, 0x81FFFFFFL);
    PutBControl(LINEPROP, 8);
    PutLControl(GRTHICK, 0);
    PutBControl(BORDER, 0);
    PutXBControl(XLPATTRN, 13);
    PutLControl(COLOR, 0x82000000L);
    PutIControl(PAGEHIGH, 2 * line);
    PutIControl(PAGEWIDE, shWidth);
    PutIControl(TMARGIN, 0);
    PutIControl(BMARGIN, 2 * line);
    PutIControl(LMARGIN, 0);
    PutIControl(RMARGIN, shWidth);
    PutBControl(CALLOUT, 2);
    PutBControl(HYPHMODE, 0);
    PutBControl(ALIGNTYP, 0);
    PutIControl(LBLKIND, 0);
    PutBControl(HANGIND, 0);
    PutBControl(PARAIND, 0);
    const FontState saved = gFntCurr;
    SetFntCurr(p.font);
    PutOutFont();
    RestoreFntCurr(saved);
    PutIControl(NORMLSPC, line);
    PutIControl(BEGBLSPC, 0);
    PutIControl(ENDBLSPC, 0);
    PutBControl(WIDOWLIM, p.blockSize);
    PutBControl(ORPHNLIM, p.blockSize);
  }
  if (shFormat & (2 | 0x20)) shHasGraphic = shFormat == 2 ? true : shHasGraphic;
}

void EndSideHead() {
  if (!shHasGraphic) {
    PutOut(VIF_PARAEND);
    PutBControl(CALLOUT, 0);
  }
  PutBControl(GROUPTYP, 0);
  PutBControl(FRAMETYP, 0);
  frSideHead = shHasGraphic = false;
}

void ResetSideHeads() {
  frScanSideHead = frSideHead = shHasGraphic = false;
  shFormat = 0;
  shTxtHeight = 0;
}

}  // namespace mifr
