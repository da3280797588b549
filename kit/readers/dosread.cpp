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

// The stop table of the stops last asked for (each reader passes one string).
const bool* stopTable(const char* stops) {
  static const char* tableOf = nullptr;
  static bool stop[256];
  if (stops != tableOf) {
    for (int b = 0; b < 256; b++) stop[b] = b < 0x20 || b > 0x7F;
    for (const char* c = stops; *c; c++) stop[uint8_t(*c)] = true;
    tableOf = stops;
  }
  return stop;
}

template <bool Blanks>
void putRun(const char* stops) {
  if (Done || ErrType || IRead < 0) return;
  const bool* stop = stopTable(stops);
  long room = std::min(long(ILimit) - IRead - 1, OldInEnd - OldInPos - 1);
  const uint8_t* run = OldInRunStart();
  long n = 0;
  int ipos = vdcol::S.IPos;
  while (n < room) {
    uint8_t c = run[n];
    if (Blanks && c == ' ') {
      if (ipos > vdcol::S.LastIPos) break;
      n++;
      vdcol::S.LastSpace = ++ipos;
      continue;
    }
    if (stop[c]) break;
    n++;
    ipos++;
  }
  if (n <= 0) return;
  PutOutBytes(run, size_t(n));
  OldInSkip(n);
  vdcol::S.IPos = ipos;
}

}  // namespace

void DosPutRun(const char* stops) { putRun<false>(stops); }
void DosPutWords(const char* stops) { putRun<true>(stops); }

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
