// Life cycle of the conversion state, the attribute block that converted things
// receive, and the release of a document's shared tables by stand-alone programs.
#include "cvtstate.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "cmaps.h"
#include "gedoc.h"

namespace {

constexpr uint32_t kPrintLandscape = 0x10;

}  // namespace

// Everything is zeroed first, so a word not named below is 0. Both the state's current attributes
// and the document's defaults start from this block.
void cvtInitAttrs(GE*, ThingAttr* a) {
  std::memset(a, 0, sizeof *a);
  // Every word is set except the last three (styles, callback, tag index).
  std::memset(a->set, 0xFF, sizeof a->set);
  // 0xC7 has three bits clear, 0x38, which are those of the three words left out.
  a->set[6] = 0xC7;
  a->spare = 0xFF;
  int32_t* w = a->w;
  w[TA_FILL_FG] = 1;
  w[TA_LINE_PAT] = 1000;
  w[TA_LINE_TYPE] = 5;
  w[TA_LINE_FG] = 1;
  w[TA_LINE_BG] = 2;
  w[TA_LINE_JOIN] = 7;
  w[TA_THICKNESS] = 1;
  w[TA_SHADOW_COLOR] = 6;
  w[TA_SHADOW_X] = 15;
  w[TA_SHADOW_Y] = 15;
  // 18 points times the scale of 10000, the same form in which CvtAddText stores a size.
  w[TA_SIZE] = 180000;
  w[TA_SCALE] = 10000;
  static constexpr int32_t para[8] = {0, 0, 0, 0, 1000, 1, 0, 111};
  std::memcpy(&w[TA_PARA0], para, sizeof para);
  w[TA_VSPACE2] = 250;
  w[TA_L_SPACE] = 250;
  w[TA_FLD_XSCALE] = 10000;
  w[TA_FLD_YSCALE] = 10000;
  static constexpr int32_t margins[4] = {125, 125, 250, 62};
  std::memcpy(&w[TA_MARGIN0], margins, sizeof margins);
}

int AttrCmp(GE*, const ThingAttr* a, const ThingAttr* b) {
  // The line join word is how the line colours are kept, not an attribute of its own.
  for (int i = 0; i < TA_WORD_COUNT; i++)
    if (i != TA_LINE_JOIN && a->w[i] != b->w[i]) return 1;
  // The result tells only equal (0) from different (1) and gives no order. The set bits are not
  // compared.
  return 0;
}

// Enlarges the scratch buffer by a number of blocks. The buffer may move, so pointers into it must
// be taken again from st->scratch afterwards.
void CvtBiggerBuffer(GE* ge, CvtState* st, int blocks) {
  const int oldSize = st->scratch ? st->scratchSize : 0;
  const int newBlocks = st->scratchBlocks + blocks;
  auto* grown = static_cast<char*>(regloc(ge, st->scratch, size_t(newBlocks) * kCvtScratchBlock));
  // Without memory the old buffer, its size and its block count all stay valid. There is no error
  // result, so a caller has to look at scratchSize.
  if (!grown) return;
  st->scratch = grown;
  st->scratchBlocks = newBlocks;
  st->scratchSize = newBlocks * kCvtScratchBlock;
  std::memset(grown + oldSize, 0, kCvtScratchBlock);
}

void mlInit(GE* ge, CvtState* st) {
  // Wipes the state without freeing anything, so this is for a new state. One that already holds a
  // scratch buffer would lose it; ResetCvtState is the call for a state in use.
  std::memset(st, 0, sizeof *st);
  cvtSet(st, kWideChars);
  st->flags[0] |= 0x02;
  st->flags[3] |= 0x80;
  st->endAngle = 3600;
  // These point into the state itself, so a plain copy of the structure would still refer to the
  // buffers of the first one.
  st->altName = st->altNameBuf;
  st->fileName = st->nameBuf;
  st->imgHeight = -1;
  st->imgWidth = -1;
  st->imgDepth = 1;
  st->xRes = -1;
  st->yRes = -1;
  st->byteOrder = -1;
  st->compression = 3;
  st->encoding = 1;
  st->lineNumber = 1;
  st->textScale = 1;
  st->vertFieldScale = 1;
  cvtInitAttrs(ge, &st->curAttrs);
  CvtBiggerBuffer(ge, st, 1);
}

// Pointer and sizes are cleared together, so a second call does nothing and CvtBiggerBuffer can
// start again from nothing.
void mlCleanupCvt(GE* ge, CvtState* st) {
  if (st->scratch) gfree(ge, st->scratch);
  st->scratch = nullptr;
  st->scratchBlocks = 0;
  st->scratchSize = 0;
}

// Prepares a used state for more input. Whatever is not named here keeps its value, such as image
// size, resolution, compression, text scale and file names.
void ResetCvtState(GE* ge, CvtState* st) {
  for (CvtFlag f : {kDone, kHeaderSeen, kAudioPending, kPagesImplied, kPrintInit, kBackgroundPending})
    cvtClear(st, f);
  st->flags[1] = 0;
  // Clears the lower five bits and keeps the upper three.
  st->flags[2] &= uint8_t(~0x1F);
  // Freeing before growing brings the buffer back to one zeroed block, however large it had
  // become.
  mlCleanupCvt(ge, st);
  CvtBiggerBuffer(ge, st, 1);
  st->txtXYOffset[0] = st->txtXYOffset[1] = 0;
  st->hSpace = 0;
  st->vAlign = 0;
  st->xyRadius[0] = st->xyRadius[1] = 0;
  st->scaleCorners = 0;
  st->position[0] = st->position[1] = 0;
  st->sshape[0] = 0;
  st->lshape[0] = 0;
  st->curCmap = 0;
  st->nSides = 0;
  st->startAngle = 0;
  st->endAngle = 3600;
  st->lineNumber = 1;
  st->partCounter = 0;
  cvtInitAttrs(ge, &st->curAttrs);
}

// Gives a document its starting values: clearGE first, then the units, the page set-up, the origin
// and the default attributes, which would be lost if clearGE came later.
void ResetGEstate(GE* ge) {
  clearGE(ge);
  GeCodecFields& c = ge->cvt;
  c.defTabSize = 1000;
  c.dotsPerInch = 1000;
  c.gridSpacing = 250;
  c.unitSize = 1000;
  c.unitDigits = 3;
  // The old unit name is released before the pointer is replaced, so it has to be null or
  // allocated. If the new allocation fails the name is null. The four bytes include the
  // terminating zero.
  gfree(ge, c.unitName);
  c.unitName = static_cast<char*>(gloc(ge, 4));
  if (c.unitName) std::memcpy(c.unitName, "in.", 4);
  static constexpr int32_t widths[4] = {28, 42, 56, 70};
  std::memcpy(c.palLineWidths, widths, sizeof widths);
  c.slideStyle[0] = 0;
  c.slideStyle[1] = 5;
  c.slideStyle[2] = 1;
  c.editorSettings[0] = -1;
  c.editorSettings[1] = 1;
  c.editorSettings[2] = 50;
  ge->curLayer = 0;
  GePrintInfo& p = ge->printInfo;
  // The page corner lies one margin of 500 before the origin set below: 60250 - 500 = 59750 across
  // and 58500 - 500 = 58000 down.
  p.pageX = 59750;
  p.pageY = 58000;
  p.pageWidth = 8500;
  p.pageHeight = 11000;
  p.paperWidth = 8500;
  p.paperHeight = 11000;
  for (int32_t& m : p.margins) m = 500;
  p.scale[0] = p.scale[1] = 100;
  p.flags &= ~kPrintLandscape;
  ge->printRange = {kPrintAllPages, 0, 0};

  ge->pageOriginX = 60250;
  ge->pageOriginY = 58500;
  c.rezX = c.rezY = 1000;
  // The same point as pageOriginX and pageOriginY above; the two pairs are set to equal values
  // here.
  c.rezZeroX = 60250;
  c.rezZeroY = 58500;
  c.rezFlag = 0;
  cvtInitAttrs(ge, &ge->defAttr);
  c.slideShowFlags = 0x03;
  ge->session.viewWord = 0x40;
  c.slideShowValues[0] = c.slideShowValues[1] = c.slideShowValues[2] = 0;
}

// Like the other table releases here, this frees the contents, then the array, and then clears
// pointer and count, so the document can be filled again.
void mlFreeFaces(GE* ge) {
  for (int i = 0; ge->fonts && i < ge->fontCount; i++) gfree(ge, ge->fonts[i]);
  gfree(ge, ge->fonts);
  ge->fonts = nullptr;
  ge->fontCount = 0;
}

void mlFreeFills(GE* ge) {
  for (int i = 0; ge->fills && i < ge->fillCount; i++) {
    // A fill owns its name and an array of height rows, each allocated separately, so the rows
    // must go before the array that points to them.
    GeNamedFill& f = ge->fills[i];
    gfree(ge, f.name);
    if (f.rows)
      for (int r = 0; r < f.height; r++) gfree(ge, f.rows[r]);
    gfree(ge, f.rows);
  }
  gfree(ge, ge->fills);
  ge->fills = nullptr;
  ge->fillCount = 0;
}

void mlFreeStyles(GE* ge) {
  gfree(ge, ge->styles);
  ge->styles = nullptr;
  ge->styleCount = 0;
}

namespace {

// The list ends with a null pointer and has no count, so an entry may not be null before the end.
void freeTexts(GE* ge, char** texts) {
  if (!texts) return;
  for (char** t = texts; *t; t++) gfree(ge, *t);
  gfree(ge, texts);
}

}  // namespace

void mlFreeCallbacks(GE* ge) {
  for (int i = 0; ge->callbacks && i < ge->callbackCount; i++) {
    gfree(ge, ge->callbacks[i].name);
    freeTexts(ge, ge->callbacks[i].texts);
  }
  gfree(ge, ge->callbacks);
  ge->callbacks = nullptr;
  ge->callbackCount = 0;
}

void mlFreeTags(GE* ge) {
  for (int i = 0; ge->tags && i < ge->tagCount; i++) freeTexts(ge, ge->tags[i].texts);
  gfree(ge, ge->tags);
  ge->tags = nullptr;
  ge->tagCount = 0;
}

void mlFreeUdo(GE* ge) {
  for (int i = 0; ge->udos && i < ge->udoCount; i++) {
    // Each entry owns its thing as well as its name.
    disposeThing(ge, ge->udos[i].obj, 1);
    gfree(ge, ge->udos[i].name);
  }
  gfree(ge, ge->udos);
  ge->udos = nullptr;
  ge->udoCount = 0;
}

void mlFreeCMap(GE* ge) {
  for (int i = 0; ge->cmaps && i < ge->cmapCount; i++) freeCmap(ge, &ge->cmaps[i]);
  gfree(ge, ge->cmaps);
  ge->cmaps = nullptr;
  ge->cmapCount = 0;
}

void mlFreePages(GE* ge) {
  if (ge->pageCount > 0 && ge->pages) {
    for (int i = 0; i < ge->pageCount; i++) {
      Page& page = ge->pages[i];
      // The notes, the layout group and the custom colours are released and set to null before
      // gClearPage, so that the page no longer refers to freed memory when it is cleared.
      disposeThing(ge, page.notes, 1);
      disposeThing(ge, page.layoutGroup, 1);
      gfree(ge, page.scheme.custom);
      page.notes = page.layoutGroup = nullptr;
      page.scheme.custom = nullptr;
      gClearPage(ge, &page, 0);
    }
    gfree(ge, ge->pages);
    ge->pages = nullptr;
    ge->pageCount = 0;
  }
  // Done even when there are no pages. The paint list is only forgotten here, not freed.
  ge->curPage = 0;
  ge->paintList = nullptr;
}

void mlFreeCharts(GE* ge) { ge->chartCount = 0; }

// Releases the shared tables, then the pages, then the colour maps, and leaves their counts at
// zero before clearGE runs.
void mlFreeDocument(GE* ge) {
  mlFreeFaces(ge);
  mlFreeFills(ge);
  mlFreeStyles(ge);
  mlFreeCallbacks(ge);
  mlFreeTags(ge);
  mlFreeUdo(ge);
  mlFreePages(ge);
  mlFreeCMap(ge);
  clearGE(ge);  // with the charts, which mlFreeCharts would only forget
  gfree(ge, ge->cvt.unitName);
  // Set to null because ResetGEstate frees the old name before it makes a new one, and would
  // otherwise free this one twice.
  ge->cvt.unitName = nullptr;
}

void mlDumpTxtObjs(GE*, thing*) {}

void seeWindow() {}
