// The DOS readers' common start and paragraph loop.
#include "dosread.h"

#include <algorithm>
#include <cstring>

#include "vdkit.h"

bool DosEnd;

bool DosStart(int progNum, bool (*check)()) {
  vdcol::Reset();
  vdcol::InstallHelpers();
  DosEnd = false;
  Progname = progNum;
  OldInStart(1024);
  vdrl::InitOutBuf(2048);
  if (ErrType) return false;
  if (!check()) {
    ReportError(VD_ERR_TYPE);
    return false;
  }
  OldInSeek(0);
  vdcol::InitControl();
  vdcol::InitEsp();
  return true;
}

int DosRead(void (*para)()) {
  while (!ErrType && !DosEnd && !OldInAtEnd()) {
    long before = OldInTell();
    para();
    // A routine that read nothing steps over one byte, so that reading ends.
    if (OldInTell() == before && !DosEnd) OldInNext();
  }
  return ErrType;
}

void DosReportCut(const char* where) { ReportCutSource(where, vdcol::S.TextChars > 0); }

void DosCheckEndMark() {
  if (!DosEnd && !ErrType) DosReportCut("before the mark that ends its text");
}

void DosCheckOpenNote(bool headers) {
  using vdcol::S;
  if (DosEnd || ErrType) return;
  if (S.Footnote) DosReportCut("inside a note");
  else if (headers && (S.Header || S.Footer)) DosReportCut("inside a header or footer");
}

int DosByteAtSlow(long offset) {
  if (offset < 0 || offset >= OldInSize()) return -1;
  if (long idx = OldInIndexOf(offset, ILast + 1); idx >= 0) return InBuf[idx];
  long at = OldInTell();
  if (offset == at) return OldInPeek();
  OldInSeek(offset);
  int c = OldInNext();
  OldInSeek(at);
  return c;
}

std::vector<uint8_t> DosBytesAt(long offset, long n) {
  std::vector<uint8_t> out;
  n = std::min(n, OldInSize() - offset);
  for (long k = 0; offset >= 0 && k < n; k++) {
    int c = DosByteAt(offset + k);
    if (c < 0) break;
    out.push_back(uint8_t(c));
  }
  return out;
}

bool DosSeek(long offset) {
  if (offset < 0 || offset > OldInSize()) {
    ReportError(VD_ERR_READ);
    return false;
  }
  if (long idx = OldInIndexOf(offset, ILimit); idx >= 0 && offset < OldInSize()) {
    OldInSkip(idx - IRead);
    return true;
  }
  OldInSeek(offset);
  return true;
}

bool DosReadBytes(long offset, long n, uint8_t* out) {
  if (offset < 0 || n < 0 || offset + n > OldInSize() || !DosSeek(offset)) {
    ReportError(VD_ERR_READ);
    return false;
  }
  for (long k = 0; k < n && !ErrType;) {
    if (long avail = std::min(OldInAvail(), n - k); avail > 0) {
      memcpy(out + k, OldInRunStart(), size_t(avail));
      OldInSkip(avail);
      k += avail;
      continue;
    }
    int c = OldInNext();
    if (c < 0) {
      ReportError(VD_ERR_READ);
      return false;
    }
    out[k++] = uint8_t(c);
  }
  return !ErrType;
}

void DosStartNote(int posit) {
  using namespace vdcol;
  SaveFlags();
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  vdrl::PutIControl(FTNCONT, S.FntNumber);
  vdrl::PutBControl(FTNNUMB, 2);
  vdrl::PutBControl(FTNPOSIT, posit);
  S.FntNumber++;
  S.Footnote = 1;
}

void DosHardCr() {
  using namespace vdcol;
  PutHardCr();
  KillIndents();
  if (S.Alignment != 0 && S.Alignment != 3) CancelAlignment();
}

void DosFiveTabs() {
  using namespace vdcol;
  for (int c = 1; c < kOldColTabs; c++) S.TabArray[c] = {0, c >= 6 && c <= 251 && c % 5 == 1, TABLEFT, 0};
  SetTabs();
}

int DosBlanks(long& p) {
  int n = 0;
  while (DosByteAt(p) == ' ') n++, p++;
  return n;
}

bool DosCrBeforeLf(long n) {
  n = std::min(OldInSize(), n);
  for (long p = 0; p < n; p++) {
    if (DosByteAt(p) == 0x0D) return true;
    if (DosByteAt(p + 1) == 0x0A) return false;
  }
  return false;
}

namespace {

// What a byte is to a run: text it takes, a blank (which a word run takes, or
// ends its line at), or a stop that ends it.
enum : uint8_t { kText, kBlank, kStop };

// The kinds of the bytes for the stops last asked for: the bytes below 20 and
// from 80 on (but the soft byte a run takes in) and those of the string the
// reader passes stop a run; a word run's blank is always a blank. The word runs
// and the plain runs keep a table each, as a reader mostly asks each for one
// string of its own.
struct Stops {
  uint8_t kind[256];
};

template <bool Words, int Soft>
const Stops& stopsOf(const char* stops) {
  static const char* tableOf = nullptr;
  static Stops t;
  if (stops != tableOf) {
    for (int b = 0; b < 256; b++) t.kind[b] = (b < 0x20 || b > 0x7F) && b != Soft ? kStop : kText;
    for (const char* c = stops; *c; c++) t.kind[uint8_t(*c)] = kStop;
    if (Words) t.kind[uint8_t(' ')] = kBlank;
    tableOf = stops;
  }
  return t;
}

// Soft: a byte from 80 on that the run takes in too (-1 none), written as
// `as` in its place.
template <int Soft = -1>
long putRun(const char* stops, uint8_t as = 0) {
  if (Done || ErrType || IRead < 0) return 0;
  const uint8_t* kind = stopsOf<false, Soft>(stops).kind;
  long room = std::min(long(ILimit) - IRead - 1, OldInEnd - OldInPos - 1);
  const uint8_t* run = OldInRunStart();
  long n = 0;
  while (n < room && kind[run[n]] == kText) n++;
  if (n <= 0) return 0;
  if constexpr (Soft >= 0) {
    // The run goes into the output buffer with each soft byte replaced.
    if (uint8_t* out = VdOutRoom(size_t(n))) {
      for (long k = 0; k < n; k++) out[k] = run[k] == Soft ? as : run[k];
    } else {
      for (long k = 0; k < n; k++) PutOut(run[k] == Soft ? as : run[k]);
    }
  } else {
    PutOutBytes(run, size_t(n));
  }
  OldInSkip(n);
  vdcol::S.IPos += int(n);
  vdcol::S.TextChars += n;
  return n;
}

// One line's part of a word run: from the read position up to the first stop,
// the first blank that would end the line, or the end of what the buffer holds.
// The column and the line's last blank move on; true when a blank that ends the
// line is next.
bool putLine(const Stops& st, long room) {
  const uint8_t* run = OldInRunStart();
  const int ipos = vdcol::S.IPos;
  // Blanks up to the line's last position are taken; past it, the first one
  // ends the line.
  const long last = std::clamp(long(vdcol::S.LastIPos) - ipos + 1, 0L, room);
  long n = 0;
  while (n < last && st.kind[run[n]] != kStop) n++;
  bool lineEnd = false;
  if (n == last) {
    while (n < room && st.kind[run[n]] == kText) n++;
    lineEnd = n < room && st.kind[run[n]] == kBlank;
  }
  if (n <= 0) return lineEnd;
  PutOutBytes(run, size_t(n));
  OldInSkip(n);
  vdcol::S.IPos = ipos + int(n);
  vdcol::S.TextChars += n;
  if (const void* blank = memrchr(run, ' ', size_t(n)))
    vdcol::S.LastSpace = ipos + int(static_cast<const uint8_t*>(blank) - run) + 1;
  return lineEnd;
}

}  // namespace

void DosPutRun(const char* stops) { putRun(stops); }

void DosPutWords(const char* stops) {
  const Stops& st = stopsOf<true, -1>(stops);
  // A blank that ends a line takes the soft return SpaceOrCr writes, and the
  // run goes on on the next line.
  while (!Done && !ErrType && IRead >= 0) {
    const long room = std::min(long(ILimit) - IRead - 1, OldInEnd - OldInPos - 1);
    if (room <= 0 || st.kind[OldInRunStart()[0]] == kStop) return;
    if (!putLine(st, room)) return;
    OldInSkip(1);
    vdcol::SpaceOrCr();
  }
}
long DosPutSoftBlankRun(const char* stops, uint8_t as) { return putRun<0xA0>(stops, as); }

void DosTwoLineIndents(int (*count)(long& p), bool (*lineEnd)(int), bool (*continues)(int)) {
  using namespace vdcol;
  long p = OldInTell();
  int n = count(p);
  DosSeek(p);
  S.Pindent = n ? n + 1 : 0;
  long q = p;
  while (DosByteAt(q) >= 0 && !lineEnd(DosByteAt(q))) q++;
  if (!continues(DosByteAt(q))) return;
  q++;
  if (DosByteAt(q) == 0x0A) q++;
  int l = count(q);
  S.Lindent = l ? l + 1 : 0;
  if (S.Pindent || S.Lindent) SetSpaceIndents();
}
