// fromws2: WordStar 2000 documents. Text with line feeds as paragraph ends;
// every format code is 7F, a code byte, its data and a closing 7F (code 02
// closes with 02 7F); some codes open a block that runs to the next code of
// the same byte.
#include "fromws2.h"

#include <algorithm>
#include <string>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

// One 7F byte both opens and closes a code. kDataMax limits only the bytes kept in Code::data;
// readCode still scans past it to the closing byte.
constexpr int kCode = 0x7F, kNameMax = 79, kDataMax = 1024;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }

bool isBlock(int c) { return c == 0x46 || (c >= 0x6B && c <= 0x72); }

// A code at p (its 7F): the code byte, its data (from the code byte on, at
// most kDataMax bytes kept) and the offset after its closing 7F; false when it
// does not close inside the file.
struct Code {
  int code;
  std::string data;  // data[0] is the code byte
  long end;
  // Gives -1 past the kept data, so callers detect a code that is too short by testing for a
  // negative value.
  int byte(size_t k) const { return k < data.size() ? uint8_t(data[k]) : -1; }
  // Takes the first run of digits after the code byte and ignores the rest; no digits give 0. The
  // cap at 100000 keeps the next multiplication by ten within an int.
  int number() const {
    int n = 0;
    bool any = false;
    for (size_t k = 1; k < data.size(); k++)
      if (isdigit(uint8_t(data[k]))) n = std::min(n * 10 + (data[k] - '0'), 100000), any = true;
      else if (any) break;
    return n;
  }
};

// Reads ahead without moving the read position. c.end is set only on success, so it must not be
// used after false.
bool readCode(long p, Code& c) {
  c.code = at(p + 1);
  if (c.code < 0) return false;
  c.data.clear();
  for (long q = p + 1;; q++) {
    int b = at(q);
    if (b < 0) return false;
    // The code byte itself never closes the code, hence q > p + 1. A 7F inside the data of code 02
    // is kept as data unless an 02 stands right before it.
    if (q > p + 1 && b == kCode && (c.code != 0x02 || at(q - 1) == 0x02)) {
      c.end = q + 1;
      return true;
    }
    if (c.data.size() < size_t(kDataMax)) c.data += char(b);
  }
}

// The offset after a block opened by code c: past the next code of the same
// byte.
long blockEnd(long from, int code) {
  // The search goes byte by byte, so codes of other kinds inside the block are passed over without
  // effect. With no partner, the block runs to the end of the file.
  for (long q = from; at(q) >= 0; q++) {
    Code c;
    if (at(q) == kCode && at(q + 1) == code && readCode(q, c)) return c.end;
  }
  return OldInSize();
}

// Characters of a name up to the code letter, at most kNameMax.
std::string nameIn(const Code& c, size_t from, int stop) {
  std::string out;
  for (size_t k = from; k < c.data.size() && int(out.size()) < kNameMax; k++) {
    int b = uint8_t(c.data[k]);
    if (b == stop || b == kCode) break;
    out += char(b == 0xFF ? ' ' : b);
  }
  return out;
}

// Bytes 65 and 66 hold the margins, followed by pairs of kind and column up to an FF. The left
// margin is stored less one and stops become relative to it: 11 and 75 give margins 10 and 75 and
// a LastColumn of 65, and a stop at 21 lands in column 11.
void SetWs2Tabs(const Code& c) {
  int l = c.byte(65), r = c.byte(66);
  if (l < 0 || r < 0) return;
  if (l > 0) l--;
  S.LtMargin = l;
  S.RtMargin = std::max(r, 1);
  vdrl::PutIControl(LMARGIN, l * 144);
  vdrl::PutIControl(RMARGIN, S.RtMargin * 144);
  S.LastColumn = std::max(S.RtMargin - S.LtMargin, 1);
  InitializeTabs();
  for (size_t k = 67; k + 1 < c.data.size() && c.byte(k) != 0xFF; k += 2) {
    int col = c.byte(k + 1) - l;
    if (col > 1 && col < kOldColTabs) S.TabArray[col] = {0, 1, c.byte(k) == 1 ? int(TABLEFT) : int(TABDECIM), 0};
  }
  SetTabs();
}

// Looks strictly beyond col and returns 0 for no stop, which is why column 0 can't be a result.
int stopAfter(int col) {
  for (int c = col + 1; c < kOldColTabs && c <= S.LastColumn; c++)
    if (S.TabArray[c].set) return c;
  return 0;
}

void indent(bool both) {
  int stop = stopAfter(S.Lindent);
  S.Lindent = stop ? stop : S.Lindent + 5;
  int column = S.IPos;
  if (both) {
    int from = S.RtMargin - S.Rindent, right = 0;
    for (int c = std::min(from, kOldColTabs - 1); c > 1; c--)
      if (S.TabArray[c].set) {
        right = S.RtMargin - c;
        break;
      }
    // RtMargin - from is the current right indent, so without a stop it grows by five columns, as
    // the left one does.
    S.Rindent = right ? right : S.RtMargin - from + 5;
  }
  IndentOrNot();
  // IndentOrNot may set IPos back; the larger value is kept so that an indent in mid-line does not
  // lose the column already reached.
  if (column > S.IPos) S.IPos = column;
}

void lessIndent() {
  int stop = 0;
  for (int c = std::min(S.Lindent - 1, kOldColTabs - 1); c > 0; c--)
    if (S.TabArray[c].set) {
      stop = c;
      break;
    }
  // Without an earlier stop the indent shrinks by five, and anything below 2 becomes none: 6 goes
  // to 1 and then to 0.
  S.Lindent = stop ? stop : S.Lindent - 5;
  if (S.Lindent < 2) S.Lindent = 0;
  IndentOrNot();
}

// Odd kinds are headers, even ones footers. The same code opens and closes: a header code ends an
// open header, but does nothing while a footer is open, and the reverse.
void headFoot(int kind) {
  if ((kind & 1) ? S.Header : S.Footer) EndHeadFoot();
  else if (!S.Header && !S.Footer) StartHeadFoot(kind);
}

void action(const Code& c, long after) {
  switch (c.code) {
    case 0x01: DosEnd = true; break;
    case 0x03: case 0x58: PutSoftCr(0); break;
    case 0x04: PutItalic(!S.Italic); break;
    case 0x05: case 0x07: PutBold(!S.Bold); break;
    case 0x06: PutUnderScore(!S.UnderScore); break;
    case 0x08: PutScript(S.SubScript ? 0 : 2); break;
    case 0x09: PutScript(S.SuperScript ? 0 : 1); break;
    case 0x0A: PutStrike(!S.StrikeOut); break;
    case 0x10: WriteNormalChar(31); break;
    case 0x13:
      S.Alignment = 2;
      vdrl::PutBControl(ALIGNTYP, 2);
      break;
    case 0x14: indent(false); break;
    case 0x15: indent(true); break;
    case 0x16: lessIndent(); break;
    case 0x17: KillIndents(); break;
    case 0x1A:
      if (S.Footnote) EndFootnote();
      else DosStartNote(0);
      break;
    case 0x1C: {
      // After blanks and a word, the font's number.
      size_t k = 1;
      while (k < c.data.size() && c.data[k] == ' ') k++;
      while (k < c.data.size() && c.data[k] != ' ' && !isdigit(uint8_t(c.data[k]))) k++;
      int n = 0;
      while (k < c.data.size() && !isdigit(uint8_t(c.data[k]))) k++;
      while (k < c.data.size() && isdigit(uint8_t(c.data[k]))) n = std::min(n * 10 + (c.data[k++] - '0'), 255);
      vdrl::PutBControl(FONTNAME, n);
      break;
    }
    case 0x1E: case 0x1F: WriteNormalChar(29); break;
    case 0x40: headFoot(3); break;
    case 0x41: headFoot(5); break;
    case 0x42: headFoot(1); break;
    case 0x43: headFoot(4); break;
    case 0x44: headFoot(6); break;
    case 0x45: headFoot(2); break;
    case 0x47: PutHardPage(); break;
    case 0x48: PutSoftPage(); break;
    case 0x4A: S.PageNumb = c.number(); break;
    case 0x4B: {
      std::string names = nameIn(c, 1, 'K');
      for (size_t k = 0; k <= names.size();) {
        // A missing comma makes e the length of the list, so k passes it and the loop ends. Empty
        // names are skipped: "A,,B" gives A and B.
        size_t e = std::min(names.find(',', k), names.size());
        std::string name = names.substr(k, e - k);
        if (!name.empty()) vdrl::PutSControl(DATABASE, name.c_str());
        k = e + 1;
      }
      break;
    }
    case 0x4C: case 0x51: {
      std::string name = nameIn(c, 1, c.code == 0x4C ? 'L' : 'Q');
      if (!name.empty()) vdrl::PutSControl(FILENAME, name.c_str());
      break;
    }
    case 0x59: PutHardCr(); break;
    case 0x5B: SetWs2Tabs(c); break;
    case 0x5E:
      S.TopMargin = c.number() * 240;
      vdrl::PutIControl(TMARGIN, S.TopMargin);
      break;
    case 0x5F:
      // The bottom margin is kept as a distance from the top of the page, so it depends on the
      // PageLength in force: 15840 with 6 lines gives 15840 - 1440 = 14400.
      S.BotMargin = S.PageLength - c.number() * 240;
      vdrl::PutIControl(BMARGIN, S.BotMargin);
      break;
    case 0x62: {
      // The last "b" is looked for because data[0] is itself a "b"; b > 0 rules that one out. Data
      // "b1b" finds index 2 with "1" before it and turns justification on.
      size_t b = c.data.rfind('b');
      bool justify = b != std::string::npos && b > 0 && c.data[b - 1] == '1';
      vdrl::PutBControl(ALIGNTYP, justify ? 3 : 0);
      break;
    }
    default: break;
  }
  // The position moves only here, past the code or its whole block, so each pass of Get127Code's
  // loop advances.
  DosSeek(isBlock(c.code) ? blockEnd(after, c.code) : after);
}

void Get127Code() {
  while (!ErrType && !DosEnd && at(here()) == kCode) {
    Code c;
    if (!readCode(here(), c)) {
      // A code that does not close before the file ends: the file is cut there.
      ReportCutSource("inside a format code");
      DosEnd = true;
      return;
    }
    action(c, c.end);
    CheckTabEnd(here());
  }
}

// The tab field after a tab to a stop that is not a left one.
void FindTabEnd() {
  // Measures the field by looking ahead; the read position stays. For "12.50" and a tab,
  // TabDecimal is 2, TabDataWid 5 and TabEndPtr the offset of that tab. If no end is found within
  // the room left on the line, width 0 and end -1 remain.
  int stop = FindNextTab();
  S.TabDataWid = S.TabDecimal = 0;
  S.TabEndPtr = -1;
  if (!stop || S.TabArray[stop].kind == TABLEFT) return;
  int count = 0, limit = S.RtMargin - S.IPos;
  bool dot = false;
  for (long p = here(); at(p) >= 0 && count <= limit;) {
    int b = at(p);
    if (b == 0x09 || b == 0x0A) {
      S.TabDataWid = count;
      S.TabEndPtr = p;
      return;
    }
    if (b == kCode) {
      Code c;
      if (!readCode(p, c)) break;
      int k = c.code;
      if (k == 0x03 || k == 0x14 || k == 0x15 || k == 0x47 || k == 0x48) {
        S.TabDataWid = count;
        S.TabEndPtr = p;
        return;
      }
      // Codes and the contents of blocks take up no columns, so count stays as it is.
      p = isBlock(k) ? blockEnd(c.end, k) : c.end;
      continue;
    }
    if (b == '.' && !dot) {
      S.TabDecimal = count;
      dot = true;
    }
    if (b != 0x0D) count++;
    p++;
  }
  S.TabDataWid = 0;
  S.TabEndPtr = -1;
}

void PutTab() {
  FindTabEnd();
  WriteTab();
}

void GetAmpersand() {
  if ((S.Header || S.Footer) && OldInLook() == '%') {
    OldInNext();
    vdrl::PutBControl(MERGTYPE, 0);
    // Stops before a line feed, leaving it for ProcessPara to end the paragraph when the closing
    // "&" is absent.
    for (int b; (b = OldInLook()) >= 0 && b != '&' && b != 0x0A;) OldInNext();
    if (OldInLook() == '&') OldInNext();
    return;
  }
  WriteNormalChar('&');
}

void ProcessPara() {
  if (OldInAtEnd()) return;
  // A paragraph can take several calls, since each format code interrupts it; CrFlag keeps
  // InitPara from running again in the middle.
  if (S.CrFlag) InitPara();
  for (int b; !ErrType && (b = OldInLook()) >= 0;) {
    // The 7F is left unread for Get127Code, which runs first on the next round.
    if (b == kCode) return;
    OldInNext();
    switch (b) {
      case 0x0A:
        PutHardCr();
        // Centring, set by code 13, lasts for one paragraph.
        if (S.Alignment == 2) CancelAlignment();
        return;
      case 0x08: WriteNormalChar(8); break;
      case 0x09: PutTab(); break;
      case '&': GetAmpersand(); break;
      case 0x0D: break;
      default:
        WriteNormalChar(b);
        // Inside a tab field bytes go singly, so that CheckTabEnd sees each position. The run
        // stops at "&" and 7F, which need handling of their own.
        if (!S.TabType) DosPutRun("&\x7F");
        break;
    }
    CheckTabEnd(here());
  }
}

bool InitWs2000() {
  static constexpr int kSign[] = {0x7F, 0x20, 'W', 'S', '2'};
  for (int i = 0; i < 5; i++)
    if (at(i) != kSign[i]) return false;
  return true;
}

}  // namespace

int Ws2ReadInput() {
  if (!DosStart(11, InitWs2000)) return ErrType;
  S.StrikeChar = '-';
  for (int c = 8; c <= 248; c += 8) S.TabArray[c] = {0, 1, TABLEFT, 0};
  DosRead([] {
    Get127Code();
    // A code may have ended the document or failed, and then no text may follow.
    if (!ErrType && !DosEnd) ProcessPara();
  });
  // Whatever the text left open is closed here, before the end mark is checked.
  if (S.Footnote) EndFootnote();
  if (S.Header || S.Footer) EndHeadFoot();
  if (S.TabType) EndTab();
  // Every document ends with its end code (01): a file without it is cut.
  DosCheckEndMark();
  return ErrType;
}
