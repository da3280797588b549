// fromle: Edge documents. 512-byte blocks found through a two-level block
// table; the text is plain characters with backslash commands, and formats live
// in blocks of their own. The text blocks are gathered in order first (their
// trailing zeros dropped), then read as one text.
#include "fromle.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr long kBlock = 512;
constexpr int kFirstLevel = 256;

struct LeState {
  std::string T;  // the text of the text blocks
  size_t I = 0;   // read position in T
  bool HiddenText = false;
  int LastOut = 0;
  const char* cut = nullptr;  // where a file cut short ends, as the run's note names it
};

LeState L;

int at(long p) { return DosByteAt(p); }
int tc(size_t i) { return i < L.T.size() ? uint8_t(L.T[i]) : -1; }

// The first-level list, then each second-level list's text blocks. The table
// block and the lists are read through the bounded reader.
bool GetTupRecs() {
  long size = OldInSize(), table = -1;
  for (long b = kBlock; b + kBlock <= size; b += kBlock)
    if (at(b) == 0xF0) {
      table = b;
      break;
    }
  if (table < 0) {
    // The signature's block is whole but no table follows it: a file cut
    // before its table, of whose text nothing can be found.
    if (size < 2 * kBlock) L.cut = "before its table of text blocks";
    return L.cut != nullptr;
  }
  try {
    std::vector<uint8_t> block = DosBytesAt(table, kBlock);
    KvByteReader in(block.data(), block.size());
    for (int seen = 0; seen < 4 && !in.atEnd();)
      if (in.u8() == 0xF0) seen++;
    if (!in.atEnd()) in.skip(1);
    std::vector<int> first;
    while (in.remaining() >= 2 && in.peek() != 0xF0 && int(first.size()) < kFirstLevel) first.push_back(in.le16());
    // A file cut short keeps the text blocks it holds, the last one as far as
    // the cut; the lists and blocks past the cut are gone.
    for (int f : first) {
      long list = long(f) * kBlock;
      if (list <= 0) return false;
      if (list + 256 > size) {
        L.cut = "inside its table of text blocks";
        break;
      }
      std::vector<uint8_t> entries = DosBytesAt(list, 256);
      KvByteReader lr(entries.data(), entries.size());
      while (!lr.atEnd() && !L.cut) {
        long text = long(lr.le16()) * kBlock;
        if (!text) break;
        const long n = std::min(kBlock, size - text);
        if (n < kBlock) L.cut = n > 0 ? "inside its text" : "before its text";
        if (n <= 0) break;
        size_t start = L.T.size();
        L.T.resize(start + size_t(n));
        if (!DosReadBytes(text, n, reinterpret_cast<uint8_t*>(&L.T[start]))) return false;
        while (L.T.size() > start && L.T.back() == 0) L.T.pop_back();  // EatNulls
      }
      if (L.cut) break;
    }
  } catch (const KvByteError&) {
    return false;
  }
  return true;
}

void writeChar(int c) {
  WriteNormalChar(c);
  L.LastOut = c;
}

// The command's end: after the next backslash from i (or the end).
size_t afterBackslash(size_t i) {
  while (i < L.T.size() && L.T[i] != '\\') i++;
  return std::min(i + 1, L.T.size());
}

void openPara() {
  if (S.CrFlag) InitPara();
}

// A tab command: the next stop takes the command's kind; for a stop that is not
// a left one the text up to the next command is measured.
void PutTab(int kind) {
  openPara();
  int stop = FindNextTab();
  if (stop && kind != TABLEFT) S.TabArray[stop].kind = kind;
  S.TabDataWid = S.TabDecimal = 0;
  S.TabEndPtr = -1;
  if (stop && S.TabArray[stop].kind != TABLEFT) {
    int width = 0;
    bool mark = false;
    size_t i = L.I;
    for (; i < L.T.size() && L.T[i] != '\\'; i++) {
      if (!mark && (L.T[i] == ',' || L.T[i] == '.' || L.T[i] == ';')) {
        S.TabDecimal = width;
        mark = true;
      }
      width++;
    }
    if (width <= S.RtMargin - S.IPos) {
      S.TabDataWid = width;
      S.TabEndPtr = long(i);
    }
  }
  WriteTab();
}

void ProcessG(int c) {
  if (L.HiddenText) return;
  switch (c) {
    case ' ': case '"': writeChar(31); break;
    case '#': vdrl::PutBControl(MERGTYPE, 0); break;
    case ',': case '.': PutTab(TABDECIM); break;
    case ';': PutTab(TABCENTR); break;
    case 'f': PutTab(TABRIGHT); break;
    case 't': case '|': PutTab(TABLEFT); break;
    case '-': writeChar('-'); break;
    case ':':
      S.Alignment = 2;
      vdrl::PutBControl(ALIGNTYP, 2);
      break;
    case 'e': KillIndents(); break;
    case 'g': PutSoftPage(); break;
    case 'h': PutHardPage(); break;
    case 'i':
      IndentToTab();
      IndentOrNot();
      break;
    case 'n':
      openPara();
      PutHardCr();
      if (S.Alignment) CancelAlignment();
      break;
    case 'r': {
      int back = FindPreviousTab();
      S.Lindent = back > 1 ? back : 0;
      IndentOrNot();
      break;
    }
    default: break;
  }
}

void GetFonts(size_t c) {
  int a = std::max(tc(c + 3), 0), b = std::max(tc(c + 4), 0);
  PutUnderScore(a & 1 ? 1 : 0);
  PutBold(a & 12 ? 1 : 0);
  PutStrike(a & 16 ? 1 : 0);
  if (a & 32) PutScript(1);
  else if (a & 64) PutScript(2);
  else PutScript(0);
  PutItalic(b & 1 ? 1 : 0);
}

void GetNewFormats(size_t c) {
  // A blank between the text before and after (none outside a paragraph).
  if (!S.CrFlag && L.LastOut != ' ') writeChar(' ');
  int number = std::max(tc(c + 3), 0) | std::max(tc(c + 4), 0) << 8;
  long base = long(number) * kBlock - 1;  // bytes counted from 1
  if (base + 1 <= 0) {
    ReportError(VD_ERR_READ);
    return;
  }
  if (base + 1 + kBlock > OldInSize()) {
    // A format block past the cut of a file cut short: the text goes on in
    // the formats it has.
    if (!L.cut) L.cut = "inside its format blocks";
    return;
  }
  // The block, which the check above finds whole in the file.
  const std::vector<uint8_t> block = DosBytesAt(base, kBlock + 1);
  const KvByteReader in(block.data(), block.size());
  auto b = [&](int k) { return int(in.u8AtOr(size_t(k), 0)); };
  auto w = [&](int k) { return int(in.le16AtOr(size_t(k), 0)); };
  int lpi = b(11);
  if (lpi) {
    S.LPI = lpi;
    S.LineSpacing = w(1) * 360 / lpi;
    vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  }
  S.RtMargin = S.LastColumn = std::clamp(w(3), 1, 255);
  vdrl::PutIControl(RMARGIN, S.RtMargin * 144);
  S.LtMargin = std::clamp(w(5), 0, 255);
  vdrl::PutIControl(LMARGIN, S.LtMargin * 144);
  if (lpi) {
    S.PageLength = w(7) / 4 / lpi * 1440 + 2880;
    vdrl::PutIControl(PAGEHIGH, S.PageLength);
  }
  if (b(9) == 'J' || b(9) == 'R') {
    S.Alignment = 3;
    vdrl::PutBControl(ALIGNTYP, 3);
  }
  if (w(17) != 99) {
    S.Pitch = 10 * w(17);
    vdrl::PutIControl(FONTSIZE, S.Pitch);
  }
  InitializeTabs();
  int fa = 57;
  while (fa <= 256 && b(fa) != 0xFA) fa++;
  for (int k = fa + 1; k <= 256; k++) {
    int col = k - fa, v = b(k);
    if ((v == '*' || v == '|' || v == 10) && col < kOldColTabs) S.TabArray[col] = {0, 1, TABLEFT, 0};
  }
  SetTabs();
}

void ProcessQ(size_t c) {
  switch (tc(c)) {
    case '1':
      if (!L.HiddenText) GetFonts(c);
      break;
    case '2':
      if (!L.HiddenText) GetNewFormats(c);
      break;
    case '3':
      if (S.Header) {
        EndHeadFoot();
        StartHeadFoot(2);
      } else if (!S.Footer) {
        PutHardPage();
      }
      break;
    case '4': L.HiddenText = true; break;
    case '5': L.HiddenText = false; break;
    default: break;
  }
  // To the closing "q" and backslash.
  size_t e = L.T.find("q\\", c + 1);
  L.I = e == std::string::npos ? L.T.size() : e + 2;
}

void ProcessText() {
  if (!L.HiddenText) openPara();
  while (L.I < L.T.size() && L.T[L.I] != '\\' && !ErrType) {
    int b = uint8_t(L.T[L.I++]);
    if (!L.HiddenText) {
      if (b == ' ') SpaceOrCr(), L.LastOut = ' ';
      else if (b >= 0x20) writeChar(b);
    }
    CheckTabEnd(long(L.I));
  }
}

bool InitEdge() {
  for (int k = 0; k < 4; k++)
    if (at(64 + k) < 0 || at(64 + k) != at(506 + k)) return false;
  return true;
}

}  // namespace

int LeReadInput() {
  L = LeState{};
  if (!DosStart(6, InitEdge)) return ErrType;
  if (!GetTupRecs()) return ReportError(VD_ERR_READ);
  while (!ErrType && L.I < L.T.size()) {
    if (L.T[L.I] != '\\') {
      ProcessText();
      continue;
    }
    size_t c = L.I + 2;
    switch (tc(L.I + 1)) {
      case 'g':
        ProcessG(tc(c));
        L.I = afterBackslash(c + 1);
        break;
      case 'q': ProcessQ(c); break;
      case 's':
        if (S.Footer) EndHeadFoot();
        else if (!S.Header) StartHeadFoot(1);
        L.I = afterBackslash(c);
        break;
      default: L.I = afterBackslash(L.I + 1); break;
    }
  }
  if (!S.CrFlag && !ErrType) PutHardCr();
  if (S.Header || S.Footer) EndHeadFoot();
  if (S.TabType) EndTab();
  if (L.cut && !ErrType) DosReportCut(L.cut);
  return ErrType;
}
