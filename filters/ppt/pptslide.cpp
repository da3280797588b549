// The graphics document of a call: its set-up, the page size from the document
// atom, one page per slide, the main master as the template's master page, the
// slide layouts, slide and notes texts placed from their shapes' anchors with the
// indent tabs of their paragraph runs, the font table, and the write.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "cvt_text.h"
#include "cvtcmap.h"
#include "cvtdisplay.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtxform.h"
#include "escher.h"
#include "fontlayer.h"
#include "kgwrite.h"
#include "kvunicode.h"
#include "ofruntime.h"
#include "ofutil.h"
#include "kvvalue.h"
#include "pptstate.h"

namespace {

pptScratch& scratch() { return ppt->scratch; }

Page* currentPage(GE* ge) {
  return ge->pages && ge->curPage >= 0 && ge->curPage < ge->pageCount ? &ge->pages[ge->curPage] : nullptr;
}

void useCurrentPage(GE* ge) {
  if (Page* page = currentPage(ge)) ge->paintList = &page->group;
}

// The placeholder kind of a notes page's picture of its slide.
constexpr int kSlidePicture = 5;
// Drops the placeholders of a group that hold nothing, but those of the kept kind.
void removeEmptyTemplates(GE* ge, thing* group, int keptKind = -1);

CvtDisplay& display() {
  static CvtDisplay d;
  return d;
}

// The landscape bit of the print set-up.
constexpr uint32_t kPageLandscape = 0x10;

char* docText(GE* ge, const std::string& text) {
  auto* copy = static_cast<char*>(gloc(ge, text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The document information: who made it, when, with which version.
void pptInitComments(GE* ge) {
  char version[64];
  std::snprintf(version, sizeof version, "%g (%s)", 5.0, "1416005");
  const std::string when = KvGetTimeStr();
  const char* user = Agetuser();
  const std::pair<const char*, std::string> pairs[] = {
      {"Creator", "Corvexware powerpoint import filter"}, {"Creation Date", when}, {"Creation Version", version},
      {"Revisor", user && *user ? user : "???"},          {"Last Modified", when}, {"Last Modified Version", version},
  };
  auto* comments = static_cast<GeTextPair*>(gloc(ge, sizeof(GeTextPair) * std::size(pairs)));
  if (!comments) return;
  ge->comments = comments;
  ge->commentCount = 0;
  for (const auto& [key, value] : pairs) ge->comments[ge->commentCount++] = {docText(ge, key), docText(ge, value)};
}

// Master units to thousandths of an inch; a length past what an int holds is held
// at its bound, which the callers' own range checks then refuse.
// Master units as mils, kept within +-2^29 so that an anchor's sides, the page's
// origin and the spans between them add without overflow.
int32_t convert(int32_t v) {
  constexpr double kLimit = 1 << 29;
  return int32_t(std::clamp(v / 576.0 * 1000.0, -kLimit, kLimit));
}

}  // namespace

int pptResetGEstate(pptInfo* info) {
  info->geState = new GE{};
  info->cvtState = new CvtState{};
  info->writeState = new CvtState{};
  GE* ge = info->geState;
  ResetGEstate(ge);
  mlInit(ge, info->cvtState);
  mlInit(ge, info->writeState);
  ge->docKind = 2;
  pptInitComments(ge);
  // The text engine measures with the fonts of the display the host names.
  CvtDisplay& d = display();
  char* name = nullptr;
  if (info->OleGetDisplayName) info->OleGetDisplayName(&name);
  if (name) {
    d.displayName = name;
    d.haveDisplayName = true;
    std::free(name);
  }
  char* dir = nullptr;
  if (info->OleGetSystemDir) info->OleGetSystemDir(&dir);
  if (dir) {
    d.suiteDir = dir;
    std::free(dir);
  }
  // Without the suite's font metrics no text is measured: titles and frames come out
  // empty and letters stand above their boxes. The deck is still read, and said so.
  const int fonts = cvtInitFonts(&d);
  if (fonts == kCvtNoFonts && info->OleReportError)
    info->OleReportError(0, XLT("PowerPoint filter: the suite's font metrics were not found (the suite directory is "
                                "given by KVHOME or -sysdir); the texts are not measured"));
  return fonts == kCvtNoDisplay ? fonts : 0;
}

void pptCleanup(pptInfo* info) {
  if (!info->geState) return;
  GE* ge = info->geState;
  pptShapeRelease(info);
  // The later masters' pages, and the template when a later master broke off.
  pptScratch& s = info->scratch;
  if (s.laterMaster && ge->tmpl) {
    gClearPage(ge, &ge->tmpl->masters[0], 0);
    std::memcpy(static_cast<void*>(ge->tmpl), &s.held, sizeof s.held);
    s.laterMaster = false;
  }
  for (pptScratch::LaterMaster& m : s.laterMasters) gClearPage(ge, &m.page, 0);
  s.laterMasters.clear();
  cvt_close_display(&display());
  mlCleanupCvt(ge, info->cvtState);
  mlCleanupCvt(ge, info->writeState);
  mlFreeDocument(ge);
  delete info->cvtState;
  delete info->writeState;
  delete ge;
  info->geState = nullptr;
}

int pptgrWrite(GE* ge, CvtState* st, const char* path) {
  if (!ge->tmpl) {
    cvtCreateTemplate(ge, st);
    pptTemplateDefaults(ge);
    pptApplySchemeInUse(ge, st);
  }
  // Notes placeholders no notes text filled are left out; the slide picture, which
  // holds nothing but shows its slide, stays.
  for (int i = 0; i < ge->pageCount; ++i) removeEmptyTemplates(ge, ge->pages[i].notes, kSlidePicture);
  if (ge->pageCount > 0) ge->curPage = 0;
  useCurrentPage(ge);
  const size_t n = std::min(std::strlen(path), size_t(kCvtNameSize - 1));
  std::memcpy(st->nameBuf, path, n);
  st->nameBuf[n] = 0;
  std::memcpy(st->altNameBuf, st->nameBuf, n + 1);
  st->fileName = st->nameBuf;
  cvtInitAttrs(ge, &st->curAttrs);
  return grWrite(ge, st, nullptr, nullptr);
}

// --- Template attributes -------------------------------------------------------------

// The line spacing and first-line offset are the point size in mils; the four
// margins follow from it as a new record's do from its size.
void pptUpdateParaInfo(ThingAttr& a) {
  const int32_t d = int32_t(std::lround(a.w[TA_SIZE] * 1000.0 / 720000.0));
  taSet(a, TA_VSPACE2, d);
  taSet(a, TA_L_SPACE, d);
  const int32_t margins[4] = {d / 2, d / 2, d, d / 4};
  for (int i = 0; i < 4; ++i) taSet(a, TA_MARGIN0 + i, margins[i]);
}

namespace {

// Body levels are written as the slide records after the body record.
ThingAttr& bodyLevel(GE* ge, int level) { return ge->tmpl->slideAttr[1 + std::clamp(level, 0, 4)]; }

void setSize(ThingAttr& a, int32_t size) {
  taSet(a, TA_SIZE, size);
  pptUpdateParaInfo(a);
}

}  // namespace

void pptTemplateDefaults(GE* ge) {
  Template* t = ge->tmpl;
  if (!t) return;
  setSize(t->titleAttr[0], 440000);
  taSet(t->titleAttr[0], TA_HOR_JUST, 1);
  setSize(t->titleAttr[1], 320000);
  taSet(t->titleAttr[1], TA_HOR_JUST, 1);
  static constexpr int32_t sizes[5] = {320000, 280000, 240000, 200000, 200000};
  for (int i = -1; i < 5; ++i) {
    ThingAttr& a = i < 0 ? t->slideAttr[0] : bodyLevel(ge, i);
    setSize(a, i < 0 ? 320000 : sizes[i]);
    taSet(a, TA_PARA0 + 3, 1);
    taSet(a, TA_HOR_JUST, 0);
    if (i < 0) continue;
    taSet(a, TA_PARA0, -500);
    taSet(a, TA_PARA0 + 1, 500 * (i + 1));
    taSet(a, TA_PARA0 + 2, 0);
    taSet(a, TA_VSPACE0, i == 0 ? 56 : 28);
    taSet(a, TA_VSPACE1, 0);
    t->levels[i] = a;
  }
}

namespace {

// The character properties of a style over an attribute record.
void styleChars(GE* ge, const PptCharRun& r, ThingAttr& a) {
  if (r.mask & 0x20000) setSize(a, int32_t(r.size) * 10000);
  if (r.mask & 0x10000) taSet(a, TA_FONT, r.font < ge->fontCount ? r.font : 0);
  if (r.colorIndex >= 0) taSet(a, TA_FILL_FG, r.colorIndex);
  if (r.mask & 0xFFFF) {
    taSet(a, TA_BOLD, r.style & 0x01 ? 1 : 0);
    taSet(a, TA_ITALICS, r.style & 0x02 ? 1 : 0);
    taSet(a, TA_UNDERLINE, r.style & 0x04 ? 1 : 0);
  }
}

// A bullet character in the suite's set, and the font it is drawn in (-1: the
// paragraph's). A character of a symbol font's private range (0xF020 to 0xF0FF) is
// that font's own byte; one with bit 0x2000 is mapped as the text's characters
// are, its first character kept, in the symbol font when the mapping says so.
struct SuiteBullet {
  int32_t character, font;
};
bool isSymbolFontByte(uint16_t c) { return c >= 0xF020 && c <= 0xF0FF; }
SuiteBullet suiteBullet(GE* ge, uint16_t c) {
  if (isSymbolFontByte(c)) return {c & 0xFF, -1};
  if (!(c & 0x2000)) return {c, -1};
  char* mapped = nullptr;
  int kind = 0, length = 0;
  MBunicode2kv(c, &mapped, &kind, &length);
  const int32_t first = mapped && length > 0 ? static_cast<unsigned char>(mapped[0]) : '?';
  KvFree(mapped);
  return {first, kind == 2 && ge ? GetFontIndex(ge, "Symbol") : -1};
}

// The bullet of the symbol font, which the suite's font map has.
constexpr int32_t kSymbolBullet = 0xB7;

const char* fontName(const GE* ge, int32_t index) {
  return index >= 0 && index < ge->fontCount && ge->fonts ? ge->fonts[index] : nullptr;
}

// Bullet kind (2 with a colour of its own), character, font and size.
void styleBullet(GE* ge, const PptParaRun& p, ThingAttr& a) {
  if (p.mask & 0x1) taSet(a, TA_PARA0 + 3, p.bulletFlags & 1 ? ((p.mask & 0x20) ? 2 : 1) : 0);
  // A bullet font the run names (its flag 0x2) is the document's font of that number.
  if ((p.mask & 0x10) && (p.bulletFlags & 0x2) && ge && p.bulletFont < ge->fontCount)
    taSet(a, TA_PARA0 + 6, p.bulletFont);
  if (p.mask & 0x80) {
    const SuiteBullet b = suiteBullet(ge, p.bulletChar);
    taSet(a, TA_PARA0 + 7, b.character);
    if (b.font >= 0) taSet(a, TA_PARA0 + 6, b.font);
    // A symbol font's own byte is its glyph only in that font: in the face that
    // stands in for a font the suite does not have, it is another letter or none
    // (LibreOffice's bullet font), so the bullet becomes the symbol font's.
    if (isSymbolFontByte(p.bulletChar) && ge && !kvFontMapHasFamily(fontName(ge, a.w[TA_PARA0 + 6]))) {
      taSet(a, TA_PARA0 + 7, kSymbolBullet);
      taSet(a, TA_PARA0 + 6, GetFontIndex(ge, "Symbol"));
    }
  }
  if (p.mask & 0x40) taSet(a, TA_PARA0 + 4, int32_t(p.bulletSize) * 10);
  if ((p.mask & 0x20) && p.bulletColorIndex >= 0) taSet(a, TA_PARA0 + 5, p.bulletColorIndex);
}

void styleParagraph(GE* ge, const PptParaRun& p, ThingAttr& a) {
  if (p.mask & 0x800) taSet(a, TA_HOR_JUST, p.alignment);
  styleBullet(ge, p, a);
}

// The line spacing, space before and space after of a run that `mask` names,
// over an attribute record: in points from the record's size.
void styleLineSpacing(GE* ge, const PptParaRun& p, uint32_t mask, ThingAttr& a) {
  const int32_t size = a.w[TA_SIZE];
  if (mask & 0x1000) taSet(a, TA_VSPACE2, ppt_lines_to_dots(ge, size, p.lineSpacing));
  if (mask & 0x2000) taSet(a, TA_VSPACE0, ppt_lines_to_dots(ge, size, p.spaceBefore));
  if (mask & 0x4000) taSet(a, TA_VSPACE1, ppt_lines_to_dots(ge, size, p.spaceAfter));
}

// A paragraph run's bullet and the spacing it gives over an attribute record.
void styleSpacing(GE* ge, const PptParaRun& p, ThingAttr& a) {
  styleBullet(ge, p, a);
  styleLineSpacing(ge, p, p.mask, a);
}

}  // namespace

namespace {

// A master level's bullets, alignment and characters over a record, and its
// spacing where it gives some; without a given spacing, keepProportion scales the
// record's spacing with its new size.
void styleMasterLevel(GE* ge, const PptMasterLevel& l, ThingAttr& a, bool keepProportion) {
  const int32_t oldSize = a.w[TA_SIZE];
  styleParagraph(ge, l.para, a);
  const ThingAttr before = a;
  styleChars(ge, l.chars, a);
  const int32_t newSize = a.w[TA_SIZE];
  styleSpacing(ge, l.para, a);
  if (!keepProportion || oldSize <= 0 || newSize == oldSize) return;
  const std::pair<uint32_t, int> spacing[] = {{0x1000, TA_VSPACE2}, {0x2000, TA_VSPACE0}, {0x4000, TA_VSPACE1}};
  for (const auto& [bit, word] : spacing)
    if (!(l.para.mask & bit)) taSet(a, word, int32_t(std::lround(double(before.w[word]) * newSize / oldSize)));
}

}  // namespace

namespace {

// Level 0's bullet kind, colour and character, text colour, style flags, shadow
// kind and font, given to the deeper levels (and its size to the notes levels);
// a deeper level then sets what it names.
void giveLevel0(ThingAttr* levels, bool notes) {
  static constexpr int kBodyWords[] = {TA_PARA0 + 3, TA_PARA0 + 5, TA_PARA0 + 7, TA_FILL_FG, TA_BOLD,
                                       TA_ITALICS,   TA_UNDERLINE, TA_SHADOW_TYPE, TA_FONT};
  for (int i = 1; i < 5; ++i) {
    for (int word : kBodyWords)
      if (taIsSet(levels[0], word)) taSet(levels[i], word, levels[0].w[word]);
    if (notes) setSize(levels[i], levels[0].w[TA_SIZE]);
  }
}

// The body or notes levels: a size, font or colour a level does not give is the
// level above's; a bullet font a level gives is its deeper levels' too. A level
// spaces its lines as it says or, where it says nothing, as level 0 said, with the
// last values the levels gave.
void styleBodyLevels(GE* ge, const std::vector<PptMasterLevel>& levels, ThingAttr* records, bool notes) {
  const size_t n = std::min<size_t>(levels.size(), 5);
  for (size_t i = 0; i < n; ++i) {
    const PptMasterLevel& l = levels[i];
    ThingAttr& a = records[i];
    if (i > 0) {
      const ThingAttr& above = records[i - 1];
      if (!(l.chars.mask & 0x20000)) setSize(a, above.w[TA_SIZE]);
      if (!(l.chars.mask & 0x10000) && taIsSet(above, TA_FONT)) taSet(a, TA_FONT, above.w[TA_FONT]);
      if (l.chars.colorIndex < 0 && taIsSet(above, TA_FILL_FG)) taSet(a, TA_FILL_FG, above.w[TA_FILL_FG]);
    }
    styleParagraph(ge, l.para, a);
    if ((l.para.mask & 0x10) && taIsSet(a, TA_PARA0 + 6))
      for (size_t k = i + 1; k < 5; ++k) taSet(records[k], TA_PARA0 + 6, a.w[TA_PARA0 + 6]);
    styleChars(ge, l.chars, a);
    styleLineSpacing(ge, l.para, l.para.mask | (levels[0].para.mask & 0x7000), a);
    if (i == 0) giveLevel0(records, notes);
  }
}

}  // namespace

void doTxMasterStyleAtom(GE* ge, CvtState* st, uint32_t instance, const std::vector<PptMasterLevel>& given) {
  Template* t = ge->tmpl;
  pptScratch& s = scratch();
  if (!t || !s.mainMasterMode || given.empty()) return;
  // A level that gives its colour has its letters in it; a bullet colour that
  // is the scheme's background would not show on it and is the scheme's text colour.
  std::vector<PptMasterLevel> levels = given;
  mlKvColormap(ge);
  const Page& master = t->masters[0];
  for (PptMasterLevel& l : levels) {
    if (l.chars.mask & 0x40000) l.chars.colorIndex = pptColour(ge, st, l.chars.color);
    if (!(l.para.mask & 0x20)) continue;
    l.para.bulletColorIndex = pptColour(ge, st, l.para.bulletColor);
    if (ppt->schemeFound && l.para.bulletColorIndex == master.backgroundWords[2])
      l.para.bulletColorIndex = master.scheme.colors[2];
  }
  const size_t n = std::min<size_t>(levels.size(), 5);
  switch (instance) {
    case 0:
      styleParagraph(ge, levels[0].para, t->titleAttr[0]);
      styleChars(ge, levels[0].chars, t->titleAttr[0]);
      t->titleAttr[1] = t->titleAttr[0];
      return;
    case 1:
      styleBodyLevels(ge, levels, t->slideAttr + 1, false);
      t->slideAttr[0] = bodyLevel(ge, 0);
      for (int i = 0; i < 5; ++i) t->levels[i] = bodyLevel(ge, i);
      // Half and quarter bodies start as the body.
      for (int i = 0; i < 5; ++i) s.halfBody[i] = s.quarterBody[i] = bodyLevel(ge, i);
      return;
    case 2:
      styleBodyLevels(ge, levels, t->notesAttr + 1, true);
      t->notesAttr[0] = t->notesAttr[1];
      return;
    case 5: {
      // The centred body is the subtitle with the body's font.
      s.centredBody = t->titleAttr[1];
      taSet(s.centredBody, TA_FONT, t->slideAttr[0].w[TA_FONT]);
      styleMasterLevel(ge, levels[0], s.centredBody, false);
      return;
    }
    case 7:
    case 8:
      for (size_t i = 0; i < n; ++i)
        styleMasterLevel(ge, levels[i], instance == 7 ? s.halfBody[i] : s.quarterBody[i], instance == 7);
      return;
    case 6:
      return;
    default:
      styleChars(ge, levels[0].chars, ge->defAttr);
      return;
  }
}

// --- Document and pages --------------------------------------------------------------

void doDocumentAtom(GE* ge, CvtState* st, const PptDocumentAtom& a) {
  GePrintInfo& p = ge->printInfo;
  const int32_t w = convert(a.slideX), h = convert(a.slideY);
  if (w > 0 && h > 0 && w < 1000000 && h < 1000000) {
    p.pageWidth = w + p.margins[0] + p.margins[2];
    p.pageHeight = h + p.margins[1] + p.margins[3];
    p.paperWidth = p.pageWidth;
    p.paperHeight = p.pageHeight;
    if (p.pageWidth > p.pageHeight) p.flags |= kPageLandscape;
    else p.flags &= ~kPageLandscape;
  }
  ge->pageOriginX = p.margins[0] + p.pageX;
  ge->pageOriginY = p.margins[1] + p.pageY;
  if (!ge->tmpl) {
    cvtCreateTemplate(ge, st);
    pptTemplateDefaults(ge);
    pptApplySchemeInUse(ge, st);
  }
  // Each slide takes at least a record header of the document stream, so no more
  // pages are made than the stream can hold slides.
  const int64_t fits = int64_t(ppt->streamSize / (ppt->version == 7 ? 16 : 8));
  int count = 0;
  if (ppt->version == 7) {
    count = int(std::min<int64_t>({int64_t(a.slideCount95), fits, 10000}));
    scratch().fontBase95 = int32_t(a.fontBase95);
  } else if (ppt->OleGetNumSlides) {
    ppt->OleGetNumSlides(&count);
    count = int(std::min<int64_t>({int64_t(count), fits, 10000}));
  }
  scratch().noPages = count <= 0;
  for (int i = 0; i < count; ++i) cvtAppendPage(ge, st, &ge->defAttr);
  scratch().slideIds.assign(size_t(ge->pageCount), -1);
  ge->curPage = 0;
  useCurrentPage(ge);
}

// The outline text being read goes to its entry.
void flushOutline(GE* ge) {
  pptScratch& s = scratch();
  if (!s.outlinePending) return;
  s.outlinePending = false;
  if (ge->curPage >= 0 && size_t(ge->curPage) < s.outline.size() && !s.outline[size_t(ge->curPage)].empty())
    s.outline[size_t(ge->curPage)].back().text = std::move(s.text);
  s.text = PptText{};
}

void doSlidePersistAtom(GE* ge, CvtState* st, int32_t slideId) {
  pptScratch& s = scratch();
  if (!s.outlineMode) return;
  flushOutline(ge);
  if (s.noPages) {
    cvtAppendPage(ge, st, &ge->defAttr);
    s.slideIds.push_back(-1);
    ge->curPage--;
  }
  if (ge->curPage < ge->pageCount - 1) {
    ge->curPage++;
    s.slideIds[size_t(ge->curPage)] = slideId;
  }
}

void pptStartSlideListWithText(GE* ge, CvtState*, uint32_t instance) {
  if (instance != 0) return;
  scratch().outlineMode = true;
  ge->curPage = -1;
}

void pptEndSlideListWithText(GE* ge, CvtState*, uint32_t) {
  flushOutline(ge);
  ge->curPage = 0;
  scratch().outlineMode = false;
  useCurrentPage(ge);
}

void pptStartSlide(GE* ge, CvtState* st) {
  pptScratch& s = scratch();
  s.slideMode = true;
  s.backgroundGiven = false;
  // A slide beyond the pages known gets a page of its own.
  if (ge->pageCount == 0 || s.slidesConverted >= ge->pageCount) {
    cvtAppendPage(ge, st, &ge->defAttr);
    s.slideIds.push_back(-1);
  }
  useCurrentPage(ge);
}

void pptEndSlide(GE* ge, CvtState*) {
  pptScratch& s = scratch();
  if (Page* page = currentPage(ge); page && s.slideMode) removeEmptyTemplates(ge, &page->group);
  if (s.titleMasterMode) {
    s.titleMasterMode = false;
  } else {
    ++s.slidesConverted;
    if (ge->curPage < ge->pageCount - 1) ge->curPage++;
  }
  s.slideMode = false;
  s.backgroundGiven = false;
  useCurrentPage(ge);
}

void pptStartMainMaster(GE* ge, CvtState* st) {
  pptScratch& s = scratch();
  s.mainMasterMode = true;
  if (!ge->tmpl) {
    cvtCreateTemplate(ge, st);
    pptTemplateDefaults(ge);
    pptApplySchemeInUse(ge, st);
  }
  // A main master after the first is read where the first was, in a page of its
  // own that starts as the first one's; the template is put back at its end. One
  // inside a later master (a damaged deck) goes on in that master's page: holding
  // the template again would hold the later page in its place and lose the first.
  const bool inLater = s.laterMaster;
  if (inLater) ++s.laterDepth;
  s.laterMaster = inLater || (ge->tmpl && s.mainMastersRead++ > 0 && ppt->version != 7);
  if (s.laterMaster && !inLater) {
    Template& t = *ge->tmpl;
    std::memcpy(static_cast<void*>(&s.held), &t, sizeof t);
    s.heldMasterBackground = s.masterBackground;
    Page later;
    cvtInitPage(ge, st, &later, &ge->defAttr, 0);
    later.pageFlags = s.held.masters[0].pageFlags;
    copyScheme(ge, &later, &s.held.masters[0]);
    std::memcpy(static_cast<void*>(&t.masters[0]), &later, sizeof later);
  }
  if (ge->tmpl) ge->paintList = &ge->tmpl->masters[0].group;
  if (ppt->version == 7) CvtAddFont(ge, st, "Times");
}

void pptEndMainMaster(GE* ge, CvtState*) {
  pptScratch& s = scratch();
  // The end of a master inside a later one: the later one goes on.
  if (s.laterMaster && s.laterDepth > 0) {
    --s.laterDepth;
    return;
  }
  s.mainMasterMode = false;
  if (s.laterMaster && ge->tmpl) {
    // The master read goes to the list by its id (one the masters' list does not
    // name no slide can ask for); the template is the first's again.
    const auto id = ppt->masterIds.find(ppt->currentRef);
    pptScratch::LaterMaster later{id != ppt->masterIds.end() ? id->second : 0, {}};
    std::memcpy(static_cast<void*>(&later.page), &ge->tmpl->masters[0], sizeof later.page);
    std::memcpy(static_cast<void*>(ge->tmpl), &s.held, sizeof s.held);
    s.masterBackground = s.heldMasterBackground;
    if (id != ppt->masterIds.end()) s.laterMasters.push_back(later);
    else gClearPage(ge, &later.page, 0);
    s.laterMaster = false;
  }
  useCurrentPage(ge);
}

void pptStartNotes(GE*, CvtState*) {
  scratch().notesMode = true;
  scratch().notesPage = -1;
}

void pptEndNotes(GE* ge, CvtState*) {
  scratch().notesMode = false;
  scratch().notesPage = -1;
  if (ppt->version != 7 && ge->pageCount > 0) ge->curPage = 0;
  useCurrentPage(ge);
}

void doNotesAtom(GE* ge, CvtState*, int32_t slideId) {
  const auto& ids = scratch().slideIds;
  for (size_t i = 0; i < ids.size() && int(i) < ge->pageCount; ++i)
    if (ids[i] == slideId) {
      ge->curPage = int32_t(i);
      scratch().notesPage = int32_t(i);
      if (ge->pages[i].notes) ge->paintList = ge->pages[i].notes;
      return;
    }
}

int ppt_get_slide_index(GE* ge, CvtState*, int* index) {
  const pptScratch& s = scratch();
  *index = s.titleMasterMode ? 1 : 0;
  if (!s.slideMode || !currentPage(ge)) return 0;
  *index = ge->curPage + 1;
  return 1;
}

int ppt_get_notes_index(GE*, CvtState*, int* index) {
  *index = scratch().notesPage + 1;
  return scratch().notesPage >= 0;
}

void pptStartHandout(GE*, CvtState*) {
  scratch().handoutMode = true;
  scratch().slideMode = false;
}
void pptEndHandout(GE*, CvtState*) {
  scratch().handoutMode = false;
  scratch().slideMode = true;
}
void pptStartList(GE*, CvtState*) {}
void pptEndList(GE* ge, CvtState*) {
  pptScratch& s = scratch();
  s.listDone = true;
  // A PowerPoint 95 title master is the main master's style list; the slides that
  // follow are not its.
  if (ppt->version == 7 && s.titleMasterMode) {
    s.titleMasterMode = false;
    useCurrentPage(ge);
  }
}

namespace {

// A slide's layout kind and the kinds of its four placeholders, and the layout's
// placeholders on its page; those no shape fills go at the end of the slide.
void pptApplyLayout(GE* ge, CvtState* st, const int32_t kinds[5]) {
  Page* page = currentPage(ge);
  if (!page) return;
  std::copy(kinds, kinds + 5, page->layoutId);
  cvtInitTemplatePageInfo(ge, st, ge->curPage, 0);
}

}  // namespace

namespace {

// A slide on a main master after the first takes that master's colour scheme and
// background as its own (its own scheme and background, read after this, stand
// over them), and copies of its shapes under its own in place of the template's.
void useLaterMaster(GE* ge, Page& page, uint32_t masterId, bool masterShapes) {
  for (const pptScratch::LaterMaster& m : scratch().laterMasters) {
    if (m.id != masterId) continue;
    const uint32_t hidden = page.pageFlags & 0x01;
    copyScheme(ge, &page, &m.page);
    page.pageFlags |= 0x04 | 0x08 | 0x01;
    if (m.page.pageFlags & 0x02) page.pageFlags |= 0x02;
    // The master's background colour stands over the slide's colour scheme, as a
    // background shape of the slide's own would.
    scratch().backgroundGiven = true;
    scratch().backgroundColour = m.page.backgroundWords[2];
    if (!masterShapes || hidden) return;
    const auto* g = static_cast<const GroupData*>(m.page.group.data);
    thing* saved = ge->paintList;
    ge->paintList = &page.group;
    for (int i = 0, at = 0; g && i < g->count; i++) {
      if (!g->members[i]) continue;
      thing* copy = tCopy(ge, g->members[i], 1, 0, 0, 0);
      if (copy && !cvtAddToPaintList(ge, copy, at++)) disposeThing(ge, copy, 1);
    }
    ge->paintList = saved;
    return;
  }
}

}  // namespace

// The layout of a slide: its kind and the kinds of its four placeholders.
void doSlideAtom(GE* ge, CvtState* st, int32_t geometry, const uint8_t placeholders[8], uint32_t masterId,
                 uint32_t flags) {
  pptScratch& s = scratch();
  if (geometry == 2) {
    s.titleMasterMode = true;
    s.slideMode = false;
    return;
  }
  Page* page = currentPage(ge);
  if (!s.slideMode || !page) return;
  auto m = [&](int i) {
    switch (placeholders[i]) {
      case 14: return 2;
      case 16: return 1;
      case 20: return 4;
      case 21: return 13;
      case 22: return 3;
      default: return 0;
    }
  };
  struct Layout {
    int geometry, kind;
    int p[4];  // -1: m(position)
  };
  static constexpr Layout layouts[] = {
      {0, 0, {1, 3, 3, 3}},       {1, 1, {-1, 12, 12, 12}},   {7, 1, {12, 12, 12, 12}},
      {8, 2, {-1, -1, 12, 12}},   {9, 3, {-1, -1, 12, 12}},   {10, 5, {-1, -1, -1, 12}},
      {11, 5, {-1, -1, -1, 12}},  {12, 7, {-1, -1, -1, 12}},  {13, 6, {-1, -1, -1, 12}},
      {14, 8, {-1, -1, -1, -1}},  {15, 10, {12, 12, 12, 12}}, {16, 9, {12, 12, 12, 12}},
  };
  for (const Layout& l : layouts) {
    if (l.geometry != geometry) continue;
    const int32_t kinds[5] = {l.kind, l.p[0] < 0 ? m(1) : l.p[0], l.p[1] < 0 ? m(2) : l.p[1],
                              l.p[2] < 0 ? m(3) : l.p[2], l.p[3] < 0 ? m(4) : l.p[3]};
    pptApplyLayout(ge, st, kinds);
  }
  if (!(flags & 1)) page->pageFlags |= 0x01;
  useLaterMaster(ge, *page, masterId, flags & 1);
}

void doSSlideLayoutAtom(GE* ge, CvtState* st, int32_t layout, const uint8_t[8]) {
  pptScratch& s = scratch();
  if (layout == 2) {
    s.titleMasterMode = true;
    s.slideMode = false;
    return;
  }
  if (!s.slideMode) return;
  struct Layout {
    int layout, kind, p;
  };
  static constexpr Layout layouts[] = {{0, 0, 3}, {1, 1, 3}, {7, 1, 12}, {8, 2, 3}, {9, 3, 3}, {10, 5, 3}, {11, 5, 3},
                                       {12, 7, 3}, {13, 6, 3}, {14, 8, 3}, {15, 10, 12}, {16, 9, 12}};
  for (const Layout& l : layouts) {
    if (l.layout != layout) continue;
    const int32_t first = layout <= 1 ? 1 : l.p;
    const int32_t kinds[5] = {l.kind, first, l.p, l.p, l.p};
    pptApplyLayout(ge, st, kinds);
  }
}

void doArrayElementAtom(GE* ge, CvtState* st, const char* text, int count, uint32_t) {
  if (!scratch().inTextbox) return;
  std::string clean(text, size_t(count));
  ppt_validate_text_string(ge, st, clean.data(), count, 0);
  for (char c : clean) scratch().text.chars.push_back(char16_t(static_cast<unsigned char>(c)));
}

namespace {

TemplateData* templateOf(thing* t) { return t && t->kind == TEMPLATE ? static_cast<TemplateData*>(t->data) : nullptr; }

// The placeholders of a group in the order the layout made them.
std::vector<thing*> templatesOf(thing* group) {
  std::vector<thing*> out;
  const auto* g = group && group->data ? static_cast<GroupData*>(group->data) : nullptr;
  for (int i = 0; g && i < g->count; ++i)
    if (templateOf(g->members[i])) out.push_back(g->members[i]);
  return out;
}

// Takes the placeholders that hold nothing out of a group; a chart placeholder
// showing a chart holds it.
void removeEmptyTemplates(GE* ge, thing* group, int keptKind) {
  auto* g = group && group->data ? static_cast<GroupData*>(group->data) : nullptr;
  for (int i = g ? g->count - 1 : -1; i >= 0; --i)
    if (TemplateData* d = templateOf(g->members[i]); d && !d->part && d->placeholderKind != keptKind &&
                                                     !(d->placeholderKind == 4 && g->members[i]->chartRef > 0))
      removeFromGroup(ge, group, i);
}

Extent withOrigin(GE* ge, const Extent& a) {
  return {int32_t(int64_t(a.left) + ge->pageOriginX), int32_t(int64_t(a.top) + ge->pageOriginY),
          int32_t(int64_t(a.right) + ge->pageOriginX), int32_t(int64_t(a.bottom) + ge->pageOriginY)};
}

// The area a placeholder shape fills: 0 the title, 1 the body, then the layout's
// others by position; -1 none. A date, slide number, footer or header placeholder
// keeps its own place (some writers put them at position 0, the title's), and on
// a master the title and body are told by their types, not by their positions.
int32_t placeholderArea(uint32_t placement, int32_t id) {
  enum { kMasterTitle = 1, kMasterBody, kMasterCentredTitle, kMasterSubtitle, kMasterDate = 7, kMasterHeader = 10 };
  const bool master = scratch().mainMasterMode;
  if (ppt->version != 7) {
    if (id >= kMasterDate && id <= kMasterHeader) return -1;
    if (master) return id == kMasterTitle || id == kMasterCentredTitle ? 0 : id == kMasterBody || id == kMasterSubtitle ? 1 : -1;
  }
  return placement > (master ? 1u : 4u) ? -1 : int32_t(placement);
}

}  // namespace

// A placeholder shape: in the main master its anchor becomes the template's title
// or body area; on a slide its text goes into the layout's placeholder of its
// area (0 the title, then the others in the layout's order); in notes the notes
// body takes it.
void doOEPlaceholderAtom(GE* ge, CvtState*, uint32_t placement, int32_t id, int32_t, uint32_t) {
  pptScratch& s = scratch();
  s.placeholderId = id;
  s.placeholder = nullptr;
  s.placeholderArea = s.notesMode ? -1 : placeholderArea(placement, id);
  if (s.mainMasterMode) {
    if (ge->tmpl && s.haveAnchor && s.placeholderArea >= 0) ge->tmpl->slideExt[s.placeholderArea] = withOrigin(ge, s.anchor);
    return;
  }
  Page* page = currentPage(ge);
  if (!page) return;
  if (s.notesMode) {
    if (s.notesPage < 0 || placement != 1) return;
    for (thing* t : templatesOf(page->notes))
      if (templateOf(t)->placeholderKind == 6 && !templateOf(t)->part) s.placeholder = t;
    return;
  }
  if (!s.slideMode || s.placeholderArea < 0) return;
  std::vector<thing*> made = templatesOf(&page->group);
  const bool hasTitle = !made.empty() && templateOf(made[0])->placeholderKind == 1;
  size_t index = size_t(s.placeholderArea);
  if (!hasTitle) {
    if (index == 0) return;
    --index;
  }
  if (index < made.size() && !templateOf(made[index])->part) s.placeholder = made[index];
}

// --- Shapes and their text ------------------------------------------------------------

void pptStartSpContainer(GE* ge, CvtState* st) {
  pptScratch& s = scratch();
  s.haveAnchor = false;
  s.anchor = Extent{};
  s.placeholderId = -1;
  s.numbering.clear();
  if (ge && st) pptShapeBegin(ge, st);
}
void pptEndSpContainer(GE* ge, CvtState* st) {
  pptShapeEnd(ge, st);
  pptStartSpContainer(nullptr, nullptr);
  scratch().placeholder = nullptr;
}

void doAnchorAtom(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom, bool child) {
  pptScratch& s = scratch();
  s.anchor = {convert(left), convert(top), convert(right), convert(bottom)};
  s.haveAnchor = true;
  // Shapes of slides and of the main master become things; a group shape's anchor
  // is its group's, and a child anchor places a shape within its group's space.
  if (!(s.slideMode || s.mainMasterMode) || !st) return;
  if (pptGroupAnchor(ge, st, left, top, right, bottom, child)) return;
  escher_set_anchor(ge, st, ppt_convert_coord(ge, st, left), ppt_convert_coord(ge, st, top),
                    ppt_convert_coord(ge, st, right), ppt_convert_coord(ge, st, bottom), 0);
  s.shapePending = true;
}

void pptStartClientTextbox(GE*, CvtState*) {
  pptScratch& s = scratch();
  s.inTextbox = true;
  s.shapeHasText = true;
  s.text = PptText{};
  s.dropText = false;
  // A rectangle placeholder's text anchor places its text: the master title's for
  // every title, a slide's own for its text.
  s.textPlacement = -1;
  uint32_t anchor = 0;
  if (s.shapeKind != 1 || s.placeholderId < 0 || !pptShapeOptValue(kShapeTextAnchor, &anchor)) return;
  const int32_t placement = anchor == 1 || anchor == 4 ? 1 : anchor == 2 || anchor == 5 || anchor == 7 ? 2 : 0;
  if (s.mainMasterMode && s.placeholderArea == 0) s.slotPlacement = placement;
  else if (s.slideMode && s.placeholder) s.textPlacement = placement;
}

// A shape's text that its slide's outline holds.
void doOutlineTextRefAtom(GE* ge, CvtState*, int32_t index) {
  pptScratch& s = scratch();
  if (!s.slideMode || !s.inTextbox || ge->curPage < 0 || size_t(ge->curPage) >= s.outline.size()) return;
  auto& entries = s.outline[size_t(ge->curPage)];
  if (index < 0 || size_t(index) >= entries.size() || entries[size_t(index)].taken) return;
  entries[size_t(index)].taken = true;
  s.text = std::move(entries[size_t(index)].text);
  // Its numbering is the document's for that text of the slide.
  if (size_t(ge->curPage) < s.slideIds.size())
    if (auto n = s.outlineNumbering.find({s.slideIds[size_t(ge->curPage)], index}); n != s.outlineNumbering.end())
      s.numbering = n->second;
}

int32_t pptGetActiveText(GE*, CvtState*) { return int32_t(scratch().text.chars.size()); }

void doTextHeaderAtom(GE* ge, CvtState*, int32_t textType, uint32_t parent) {
  pptScratch& s = scratch();
  if (parent == kPptSlideListWithText) {
    flushOutline(ge);
    // Every text of a slide's list is an entry, so that the shapes' references by
    // index meet the texts they mean.
    if (!s.outlineMode || ge->curPage < 0) return;
    if (s.outline.size() <= size_t(ge->curPage)) s.outline.resize(size_t(ge->curPage) + 1);
    s.outline[size_t(ge->curPage)].emplace_back();
    s.outlinePending = true;
  }
  // A new text starts with each header (several texts share one slide list).
  scratch().text = PptText{};
  scratch().text.textType = textType;
}

void doTextCharsAtom(GE*, CvtState*, const char16_t* text, int count, uint32_t) {
  PptText& t = scratch().text;
  t.chars.assign(text, size_t(count));
  t.wide = true;
}

void doTextBytesAtom(GE* ge, CvtState* st, const char* text, int count, uint32_t) {
  std::string clean(text, size_t(count));
  ppt_validate_text_string(ge, st, clean.data(), count, 0);
  PptText& t = scratch().text;
  t.chars.assign(clean.begin(), clean.end());
  for (char16_t& c : t.chars) c = char16_t(static_cast<unsigned char>(c));
  t.wide = false;
}

void doStyleTextParaAtom(GE* ge, CvtState* st, const std::vector<PptParaRun>& runs, uint32_t) {
  std::vector<PptParaRun>& kept = scratch().text.paras = runs;
  // A bullet that gives its colour is drawn in it.
  mlKvColormap(ge);
  for (PptParaRun& p : kept)
    if (p.mask & 0x20) p.bulletColorIndex = pptColour(ge, st, p.bulletColor);
}
void doStyleTextCharAtom(GE* ge, CvtState* st, const std::vector<PptCharRun>& runs, uint32_t) {
  std::vector<PptCharRun>& kept = scratch().text.runs = runs;
  // A run that gives its colour has its letters in it, whatever the shape's fill.
  mlKvColormap(ge);
  for (PptCharRun& r : kept)
    if (r.mask & 0x40000) r.colorIndex = pptColour(ge, st, r.color);
}

void pptCleanText(std::u16string& text) {
  for (char16_t& c : text) {
    if (c == 13) c = 10;
    else if (c == 11) c = 13;
  }
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == 9 && (i + 1 == text.size() || text[i + 1] == 10)) text[i] = 32;
}

void pptInsertIndentTabs(std::u16string& text, std::vector<PptParaRun>& runs, std::vector<PptCharTag>* tags) {
  int32_t shift = 0;
  for (PptParaRun& r : runs) {
    r.first += shift;
    const int level = std::clamp(r.indentLevel, 0, 4);
    if (level == 0) continue;
    int32_t end = std::min<int32_t>(r.first + r.count, int32_t(text.size()));
    for (int32_t at = r.first; at < end; ++at) {
      if (at != r.first && text[size_t(at - 1)] != 10) continue;
      text.insert(size_t(at), size_t(level), u'\t');
      // The tabs belong to the paragraph they start.
      if (tags && at < int32_t(tags->size())) tags->insert(tags->begin() + at, size_t(level), (*tags)[size_t(at)]);
      end += level;
      r.count += level;
      shift += level;
      at += level;
    }
  }
}

void pptUnicodePass(std::u16string& text, std::vector<PptCharTag>& tags) {
  for (size_t i = text.size(); i-- > 0;) {
    const char16_t c = text[i];
    if (!(c & 0x2000)) continue;
    char* mapped = nullptr;
    int kind = 0, length = 0;
    MBunicode2kv(c, &mapped, &kind, &length);
    if (!mapped || length <= 0) {
      KvFree(mapped);
      continue;
    }
    std::u16string bytes;
    for (int k = 0; k < length; ++k) bytes.push_back(char16_t(static_cast<unsigned char>(mapped[k])));
    KvFree(mapped);
    text.replace(i, 1, bytes);
    if (i >= tags.size()) continue;
    PptCharTag tag = tags[i];
    tag.symbol = kind == 2;
    tags[i] = tag;
    tags.insert(tags.begin() + long(i), size_t(length - 1), tag);
  }
}

std::u16string pptNumberLabel(uint16_t scheme, int32_t number) {
  std::string n;
  const auto roman = [](int32_t v, bool upper) {
    static constexpr struct {
      int32_t value;
      const char* digits;
    } steps[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                 {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string r;
    for (const auto& step : steps)
      for (; v >= step.value; v -= step.value) r += step.digits;
    if (upper)
      for (char& c : r) c = char(c - 'a' + 'A');
    return r;
  };
  // Letters go a to z, then aa to zz, and so on, as the presentation programs count.
  const auto letters = [](int32_t v, bool upper) {
    return std::string(size_t((v - 1) / 26 + 1), char((upper ? 'A' : 'a') + (v - 1) % 26));
  };
  const int32_t v = std::clamp(number, 1, 32767);
  enum Kind { kArabic, kLower, kUpper, kRomanLower, kRomanUpper };
  static constexpr struct {
    Kind kind;
    const char *before, *after;
  } kSchemes[] = {{kLower, "", "."},      {kUpper, "", "."},      {kArabic, "", ")"},     {kArabic, "", "."},
                  {kRomanLower, "(", ")"}, {kRomanLower, "", ")"}, {kRomanLower, "", "."}, {kRomanUpper, "", "."},
                  {kLower, "(", ")"},      {kLower, "", ")"},      {kUpper, "(", ")"},     {kUpper, "", ")"},
                  {kArabic, "(", ")"},     {kArabic, "", ""},      {kRomanUpper, "(", ")"}, {kRomanUpper, "", ")"}};
  // The schemes of other scripts are counted as 1., 2., 3.
  const auto& k = scheme < std::size(kSchemes) ? kSchemes[scheme] : kSchemes[3];
  switch (k.kind) {
    case kLower:
    case kUpper: n = letters(v, k.kind == kUpper); break;
    case kRomanLower:
    case kRomanUpper: n = v < 4000 ? roman(v, k.kind == kRomanUpper) : std::to_string(v); break;
    default: n = std::to_string(v); break;
  }
  const std::string label = k.before + n + k.after;
  return std::u16string(label.begin(), label.end());
}

void pptNumberParagraphs(std::u16string& text, std::vector<PptCharTag>& tags, const std::vector<PptParaRun>& paras,
                         const std::vector<PptCharRun>& runs, const std::vector<PptNumbering>& numbering,
                         const std::vector<bool>& bulleted) {
  if (numbering.empty() || tags.size() != text.size()) return;
  // The number a level last gave and the entry it counted by; a paragraph of a
  // level ends the lists of the levels below it, and one without a number the
  // list of its own level.
  struct Count {
    int32_t value = 0;
    const PptNumbering* entry = nullptr;
  } counts[5];
  // The numbered text is made in one pass, the source copied up to each number:
  // inserted in place, every number moved the rest of the text, and a text of many
  // short paragraphs took minutes.
  std::u16string out;
  std::vector<PptCharTag> outTags;
  size_t copied = 0;  // the source before this stands in out
  for (size_t start = 0; start < text.size();) {
    size_t end = start;
    while (end < text.size() && text[end] != 10) ++end;
    const PptCharTag g = tags[start];
    const PptParaRun* para = g.para >= 0 && size_t(g.para) < paras.size() ? &paras[size_t(g.para)] : nullptr;
    const int level = para ? std::clamp(para->indentLevel, 0, 4) : 0;
    // The entry is the one the characters' runs name (the run group in bits 10 to
    // 13 of their style flags; 0 when not given).
    size_t group = 0;
    if (g.run >= 0 && size_t(g.run) < runs.size() && (runs[size_t(g.run)].mask & 0x3C00))
      group = (runs[size_t(g.run)].style >> 10) & 0xF;
    const PptNumbering* e = group < numbering.size() ? &numbering[group] : nullptr;
    for (int l = level + 1; l < 5; ++l) counts[l] = Count{};
    const bool numbered = e && e->numbered && para && size_t(g.para) < bulleted.size() && bulleted[size_t(g.para)];
    // The number stands after the level's tabs; an empty paragraph shows none and
    // leaves the count as it is.
    size_t at = start;
    while (at < end && text[at] == u'\t') ++at;
    if (numbered && at == end) {
      start = end + 1;
      continue;
    }
    if (!numbered) {
      counts[level] = Count{};
      start = end + 1;
      continue;
    }
    Count& c = counts[level];
    const bool goesOn = c.entry && c.entry->scheme == e->scheme && c.entry->start == e->start;
    c.value = goesOn ? c.value + 1 : e->start;
    c.entry = e;
    // The paragraph's break carries its runs.
    for (size_t i = start > 0 ? start - 1 : 0; i < end; ++i) tags[i].numbered = 1;
    const std::u16string label = pptNumberLabel(e->scheme, c.value) + u' ';
    PptCharTag labelTag = tags[at];
    labelTag.numbered = 1;
    labelTag.label = 1;
    if (out.empty()) out.reserve(text.size() + text.size() / 4), outTags.reserve(out.capacity());
    out.append(text, copied, at - copied);
    outTags.insert(outTags.end(), tags.begin() + long(copied), tags.begin() + long(at));
    out += label;
    outTags.insert(outTags.end(), label.size(), labelTag);
    copied = at;
    start = end + 1;
  }
  if (out.empty()) return;  // no paragraph numbered
  out.append(text, copied);
  outTags.insert(outTags.end(), tags.begin() + long(copied), tags.end());
  text = std::move(out);
  tags = std::move(outTags);
}

// Rulers: the document's default tab, and a text's own tab distance and stops
// (master units become mils).
void doDefaultRulerAtom(GE* ge, CvtState*, const PptRuler& r) {
  if ((r.mask & 0x01) && r.defaultTab > 0) ge->cvt.defTabSize = convert(r.defaultTab);
}

void doTextRulerAtom(GE*, CvtState*, const PptRuler& r) {
  if (!scratch().inTextbox) return;
  scratch().text.haveRuler = true;
  scratch().text.ruler = r;
}

namespace {

void applyRuler(GE* ge, const PptRuler& r, TextboxData* box) {
  box->tabSize = (r.mask & 0x01) && r.defaultTab > 0 ? convert(r.defaultTab) : ge->cvt.defTabSize;
  if (!(r.mask & 0x04) || r.tabs.empty()) return;
  auto* stops = static_cast<int32_t*>(gloc(ge, sizeof(int32_t) * r.tabs.size()));
  if (!stops) return;
  for (size_t i = 0; i < r.tabs.size(); ++i) stops[i] = convert(r.tabs[i].first);
  gfree(ge, box->tabs);
  box->tabs = stops;
  box->tabCount = int32_t(r.tabs.size());
}

}  // namespace

namespace {

// The record a slide text starts from by its text type (level -1), or that of a
// body paragraph's indent level; null for a type with none (no level records for
// titles).
const ThingAttr* textTypeRecord(GE* ge, int32_t textType, int level) {
  Template* t = ge->tmpl;
  if (!t) return nullptr;
  pptScratch& s = scratch();
  const int l = std::clamp(level, 0, 4);
  switch (textType) {
    case 0:
    case 6: return level < 0 ? &t->titleAttr[0] : nullptr;
    case 5: return level < 0 ? &s.centredBody : nullptr;
    case 1: return level < 0 ? &t->slideAttr[0] : &bodyLevel(ge, l);
    case 7: return &s.halfBody[l];
    case 8: return &s.quarterBody[l];
    default: return nullptr;
  }
}

// A text in its placeholder: as wide as the placeholder, across by its alignment
// (the left edge, the middle or the right edge). A title sits a tenth of the
// placeholder's height below its top or above its bottom, or in its middle, by
// the slot's placement; a body or notes body starts at its first line's offset
// below the top, and notes are black.
// A text the engine could not measure (its face is not in the font map) takes its
// shape's rectangle as its frame: an empty frame loses the text's place and width in
// the document and in every file written from it.
// The distance from one edge to the other, kept to what an int holds (an anchor of
// a damaged file may span more).
int32_t span(int32_t from, int32_t to) {
  return int32_t(std::clamp<int64_t>(int64_t(to) - from, INT32_MIN, INT32_MAX));
}

void frameUnmeasured(GE* ge, thing* box, const Extent& area) {
  if (box->extent.right > box->extent.left && box->extent.bottom > box->extent.top) return;
  if (area.right <= area.left || area.bottom <= area.top) return;
  box->extent = area;
  const int32_t frame[4] = {0, 0, span(area.left, area.right), span(area.top, area.bottom)};
  tStoreTextFrame(ge, box, frame);
  box->bounds = box->extent;
}

void placeInPlaceholder(GE* ge, thing* box, const TemplateData& d, int32_t placement) {
  const Extent r = d.area;
  auto* frame = static_cast<TextboxData*>(box->data);
  frame->fieldWidth = int32_t(std::clamp<int64_t>(int64_t(r.right) - r.left + 1, 0, INT32_MAX));
  box->extent.left = r.left;
  box->extent.top = r.top;
  const int kind = d.placeholderKind;
  if (kind == 6) {
    mlKvColormap(ge);
    const int black = NoDupLoadCmapEntry(ge, nullptr, 0, 0, 0, 0, 255, 0, "Black");
    taSet(box->attr, TA_FILL_FG, black);
    for (int i = 0; i < frame->childCount; ++i)
      if (frame->children[i]) taSet(frame->children[i]->attr, TA_FILL_FG, black);
  }
  calcExtents(ge, box);
  frameUnmeasured(ge, box, r);
  if (kind != 1 && kind != 2 && kind != 6) return;
  const int64_t w = int64_t(box->extent.right) - box->extent.left, h = int64_t(box->extent.bottom) - box->extent.top;
  const int64_t height = int64_t(r.bottom) - r.top;
  int64_t x = r.left;
  switch (box->attr.w[TA_HOR_JUST]) {
    case 1: x = (int64_t(r.left) + r.right) / 2 - w / 2; break;
    case 2: x = r.right - w; break;
    default: x = kind == 1 ? r.left : int64_t(r.left) + frame->textOffsetX; break;
  }
  int64_t y = r.top;
  if (kind == 1) {
    // The placement goes with the box too, so that a reader that lays the text out
    // again (an unmeasured text fills its whole area) places it as the shape says.
    frame->vertPlacement = placement == 1 || placement == 2 ? placement : 0;
    if (placement == 1) y = r.top + height / 2 - h / 2;
    else if (placement == 2) y = r.bottom - h - height / 10;
    else y = r.top + height / 10;
  } else if (ge->tmpl) {
    const ThingAttr& a = kind == 2 ? ge->tmpl->slideAttr[0] : ge->tmpl->notesAttr[0];
    y = int64_t(r.top) + a.w[TA_L_SPACE] - frame->textOffsetY;
  }
  auto bounded = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  shiftThing(ge, box, bounded(x - box->extent.left), bounded(y - box->extent.top));
}

}  // namespace

void pptEndClientTextbox(GE* ge, CvtState* st, uint32_t) {
  pptScratch& s = scratch();
  s.inTextbox = false;
  PptText t = std::move(s.text);
  s.text = PptText{};
  if (std::exchange(s.dropText, false)) return;
  // Master placeholder texts are prompts, not content; notes of no slide (the
  // notes master) have no page.
  if ((s.mainMasterMode || s.titleMasterMode) && s.placeholderId >= 0) return;
  if (s.notesMode && s.notesPage < 0) return;
  if (t.chars.empty()) return;
  pptCleanText(t.chars);
  // Each character keeps its character and paragraph runs through the tabs and
  // the mapped characters that are inserted before it.
  std::vector<PptCharTag> tags(t.chars.size());
  auto mark = [&](int32_t first, int32_t count, auto set) {
    for (int32_t i = std::max(first, 0); i < first + count && i < int32_t(tags.size()); ++i) set(tags[size_t(i)]);
  };
  for (size_t k = 0; k < t.runs.size(); ++k)
    mark(t.runs[k].first, t.runs[k].count, [k](PptCharTag& g) { g.run = int32_t(k); });
  for (size_t k = 0; k < t.paras.size(); ++k)
    mark(t.paras[k].first, t.paras[k].count, [k](PptCharTag& g) { g.para = int32_t(k); });
  pptInsertIndentTabs(t.chars, t.paras, &tags);
  if (t.wide) pptUnicodePass(t.chars, tags);
  tags.resize(t.chars.size());
  // The deck ends each paragraph with its break; the text engine starts a line at
  // its break and takes that line's indent, spacing and size from the break's run,
  // so a break carries the runs of the paragraph it opens.
  for (size_t i = 0; i + 1 < t.chars.size(); ++i)
    if (t.chars[i] == 10) {
      tags[i].run = tags[i + 1].run;
      tags[i].para = tags[i + 1].para;
    }
  if (!ge->paintList) return;
  // Slide titles and bodies start from the template's records; a body paragraph
  // takes the record of its indent level.
  const ThingAttr* typed = s.slideMode ? textTypeRecord(ge, t.textType, -1) : nullptr;
  const bool body = typed && textTypeRecord(ge, t.textType, 0);
  // A notes text starts from the notes master's text record: the converter's
  // current record holds the fill and line of the last slide shape drawn.
  const ThingAttr* start = typed ? typed : s.notesMode && ge->tmpl ? &ge->tmpl->notesAttr[0] : &st->curAttrs;
  thing* box = CvtPartGenesis2(ge, st, TEXTBOX, start);
  if (!box) return;
  // A text from that record has no shadow: the shadow there is the last shape's,
  // which the shape draws, and LibreOffice draws no text after it with one.
  if (start == &st->curAttrs) taSet(box->attr, TA_SHADOW_TYPE, 0);
  // Any other text (a text box, a shape's or a table cell's) is set in the face of
  // the master's style for other texts, where it took the converter's default (Times).
  if (!typed && !s.notesMode && taIsSet(ge->defAttr, TA_FONT)) taSet(box->attr, TA_FONT, ge->defAttr.w[TA_FONT]);
  // The first paragraph's alignment is the text's.
  if (!t.paras.empty() && (t.paras[0].mask & 0x800)) taSet(box->attr, TA_HOR_JUST, t.paras[0].alignment);
  // A paragraph that shows a bullet (its run's, else its level's) where its
  // numbering says it is numbered shows its number in the bullet's place.
  if (!s.numbering.empty()) {
    std::vector<bool> bulleted(t.paras.size());
    for (size_t k = 0; k < t.paras.size(); ++k) {
      const PptParaRun& p = t.paras[k];
      const ThingAttr& base = body ? *textTypeRecord(ge, t.textType, std::clamp(p.indentLevel, 0, 4)) : box->attr;
      bulleted[k] = (p.mask & 0xF) ? (p.bulletFlags & 1) != 0 : base.w[TA_PARA0 + 3] > 0;
    }
    pptNumberParagraphs(t.chars, tags, t.paras, t.runs, s.numbering, bulleted);
  }
  for (size_t from = 0; from < t.chars.size();) {
    const PptCharTag g = tags[from];
    size_t n = 1;
    while (from + n < t.chars.size() && tags[from + n] == g) ++n;
    const PptParaRun* para = g.para >= 0 ? &t.paras[size_t(g.para)] : nullptr;
    const int level = para ? std::clamp(para->indentLevel, 0, 4) : 0;
    ThingAttr attr = body ? *textTypeRecord(ge, t.textType, level) : box->attr;
    // A deeper level of any other text is indented as the master's body level is:
    // its tabs only mark the level.
    if (!body && level > 0 && ge->tmpl)
      for (int word : {int(TA_PARA0), TA_PARA0 + 1})
        if (const ThingAttr& l = bodyLevel(ge, level); taIsSet(l, word)) taSet(attr, word, l.w[word]);
    if (g.run >= 0) styleChars(ge, t.runs[size_t(g.run)], attr);
    if (para) styleSpacing(ge, *para, attr);
    if (g.symbol) taSet(attr, TA_FONT, GetFontIndex(ge, "Symbol"));
    if (g.numbered) taSet(attr, TA_PARA0 + 3, 0);
    // A number is drawn as the bullet would be: in the bullet's size, colour and
    // font where the paragraph gives them.
    if (g.label && para) {
      // A size of 25 to 400 is a percentage of the text's; others (points) are not
      // taken for a number.
      if ((para->bulletFlags & 0x8) && (para->mask & 0x40) && para->bulletSize >= 25 && para->bulletSize <= 400) {
        const int64_t size = int64_t(attr.w[TA_SIZE]) * para->bulletSize / 100;
        taSet(attr, TA_SIZE, int32_t(std::clamp<int64_t>(size, 1, INT32_MAX)));
      }
      if ((para->bulletFlags & 0x4) && para->bulletColorIndex >= 0) taSet(attr, TA_FILL_FG, para->bulletColorIndex);
      if ((para->bulletFlags & 0x2) && (para->mask & 0x10) && para->bulletFont < ge->fontCount)
        taSet(attr, TA_FONT, para->bulletFont);
    }
    W8AddEscherText(ge, st, attr, box, reinterpret_cast<const uint16_t*>(t.chars.data()) + from, int32_t(n), 0);
    from += n;
  }
  auto* frame = static_cast<TextboxData*>(box->data);
  if (t.haveRuler) applyRuler(ge, t.ruler, frame);
  if (TemplateData* d = templateOf(s.placeholder)) {
    // A slide's placeholder shape has its own place: its anchor, where the layout
    // gave it the master's area (a subtitle is not the body's height).
    if (s.slideMode && s.haveAnchor && s.anchor.right > s.anchor.left && s.anchor.bottom > s.anchor.top) {
      d->area = withOrigin(ge, s.anchor);
      s.placeholder->extent = s.placeholder->bounds = d->area;
    }
    placeInPlaceholder(ge, box, *d, s.textPlacement >= 0 ? s.textPlacement : s.slotPlacement);
    d->part = box;
    s.placeholder = nullptr;
    return;
  }
  Extent a = withOrigin(ge, s.haveAnchor ? s.anchor : Extent{0, 0, 0, 0});
  // A shape turned by about a quarter turn stores its box turned (width and height
  // swapped): the text is laid out in the box the shape has before the turn, and
  // turns with the shape about the middle when the shape is made, where it wrapped
  // to the stored box's width from its corner.
  if (const int turn = pptShapeTurn(); s.haveAnchor && turn) {
    const ShapeRotation r{kRotationPending, turn};
    const Extent stored = a;
    escher_rotate_extent(ge, &r, &stored, &a);
  }
  // A diamond holds its text in the box within its sides, the middle half each way,
  // and an ellipse in the box within its curve (3163 of 21600 in from each side),
  // as PowerPoint and LibreOffice set them, where the text stood at the box's corner.
  constexpr int32_t kEllipseShape = 3, kDiamondShape = 4;
  if (s.haveAnchor && (s.shapeKind == kDiamondShape || s.shapeKind == kEllipseShape) && a.right > a.left &&
      a.bottom > a.top) {
    const int64_t in = s.shapeKind == kDiamondShape ? 5400 : 3163;
    const int32_t w = int32_t(span(a.left, a.right) * in / 21600), h = int32_t(span(a.top, a.bottom) * in / 21600);
    a = {a.left + w, a.top + h, a.right - w, a.bottom - h};
  }
  box->extent.left = a.left;
  box->extent.top = a.top;
  frame->fieldWidth = std::max(0, span(a.left, a.right));
  calcExtents(ge, box);
  frameUnmeasured(ge, box, a);
  // The shape's text anchor: the middle kinds (1, 4) centre the text in the
  // shape's height, the bottom ones (2, 5, 7, 9) set it on the shape's foot and the
  // top ones let it start a little below the top, by its point size; the centred
  // kinds (3, 4, 5, 8, 9) also centre its lines as a block across the shape, as
  // LibreOffice draws them, where the centred and bottom kinds stood at the top
  // corner (above the shape, by the first line's height).
  if (uint32_t anchorText = 0; s.haveAnchor && pptShapeOptValue(kShapeTextAnchor, &anchorText)) {
    const int32_t size = frame->childCount > 0 && frame->children[0] ? frame->children[0]->attr.w[TA_SIZE] : box->attr.w[TA_SIZE];
    const Extent& e = box->extent;
    int64_t dy = int64_t(a.top) - e.top + size / 10000, dx = 0;
    if (anchorText == 1 || anchorText == 4) dy = (int64_t(a.top) + a.bottom) / 2 - (int64_t(e.top) + e.bottom) / 2;
    else if (anchorText == 2 || anchorText == 5 || anchorText == 7 || anchorText == 9)
      dy = int64_t(a.bottom) - e.bottom - size / 10000;
    if (anchorText == 3 || anchorText == 4 || anchorText == 5 || anchorText == 8 || anchorText == 9)
      dx = std::max<int64_t>(0, (int64_t(a.right) - a.left - (int64_t(e.right) - e.left)) / 2);
    auto bounded = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    if (dx || dy) shiftThing(ge, box, bounded(dx), bounded(dy));
  }
  if (!cvtAddToPaintList(ge, box, -1)) return disposeThing(ge, box, 1);
  s.shapeText = box;
  s.shapeTextGroup = ge->paintList;
}

void doFontEntityAtom(GE* ge, CvtState* st, const char16_t* name, int count) {
  if (count <= 0) return;
  std::string bytes;
  for (int i = 0; i < count && i < 32; ++i) bytes.push_back(name[i] < 256 ? char(name[i]) : '?');
  int choice = 0;
  char* substitute = nullptr;
  if (ppt->OleGetUnknownFont) ppt->OleGetUnknownFont(bytes.c_str(), &choice, &substitute, 0);
  if (choice == 0) {
    CvtAddFont(ge, st, bytes.c_str());
  } else if (choice == 1 && substitute) {
    CvtAddFont(ge, st, substitute);
  }
  std::free(substitute);
}

int32_t ppt_lines_to_dots(GE*, int32_t size, int32_t value) {
  double points = 0;
  if (value <= 0) points = std::abs(double(value)) / 8.0;
  else points = std::lround(double(size) * 1.2 * value / 1000000.0);
  return int32_t(std::lround(points * 1000.0 / 72.0));
}

// --- Embedded objects, views and PowerPoint 95 ------------------------------------------

void doCString(GE*, CvtState*, const std::string& text, uint32_t, uint32_t parent, uint32_t instance) {
  if (parent == kPptHeadersFooters) return pptHeadersFootersString(text, instance);
  if (parent != kPptExEmbed || (instance != 0 && instance != 3)) return;
  pptScratch& s = scratch();
  s.placeholderStrings.push_back(text);
  if (ppt->version != 7 && !s.oleObjects.empty()) s.oleObjects.back().strings.push_back(text);
}

void doExOleObjAtom(GE*, CvtState*, const uint32_t words[6]) {
  PptOleObject o;
  std::copy(words, words + 6, o.words);
  scratch().oleObjects.push_back(std::move(o));
}

// The document keeps no show-guides setting (its guides are the print set-up's
// offsets), so the view's flag has nowhere to go.
void doSlideViewInfoAtom(GE*, CvtState*, bool) {}

void doSlideAtom95(GE* ge, CvtState* st, uint32_t, uint32_t) {
  pptScratch& s = scratch();
  if (ppt->processState != 1 || ppt->lastContainerType != kPptMainMaster || !ge->tmpl) return;
  Template* t = ge->tmpl;
  if (!t->extraPage) {
    t->extraPage = static_cast<Page*>(gloc(ge, sizeof(Page)));
    if (!t->extraPage) return;
    std::memset(static_cast<void*>(t->extraPage), 0, sizeof(Page));
    cvtInitPage(ge, st, t->extraPage, &ge->defAttr, 0);
  }
  s.titleMasterMode = true;
  s.slideMode = false;
  ge->paintList = &t->extraPage->group;
}

namespace {

// A PowerPoint 95 colour (red, green and blue bytes) in the document's colour map.
int32_t colour95(GE* ge, uint32_t word) {
  mlKvColormap(ge);
  return NoDupLoadRGBCmapEntry(ge, nullptr, 0, 0, int(word & 0xFF), int((word >> 8) & 0xFF), int((word >> 16) & 0xFF),
                               0);
}

}  // namespace

void doStyleTextCharAtom95(GE* ge, CvtState*, const std::vector<PptCharRun95>& runs) {
  std::vector<PptCharRun> out;
  const int32_t base = scratch().fontBase95;
  for (const PptCharRun95& r : runs) {
    PptCharRun c;
    c.first = r.first;
    c.count = r.count;
    c.mask = 0x20000 | 0x10000 | 0x40000 | 0xFFFF;
    c.size = uint16_t(std::max<int16_t>(r.size, 0));
    // A font beyond the table counts back from the document's font base.
    int32_t font = r.font;
    if (font >= ge->fontCount) font = font < base ? base - font : 0;
    c.font = uint16_t(font >= 0 && font < ge->fontCount ? font : 0);
    c.style = uint16_t((r.style & 0x07) | ((r.style & 0x100) ? 0x08 : 0));
    c.colorIndex = colour95(ge, r.color);
    out.push_back(c);
  }
  scratch().text.runs = std::move(out);
}

void doStyleTextParaAtom95(GE* ge, CvtState*, const std::vector<PptParaRun95>& runs) {
  std::vector<PptParaRun> out;
  const bool body = scratch().placeholderId == 13;
  for (const PptParaRun95& r : runs) {
    PptParaRun p;
    p.first = r.first;
    p.count = r.count;
    if (body) {
      // The indent's bit 12 is a flag; the rest is the level.
      const int32_t indent = r.indent > 4095 ? r.indent - 4096 : r.indent;
      p.indentLevel = std::clamp(indent, 0, 4);
      p.mask = 0x1 | ((r.flags & 0x10) ? 0x20 : 0);
      p.bulletFlags = r.flags & 0x01;
      p.bulletColor = r.bulletColor;
      if (p.mask & 0x20) p.bulletColorIndex = colour95(ge, r.bulletColor);
    } else {
      p.mask = 0x800;
      p.alignment = (r.flags >> 6) & 3;
    }
    out.push_back(p);
  }
  scratch().text.paras = std::move(out);
}
