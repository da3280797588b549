// PC-Write, Volkswriter and Sb documents: CR LF lines of text; a paragraph's
// formatting comes from the dot lines before it and from control bytes inside
// it. The three share the start (stops every five columns, the leading dot
// lines) and the main loop: a paragraph, then the dot lines after it.
#include "fromdot.h"

#include <cstring>
#include <string>
#include <vector>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr int CR = 0x0D, LF = 0x0A;

struct DotState {
  // PC-Write: attributes turned on by dot lines survive line ends.
  bool DotBold, DotUnderScore, DotItalic, DotStrike, DotSuper, DotSub;
  int LastChar;    // the last character written
  int NextBlanks;  // the blanks that continue a paragraph's lines
  // Sb: what enhanced text (bytes with the high bit) means: 0 bold, 1
  // underline, 2 strikeout.
  int SbKind;
  int OneA;  // Volkswriter: 1A bytes in a row
  // Where the file's end cut a command (a dot line before its line end, an
  // Sb "!" before its letter); null when none.
  const char* Cut;
};

DotState D;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }

// The offset of the line feed (or the end) of the line from p.
long lineFeed(long p) {
  while (at(p) >= 0 && at(p) != LF) p++;
  return p;
}
void skipLine() { DosSeek(std::min(lineFeed(here()) + 1, OldInSize())); }

void writeChar(int c) {
  WriteNormalChar(c);
  D.LastChar = c;
}

// The shared start after the check: stops every five columns, the line counter
// cleared.
void dotStart() {
  D = DotState{};
  S.LineCount = 0;
  DosFiveTabs();
}

// ---- PC-Write ----

// An attribute by its character in a dot line or the text; nullptr none.
bool* dotMark(int c, void (**put)(int), int* under) {
  *under = 0;
  switch (c) {
    case 1: case 2: case 'B': case 'S': *put = PutBold; return &D.DotBold;
    case 18: case 23: case 'U': case 'W':
      *put = PutUnderScore;
      *under = c == 23 || c == 'W' ? 1 : 2;
      return &D.DotUnderScore;
    case 19: case 'O': *put = PutStrike; return &D.DotStrike;
    case 21: case 'I': *put = PutItalic; return &D.DotItalic;
    case 24: case 'H': *put = [](int on) { PutScript(on ? 1 : 0); }; return &D.DotSuper;
    case 25: case 'L': *put = [](int on) { PutScript(on ? 2 : 0); }; return &D.DotSub;
    default: return nullptr;
  }
}

void dotAttribute(int c, bool on) {
  void (*put)(int) = nullptr;
  int under = 0;
  bool* mark = dotMark(toupper(c), &put, &under);
  if (!mark) return;
  if (under) S.UnderLine = under;
  put(on);
  *mark = on;
}

// The attributes not set by dot lines end (a line end).
void CancelFonts() {
  if (S.Bold && !D.DotBold) PutBold(0);
  if (S.Italic && !D.DotItalic) PutItalic(0);
  if (S.UnderScore && !D.DotUnderScore) PutUnderScore(0);
  if (S.StrikeOut && !D.DotStrike) PutStrike(0);
  if ((S.SuperScript && !D.DotSuper) || (S.SubScript && !D.DotSub)) PutScript(0);
}

void CancelDotFonts() {
  for (int c : {'B', 'U', 'O', 'I', 'H', 'L'}) {
    void (*put)(int) = nullptr;
    int under;
    if (bool* mark = dotMark(c, &put, &under); *mark) dotAttribute(c, false);
  }
}

void pcwHeadFoot(int kind, long textAt) {
  if (!S.Header && !S.Footer) StartHeadFoot(kind);
  while (at(textAt) == '.') textAt++;
  DosSeek(textAt);
}

// One PC-Write dot line at p (its "."); false when the text follows on the line.
bool pcwDotCmd(long p) {
  std::string c;
  for (int i = 1; i <= 3; i++) {
    int b = at(p + i);
    c += char(b < 0 || b == CR ? 0 : toupper(b));
  }
  char a = c[0], b = c[1];
  if (a == 'D') {
    if (b == 'B') {
      if (!S.Footnote) DosStartNote(0);
    } else if (b == 'Q') {
      if (S.Footnote) EndFootnote();
    } else if (b != 'D' && b != 'F' && b != 'H' && b != 'M') {
      if (S.Footnote) EndFootnote();
      else DosStartNote(0);
    }
  } else if (a == 'F' || a == 'H') {
    bool side = b == 'L' || b == 'R';
    if (b == 'Q') return true;
    int kind = a == 'F' ? (b == 'L' ? 4 : b == 'R' ? 6 : 2) : (b == 'L' ? 3 : b == 'R' ? 5 : 1);
    pcwHeadFoot(kind, p + (side ? 3 : 2));
    return false;
  } else if (a == 'M') {
    if (isdigit(uint8_t(b)) && S.LPI) {
      S.LineSpacing = 1440 / S.LPI * (b - '0');
      vdrl::PutIControl(NORMLSPC, S.LineSpacing);
    }
  } else if (a == 'S') {
    if (isdigit(uint8_t(b))) S.LPI = b - '0';
  } else if (a == 'R' && b == ':') {
    dotAttribute(c[2], true);
  } else if (a == 'Q') {
    if (b == 'Q') CancelDotFonts();
    else dotAttribute(b == ':' ? c[2] : b, false);
  } else if (strchr("\x01\x02\x12\x13\x15\x17\x18\x19", a) && a && (uint8_t(b) > 25 || b == 0)) {
    dotAttribute(a, true);
  }
  return true;
}

// The dot lines (and empty lines) after a paragraph, each command read by
// `cmd` (false when a header's text follows on its line); any open header
// ends. PC-Write also steps over a 0B before a dot line and skips other lines
// that begin with 0B.
void dotLines(bool (*cmd)(long), bool vt) {
  // A header's or footer's text is the rest of its line: one the file's end
  // cut before the line's end was cut.
  if ((S.Header || S.Footer) && OldInAtEnd() && at(here() - 1) != LF && at(here() - 1) != CR && !D.Cut)
    D.Cut = "inside a header or footer";
  if (S.Header || S.Footer) EndHeadFoot();
  while (!ErrType && !OldInAtEnd()) {
    long p = here();
    int b = at(p);
    if (b == CR) {
      PutHardCr();
      skipLine();
    } else if (b == '.' || (vt && b == 0x0B && at(p + 1) == '.')) {
      if (b == 0x0B) p++;
      if (!cmd(p)) return;
      if (at(lineFeed(p)) < 0 && !D.Cut) D.Cut = "inside a dot line";
      if (!S.Header && !S.Footer) skipLine();
    } else if (vt && b == 0x0B) {
      skipLine();
    } else {
      return;
    }
  }
}
void pcwDotLines() { dotLines(pcwDotCmd, true); }

// The line after a line feed at p ends the paragraph (or continues it).
bool pcwLineEnds(long next) {
  if (at(next) == 0x0C) next++;
  int b = at(next);
  if (b < 0 || b == CR || b == '.' || b == 0x0B) return true;
  if (b != ' ') return false;  // not an empty line
  long q = next;
  int n = DosBlanks(q);
  if (at(q) == CR || at(q) < 0) {
    DosSeek(q + 1 < OldInSize() && at(q + 1) == LF ? q + 2 : q + 1);
    return true;
  }
  return n != D.NextBlanks;
}

void pcwIndents() {
  if (at(here()) == 0x0C) DosSeek(here() + 1);
  long p = here();
  int n = DosBlanks(p);
  DosSeek(p);
  if (n) S.Pindent = n + 1;
  long lf = lineFeed(p);
  bool empty = at(p) == CR;
  if (empty || (lf >= 2 && at(lf - 2) == 0x14)) return;
  long next = lf + 1;
  if (at(next) == 0x0C) next++;
  if (at(next) < 0 || at(next) == CR || at(next) == '.') return;
  D.NextBlanks = DosBlanks(next);
  S.Lindent = D.NextBlanks + 1;
  SetSpaceIndents();
}

void setPitch(int size) {
  if (S.Pitch == size) return;
  S.Pitch = size;
  vdrl::PutIControl(FONTSIZE, size);
}

void pcwPara() {
  if (S.CrFlag) {
    D.NextBlanks = 0;
    pcwIndents();
    InitPara();
  }
  for (int b; !ErrType && (b = OldInNext()) >= 0;) {
    switch (b) {
      case 0x01: case 0x02: PutBold(!S.Bold); break;
      case 0x03: case 0x16: setPitch(120); break;
      case 0x05: case 0x1C: setPitch(100); break;
      case 0x06: setPitch(150); break;
      case 0x10: setPitch(50); break;
      case 0x0C:
        if (OldInLook() == 0x0F) {
          OldInNext();
          PutHardPage();
        } else {
          PutSoftPage();
        }
        break;
      case CR: {
        CancelFonts();
        long next = at(here()) == LF ? here() + 1 : here();
        // A header's or footer's text is the rest of its dot line.
        if (S.Header || S.Footer || pcwLineEnds(next)) {
          DosHardCr();
          if (here() < next) DosSeek(next);
          return;
        }
        PutSoftCr(D.LastChar != ' ' && D.LastChar != '-');
        DosBlanks(next);
        DosSeek(next);
        break;
      }
      case 0x12: case 0x17:
        S.UnderLine = b == 0x12 ? 2 : 1;
        PutUnderScore(!S.UnderScore);
        break;
      case 0x13: PutStrike(!S.StrikeOut); break;
      case 0x14:
        if (OldInLook() == CR) {
          CancelFonts();
          DosSeek(here() + 1 + (at(here() + 1) == LF));
          DosHardCr();
          return;
        }
        writeChar(b);
        break;
      case 0x15: PutItalic(!S.Italic); break;
      case 0x18: PutScript(S.SuperScript ? 0 : 1); break;
      case 0x19: PutScript(S.SubScript ? 0 : 2); break;
      case '$':
        if ((S.Header || S.Footer) && at(here()) == '$' && at(here() + 1) == '$') {
          DosSeek(here() + 2);
          vdrl::PutBControl(MERGTYPE, 0);
        } else {
          writeChar(b);
        }
        break;
      case '.':
        if ((S.Header || S.Footer) && at(here()) == '.' && at(here() + 1) == '.') {
          DosSeek(here() + 2);
          vdrl::PutBControl(ALEADER, ' ');
          vdrl::PutBControl(ALIGNTYP, 7);
        } else {
          writeChar(b);
        }
        break;
      case 0xF6: writeChar(30); break;
      case 0xFA: case 0xFF: writeChar(31); break;
      default: writeChar(b); break;
    }
  }
}

bool InitPcwrite() { return DosCrBeforeLf(5120); }

// ---- Volkswriter ----

// One Volkswriter dot line at p: its letters are the line's third to fifth
// characters.
bool vwDotCmd(long p) {
  auto ch = [&](int i) { int b = at(p + i); return b < 0 || b == CR ? 0 : toupper(b); };
  int a = ch(2), b = ch(3), c = ch(4);
  if ((a == 'F' && b == 'O') || (a == 'H' && b == 'E')) {
    if (!S.Header && !S.Footer) StartHeadFoot(a == 'H' ? 1 : 2);
    long q = p + 8;
    int k = toupper(std::max(at(q), 0));
    if (k == 'C' || k == 'R') {
      vdrl::PutBControl(ALIGNTYP, k == 'C' ? 2 : 1);
      q++;
    }
    DosSeek(std::min(q, lineFeed(p)));
    return false;
  }
  if (a == 'P' && c == 'G') {
    PutHardPage();
  } else if (a == 'P' && b == 'G') {
    long q = p + 8;
    int n = 0;
    while (isdigit(std::max(at(q), 0)) && n < 10000) n = n * 10 + at(q++) - '0';
    S.PageNumb = n;
  }
  return true;
}

void vwDotLines() { dotLines(vwDotCmd, false); }

void vwHardCr() {
  PutBold(0);
  PutUnderScore(0);
  PutScript(0);
  PutStrike(0);
  CancelAttributes();
  DosHardCr();
}

void vwIndents() {
  long p = here();
  int n = DosBlanks(p);
  DosSeek(p);
  if (n) S.Pindent = n + 1;
  long lf = lineFeed(p);
  for (long q = p; q < lf; q++)
    if (at(q) == 0x07) {
      S.Alignment = 2;
      vdrl::PutBControl(ALIGNTYP, 2);
      S.Pindent = 0;
      return;
    }
  if (lf >= 2 && at(lf - 2) == 0x14) return;
  long next = lf + 1;
  if (at(next) != ' ') return;
  S.Lindent = DosBlanks(next) + 1;
  SetSpaceIndents();
}

void vwPara() {
  if (at(here()) == 0x1A && at(here() + 1) == 0x1A) {
    DosEnd = true;
    return;
  }
  if (S.CrFlag) {
    vwIndents();
    InitPara();
  }
  for (int b; !ErrType && (b = OldInNext()) >= 0;) {
    if (b != 0x1A) D.OneA = 0;
    switch (b) {
      case 0x00: writeChar(31); break;
      case 0x03: case 0x04: case 0x05: case 0x06: vdrl::PutBControl(FONTNAME, b - 2); break;
      case CR: {
        long next = at(here()) == LF ? here() + 1 : here();
        if (S.Header || S.Footer || at(next) < 0 || at(next) == CR || at(next) == '.' || at(next) == 0x1A) {
          DosSeek(next);
          vwHardCr();
          return;
        }
        PutSoftCr(D.LastChar != '-');
        DosBlanks(next);
        DosSeek(next);
        break;
      }
      case 0x12: case 0x1D: PutBold(!S.Bold); break;
      case 0x14:
        if (OldInLook() == CR) {
          DosSeek(here() + 1 + (at(here() + 1) == LF));
          vwHardCr();
          return;
        }
        writeChar(b);
        break;
      case 0x16: writeChar(29); break;
      case 0x18: PutScript(S.SuperScript ? 0 : 1); break;
      case 0x19: PutScript(S.SubScript ? 0 : 2); break;
      case 0x1A:
        if (++D.OneA == 2) {
          DosEnd = true;
          return;
        }
        break;
      case 0x1C: PutStrike(!S.StrikeOut); break;
      case 0x1F: PutUnderScore(!S.UnderScore); break;
      case '#':
        if ((S.Header || S.Footer) && OldInLook() == '#') {
          OldInNext();
          vdrl::PutBControl(MERGTYPE, 0);
        } else {
          writeChar(b);
        }
        break;
      default:
        if (b >= 0x20) writeChar(b);
        break;
    }
  }
}

// Somewhere in the first buffer a 14 0D or a CR LF pair.
bool InitVw() {
  long n = std::min(OldInSize(), long(ILast) + 1);
  for (long p = 0; p + 1 < n; p++)
    if ((at(p) == 0x14 && at(p + 1) == CR) || (at(p) == CR && at(p + 1) == LF)) return true;
  return false;
}

// ---- Sb ----

void sbEnhance(bool on) {
  if (D.SbKind == 1) PutUnderScore(on);
  else if (D.SbKind == 2) PutStrike(on);
  else PutBold(on);
}

// Sb's enhancement numbers: 1 underline, 2 strikeout with "/", 3 with "-", 0 and
// 4 bold.
void sbKind(int n) {
  if (n == 1) D.SbKind = 1;
  else if (n == 2 || n == 3) D.SbKind = 2, S.StrikeChar = n == 2 ? '/' : '-';
  else if (n == 0 || n == 4) D.SbKind = 0;
}

void ProcessEnhanced() {
  sbEnhance(true);
  for (int b; (b = OldInLook()) >= 0;) {
    if (b & 0x80) writeChar(b & 0x7F);
    else if (b == ' ' || b == '!' || b == '.' || b == ':' || b == ';') writeChar(b);
    else break;
    OldInNext();
  }
  sbEnhance(false);
}

void sbDensity(int lpi) {
  int lines = S.LineSpacing * S.LPI / 1440;
  S.LPI = lpi;
  S.LineSpacing = std::max(lines, 1) * 1440 / lpi;
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
}

void ProcessExclamation() {
  int c = OldInLook();
  if (c < 0 && !D.Cut) D.Cut = "inside a command";
  if (c >= '0' && c <= '7') {
    OldInNext();
    int n = OldInLook();
    if (n < 0 && !D.Cut) D.Cut = "inside a command";
    if (c <= '4' && (n == ':' || n == '.')) {
      OldInNext();
      int keep = D.SbKind;
      sbKind(c - '0');
      sbEnhance(n == ':');
      D.SbKind = keep;
    } else {
      D.SbKind = 0;
    }
    return;
  }
  static constexpr int kPitch[] = {80, 100, 120, 150, 150}, kLpi[] = {3, 4, 6, 8};
  if (c == 'A' || c == 'B' || c == 'P') {
    OldInNext();
  } else if (c == 'H') {
    OldInNext();
    writeChar(8);
  } else if (c >= 'a' && c <= 'e') {
    OldInNext();
    setPitch(kPitch[c - 'a']);
  } else if (c >= 'f' && c <= 'i') {
    OldInNext();
    sbDensity(kLpi[c - 'f']);
  } else {
    writeChar('!');
  }
}

int sbIndentCodes(long& p) {
  int n = 0;
  while (at(p) == 0x1F && at(p + 1) >= 0) {
    n += at(p + 1);
    p += 3;
  }
  return n;
}

void sbIndents() {
  DosTwoLineIndents(sbIndentCodes, [](int b) { return b == 0x0C || b == CR || b == 0x0E; }, [](int) { return true; });
}

// Numbers separated by blanks or commas from p on the line.
std::vector<int> lineNumbers(long p) {
  std::vector<int> out;
  long end = lineFeed(p);
  while (p < end && out.size() < 16) {
    while (p < end && !isdigit(std::max(at(p), 0))) p++;
    if (p >= end) break;
    int n = 0;
    while (p < end && isdigit(std::max(at(p), 0)) && n < 100000) n = n * 10 + at(p++) - '0';
    out.push_back(n);
  }
  return out;
}

void GetYTable(long p) {
  std::vector<int> v = lineNumbers(p);
  v.resize(11, -1);
  if (v[0] >= 0 && v[1] > 0) {
    S.PageLength = v[1] / 10 * 1440;
    vdrl::PutIControl(PAGEHIGH, S.PageLength);
    S.TopMargin = std::max((S.PageLength - v[0] / 10 * 1440) / 2, 0);
    vdrl::PutIControl(TMARGIN, S.TopMargin);
    vdrl::PutIControl(BMARGIN, v[0] / 10 * 1440 + S.TopMargin);
  }
  if (v[3] > 0) S.Lindent = v[3] + 1;
  int lines = std::max(v[4], 1);
  static constexpr int kAlign[] = {0, 3, 2, 1};
  if (v[5] >= 0) {
    S.Alignment = v[5] >= 1 && v[5] <= 3 ? kAlign[v[5]] : 0;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
  }
  if (v[6] > 0) {
    S.RtMargin = S.LastColumn = std::min(v[6], 255);
    vdrl::PutIControl(RMARGIN, v[6] * 144);
  }
  static constexpr int kLpi[] = {3, 4, 6, 8}, kPitch[] = {80, 100, 120};
  if (v[7] >= 0) {
    S.LPI = v[7] <= 3 ? kLpi[v[7]] : 6;
    S.LineSpacing = lines * 1440 / S.LPI;
    vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  }
  if (v[8] >= 0) setPitch(v[8] <= 2 ? kPitch[v[8]] : 150);
  if (v[9] >= 0) sbKind(v[9]);
}

bool sbDotCmd(long p) {
  int c = toupper(std::max(at(p + 1), 0));
  if (c == 'Y' && at(p + 2) == ' ') {
    GetYTable(p + 3);
  } else if (c == 'C') {
    S.Alignment = 2;
    vdrl::PutBControl(ALIGNTYP, 2);
  } else if (c == 'E') {
    PutHardPage();
  } else if (c == 'H') {
    if (!S.Header) StartHeadFoot(1);
    DosSeek(p + 2 + (at(p + 2) == ' '));
    return false;
  }
  return true;
}
void sbDotLines() { dotLines(sbDotCmd, false); }

void sbPara() {
  if (S.CrFlag) {
    sbIndents();
    InitPara();
  }
  for (int b; !ErrType && (b = OldInLook()) >= 0;) {
    if (b & 0x80) return;
    OldInNext();
    switch (b) {
      case 0x09: WriteTab(); break;
      case 0x0C: case 0x0E: {
        PutSoftCr(b == 0x0E);
        long p = here();
        if (at(p) == LF) p++;
        sbIndentCodes(p);
        DosSeek(p);
        break;
      }
      case CR:
        if (OldInLook() == LF) OldInNext();
        DosHardCr();
        return;
      case 0x1F:
        S.Lindent = std::max(OldInNext(), 0);
        OldInNext();
        IndentOrNot();
        break;
      case '!': ProcessExclamation(); break;
      default:
        if (b >= 0x20) writeChar(b);
        break;
    }
  }
}

// A carriage return within the first 2000 bytes.
bool InitSb() {
  long n = std::min(OldInSize(), 2000L);
  for (long p = 0; p < n; p++)
    if (at(p) == CR) return true;
  return false;
}

// notesEnd: the format's notes end with a dot line of their own, and its
// headers and footers, as its commands, with their line.
int run(int prog, bool (*check)(), void (*dots)(), void (*para)(), bool notesEnd = false) {
  if (!DosStart(prog, check)) return ErrType;
  dotStart();
  dots();
  static void (*sDots)(), (*sPara)();
  sDots = dots;
  sPara = para;
  DosRead([] {
    if (sPara == sbPara && (OldInLook() & 0x80) && OldInLook() > 0) ProcessEnhanced();
    sPara();
    sDots();
  });
  if (notesEnd && D.Cut && !ErrType) DosReportCut(D.Cut);
  else if (notesEnd) DosCheckOpenNote(true);
  if (S.Footnote) EndFootnote();
  if (S.Header || S.Footer) EndHeadFoot();
  return ErrType;
}

}  // namespace

int PcwReadInput() { return run(15, InitPcwrite, pcwDotLines, pcwPara, true); }
int VwReadInput() {
  // Two end-of-file bytes end every Volkswriter text.
  run(5, InitVw, vwDotLines, vwPara);
  DosCheckEndMark();
  return ErrType;
}
int SbReadInput() { return run(13, InitSb, sbDotLines, sbPara, true); }
