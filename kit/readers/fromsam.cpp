// fromsam: Samna documents. The file is read in 512-byte blocks through the
// block index of its first block (and of a second index block for long
// documents); the indexed blocks hold F5 records: a format table, header,
// footer and footnote indexes, line records and stream ends. Headers, footers
// and footnotes are converted first (the footnotes into a temporary file);
// then the body's lines, each stored footnote inserted where its reference
// stands.
#include "fromsam.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "dosread.h"
#include "kvbytes.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr long kBlock = 512;
constexpr long kSecondIndex = 0x1FC00;  // block 254
constexpr int kIndexEntries = 253;      // per index block: bytes 6 to 511
constexpr int kMaxHeadFoot = 4;
constexpr int kMaxNotes = 600;
constexpr long kMaxRecord = 16384;  // a record fits the input window
constexpr long kMaxNoteText = 16384;

struct Pos {
  long at;  // offset in the document's data; -1 none
};

struct SamState {
  bool Cut = false;           // the file ends inside a block it indexes
  std::vector<int> BI;        // the block index, in order, zero entries left out
  std::vector<uint8_t> Data;  // the indexed blocks one after another
  long FmtRec = -1, TextStart = 0;
  std::vector<long> HeadRec, FootRec, FntRec;
  size_t NextHead = 0, NextFoot = 0, NextFnt = 0;
  FILE* FntFile = nullptr;
  char FntName[kVdPathMax] = {};
  std::vector<long> FntFilePtr;  // each stored note's start in the file, and the end
  bool InDocument = false, SpecialMark = false, Hidden = false, Ended = false;
  int prevIndent = 0;
};

SamState M;

int d(long p) { return p >= 0 && p < long(M.Data.size()) ? M.Data[size_t(p)] : -1; }
// The document's data through the bounded reader: a number read past its end
// is a record cut short, the read error.
KvByteReader data() { return KvByteReader(M.Data.data(), M.Data.size()); }

// The temporary footnote file is removed however reading ends.
struct NoteFileGuard {
  ~NoteFileGuard() {
    if (VdOutRedirect == M.FntFile) SendOutputTo(0, nullptr);
    if (M.FntName[0]) DeleteTempFile(M.FntFile, M.FntName);
    M.FntFile = nullptr;
    M.FntName[0] = 0;
  }
};

bool InitSamna() {
  long size = OldInSize();
  int v = DosByteAt(4);
  // A length of whole blocks or not: a file cut short is still the format's.
  return size > 4 && DosByteAt(0) == 0x1A && DosByteAt(1) == 'S' && (v == 3 || v == 16);
}

// The block index (up to 506 entries) and the data of the indexed blocks.
bool GetBlockIndex() {
  auto take = [](long block) {
    std::vector<uint8_t> index = DosBytesAt(block, kBlock);
    KvByteReader in(index.data(), index.size());
    in.seek(6);
    for (int k = 0; k < kIndexEntries; k++)
      if (int b = in.le16(); b > 0) M.BI.push_back(b);
  };
  take(0);
  if (DosByteAt(2) == 1) {
    if (kSecondIndex + kBlock > OldInSize()) return false;
    take(kSecondIndex);
  }
  M.Data.resize(M.BI.size() * size_t(kBlock));
  for (size_t k = 0; k < M.BI.size(); k++) {
    // A block the cut of a file cut short takes in: the data up to the cut,
    // the records past it gone.
    const long at = long(M.BI[k]) * kBlock, n = std::clamp(OldInSize() - at, 0L, kBlock);
    if (n < kBlock) M.Cut = true;
    if (n > 0 && !DosReadBytes(at, n, M.Data.data() + k * size_t(kBlock))) return false;
  }
  return true;
}

// A position of an index, {block number, offset}: the block's place in the
// data; -1 for none or a block outside the index.
long GetFilePos(long p) {
  KvByteReader in = data();
  in.seek(size_t(p));
  const int block = in.le16(), offset = in.le16();
  if (!block && !offset) return -1;
  long file = long(block) * kBlock + offset + 6;
  auto it = std::find(M.BI.begin(), M.BI.end(), int(file / kBlock));
  if (it == M.BI.end()) return -1;
  return long(it - M.BI.begin()) * kBlock + file % kBlock;
}

// The record at or after p: its start, or -1. A record must end inside the
// data and the input window.
struct Rec {
  long start = -1, end = 0;
  int type = 0;
};

Rec ProcessPtrs(long p) {
  Rec r;
  for (long q = std::max(p, 0L); q < long(M.Data.size()); q++) {
    if (M.Data[size_t(q)] != 0xF5) continue;
    // A length the data cuts short reads as 0, which makes the record an error.
    long len = data().le16AtOr(size_t(q + 2), 0);
    r.start = q;
    r.type = d(q + 1);
    r.end = q + len + 3;
    if (len <= 0 || len > kMaxRecord || r.end > long(M.Data.size())) {
      if (!M.Cut) ReportError(VD_ERR_READ);  // past a cut: no record, the data ends
      r.start = -1;
    }
    return r;
  }
  return r;
}

// The first record of a type from the data's start (an end of stream ends the
// search for an index).
Rec SearchFor(int type) {
  for (Rec r = ProcessPtrs(0); r.start >= 0 && !ErrType; r = ProcessPtrs(r.end)) {
    if (r.type == type) return r;
    if (r.type == 0xFF) break;
  }
  return Rec{};
}

// ---- Lines ----

void KillFonts() {
  PutBold(0);
  PutUnderScore(0);
  PutScript(0);
  M.SpecialMark = false;
}

void GetHardCr() {
  PutHardCr();
  KillIndents();
  if (S.Alignment) CancelAlignment();
}

// Format entry n of the format table.
void ProcessFormat(int n) {
  if (M.FmtRec < 0) return;
  long e = M.FmtRec + 160;
  for (int k = 1; k < n && d(e) >= 0; k++) e += 2 * d(e) + 2;
  int c = d(e);
  if (c < 0) return;
  long end = e + 2 * c + 2;
  auto f = [e](int i) { return std::max(d(e + i), 0); };
  S.TopMargin = f(2) * 180;
  vdrl::PutIControl(TMARGIN, S.TopMargin);
  S.LPI = std::max(f(6), 6);
  vdrl::PutIControl(NORMLSPC, 1440 / S.LPI);
  S.Pitch = f(8) / 8 * 10;
  vdrl::PutIControl(FONTSIZE, S.Pitch);
  S.PageLength = f(10) / 8 * 1440;
  vdrl::PutIControl(PAGEHIGH, S.PageLength);
  S.BotMargin = S.PageLength - f(4) * 180;
  vdrl::PutIControl(BMARGIN, S.BotMargin);
  S.PageWidth = f(12) * 180;
  vdrl::PutIControl(PAGEWIDE, S.PageWidth);
  InitializeTabs();
  int lm = S.LtMargin, rm = S.RtMargin;
  std::vector<std::pair<int, int>> stops;
  for (long i = e + 14; i + 1 < end; i += 2) {
    int kind = d(i), col = std::max(d(i + 1), 0);
    if (kind == 'L') lm = col;
    else if (kind == 'R') rm = col;
    else if (kind == 'T' || kind == 'N') stops.push_back({kind, col});
  }
  for (auto [kind, col] : stops) {
    int c2 = col - lm + 1;
    if (c2 >= 1 && c2 < kOldColTabs) S.TabArray[c2] = {0, 1, kind == 'N' ? TABDECIM : TABLEFT, 0};
  }
  vdrl::PutIControl(LMARGIN, lm * 144);
  vdrl::PutIControl(RMARGIN, rm * 144);
  S.LtMargin = lm;
  S.RtMargin = S.LastColumn = std::clamp(rm, 1, 255);
  SetTabs();
}

void ProcessLnBits(long r) {
  int b6 = std::max(d(r + 6), 0), b7 = std::max(d(r + 7), 0), b10 = std::max(d(r + 10), 0);
  int align = 0;
  if (b6 & 0x08) align = 1;
  if (b6 & (0x10 | 0x40)) PutHardPage();
  if ((b7 & 0x08) && d(r + 11) > 0) {
    S.LPI = d(r + 11);
    vdrl::PutIControl(NORMLSPC, 1440 / S.LPI);
  }
  if (b7 & 0x10) {
    S.Pitch = std::max(d(r + 12), 0) / 8 * 10;
    vdrl::PutIControl(FONTSIZE, S.Pitch);
  }
  if (b10 & 0x04) align = 2;
  if (b10 & 0x08) align = 3;
  if (align) {
    S.Alignment = align;
    vdrl::PutBControl(ALIGNTYP, align);
  }
}

// The text of the current line: [LineText, LineEnd).
long LineText = 0, LineEnd = 0;

void FindTabEnd(long p) {
  int stop = FindNextTab();
  S.TabDataWid = S.TabDecimal = 0;
  S.TabEndPtr = -1;
  if (!stop || S.TabArray[stop].kind == TABLEFT) return;
  int count = 0, limit = S.RtMargin - S.LtMargin - S.IPos;
  bool dot = false;
  for (long q = p; q < LineEnd; q++) {
    int b = d(q);
    if (b == 0x9F || b == 0xAF || b == 0x11 || b == 0x1A) break;
    if (b == '.' && !dot) S.TabDecimal = count, dot = true;
    if (++count > limit) return;
  }
  S.TabDataWid = count;
  S.TabEndPtr = p + count;
}

void PutTab(long p) {
  FindTabEnd(p);
  WriteTab();
}

void ProcessLine(long from, long to) {
  for (long p = from; p < to && !ErrType; p++) {
    int b = d(p);
    bool special = M.SpecialMark;
    if (M.Hidden) {
      if (special && b == ')') M.Hidden = false;
      continue;
    }
    switch (b) {
      case '(':
        if (special) M.Hidden = true;
        else WriteNormalChar(b);
        break;
      case 0x00: case 0x04: case 0x16: case 0x9F: case 0xFA: break;
      case 0x11: GetHardCr(); break;
      case 0x1A: PutTab(p + 1); break;
      case 0x1B:
        if (special) {
          WriteNormalChar(8);
          S.IPos = std::max(S.IPos - 2, 0);
        } else {
          WriteNormalChar(b);
        }
        break;
      case '#':
        if (special) vdrl::PutBControl(MERGTYPE, 0);
        else WriteNormalChar(b);
        break;
      case '$': case '*': case 'W':
        if (!special) WriteNormalChar(b);
        break;
      case '-': WriteNormalChar(p + 1 == LineEnd ? 29 : '-'); break;
      case '^': case 0xF9: WriteNormalChar(31); break;
      case 0xC4: WriteNormalChar(d(p + 1) > 126 || (p - 2 >= LineText && d(p - 2) > 126) ? 0xC4 : 29); break;
      case 0xAF: IndentToTab(); IndentOrNot(); break;
      default: WriteNormalChar(b); break;
    }
    CheckTabEnd(p + 1);
  }
}

void readInFootnote(long entry) {
  int n = (std::max(d(entry), 0) & 31) * 32 + (std::max(d(entry + 2), 0) & 31);
  // Stored notes are counted from 1.
  if (n < 1 || size_t(n) >= M.FntFilePtr.size() || !M.FntFile) return;
  long from = M.FntFilePtr[size_t(n) - 1], to = M.FntFilePtr[size_t(n)];
  long len = std::min(to - from, kMaxNoteText);
  std::vector<uint8_t> text(size_t(std::max(len, 0L)));
  if (len > 0 && (fseek(M.FntFile, from, SEEK_SET) != 0 || fread(text.data(), 1, text.size(), M.FntFile) != text.size())) {
    ReportError(VD_ERR_READ);
    return;
  }
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  vdrl::PutIControl(FTNCONT, S.FntNumber);
  PutOutBytes(text.data(), text.size());
  S.FntNumber++;
}

void InitLine() {
  int first = d(LineText);
  int n = 0;
  while (LineText + n < LineEnd && (d(LineText + n) == 0xAF || d(LineText + n) == 0xFA)) n++;
  int indent = n ? n + 1 : 0;
  if (!S.CrFlag && (first == 0x1A || first == ' ' || indent > M.prevIndent)) GetHardCr();
  M.prevIndent = indent;
  if (S.CrFlag) InitPara();
}

void PutLine(long r) {
  long len = data().le16At(size_t(r + 18));
  LineText = r + 20;
  LineEnd = std::min(LineText + len, long(M.Data.size()));
  if (LineEnd <= LineText) return;
  InitLine();
  long p = LineText, a = LineEnd;
  while (p < LineEnd && !ErrType) {
    int attr = d(a), run = d(a + 1);
    if (attr < 0 || run <= 0) {
      ProcessLine(p, LineEnd);  // text the attribute list does not cover
      p = LineEnd;
      break;
    }
    long to = std::min(p + run, LineEnd);
    if (d(p) == 0x9F) {
      readInFootnote(a);
      a += 6;
    } else {
      M.SpecialMark = attr & 0x01;
      if (attr & 0x10) S.UnderLine = 2;
      if (attr & 0x20) S.UnderLine = 1;
      if (attr & 0x30) PutUnderScore(1);
      if (attr > 63) PutBold(1);
      if (attr & 0x04) PutScript(2);
      if (attr & 0x08) PutScript(1);
      ProcessLine(p, to);
      KillFonts();
      a += 2;
    }
    p = to;
  }
  if (!S.CrFlag) {
    int last = d(LineEnd - 1);
    PutSoftCr(last == '-' || last == 0xC4 || last == 0xF9 || last == '^' || last == 0 || last == ' ' ? 0 : 1);
  }
}

void ProcessRecord(long r) {
  if (int fmt = d(r + 4); fmt > 0) ProcessFormat(fmt);
  ProcessLnBits(r);
  int type = d(r + 17);
  if (type == 2) PutLine(r);
  else if (type == 0 && d(r + 18) == 11) GetHardCr();
}

// ---- Streams: headers, footers, footnotes and the body ----

void EndSamFootnote() {
  KillIndents();
  KillFonts();
  if (!S.CrFlag) PutHardCr();
  vdrl::PutBControl(FTNCONT, 0);
  SendOutputTo(0, nullptr);
  if (fflush(M.FntFile) != 0) ReportError(VD_ERR_WRITE);
  M.FntFilePtr.push_back(ftell(M.FntFile));
  S.Footnote = 0;
  RestoreFlags();
}

// Records from p until the end of a stream; true when one ended it.
bool ProcessText(long p) {
  for (Rec r = ProcessPtrs(p); r.start >= 0 && !ErrType; r = ProcessPtrs(r.end)) {
    if (r.type == 0xFF) {
      if (!S.CrFlag) PutHardCr();
      M.Ended = true;
      return true;
    }
    if (r.type == 0xFD || r.type == 0xFE) {
      if (S.Footnote) {
        EndSamFootnote();
      } else if (S.Header || S.Footer) {
        // A header's last line ends its paragraph.
        if (!S.CrFlag) PutHardCr();
        EndHeadFoot();
      }
      if (M.InDocument) continue;
      return true;
    }
    if (r.type == 0x01) ProcessRecord(r.start);
  }
  return false;
}

void PutFootnote() {
  // A note's records go to the footnote file; the reference's number and its
  // FTNCONT are written when the note is inserted.
  SaveFlags();
  S.Footnote = 1;
  if (M.FntFilePtr.empty()) M.FntFilePtr.push_back(0);
  SendOutputTo(1, M.FntFile);
  vdrl::PutBControl(FTNNUMB, 2);
  vdrl::PutBControl(FTNPOSIT, 0);
}

// The nearest of the next header, footer and footnote streams is converted.
bool GetNextProcess() {
  long h = M.NextHead < M.HeadRec.size() ? M.HeadRec[M.NextHead] : -1;
  long f = M.NextFoot < M.FootRec.size() ? M.FootRec[M.NextFoot] : -1;
  long n = M.NextFnt < M.FntRec.size() ? M.FntRec[M.NextFnt] : -1;
  long best = -1;
  for (long v : {h, f, n})
    if (v >= 0 && (best < 0 || v < best)) best = v;
  if (best < 0) return false;
  if (best == h) {
    size_t i = M.NextHead++;
    bool further = M.NextHead < M.HeadRec.size();
    StartHeadFoot(i % 2 ? 3 : further ? 5 : 1);
  } else if (best == f) {
    size_t i = M.NextFoot++;
    bool further = M.NextFoot < M.FootRec.size();
    StartHeadFoot(i % 2 ? 4 : further ? 6 : 2);
  } else {
    M.NextFnt++;
    PutFootnote();
  }
  S.CrFlag = 1;
  ProcessText(best);
  if (S.Footnote) EndSamFootnote();
  if (S.Header || S.Footer) EndHeadFoot();
  return !ErrType;
}

void indexPositions(const Rec& r, std::vector<long>& out) {
  if (r.start < 0) return;
  int count = std::clamp(d(r.start + 4), 0, kMaxHeadFoot);
  static constexpr int kAt[kMaxHeadFoot] = {6, 10, 30, 34};
  for (int k = 0; k < count; k++)
    if (long p = GetFilePos(r.start + kAt[k]); p >= 0) out.push_back(p);
}

bool ProcessIndexes() {
  indexPositions(SearchFor(0x08), M.HeadRec);
  indexPositions(SearchFor(0x09), M.FootRec);
  Rec fn = SearchFor(0x07);
  if (fn.start >= 0) {
    long n = std::min<long>(data().le16At(size_t(fn.start + 2)) / 4, kMaxNotes);
    for (long k = 0; k < n; k++)
      if (long p = GetFilePos(fn.start + 4 + 4 * k); p >= 0) M.FntRec.push_back(p);
  }
  if (!M.FntRec.empty()) {
    M.FntFile = CreateTempFile(M.FntName);
    if (!M.FntFile) {
      ReportError(VD_ERR_OPEN_DST);
      return false;
    }
  }
  if (M.HeadRec.empty() && M.FootRec.empty() && M.FntRec.empty()) return true;
  while (GetNextProcess()) {
  }
  S.FntNumber = 1;
  return !ErrType;
}

}  // namespace

int SamReadInput() {
  M = SamState{};
  NoteFileGuard guard;
  if (!DosStart(4, InitSamna)) return ErrType;
  return DosBounded([] {
    if (!GetBlockIndex()) {
      ReportError(VD_ERR_READ);
      return;
    }
    Rec fmt = SearchFor(0x03);
    if (ErrType) return;
    if (fmt.start >= 0) {
      M.FmtRec = fmt.start;
      M.TextStart = (fmt.end + kBlock - 1) / kBlock * kBlock;
    }
    if (!ProcessIndexes()) return;
    int fnt = S.FntNumber;
    InitEsp();
    S.FntNumber = fnt;
    S.CrFlag = 1;
    M.InDocument = true;
    ProcessText(M.TextStart);
    // A document's text ends with its end record: a file without it is cut,
    // and so is one that ends inside a block it indexes, whose records past
    // the cut (headers, footers, notes) are gone.
    if (!M.Ended && !ErrType) DosReportCut("before the record that ends its text");
    else if (M.Cut && !ErrType) DosReportCut("inside a block of its index");
  });
}
