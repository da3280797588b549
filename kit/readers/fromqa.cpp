// fromqa: Q&A Write documents. A file header with the text's place and a line
// table for the header and footer lines, the document text, and a settings
// block behind the text (page, margins, pitch, justification, the header and
// footer line counts). In the text FF introduces a code byte (line ends,
// indents, alignment, attributes, fonts) and asterisks enclose commands
// (merge fields, joins, justification, line spacing).
#include "fromqa.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "dosread.h"
#include "kvbytes.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

constexpr long kSettingsSize = 351;
constexpr long kLineTable = 38, kEntrySize = 11;
// The line table is read from the first 1000 bytes of the file: entry k + 1
// must lie inside them for line k to have an end.
constexpr int kMaxHeadFootLines = int((1000 - kLineTable) / kEntrySize) - 1;

struct QaState {
  long QaStop = 0;  // file offset where the document text ends
  int FontNumb = 0;
  // The file's first bytes (the header and the line table) and the settings
  // block, read through the bounded reader.
  std::vector<uint8_t> Head, Settings;
};

QaState Q;

int at(long p) { return DosByteAt(p); }
long here() { return OldInTell(); }
KvByteReader head() { return KvByteReader(Q.Head.data(), Q.Head.size()); }
int setting(int i) { return KvByteReader(Q.Settings.data(), Q.Settings.size()).u8At(size_t(i)); }
int settingWord(int i) { return KvByteReader(Q.Settings.data(), Q.Settings.size()).le16At(size_t(i)); }

void CancelPindent() {
  if (S.IndentFlag[3]) vdrl::PutBControl(PARAIND, 0);
  if (S.IndentFlag[2]) vdrl::PutBControl(HANGIND, 0);
  S.IndentFlag[3] = S.IndentFlag[2] = 0;
  S.Pindent = S.Hindent = 0;
}

void CancelLindent() {
  if (S.IndentFlag[1]) vdrl::PutBControl(LBLKIND, 0);
  S.IndentFlag[1] = 0;
  S.Lindent = 0;
}

void CancelRindent() {
  if (S.IndentFlag[4]) vdrl::PutBControl(RBLKIND, 0);
  S.IndentFlag[4] = 0;
  S.Rindent = 0;
}

void QaHardCr() {
  PutHardCr();
  if (S.Alignment == 1 || S.Alignment == 2) CancelAlignment();
  CancelPindent();
}

void endParaFirst() {
  if (!S.CrFlag) QaHardCr();
}

void checkStop() {
  if (here() >= Q.QaStop) DosEnd = true;
}

int nextByte() { return std::max(OldInNext(), 0); }

void Get255Code() {
  int code = nextByte();
  switch (code) {
    case 0x01: QaHardCr(); break;
    case 0x20: PutSoftPage(); break;
    case 0x21: {
      int n = nextByte(), m = nextByte(), lm = S.LtMargin > 0 ? 1 : 0;
      endParaFirst();
      CancelLindent();
      S.Lindent = n + (n ? 1 : 0) + lm;
      S.Pindent = m + (m ? 1 : 0) + lm;
      SetSpaceIndents();
      break;
    }
    case 0x22: {
      int n = nextByte();
      nextByte();
      endParaFirst();
      CancelRindent();
      S.Rindent = n + 1;
      break;
    }
    case 0x40: endParaFirst(); PutHardPage(); break;
    case 0x41: case 0x42:
      endParaFirst();
      S.Alignment = code == 0x41 ? 2 : 1;
      vdrl::PutBControl(ALIGNTYP, S.Alignment);
      break;
    case 0x80: case 0x90: PutBold(code == 0x80); break;
    case 0x81: case 0x91: PutUnderScore(code == 0x81); break;
    case 0x83: PutScript(1); break;
    case 0x84: PutScript(2); break;
    case 0x93: case 0x94: PutScript(0); break;
    case 0x85: case 0x95: PutItalic(code == 0x85); break;
    case 0x86: case 0x96: PutStrike(code == 0x86); break;
    default:
      if (code >= 0x88 && code <= 0x8F) {
        Q.FontNumb = code - 0x87;
        vdrl::PutBControl(FONTNAME, Q.FontNumb);
      } else if (code >= 0x98 && code <= 0x9F) {
        Q.FontNumb = 0;
        vdrl::PutBControl(FONTNAME, 0);
      }
      break;
  }
  checkStop();
}

// The command after "*", upper-cased, up to the next "*" (at most 80
// characters); FF ends it without a command. The read position moves past the
// closing "*" only when a command was read.
bool EatToAsterisk(std::string& cmd, long end) {
  long p = here();
  if (at(p) == ' ' || at(p) == '*') return false;
  for (long q = p; q < end && q < p + 81; q++) {
    int b = at(q);
    if (b < 0 || b == 0xFF) return false;
    if (b == '*') {
      if (cmd.empty()) return false;
      DosSeek(q + 1);
      return true;
    }
    cmd += char(toupper(b));
  }
  return false;
}

// Character i of the command counted from 1, or 0 beyond its end.
char ch(const std::string& cmd, size_t i) { return i >= 1 && i <= cmd.size() ? cmd[i - 1] : 0; }

void GetAsterisk(long end) {
  std::string cmd;
  if (!EatToAsterisk(cmd, end)) {
    WriteNormalChar('*');
    return;
  }
  char a = ch(cmd, 1), b = ch(cmd, 2);
  if (a == 'J' && (b == 'U' || b == 'Y')) {
    S.Alignment = ch(cmd, b == 'U' ? 9 : 4) == 'N' ? 0 : 3;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
  } else if (a == '@') {
    if (b == 'D') vdrl::PutBControl(MERGTYPE, 1);
    else if (b == 'T') vdrl::PutBControl(MERGTYPE, 2);
  } else if (a == 'J' && (b == 'O' || b == ' ')) {
    vdrl::PutSControl(FILENAME, cmd.substr(std::min<size_t>(b == 'O' ? 4 : 1, cmd.size())).c_str());
  } else if (a == 'L' && (b == 'S' || b == 'I')) {
    // A spacing that is no digit from 1 to 9 (or missing) is ignored.
    char d = ch(cmd, b == 'S' ? 4 : 13);
    if (d >= '1' && d <= '9') {
      S.LineSpacing = (d - '0') * 240;
      vdrl::PutIControl(NORMLSPC, S.LineSpacing);
    }
  } else if (a == 'G' || a == 'P' || a == 'Q' || a == 'S') {
  } else {
    vdrl::PutSControl(DATABASE, cmd.c_str());
  }
}

// One line of text up to `end` (the text's end, or a header or footer line's).
void ProcessLine(long end) {
  if (S.CrFlag) {
    while (at(here()) == 0xFF && here() < end) {
      OldInNext();
      if (at(here()) == 0x01) {
        OldInNext();
        QaHardCr();
        return;
      }
      Get255Code();
    }
    InitPara();
  }
  S.SoftCr = 0;
  while (here() < end && !ErrType && !DosEnd && !OldInAtEnd()) {
    int b = nextByte();
    switch (b) {
      case ' ':
        SpaceOrCr();
        if (S.SoftCr) return;
        break;
      case '#':
        if (S.Header || S.Footer) {
          vdrl::PutBControl(MERGTYPE, 0);
          while (at(here()) == '#') OldInNext();
        } else {
          WriteNormalChar('#');
        }
        break;
      case '*': GetAsterisk(end); break;
      case 0xFF:
        Get255Code();
        if (S.CrFlag) return;
        break;
      default: WriteNormalChar(b); break;
    }
  }
}

// The lines of the table's entries from `first` (counted from 1), `count` of
// them, inside a header (1) or footer (2).
void headFootLines(int kind, int first, int count) {
  StartHeadFoot(kind);
  for (int k = first; k < first + count && !ErrType; k++) {
    long entry = kLineTable + kEntrySize * (k - 1);
    KvByteReader table = head();
    if (table.u8At(size_t(entry + 4)) == 0) continue;
    // A line ends where the next entry's text begins.
    long start = table.le16At(size_t(entry + 6)) + kLineTable;
    long end = table.le16At(size_t(entry + kEntrySize + 6)) + kLineTable;
    if (!DosSeek(start)) break;
    end = std::min(end, OldInSize());
    do {
      long before = here();
      ProcessLine(end);
      if (here() == before) break;
    } while (here() < end && !ErrType);
    if ((table.u8At(size_t(entry)) & 0x80) && !S.CrFlag && !ErrType) ProcessLine(std::min(Q.QaStop, OldInSize()));
  }
  if (!S.CrFlag) PutHardCr();
  EndHeadFoot();
}

bool InitQa() { return at(0) == 'T' && at(1) == 'B' && at(2) == 'W' && at(3) == 'P'; }

// The six sizes in twips: value x 1.44, the horizontal ones also x the pitch
// factor, truncated.
int twips(int value, int factorMilli) { return int(long(value) * 144 * factorMilli / 100000); }

}  // namespace

int QaReadInput() {
  Q = QaState{};
  if (!DosStart(16, InitQa)) return ErrType;
  S.LineCount = 0;
  for (int c = 1; c < kOldColTabs; c++) S.TabArray[c] = {0, c >= 6 && c <= 246 && c % 5 == 1, TABLEFT, 0};
  SetTabs();
  Q.Head = DosBytesAt(0, 1000);
  return DosBounded([] {
    // The text's offset, and its length in three bytes.
    KvByteReader h = head();
    h.seek(27);
    const long textStart = h.le16();
    h.skip(2);
    const uint16_t lengthLow = h.le16();
    Q.QaStop = textStart + (long(lengthLow) | long(h.u8()) << 16);
    // The settings block stands behind the text, the file's last part: a file
    // cut short lacks some or all of it and keeps its text, the settings the
    // cut took left to the stream's defaults.
    const bool cut = Q.QaStop + kSettingsSize > OldInSize();
    Q.Settings = DosBytesAt(Q.QaStop, kSettingsSize);
    const auto held = [](size_t at, size_t n) { return at + n <= Q.Settings.size(); };
    int pitchByte = held(28, 1) ? setting(28) : 1, factor = 1000;
    S.Pitch = 100;
    if (pitchByte == 2) S.Pitch = 120, factor = 1200;
    if (pitchByte == 3 || pitchByte == 4) S.Pitch = 170, factor = 1700;
    vdrl::PutIControl(FONTSIZE, S.Pitch);
    if (held(4, 12)) {
      S.PageWidth = twips(settingWord(4), factor);
      vdrl::PutIControl(PAGEWIDE, S.PageWidth);
      S.PageLength = twips(settingWord(10), 1000);
      if (!S.PageLength) S.PageLength = 15840;
      vdrl::PutIControl(PAGEHIGH, S.PageLength);
      int lm = twips(settingWord(6), factor);
      if (lm <= 287) lm = 0;
      vdrl::PutIControl(LMARGIN, lm);
      S.LtMargin = lm / 144;
      int rm = S.PageWidth - twips(settingWord(8), factor);
      vdrl::PutIControl(RMARGIN, rm);
      S.RtMargin = S.LastColumn = std::clamp(rm / 144, 1, 255);
      S.TopMargin = twips(settingWord(12), 1000);
      vdrl::PutIControl(TMARGIN, S.TopMargin);
      S.BotMargin = S.PageLength - twips(settingWord(14), 1000);
      vdrl::PutIControl(BMARGIN, S.BotMargin);
    }
    if (held(281, 1) && setting(281) == 1) {
      S.Alignment = 3;
      vdrl::PutBControl(ALIGNTYP, 3);
    }
    int footers = held(341, 1) ? setting(339) : 0, headers = held(341, 1) ? std::max(setting(341) - footers, 0) : 0;
    footers = std::min(footers, kMaxHeadFootLines);
    headers = std::min(headers, kMaxHeadFootLines - footers);
    if (footers) headFootLines(2, 1, footers);
    if (headers) headFootLines(1, footers + 1, headers);
    S.Alignment = 0;
    std::fill(std::begin(S.IndentFlag), std::end(S.IndentFlag), 0);
    KillIndents();
    if (!DosSeek(textStart)) return;
    S.CrFlag = 1;
    long end = std::min(Q.QaStop, OldInSize());
    while (!ErrType && !DosEnd && here() < end) {
      long before = here();
      ProcessLine(end);
      if (here() >= end) DosEnd = true;
      if (here() == before && !DosEnd) OldInNext();
    }
    if (!S.CrFlag) PutHardCr();
    if (cut && !ErrType) DosReportCut(Q.QaStop > OldInSize() ? "inside its text" : "inside its settings");
  });
}
