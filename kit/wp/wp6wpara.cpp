// Paragraph structure of the WordPerfect 6 writer: paragraph ends as hard
// returns, page ends, line height and spacing, and the position helpers through
// which the output manager measures tabs (positions are absolute on the page),
// tab sets and tab codes, justification, extra space, style names and drop capitals.
#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <cstring>

#include "towp6.h"
#include "vdkit.h"
#include "vif.h"
#include "vifrec.h"
#include "wp6w.h"

namespace {
bool oneLineAlign = false;       // a right or centred paragraph is open
bool fullJustify = false;
uint8_t wp6StyleID = 0;
int32_t dropCapID = 0;

// WordPerfect tab type by the stream's tab record (112 left to 116 decimal).
int Wp6TabType(int kind) {
  switch (kind) {
    case TABRIGHT: return 2;
    case TABCENTR: return 1;
    case TABDECIM: return 3;
  }
  return 0;
}

void WriteByteCode(int group, int subgroup, int value) {
  Wp6CodeBegin(group, subgroup, 0, 1);
  Om_PutOutCh(value);
  Wp6CodeEnd(group, 0, 1);
}

void Owp6SetJustification(int value) { WriteByteCode(0xD3, 0x05, value); }

void Owp6WriteTabCode(int subgroup, long position, int fill) {
  if (subgroup & 2) {
    // The leader character of the tab that follows.
    Wp6CodeBegin(0xD4, 0x1E, 0, 3);
    Om_PutOutShort(1, unsigned(fill));
    Om_PutOutCh(0);
    Wp6CodeEnd(0xD4, 0, 3);
  }
  // Forward tabs carry the left-tab kind (0x10) beside the direction and leader
  // bits: without it readers of the format, ours among them, take the code for a
  // backward tab.
  if (subgroup & 1) subgroup |= 0x10;
  if (om.status & kOmGraphicText) {
    // Graphic text gives the tab's position after the non-deletable part.
    Om_PutOutCh(0xE0);
    Om_PutOutCh(subgroup);
    Om_PutOutShort(1, 20);
    Om_PutOutCh(0);
    Om_PutOutShort(1, 0);
    Om_PutOutShort(1, unsigned(position));
    for (int b : {0x00, 0x2E, 0x00, 0x2E}) Om_PutOutCh(b);
    Om_PutOutShort(1, 0);
    Om_PutOutShort(1, unsigned(position));
    Om_PutOutShort(1, 20);
    Om_PutOutCh(0xE0);
    return;
  }
  Wp6CodeBegin(0xE0, subgroup, 0, 0);
  Wp6CodeEnd(0xE0, 0, 0);
}

// A backward tab to x.
void GoBackTo(long x) {
  om.tabType = TABLEFT;
  Towp6Module().OmTabToPosition(TABLEFT, ' ', x);
  om.tabAlign = 0;
  om.position = int32_t(x);
}

// One indent code: a left indent (kind 2) or a left-right indent to x.
void Owp6WriteIndent(int kind, long x) {
  if (kind == 2 && x < om.position) {
    Owp6WriteTabCode(0, x, ' ');
    Owp6WriteTabCode(0, x, ' ');
  }
  Owp6WriteTabCode(kind == 2 ? 0x30 : 0x38, x, om.leader);
  om.tabStart = om.position = int32_t(x);
  om.status |= OMS_TEMP_INDENT;
}

}  // namespace

int Towp6::OmStartPara(int start) {
  // A paragraph start ends with the paragraph's border.
  if (start == 0) Owp6WriteParaBorder();
  return 1;
}

// The next record ends the table cell: its last paragraph needs no hard return.
static bool NextRecordIs(std::initializer_list<int> codes) {
  OmLookAhead back;
  int c = omGetIn();
  if (c == 0x00 && omReadRecord() && CCode1 == VDUNICOD) {
    SkipUnicode();
    c = omGetIn();
    if (c == 0x00) omReadRecord();
  }
  bool match = false;
  if (c == 0x00)
    for (int code : codes) match = match || CCode1 == code;
  back.restore();
  return match;
}

void Towp6::OmEndPara(int character) {
  if (om.status & OMS_CALLOUT_TEXT) return;
  if (wp6w.curFormatPID) Owp6TurnOffFormat();
  // A note's last paragraph keeps its hard return: the note's text ends with it.
  if (!(om.status & OMS_FTN_BODY) && (om.table || (om.status & OMS_IN_CELL)) && NextRecordIs({TBLCELL, CELBREAK})) {
    om.position = om.writtenPage.left;
    return;
  }
  Om_PutOutCh(0xCC);
  // A right or centred paragraph hands the next one back to the left; the hard
  // return comes first so that the two stay apart.
  if (character == 13 && oneLineAlign) Owp6SetJustification(0);
  oneLineAlign = false;
  om.position = om.writtenPage.left;
}

int Towp6::OmEndingCurrentPara(long) { return 0; }
int Towp6::OmProcessProgBlk() { return 0; }

void Towp6::OmEndPage() { Om_PutOutCh(0xC7); }

void Towp6::OmWriteLineSizes(long lineSpacing, OmFont* font) {
  long h = (font->size + 3) / 6;
  Owp6WriteMarginDef(0, 0xD3, 0x00, 0);
  if (h <= 0) return;
  uint32_t s = uint32_t(std::max(lineSpacing, h) * 1200 / h * 4096 / 75);
  if (s == wp6w.lastSpacing && !(om.status & OMS_FORMAT_CONTENT)) return;
  Wp6CodeBegin(0xD3, 0x01, 0, 4);
  Om_PutOutLong(1, s);
  Wp6CodeEnd(0xD3, 0, 4);
  wp6w.lastSpacing = s;
}

long Towp6::OmMakePositionAbsolute(long position) { return position; }
long Towp6::OmAbsoluteToTabPos(long position, long) { return position; }

int Towp6::OmGetNextTabIndex(OmParaFormat* format, long position) {
  if (!format || format->tabCount <= 0) return 0;
  int n = std::min<int>(format->tabCount, kOmTabSlots);
  for (int i = 0; i < n; ++i)
    if (format->tabs[i].position >= position - om.tabSlack) return i;
  return n;
}

long Towp6::OmConvertTabVal(long value) {
  long left = om.writtenPage.left;
  if (srcTabUnits == 9 || srcTabUnits == 12) {
    if (om.columns.current >= 1) return value - om.columns.currentStart + left;
    return value;
  }
  if (srcTabUnits == 0) return std::max(value - long(om.columnUnit), 0L) + left;
  return value + left;
}

void Towp6::OmDefineTabs(OmParaFormat* format) {
  int count = std::min<int>(format->tabCount, 40);
  long low = om.writtenPage.left, high = om.writtenPage.width - om.writtenPage.right;
  int kept = 0;
  for (int i = 0; i < count; ++i)
    if (format->tabs[i].position >= low && format->tabs[i].position <= high) format->tabs[kept++] = format->tabs[i];
  format->tabCount = int16_t(kept);
  Wp6CodeBegin(0xD3, 0x04, 0, 4 + 3 * kept);
  Om_PutOutCh(0);
  Om_PutOutShort(1, 0);
  Om_PutOutCh(kept);
  for (int i = 0; i < kept; ++i) {
    OmTabStop& t = format->tabs[i];
    if (t.kind > TABDECIM) t.kind = TABLEFT;
    int type = Wp6TabType(t.kind);
    if (t.fill != 0 && t.fill != ' ') type += 16;
    Om_PutOutCh(type);
    Om_PutOutShort(1, unsigned(t.position));
  }
  Wp6CodeEnd(0xD3, 0, 4 + 3 * kept);
}

void Towp6::OmTabToPosition(int, int fill, long position) {
  int subgroup = position >= om.position ? 1 : 0;
  if (subgroup == 1 && position > om.position && fill != 0 && fill != ' ') subgroup = 3;
  Owp6WriteTabCode(subgroup, position, fill);
  om.position = int32_t(position);
}

void Towp6::OmWriteParaAlignment(int alignment, int) {
  Owp6WriteColumnDef();
  switch (alignment) {
    // A paragraph style's own alignment is overridden whatever was written before.
    case 0:
      if ((om.status & OMS_FORMAT_CONTENT) || fullJustify || wp6w.curFormatPID) {
        Owp6SetJustification(0);
        fullJustify = false;
      }
      break;
    case 1: case 7:
      Owp6SetJustification(3);
      oneLineAlign = true;
      break;
    case 2:
      Owp6SetJustification(2);
      oneLineAlign = true;
      break;
    case 3:
      if (!(om.status & kOmGraphicText) && ((om.status & OMS_FORMAT_CONTENT) || fullJustify || wp6w.curFormatPID)) {
        Owp6SetJustification(1);
        fullJustify = true;
      }
      break;
  }
}

void Towp6::OmWriteAlignType(int alignment) {
  if (alignment == 7 || (alignment == 1 && (om.status & OMS_TEXT))) OmTabToPosition(TABRIGHT, om.leader, om.rightTabPos);
}

void Towp6::OmEndAlign() {
  if (om.tabType && !oneLineAlign) Om_PutOutCh(0x88);
}

void Towp6::OmWriteAlignChar(int value) {
  Wp6CodeBegin(0xD4, 0x00, 0, 2);
  Om_PutOutShort(1, unsigned(value));
  Wp6CodeEnd(0xD4, 0, 2);
}

void Towp6::OmPutExtraSpace(long space, int flag) {
  if (!flag || (om.status & OMS_FORMAT_CONTENT) || wp6w.writingFormat) return;
  Wp6CodeBegin(0xD4, 0x05, 0, 3);
  Om_PutOutCh(0);
  Om_PutOutShort(1, unsigned(space));
  Wp6CodeEnd(0xD4, 0, 3);
}

void Towp6::OmColumnBreak(int kind) {
  if (kind == 1 && (wp6w.wp6InCols || wp6w.wp6InNewsCols)) Om_PutOutCh(0xC9);
}

void Towp6::OmEndIndent() { om.status &= ~OMS_TEMP_INDENT; }

void Towp6::OmTestFormatName(char* buffer, size_t size, const char* name) {
  bool odd = false;
  for (int i = 0; i < 11 && name[i]; ++i)
    if (uint8_t(name[i]) < 32 || uint8_t(name[i]) > 126) odd = true;
  char made[64];
  if (odd) snprintf(made, sizeof made, "vdPara%02d", ++wp6StyleID);
  else if (strlen(name) > 12) snprintf(made, sizeof made, "%.9s%02d", name, ++wp6StyleID);
  else snprintf(made, sizeof made, "%s", name);
  made[11] = 0;
  snprintf(buffer, size, "%s", made);
}

static void WriteDropCap(int subgroup) {
  Wp6CodeBegin(0xE2, subgroup, 0, 4);
  Om_PutOutLong(1, uint32_t(dropCapID));
  Wp6CodeEnd(0xE2, 0, 4);
}

void Towp6::OmStartDropCap() {
  SkipToCtrlArg(INT_CTRL, 0, 0, nullptr);
  WriteDropCap(0x05);
}

void Towp6::OmEndDropCap() {
  WriteDropCap(0x04);
  ++dropCapID;
}

// ---- Indents -------------------------------------------------------------------------

void Towp6::OmWriteIndent(int kind, long value, OmParaFormat* para) {
  OmIndents& in = para->indents;
  long left = om.writtenPage.left, slack = om.tabSlack;
  int n = std::min<int>(para->tabCount, kOmTabSlots);
  const OmTabStop* stops = para->tabs;
  if (kind == 1) {
    if (left >= in.rightEff) return;
    in.rightEff = std::min<int32_t>(in.rightEff, om.page.width / 2 - 600);
    long p0 = om.position;
    int i = 0;
    for (; i < n && stops[i].position <= in.rightEff; ++i)
      if (stops[i].position > om.position) Owp6WriteIndent(1, stops[i].position);
    if (p0 < om.position)
      for (int k = i - 1; k >= 0 && stops[k].position >= p0; --k)
        if (stops[k].position < om.position) GoBackTo(stops[k].position);
    return;
  }
  if (kind == 2) {
    long indent = in.leftEff;
    if (left >= indent) return;
    long v = (om.status & OMS_TEXT) ? value : in.firstEff;
    int i = 0;
    for (; i < n && stops[i].position <= indent + slack; ++i)
      if (stops[i].position > om.position) Owp6WriteIndent(2, stops[i].position);
    if (v < indent)
      for (int k = i - 1; k >= 0 && stops[k].position >= v - slack; --k)
        if (stops[k].position < om.position) GoBackTo(stops[k].position);
    return;
  }
  if (kind != 3 || (om.status & OMS_TEXT)) return;
  long first = in.firstEff;
  if (first == 0 && om.tabsAtIndents) first = in.firstEff = int32_t(left);
  if (om.position < first - slack) {
    for (int i = 0; i < n && stops[i].position <= first + slack; ++i) {
      if (stops[i].position <= om.position) continue;
      om.tabAlign = 0;
      OmTabToPosition(stops[i].kind, ' ', stops[i].position);
      om.position = om.tabStart = stops[i].position;
      om.tabType = uint8_t(stops[i].kind);
    }
  } else if (om.position > first + slack && para->paraAlign != 2) {
    bool back = false;
    int last = -1;
    for (int i = n - 1; i >= 0; --i) {
      if (back && stops[i].position < first - slack) break;
      if (stops[i].position < om.position) {
        OmTabToPosition(stops[i].kind, ' ', stops[i].position);
        om.position = om.tabStart = stops[i].position;
        back = true;
        last = i;
      }
    }
    if (last >= 1 && stops[last].kind != TABLEFT) {
      om.tabType = uint8_t(stops[last].kind);
      om.tabStart = om.position;
    }
  }
}

void Towp6::OmSetRightIndent(OmIndents* indents, OmPage* pending) {
  indents->rightEff = std::min<int32_t>(indents->rightBlock + pending->right, pending->width / 2 - 600);
}
