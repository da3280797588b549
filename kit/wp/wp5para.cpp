// The WordPerfect 5 writer's paragraph engine: paragraphs and line breaking,
// page size and margins, line height and spacing, vertical space, alignment, the
// document settings codes, and the stream's named formats as WordPerfect styles.
#include <cstring>
#include <initializer_list>

#include "vdio.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp5.h"
#include "wp5gr.h"

namespace {

// A variable-length code: code, subfunction, length, data, length, subfunction,
// code; the length counts everything after the first length field.
void putVarCode(int code, int sub, const uint8_t* data, int n) {
  PutOutCh(code);
  PutOutCh(sub);
  PutOutShort(n + 4);
  PutOutBlock(n, data);
  PutOutShort(n + 4);
  PutOutCh(sub);
  PutOutCh(code);
}

// zeros is the number of zero bytes put before the values: a margin code with 4 and two values has
// 8 data bytes and a length of 12. Zeros and values together must fit in 32 bytes.
void putShortsCode(int code, int sub, std::initializer_list<int> values, int zeros) {
  uint8_t data[32] = {};
  int n = zeros;
  for (int v : values) {
    PutWp5Short(data + n, v);
    n += 2;
  }
  putVarCode(code, sub, data, n);
}

// Box text writes line ends as plain bytes and none of the settings codes.
bool micro() { return g5.InMicrodoc != 0; }

// Inside box text: a line that went past its end breaks at its last space.
void breakAtLastSpace() {
  Wp5State& s = g5.StateCurr;
  if (s.linePos > s.lineEnd && g5.LastSpacePtr >= 0) {
    PatchStream(g5.LastSpacePtr, 0x0D);
    g5.LastSpacePtr = -1;
  }
  PutOutCh(0x0A);
  s.linePos = 0;
}

long selectedStreamPos() {
  FILE* f = g5.OutToTemp == 1 ? g5.TempFile : g5.OutToTemp == 2 ? g5.WpfFile : g5.OutToTemp == 3 ? gr5.captureFile : nullptr;
  return f ? ftell(f) : -1;
}

bool sameTabs(const Wp5Format& a, const Wp5Format& b) {
  return a.tabCount == b.tabCount && memcmp(a.tabs, b.tabs, sizeof a.tabs) == 0;
}

}  // namespace

// Page records only change the pending page and the line ends; the codes are written by
// PutPageProps, which StartPara calls outside tables.
void PageRecord(int code, int32_t v) {
  Wp5State& s = g5.StateCurr;
  Wp5Page& p = g5.PagePend;
  switch (code) {
    case PAGEWIDE:
      if (v <= 13200) p.width = v;
      s.lineEnd = s.pageLineEnd = p.width - p.rightMargin;
      break;
    case PAGEHIGH:
      p.height = v;
      p.bottomMargin = v >= s.bottomMarginPos ? v - s.bottomMarginPos : 500;
      break;
    case TMARGIN:
      if (g5.currentHdr == 0xFF) p.topMargin = v;
      break;
    case BMARGIN:
      if (g5.currentFtr != 0xFF) break;
      s.bottomMarginPos = v;
      // A value in the lower half of the page is a position from the top, a smaller one already a
      // margin. On a height of 13200, 12000 gives 1200, 1000 stays 1000 and 14000 gives 500.
      p.bottomMargin = v > p.height ? 500 : v < p.height / 2 ? v : p.height - v;
      break;
    case LMARGIN:
      p.leftMargin = v;
      break;
    case RMARGIN:
      s.rightMarginPos = v;
      // A position past the page, or less than 1000 from the left margin known so far, is
      // replaced: with a width of 10200 and a left margin of 1200, 2000 becomes 9200 and the right
      // margin 1000.
      if (v > p.width || v < p.leftMargin + 1000) s.rightMarginPos = p.width - 1000;
      p.rightMargin = p.width - s.rightMarginPos;
      s.lineEnd = s.pageLineEnd = p.width - p.rightMargin;
      break;
  }
}

void PutPageProps() {
  Wp5Page& p = g5.PagePend;
  Wp5Page& c = g5.PageCurr;
  if (p.leftMargin != c.leftMargin || p.rightMargin != c.rightMargin) PutMargin(1, p.leftMargin, p.rightMargin);
  if (p.topMargin != c.topMargin || p.bottomMargin != c.bottomMargin) {
    if ((g5.headerA || g5.headerB) && p.topMargin > 600) p.topMargin = 600;
    if ((g5.footerA || g5.footerB) && p.bottomMargin > 600) p.bottomMargin = 600;
    // Compared again because the cap may have brought the pending margins back to the current
    // ones: 1000 capped to 600 over a current 600 needs no code.
    if (p.topMargin != c.topMargin || p.bottomMargin != c.bottomMargin) PutMargin(5, p.topMargin, p.bottomMargin);
  }
  g5.PageCurr = g5.PagePend;
}

void PutMargin(int sub, int32_t a, int32_t b) {
  if (micro()) return;
  putShortsCode(0xD0, sub, {a, b}, 4);
}

void StartPara() {
  Wp5State& s = g5.StateCurr;
  if (micro()) {
    PutParaAlign(g5.FormatPend.align, s.leaderChar);
    DescribeFontDiff();
    s.linePos = 0;
    s.paraOpen = 1;
    return;
  }
  if (s.paraOpen) EndPara();
  s.atParaStart = 1;
  s.textWritten = 0;
  if (g5.InTable) {
    // A paragraph in a table cell lies within the cell.
    Wp5Page& c = g5.PageCurr;
    // The cell's margins go straight into the current page without a code. Where the pending
    // margins differ from them, the first paragraph after the table writes margins again.
    c.leftMargin = Owp5tblGetCellPosition() + 100;
    c.rightMargin = c.width - 100 - (Owp5TblCellWidth() + c.leftMargin);
  } else {
    PutPageProps();
  }
  s.linePos = g5.PageCurr.leftMargin;
  if (s.formatChanged) {
    PutFormCall();
  } else if (s.restoreTabs) {
    memcpy(g5.FormatPend.tabs, s.savedTabs, sizeof s.savedTabs);
    g5.FormatPend.tabCount = int16_t(s.savedTabCount);
  }
  s.restoreTabs = 0;
  SetIndents();
  CheckTabUsage();
  SetIndTabs();
  // After a format change PutFormCall has already described the format in full, so only the
  // differences follow. formatChanged is cleared further down because DescribeFormatDiff still
  // reads it.
  if ((s.firstPara || s.describeAll) && !g5.FormatDescribed)
    DescribeFormat(g5.FormatPend);
  else
    DescribeFormatDiff();
  g5.FormatCurr = g5.FormatPend;
  DescribeFontDiff();
  g5.FormatCurr.font = g5.FontCurr;
  s.describeAll = 0;
  s.firstPara = 0;
  s.paraOpen = 1;
  s.formatChanged = 0;
  if (g5.StartingFootnote) PutFootnoteNumber();
}

void StartText() {
  if (Display > 2) printf("Got to start of StartText at %.8lx.\n", static_cast<unsigned long>(Itell()));
  if (!g5.StateCurr.paraOpen)
    StartPara();
  else if (!SameFont(g5.FontCurr, g5.FontPend))
    DescribeFontDiff();
  g5.StateCurr.atParaStart = 0;
}

void EndPara() {
  Wp5State& s = g5.StateCurr;
  if (g5.StartingMicrodoc) return;
  if (micro()) {
    breakAtLastSpace();
    s.paraOpen = 0;
    return;
  }
  if (!s.paraOpen) {
    if (g5.StartingFootnote) return;
    // An empty paragraph with a new format still has to carry the style, so one is opened and
    // closed. StartPara clears formatChanged and sets paraOpen, so the inner call does not come
    // back here.
    if (s.formatChanged) {
      StartText();
      EndPara();
    } else {
      PutHardReturn();
    }
    return;
  }
  PutHardReturn();
  if (g5.FormatPend.spaceAfter != 0) PutExtraSpace(g5.FormatPend.spaceAfter, 0);
  // The addition is taken out of the pending margin and zeroed, so that it ends with this
  // paragraph and is not subtracted twice.
  if (g5.FormatPend.rightMarginAdd > 0) {
    g5.PagePend.rightMargin -= g5.FormatPend.rightMarginAdd;
    g5.FormatPend.rightMarginAdd = 0;
  }
  s.outdent = 0;
  s.textWritten = 0;
  s.leftIndentChanged = 0;
  s.paraOpen = 0;
}

void PutHardReturn() {
  Wp5State& s = g5.StateCurr;
  if (g5.StartingMicrodoc || g5.StartingFootnote) return;
  if (micro()) {
    breakAtLastSpace();
    return;
  }
  if (s.paraOpen) StartText();
  // Tab, indent, alignment and underline are closed in front of the return. Only FontCurr loses
  // the underline; FontPend keeps it, so the next paragraph's DescribeFontDiff meets the
  // difference again.
  if (s.pendingTabType) EndPendingTab();
  if (s.indentOpen) PutEndIndent();
  if (s.alignOpen) PutEndAlign();
  if (g5.FontCurr.underline == 1 || g5.FontCurr.underline == 2) {
    EndWp5FontAttr(g5.FontCurr.underline == 1 ? 14 : 11);
    g5.FontCurr.underline = 0;
  }
  PutOutCh(0x0A);
  s.textWritten = 0;
  s.linePos = g5.PageCurr.leftMargin;
}

void PutSpace() {
  Wp5State& s = g5.StateCurr;
  s.linePos += s.digitWidth;
  if (s.linePos > s.lineEnd) {
    if (micro()) {
      // The earlier space becomes the line break and the text after it opens the new line: with
      // that space at 2900 and the line now at 3100, linePos becomes 200. The present space is the
      // next candidate.
      if (g5.LastSpacePtr >= 0) {
        PatchStream(g5.LastSpacePtr, 0x0D);
        s.linePos -= g5.LastSpacePos;
        g5.LastSpacePtr = selectedStreamPos();
        g5.LastSpacePos = s.linePos;
        PutOutCh(0x20);
      } else {
        s.linePos = 0;
        PutOutCh(0x0D);
      }
      return;
    }
    s.linePos = g5.FormatPend.otherLinesPos > 0 ? g5.FormatPend.otherLinesPos : g5.PageCurr.leftMargin;
    PutOutCh(0x0D);
    return;
  }
  if (micro()) {
    // Taken before the space is written, so that it points at the very byte PatchStream may
    // replace.
    g5.LastSpacePtr = selectedStreamPos();
    g5.LastSpacePos = s.linePos;
  }
  PutOutCh(0x20);
}

void EndPage() {
  if (micro()) return;
  PutOutCh(0x0C);
  g5.StateCurr.linePos = 0;
}

void PutNormalSpace(int32_t d) {
  if (micro()) return;
  Wp5State& s = g5.StateCurr;
  int32_t h = (g5.FontPend.size + 6) / 12;
  if (h <= 0) h = 1;
  int32_t r = d % h;
  int32_t sp;
  // A distance close to a multiple of h becomes a whole number of lines in 128ths. For a size of
  // 2400, h is 200: 400 gives 256, 405 gives 259 and is cut to 256, 395 gives 252 and is raised to
  // 256.
  if (r <= 11 || r > h - 12) {
    if (s.lineHeight != 0 || g5.DescribingFormat) PutLineHeight(0);
    int64_t v = int64_t(d) * 128 / h;
    int64_t low = v % 128;
    if (low <= 11)
      v = (v & ~int64_t(127)) % 65536;
    else if (low > 116)
      v = ((v + 128) & ~int64_t(127)) % 65536;
    sp = int32_t(v);
  } else {
    if (s.lineHeight != 200 || g5.DescribingFormat) PutLineHeight(200);
    sp = int32_t(int64_t(d) * 32 / 25);
  }
  if (s.lineSpacing != sp || g5.DescribingFormat) PutLineSpace(sp);
}

void PutLineHeight(int32_t h) {
  if (micro()) return;
  putShortsCode(0xD0, 0x00, {h}, 2);
  g5.StateCurr.lineHeight = h;
}

void PutLineSpace(int32_t sp) {
  if (micro()) return;
  putShortsCode(0xD0, 0x02, {sp}, 2);
  g5.StateCurr.lineSpacing = sp;
}

void PutExtraSpace(int32_t d, int kind) {
  if (micro()) return;
  uint8_t data[5] = {0, uint8_t(kind), 0, 0, 0};
  PutWp5Short(data + 3, d);
  putVarCode(0xD3, 0x06, data, 5);
}

void PutOutAlign(int v) { g5.FormatPend.align = int16_t(v > 3 ? 0 : v); }

void PutParaAlign(int a, int leader) {
  Wp5State& s = g5.StateCurr;
  // 0 and 3 are lasting states, written only on a change or in a full description. 1, 2 and 7 open
  // a code that PutHardReturn closes through PutEndAlign.
  switch (a) {
    case 0:
      if (micro()) break;
      if (s.justifyOn || g5.DescribingFormat) PutOutCh(0x82);
      s.justifyOn = 0;
      break;
    case 3:
      if (micro()) break;
      if (!s.justifyOn || g5.DescribingFormat) PutOutCh(0x81);
      s.justifyOn = 1;
      break;
    case 1:
      PutCentAlign(0x60, s.rightMarginPos);
      break;
    case 2: {
      int32_t left = g5.PagePend.leftMargin;
      PutCentAlign(0xE0, left + (s.rightMarginPos - left) / 2);
      break;
    }
    case 7:
      PutCentAlign(leader == 0 || leader == ' ' ? 0x60 : 0x70, s.rightMarginPos);
      break;
    default:
      break;
  }
}

void PutCentAlign(int flags, int32_t pos) {
  PutOutCh(0xC1);
  PutOutCh(flags | (g5.ProgVer == 51 ? 0x02 : 0));
  PutOutShort(0);
  PutOutShort(pos);
  PutOutShort(0);
  PutOutCh(0xC1);
  g5.StateCurr.alignOpen = 1;
}

void PutEndAlign() {
  PutOutCh(0x83);
  g5.StateCurr.alignOpen = 0;
}

namespace {

// Names are cut at 20 characters, so target needs 21 bytes. Definitions and uses are cut alike and
// therefore still match in findFormat.
void copyName(char* target, const char* name) {
  size_t n = strnlen(name, 20);
  memcpy(target, name, n);
  target[n] = 0;
}

int findFormat(const char* name) {
  for (int i = 0; i < g5.FormatsDefined; i++)
    if (strcmp(g5.FormatList[i].name, name) == 0) return i;
  return -1;
}

}  // namespace

void BeginFormat() {
  if (g5.InFormat) EndFormat();
  g5.InFormat = 1;
  if (Progname == 21) {
    g5.FormatPend = FormatDefault;
    g5.FontPend = FontDefault;
  }
  g5.FormatPend.font = g5.FontPend;
  copyName(g5.FormatPend.name, SControl);
  NameForm(g5.FormatPend.styleName, SControl);
}

// Keeps up to ten letters and digits and adds two digits of a running number: Heading 1 becomes
// Heading101 when formID reaches 1. target needs 13 bytes.
void NameForm(char* target, const char* name) {
  int n = 0;
  for (const char* p = name; *p && n < 10; p++)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9')) target[n++] = *p;
  g5.formID++;
  char num[16];
  snprintf(num, sizeof num, "%02d", g5.formID);
  target[n++] = num[0];
  target[n++] = num[1];
  target[n] = 0;
}

void EndFormat() {
  if (!g5.InFormat) return;
  SetIndents();
  g5.FormatPend.font = g5.FontPend;
  // A redefined format keeps its place in the list, since PutFormCall and PutOutFormats number the
  // styles by that index. A new one is dropped when the list is full.
  int i = findFormat(g5.FormatPend.name);
  if (i >= 0)
    g5.FormatList[i] = g5.FormatPend;
  else if (g5.FormatsDefined < kWp5MaxFormats)
    g5.FormatList[g5.FormatsDefined++] = g5.FormatPend;
  g5.InFormat = 0;
}

void UseFormat() {
  char name[21];
  copyName(name, SControl);
  int i = findFormat(name);
  if (i < 0) {
    if (g5.FormatsDefined >= kWp5MaxFormats) return;
    copyName(g5.FormatPend.name, name);
    // A style of its own name, as a definition would have made it.
    NameForm(g5.FormatPend.styleName, name);
    i = g5.FormatsDefined++;
    g5.FormatList[i] = g5.FormatPend;
  }
  copyName(g5.FormatPend.name, name);
  g5.NewFormIndex = uint8_t(i);
  memcpy(g5.FormatPend.styleName, g5.FormatList[i].styleName, sizeof g5.FormatPend.styleName);
  Wp5State& s = g5.StateCurr;
  if (strcmp(g5.FormatPend.name, g5.FormatCurr.name) != 0) s.formatChanged = 1;
  // In an open paragraph only a font change is written now; a set formatChanged stays, and the
  // style call waits for the next StartPara.
  if (s.paraOpen) {
    StartText();
  } else {
    memcpy(s.savedTabs, g5.FormatPend.tabs, sizeof s.savedTabs);
    s.savedTabCount = g5.FormatPend.tabCount;
  }
}

// The style goes out as a start code, its full description and an end code. formatChanged is still
// set here, which makes DescribeFormat leave out the indents; outside a table DescribeFormatDiff
// writes them afterwards.
void PutFormCall() {
  if (micro()) return;
  DescribeFontAttrs(FontDefault);
  const char* name = g5.FormatPend.styleName;
  int n = int(strlen(name));
  uint8_t data[32] = {};
  data[0] = uint8_t(g5.NewFormIndex + 1);
  memcpy(data + 3, name, size_t(n));
  putVarCode(0xDB, 0x02, data, n + 4);
  DescribeFormat(g5.FormatList[g5.NewFormIndex]);
  static constexpr uint8_t kOff[1] = {0};
  putVarCode(0xDB, 0x03, kOff, 1);
}

void DescribeFormat(const Wp5Format& src) {
  Wp5Format f = src;  // the entry may be the pending format itself
  // The flag makes the spacing and justification codes go out even when they equal the current
  // state, so the description stands by itself. Starting FontCurr from FontDefault serves the font
  // in the same way.
  g5.DescribingFormat = 1;
  if (f.spaceBefore != 0) PutExtraSpace(f.spaceBefore, 0);
  g5.FontCurr = FontDefault;
  DescribeFont(f.font);
  if (g5.FontCurr.underline == 1 || g5.FontCurr.underline == 2) {
    EndWp5FontAttr(g5.FontCurr.underline == 1 ? 14 : 11);
    g5.FontCurr.underline = 0;
  }
  PutNormalSpace(f.lineSpacing);
  DescribeTabs(f);
  PutParaAlign(f.align, g5.StateCurr.leaderChar);
  if (!g5.InTable && !g5.StateCurr.formatChanged) PutParaIndent(f);
  g5.FormatCurr = f;
  g5.DescribingFormat = 0;
  g5.FormatDescribed = 1;
}

void DescribeFormatDiff() {
  Wp5Format& p = g5.FormatPend;
  Wp5Format& c = g5.FormatCurr;
  if (p.spaceBefore != 0 && !g5.FormatDescribed) PutExtraSpace(p.spaceBefore, 0);
  if (p.lineSpacing != c.lineSpacing) PutNormalSpace(p.lineSpacing);
  const Wp5Format& ref = g5.StateCurr.formatChanged ? g5.FormatList[g5.NewFormIndex] : c;
  if (!sameTabs(p, ref)) DescribeTabs(p);
  // An alignment closed by the hard return has to be opened again in each paragraph, unless a full
  // description has just done so.
  if (p.align != c.align || !g5.FormatDescribed) PutParaAlign(p.align, g5.StateCurr.leaderChar);
  if (!g5.InTable) PutParaIndent(p);
  g5.FormatCurr = g5.FormatPend;
  g5.FormatDescribed = 0;
}

void PutOutFormats() {
  g5.StateCurr.formatChanged = 1;
  for (int i = 0; i < g5.FormatsDefined && ErrType == 0; i++) {
    WriteIndex(0x201 + i);
    long start = g5.WpfFile ? ftell(g5.WpfFile) : -1;
    uint8_t head[88] = {};
    strncpy(reinterpret_cast<char*>(head), g5.FormatList[i].styleName, 14);
    head[77] = uint8_t(i + 1);
    PutOutBlock(88, head);
    g5.StateCurr.linePos = g5.PageCurr.leftMargin;
    DescribeFormat(g5.FormatList[i]);
    long end = g5.WpfFile ? ftell(g5.WpfFile) : -1;
    if (start < 0 || end < 0) {
      ReportError(VD_ERR_WRITE);
      break;
    }
    uint8_t len[2];
    // The length leaves out the 88-byte head: from 5000 to 5200 it is 112. It is patched at offset
    // 78, and the file then moves back to its end for the next style.
    PutWp5Short(len, int(end - start - 88));
    if (fseek(g5.WpfFile, start + 78, SEEK_SET) != 0 || fwrite(len, 1, 2, g5.WpfFile) != 2 ||
        fseek(g5.WpfFile, end, SEEK_SET) != 0)
      ReportError(VD_ERR_WRITE);
    g5.HeaderLen = int32_t(end);
  }
  g5.StateCurr.formatChanged = 0;
}

void PutUnderlineMode(int m) {
  Wp5State& s = g5.StateCurr;
  if (m == s.underlineMode || micro()) return;
  uint8_t data[2] = {s.underlineMode, uint8_t(m)};
  putVarCode(0xD3, 0x01, data, 2);
  s.underlineMode = uint8_t(m);
}

void PutAlignSepCh(int c, int sep) {
  Wp5State& s = g5.StateCurr;
  // Zero means keep the current character, so two zeros write nothing. The code holds the old pair
  // before the new one.
  if (c == 0) c = s.alignChar;
  if (sep == 0) sep = s.thousandsChar;
  if ((c == s.alignChar && sep == s.thousandsChar) || micro()) return;
  putShortsCode(0xD3, 0x00, {s.alignChar, s.thousandsChar, c, sep}, 0);
  s.alignChar = uint8_t(c);
  s.thousandsChar = uint8_t(sep);
}
