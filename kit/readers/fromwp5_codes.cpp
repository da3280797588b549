// fromwp5: the variable-length codes D0 to FF, text nested inside codes (notes,
// headers and footers, paragraph numbers, overstrikes, equations), paragraph
// numbering and styles.
#include "fromwp5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "ilnumbers.h"
#include "vdkit.h"
#include "wprgbmap.h"

using namespace vdwp5;

namespace {

// Offset i of the result is the file byte pos + 1 + i: the subcode at 0, the length word at 1,
// data from 3. If the file ends early, code.n stays below length + 3, and ProcessVarLenCode drops
// the code on that test.
Wp5Code readVarCode(int c, long pos) {
  Wp5Code code;
  code.start = pos;
  code.code = c;
  if (OldInTell() != pos + 1) OldInSeek(pos + 1);
  if (!code.take(3)) return code;
  code.length = code.u16(1);
  long n = std::min<long>(code.length + 3, std::max(OldInSize() - pos - 1, 0L));
  code.take(n - 3);
  return code;
}

std::string textAt(const Wp5Code& code, int from, int n) {
  std::string out;
  for (int i = 0; i < n && code.byte(from + i); i++) out += char(code.byte(from + i));
  return out;
}

void putLineSpacing() {
  S.LineSpacing = int(int64_t(W5.LineHeight) * W5.LineFactor / 256);
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
}

int colWid() { return S.TabColWid > 0 ? S.TabColWid : 120; }

void codeD0(const Wp5Code& code) {
  switch (code.byte(0)) {
    case 0x00: {
      int h = code.s16(5);
      if (h <= 0) {
        W5.AutoLineSpace = 1;
        W5.LineHeight = W5.PtSize / 5;
      } else {
        W5.LineHeight = h * 6 / 5;
        W5.AutoLineSpace = 0;
      }
      putLineSpacing();
      break;
    }
    // The second word is a distance from the right edge, so the result depends on the S.PageWidth
    // in force here. With a page width of 10200, margins of 1200 on both sides and columns of 120,
    // RtMargin is 9000, FirstColumn 10 and LastColumn 74; std::max keeps the last column from
    // falling left of the first.
    case 0x01:
      S.LtMargin = code.u16(7);
      S.RtMargin = S.PageWidth - code.u16(9);
      S.FirstColumn = S.StdFirstColumn = S.LtMargin / colWid();
      S.LastColumn = S.StdLastColumn = std::max(S.RtMargin / colWid() - 1, S.FirstColumn);
      vdrl::PutIControl(LMARGIN, S.LtMargin);
      vdrl::PutIControl(RMARGIN, S.RtMargin);
      break;
    case 0x02:
      W5.LineFactor = code.u16(5);
      putLineSpacing();
      break;
    case 0x04:
      SetWpf5Tabs(code);
      break;
    case 0x05:
      S.TopMargin = code.u16(7);
      S.BotMargin = S.PageLength - code.u16(9);
      vdrl::PutIControl(TMARGIN, S.TopMargin);
      vdrl::PutIControl(BMARGIN, S.BotMargin);
      break;
    case 0x06: {
      static constexpr int kJust[5] = {0, 3, 2, 1, 1};
      int j = code.byte(4);
      if (j <= 4) S.Alignment = kJust[j];
      W5.CurrAlign = S.Alignment;
      vdrl::PutBControl(ALIGNTYP, S.Alignment);
      break;
    }
    case 0x0B:
      S.PageLength = code.u16(98);
      S.PageWidth = code.u16(100);
      vdrl::PutIControl(PAGEHIGH, S.PageLength);
      vdrl::PutIControl(PAGEWIDE, S.PageWidth);
      break;
    default:
      break;
  }
}

void fontChange(const Wp5Code& code) {
  const Wp5FontEntry* match = nullptr;
  if (W5.WPVer == 0) {
    int b = code.byte(28);
    if (W5.FontDataFound && !W5.FontList.empty())
      PutNamedFont(W5.FontList[size_t(b < int(W5.FontList.size()) ? b : 0)].c_str());
    else
      vdrl::PutBControl(FONTNAME, b);
  } else if (W5.FontSizeCount > 0) {
    unsigned id = unsigned(code.u16(29));
    for (int i = 0; i < W5.FontSizeCount && !match; i++)
      if (W5.FontSize[i].id == id) match = &W5.FontSize[i];
    const Wp5FontEntry& e = match ? *match : W5.FontSize[W5.FontSizeCount - 1];
    // A table without names (no name pool) writes no name.
    if (e.name[0]) PutNamedFont(e.name);
    if (!match) match = &e;
  }
  // A code of length 35 carries its own size at 31, which wins over the font table. In other codes
  // the table entry gives the size or, without one, the word at 4, doubled. The two defaults below
  // keep BaseSize and OptimumWidth above zero.
  if (code.length == 35)
    W5.BaseSize = 2 * code.u16(31);
  else
    W5.BaseSize = W5.WPVer != 0 && match ? int(match->size) : 2 * code.u16(4);
  if (W5.BaseSize <= 0) W5.BaseSize = 1000;
  W5.OptimumWidth = W5.InTextBox ? W5.BaseSize / 12 : code.u16(6);
  if (W5.OptimumWidth <= 0) W5.OptimumWidth = 100;
  AdjustSizes();
}

void codeD3(const Wp5Code& code) {
  int sub = code.byte(0);
  switch (sub) {
    case 0x00:
      W5.AlignmentChar = code.byte(7);
      vdrl::PutBControl(TABCHAR, W5.AlignmentChar);
      break;
    case 0x01: {
      int b = code.byte(4) & 3;
      static constexpr int kProps[4][2] = {{24, 26}, {23, 26}, {24, 25}, {23, 25}};
      vdrl::PutBControl(PAGEPROP, kProps[b][0]);
      vdrl::PutBControl(PAGEPROP, kProps[b][1]);
      W5.TabUnderline = (b & 2) != 0;
      break;
    }
    case 0x02:
    case 0x03:
      S.FntNumber = code.u16(5) + 1;
      break;
    case 0x04:
      S.PageNumb = code.u16(5) & 0x7FFF;
      break;
    case 0x06:
      if (code.byte(3) == 0) vdrl::PutIControl(IMMEDSPC, int(int64_t(code.s16(6)) * 1440 / 1200));
      break;
    default:
      if (sub >= 0x0C && sub <= 0x10) SetBoxNum(code);
      break;
  }
}

// Sets kind's stop at the code's stop point, watches it and goes on reading at
// from; false when the stop point lies outside the file (the code is skipped).
bool nest(Wp5Stop& kind, const Wp5Code& code, long from) {
  long p = code.stopPoint();
  if (p < from || p >= OldInSize()) return false;
  SetStop(kind, p);
  OldInSeek(from);
  return true;
}

// Types are odd for subcodes 0 and 1 and even for 2 and 3, with the byte at 10 choosing the pair:
// 4 with subcode 2 gives type 4. The font is saved only after nest succeeds, because RestoreFont
// in ProcessStop is its counterpart and a skipped code must leave nothing saved.
void putHeaderFooter(const Wp5Code& code) {
  int sub = code.byte(0);
  int occ = code.byte(10);
  int type;
  if (sub <= 1)
    type = occ == 2 ? 5 : occ == 4 ? 3 : 1;
  else
    type = occ == 2 ? 6 : occ == 4 ? 4 : 2;
  long text = code.start + 1 + 21;
  if (code.byte(21) == 0 || !nest(W5.hof, code, text)) {
    OldInSeek(code.end());
    return;
  }
  SaveFont();
  StartHeadFoot(type);
}

void putFootnote(const Wp5Code& code, bool endnote) {
  int flags = code.byte(3);
  int at = 4;
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  vdrl::PutIControl(FTNCONT, S.FntNumber);
  if (flags & 0x08) {
    uint8_t b[3] = {3, uint8_t(code.byte(at)), uint8_t(code.byte(at + 1))};
    vdrl::PutControl(FTNNUMB, 3, b);
  } else {
    vdrl::PutBControl(FTNNUMB, 2);
  }
  if (endnote) {
    vdrl::PutBControl(FTNPOSIT, 2);
    at += 6;
  } else {
    vdrl::PutBControl(FTNPOSIT, 0);
    // The text of a footnote starts behind a block whose size depends on the byte at 6: with 2
    // there, at becomes 4 + 14 + 2 * 2 = 22. An endnote has no such block and its text starts at
    // 10.
    at += 14 + 2 * code.byte(at + 2);
  }
  if (!nest(W5.fnote, code, code.start + 1 + at)) {
    vdrl::PutIControl(FTNCONT, 0);
    OldInSeek(code.end());
    return;
  }
  S.Footnote = 1;
  SaveFont();
  SaveFlags();
  S.FntNumber++;
}

// The byte at 100 packs the number of columns into its low five bits and the alignment into the
// top two: 0x42 means two columns and alignment 1. Start and end pairs follow, four bytes each.
// For 1200 to 4800 and 5400 to 9000 the widths are 3600 and the gutter is 600, taken from the
// first two columns alone. Entry 0 of S.ColArray stays empty because columns count from 1.
void setWpf5Columns(const Wp5Code& code) {
  for (VdOldColumn& c : S.ColArray) c = {};
  vdrl::PutBControl(COLCLR, 0);
  int b = code.byte(100);
  int count = std::min(b & 0x1F, kOldWp5Columns);
  vdrl::PutBControl(COLALIGN, b >> 6);
  int firstEnd = 0;
  for (int i = 0; i < count; i++) {
    int start = code.u16(101 + 4 * i), end = code.u16(103 + 4 * i);
    vdrl::PutBControl(COLDEF, i + 1);
    vdrl::PutIControl(COLPOSIT, start);
    vdrl::PutIControl(COLWIDTH, end - start);
    S.ColArray[i + 1] = {start, std::max(end - start, 0)};
    if (i == 0) firstEnd = end;
    if (i == 1) vdrl::PutIControl(PGUTTER, std::max(start - firstEnd, 0));
  }
  S.ColArrCount = count;
  vdrl::PutBControl(COLDEF, 0);
}

// Paragraph numbering.

void putParaNumLevel(int i) {
  if (W5.PNsym[i] != 5) {
    OldPutNumLevel(W5.PNlast[i], W5.PNsym[i], W5.PNpre[i], W5.PNsuf[i], W5.PNstval[i], W5.PNval[i]);
    return;
  }
  vdrl::PutBControl(ANUMDIS, W5.PNlast[i] == 1 ? 2 : 1);
  {
    vdrl::PutBControl(ANUMSYM, 5);
    vdrl::PutSControl(ANUMPRE, "\xF8");
    vdrl::PutBControl(ANUMVAL, 1);
    PutExtendedChar(W5.PNpre[i], W5.PNsuf[i]);
    vdrl::PutBControl(ANUMVAL, 0);
    vdrl::PutBControl(ANUMSUF, 0);
  }
  W5.PNval[i] = W5.PNstval[i];
}

// Formats are taken only while nothing is defined. A later definition just asks for a restart
// through PNreset, and not even that while PNstart shows that no number has been written since the
// first one.
void defParaNum(const Wp5Code& code) {
  if (W5.PNdefined) {
    if (!W5.PNstart) W5.PNreset = 1;
    return;
  }
  W5.PNstart = 1;
  // Each level has three bytes from 43 on. '(' 'a' ')' gives prefix '(', symbol 4 and suffix ')'.
  // '.' '1' and a space give a prefix with no suffix, so PNlast is 0 and the number counts
  // together with the levels above it. A zero first byte means that the other two name a
  // character.
  for (int i = 0; i < 8; i++) {
    int a = code.byte(43 + 3 * i), b = code.byte(44 + 3 * i), c = code.byte(45 + 3 * i);
    if (a == 0) {
      W5.PNsym[i] = 5;
      W5.PNpre[i] = b;
      W5.PNsuf[i] = c;
      W5.PNlast[i] = 1;
      continue;
    }
    W5.PNpre[i] = a == ' ' ? 0 : a;
    W5.PNsym[i] = b == 'I' ? 1 : b == 'i' ? 2 : b == 'A' ? 3 : b == 'a' ? 4 : 0;
    W5.PNsuf[i] = c == ' ' ? 0 : c;
    W5.PNlast[i] = W5.PNsuf[i] == 0 && W5.PNpre[i] == '.' ? 0 : 1;
  }
  PutParaNumDef();
}

// PNstream names the numbering in use and PNfix its first level. A number more than one level
// deeper than the last gets a numbering of its own: after level 0, level 2 uses ParaNum3 with
// PNfix 2 and is written there as level 2 - 2 + 1 = 1. A later number at a level below PNfix goes
// back to ParaNum.
void putParaNumber(const Wp5Code& code) {
  int level = std::min(code.byte(3), 7);
  StartParaIfNeeded();
  if (!W5.PNdefined) PutParaNumDef();
  if (W5.PNfix > 0 && level < W5.PNfix) {
    W5.PNlevel = W5.OldPNlevel;
    W5.PNfix = 0;
    strcpy(W5.PNstream, "ParaNum");
  }
  bool fresh = level > W5.PNlevel + 1 || (!W5.PNused && level != 0) || (W5.PNreset && W5.PNdef[level]);
  if (fresh) {
    W5.PNused = 1;
    W5.OldPNlevel = W5.PNlevel;
    W5.PNlevel = W5.PNfix = level;
    snprintf(W5.PNstream, sizeof W5.PNstream, "ParaNum%c", '1' + level);
    if (W5.PNdef[level]) {
      W5.PNreset = 1;
    } else {
      W5.PNdef[level] = 1;
      vdrl::PutSControl(ANUMDEF, W5.PNstream);
      for (int i = W5.PNfix; i < 8; i++) {
        vdrl::PutBControl(ANUMLEV, i - W5.PNfix + 1);
        putParaNumLevel(i);
      }
      vdrl::PutBControl(ANUMDEF, 0);
    }
  } else {
    W5.PNused = 1;
    W5.PNlevel = level;
    W5.PNval[level]++;
    for (int i = level + 1; i < 8; i++) W5.PNval[i] = W5.PNstval[i];
  }
  if (W5.PNsym[level] == 5) {
    S.IPos++;
  } else if (W5.PNlast[level] == 1) {
    S.IPos += GetSymSize(W5.PNsym[level], W5.PNval[level] - 1);
  } else {
    for (int i = W5.PNfix; i <= level; i++) S.IPos += GetSymSize(W5.PNsym[i], W5.PNval[i] - 1);
  }
  vdrl::PutSControl(ANUMBER, W5.PNstream);
  vdrl::PutBControl(ANUMLEV, level - W5.PNfix + 1);
  if (W5.PNreset) {
    W5.PNreset = 0;
    if (level == W5.PNfix) vdrl::PutBControl(ANUMSET, 0);
  }
  W5.PNstart = 0;
  if (nest(W5.pnum, code, code.start + 21)) {
    vdrl::PutBControl(ANUMVAL, 1);
  } else {
    OldInSeek(code.end());
  }
}

// Styles.

void closeOpenIndents() {
  if (S.Lindent) vdrl::PutIControl(LBLKIND, 0);
  if (S.Hindent) vdrl::PutIControl(HANGIND, 0);
}

// Gives text outside the named styles a form to return to. The definition sets alignment 3, so the
// current alignment, font, size and spacing are written again after the call. Once CurrentStyle is
// filled, styleOn no longer comes here.
void putStyleDefault() {
  strcpy(W5.CurrentStyle, "wppara");
  vdrl::PutSControl(FORMDEF, "wppara");
  vdrl::PutBControl(ALIGNTYP, 3);
  vdrl::PutBControl(FORMDEF, 0);
  vdrl::PutSControl(FORMCALL, "wppara");
  vdrl::PutBControl(ALIGNTYP, S.Alignment);
  if (W5.FontDataFound) vdrl::PutSControl(FONTNAME, W5.family.c_str());
  PutBold(S.Bolding || S.BoldAttr);
  PutItalic(S.Obliquing || S.ItalicAttr);
  vdrl::PutIControl(FONTSIZE, W5.PtSize);
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
}

void setStyleOff() {
  if (S.Lindent < S.Hindent) {
    vdrl::PutIControl(LBLKIND, 0);
    vdrl::PutIControl(IMMEDIND, S.Hindent - S.Lindent);
  } else if (S.IndentFlag[5] != 1 && S.FirstColumn < (S.Lindent - S.Hindent) / colWid()) {
    vdrl::PutIControl(LBLKIND, S.Lindent - S.Hindent);
  }
  if (S.Hindent) vdrl::PutIControl(HANGIND, S.Lindent);
  if (S.Pindent) vdrl::PutIControl(PARAIND, S.Pindent);
  if (S.Rindent) vdrl::PutIControl(RBLKIND, S.Rindent);
  vdrl::PutBControl(FORMDEF, 0);
  S.StyleDef = 0;
  vdrl::PutSControl(FORMCALL, W5.Style[W5.StyleNum]);
  W5.InStyle = 0;
}

// DB 00 and DB 02: the style's first use defines it (its content is then read
// twice), later uses call it.
void styleOn(const Wp5Code& code, int num, int nameAt, int nameLength, bool current) {
  if (!W5.CurrentStyle[0]) putStyleDefault();
  W5.StyleNum = num;
  char* slot = W5.Style[num];
  if (slot[0]) {
    vdrl::PutSControl(FORMCALL, slot);
    return;
  }
  std::string name = textAt(code, nameAt, std::min(std::max(nameLength, 0), kWp5StyleName));
  if (name.empty()) name = "Style" + std::to_string(num);
  snprintf(slot, kWp5StyleName + 1, "%s", name.c_str());
  if (current) snprintf(W5.CurrentStyle, sizeof W5.CurrentStyle, "%s", slot);
  closeOpenIndents();
  SaveFlags();
  vdrl::PutSControl(FORMDEF, slot);
  S.StyleDef = 1;
  W5.StylePara = 0;
  // Marks where the content starts. codeDB comes back here at the closing code, so the text goes
  // first into the definition and then, on the second reading, into the document.
  W5.StylePos = code.end();
  W5.InStyle = 1;
}

void codeDB(const Wp5Code& code) {
  switch (code.byte(0)) {
    case 0x00:
      styleOn(code, code.byte(12), 15, code.length - 17, false);
      break;
    case 0x01:
      if (W5.CurrentStyle[0]) vdrl::PutSControl(FORMCALL, W5.CurrentStyle);
      break;
    case 0x02:
      styleOn(code, code.byte(3), 6, code.length - 8, true);
      break;
    case 0x03:
      // On the second reading StyleDef is already 0 and the closing code is passed over; without
      // this test the reader would go back to StylePos without end.
      if (!S.StyleDef) break;
      setStyleOff();
      if (W5.StylePara) {
        W5.StylePara = 0;
        S.CrFlag = 1;
      }
      closeOpenIndents();
      RestoreFlags();
      if (S.Lindent) vdrl::PutIControl(LBLKIND, S.Lindent);
      if (S.Hindent) vdrl::PutIControl(HANGIND, S.Hindent);
      OldInSeek(W5.StylePos);
      break;
    default:
      break;
  }
}

void indexMark(const Wp5Code& code) {
  int limit = code.length - 1;  // offset of the stop point
  std::string head;
  int at = 3;
  while (at < limit && code.byte(at)) head += char(code.byte(at++));
  vdrl::PutBSControl(INDEXTOK, 1, head.c_str());
  at++;
  std::string sub;
  while (at < limit && code.byte(at)) sub += char(code.byte(at++));
  if (!sub.empty()) vdrl::PutBSControl(INDEXTOK, 1, sub.c_str());
  vdrl::PutBControl(INDEXTOK, 0);
}

}  // namespace

// W5.stop is a copy of the one stop being watched. An inner stop replaces an outer one there,
// while the outer one stays in its own W5 member for WatchFirstActive to bring back.
void SetStop(Wp5Stop& kind, long pos) {
  kind.pos = pos;
  kind.ch = Wp5ByteAt(pos);
  W5.stop = kind;
}

// The list runs from inner to outer kinds, so when an equation in a footnote ends, the footnote's
// stop is watched again. A pos below zero marks a kind that isn't active.
void WatchFirstActive() {
  for (const Wp5Stop* k : {&W5.eqn, &W5.box, &W5.caption, &W5.fnote, &W5.hof}) {
    if (k->pos >= 0) {
      W5.stop = *k;
      return;
    }
  }
  W5.stop = Wp5Stop{};
}

void PutParaNumDef() {
  W5.PNdefined = 1;
  vdrl::PutSControl(ANUMDEF, W5.PNstream);
  for (int i = 0; i < 8; i++) {
    vdrl::PutBControl(ANUMLEV, i + 1);
    putParaNumLevel(i);
  }
  vdrl::PutBControl(ANUMDEF, 0);
}

// Four closing bytes start at the stop point: a code at 100 with length 20 stops at 120 and ends
// at 124. The kind is found by comparing positions, and its record must be cleared before
// WatchFirstActive runs, or the same stop could be watched again.
void ProcessStop() {
  long p = W5.stop.pos;
  OldInSeek(p + 4);
  if (W5.strike.pos == p) {
    if (S.StrikeOut) PutStrike(0);
    W5.strike = {};
  } else if (W5.pnum.pos == p) {
    vdrl::PutBControl(ANUMVAL, 0);
    W5.pnum = {};
  } else if (W5.fnote.pos == p) {
    if (S.Footnote) EndFootnote();
    W5.fnote = {};
    RestoreFont();
  } else if (W5.hof.pos == p) {
    if (S.Header || S.Footer) EndHeadFoot();
    W5.hof = {};
    RestoreFont();
  } else if (BoxStop()) {
    return;
  } else if (W5.eqn.pos == p) {
    W5.eqn = {};
    W5.InEqn = 0;
    // An equation's stop is the end of its text, which may lie before the code's closing bytes, so
    // p + 4 is replaced by the end that ProcessVarLenCode saved.
    OldInSeek(W5.EqnEndPos);
  }
  WatchFirstActive();
}

void ProcessVarLenCode(int c, long pos) {
  Wp5Code code = readVarCode(c, pos);
  if (Display >= 2) {
    char line[80];
    snprintf(line, sizeof line, "Code %d at %.8lX, length %.8lX.\n", c, static_cast<unsigned long>(pos),
             static_cast<unsigned long>(code.length + 4));
    fputs(line, stdout);
  }
  OldInSeek(code.end());
  if (code.n < size_t(code.length) + 3 || code.length < 4) return;  // cut short: skipped
  int sub = code.byte(0);
  switch (c) {
    case 0xD0:
      codeD0(code);
      break;
    case 0xD1:
      if (sub == 0)
        vdrl::PutLControl(COLOR, long(uint32_t(code.byte(6) | code.byte(7) << 8 | code.byte(8) << 16) | 0x84000000u));
      else if (sub == 1)
        fontChange(code);
      else if (sub == 2)
        vdrl::PutLControl(COLOR, long(Iwp5grGetRGB(uint8_t(code.byte(4)), 0x04000000u)));
      break;
    case 0xD2:
      if (sub == 0x01)
        setWpf5Columns(code);
      else if (sub == 0x02)
        defParaNum(code);
      else if (sub >= 0x05 && sub <= 0x09)
        SetBoxOptions(code);
      else if (sub == 0x0B) {
        // A table inside a style definition or inside a table's cell is skipped;
        // in a cell its text is lost.
        if (S.StyleDef || W5.InTable) {
          // The loss is reported only outside a style definition: the content of a style is read a
          // second time with StyleDef 0, and the table is dealt with then.
          if (!S.StyleDef) ReportLoss("A table inside a table's cell is left out.\n");
          OldInSeek(Iwp5SkipTable(code.end()));
        } else {
          StartParaIfNeeded();
          Iwp5TblInitializeTable(code);
        }
      }
      break;
    case 0xD3:
      codeD3(code);
      break;
    case 0xD4:
      if (sub == 0x02) {
        if (Wp5ByteAt(code.end()) == 0x0A) OldInSeek(code.end() + 1);
      } else if (sub == 0x05 && W5.InTable) {
        Iwp5TblSetJustification(code);
      }
      break;
    case 0xD5:
      // From length 23 on, offset 21, where the nested text starts, lies before the stop point at
      // offset 22. Inside a style definition the code is left for the second reading.
      if (sub > 3 || code.length < 23 || S.StyleDef) break;
      putHeaderFooter(code);
      break;
    case 0xD6:
      if (sub <= 1) putFootnote(code, sub == 1);
      break;
    case 0xD7:
      if (sub == 0x03) indexMark(code);
      break;
    case 0xD8:
      if (sub == 0) {
        StartParaIfNeeded();
        vdrl::PutBControl(MERGTYPE, 1);
      } else if (sub == 1) {
        putParaNumber(code);
      } else if (sub == 2) {
        PutStrike(1);
        if (!nest(W5.strike, code, pos + 6)) OldInSeek(code.end());
      }
      break;
    case 0xD9:
      if (sub == 1) PutSoftPage();
      break;
    case 0xDA:
      if (sub <= 4 && !S.StyleDef) ProcessBox(code);
      break;
    case 0xDB:
      codeDB(code);
      break;
    case 0xDC:
    case 0xDD:
      if (!W5.InTable) break;
      if (c == 0xDC && sub == 0x00) {
        OldInSeek(Iwp5TblDefineCell(code));
      } else if ((c == 0xDC && sub == 0x01) || (c == 0xDD && (sub == 0x01 || sub == 0x03))) {
        Iwp5TblDefineRow(code);
        OldInSeek(code.end());
      } else if (sub == 0x02) {
        Iwp5TblEndTable(code);
        OldInSeek(code.end());
      }
      break;
    case 0xDF:
      if (sub == 0) {
        int n = code.u16(9);
        long text = pos + 12;
        // nest doesn't fit here because the text has its own length and may end before the stop
        // point. With pos 200 and n 30 the text starts at 212 and the stop is set at 242. A length
        // that leads past the code or the file leaves the equation out.
        if (text + n > code.stopPoint() || text + n >= OldInSize()) break;
        W5.EqnEndPos = code.end();
        SetStop(W5.eqn, text + n);
        W5.InEqn = 1;
        OldInSeek(text);
      }
      break;
    default:
      break;
  }
}
