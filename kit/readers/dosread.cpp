// The DOS readers' common start and paragraph loop.
#include "dosread.h"

#include <algorithm>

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

int DosByteAt(long offset) {
  if (offset < 0 || offset >= OldInSize()) return -1;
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
  OldInSeek(offset);
  return true;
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
