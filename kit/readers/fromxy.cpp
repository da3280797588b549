// fromxy: XyWrite documents. CR LF lines of text in which commands stand
// between the bytes AE and AF; text between a note's, header's or footer's
// command and a lone AF is that note's or header's; FF and two hexadecimal
// digits give a character.
#include "fromxy.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dosread.h"
#include "ilnumbers.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr int kOpen = 0xAE, kClose = 0xAF, kLevels = 10, kNumbers = 16, kCommandMax = 256;

struct XyState {
  int XyLM = 0, XyRM = 65, SavedLM = 0, SavedRM = 65;
  int PNoffset = 0;
  int PNpre[kLevels] = {}, PNsuf[kLevels] = {}, PNsym[kLevels] = {}, PNstval[kLevels] = {}, PNval[kLevels] = {};
  int PNlast[kLevels] = {}, PNdef[kLevels] = {};
  bool PNdefined = false, PNread = false;
};

XyState X;

int at(long p) { return DosByteAt(p); }
// Commands are ASCII, and the programs run in the C locale: its letters, kept
// inline (the library's calls cost more than the test).
bool isAlpha(uint8_t c) { return uint8_t((c | 0x20) - 'a') < 26; }
char upper(uint8_t c) { return char(uint8_t(c - 'a') < 26 ? c - 0x20 : c); }
long here() { return OldInTell(); }

void putLeft(int col) {
  col = std::clamp(col, 0, 255);
  vdrl::PutIControl(LMARGIN, col * 144);
  X.XyLM = S.LtMargin = col;
}
void putRight(int col) {
  col = std::clamp(col, 1, 255);
  vdrl::PutIControl(RMARGIN, col * 144);
  X.XyRM = S.RtMargin = S.LastColumn = col;
}
void SaveXyMargins() {
  X.SavedLM = X.XyLM;
  X.SavedRM = X.XyRM;
}
void RestoreXyMargins() {
  if (X.XyLM != X.SavedLM) putLeft(X.SavedLM);
  if (X.XyRM != X.SavedRM) putRight(X.SavedRM);
}

// Decimal numbers of a command's arguments, separated by anything else; a "."
// right after a number is noted.
struct Numbers {
  int n[kNumbers] = {};
  bool half[kNumbers] = {};
  int count = 0;
};
Numbers numbersOf(std::string_view a) {
  Numbers out;
  for (size_t i = 0; i < a.size() && out.count < kNumbers;) {
    if (!isdigit(uint8_t(a[i]))) {
      i++;
      continue;
    }
    long v = 0;
    while (i < a.size() && isdigit(uint8_t(a[i]))) v = std::min(v * 10 + (a[i++] - '0'), 100000L);
    out.half[out.count] = i < a.size() && a[i] == '.';
    out.n[out.count++] = int(v);
  }
  return out;
}
// A vertical value: lines of 240 twips, a "." adding half a line.
int lines(std::string_view a, int sign = 1) {
  Numbers v = numbersOf(a);
  return v.n[0] * 240 + (v.half[0] ? sign * 120 : 0);
}

void stopsEvery8() {
  for (int c = 8; c <= 254; c += 8) S.TabArray[c] = {0, 1, TABLEFT, 0};
}

// Tab stops: a number per stop, C centred, D decimal, R right (one column to
// the left).
void PutTS(std::string_view a) {
  InitializeTabs();
  for (size_t i = 0; i < a.size();) {
    if (!isdigit(uint8_t(a[i]))) {
      i++;
      continue;
    }
    int c = 0;
    while (i < a.size() && isdigit(uint8_t(a[i]))) c = std::min(c * 10 + (a[i++] - '0'), 1000);
    int k = i < a.size() ? toupper(uint8_t(a[i])) : 0;
    int kind = k == 'C' ? TABCENTR : k == 'D' ? TABDECIM : k == 'R' ? TABRIGHT : TABLEFT;
    if (k == 'R') c--;
    if (c > 0 && c < kOldColTabs) S.TabArray[c] = {0, 1, kind, 0};
  }
  SetTabs();
}

void PutIP(std::string_view a) {
  KillIndents();
  Numbers v = numbersOf(a);
  S.Pindent = v.n[0];
  S.Lindent = v.count > 1 ? v.n[1] : v.n[0];
  if (S.Pindent < S.Lindent) S.Hindent = S.Lindent - S.Pindent;
  if (S.Pindent == S.Lindent) S.Pindent = 0;
  S.IPos = v.n[0] + 1;
  auto stop = [](int c) { return c > 0 && c < kOldColTabs && S.TabArray[c].set; };
  if ((S.Lindent || S.Hindent) && !(stop(S.Lindent) && stop(S.Hindent))) {
    for (int c : {S.Lindent, S.Hindent})
      if (c > 0 && c < kOldColTabs) S.TabArray[c] = {0, 1, TABLEFT, 0};
    SetTabs();
  }
}

// Column table: an offset and widths.
void PutCT(std::string_view a) {
  std::vector<int> v;
  for (size_t i = 0; i < a.size() && int(v.size()) < kNumbers;) {
    if (a[i] == '/') {
      while (i < a.size() && a[i] != ',') i++;
      continue;
    }
    if (!isdigit(uint8_t(a[i]))) {
      i++;
      continue;
    }
    int n = 0;
    while (i < a.size() && isdigit(uint8_t(a[i]))) n = std::min(n * 10 + (a[i++] - '0'), 1000);
    v.push_back(n);
  }
  if (v.size() < 2) return;
  int offset = v[0];
  int n = std::min(int(v.size()) - 1, kOldColColumns);
  vdrl::PutBControl(COLCLR, 0);
  int sum = offset == 1 ? 0 : offset;
  for (int i = 1; i <= n; i++) {
    int start = i == 1 ? std::max(offset, 1) : sum + 1;
    int width = std::max(v[i] - 3, 1);
    vdrl::PutBControl(COLDEF, i);
    vdrl::PutIControl(COLPOSIT, start);
    vdrl::PutIControl(COLWIDTH, width);
    S.ColArray[i] = {start, width};
    sum += v[i];
  }
  S.ColArrCount = n;
  vdrl::PutBControl(COLDEF, 0);
  SaveXyMargins();
  BeginColumnLayout();
}

void lineEnds() {
  if (!S.CrFlag) PutHardCr();
  CancelAlignment();
}

// Two letters as one value, for a switch over commands and modes.
constexpr int pair(char x, char y) { return uint8_t(x) << 8 | uint8_t(y); }

// A mode by its first two letters in capitals.
void putMode(char m0, char m1) {
  switch (pair(m0, m1)) {
    case pair('B', 'U'):
      PutBold(1);
      PutUnderScore(1);
      break;
    case pair('U', 'L'):
    case pair('F', 'U'):
      PutBold(0);
      PutUnderScore(1);
      break;
    case pair('B', 'O'):
    case pair('B', 'R'):
    case pair('S', 'O'):
      PutUnderScore(0);
      PutBold(1);
      break;
    case pair('S', 'U'):
    case pair('F', 'N'): PutScript(1); break;
    case pair('S', 'D'): PutScript(2); break;
    case pair('N', 'M'):
      PutBold(0);
      PutUnderScore(0);
      PutScript(0);
      CancelAttributes();
      break;
    default: break;
  }
}

void PutMD(std::string_view a) {
  char m0 = 0, m1 = 0;
  if (a.size() >= 2 && isAlpha(uint8_t(a[0])) && isAlpha(uint8_t(a[1]))) {
    m0 = upper(uint8_t(a[0]));
    m1 = upper(uint8_t(a[1]));
  } else {
    for (char c : a) {
      if (!isAlpha(uint8_t(c))) continue;
      if (!m0) m0 = upper(uint8_t(c));
      else if (!m1) m1 = upper(uint8_t(c));
    }
  }
  putMode(m0, m1);
}

// A level's value in its style: arabic, roman or a letter.
std::string GetSymVal(int level) {
  int v = std::max(X.PNval[level] - 1, 0);
  char buf[64];
  switch (X.PNsym[level]) {
    case 1: case 2: IlRoman(v, X.PNsym[level] == 1, buf); return buf;
    case 3: case 4: return std::string(1, char((X.PNsym[level] == 3 ? 'A' : 'a') + (v + 25) % 26));
    default: return std::to_string(v);
  }
}

// Numbering definition: the counter digit, "=", level descriptions.
void GetAnumDef(std::string_view a) {
  if (X.PNread) return;
  X.PNread = true;
  size_t i = 0;
  if (i < a.size() && isdigit(uint8_t(a[i]))) X.PNoffset = a[i++] - '0';
  i = a.find('=', i);
  if (i == std::string::npos) return;
  i++;
  if (i < a.size() && a[i] == '?') i++;
  for (int lv = 0; lv < kLevels && i < a.size(); lv++) {
    while (i < a.size() && a[i] == ' ') i++;
    if (i >= a.size()) break;
    X.PNdef[lv] = 1;
    X.PNlast[lv] = 0;
    if (ispunct(uint8_t(a[i])) && !isalnum(uint8_t(a[i]))) X.PNpre[lv] = a[i++];
    while (i < a.size() && ispunct(uint8_t(a[i]))) i++;
    int start = 1, sym = 0;
    if (i < a.size() && isdigit(uint8_t(a[i]))) {
      start = 0;
      while (i < a.size() && isdigit(uint8_t(a[i]))) start = std::min(start * 10 + (a[i++] - '0'), 10000);
      if (X.PNpre[lv] == '-' || X.PNpre[lv] == '.') X.PNpre[lv] = 0, X.PNlast[lv] = 1;
    } else if (i < a.size() && strchr("IVXLivxl", a[i])) {
      sym = isupper(uint8_t(a[i])) ? 1 : 2;
      static constexpr struct { char c; int v; } kR[] = {{'I', 1}, {'V', 5}, {'X', 10}, {'L', 50}};
      auto val = [&](char c) {
        for (auto r : kR)
          if (r.c == toupper(uint8_t(c))) return r.v;
        return 0;
      };
      start = 0;
      while (i < a.size() && val(a[i])) {
        int v = val(a[i]), next = i + 1 < a.size() ? val(a[i + 1]) : 0;
        start += next > v ? -v : v;
        i++;
      }
    } else if (i < a.size() && isalpha(uint8_t(a[i]))) {
      sym = isupper(uint8_t(a[i])) ? 3 : 4;
      start = toupper(uint8_t(a[i++])) - 'A' + 1;
    }
    if (i < a.size() && strchr(")}]>", a[i])) X.PNsuf[lv] = a[i++];
    X.PNsym[lv] = sym;
    X.PNstval[lv] = X.PNval[lv] = std::max(start, 1);
    while (i < a.size() && a[i] != ' ') i++;
  }
}

void PutAnumDef() {
  X.PNdefined = true;
  vdrl::PutSControl(ANUMDEF, "ParaNum");
  for (int lv = 0; lv < kLevels; lv++) {
    vdrl::PutBControl(ANUMLEV, lv + 1);
    OldPutNumLevel(X.PNlast[lv] ? 1 : 0, X.PNsym[lv], X.PNpre[lv], X.PNsuf[lv], X.PNstval[lv], X.PNval[lv]);
  }
  vdrl::PutBControl(ANUMDEF, 0);
}

void PutAnum(int digit, std::string_view rest) {
  int level = std::clamp(digit - X.PNoffset, 0, kLevels - 1);
  if (S.CrFlag) InitPara();
  if (!rest.empty() && rest[0] == '-') {
    for (char c : GetSymVal(level)) WriteNormalChar(c);
    return;
  }
  if (!X.PNdefined) PutAnumDef();
  vdrl::PutSControl(ANUMBER, "ParaNum");
  vdrl::PutBControl(ANUMLEV, level + 1);
  vdrl::PutBControl(ANUMBER, 0);
  X.PNval[level]++;
}

void PutFootnote() {
  if (!S.InColumn) SaveXyMargins();
  DosStartNote(0);
}

// A command: its word in capitals and its arguments (in the input buffer, or
// in text when the command was read byte by byte).
struct Command {
  char text[kCommandMax];
  char word[4];
  std::string_view name, args;
};

// A command's word and arguments up to its AF; the AF is consumed.
bool readCommand(Command& c) {
  size_t size = 0;
  const char* text = c.text;
  if (OldInAvail() > kCommandMax + 2) {
    // The whole command lies in the input buffer: read it there, in place (the
    // buffer holds it until the next read). AE and AF differ in the low bit.
    const uint8_t* run = OldInRunStart() + 1;  // after the AE
    while (size < size_t(kCommandMax) && (run[size] | 1) != kClose) size++;
    if (run[size] != kClose) {
      OldInSkip(1);  // no end: the AE alone is dropped
      return false;
    }
    text = reinterpret_cast<const char*>(run);
    OldInSkip(long(size) + 2);
  } else {
    long p = here() + 1;  // after the AE
    for (int b; (b = at(p)) >= 0 && b != kClose; p++) {
      if (b == kOpen || int(size) >= kCommandMax) break;
      c.text[size++] = char(b);
    }
    if (at(p) < 0) {
      // The file ends before the command does: it is cut there.
      DosReportCut("inside a command");
      DosEnd = true;
      return false;
    }
    if (at(p) != kClose) {
      DosSeek(here() + 1);  // no end: the AE alone is dropped
      return false;
    }
    DosSeek(p + 1);
  }
  const std::string_view all(text, size);
  // Two letters name a command; a header's or footer's takes a third (E, O).
  size_t w = 0;
  if (size > 0 && isAlpha(uint8_t(all[0]))) {
    c.word[w++] = upper(uint8_t(all[0]));
    if (size > 1 && isAlpha(uint8_t(all[1]))) c.word[w++] = upper(uint8_t(all[1]));
  }
  if (w == 2 && c.word[0] == 'R' && (c.word[1] == 'H' || c.word[1] == 'F') && w < all.size() && strchr("EOeo", all[w]) &&
      all[w] && (w + 1 == all.size() || !isAlpha(uint8_t(all[w + 1]))))
    c.word[w] = upper(uint8_t(all[w])), w++;
  c.name = std::string_view(c.word, w);
  c.args = all.substr(w);
  return true;
}

// The commonest command, a mode of two letters (MD BO) at the read position,
// taken where it lies as the general reading would take it; false, with
// nothing read, for any other.
bool takeMode() {
  if (OldInAvail() <= 6) return false;
  const uint8_t* r = OldInRunStart();
  if (r[0] != kOpen || (r[1] | 0x20) != 'm' || (r[2] | 0x20) != 'd' || !isAlpha(r[3]) || !isAlpha(r[4]) ||
      r[5] != kClose)
    return false;
  OldInSkip(6);
  putMode(upper(r[3]), upper(r[4]));
  return true;
}

void Get174Code() {
  Command cmd;
  while (!ErrType && !DosEnd && at(here()) == kOpen) {
    if (takeMode()) continue;
    if (!readCommand(cmd)) continue;
    const std::string_view word = cmd.name, a = cmd.args;
    // The command's first two letters, looked up as a pair.
    const char c0 = word.size() > 0 ? word[0] : 0, c1 = word.size() > 1 ? word[1] : 0;
    auto is = [c0, c1](char x, char y) { return c0 == x && c1 == y; };
    if (word.size() == 1 && word[0] == 'C' && !a.empty() && isdigit(uint8_t(a[0]))) {
      PutAnum(a[0] - '0', a.substr(1));
    } else {
      switch (pair(c0, c1)) {
        case pair('B', 'T'):
          S.BotMargin = S.PageLength - lines(a, -1);
          vdrl::PutIControl(BMARGIN, S.BotMargin);
          break;
        case pair('C', 'O'):
          lineEnds();
          if (S.InColumn) {
            if (numbersOf(a).n[0] == 1) {
              EndColumnLayout();
              BeginColumnLayout();
            } else {
              GetNextColumn();
            }
          }
          return;
        case pair('C', 'T'):
          PutCT(a);
          break;
        case pair('D', 'C'):
          GetAnumDef(a);
          break;
        case pair('E', 'C'):
          lineEnds();
          if (S.InColumn) EndColumnLayout();
          RestoreXyMargins();
          return;
        case pair('F', 'C'):
        case pair('F', 'L'):
        case pair('F', 'R'):
          S.Alignment = is('F', 'C') ? 2 : is('F', 'R') ? 1 : 0;
          vdrl::PutBControl(ALIGNTYP, S.Alignment);
          break;
        case pair('F', 'D'):
          S.PageLength = lines(a);
          vdrl::PutIControl(PAGEHIGH, S.PageLength);
          break;
        case pair('F', 'N'):
          PutFootnote();
          return;
        case pair('I', 'P'):
          PutIP(a);
          break;
        case pair('J', 'U'):
        case pair('N', 'J'):
          S.Alignment = is('J', 'U') ? 3 : 0;
          vdrl::PutBControl(ALIGNTYP, S.Alignment);
          break;
        case pair('L', 'M'):
          putLeft(numbersOf(a).n[0]);
          break;
        case pair('R', 'M'):
          putRight(numbersOf(a).n[0]);
          break;
        case pair('L', 'S'):
          S.LineSpacing = lines(a);
          vdrl::PutIControl(NORMLSPC, S.LineSpacing);
          break;
        case pair('M', 'D'):
          PutMD(a);
          break;
        case pair('M', 'E'):
          if (const std::string name(a.substr(a.empty() || a[0] != ' ' ? 0 : 1)); !name.empty())
            vdrl::PutSControl(DATABASE, name.c_str());
          break;
        case pair('P', 'G'):
          PutHardPage();
          return;
        case pair('P', 'N'):
          vdrl::PutBControl(MERGTYPE, 0);
          break;
        case pair('P', 'T'):
          vdrl::PutBControl(FONTNAME, numbersOf(a).n[0]);
          break;
        case pair('R', 'H'):
        case pair('R', 'F'): {
          int kind = (is('R', 'H') ? 1 : 2) + (word == "RHE" || word == "RFE" ? 2 : word == "RHO" || word == "RFO" ? 4 : 0);
          SaveXyMargins();
          StartHeadFoot(kind);
          return;
        }
        case pair('S', 'F'):
          S.FntNumber = numbersOf(a).n[0];
          break;
        case pair('S', 'P'):
          S.PageNumb = numbersOf(a).n[0];
          break;
        case pair('T', 'P'):
          S.TopMargin = lines(a);
          vdrl::PutIControl(TMARGIN, S.TopMargin);
          break;
        case pair('T', 'R'):
          InitializeTabs();
          stopsEvery8();
          SetTabs();
          break;
        case pair('T', 'S'):
          PutTS(a);
          break;
        default: break;
      }
    }
  }
}

// A lone AF ends a note, a header or a footer.
void Get175Code() {
  OldInNext();
  if (S.Footnote) {
    EndFootnote();
    if (!S.InColumn) RestoreXyMargins();
  } else if (S.Header || S.Footer) {
    EndHeadFoot();
    RestoreXyMargins();
  }
}

// The tab field after a tab that goes to a stop other than a left one.
void FindTabEnd() {
  int stop = FindNextTab();
  if (!stop || S.TabArray[stop].kind == TABLEFT) return;
  S.TabDataWid = S.TabDecimal = 0;
  S.TabEndPtr = -1;
  int count = 0, limit = S.RtMargin - S.IPos + 3;
  bool dot = false;
  for (long p = here(); count <= limit; p++) {
    int b = at(p);
    if (b < 0) break;
    if (b == 0x09 || b == 0x0D) {
      S.TabDataWid = count;
      S.TabEndPtr = p;
      return;
    }
    if (b == kOpen) {
      while (at(p) >= 0 && at(p) != kClose) p++;
      continue;
    }
    if (b == '.' && !dot) {
      S.TabDecimal = count;
      dot = true;
    }
    if (b == 0xFF) p += 2;
    count++;
  }
  S.TabDataWid = 0;
  S.TabEndPtr = -1;
}

void PutTab() {
  FindTabEnd();
  WriteTab();
}

int hexDigit(int b) {
  if (b >= '0' && b <= '9') return b - '0';
  if (b >= 'A' && b <= 'F') return b - 'A' + 10;
  return -1;
}

void Put255() {
  int h = hexDigit(at(here())), l = hexDigit(at(here() + 1));
  if (h < 0 || l < 0) {
    // The file ends before the two digits: it is cut there.
    if ((h < 0 ? at(here()) : at(here() + 1)) < 0) {
      DosReportCut("inside a character's code");
      DosEnd = true;
    }
    return;
  }
  DosSeek(here() + 2);
  int c = h * 16 + l;
  if ((c >= 1 && c <= 6) || (c >= 14 && c <= 21) || (c >= 127 && c <= 254)) WriteNormalChar(c);
  else if (c == 32) WriteNormalChar(31);
  else if (c == 45) WriteNormalChar(30);
}

void ProcessPara() {
  if (S.CrFlag) InitPara();
  for (int b; !ErrType && (b = OldInLook()) >= 0;) {
    if (b == kOpen) {
      // A mode that no other command follows changes no paragraph state: the
      // text goes on at once (no paragraph start is due after it).
      if (!S.CrFlag && OldInAvail() > 7 && OldInRunStart()[6] != kOpen && takeMode()) continue;
      // The commands within the text are taken here, as the paragraph loop
      // would take them before calling again.
      Get174Code();
      if (ErrType || DosEnd) return;
      if (S.CrFlag) {
        if (OldInAtEnd()) return;
        InitPara();
      }
      continue;
    }
    if (b == kClose) return;
    // Plain text, and a blank that ends no line, start a run that goes out
    // whole (as each byte alone would).
    if (b >= ' ' && b <= 0x7F && b != '~' && !S.TabType && (b != ' ' || S.IPos <= S.LastIPos)) {
      const long before = here();
      DosPutWords("~");
      if (here() != before) continue;
    }
    OldInNext();
    switch (b) {
      case 0x09: PutTab(); break;
      case 0x0D:
        PutHardCr();
        if (OldInLook() == 0x0A) OldInNext();
        return;
      case 0x0A: break;
      // A zero byte is no character of the format (a hexadecimal code 00 is
      // dropped too); in the stream it would start a record.
      case 0x00: break;
      case ' ':
        SpaceOrCr();
        if (!S.TabType) DosPutWords("~");
        break;
      case '~': WriteNormalChar(29); break;
      case 0xFF: Put255(); break;
      default:
        WriteNormalChar(b);
        if (!S.TabType) DosPutWords("~");
        break;
    }
    if (S.TabType) CheckTabEnd(here());
  }
}

bool InitXy() { return DosCrBeforeLf(5120); }

}  // namespace

int XyReadInput() {
  X = XyState{};
  if (!DosStart(9, InitXy)) return ErrType;
  vdrl::PutBControl(TABSUNIT, 9);
  vdrl::PutBControl(INDTUNIT, 9);
  putLeft(S.LtMargin);
  putRight(S.RtMargin);
  SaveXyMargins();
  S.StrikeChar = '-';
  for (int c = 8; c <= S.RtMargin && c < kOldColTabs; c += 8) S.TabArray[c] = {0, 1, TABLEFT, 0};
  SetTabs();
  // Text and the commands within it in turn, until a paragraph ends: one call
  // of the paragraph routine takes many commands.
  DosRead([] {
    for (long before = -1; !ErrType && !DosEnd && !OldInAtEnd() && here() != before;) {
      before = here();
      ProcessPara();
      if (at(here()) == kOpen) Get174Code();
      else if (at(here()) == kClose) Get175Code();
      else return;
    }
  });
  // A note, a header and a footer end with their own AF.
  DosCheckOpenNote(true);
  if (S.Footnote) EndFootnote();
  if (S.Header || S.Footer) EndHeadFoot();
  if (S.InColumn) EndColumnLayout();
  if (S.TabType) EndTab();
  return ErrType;
}
