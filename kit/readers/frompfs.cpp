// frompfs: PFS:Write documents. A 1024-byte document header (page layout,
// two header and two footer lines, alignments), then text from offset 1025:
// 0D line ends (a blank after one ends the paragraph), 0E the end, and
// enhanced characters, each a byte of 80 or above followed by an attribute byte.
#include "frompfs.h"

#include <algorithm>
#include <cctype>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr long kTextStart = 1025;

struct PfsState {
  long End = 0;  // where the text being read ends (the end marker)
  bool Ended = false;
};

PfsState P;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }
int word(long p) { return std::max(at(p), 0) | std::max(at(p + 1), 0) << 8; }
bool atEnd() { return P.Ended || here() >= P.End || OldInAtEnd() || ErrType; }

void attributesOff() {
  PutBold(0);
  PutUnderScore(0);
  PutScript(0);
  PutItalic(0);
}

void GetHardCr() {
  PutHardCr();
  KillIndents();
  if (S.Alignment != 0 && S.Alignment != 3) CancelAlignment();
}

// After "*" in a header or footer: a page number, date or time field up to the
// closing "*".
void headerField() {
  long p = here();
  int a = at(p), b = toupper(std::max(at(p + 1), 0));
  int kind = isdigit(std::max(a, 0)) ? 0 : a == '@' && b == 'D' ? 1 : a == '@' && b == 'T' ? 2 : -1;
  if (kind < 0) {
    WriteNormalChar('*');
    return;
  }
  vdrl::PutBControl(MERGTYPE, kind);
  for (long q = p; q < P.End && q < p + 80; q++)
    if (at(q) == '*') return (void)DosSeek(q + 1);
}

void ProcessPara() {
  attributesOff();
  while (!atEnd()) {
    int b = OldInLook();
    if (b >= 0x80) return;
    OldInNext();
    switch (b) {
      case 0x09: WriteTab(); break;
      case 0x0D:
        if (OldInLook() == ' ') {
          OldInNext();
          GetHardCr();
          return;
        }
        PutSoftCr(at(here() - 2) != '-');
        break;
      case 0x0E:
        P.Ended = true;
        PutHardCr();
        return;
      case '*':
        if (S.Header || S.Footer) headerField();
        else WriteNormalChar('*');
        break;
      default:
        if (b >= 0x20) WriteNormalChar(b);
        break;
    }
  }
}

void ProcessEnhanced() {
  while (!atEnd() && OldInLook() >= 0x80) {
    int c = OldInNext(), a = std::max(OldInNext(), 0);
    PutScript(a & 0x08 ? 1 : a & 0x10 ? 2 : 0);
    PutUnderScore(a & 0x01 ? 1 : 0);
    PutItalic(a & 0x04 ? 1 : 0);
    PutBold(a & 0x02 ? 1 : 0);
    WriteNormalChar(c & 0x7F);
  }
}

void FigureIndents() {
  long p = here();
  int n = DosBlanks(p);
  if (!n) return;
  DosSeek(p);
  S.Pindent = n + 1;
}

// The text from the read position to `end` (or its 0E).
void readText(long end) {
  P.End = end;
  P.Ended = false;
  while (!atEnd()) {
    if (S.CrFlag) {
      FigureIndents();
      InitPara();
    }
    if (OldInLook() >= 0x80) ProcessEnhanced();
    else ProcessPara();
  }
}

// One header or footer line at p: its length byte n, its text before p + n.
void PfsHeadFoot(long p) {
  int n = at(p);
  DosSeek(p + 1);
  readText(p + std::max(n, 1));
  if (!S.CrFlag) PutHardCr();
  PutHardCr();
}

void headFoot(int kind, long first, long second, long align) {
  if (at(first) <= 0) return;
  StartHeadFoot(kind);
  int a = at(align);
  S.Alignment = a == 0 ? 2 : a == 2 ? 1 : 0;
  if (S.Alignment) vdrl::PutBControl(ALIGNTYP, S.Alignment);
  PfsHeadFoot(first);
  if (at(second) > 0) PfsHeadFoot(second);
  if (S.Alignment) CancelAlignment();
  EndHeadFoot();
}

bool InitPfs() {
  int a = at(641), b = at(646);
  return OldInSize() >= kTextStart && (a == 'W' || a == 'T') && (b == 'C' || b == '2');
}

}  // namespace

int PfsReadInput() {
  P = PfsState{};
  if (!DosStart(14, InitPfs)) return ErrType;
  DosFiveTabs();
  int lpi = std::max(S.LPI, 1);
  S.PageLength = word(0) * 144 / lpi * 10;
  vdrl::PutIControl(PAGEHIGH, S.PageLength);
  S.TopMargin = word(2) * 1440 / lpi;
  vdrl::PutIControl(TMARGIN, S.TopMargin);
  S.BotMargin = S.PageLength - word(4) * 1440 / lpi;
  vdrl::PutIControl(BMARGIN, S.BotMargin);
  S.LtMargin = std::clamp(word(10), 0, 255);
  S.RtMargin = S.LastColumn = std::clamp(word(12), 1, 255);
  vdrl::PutIControl(LMARGIN, S.LtMargin * 144);
  vdrl::PutIControl(RMARGIN, S.RtMargin * 144);
  headFoot(1, 328, 402, 822);
  headFoot(2, 484, 558, 824);
  if (at(826) == 1) {
    S.Alignment = 3;
    vdrl::PutBControl(ALIGNTYP, 3);
  }
  DosSeek(kTextStart);
  S.CrFlag = 1;
  readText(OldInSize());
  if (!S.CrFlag) PutHardCr();
  return ErrType;
}
