// towp: the stream becomes WordPerfect 4.2 text. Words gather in a word
// buffer and lines in a line buffer; a word that passes the right margin ends
// the line with a soft return. Every value written as a code remembers its
// last written value, which the code carries before the new one.
#include "wp42.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "vdio.h"
#include "vdkit.h"
#include "ww6w.h"

namespace wp42 {

namespace {

using ww6::W;

struct Tab {
  int fill = 0, set = 0, kind = 0;
};

struct Wp {
  std::vector<uint8_t> source;
  // Output: flushed in blocks; a footnote's placeholders may lie behind.
  std::vector<uint8_t> out;
  long flushed = 0;
  std::string word, line;
  int wordVis = 0;  // columns the word takes

  int LtMargin = 10, RtMargin = 74, LastCol = 75, Lindent = 0, Rindent = 0, Pindent = 0, Hindent = 0;
  int WpfLM = 10, WpfRM = 74, WpfIndent = 0;
  int TopMargin = 12, BotMargin = 120, PageLength = 66, WpfTM = 12, WpfPgLen = 66, WpfTextLines = 108;
  int LPI = 6, OldLPI = 6, LineSpacing = 2, OldLineSpacing = 2, HalfLineTwips = 120;
  int Pitch = 10, OldPitch = 10, FontNumb = 1, OldFontNumb = 1, FontCodeChange = 0;
  std::vector<std::string> FontList;
  int Bold = 0, Italic = 0, UnderScore = 0, StrikeOut = 0, SuperScript = 0, SubScript = 0, USlines = 1;
  int OPos = 10, CrFlag = 1, InParagraph = 0, ParStartSpace = 0, ParEndSpace = 0;
  Tab tabs[256];
  uint8_t oldTabs[52] = {};
  int TabFillCh = 0, TabSpecial = 0, DefineTabs = 0;
  bool NewMargs = false, NewPageVals = false;
  // Footnotes.
  int Footnote = 0, StartingFootnote = 0, FntNumber = 1, FnType = 0, NoteLines = 0, LineCount = 0;
  long fnPlaceholder = -1, fnPrevCount = -1;
  int fnStartLines = 0;
  bool inNote = false;
  int AlignEnd = 0, AlignEndCh = 0;  // an open centre or alignment: its end column and closing code
  int Alignment = 0, AlignInEffect = 0, AlignLeaderCh = ' ';
  int HfDef = 0, HfLines = 0, hfStartLines = 0, Header = 0;
  int HfPlaces = 0;  // the places (A and B of headers and of footers) written, a bit each
  int HyphMode = 1, ProtectDepth = 0;
  // Frames and call-outs: alignment records inside a frame are not the text's.
  bool InFrame = false;
  int InCallOut = 0, InMicroDoc = 0;
  bool LineAfterFrame = false;  // a frame's text ended on an open line: text after it starts a new one
  // Side-by-side columns: entries 1 to 50, and the definition last written.
  struct Col {
    int start = 0, width = 0;
  };
  Col cols[51], oldCols[51];
  int ColDefNum = 0, oldColCount = 0, ColNum = 0;
  bool InColumn = false;
  // The marks of the last column value: negative, or a zero 16-bit value.
  bool NegCol = false, ZeroVal = false;
};

// What a footnote, header or call-out sets aside of the text around it (one
// level; `by` says which kind saved it, so an inner one restores nothing).
struct Saved {
  int by = 0;
  int Lindent = 0, Rindent = 0, Pindent = 0, Hindent = 0;
  int Bold = 0, Italic = 0, UnderScore = 0, SuperScript = 0, SubScript = 0, StrikeOut = 0;
  int Alignment = 0, AlignInEffect = 0, LtMargin = 0, RtMargin = 0, OPos = 0, CrFlag = 0, WpfIndent = 0;
};
constexpr int kByNote = 1, kByHeader = 2, kByCallOut = 3;

// Attribute records that came while a footnote was starting: they apply after
// its opening codes.
struct Held {
  int code, b, i;
};

Wp P;
Saved S;
int lineCountAside = 0;
std::vector<Held> held;

// ---- Output ----

long outPos() { return P.flushed + long(P.out.size()); }

void flushOut(bool all) {
  if (P.out.size() < 65536 && !all) return;
  if (!P.out.empty() && ErrType == 0) WriteOutFile(P.out.data(), P.out.size());
  P.flushed += long(P.out.size());
  P.out.clear();
}

// A byte written at an offset already given out: in the buffer, or in the
// target itself.
void patch(long at, uint8_t value) {
  if (at >= P.flushed) {
    P.out[size_t(at - P.flushed)] = value;
    return;
  }
  if (ErrType || fflush(OutFile) != 0 || fseek(OutFile, at, SEEK_SET) != 0) {
    ReportError(VD_ERR_WRITE);
    return;
  }
  WriteOutFile(&value, 1);
  if (fseek(OutFile, 0, SEEK_END) != 0) ReportError(VD_ERR_WRITE);
}

void putLine() {
  if (P.line.empty()) return;
  P.out.insert(P.out.end(), P.line.begin(), P.line.end());
  P.line.clear();
  P.LineCount += P.LineSpacing / 2 > 0 ? P.LineSpacing / 2 : 1;
  flushOut(false);
}

// A code: part of the word, no column.
void code(std::initializer_list<int> bytes) {
  for (int b : bytes) P.word += char(b);
}
void codeStr(const std::string& s) { P.word += s; }

void putStartAlignment();

void putWord() {
  if (P.word.empty()) return;
  if (P.OPos > P.LastCol + 2 && !P.line.empty()) {
    // The word passes the margin: the line ends softly before it, or, in a
    // flush-right or centred line, with the closing code and a hard return
    // and the alignment again around the carried word.
    int a = P.AlignInEffect;
    bool aligned = a == 1 || a == 2 || a == 7;
    if (!P.line.empty() && P.line.back() == ' ') P.line.pop_back();
    if (aligned) P.line += char(a == 2 ? 0x83 : 0x84), P.line += char(0x0A);
    else P.line += char(0x0D);
    putLine();
    P.OPos = (P.WpfIndent ? P.WpfIndent : P.LtMargin) + P.wordVis;
    if (aligned) {
      std::string carried = std::move(P.word);
      int vis = P.wordVis;
      P.word.clear();
      P.AlignInEffect = 0;
      putStartAlignment();
      P.word += carried;
      P.OPos += vis;
      P.wordVis = vis;
    }
  }
  if (P.line.size() + P.word.size() > 255) putLine();
  P.line += P.word;
  P.word.clear();
  P.wordVis = 0;
}

void putHardCr();

// A visible character: the line is open from here, so that a frame, a centred
// line or a paragraph start ends it first; after a frame's text it is a line
// of its own.
void openLine() {
  if (P.LineAfterFrame && !P.CrFlag) putHardCr();
  P.LineAfterFrame = false;
  P.CrFlag = 0;
}

void textChar(int c) {
  openLine();
  if (P.SuperScript) P.word += char(0xBC);
  else if (P.SubScript) P.word += char(0xBD);
  P.word += char(c);
  P.OPos++;
  P.wordVis++;
}

// ---- Values with old and new ----

void tabSet(uint8_t* set) {
  memset(set, 0, 52);
  P.tabs[0].set = P.tabs[P.LtMargin & 255].set = P.tabs[P.RtMargin & 255].set = 1;
  int n = 0;
  for (int c = 0; c < 256; c++) {
    if (!P.tabs[c].set) continue;
    set[c / 8] |= uint8_t(0x80 >> (c % 8));
    if (n < 40) {
      int k = P.tabs[c].kind;
      int v = k == 0x72 ? 1 : (k == 0x71 || k == ',' || k == 0x7C) ? 2 : (k == 0x74 || k == '.') ? 3 : 0;
      if (P.tabs[c].fill && v != 1) v += 4;
      set[32 + n / 2] |= uint8_t(n % 2 ? v : v << 4);
    }
    n++;
  }
}

void putTabDefs() {
  uint8_t set[52];
  tabSet(set);
  if (memcmp(set, P.oldTabs, 52) == 0) return;
  P.word += char(0xF1);
  P.word.append(reinterpret_cast<const char*>(P.oldTabs), 52);
  P.word.append(reinterpret_cast<const char*>(set), 52);
  P.word += char(0xF1);
  memcpy(P.oldTabs, set, 52);
  putWord();
}

void clearTabs() {
  for (Tab& t : P.tabs) t = {};
  P.tabs[P.LtMargin & 255].set = 1;
}

void putFontCode() {
  if (!P.FontCodeChange) return;
  P.FontCodeChange = 0;
  if (P.Pitch == P.OldPitch && P.FontNumb == P.OldFontNumb) return;
  code({0xCB, P.OldPitch, P.OldFontNumb, P.Pitch, P.FontNumb, 0xCB});
  P.OldPitch = P.Pitch;
  P.OldFontNumb = P.FontNumb;
}

void putMargins() {
  if (P.Footnote || P.inNote || P.Header || P.InColumn || P.InCallOut || P.InMicroDoc) return;
  if (P.Lindent && P.Lindent < P.LtMargin) P.Lindent = P.LtMargin;
  if (P.NewMargs && (P.LtMargin != P.WpfLM || P.RtMargin != P.WpfRM)) {
    code({0xC0, P.WpfLM, P.WpfRM, P.LtMargin, P.RtMargin, 0xC0});
    P.WpfLM = P.LtMargin;
    P.WpfRM = P.RtMargin;
  }
  P.NewMargs = false;
  if (P.NewPageVals) {
    int lines = P.BotMargin - P.TopMargin;
    if (lines != P.WpfTextLines || P.PageLength != P.WpfPgLen) {
      code({0xD0, P.WpfPgLen, P.WpfTextLines, P.PageLength, lines, 0xD0});
      P.WpfPgLen = P.PageLength;
      P.WpfTextLines = lines;
    }
    if (P.TopMargin != P.WpfTM) {
      code({0xCE, P.WpfTM, P.TopMargin, 0xCE});
      P.WpfTM = P.TopMargin;
    }
  }
  P.NewPageVals = false;
}

void extraSpace(int twips) {
  int n = (std::abs(twips) + P.HalfLineTwips / 2) / P.HalfLineTwips;
  if (twips >= 0) {
    for (; n >= 2; n -= 2) code({0x0A});
    if (n) code({0xBF});
  } else {
    for (; n > 0; n--) code({0xBE});
  }
}

void setLastCol() { P.LastCol = P.RtMargin - P.Rindent + 1; }

// A record's length in columns of the current pitch; a negative value marks
// `NegCol`, a zero 16-bit value `ZeroVal` (and counts as 1).
int colValue(int unit) {
  P.NegCol = P.ZeroVal = false;
  const int v = W.IControl;
  switch (unit) {
    case 0: case 9: return W.BControl;
    case 2:
      if (v < 0) P.NegCol = true;
      if (v == 0 && W.Control[0] >= 2) {
        P.ZeroVal = true;
        return 1;
      }
      return (std::abs(v) * 3 + 125) / 250;
    case 7: return (v + 72) / 144;
    case 12: return (v + 60) / 120;
    default: return 0;
  }
}

// The column value made an absolute column on the grid.
int fixTabCol(int col) {
  if (P.NegCol) col = -col;
  if (P.ZeroVal) col = 0;
  if (W.TabUnits == 0) col += P.LtMargin - (col == 0 ? 0 : 1);
  else if (W.TabUnits != 9 && W.TabUnits != 12) col += P.LtMargin;
  return std::clamp(col, 0, 255);
}

// An indent record's column, counted from the left margin; 0 for none.
int indentColumn() {
  int col = colValue(W.IndUnits);
  if (P.ZeroVal || P.NegCol) col = 0;
  return col ? std::min(col + P.LtMargin, 255) : 0;
}

// ---- Lines and paragraphs ----

void checkAlignEnd(bool always);

// An open indent ends at the line's end: the indent column and the right edge.
void putEndIndent() {
  if (!P.WpfIndent) return;
  code({0xDE, P.WpfIndent & 0xFF, (P.RtMargin - P.Rindent) & 0xFF, 0xDE});
  P.WpfIndent = 0;
}

// The end of a line: open alignment and indent closed, then the return code.
void endLineWith(bool paragraph) {
  checkAlignEnd(true);
  putWord();
  if (P.AlignInEffect == 1 || P.AlignInEffect == 7) code({0x84});
  else if (P.AlignInEffect == 2) code({0x83});
  if (P.AlignInEffect != 3) P.AlignInEffect = 0;
  putEndIndent();
  code({0x0A});
  if (paragraph) {
    if (P.InParagraph && P.ParEndSpace) extraSpace(P.ParEndSpace);
    P.InParagraph = 0;
  }
  putWord();
  putLine();
  P.OPos = P.LtMargin;
  P.CrFlag = 1;
}

void putHardCr() { endLineWith(true); }

void startFootnote();

// The visible characters of the input up to the next line or paragraph end.
int lineLength() {
  int count = 0;
  for (long p = W.in.pos; p < W.in.len && count < 254;) {
    int c = W.in.data[p];
    if (c == 13 || c == 10) break;
    if (c == 0) {
      if (p + 2 >= W.in.len) break;
      p += 3 + (W.in.data[p + 1] == 0xFF ? 0 : W.in.data[p + 2]);
      continue;
    }
    if (c >= 0x20) count++;
    p++;
  }
  return count;
}

void putStartAlignment() {
  int a = P.Alignment;
  if (a == P.AlignInEffect) return;
  if (P.AlignInEffect == 3) code({0x82});
  int len = lineLength();
  const Wp::Col* col = P.InColumn && P.ColNum >= 1 && P.ColNum <= 50 ? &P.cols[P.ColNum] : nullptr;
  if (a == 1 || a == 7) {
    int edge = col ? col->start - 1 + col->width : P.RtMargin - P.Rindent;
    int start = edge - len >= P.LtMargin ? edge - len : P.LtMargin;
    code({0xC4, a == 7 && P.AlignLeaderCh > 32 ? 0x8A : 0x0A, edge & 0xFF, start & 0xFF, 0xC4});
    P.OPos = start;
  } else if (a == 2) {
    int centre = col ? col->start + col->width / 2 : P.LtMargin + (P.RtMargin - P.LtMargin) / 2;
    int start = centre - len / 2 >= P.LtMargin ? centre - len / 2 : P.LtMargin;
    code({0xC3, 0x00, centre & 0xFF, start & 0xFF, 0xC3});
    P.OPos = start;
  } else if (a == 3) {
    code({0x81});
  }
  P.AlignInEffect = a;
}

// ---- Indents ----

void setStop(int col) {
  if (col < 0 || col > 255 || P.tabs[col].set) return;
  P.tabs[col] = {0, 1, 0x70};
}

int nextStop(int after) {
  for (int c = std::max(after + 1, 0); c < 256; c++)
    if (P.tabs[c].set) return c;
  return -1;
}

int prevStop(int before) {
  for (int c = std::min(before - 1, 255); c >= 0; c--)
    if (P.tabs[c].set) return c;
  return -1;
}

// The left indent (the larger of the left and the hanging one): indent codes
// from stop to stop, moves that keep within a right indent first.
void putLindent() {
  const int target = std::max(P.Hindent, P.Lindent);
  if (target <= 0) return;
  setStop(target);
  if (P.Rindent) setStop(P.OPos + P.Rindent);
  putTabDefs();
  if (P.Rindent) {
    int sum = 0;
    for (int s = nextStop(P.OPos); s > 0 && s <= target; s = nextStop(P.OPos)) {
      const int n = s - P.OPos;
      if (s > P.RtMargin - P.Rindent || sum + n >= P.Rindent) break;
      code({0xE0, 0x00, n, 0xE0});
      sum += n;
      P.OPos = P.WpfIndent = s;
    }
  }
  while (P.OPos < target) {
    const int s = nextStop(P.OPos);
    if (s < 0) break;
    code({0xCC, (P.WpfIndent ? P.WpfIndent : P.LtMargin) & 0xFF, s, 0xCC});
    P.OPos = P.WpfIndent = s;
  }
}

// Back to the left by `distance` columns, stop by stop.
void putLeftMove(int distance) {
  if (distance <= 0) return;
  setStop(std::max(P.OPos - distance, 0));
  putTabDefs();
  for (int covered = 0; covered < distance && P.OPos > 0;) {
    const int s = prevStop(P.OPos);
    if (s < 0) break;
    code({0xC2, P.OPos - s, 0xC2});
    covered += P.OPos - s;
    P.OPos = s;
  }
}

// A hanging indent: the first line starts left of the rest.
void putHindent() {
  if (P.Hindent > P.Lindent) putLeftMove(P.Hindent - (P.Lindent ? P.Lindent : P.LtMargin));
}

// A first-line indent: blanks up to it.
void putPindent() {
  if (P.Pindent <= P.Lindent) return;
  for (int c = P.Lindent ? P.Lindent : P.LtMargin; c < P.Pindent; c++) textChar(' ');
}

// An indent from here on: the column never moves back.
void putTextIndent() {
  putWord();
  int col = indentColumn();
  if (col && col < P.OPos) col = std::min((P.WpfIndent ? P.WpfIndent : P.LtMargin) + col - P.LtMargin, 255);
  if (!col) return;
  P.Lindent = col;
  setStop(col);
  putLindent();
}

void startPara() {
  if (P.StartingFootnote) {
    startFootnote();
    return;
  }
  if (!P.CrFlag) putHardCr();
  putMargins();
  if (P.ParStartSpace) extraSpace(P.ParStartSpace);
  putStartAlignment();
  P.InParagraph = 1;
  P.OPos = P.LtMargin;
  putLindent();
  putHindent();
  putPindent();
  P.CrFlag = 0;
}

// A line begun by a line end inside a paragraph: its alignment and indent again.
void startLine() {
  P.OPos = P.LtMargin;
  putStartAlignment();
  putLindent();
  P.CrFlag = 0;
}

// ---- Tabs ----

// Closes an open centre or alignment once the column has reached its end.
void checkAlignEnd(bool always) {
  if (!P.AlignEndCh || (!always && P.OPos < P.AlignEnd)) return;
  code({P.AlignEndCh});
  P.OPos = std::max(P.OPos, P.AlignEnd);
  P.AlignEndCh = 0;
}

// The columns of the tab field ahead: visible characters up to the closing
// record of the same tab; `decimal` gets the position of the alignment
// character (or of a number), -1 when none.
int findTabLength(int kind, int alignCh, int& decimal) {
  int count = 0;
  decimal = -1;
  long p = W.in.pos;
  const uint8_t* d = W.in.data;
  while (p < W.in.len && count < 254) {
    int c = d[p];
    if (c == 0) {
      if (p + 2 >= W.in.len) break;
      int rc = d[p + 1], len = d[p + 2];
      if (rc == kind && (len == 0 || (p + 3 < W.in.len && d[p + 3] == 0))) break;
      if (rc == 0x38) {
        if (decimal < 0) decimal = count;
        count += 2;
      } else if (rc == 0xD1) {
        count++;
      }
      p += 3 + (rc == 0xFF ? 0 : len);
      continue;
    }
    if (c == 8) count--;
    else if (c >= 0x20) {
      if (alignCh && c == alignCh && decimal < 0) decimal = count;
      count++;
    }
    p++;
  }
  return std::max(count, 0);
}

// Tab codes from stop to stop while the stops lie before `limit`.
void tabStream(int limit) {
  for (int c = std::max(P.OPos + 1, 0); c < limit && c < 256; c++)
    if (P.tabs[c].set) {
      code({0x09});
      P.OPos = c;
    }
}

void putTab(int kind) {
  checkAlignEnd(true);
  putWord();
  // A record of value 0 closes a field; it places nothing.
  if (W.Control[0] >= 2 ? W.IControl == 0 : W.BControl == 0) return;
  int stop = fixTabCol(colValue(W.TabUnits));
  int alignCh = kind == 0x71 ? 0 : kind == 0x74 ? '.' : kind == 0x7C ? ',' : kind == 0x75 ? W.BControl : 0;
  int decimal = -1;
  int length = kind == 0x70 ? 0 : findTabLength(kind, alignCh, decimal);  // a left tab needs no field
  int start = stop;
  bool dec = kind == 0x74 || kind == 0x75 || kind == 0x7B || kind == 0x7C;
  if (kind == 0x71) start = stop - length;
  else if (kind == 0x72) start = stop - length / 2;
  else if (dec) start = std::max(1, stop - (decimal < 0 ? length : decimal));
  if (P.OPos > stop) {
    textChar(' ');
  } else if (kind == 0x70) {
    bool plain = P.tabs[stop].set && P.tabs[stop].kind == 0x70 && !P.tabs[stop].fill;
    if (plain) tabStream(stop + 1);
    for (; P.OPos < stop; P.OPos++) P.word += ' ';
  } else if (kind == 0x72) {
    tabStream(stop);
    code({0xC3, 0x01, stop, std::max(start, 0), 0xC3});
    // The field's text begins where the tabs before it left the line, which may
    // be past its start column: its end code follows the same characters.
    P.AlignEnd = std::max(start, P.OPos) + length;
    P.AlignEndCh = 0x83;
  } else if (kind == 0x71 || dec) {
    tabStream(stop);
    int leader = P.tabs[stop].fill > 32 || P.TabFillCh > 32 ? 0x80 : 0;
    code({0xC4, alignCh + leader, stop, std::max(start, 0), 0xC4});
    P.AlignEnd = stop + std::max(0, P.OPos - start);
    P.AlignEndCh = 0x84;
  } else {
    for (; P.OPos < stop; P.OPos++) P.word += ' ';
  }
  P.OPos = std::max(start, P.OPos);
  putWord();
}

void putTabDef(int kind) {
  int col = fixTabCol(colValue(W.TabUnits));
  int k = kind == 0x75 ? W.Control[W.TabUnits >= 1 && W.TabUnits <= 8 ? 3 : 2] : kind == 0x7B ? P.TabSpecial : kind;
  P.tabs[col] = {P.TabFillCh, 1, k};
}

// ---- Saved state ----

void clearTextState() {
  P.Bold = P.Italic = P.UnderScore = P.SuperScript = P.SubScript = P.StrikeOut = 0;
  P.Lindent = P.Rindent = P.Pindent = P.Hindent = 0;
  P.Alignment = P.AlignInEffect = 0;
  setLastCol();
}

// Outside call-outs, notes and headers the text's indents, attributes,
// alignment, margins, column and line-start flag are kept; in any case the
// inner text starts plain, at a line start.
void saveFlags(int by) {
  if (!P.InCallOut && !P.Footnote && !P.StartingFootnote && !P.Header)
    S = {by, P.Lindent, P.Rindent, P.Pindent, P.Hindent, P.Bold, P.Italic, P.UnderScore, P.SuperScript,
         P.SubScript, P.StrikeOut, P.Alignment, P.AlignInEffect, P.LtMargin, P.RtMargin, P.OPos, P.CrFlag,
         P.WpfIndent};
  clearTextState();
  lineCountAside = P.LineCount;
  P.WpfIndent = 0;
  putWord();
  P.OPos = 1;
  P.CrFlag = 1;
}

void restoreFlags(int by) {
  clearTextState();
  P.LineCount = std::max(P.LineCount, lineCountAside);
  if (S.by != by) return;
  P.Lindent = S.Lindent, P.Rindent = S.Rindent, P.Pindent = S.Pindent, P.Hindent = S.Hindent;
  P.Bold = S.Bold, P.Italic = S.Italic, P.UnderScore = S.UnderScore, P.SuperScript = S.SuperScript;
  P.SubScript = S.SubScript, P.StrikeOut = S.StrikeOut, P.Alignment = S.Alignment, P.AlignInEffect = S.AlignInEffect;
  P.LtMargin = S.LtMargin, P.RtMargin = S.RtMargin, P.OPos = S.OPos, P.CrFlag = S.CrFlag, P.WpfIndent = S.WpfIndent;
  setLastCol();
  S = Saved{};
}

void applyAttribute(int code, int b, int i);

void replayHeld() {
  std::vector<Held> h;
  h.swap(held);
  for (const Held& r : h) applyAttribute(r.code, r.b, r.i);
}

// ---- Footnotes ----

void startFootnote() {
  P.StartingFootnote = 0;
  P.Footnote = 1;
  putWord();
  code({0xE2});
  long at = outPos() + long(P.line.size() + P.word.size());
  if (P.FnType == 0) {
    code({0x00, P.FntNumber / 128, P.FntNumber % 128});
    P.fnPlaceholder = at + 3;
    code({0x00, 0x00, P.NoteLines, 0x00, 0x01});
    P.fnPrevCount = at + 5;  // the previous note's line count; the byte behind it gets this one's
  } else {
    code({0x02, P.FntNumber / 128, P.FntNumber % 128});
    P.fnPlaceholder = at + 3;
    code({0x00, 0x00, 0x00});
    P.fnPrevCount = -1;
  }
  code({0xFF, P.LtMargin, P.RtMargin, 0x8D});
  P.FntNumber++;
  P.fnStartLines = P.LineCount;
  P.inNote = true;
  P.CrFlag = 1;
  P.OPos = P.LtMargin;
  replayHeld();
}

void endFootnote() {
  if (!P.Footnote) {
    // A note that never opened is dropped, and what it held with it.
    P.StartingFootnote = 0;
    held.clear();
    restoreFlags(kByNote);
    return;
  }
  putWord();
  code({0xE2});
  putWord();
  putLine();
  int count = P.LineCount - P.fnStartLines;
  P.NoteLines = std::min(count, 255);
  // The placeholders get the note's line count, wherever they now are: a
  // number of 14 bits in two bytes of 7, as the note's number is.
  count = std::min(count, 0x3FFF);
  patch(P.fnPlaceholder, uint8_t(count >> 7));
  patch(P.fnPlaceholder + 1, uint8_t(count & 0x7F));
  if (P.fnPrevCount >= 0) patch(P.fnPrevCount + 1, uint8_t(std::min(count, 255)));
  P.Footnote = 0;
  P.inNote = false;
  restoreFlags(kByNote);
}

// ---- Records ----

void fontAttr(int v) {
  auto boldOff = [] { if (P.Bold) code({0x9C}); P.Bold = 0; };
  auto boldOn = [] { if (!P.Bold) code({0x9D}); P.Bold = 1; };
  auto italicOff = [] { if (P.Italic && !P.UnderScore) code({0x95}); P.Italic = 0; };
  auto italicOn = [] { if (!P.Italic && !P.UnderScore) code({0x94}); P.Italic = 1; };
  switch (v) {
    case 0: boldOff(); italicOff(); break;
    case 1: boldOff(); italicOn(); break;
    case 2: italicOff(); boldOn(); break;
    case 3: boldOn(); italicOn(); break;
    default: break;
  }
}

void underScore(int v) {
  if (v > 0 && v != P.USlines) {
    code({0xDA, P.USlines - 1, v - 1, 0xDA});
    P.USlines = v;
  }
  if (v && !P.UnderScore) {
    if (!P.Italic) code({0x94});
    P.UnderScore = 1;
  } else if (!v && P.UnderScore) {
    if (!P.Italic) code({0x95});
    P.UnderScore = 0;
  }
}

void strikeOut(int v) {
  if ((v != 0) != (P.StrikeOut != 0)) code({v ? 0x92 : 0x93});
  P.StrikeOut = v != 0;
}

void applyAttribute(int code, int b, int i) {
  if (code == 0x10) fontAttr(b);
  else if (code == 0xB0) underScore(i);
  else strikeOut(i);
}

// Bold, italic, underline, strike-out and the scripts off, with their codes.
void attributesOff() {
  fontAttr(0);
  underScore(0);
  strikeOut(0);
  P.SuperScript = P.SubScript = 0;
}

// ---- Block protect, hyphenation, columns ----

void putProtect(int depth) {
  if (depth == P.ProtectDepth) return;
  code({0xEC, depth == 0 ? 1 : 0, (depth ? depth : P.ProtectDepth) & 0xFF, 0xEC});
  P.ProtectDepth = depth;
}

int columnCount() {
  int n = 0;
  while (n < 50 && P.cols[n + 1].start != 0) n++;
  return n;
}

// The column definition, when it differs from the one last written: the old
// and the new count, each with 24 pairs of start and end columns.
void putColDef() {
  const int n = columnCount();
  bool same = n == P.oldColCount;
  for (int k = 1; k <= 50 && same; k++)
    same = P.cols[k].start == P.oldCols[k].start && P.cols[k].width == P.oldCols[k].width;
  if (same) return;
  auto pairs = [](const Wp::Col* c) {
    std::string b;
    for (int k = 1; k <= 24; k++) b += char(c[k].start & 0xFF), b += char((c[k].start + c[k].width) & 0xFF);
    return b;
  };
  std::string code(1, '\xF3');
  code += char(P.oldColCount);
  code += pairs(P.oldCols);
  code += char(n);
  code += pairs(P.cols);
  code += '\xF3';
  codeStr(code);
  std::copy(std::begin(P.cols), std::end(P.cols), std::begin(P.oldCols));
  P.oldColCount = n;
}

void endColumns() {
  putWord();
  code({0xAF});
  P.InColumn = false;
  P.ColNum = 0;
  P.NewMargs = true;
}

void colRecord(int c, int v) {
  switch (c) {
    case 0x80:
      if (v >= 1) P.ColDefNum = std::min(v, 50);
      else putColDef();
      break;
    case 0x81:
      if (v == 0) {
        endColumns();
      } else if (v == 1) {
        putColDef();
        startPara();
        code({0x87});
        P.InColumn = true;
        P.ColNum = 1;
        P.OPos = P.cols[1].start;
      } else if (v >= 2 && v <= columnCount()) {
        putWord();
        code({0x0C});
        putWord();
        putLine();
        P.ColNum = v;
        P.OPos = P.cols[v].start;
      } else {
        endColumns();
      }
      break;
    case 0x82:
      if (P.ColDefNum >= 1) P.cols[P.ColDefNum].start = fixTabCol(colValue(W.TabUnits));
      break;
    case 0x83:
      if (P.ColDefNum >= 1) {
        int w = colValue(W.TabUnits);
        P.cols[P.ColDefNum].width = P.ZeroVal ? 0 : std::clamp(w, 0, 255);
      }
      break;
    case 0x85:
      for (Wp::Col& col : P.cols) col = {};
      P.ColDefNum = 0;
      break;
    default: break;
  }
}

// ---- Frames and call-outs ----

// Inside a footnote a call-out only drops the paragraph and line ends after it.
void skipEnds() {
  const uint8_t* d = W.in.data;
  while (W.in.pos < W.in.len) {
    const int c = d[W.in.pos];
    if (c == 0x0D || c == 0x0A) {
      W.in.pos++;
    } else if (c == 0 && W.in.pos + 2 < W.in.len && d[W.in.pos + 1] == 0xD6) {
      W.in.pos += 3 + d[W.in.pos + 2];
    } else {
      break;
    }
  }
}

void callOut(int v) {
  P.InFrame = v == 0;
  if (P.Footnote || P.StartingFootnote) {
    skipEnds();
    return;
  }
  if (v == 2) return;
  if (v != 0 && !P.CrFlag) putHardCr();  // a line still open ends; no empty paragraph
  if (v == 3) {
    P.InMicroDoc = 1;
  } else if (v != 0) {
    if (!P.InCallOut) {
      saveFlags(kByCallOut);
      P.InCallOut = 1;
    }
  } else {
    attributesOff();
    putWord();
    // The frame's last line stays open, so that a line end after the frame
    // ends it once; text after the frame begins a line of its own.
    const bool open = !P.CrFlag;
    if (P.InCallOut) restoreFlags(kByCallOut);
    P.InCallOut = P.InMicroDoc = 0;
    if (open) P.CrFlag = 0, P.LineAfterFrame = true;
  }
}

// ---- Autonumbers ----

struct NumLevel {
  int type = 0, start = 1, current = 1, display = 1;
  int style = -1;  // as the last definition wrote it
  std::string pre, suf;
};
struct NumStream {
  std::string name;
  int deepest = 0;
  NumLevel lv[7];
};

// "ParaNum": I. A. 1. a. (1) (a) i), every level from 1 and shown.
NumStream defaultStream(const std::string& name) {
  static const int kTypes[7] = {1, 3, 0, 4, 0, 4, 2};
  NumStream s;
  s.name = name.substr(0, 30);
  for (int i = 0; i < 7; i++) {
    s.lv[i].type = kTypes[i];
    if (i == 4 || i == 5) s.lv[i].pre.assign(1, '(');
    s.lv[i].suf.assign(1, i < 4 ? '.' : ')');
  }
  return s;
}

struct Numbers {
  std::vector<NumStream> list;
  NumStream cur = defaultStream("ParaNum");
  size_t current = 0;
  int level = 0;
  bool inDef = false, defPending = false;
} N;

bool isParaNum(const std::string& n) {
  return n.compare(0, 7, "ParaNum") == 0 && (n.size() == 7 || (n.size() == 8 && n[7] >= '0' && n[7] <= '9'));
}

std::string numberText(int type, int value) {
  char text[40] = {};
  switch (type) {
    case 1: ww6::PutRoman(value, text); break;
    case 2: ww6::PutRoman(value, text); ww6::MakeLower(text); break;
    case 3: ww6::PutAlpha(value, text); break;
    case 4: ww6::PutAlpha(value, text); ww6::MakeLower(text); break;
    case 5: break;
    default: return std::to_string(value);
  }
  return text;
}

void startAutoNum() {
  const std::string name(W.SControl.substr(0, 30));
  if (isParaNum(name)) {
    if (N.list.empty()) N.list.push_back(defaultStream(name));
    N.list[0].name = name;
    N.current = 0;
    N.cur = N.list[0];
    return;
  }
  for (size_t i = 0; i < N.list.size(); i++)
    if (N.list[i].name == name) {
      N.current = i;
      N.cur = N.list[i];
      return;
    }
  N.cur = defaultStream(name);
  N.current = N.list.size();
  if (N.list.size() < 10) N.list.push_back(N.cur);
}

void storeStream() {
  if (N.current < N.list.size()) N.list[N.current] = N.cur;
}

// A level's style byte: its type, and how prefix and suffix frame it.
int styleByte(const NumLevel& l) {
  int b = l.type >= 1 && l.type <= 4 ? l.type - 1 : 4;
  if (l.pre.empty() && l.suf == ".") b += 16;
  else if (l.pre.empty() && l.suf == ")") b += 32;
  else if (l.pre == "(" && l.suf == ")") b += 48;
  return b;
}

void putAutoNumberDef() {
  int styles[7];
  bool outline = true;
  for (int i = 0; i < 7; i++) {
    const NumLevel& l = N.cur.lv[i];
    if (outline) {
      const bool plain = l.type == 0 || l.type >= 5;
      const bool fits = i == 0 ? l.pre.empty() && (l.suf.empty() || l.suf == ".")
                               : l.display == 1 && ((l.suf == "." && l.pre.empty()) || (l.pre == "." && l.suf.empty()));
      outline = plain && fits;
    }
    styles[i] = outline ? 5 : styleByte(l);
    N.cur.lv[i].style = styles[i];
  }
  std::string b = "\xEE" + std::string(21, '\0');
  for (int st : styles) b += char(st);
  for (NumLevel& l : N.cur.lv) {
    b += char((l.start - 1) & 0xFF), b += '\0';
    l.current = l.start;
  }
  codeStr(b + "\xEE");
  N.defPending = false;
  storeStream();
}

void putAutoNum() {
  int L = std::clamp(N.level, 0, 6);
  NumStream& st = N.cur;
  if (isParaNum(st.name)) {
    if (N.defPending) putAutoNumberDef();
    if (st.name.size() == 8) L = std::min(L + (st.name[7] - '0') - 1, st.deepest);
    L = std::clamp(L, 0, 6);
    std::string b = "\xEF";
    b += char(0x80 + L);
    b += char(st.lv[L].style >= 0 ? st.lv[L].style : styleByte(st.lv[L]));
    for (const NumLevel& l : st.lv) b += char((l.current - 1) & 0xFF), b += '\0';
    codeStr(b + "\xEF");
    const bool alone = L == 0 || st.lv[L].display == 2;
    for (int i = alone ? L : 0; i <= L; i++) {
      const NumLevel& l = st.lv[i];
      if (!alone && l.display != 1) continue;
      const int value = i == L ? l.current : l.current - 1;
      P.OPos += int(numberText(l.type, value).size()) + !l.pre.empty() + !l.suf.empty();
    }
  } else {
    int shown = L;
    if (st.lv[L].display != 2)
      for (int i = 0; i <= L; i++)
        if (st.lv[i].display == 1) {
          shown = i;
          break;
        }
    const NumLevel& l = st.lv[shown];
    for (char ch : l.pre + numberText(l.type, shown == L ? l.current : l.current - 1) + l.suf) textChar(uint8_t(ch));
  }
  st.lv[L].current++;
  for (int i = L + 1; i < 7; i++) st.lv[i].current = st.lv[i].start;
  storeStream();
}

void numberRecord(int c, int v) {
  NumLevel& l = N.cur.lv[std::clamp(N.level, 0, 6)];
  switch (c) {
    case 0x38:
      if (W.BControl != 0) startAutoNum();
      else putAutoNum();
      break;
    case 0x39:
      if (W.BControl != 0) {
        N.inDef = true;
        N.cur = defaultStream(std::string(W.SControl.substr(0, 30)));
        N.level = 0;
      } else {
        N.inDef = false;
        bool listed = false;
        if (isParaNum(N.cur.name) && !N.list.empty()) {
          N.current = 0, listed = true;
        } else {
          for (size_t i = 0; i < N.list.size() && !listed; i++)
            if (N.list[i].name == N.cur.name) N.current = i, listed = true;
        }
        if (!listed && N.list.size() < 10) N.current = N.list.size(), N.list.push_back(N.cur), listed = true;
        if (!listed) N.current = N.list.size();
        storeStream();
        if (N.cur.name == "ParaNum") putAutoNumberDef();
      }
      break;
    case 0x3A:
      if (v < 1) break;
      N.level = v > 7 ? 6 : v - 1;
      N.cur.deepest = std::max(N.cur.deepest, N.inDef && v > 7 ? 6 : N.level);
      break;
    case 0x3B: l.type = v; break;
    case 0x3C:
      if (v != 0) {
        l.start = l.current = v;
        N.defPending = true;
      }
      break;
    case 0x3D: l.pre = std::string(W.SControl.substr(0, 40)); break;
    case 0x3E: l.suf = std::string(W.SControl.substr(0, 40)); break;
    case 0x3F: l.display = v; break;
    default: break;
  }
}

void fontName() {
  P.FontCodeChange = 1;
  if (W.Control[0] < 2) {
    P.FontNumb = W.BControl ? W.BControl : 1;
    return;
  }
  std::string name(W.SControl);
  auto it = std::find(P.FontList.begin(), P.FontList.end(), name);
  if (it != P.FontList.end()) {
    P.FontNumb = int(it - P.FontList.begin()) + 1;
  } else if (P.FontList.size() < 20) {
    P.FontList.push_back(name);
    P.FontNumb = int(P.FontList.size());
  } else {
    P.FontNumb = 21;
  }
}

void spacing() {
  int twips = ww6::SetTwips(W.LineUnits);
  int lpi = twips % 90 == 0 && twips % 120 != 0 ? 8 : 6;
  if (lpi != P.OldLPI) {
    code({0xD5, P.OldLPI, lpi, 0xD5});
    P.OldLPI = lpi;
  }
  P.LPI = lpi;
  P.HalfLineTwips = 720 / lpi;
  int s = twips / P.HalfLineTwips;
  if (s == 0) s = 2;
  if (s != P.OldLineSpacing) {
    code({0xC1, P.OldLineSpacing, s, 0xC1});
    P.OldLineSpacing = s;
  }
  P.LineSpacing = s;
}

int halfLines(int twips) { return (twips + P.HalfLineTwips / 2) / P.HalfLineTwips; }

// A margin record's column, held on the grid of 256 columns that the tab set
// and the codes' one-byte columns have: a damaged stream's negative or far
// margin would place the line, and index the tab set, off the grid.
int marginColumn() { return std::clamp(ww6::SetColumnValue(W.PageUnits), 0, 250); }

// Page length, top and bottom margins, left and right margins.
void pageRecord(int c) {
  switch (c) {
    case 0x60: P.PageLength = ww6::SetTwips(W.PageUnits) / 240, P.NewPageVals = true; break;
    case 0x62: P.TopMargin = halfLines(ww6::SetTwips(W.PageUnits)), P.NewPageVals = true; break;
    case 0x63: P.BotMargin = halfLines(ww6::SetTwips(W.PageUnits)), P.NewPageVals = true; break;
    case 0x64:
      putFontCode();
      P.LtMargin = marginColumn();
      P.NewMargs = true;
      setLastCol();
      break;
    case 0x65: {
      putFontCode();
      int m = marginColumn();
      P.RtMargin = m >= P.LtMargin + 5 ? m : 74;
      P.NewMargs = true;
      setLastCol();
      break;
    }
    default: break;
  }
}

void processControl() {
  int c = ww6::FetchControl();
  if (ErrType || c == 0xFF) return;
  int v = W.IControl;
  switch (c) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x06: ww6::SetUnits(c); break;
    case 0x10: case 0xB0: case 0xB1: case 0xD4:
      if (P.StartingFootnote) held.push_back({c, W.BControl, v});
      else applyAttribute(c, W.BControl, v);
      break;
    case 0x20: putProtect(halfLines(ww6::SetTwips(W.LineUnits))); break;
    case 0x11: fontName(); break;
    case 0x12: {
      int size = ww6::SetFontValue(W.FontUnits);
      int pitch = W.FontUnits == 4 && size ? 120000 / size / 10 : size / 10;
      if (pitch < 2 || pitch > 20) pitch = 10;
      P.Pitch = pitch;
      P.FontCodeChange = 1;
      break;
    }
    case 0x21: spacing(); break;
    case 0x22: P.ParEndSpace = ww6::SetTwips(W.LineUnits); break;
    case 0x23: extraSpace(ww6::SetTwips(W.LineUnits)); break;
    case 0x24: P.ParStartSpace = ww6::SetTwips(W.LineUnits); break;
    case 0x25: code({0xD4, 0x00, halfLines(ww6::SetTwips(W.PageUnits)) & 0xFF, 0xD4}); break;
    case 0x30:
      P.SuperScript = v == 1 || v == 2;
      P.SubScript = v == 3;
      break;
    case 0x35: case 0xE0: case 0xF2:
      if (v != 0) ww6::SkipControl(c);
      break;
    case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: numberRecord(c, v); break;
    case 0x40:
      P.Lindent = indentColumn();
      setStop(P.Lindent);
      break;
    case 0x41: {
      int col = colValue(W.IndUnits);
      P.Rindent = P.ZeroVal || P.NegCol ? 0 : col;
      setLastCol();
      break;
    }
    case 0x42: P.Pindent = indentColumn(); break;
    case 0x43:
      P.Hindent = indentColumn();
      setStop(P.Hindent);
      break;
    case 0x44: putTextIndent(); break;
    case 0x46: {
      int d = colValue(W.IndUnits);
      putLeftMove(P.ZeroVal ? 0 : d);
      break;
    }
    case 0x50: P.InFrame = v != 0; break;
    case 0x53: callOut(v); break;
    case 0x5E:
      if (v == 5) {
        ww6::SkipControl(0x50);
        P.InFrame = false;
      }
      break;
    case 0x4E: P.AlignLeaderCh = W.BControl ? W.BControl : ' '; break;
    case 0x4F:
      if (!P.InFrame && (v < 4 || v == 7)) {
        P.Alignment = v;
        // Text right after the record is in a paragraph even where no
        // paragraph start came (the WordPerfect 5 reader writes a hard return's
        // next line so): the alignment starts before it, not at a later start.
        const bool textNext = W.in.pos < W.in.len && W.in.data[W.in.pos] != 0;
        if ((P.InParagraph || textNext) && v != 0) {
          if (v == 2 && !P.CrFlag) {
            putHardCr();
            P.InParagraph = 1;
          }
          putStartAlignment();
        }
      }
      break;
    case 0xA1:
      putWord();
      putLine();
      if (v != 0) {
        // The definition byte as the format's readers take it: the slot in its
        // low two bits (header A 0, B 1, footer A 2, B 3), then every page 4,
        // odd pages 8, even pages 16. Odd-page ones take B beside the even
        // ones' A. A first-page header or footer takes the second one (B) of
        // every page, else the first (A), as the format has none for the first
        // page alone; with both written before it, it is left out, never put
        // in their place.
        static const int kDef[9] = {0, 4, 6, 16, 18, 9, 11, 5, 7};
        int def = v >= 1 && v <= 8 ? kDef[v] : 0;
        if (v == 7 || v == 8) {
          const int b = def & 3, a = b - 1;
          if ((P.HfPlaces >> a & 1) && (P.HfPlaces >> b & 1)) {
            ReportFirstPageHofLeftOut(v);
            ww6::SkipControl(c);
            break;
          }
          if (P.HfPlaces >> b & 1) def = 4 | a;
          ReportFirstPageHofOfEveryPage(v);
        }
        P.HfPlaces |= 1 << (def & 3);
        saveFlags(kByHeader);
        code({0xD1, P.HfDef, P.HfLines, 0xFF, 0xFF, P.LtMargin, P.RtMargin});
        P.HfDef = def;
        P.Header = 1;
        P.hfStartLines = P.LineCount;
        P.CrFlag = 1;
        P.OPos = P.LtMargin;
      } else if (P.Header) {
        if (!P.CrFlag) putHardCr();
        P.HfLines = std::min(255, 2 * (P.LineCount - P.hfStartLines));
        code({0xFF, P.HfLines, P.HfDef, 0xD1});
        putWord();
        putLine();
        P.Header = 0;
        restoreFlags(kByHeader);
      }
      break;
    case 0x60: case 0x62: case 0x63: case 0x64: case 0x65:
      if (!P.InMicroDoc) pageRecord(c);
      break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: case 0x7C:
      if (P.DefineTabs) putTabDef(c);
      else putTab(c);
      break;
    case 0x77: P.TabFillCh = W.BControl == ' ' ? 0 : W.BControl; break;
    case 0x78:
      P.DefineTabs = W.BControl != 0;
      if (P.DefineTabs) clearTabs();
      else if (!P.Footnote) putTabDefs();
      break;
    case 0x79: clearTabs(); break;
    case 0x7A: P.TabSpecial = W.BControl; break;
    case 0x80: case 0x81: case 0x82: case 0x83: case 0x85: colRecord(c, v); break;
    case 0x89: case 0x8C: ww6::TableAsCellLines(c, v, P.OPos > P.LtMargin, putHardCr); break;  // no tables in 4.2
    case 0x90: P.FntNumber = v; break;
    case 0x91:
      if (v != 0) {
        saveFlags(kByNote);
        P.StartingFootnote = 1;
      } else {
        endFootnote();
      }
      break;
    case 0x92: P.FnType = v; break;
    case 0xC0:
      if (v == 0) code({0x02});
      else if (v == 1) codeStr(std::string("\xEB" "3 1, 4") + std::string(24, '\0') + "\xEB");
      else if (v == 2) codeStr(std::string("\xEB" " 8:9 0") + std::string(24, '\0') + "\xEB");
      break;
    case 0xC4: codeStr("\x06" + std::string(W.SControl) + "\x5E"); break;
    case 0xC5: codeStr("\x10" + std::string(W.SControl) + "\x10"); break;
    case 0xD1:
      if (P.StartingFootnote) startFootnote();
      if (W.Control[0] == 1) code({0xE1, W.BControl, 0xE1});
      else {
        // WordPerfect 4.2 has no code for a character known only by its name: the
        // name stands in braces, and the run says so.
        const std::string named = "{{" + std::string(W.SControl) + "}}";
        for (char ch : named) textChar(uint8_t(ch));
        ReportLoss(("The character \"" + std::string(W.SControl) + "\" has no code in this format: it was written as \"" +
                    named + "\".\n")
                       .c_str());
      }
      break;
    case 0xD3: code({v ? 0x90 : 0x91}); break;
    case 0xD5:
      putHardCr();
      code({0x0C});
      putWord();
      putLine();
      break;
    case 0xD6: startPara(); break;
    case 0xD7: code({0x0B}); break;
    case 0xD8:
      if ((v != 0) != (P.HyphMode != 0)) code({v ? 0x9F : 0x9E});
      P.HyphMode = v != 0;
      break;
    default: break;
  }
}

void putText(int c) {
  checkAlignEnd(false);
  switch (c) {
    case 1: case 2: case 0x1F: code({0xA0}); P.OPos++; break;
    case 3: code({0xA0, 0xA0}); P.OPos += 2; break;
    case 4: textChar('"'); break;
    case 8: code({0x99}); break;
    case 0x0A:
      endLineWith(false);
      startLine();
      break;
    case 0x0B: case 0x2D: code({0xA9}); P.OPos++; break;
    case 0x0C: textChar('-'); code({0xA9}); P.OPos++; break;
    case 0x0D: putHardCr(); break;
    case 0x1D: code({0xAC}); break;
    case 0x1E: textChar('-'); break;
    case 0x20: textChar(' '); putWord(); break;
    default:
      if (c < 0x20 || c > 0x7E) {
        openLine();
        if (P.SuperScript) code({0xBC});
        else if (P.SubScript) code({0xBD});
        code({0xE1, c, 0xE1});
        P.OPos++;
      } else {
        textChar(c);
      }
      break;
  }
}

}  // namespace

int ReadInput() {
  P = Wp{};
  W = ww6::WwState{};
  OutProg = 8;
  if (ww6::LoadStream(P.source)) return ErrType;
  W.uniState = 0;
  for (int c = 0; c <= 250; c += 5) P.tabs[c] = {0, 1, 0x70};
  tabSet(P.oldTabs);  // the default stops count as written
  while (!W.Done && ErrType == 0) {
    int c = ww6::GetB();
    if (c < 0) break;
    if (c == 0) {
      processControl();
      while (!W.Done && ErrType == 0 && ww6::PeekB() == 0) {
        ww6::GetB();
        processControl();
      }
      putFontCode();
      continue;
    }
    // A note's text may come without a paragraph start of its own (as the
    // WordPerfect 5 reader writes it): its first character opens it.
    if (P.StartingFootnote) startFootnote();
    if (c > 0x20 && c < 0x7F && !P.SuperScript && !P.SubScript && !P.AlignEndCh && c != 0x2D) {
      // The rest of a word of plain characters at once.
      openLine();
      long from = W.in.pos - 1, end = W.in.pos;
      while (end < W.in.len && W.in.data[end] > 0x20 && W.in.data[end] < 0x7F && W.in.data[end] != 0x2D) end++;
      P.word.append(reinterpret_cast<const char*>(W.in.data + from), size_t(end - from));
      P.OPos += int(end - from);
      P.wordVis += int(end - from);
      W.in.pos = end;
      continue;
    }
    putText(c);
  }
  if (P.Footnote) endFootnote();
  // A last line still open ends; a text that ends with a return gets no empty
  // line after it, and an empty one is a single return.
  if (!P.CrFlag || (outPos() == 0 && P.line.empty() && P.word.empty())) putHardCr();
  putWord();
  putLine();
  flushOut(true);
  P.source.clear();
  return ErrType;
}

}  // namespace wp42
