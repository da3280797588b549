// Paragraphs, sections and page layout of the Dedir-format writer. A paragraph's
// text statements come first and its "P" statement (style name and the properties
// in which it differs from the style) follows them; a "section" statement closes
// the section it describes when the page, columns or headers/footers change.
#include <algorithm>
#include <cstring>

#include "kw4.h"
#include "tokv4.h"
#include "vdkit.h"

namespace {

bool InBlock(int code) { return Om_IsInCodeBlock(code, 0) != 0; }
bool InGraphicOrTable() { return InBlock(80) || InBlock(137) || InBlock(140); }

// The font's own line height in thousandths of an inch.
long FontLineHeight(const OmFont& font) { return (static_cast<long>(font.size) * 125 + 4) / 9; }
long LineSpacingItem(const OmParaFormat& f) {
  long h = FontLineHeight(f.font);
  return f.lineSpacing > h ? f.lineSpacing - h : 0;
}

const char* JustifyKeyword(int alignment) {
  switch (alignment) {
    case 0: return "justifyLeft";
    case 1: case 7: return "justifyRight";
    case 2: return "justifyCenter";
    case 3: return "justifyFull";
    default: return nullptr;
  }
}

const char* TabKeyword(int kind) {
  switch (kind) {
    case 113: return "rT";
    case 114: return "cT";
    case 116: return "dT";
    default: return "lT";  // 112, 115 and kinds above 116
  }
}

bool TabsDiffer(const OmParaFormat& a, const OmParaFormat& b) {
  if (a.tabCount != b.tabCount) return true;
  for (int i = 0; i < a.tabCount && i < kOmTabSlots; ++i)
    if (a.tabs[i].position != b.tabs[i].position || a.tabs[i].kind != b.tabs[i].kind ||
        a.tabs[i].fill != b.tabs[i].fill)
      return true;
  return false;
}

// The stops written are the whole list: "localTabs" says so, where the reader
// would otherwise add them to the stops the style or the top style gives (the
// top style has no parent and writes none). A list left empty says only that.
void WriteTabs(const OmParaFormat& f, bool top) {
  int n = std::min<int>(std::max<int>(f.tabCount, 0), kOmTabSlots);
  int first = 0;
  while (first < n && f.tabs[first].position < 1) ++first;  // stops at the margin are not written
  int count = std::min(n - first, 40);
  if (count <= 0) {
    if (!top) Okw4AddItem("localTabs");
    return;
  }
  Okw4AddItem("tabStop");
  if (!top) Okw4AddItem("localTabs");
  for (int i = first; i < first + count; ++i) {
    const OmTabStop& t = f.tabs[i];
    char fill = t.fill ? static_cast<char>(t.fill) : ' ';
    if (t.kind == 116)
      Okw4AddItem(Kw4Format("dT:%d:\".\":\"%c\"", t.position, fill));
    else
      Okw4AddItem(Kw4Format("%s:%d:\"%c\"", TabKeyword(t.kind), t.position, fill));
  }
}

void WriteIndents(const OmIndents& in) {
  Okw4AddItem(Kw4Format("firstIndent:%d", in.firstEff));
  Okw4AddItem(Kw4Format("leftIndent:%d", in.leftEff < 1 ? 0 : in.leftEff));
  Okw4AddItem(Kw4Format("rightIndent:%d", in.rightEff < 1 ? 0 : in.rightEff));
}

bool IndentsDiffer(const OmIndents& a, const OmIndents& b) {
  return a.firstEff != b.firstEff || a.leftEff != b.leftEff || a.rightEff != b.rightEff;
}

}  // namespace

void Okw4WriteFormatProps(const OmParaFormat& f, const OmParaFormat* base, bool first) {
  if (!base) {
    if (f.spaceBefore != 0) Okw4AddItem(Kw4Format("preParaSpacing:%d", static_cast<int16_t>(f.spaceBefore)));
    OmFont none{};
    Okw4WriteFontItems(f.font, none, true);
    Okw4AddItem(Kw4Format("lineSpacing:%ld", first ? 0L : LineSpacingItem(f)));
    WriteTabs(f, first);
    if (kw.paraIsGr)
      Okw4grWriteParaFrAttrs();
    else if (const char* j = JustifyKeyword(f.paraAlign))
      Okw4AddItem(j);
    WriteIndents(f.indents);
    Okw4AddItem(Kw4Format("postParaSpacing:%d", f.spaceAfter));
    return;
  }
  if (f.spaceBefore != base->spaceBefore)
    Okw4AddItem(Kw4Format("preParaSpacing:%d", static_cast<int16_t>(f.spaceBefore)));
  if (LineSpacingItem(f) != LineSpacingItem(*base))
    Okw4AddItem(Kw4Format("lineSpacing:%ld", LineSpacingItem(f)));
  if (TabsDiffer(f, *base)) WriteTabs(f, false);
  if (kw.paraIsGr)
    Okw4grWriteParaFrAttrs();
  else if (f.paraAlign != base->paraAlign)
    if (const char* j = JustifyKeyword(f.paraAlign)) Okw4AddItem(j);
  if (IndentsDiffer(f.indents, base->indents)) WriteIndents(f.indents);
  if (f.font.size > 0) Okw4WriteFontItems(f.font, base->font, false);
  if (f.spaceAfter != base->spaceAfter) Okw4AddItem(Kw4Format("postParaSpacing:%d", f.spaceAfter));
}

const Kw4Style* Okw4FormatDstSearch(const char* targetName) {
  for (const Kw4Style& s : kw.styles)
    if (strcmp(s.format.targetName, targetName) == 0) return &s;
  return nullptr;
}

const Kw4Style* Okw4StyleOf(const OmParaFormat& format) {
  if (!format.name[0]) return kw.styles.empty() ? nullptr : &kw.styles.front();
  for (const Kw4Style& s : kw.styles)
    if (strcmp(s.format.name, format.name) == 0) return &s;
  return kw.styles.empty() ? nullptr : &kw.styles.front();
}

// ---- Borders -------------------------------------------------------------------

namespace {
// Shading numbers by pattern code (0..20) and by extended pattern code (0..47).
constexpr int kShadeByPattern[21] = {18, 11, 10, 11, 10, 7, 8, 17, 17, 16, 15,
                                     13, 14, 0,  1,  1,  2, 6, 3,  4,  5};
constexpr int kShadeByXPattern[48] = {6,  6,  5,  5,  4,  4,  3,  3,  2,  2,  1,  1,
                                      1,  18, 9,  9,  13, 12, 8,  8,  7,  7,  10, 10,
                                      11, 11, 15, 9,  17, 17, 17, 17, 14, 16, 16, 14,
                                      15, 15, 16, 15, 9,  12, 14, 14, 13, 13, 9,  14};
}  // namespace

int Okw4ShadingNumber(int pattern, int xpattern) {
  if (xpattern == 13) return pattern >= 0 && pattern < 21 ? kShadeByPattern[pattern] : 0;
  return xpattern >= 0 && xpattern < 48 ? kShadeByXPattern[xpattern] : 0;
}

void Okw4WriteBorder() {
  OmBorder& b = om.border;
  if (b.flags1 != 1 && b.flags1 != 3) return;
  b.flags1 = 0;
  static constexpr const char* kSides[5] = {"lB", "rB", "tB", "bB", "hB"};
  for (int i = 0; i < 5; ++i) {
    const OmBorderSide& s = b.sides[i];
    Okw4AddItem(Kw4Format("%s:%d:%d:\"%s\"", kSides[i], s.type == 6 ? 0 : s.thickness,
                          s.type == 8 ? 1 : 0, Okw4ColorName(s.colour)));
  }
  Okw4AddItem("vB:0:0:\"\"");
  static constexpr uint8_t kWhite[3] = {255, 255, 255};
  int shade = Okw4ShadingNumber(b.pattern, b.xfill);
  std::string fg = Okw4ColorName(b.fill);
  std::string bg = b.xfill == 13 ? Okw4ColorName(kWhite) : Okw4ColorName(b.background);
  Okw4AddItem(Kw4Format("shading:%d:\"%s\":\"%s\":\"\"", shade, fg.c_str(), bg.c_str()));
  Okw4AddItem(Kw4Format("%s:%d", "dropShadow", b.shadow ? 1 : 0));
}

// ---- Paragraph statement ---------------------------------------------------------

void Okw4FlushPara() {
  Okw4EndTextStmnt();
  Okw4WriteParaStmnt(13);
}

// A paragraph statement stands: nothing of the paragraph is pending any more.
static void ParagraphWritten() {
  kw.inPara = false;
  kw.paraStmnt = true;
  kw.paraHasText = false;
  kw.paraDoneByGraphic = false;
}

void Okw4WriteParaStmnt(int character) {
  if (Kw4InGraphicText()) return;
  if (kw.inHof && character == 13 && !kw.paraHasText) return;
  // The end of a paragraph that held only a graphic: its statement is written.
  if (kw.paraDoneByGraphic && character == 13 && !kw.paraHasText && !kw.textOpen) {
    kw.paraDoneByGraphic = false;
    return;
  }
  if (character != 13 && !kw.inPara) {
    kw.inPara = true;
    return;
  }
  const Kw4Style* style = Okw4StyleOf(kw.paraFmt);
  Okw4StartStmnt(KW_P);
  Okw4AddQuoted(style ? style->format.targetName : "kvNormal");
  kw.inParaProps = true;
  Okw4WriteBorder();
  if (style && (!kw.paraFmt.name[0] || strcmp(style->format.name, kw.paraFmt.name) == 0))
    Okw4WriteFormatProps(kw.paraFmt, &style->format, false);
  else
    Okw4WriteFormatProps(kw.paraFmt, nullptr, false);
  kw.inParaProps = false;
  Okw4EndStmnt();
  ParagraphWritten();
  kw.skipPgBreak = false;
  kw.framePending = false;
  if (!InBlock(137)) kw.newSectStmnt = false;
}

// ---- Section statement -----------------------------------------------------------

void Okw4PutHofsInMargins(OmPage& page) {
  auto fit = [](int32_t& margin, long height) {
    if (margin < height)
      margin = static_cast<int32_t>(height + 10);
    else if (margin < 250)
      margin = 250;
  };
  fit(page.top, kw.hdrHeight);
  fit(page.bottom, kw.ftrHeight);
}

bool Okw4PutPageWithinMargins(OmPage& p) {
  long H = p.height, T = p.top, B = p.bottom, F = kw.maxFrameHeight;
  long h = kw.hdrHeight, f = kw.ftrHeight;
  bool hofs = true;
  if (H - B - T < F) {
    if (H - h - f - 100 < F) {
      T = (H - F) / 2;
      B = T - 200;
      hofs = false;
    } else {
      kw.hdrMargin = kw.ftrMargin = 100;
      T = (H - F) / 2;
      B = (H - F) / 2 - 200;
    }
  } else if (H - 4000 < F) {
    long A = H - (f + h + kw.ftrMargin + kw.hdrMargin);
    if (F < A && H - B - T < A) B = f + kw.ftrMargin;
  }
  p.top = static_cast<int32_t>(T), p.bottom = static_cast<int32_t>(B);
  return hofs;
}

static bool PagesEqual(const OmPage& a, const OmPage& b) {
  return a.width == b.width && a.height == b.height && a.top == b.top && a.bottom == b.bottom &&
         a.left == b.left && a.inner == b.inner && a.right == b.right && a.outer == b.outer &&
         a.extra[0] == b.extra[0];
}

void Okw4WriteSectionStmnt() {
  // Header/footer and footnote bodies are not sections of the document.
  if (Om_IsInCodeBlock(80, 0) || InBlock(137) || kw.newSectStmnt || kw.inHof || kw.inFootnote) return;
  OmPage page = kw.pageHanded;
  Okw4PutHofsInMargins(page);
  int cols = om.columns.count > 1 ? om.columns.count : 1;
  bool first = kw.pagePrev.width == 0 || kw.pagePrev.height == 0;
  if (first) {
    kw.pagePrev = page;
    kw.colsPrevCount = cols;
    kw.colsPrevStart = om.columns.start[0];
    kw.colsPrevEnd = om.columns.end[0];
    kw.colsPrevGutter = om.gutter;
  }
  bool unchanged = PagesEqual(kw.pagePrev, page) && kw.colsPrevCount == cols &&
                   kw.colsPrevStart == om.columns.start[0] && kw.colsPrevEnd == om.columns.end[0] &&
                   kw.curKwHof == 0;
  // The first paragraph opens the first section; a section statement is written
  // only when a section closes.
  if (first && !kw.sectionOpen && !kw.inPage) {
    kw.sectionOpen = true;
    kw.sectionStartsAtOpen = om.sectionStarts;
  } else if (!(kw.sectionOpen && unchanged)) {
    kw.inSectionProps = true;
    Okw4StartStmnt(KW_SECTION);
    OmPage& p = kw.pagePrev;
    bool hofs = Okw4PutPageWithinMargins(p);
    kw.maxFrameHeight = 0;
    if (p.height < p.width) {
      Okw4AddItem(Kw4Format("landscape pageWidth:%d", p.height));
      Okw4AddItem(Kw4Format("pageHeight:%d", p.width));
    } else {
      Okw4AddItem(Kw4Format("pageWidth:%d", p.width));
      Okw4AddItem(Kw4Format("pageHeight:%d", p.height));
    }
    auto atLeast50 = [](int32_t m) { return m < 50 ? 50 : m; };
    if (p.inner != 0)
      Okw4AddItem(Kw4Format("bindingMargin:%d leftMargin:0", p.inner));
    else
      Okw4AddItem(Kw4Format("leftMargin:%d", atLeast50(p.left)));
    Okw4AddItem(Kw4Format("rightMargin:%d", p.outer != 0 ? p.outer : atLeast50(p.right)));
    Okw4AddItem(Kw4Format("topMargin:%d", atLeast50(p.top)));
    Okw4AddItem(Kw4Format("bottomMargin:%d", atLeast50(p.bottom)));
    if (kw.colsPrevCount > 1)
      Okw4AddItem(Kw4Format("columns:%d gutterWidth:%ld", kw.colsPrevCount, kw.colsPrevGutter));
    else
      Okw4AddItem("columns:1");
    static constexpr int kPageNumFmt[5] = {0, 3, 4, 1, 2};
    int pn = p.extra[0] < 5 ? kPageNumFmt[p.extra[0]] : 0;
    Okw4AddItem(Kw4Format("pageNumFmt:%d", pn));
    if (hofs) Okw4WriteHofSections();
    Okw4EndStmnt();
    kw.inSectionProps = false;
    Okw4HofAdvance();
    kw.pagePrev = page;
    kw.colsPrevCount = cols;
    kw.colsPrevStart = om.columns.start[0];
    kw.colsPrevEnd = om.columns.end[0];
    kw.colsPrevGutter = om.gutter;
    kw.newSectStmnt = true;
    kw.sectionOpen = true;
    kw.sectionStartsAtOpen = om.sectionStarts;
  }
  kw.inPage = true;
}

// ---- Callbacks -------------------------------------------------------------------

// The manager starts a footnote's first paragraph at the footnote margin and
// gives it no block or first-line indent of its own. A Dedir footnote has no
// such margin: its paragraph statement keeps the indents the stream gave it,
// which every later paragraph of the body keeps too.
static void KeepFootnoteIndents(Tokv4& w, OmIndents& in) {
  in.leftBlockTab = in.leftBlock ? static_cast<int32_t>(w.OmConvertTabVal(in.leftBlock)) : 0;
  in.firstLineTab = static_cast<int32_t>(w.OmConvertTabVal(in.firstLine));
  in.leftEff = in.firstEff = in.leftBlockTab;
  if (in.firstLine > 0) in.firstEff = in.firstLineTab;
  else if (in.hanging > 0) in.leftEff = in.hangingTab;
}

int Tokv4::OmStartPara(int phase) {
  if (Kw4InGraphicText()) {
    Okw4EndTextStmnt();
    return 0;
  }
  if (phase == 1) {
    kw.pageDefined = true;
    if (!InGraphicOrTable()) {
      if (om.page.bottom < kw.ftrHeight) om.page.bottom = static_cast<int32_t>(kw.ftrHeight + 10);
      if (om.page.top < kw.hdrHeight) om.page.top = static_cast<int32_t>(kw.hdrHeight + 10);
    }
    return 1;
  }
  if (kw.inPara) {
    kw.paraFmt.indents = om.currentFormat.indents;
    kw.paraFmt.tabCount = om.currentFormat.tabCount;
    memcpy(kw.paraFmt.tabs, om.currentFormat.tabs, sizeof kw.paraFmt.tabs);
  } else {
    kw.paraFmt = om.currentFormat;
    kw.pageHanded = om.page;
  }
  if (kw.ftnFirstPara) {
    kw.ftnFirstPara = false;
    KeepFootnoteIndents(*this, kw.paraFmt.indents);
  }
  kw.tableEnded = false;
  bool wasPending = kw.inPara;
  Okw4WriteParaStmnt(214);
  if (wasPending) {
    // The earlier paragraph was written here; the new one takes its own format.
    kw.paraFmt = om.currentFormat;
    kw.pageHanded = om.page;
    kw.inPara = true;
  }
  bool before = kw.newSectStmnt;
  Okw4WriteSectionStmnt();
  if (!(kw.newSectStmnt && !before) && (om.modeFlags & OMM_COLUMN_BREAK) && om.columns.count > 1 &&
      om.columns.active)
    Okw4WriteStmnt(KW_COLUMN_BREAK);
  Okw4EndTextStmnt();
  return 0;
}

void Tokv4::OmEndPara(int character) {
  if (Kw4InGraphicText()) {
    Okw4grEndTextLine();
    return;
  }
  if (character == 10) {
    if (!kw.textOpen) Okw4StartTextStmnt();
    Okw4WriteKwChar('\n');
    ++kw.textCount;
    om.position = om.page.left + kw.paraFmt.indents.leftEff;
    return;
  }
  if (character == 13) {
    // The stream ends the paragraph that held a table; in a Dedir document the
    // table's last cell end closes it, and an empty paragraph statement here
    // would be a paragraph of its own, one more on every round trip.
    bool tableEnd = kw.tableEnded && !kw.textOpen && !kw.paraHasText && !kw.inPara;
    kw.tableEnded = false;
    Okw4EndTextStmnt();
    if (!tableEnd) Okw4WriteParaStmnt(13);
    Okw4WriteSectionStmnt();
    om.position = om.page.left + om.currentFormat.indents.firstEff;
  }
}

// In positioned-frame mode the manager asks before a paragraph-property record
// that follows a frame: while a positioned frame is pending (its paragraph's
// text went on after it), the paragraph ends here and the record is read again,
// so that its properties go to the paragraph after it.
int Tokv4::OmEndingCurrentPara(long sourcePos) {
  if (!kw.framePending || !(om.status & OMS_PARA_OPEN)) return 0;
  kw.framePending = false;
  if (Iseek(sourcePos) != 0) return 0;
  OmEndPara(13);
  om.status &= ~(OMS_PARA_OPEN | OMS_TEXT | OMS_NO_TEXT_YET);
  om.frameEnded = 0;
  if (!kw.inHof) om.bodyStarted = 1;
  return 100;
}

void Tokv4::OmTestFormatName(char* buffer, size_t size, const char* name) {
  std::string out;
  for (size_t i = 0; name && name[i] && i < 60; ++i)
    if (name[i] >= 32 && name[i] <= 126) out += name[i];
  if (out.empty()) out = "kvStyle";
  if (Okw4FormatDstSearch(out.c_str())) {
    if (out.size() > 56) out.resize(56);
    ++kw.formatNameCounter;  // a byte: wraps after 255
    out += Kw4Format("%03d", kw.formatNameCounter);
  }
  snprintf(buffer, size, "%s", out.c_str());
}

// A paragraph that calls another style takes that style's font.
static void TakeStyleFont(const Kw4Style& style, OmParaFormat* format, int changed) {
  if (!changed || style.format.font.size <= 0) return;
  format->font = style.format.font;
  om.currentFont = om.requestedFont = style.format.font;
}

void Tokv4::OmWriteFormatCall(OmParaFormat* format, int changed) {
  if (!format || !format->name[0]) return;
  for (const Kw4Style& s : kw.styles)
    if (strcmp(s.format.name, format->name) == 0) {
      TakeStyleFont(s, format, changed);
      if (!(om.status & OMS_TEXT)) Okw4SetParaFontAttrs(s.format.font);
      return;
    }
  // The style is the definition the manager keeps under that name, when there is one.
  const OmParaFormat* def = Om_FormatSearch(format->name);
  Kw4Style s{def ? *def : *format};
  if (!s.format.targetName[0] || Okw4FormatDstSearch(s.format.targetName))
    OmTestFormatName(s.format.targetName, sizeof s.format.targetName, format->name);
  kw.styles.push_back(s);
  TakeStyleFont(s, format, changed);
  if (!(om.status & OMS_TEXT)) Okw4SetParaFontAttrs(s.format.font);
}

// Paragraph properties are written from the format when its statement is due, so
// the property callbacks only keep positions in step.
void Tokv4::OmPutExtraSpace(long, int) {}
void Tokv4::OmWriteLineSizes(long, OmFont*) {}
void Tokv4::OmWriteParaAlignment(int alignment, int leader) {
  if (Kw4InGraphicText()) {
    OmgrSetTextAlign(alignment);
    return;
  }
  if (alignment == 7 && (om.status & OMS_TEXT)) OmTabToPosition(113, leader, om.rightLimit);
}
void Tokv4::OmWriteAlignType(int alignment) {
  if (Kw4InGraphicText()) {
    OmgrSetTextAlign(alignment);
    return;
  }
  if (alignment == 7 || (alignment == 1 && (om.status & OMS_TEXT)))
    OmTabToPosition(113, om.leader, om.rightLimit);
}

void Tokv4::OmWriteIndent(int, long, OmParaFormat* format) {
  const OmIndents& in = format ? format->indents : om.currentFormat.indents;
  long indent = (om.status & OMS_TEXT) ? in.leftEff : in.firstEff;
  om.position = static_cast<int32_t>(om.page.left + indent);
  om.tabStart = om.position;
}

void Tokv4::OmSetRightIndent(OmIndents* indents, OmPage*) {
  if (indents) indents->rightEff = indents->rightBlock;
}
void Tokv4::OmEndIndent() { om.status &= ~OMS_TEMP_INDENT; }

void Tokv4::OmDefineTabs(OmParaFormat* format) {
  if (!format) return;
  int n = std::min<int>(std::max<int>(format->tabCount, 0), kOmTabSlots);
  int skip = 0;
  while (skip < n && format->tabs[skip].position < 1) ++skip;
  if (skip == 0) return;
  for (int i = skip; i < n; ++i) format->tabs[i - skip] = format->tabs[i];
  format->tabCount = static_cast<int16_t>(n - skip);
}

void Tokv4::OmTabToPosition(int, int, long position) {
  if (position <= om.position) return;
  const OmParaFormat& f = om.currentFormat;
  int n = std::min<int>(std::max<int>(f.tabCount, 0), kOmTabSlots);
  bool wrote = false;
  for (int i = 0; i < n && om.position < position; ++i) {
    long stop = om.page.left + f.tabs[i].position;
    if (stop <= om.position) continue;
    if (!kw.textOpen) Okw4StartTextStmnt();
    Okw4WriteKwChar('\t');
    ++kw.textCount;
    om.position = static_cast<int32_t>(stop);
    wrote = true;
  }
  // A tab beyond the last stop still gives one tab character.
  if (!wrote) {
    if (!kw.textOpen) Okw4StartTextStmnt();
    Okw4WriteKwChar('\t');
    ++kw.textCount;
  }
  om.position = static_cast<int32_t>(position);
}

// Tab positions by the stream's tab unit code: with code 0 they are counted less
// the stream's tab offset; with codes 9 and 12 relative to the column they fall
// in (or to the written left margin without columns).
long Tokv4::OmConvertTabVal(long value) {
  if (srcTabUnits == 0) return value > om.columnUnit ? value - om.columnUnit : 0;
  if (srcTabUnits == 9 || srcTabUnits == 12) {
    if (om.columns.count <= 1) return value - om.writtenPage.left;
    const int n = std::min<int>(om.columns.count, 24);
    for (int i = 0; i < n; ++i)
      if (om.columns.end[i] > value) return value - om.columns.start[i];
    return value - om.columns.start[n - 1];
  }
  return value;
}

long Tokv4::OmMakePositionAbsolute(long position) { return position + om.page.left; }
long Tokv4::OmAbsoluteToTabPos(long position, long margin) {
  return position > margin ? position - margin : 0;
}
int Tokv4::OmGetNextTabIndex(OmParaFormat* format, long position) {
  if (!format || format->tabCount <= 0) return 0;
  int n = std::min<int>(format->tabCount, kOmTabSlots);
  for (int i = 0; i < n; ++i)
    if (format->tabs[i].position >= position - om.tabSlack) return i;
  return n;
}

void Tokv4::OmWritePageSize(long, long) {}

void Tokv4::OmWriteMargins(long, long, long, long, long, long, int) {
  if (InGraphicOrTable()) return;
  if (om.page.height - kw.hdrHeight - kw.ftrHeight > kw.maxFrameHeight) {
    if (om.page.bottom < kw.ftrHeight) om.page.bottom = static_cast<int32_t>(kw.ftrHeight + 10);
    if (om.page.top < kw.hdrHeight) om.page.top = static_cast<int32_t>(kw.hdrHeight + 10);
  }
}

void Tokv4::OmPageEndActivate() {
  if (!kw.paraStmnt) return;
  for (int code : {224, 161, 80, 137, 145})
    if (InBlock(code)) return;
  if (kw.textOpen) Okw4FlushPara();
  if (!kw.skipPgBreak) Okw4WriteStmnt(KW_PAGE_BREAK);
  kw.skipPgBreak = false;
}

void Tokv4::OmColumnBreak(int flag) {
  if (flag == 1 && om.columns.active) Okw4WriteStmnt(KW_COLUMN_BREAK);
}

long Tokv4::OmGetFtnLeftMarg() { return 600; }

void Tokv4::OmSaveState(int fresh) {
  if (kw.stateIndex >= 12) kw.stateIndex = 11;  // the twelfth level is overwritten
  Kw4State::Saved& s = kw.saved[kw.stateIndex++];
  s.paraFontAttr = kw.paraFontAttr;
  s.paraStmnt = kw.paraStmnt;
  s.textOpen = kw.textOpen;
  // A nested body (a footnote with its own left margin, a header) must not leave
  // its page behind as the one the flow's next section is judged by.
  s.pageSaved = !InGraphicOrTable();
  if (s.pageSaved) s.page = kw.pageHanded;
  Okw4EndTextStmnt();
  if (fresh == 1) Okw4SetParaFontAttrs(om.defaultFont);
  kw.paraStmnt = false;
  kw.inPara = false;
}

void Tokv4::OmRestoreState() {
  Okw4EndTextStmnt();
  if (kw.stateIndex > 0) --kw.stateIndex;
  const Kw4State::Saved& s = kw.saved[kw.stateIndex];
  kw.paraFontAttr = s.paraFontAttr;
  kw.inPara = s.textOpen;
  kw.paraStmnt = s.paraStmnt;
  if (s.pageSaved) kw.pageHanded = s.page;
  // A graphic wrote its own paragraph statement: the paragraph it stood in is
  // done unless text follows the frame in it.
  if (kw.clearParaAtRestore) {
    ParagraphWritten();
    kw.paraDoneByGraphic = true;
    kw.inTextProps = kw.inParaProps = false;
    kw.newSectStmnt = false;
    kw.paraIsGr = false;
    kw.clearParaAtRestore = false;
  }
}

// Layout events that the Dedir format has no statement for.
void Tokv4::OmPageEndPending() {}
void Tokv4::OmEndPage() {}
void Tokv4::OmStartBorder() {}
void Tokv4::OmEndBorder() {}
void Tokv4::OmStartColumnDef(int, int) {}
void Tokv4::OmEndColumnDef(int) {}
void Tokv4::OmSetColumnWidth(long) {}
void Tokv4::OmSetColumnStartPos(long) {}
void Tokv4::OmTurnOffColumns() {}
void Tokv4::OmSetColumnTabs(OmParaFormat*) {}
void Tokv4::OmEndAlign() {}
void Tokv4::OmWriteAlignChar(int) {}
int Tokv4::OmSetUnderlineMode(int value) { return value; }
