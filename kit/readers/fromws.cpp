// fromws: WordStar documents. Text whose bytes may carry a high bit marking the
// soft forms the program made (soft returns, soft spaces, formatted blanks), dot
// commands on lines of their own, and extended sequences (1D, a length, a type)
// for fonts, notes, tabs and paragraph numbers.
#include "fromws.h"

#include <algorithm>
#include <string>

#include "dosread.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

struct WsState {
  int WsLM = 0, WsParaInd = 0;
  bool HardPage = false, JustifyOn = false;
  long NoteEnd = -1;  // where the open note's sequence ends
};

WsState W;

constexpr long kSeqKeep = 64;  // the bytes of a sequence that are looked at

int low7(int b) { return b < 0 ? b : b & 0x7F; }
bool isBlank(int b) { return b == ' ' || b == 0xA0; }
bool isLineEnd(int b) { return b == 0x0D || b == 0x8D; }

// The end of the line from a position: the offset of its first 0D or 8D that a
// 0A or 8A follows, or the end of the file.
long EndOfLine(long from) {
  long p = from;
  // While the buffer holds the line, its bytes are looked at in place (a line
  // end and its line feed both inside it); the rest byte by byte.
  if (p >= 0 && p < OldInEnd && OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0) {
    long idx = IRead + (p - OldInPos);
    for (; idx >= 0 && idx < ILast; idx++, p++)
      if ((InBuf[idx] & 0x7F) == 0x0D && (InBuf[idx + 1] & 0x7F) == 0x0A) return p;
  }
  for (;; p++) {
    int b = DosByteAt(p);
    if (b < 0) return OldInSize();
    if (isLineEnd(b)) {
      int n = DosByteAt(p + 1);
      if (n == 0x0A || n == 0x8A) return p;
    }
  }
}

// A sequence at a position (its 1D): the bytes from its type on (offset 0), read
// through the bounded reader, and where it ends. False when it runs past the
// file. A field the sequence's length leaves out is a sequence cut short.
struct Sequence {
  long start, end;
  uint8_t data[kSeqKeep];
  int size;
  KvByteReader bytes() const { return KvByteReader(data, size_t(size)); }
  // A sequence too short to hold its type says nothing and is stepped over.
  int type() const { return bytes().u8AtOr(0, 0); }
};

bool ReadSequence(long at, Sequence& q) {
  q.start = at;
  const std::vector<uint8_t> word = DosBytesAt(at + 1, 2);
  if (word.size() < 2) return false;
  long len = KvByteReader(word.data(), word.size()).le16();
  q.end = at + 1 + std::max(len, 2L);
  if (q.end > OldInSize()) return false;
  q.size = int(std::min(q.end - (at + 3), kSeqKeep));
  for (int k = 0; k < q.size; k++) q.data[k] = uint8_t(std::max(DosByteAt(at + 3 + k), 0));
  return true;
}

int TabColumns(const Sequence& q) { return q.bytes().le16At(2) / 180; }

// A value of a dot command in twips: a number with an optional decimal part and
// an optional unit letter; without a letter the command's default unit.
int GetTwipsVal(const std::string& v, int unit) {
  size_t i = 0;
  while (i < v.size() && v[i] == ' ') i++;
  long n = 0, tenths = 0;
  while (i < v.size() && isdigit(uint8_t(v[i])) && n < 100000) n = n * 10 + (v[i++] - '0');
  if (i < v.size() && v[i] == '.') {
    i++;
    if (i < v.size() && isdigit(uint8_t(v[i]))) tenths = v[i] - '0';
    while (i < v.size() && isdigit(uint8_t(v[i]))) i++;
  }
  while (i < v.size() && v[i] == ' ') i++;
  int u = i < v.size() ? toupper(uint8_t(v[i])) : 0;
  switch (u) {
    case '"': case 'I': return int(n * 1440 + tenths * 144);
    case 'C': return int(n * 567360 / 1000);
    case 'L': return int(n * 1440 / std::max(S.LPI, 1));
    case 'P': return int(n * 20);
    case 'R': return int(n * 144);
    default: return int(n * unit);
  }
}

int NumberOf(const std::string& v) {
  size_t i = 0;
  while (i < v.size() && v[i] == ' ') i++;
  long n = 0;
  while (i < v.size() && isdigit(uint8_t(v[i])) && n < 100000) n = n * 10 + (v[i++] - '0');
  return int(n);
}

void PutColumns(int n) {
  if (n == 0) return;  // no width to divide
  if (S.InColumn) EndColumnLayout();
  if (n < 2) return;
  n = std::min(n, kOldColColumns);
  vdrl::PutBControl(COLCLR, 0);
  int w = 65 / n;
  for (int i = 1; i <= n; i++) {
    vdrl::PutBControl(COLDEF, i);
    vdrl::PutIControl(COLPOSIT, 1 + (i - 1) * w);
    vdrl::PutIControl(COLWIDTH, std::max(w - 3, 1));
    S.ColArray[i] = {1 + (i - 1) * w, std::max(w - 3, 1)};
  }
  S.ColArrCount = n;
  vdrl::PutBControl(COLDEF, 0);
  BeginColumnLayout();
}

void PutLineSpacing(int lines) {
  S.LineSpacing = 1440 / std::max(S.LPI, 1) * lines;
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
}

void SeeIfEndHeadFoot(const std::string& cmd) {
  bool head = cmd == "H1" || cmd == "H2" || cmd == "H3" || cmd == "HE";
  bool foot = cmd == "F1" || cmd == "F2" || cmd == "F3" || cmd == "FO";
  if ((S.Header && !head) || (S.Footer && !foot)) EndHeadFoot();
}

// One dot command; the value is the rest of its line.
void PutDotCmd(const std::string& cmd, const std::string& v) {
  if (cmd == "CO") {
    PutColumns(NumberOf(v));
  } else if (cmd == "CB") {
    if (S.InColumn) {
      EndColumnLayout();
      BeginColumnLayout();
    }
  } else if (cmd == "CP") {
    PutSoftPage();
  } else if (cmd == "CW") {
    int n = NumberOf(v);
    if (n) {
      S.Pitch = 120 / n * 10;
      vdrl::PutIControl(FONTSIZE, S.Pitch);
    }
  } else if (cmd == "DF" || cmd == "FI") {
    size_t i = 0;
    while (i < v.size() && v[i] == ' ') i++;
    std::string name;
    for (; i < v.size() && name.size() < 79; i++) {
      int c = uint8_t(v[i]) & 0x7F;
      if (c == ',' || c == ' ' || c == '/' || c == 0x0D) break;
      name += char(c);
    }
    if (!name.empty()) vdrl::PutSControl(FILENAME, name.c_str());
  } else if (cmd == "F1" || cmd == "F2" || cmd == "F3" || cmd == "FO") {
    if (!S.Footer) StartHeadFoot(2);
  } else if (cmd == "H1" || cmd == "H2" || cmd == "H3" || cmd == "HE") {
    if (!S.Header) StartHeadFoot(1);
  } else if (cmd == "LM") {
    int t = GetTwipsVal(v, 144);
    t = t <= 288 ? 0 : t - 144;
    vdrl::PutIControl(LMARGIN, t);
    W.WsLM = S.LtMargin = t / 144;
  } else if (cmd == "RM") {
    int t = GetTwipsVal(v, 144);
    if (t >= 144) {
      vdrl::PutIControl(RMARGIN, t);
      S.RtMargin = S.LastColumn = std::min(t / 144, 255);
    }
  } else if (cmd == "LH") {
    int n = NumberOf(v);
    if (n) {
      S.LPI = n >= 3 && n <= 48 ? 48 / n : 6;
      S.LineSpacing = 1440 / S.LPI;
      vdrl::PutIControl(NORMLSPC, S.LineSpacing);
    }
  } else if (cmd == "LS") {
    PutLineSpacing(NumberOf(v));
  } else if (cmd == "MT") {
    S.TopMargin = GetTwipsVal(v, 240);
    vdrl::PutIControl(TMARGIN, S.TopMargin);
  } else if (cmd == "MB") {
    S.BotMargin = S.PageLength - GetTwipsVal(v, 240);
    vdrl::PutIControl(BMARGIN, S.BotMargin);
  } else if (cmd == "PL") {
    S.PageLength = GetTwipsVal(v, 240);
    vdrl::PutIControl(PAGEHIGH, S.PageLength);
  } else if (cmd == "OJ") {
    size_t i = v.find_first_not_of(' ');
    W.JustifyOn = i != std::string::npos && i + 1 < v.size() && toupper(uint8_t(v[i + 1])) == 'N';
    if (W.JustifyOn && S.Alignment == 0) S.Alignment = 3;
    if (!W.JustifyOn && S.Alignment == 3) S.Alignment = 0;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
  } else if (cmd == "PA") {
    PutHardPage();
    W.HardPage = true;
  } else if (cmd == "PN") {
    S.PageNumb = NumberOf(v);
  }
}

bool DotLineAt(long p) { return low7(DosByteAt(p)) == '.'; }

// The dot commands at a line start; true when any was read. A line that is no
// dot command ends an open header or footer.
bool ReadDotCmds() {
  bool any = false;
  while (!ErrType && DotLineAt(OldInTell())) {
    long start = OldInTell(), end = EndOfLine(start);
    std::string line;
    for (long p = start + 1; p < end && line.size() < 200; p++) line += char(low7(DosByteAt(p)));
    std::string cmd;
    for (size_t i = 0; i < 2 && i < line.size(); i++) cmd += char(toupper(uint8_t(line[i])));
    SeeIfEndHeadFoot(cmd);
    PutDotCmd(cmd, line.size() > 2 ? line.substr(2) : "");
    any = true;
    if (S.Header || S.Footer) {
      // The header's or footer's text follows on the same line.
      long text = start + 3;
      if (text < end && DosByteAt(text) == ' ') text++;
      DosSeek(std::min(text, end));
      return any;
    }
    DosSeek(std::min(end + 2, OldInSize()));
  }
  if (!any && (S.Header || S.Footer) && !OldInAtEnd()) EndHeadFoot();
  return any;
}

// As ReadDotCmds; most lines are text, answered here at once.
inline bool GetDotCmd() {
  if (!S.Header && !S.Footer && !DotLineAt(OldInTell())) return false;
  return ReadDotCmds();
}

void SetPindent(int p) {
  if (p > 0 && p <= 127) p++;
  if (p < 0) {
    vdrl::PutBControl(LNEGIND, -p);
    p = 0;
  }
  S.Pindent = p;
}

int CountBlanks(long& p) {
  int n = 0;
  while (isBlank(DosByteAt(p))) n++, p++;
  return n;
}

// The start of the line after a line ending at `end` (its 0D or 8D), further
// soft return pairs skipped.
long NextLineStart(long end) {
  long p = end + 2;
  while (DosByteAt(p) == 0x8D && DosByteAt(p + 1) == 0x0A) p += 2;
  return p;
}

void FigureIndents() {
  long start = OldInTell(), end = EndOfLine(start);
  bool soft = DosByteAt(end) == 0x8D;
  long next = end < OldInSize() ? NextLineStart(end) : end;
  if (!isBlank(DosByteAt(start)) && !isBlank(DosByteAt(next))) return;
  long p = start;
  int count = CountBlanks(p);
  DosSeek(p);
  SetPindent(count - W.WsLM);
  if (soft) {
    long q = next;
    S.Lindent = CountBlanks(q) - W.WsLM + 1;
    SetSpaceIndents();
  }
}

// The columns of the tab sequences from a position; p moves past them.
int TabRun(long& p) {
  int cols = 0;
  Sequence q;
  while (DosByteAt(p) == 0x1D && ReadSequence(p, q) && q.type() == 0x09) {
    cols += TabColumns(q);
    p = q.end;
  }
  return cols;
}

void FigureTabIndents() {
  long start = OldInTell(), p = start;
  int cols = TabRun(p);
  DosSeek(p);
  SetPindent(cols - W.WsLM);
  long end = EndOfLine(p);
  if (DosByteAt(end) == 0x8D) {
    long q = NextLineStart(end);
    S.Lindent = TabRun(q) - W.WsLM;
    SetSpaceIndents();
  }
}

void ReadTabsAhead() {
  long back = OldInTell(), end = EndOfLine(back);
  int col = S.Pindent ? S.Pindent : S.FirstColumn;
  bool placed = false;
  for (int c = 1; c < kOldColTabs; c++) S.TabArray[c].set = 0;
  for (long p = back; p < end;) {
    int b = DosByteAt(p);
    Sequence q;
    if (b == 0x1D && ReadSequence(p, q)) {
      if (q.type() == 0x09) {
        int k = q.bytes().u8At(4);
        if (k == '[' || k == '!') {
          S.Alignment = k == '[' ? 1 : 2;
          vdrl::PutBControl(ALIGNTYP, S.Alignment);
        } else {
          int stop = col + TabColumns(q);
          if (stop > 0 && stop < kOldColTabs) {
            S.TabArray[stop] = {0, 1, k == '#' ? int(TABDECIM) : int(TABLEFT), 0};
            placed = true;
          }
          col = stop;
        }
      }
      p = q.end;
      continue;
    }
    if (low7(b) >= 0x20) col++;
    p++;
  }
  if (placed) SetTabs();
  DosSeek(back);
}

void PutFootnote(const Sequence& q) {
  DosStartNote(q.type() == 0x04 ? 2 : 0);
  W.NoteEnd = q.end;
  DosSeek(q.start + 4);  // the note's text follows its type
}

void PutFont(const Sequence& q, int shift) {
  const KvByteReader in = q.bytes();
  int v = in.le16At(size_t(3 + shift));
  if (v) {
    S.Pitch = 1800 / v * 10;
    vdrl::PutIControl(FONTSIZE, S.Pitch);
  }
  vdrl::PutBControl(FONTNAME, in.u8At(size_t(7 + shift)));
}

void PutAutoNum(const Sequence& q) {
  const KvByteReader in = q.bytes();
  int levels = std::min(int(in.u8At(5)), (int(kSeqKeep) - 6) / 2);
  for (int i = 0; i < levels; i++) {
    if (i) WriteNormalChar('.');
    for (char c : std::to_string(in.u8At(size_t(6 + 2 * i)) + 1)) WriteNormalChar(c);
  }
}

// An extended sequence at the byte just read (its 1D).
void GetSequence() {
  long at = OldInTell() - 1;
  Sequence q;
  if (!ReadSequence(at, q)) {
    ReportError(VD_ERR_READ);
    return;
  }
  switch (q.type()) {
    case 0x02: PutFont(q, 0); break;
    case 0x15: PutFont(q, 1); break;
    case 0x03: case 0x04:
      if (!S.Footnote) return PutFootnote(q);
      break;
    case 0x09: WriteTab(); break;
    case 0x0D: PutAutoNum(q); break;
    default: break;
  }
  DosSeek(q.end);
}

// After "&": a merge field up to the closing "&", else the "&" itself.
void GetAmpersand() {
  long back = OldInTell();
  std::string name;
  int b = -1;
  for (int i = 0; i < 40 && (b = DosByteAt(back + i)) >= 0; i++) {
    if (b == ' ' || b == '&' || b == 0x0A || b == 0x0D) break;
    name += char(low7(b));
  }
  if (b != '&') {
    WriteNormalChar('&');
    return;
  }
  DosSeek(back + long(name.size()) + 1);
  if (name == "#") vdrl::PutBControl(MERGTYPE, 0);
  else if (name == "@") vdrl::PutBControl(MERGTYPE, 1);
  else if (name == "!") vdrl::PutBControl(MERGTYPE, 2);
  else if (name != "_" && !name.empty()) vdrl::PutSControl(DATABASE, name.c_str());
}

// Blanks and tab sequences at the start of a continued line.
void EatSpaces() {
  long p = OldInTell();
  for (;;) {
    Sequence q;
    if (isBlank(DosByteAt(p))) p++;
    else if (DosByteAt(p) == 0x1D && ReadSequence(p, q) && q.type() == 0x09) p = q.end;
    else break;
  }
  // Most lines begin with no blank: the read position stays where it is.
  if (p != OldInTell() || OldInIndexOf(p, ILimit) < 0 || p >= OldInSize()) DosSeek(p);
}

bool NextIsPa() {
  long p = OldInTell();
  return DotLineAt(p) && toupper(low7(DosByteAt(p + 1))) == 'P' && toupper(low7(DosByteAt(p + 2))) == 'A';
}

// After a soft return: its line feed and further soft returns, then the dot
// commands; true when the paragraph ends here.
bool SoftLineEnd() {
  if (OldInLook() != 0x0A) return false;
  OldInNext();
  while (OldInLook() == 0x8D && DosByteAt(OldInTell() + 1) == 0x0A) DosSeek(OldInTell() + 2);
  if (GetDotCmd()) {
    PutHardCr();
    return true;
  }
  EatSpaces();
  return false;
}

// The next byte while the paragraph loop's OldInNext would take it from the
// buffer as it stands, else -1.
int bufferedByte() {
  return OldInPos < OldInEnd && !Done && !ErrType && IRead >= 0 && IRead < ILimit ? InBuf[IRead] : -1;
}

// The character `first` goes out as WriteNormalChar would write it, then the
// text bytes (20 to 7F but "&" and "#") and soft spaces at the read position, a
// soft space as byte 31, through the skeleton's run. The byte after the run, as
// bufferedByte gives it.
int textRunOnce(int first) {
  WriteNormalChar(first);
  DosPutSoftBlankRun("&#", 31);
  return bufferedByte();
}

// The character a byte read by the paragraph loop starts a text run with, or -1
// for a byte the loop handles otherwise.
inline int runStart(int r) {
  if (r == 0xA0) return 31;
  if (r < 0 || r == 0x8D || r == 0x8A) return -1;
  const int c = r & 0x7F;
  return c >= 0x20 && c != '#' && c != '&' ? c : -1;
}

// Whether a soft return (8D 0A) at the read position leads straight on to more
// text: the byte after it, in the buffer as it stands, starts a run and is no
// dot command, blank, tab sequence or further soft return, so that the line end
// takes nothing but its soft return (outside headers and footers, where dot
// commands are looked for at every line).
bool softLineGoesOn() {
  if (S.Header || S.Footer || OldInPos + 2 >= OldInEnd || IRead + 2 >= ILimit || InBuf[IRead + 1] != 0x0A) return false;
  const int next = InBuf[IRead + 2];
  return next != 0x8D && low7(next) != '.' && low7(next) != ' ' && runStart(next) >= 0;
}

// A text run from `first` (see textRunOnce); bold and underline toggles between
// runs and soft returns within a paragraph, the most common bytes that end one,
// are taken here as the paragraph loop takes them, and the run goes on after
// them.
void TextRun(int first) {
  for (;;) {
    const int r = textRunOnce(first);
    if (r == 0x8D && softLineGoesOn()) {
      PutSoftCr(0);
      if (ErrType) return;
      first = runStart(InBuf[IRead + 2]);
      OldInSkip(3);
      continue;
    }
    const int t = r & 0x7F;
    if (t != 0x02 && t != 0x04 && t != 0x13) return;
    OldInSkip(1);
    if (t == 0x13) PutUnderScore(!S.UnderScore);
    else PutBold(!S.Bold);
    if ((first = runStart(bufferedByte())) < 0) return;
    OldInSkip(1);
  }
}

void ProcessPara() {
  GetDotCmd();
  if (OldInAtEnd() || ErrType) return;
  if (low7(OldInLook()) == 0x1A) {
    DosEnd = true;
    return;
  }
  if (OldInLook() == 0x1D) {
    FigureTabIndents();
    ReadTabsAhead();
  } else {
    FigureIndents();
  }
  InitPara();
  W.HardPage = false;
  for (int r; !ErrType && (r = OldInNext()) >= 0;) {
    // Text and soft spaces, the most of a document, go out a run at a time.
    if (r == 0xA0) {
      TextRun(31);
      continue;
    }
    if (r == 0x8D) {
      PutSoftCr(0);
      if (SoftLineEnd()) return;
      continue;
    }
    if (r == 0x8A) {
      if (W.HardPage || NextIsPa()) return;
      PutSoftPage();
      if (GetDotCmd()) {
        PutHardCr();
        return;
      }
      continue;
    }
    int c = r & 0x7F;
    if (S.Footnote && c == 0x1D) {
      EndFootnote();
      DosSeek(W.NoteEnd);
      continue;
    }
    switch (c) {
      case 0x01: vdrl::PutBControl(FONTNAME, 2); break;
      case 0x0E: vdrl::PutBControl(FONTNAME, 1); break;
      case 0x02: case 0x04: PutBold(!S.Bold); break;
      case 0x08:
        WriteNormalChar(8);
        S.IPos -= 2;
        break;
      case 0x09: WriteTab(); break;
      case 0x0C: PutHardPage(); return;
      case 0x0D:
        DosHardCr();
        if (OldInLook() == 0x0A) {
          OldInNext();
          return;
        }
        break;
      case 0x0F: WriteNormalChar(31); break;
      case 0x13: PutUnderScore(!S.UnderScore); break;
      case 0x14: PutScript(S.SuperScript ? 0 : 1); break;
      case 0x16: PutScript(S.SubScript ? 0 : 2); break;
      case 0x18: PutStrike(!S.StrikeOut); break;
      case 0x19: PutItalic(!S.Italic); break;
      case 0x1A: DosEnd = true; return;
      case 0x1B: {
        int ch = OldInNext();
        if (ch >= 0) WriteNormalChar(ch);
        OldInNext();
        break;
      }
      case 0x1D:
        GetSequence();
        if (S.IPos == 1 && DotLineAt(OldInTell())) return;
        break;
      case 0x1F: WriteNormalChar(29); break;
      case '#':
        if (S.Header || S.Footer) vdrl::PutBControl(MERGTYPE, 0);
        else WriteNormalChar('#');
        break;
      case '&': GetAmpersand(); break;
      default:
        if (c >= 0x20) {
          TextRun(c);
        }
        break;
    }
  }
}

// The first line end of the first buffer must be followed by a line feed.
bool InitWstar() {
  long n = std::min(OldInSize(), long(ILast) + 1);
  for (long p = 0; p < n; p++) {
    int b = DosByteAt(p);
    if (isLineEnd(b)) return DosByteAt(p + 1) == 0x0A;
  }
  return false;
}

}  // namespace

int WsReadInput() {
  W = WsState{};
  if (!DosStart(7, InitWstar)) return ErrType;
  return DosBounded([] {
    DosRead(ProcessPara);
    if (S.Footnote) EndFootnote();
    if (S.Header || S.Footer) EndHeadFoot();
    if (S.InColumn) EndColumnLayout();
    // A document's text ends with its end mark (1A): a file without it is cut.
    DosCheckEndMark();
  });
}
