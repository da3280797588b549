// frompfs and frompfsp: PFS:Write and PFS:Professional Write documents. Both
// have a 1024-byte document header (page layout, two header and two footer
// lines, alignments), then text from offset 1025, ended by 0E, with enhanced
// characters, each a byte of 80 or above followed by an attribute byte.
// PFS:Write ends lines with 0D (a blank after one ends the paragraph);
// Professional Write starts each line with a line-type byte (paragraph end,
// double spacing), and adds in-line margin records and asterisk commands.
#include "frompfs.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "dosread.h"
#include "kvbytes.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr long kTextStart = 1025;

struct PfsState {
  long End = 0;  // where the text being read ends (the end marker)
  bool Ended = false;
  bool Pro = false;          // Professional Write
  bool Hard = false;         // the line being read ends its paragraph
  bool DoubleSpace = false;  // double spacing is on
};

PfsState P;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }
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

void ProProcessPara();
void ProProcessEnhanced();
void ProFigureIndents();
// Professional Write: an enhanced character is one whose attribute byte has
// any of the bits 3F.
bool proEnhanced(long p) { return at(p) >= 0x80 && (std::max(at(p + 1), 0) & 0x3F); }

void ProcessPara() {
  if (P.Pro) return ProProcessPara();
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
      if (P.Pro) ProFigureIndents();
      else FigureIndents();
      InitPara();
    }
    if (P.Pro ? proEnhanced(here()) : OldInLook() >= 0x80) {
      if (P.Pro) ProProcessEnhanced();
      else ProcessEnhanced();
    } else {
      ProcessPara();
    }
  }
}

// One header or footer line at p: its length byte n, its text before p + n.
void PfsHeadFoot(long p) {
  int n = at(p);
  DosSeek(p + 1);
  // The end marker stands after the length byte's count of bytes (Professional
  // Write: one further on); the bytes of the file are never changed, so a line
  // whose end reaches the next line's length byte leaves that length intact.
  readText(p + std::max(n, 1) + (P.Pro ? 1 : 0));
  if (!S.CrFlag) PutHardCr();
  PutHardCr();
}

void headFoot(int kind, long first, long second, long align, long attrs) {
  if (at(first) <= 0) return;
  StartHeadFoot(kind);
  int a = at(align);
  S.Alignment = a == 0 ? 2 : a == 2 ? 1 : 0;
  if (S.Alignment) vdrl::PutBControl(ALIGNTYP, S.Alignment);
  if (P.Pro) {
    int f = std::max(at(attrs), 0);
    if (f & 0x05) PutUnderScore(1);
    if (f & 0x02) PutBold(1);
    if (f & 0x08) PutScript(1);
    else if (f & 0x10) PutScript(2);
  }
  PfsHeadFoot(first);
  if (at(second) > 0) PfsHeadFoot(second);
  if (S.Alignment) CancelAlignment();
  if (P.Pro) attributesOff();
  EndHeadFoot();
}

// The signature lies in the document header: a file cut after it and before
// the text's start is still the format's, a file cut short.
bool InitPfs() {
  int a = at(641), b = at(646);
  return (a == 'W' || a == 'T') && (b == 'C' || b == '2');
}

bool InitPfsp() { return at(641) == 'T' && at(642) == 'Y' && at(643) == 'P'; }

// ---- Professional Write ----

bool CrChars(int b) { return b >= 0x00 && b <= 0x03; }

void EatSpaces() {
  long p = here();
  DosBlanks(p);
  DosSeek(p);
}

// In-line margin records after a 07 just read: 07, a size byte n counting from
// the 07, a flag byte, the left and right margin columns.
void GetFormat() {
  if (at(here() - 1) != 0x07) return;
  for (int guard = 0; guard < 4096 && !ErrType; guard++) {
    long p = here();
    int n = std::max(at(p), 0);
    if (at(p + 1) > 0) {
      S.LtMargin = std::max(at(p + 2), 0);
      S.RtMargin = std::max(at(p + 3), 0);
      vdrl::PutIControl(LMARGIN, S.LtMargin * 144);
      vdrl::PutIControl(RMARGIN, S.RtMargin * 144);
    }
    // A size below 2 would not move on: the record is taken as its size byte.
    long next = std::min(p + std::max(n - 1, 1), OldInSize());
    DosSeek(next);
    if (at(next) != 0x07) return;
    DosSeek(next + 1);
  }
}

void PutSingleSpace() {
  if (S.LineSpacing == 480) {
    S.LineSpacing = 240;
    vdrl::PutIControl(NORMLSPC, 240);
  }
  P.DoubleSpace = false;
}

void PutDoubleSpace() {
  if (S.LineSpacing == 240) {
    S.LineSpacing = 480;
    vdrl::PutIControl(NORMLSPC, 480);
  }
  P.DoubleSpace = true;
}

int lastOut() { return OWrite > 0 ? OutBuf[OWrite - 1] : -1; }

// A line ends; the read position is just after the coming line's type byte.
void ProcessCR() {
  if (P.DoubleSpace) {
    DosSeek(std::min(here() + 2, OldInSize()));
    GetFormat();
    if ((at(here()) == 0x02 || at(here()) == 0x03) && at(here() + 1) != ' ') DosSeek(here() + 1);
  }
  long p = here();
  if (P.Hard || ((CrChars(at(p + 1)) || at(p + 1) == 0x07) && at(p) == ' ')) {
    PutHardCr();
    KillIndents();
  } else {
    PutSoftCr(lastOut() == '-' || at(p) == 0x07 ? 0 : 1);
  }
  if (!P.DoubleSpace) {
    while (CrChars(at(here() + 1)) && at(here()) == ' ') {
      PutHardCr();
      DosSeek(here() + 2);
    }
  } else {
    while ((at(here() - 1) == 0x02 || at(here() - 1) == 0x03) && at(here()) == ' ') {
      if (at(here() + 1) != 0x02 && at(here() + 1) != 0x03) break;
      PutHardCr();
      DosSeek(std::min(here() + 4, OldInSize()));
      GetFormat();
      if (at(here()) == 0x02) DosSeek(here() + 1);
    }
  }
  int type = at(here() - 1);
  if (CrChars(type)) {
    P.Hard = type == 0x01 || type == 0x03;
    if (type <= 0x01) PutSingleSpace();
    else PutDoubleSpace();
  }
  if (at(here()) == 0x07) {
    P.Hard = true;
    DosSeek(here() + 1);
  }
  if (!S.CrFlag) EatSpaces();
}

// From just after the opening "*": past the closing one when it comes before a
// line-type byte, 0E or the end; the text between them is copied to `text`.
bool EatToAsterisk(std::string* text) {
  for (long q = here(); at(q) >= 0; q++) {
    int b = at(q);
    if (b == '*') {
      DosSeek(q + 1);
      return true;
    }
    if (CrChars(b) || b == 0x0E) return false;
    // The command texts are copied into a buffer of 83 bytes: longer ones are
    // cut there.
    if (text && text->size() < 82) *text += char(b);
  }
  return false;
}

void GetAsterisk() {
  char c[5] = {'*', 0, 0, 0, 0};
  for (int i = 1; i < 5; i++) c[i] = char(toupper(std::max(at(here() + i - 1), 0)));
  bool head = S.Header || S.Footer;
  auto skip = [] { EatToAsterisk(nullptr); };
  if (c[1] == 'N' && (c[2] == '*' || c[3] == 'W')) {
    PutHardPage();
    skip();
  } else if (c[1] == 'J' && c[2] == 'Y') {
    S.Alignment = c[4] == 'N' ? 0 : 3;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
    skip();
  } else if (c[1] == '@') {
    if (c[2] == 'D') vdrl::PutBControl(MERGTYPE, 1);
    else if (c[2] == 'T') vdrl::PutBControl(MERGTYPE, 2);
    skip();
  } else if (isdigit(uint8_t(c[1])) && head) {
    vdrl::PutBControl(MERGTYPE, 0);
    skip();
  } else if (isdigit(uint8_t(c[1])) || c[1] == 'G' || c[1] == 'J') {
    // A field or file name: without its closing "*" on the line it stays text.
    std::string name;
    long from = here();
    if (!EatToAsterisk(&name)) {
      DosSeek(from);
      WriteNormalChar('*');
      return;
    }
    if (isdigit(uint8_t(c[1]))) {
      vdrl::PutSControl(DATABASE, name.c_str());
      return;
    }
    size_t cut = c[2] == 'O' ? 5 : c[2] == 'R' ? 6 : 0;
    vdrl::PutSControl(FILENAME, name.substr(std::min(cut, name.size())).c_str());
  } else if (c[1] == 'C' || c[1] == 'R') {
    S.Alignment = c[1] == 'C' ? 2 : 1;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
    skip();
  } else if (c[1] == 'P') {
    skip();
  } else {
    WriteNormalChar('*');
  }
}

void ProProcessPara() {
  if (!S.Header && !S.Footer) attributesOff();
  while (!atEnd()) {
    if (proEnhanced(here())) return;
    int b = OldInNext();
    if (b >= 0x80) OldInNext();  // its attribute byte
    switch (b) {
      case 0xFF: WriteNormalChar(31); break;
      case '*': GetAsterisk(); break;
      case 0x07: GetFormat(); break;
      case 0x09: WriteTab(); break;
      case 0x0E:
        P.Ended = true;
        PutHardCr();
        return;
      case 0x00: case 0x01: case 0x02: case 0x03:
        ProcessCR();
        if (S.CrFlag) return;
        break;
      default:
        if (b >= 0x20) WriteNormalChar(b);
        break;
    }
  }
}

void ProProcessEnhanced() {
  while (!atEnd() && proEnhanced(here())) {
    int c = OldInNext(), a = std::max(OldInNext(), 0);
    if (!(a & 0x40)) c &= 0x7F;
    PutScript(a & 0x08 ? 1 : a & 0x10 ? 2 : 0);
    PutUnderScore(a & 0x01 ? 1 : 0);
    PutItalic(a & 0x04 ? 1 : 0);
    PutBold(a & 0x02 ? 1 : 0);
    WriteNormalChar(c == 0xFF ? 31 : c);
  }
}

void ProFigureIndents() {
  if (S.Header || S.Footer) return;
  if (S.Alignment == 1 || S.Alignment == 2) return EatSpaces();
  long p = here();
  int n = DosBlanks(p);
  DosSeek(p);
  if (n) S.Pindent = n + 1;
  if (P.Hard) return;
  long q = p;
  while (at(q) >= 0 && !CrChars(at(q)) && at(q) != 0x0E) q++;
  if (at(q) == 0x03) q += 2;
  if (at(q) < 0 || at(q) == 0x0E || CrChars(at(q + 2))) return;
  long r = q + 1;
  int l = DosBlanks(r);
  if (!l) return;
  S.Lindent = l + 1;
  SetSpaceIndents();
}

// The page records from the document header (LPI 6 from the defaults); the
// header lies inside the file, which the format check saw.
void pageRecords() {
  std::vector<uint8_t> head = DosBytesAt(0, kTextStart);
  KvByteReader in(head.data(), head.size());
  int lpi = std::max(S.LPI, 1);
  S.PageLength = in.le16At(0) * 144 / lpi * 10;
  vdrl::PutIControl(PAGEHIGH, S.PageLength);
  S.TopMargin = in.le16At(2) * 1440 / lpi;
  vdrl::PutIControl(TMARGIN, S.TopMargin);
  S.BotMargin = S.PageLength - in.le16At(4) * 1440 / lpi;
  vdrl::PutIControl(BMARGIN, S.BotMargin);
  S.LtMargin = std::clamp(int(in.le16At(10)), 0, 255);
  S.RtMargin = S.LastColumn = std::clamp(int(in.le16At(12)), 1, 255);
  vdrl::PutIControl(LMARGIN, S.LtMargin * 144);
  vdrl::PutIControl(RMARGIN, S.RtMargin * 144);
}

// Headers, footers and justification from the document header; the text
// follows from offset 1025.
void headersAndText() {
  headFoot(1, 328, 402, 822, 828);
  headFoot(2, 484, 558, 824, 830);
  if (at(826) == 1) {
    S.Alignment = 3;
    vdrl::PutBControl(ALIGNTYP, 3);
  }
  if (OldInSize() <= kTextStart) return DosReportCut("before its text");  // its headers kept
  DosSeek(kTextStart);
  S.CrFlag = 1;
  P.Hard = true;
  P.DoubleSpace = false;
  readText(OldInSize());
  if (!S.CrFlag) PutHardCr();
  // The text ends with its end mark (0E).
  DosEnd = P.Ended;
  DosCheckEndMark();
}

}  // namespace

int PfspReadInput() {
  P = PfsState{};
  P.Pro = true;
  if (!DosStart(10, InitPfsp)) return ErrType;
  return DosBounded([] {
    pageRecords();
    // Stops every fifth column from 5 (6 with no left margin), the first always,
    // the others below the right margin.
    for (int c = 1; c < kOldColTabs; c++) S.TabArray[c] = {0, 0, TABLEFT, 0};
    int first = S.LtMargin <= 0 ? 6 : 5;
    for (int c = first; c < kOldColTabs; c += 5)
      if (c == first || c < S.RtMargin) S.TabArray[c].set = 1;
    SetTabs();
    headersAndText();
  });
}

int PfsReadInput() {
  P = PfsState{};
  if (!DosStart(14, InitPfs)) return ErrType;
  DosFiveTabs();
  return DosBounded([] {
    pageRecords();
    headersAndText();
  });
}
