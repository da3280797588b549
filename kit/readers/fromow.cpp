// fromow: OfficeWriter documents. A 512-byte block of settings, a header area
// at 512 and a footer area at 1024 (each opened by a format line), the body
// from 1536, and the notes in an area at the end of the file. The text is
// printable ASCII between single-byte codes: control bytes and bytes with the
// high bit set (attributes, tabs, format lines, columns, page ends, notes).
#include "fromow.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr long kHeaderArea = 512, kFooterArea = 1024, kBodyStart = 1536;
// A note is read from one 512-byte block: a longer note is cut there.
constexpr long kNoteWindow = 512;

struct OwState {
  long FntPos = -1;  // where the next note's text begins; 0 none, -1 not yet looked for
  bool EndNote = false;
  int Pitch = 0, DefaultPitch = 100;
  long NoteEnd = 0;  // while a note is read: where its window ends
  long SavePos = 0;  // while a note is read: where the body goes on
};

OwState O;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }

bool textByte(int b) { return b >= 0x20 && b <= 0x7E; }

void endColumns() {
  if (S.InColumn) EndColumnLayout();
}

// A format line after its B3: spacing, layout and the ruler.
void GetFormatLine() {
  int sp = OldInNext();
  int twips = sp >= '1' && sp <= '9' ? (sp - '0') * 240 : sp == 'H' ? 120 : sp == 'Q' ? 60 : sp == 'W' ? 360 : 0;
  if (twips) {
    S.LineSpacing = twips;
    vdrl::PutIControl(NORMLSPC, twips);
  }
  int layout = OldInNext();
  bool columns = layout == 'N' || layout == 'P';
  InitializeTabs();
  int count = 1;
  VdOldColumn cols[kOldColColumns + 1] = {};
  cols[1] = {1, 0};
  bool open = true;
  int col = 1;
  for (int b; (b = OldInLook()) >= 0 && !ErrType; col++) {
    OldInNext();
    if (b == 0x11) {
      S.RtMargin = S.LastColumn = std::clamp(col + S.LtMargin + 1, 1, 255);
      break;
    }
    if (b == 0x10 && col + 1 < kOldColTabs) S.TabArray[col + 1] = {0, 1, TABLEFT, 0};
    if (b == '[' && !open && count < kOldColColumns) {
      cols[++count] = {col, 0};
      open = true;
    }
    if (b == ']' && open) {
      cols[count].width = std::max(col - cols[count].start, 1);
      open = false;
    }
    if (col >= 255) break;
  }
  SetTabs();
  vdrl::PutIControl(RMARGIN, S.RtMargin * 144);
  if (!columns) return;
  // An unfinished last column closes at the ruler's end; one that never began
  // is dropped.
  if (open) cols[count].width = std::max(col - cols[count].start, 1);
  if (count < 1 || cols[count].width <= 0) count--;
  if (count < 1) return;
  vdrl::PutBControl(COLCLR, 0);
  for (int i = 1; i <= count; i++) {
    vdrl::PutBControl(COLDEF, i);
    vdrl::PutIControl(COLPOSIT, cols[i].start);
    vdrl::PutIControl(COLWIDTH, cols[i].width);
    S.ColArray[i] = cols[i];
  }
  vdrl::PutBControl(COLDEF, 0);
  S.ColArrCount = count;
  BeginColumnLayout();
}

void openPara() {
  if (S.CrFlag) InitPara();
}

// The line just written becomes centred: an ALIGNTYP 2 record goes before its
// paragraph's start record (or after the last paragraph end) in the output
// still held.
void PutCenter() {
  for (long i = OWrite - 1; i >= 0; i--) {
    bool start = i + 2 < OWrite && OutBuf[i] == 0x00 && OutBuf[i + 1] == PARSTART && OutBuf[i + 2] == 0x01;
    bool end = OutBuf[i] == VIF_PARAEND;
    if (!start && !end) continue;
    if (OWrite + 4 >= kVdBufSize) return;
    long at = end ? i + 1 : i;
    memmove(OutBuf + at + 4, OutBuf + at, size_t(OWrite - at));
    const uint8_t rec[4] = {0x00, ALIGNTYP, 0x01, 0x02};
    memcpy(OutBuf + at, rec, 4);
    OWrite += 4;
    vdrl::PutBControl(ALIGNTYP, 0);
    S.Alignment = 0;
    PutHardCr();
    KillIndents();
    return;
  }
}

// The text after a decimal tab up to the next code: its width and its first
// period.
void FindTabEnd() {
  S.TabDataWid = S.TabDecimal = 0;
  S.TabEndPtr = -1;
  int count = 0, limit = S.RtMargin - S.IPos;
  bool dot = false;
  for (long p = here(); count <= limit; p++) {
    int b = at(p);
    if (!textByte(b)) {
      S.TabDataWid = count;
      S.TabEndPtr = p;
      return;
    }
    if (b == '.' && !dot) S.TabDecimal = count, dot = true;
    count++;
  }
}

void decimalTab() {
  FindTabEnd();
  int stop = FindNextTab();
  if (!stop) return WriteTab();
  int kind = S.TabArray[stop].kind;
  S.TabArray[stop].kind = TABDECIM;
  WriteTab();
  S.TabArray[stop].kind = kind;
}

// 1F codes: the left indent moves a stop for each; a blank within the next
// five characters makes the distance to it the hanging indent.
void OutlineIndent() {
  do {
    IndentToTab();
    if (at(here()) == ' ' && at(here() + 1) == 0x1F) OldInNext();
  } while (at(here()) == 0x1F && OldInNext() >= 0);
  for (int i = 0; i < 5; i++) {
    if (at(here() + i) == ' ') {
      S.Hindent = i + 1;
      break;
    }
  }
  IndentOrNot();
}

void PutPitch(int pitch) {
  O.Pitch = O.Pitch == pitch ? O.DefaultPitch : pitch;
  vdrl::PutIControl(FONTSIZE, O.Pitch);
}

void toggleUnder(int kind) {
  S.UnderLine = kind;
  PutUnderScore(S.UnderScore ? 0 : 1);
}

void nextColumn() {
  if (!S.InColumn) return;
  if (!S.CrFlag) PutHardCr();
  if (S.ColArrPtr >= S.ColArrCount) BeginColumnLayout();
  else GetNextColumn();
}

void EndOwFootnote();

void ProcessCode(int b) {
  if ((b == 0x01 || b == 0x10 || b == 0x1E || b == 0xF0) && S.CrFlag) openPara();
  switch (b) {
    case 0x01: WriteNormalChar(std::max(OldInNext(), 0)); break;
    case 0x04: PutCenter(); break;
    case 0x0D: case 0x11: PutHardCr(); KillIndents(); break;
    case 0x10: S.TabDataWid = S.TabDecimal = 0; WriteTab(); break;
    case 0x13: PutBold(S.Bold ? 0 : 1); break;
    case 0x18: PutScript(S.SubScript ? 0 : 1); break;
    case 0x19: PutScript(S.SuperScript ? 0 : 2); break;
    case 0x1A: IndentToTab(); IndentOrNot(); break;
    case 0x1B: WriteNormalChar(8); S.IPos = std::max(S.IPos - 2, 0); break;
    case 0x1E: decimalTab(); break;
    case 0x1F: OutlineIndent(); break;
    case 0x7F: endColumns(); PutSoftPage(); break;
    case 0x9F: vdrl::PutBControl(FONTNAME, (std::max(OldInNext(), int('0')) - '0') & 0xFF); break;
    case 0xA9: WriteNormalChar(29); break;
    case 0xAE: PutPitch(175); break;
    case 0xAF: PutPitch(84); break;
    case 0xB3: endColumns(); GetFormatLine(); break;
    case 0xC1: endColumns(); PutHardPage(); break;
    case 0xCD: toggleUnder(2); break;
    case 0xD0:
      // Inside a note it ends the note (the note area follows a D0).
      if (S.Footnote) return EndOwFootnote();
      endColumns();
      DosEnd = true;
      break;
    case 0xDF: nextColumn(); break;
    case 0xF0: WriteNormalChar(31); break;
    case 0xFE: toggleUnder(1); break;
    default: break;
  }
}

void ProcessText() {
  openPara();
  for (int b; textByte(b = OldInLook()) && !ErrType;) {
    OldInNext();
    if (b == ' ') SpaceOrCr();
    else WriteNormalChar(b);
    CheckTabEnd(here());
  }
}

// The note area: from the last 512-byte block back, the first block holding
// D0; the first B8 after that D0 begins the first note.
long GetFntPos() {
  long size = OldInSize();
  for (long block = (size - 1) / 512 * 512; block >= kBodyStart; block -= 512) {
    long d0 = -1;
    for (long p = block; p < std::min(block + 512, size); p++)
      if (at(p) == 0xD0) {
        d0 = p;
        break;
      }
    if (d0 < 0) continue;
    for (long p = d0 + 1; p < size; p++)
      if (at(p) == 0xB8) return p;
    return 0;
  }
  return 0;
}

void skipDigits() {
  while (at(here()) >= '0' && at(here()) <= '9') OldInNext();
}

void PutFootnote() {
  skipDigits();
  if (O.FntPos < 0) {
    // The note area is the file's last part: a file without it is cut before
    // its notes.
    O.FntPos = GetFntPos();
    if (O.FntPos == 0) ReportCutSource("before its notes");
  }
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  O.SavePos = here();
  vdrl::PutIControl(FTNCONT, 1);
  vdrl::PutBControl(FTNNUMB, 2);
  vdrl::PutBControl(FTNPOSIT, O.EndNote ? 2 : 0);
  S.Footnote = 1;
  SaveFlags();
  // Without a note area the note stays empty.
  long from = O.FntPos > 0 ? O.FntPos + 1 : OldInSize();
  O.NoteEnd = std::min(from + kNoteWindow, OldInSize());
  DosSeek(from);
  skipDigits();
}

void EndOwFootnote() {
  if (!S.CrFlag) PutHardCr();
  EndFootnote();
  if (O.FntPos > 0) O.FntPos = here() < O.NoteEnd && at(here()) == 0xB8 ? here() : 0;
  DosSeek(O.SavePos);
  S.FntNumber++;
}

void step() {
  if (S.Footnote && here() >= O.NoteEnd) return EndOwFootnote();
  int b = OldInLook();
  if (textByte(b)) return ProcessText();
  OldInNext();
  if (b == 0xB8) {
    if (S.Footnote) {
      DosSeek(here() - 1);
      EndOwFootnote();
    } else {
      PutFootnote();
    }
  } else if (b == 0xDE) {
    if (S.Footnote) EndOwFootnote();
    else DosEnd = true;
  } else {
    ProcessCode(b);
  }
}

// Header or footer text up to DE: "#" the page number, "&DA" the date and
// "&TI" the time.
void ReadInitOW(long end) {
  while (!ErrType && here() < end) {
    int b = OldInLook();
    if (b == 0xDE || b < 0) break;
    if (!textByte(b)) {
      OldInNext();
      ProcessCode(b);
      continue;
    }
    openPara();
    OldInNext();
    int c = toupper(std::max(at(here()), 0)), d = toupper(std::max(at(here() + 1), 0));
    if (b == '#') {
      vdrl::PutBControl(MERGTYPE, 0);
    } else if (b == '&' && c == 'D' && d == 'A') {
      vdrl::PutBControl(MERGTYPE, 1);
      DosSeek(here() + 2);
    } else if (b == '&' && c == 'T' && d == 'I') {
      vdrl::PutBControl(MERGTYPE, 2);
      DosSeek(here() + 2);
    } else if (b == ' ') {
      SpaceOrCr();
    } else {
      WriteNormalChar(b);
    }
  }
}

void headFootArea(long area, int kind) {
  if (at(area) != 0xB3) return;
  DosSeek(area + 1);
  GetFormatLine();
  endColumns();
  if (at(here()) == 0xDE) return;
  StartHeadFoot(kind);
  ReadInitOW(area + 512);
  if (!S.CrFlag) PutHardCr();
  EndHeadFoot();
}

bool InitOw() { return at(kHeaderArea) == 0xB3 || at(kFooterArea) == 0xB3; }

}  // namespace

int OwReadInput() {
  O = OwState{};
  if (!DosStart(25, InitOw)) return ErrType;
  O.EndNote = at(487) == 'e';
  // The pitch toggles return to the document's starting pitch.
  O.DefaultPitch = O.Pitch = S.Pitch;
  DosFiveTabs();
  headFootArea(kHeaderArea, 1);
  headFootArea(kFooterArea, 2);
  S.CrFlag = 1;
  if (!DosSeek(std::min(kBodyStart, OldInSize()))) return ErrType;
  // A note that runs to the end of the file ends there, and the body goes on;
  // as a note ends with its own code, the file is cut.
  for (DosRead(step); S.Footnote && !ErrType; DosRead(step)) {
    ReportCutSource("inside a note");
    EndOwFootnote();
  }
  // The body's text ends with its end code (the note area after it).
  DosCheckEndMark();
  endColumns();
  if (!S.CrFlag) PutHardCr();
  return ErrType;
}
