// fromex: Exec documents. Printable text with paragraph ends 0D, soft line
// ends 07, leading blanks or FF bytes for indents, and enhanced pairs: a
// character followed by an attribute byte 80 (underline), 81 (bold) or 82
// (both).
#include "fromex.h"

#include <algorithm>
#include <cctype>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

// A command line the file's end cut before its line feed.
bool CommandCut;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }
bool isEnhancement(int b) { return b >= 0x80 && b <= 0x82; }
bool isIndentByte(int b) { return b == ' ' || b == 0xFF; }

int indentRun(long& p) {
  int n = 0;
  while (isIndentByte(at(p))) n++, p++;
  return n;
}

void FigureIndents() {
  DosTwoLineIndents(indentRun, [](int b) { return b == 0x07 || b == 0x0D; }, [](int b) { return b == 0x07; });
}

void openPara() {
  if (!S.CrFlag) return;
  FigureIndents();
  InitPara();
}

void ProcessEnhanced() {
  openPara();
  while (isEnhancement(at(here() + 1)) && at(here()) >= 0x20 && at(here()) < 0x80) {
    int c = OldInNext(), e = OldInNext();
    PutUnderScore(e != 0x81 ? 1 : 0);
    PutBold(e != 0x80 ? 1 : 0);
    WriteNormalChar(c);
  }
  PutUnderScore(0);
  PutBold(0);
}

void ProcessCode(int b) {
  switch (b) {
    case 0x07: {
      PutSoftCr(1);
      long p = here();
      if (at(p) == 0x0A) p++;
      indentRun(p);
      DosSeek(p);
      break;
    }
    case 0x09: WriteTab(); break;
    case 0x0D:
      if (S.CrFlag) InitPara();
      PutHardCr();
      KillIndents();
      if (at(here()) == 0x0A) OldInNext();
      if (S.Footnote) EndFootnote();
      break;
    case 0x18: PutScript(S.SuperScript ? 0 : 1); break;
    case 0x19: PutScript(S.SubScript ? 0 : 2); break;
    case 0xAF: {
      int a = toupper(std::max(at(here()), 0)), c = toupper(std::max(at(here() + 1), 0));
      if (a == 'F' && c == 'N' && !S.Footnote) DosStartNote(0);
      long p = here();
      while (at(p) >= 0 && at(p) != 0x0A) p++;
      if (at(p) < 0) CommandCut = true;
      DosSeek(std::min(p + 1, OldInSize()));
      break;
    }
    case 0xFF:
      if (S.CrFlag) {
        DosSeek(here() - 1);
        openPara();
      } else {
        WriteNormalChar(31);
      }
      break;
    default: break;
  }
}

void ProcessText() {
  openPara();
  while (!ErrType) {
    int b = at(here());
    if (b < 0x20 || b > 0x7F || isEnhancement(at(here() + 1))) return;
    WriteNormalChar(OldInNext());
  }
}

void step() {
  int b = at(here());
  if (isEnhancement(at(here() + 1)) && b >= 0x20 && b < 0x80) return ProcessEnhanced();
  if (b >= 0x80 || b < 0x20) return ProcessCode(OldInNext());
  ProcessText();
}

// A first byte other than 0D needs a 07 or 0D within the first 5120 bytes.
bool InitExec() {
  if (at(0) == 0x0D) return true;
  long n = std::min(OldInSize(), 5120L);
  for (long p = 0; p < n; p++)
    if (at(p) == 0x07 || at(p) == 0x0D) return true;
  return false;
}

}  // namespace

int ExReadInput() {
  CommandCut = false;
  if (!DosStart(12, InitExec)) return ErrType;
  DosFiveTabs();
  DosRead(step);
  // A note runs to its paragraph end: one open at the file's end was cut.
  if (CommandCut && !ErrType)
    DosReportCut("inside a command");
  else
    DosCheckOpenNote(false);
  if (S.Footnote) EndFootnote();
  return ErrType;
}
