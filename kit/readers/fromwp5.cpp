// fromwp5: the file check, the prefix packets, the main loop, text, the one-byte
// and fixed-length codes, tab stops, attributes, sizes and font names.
#include "fromwp5.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kvbytes.h"
#include "vdglyphs.h"
#include "vdkit.h"
#include "wp5names.h"

using namespace vdwp5;

// Turns a WordPerfect 5 file into the kit's output stream. Wp5ReadInput resets the shared record
// W5 and lets InitWpf5 check the header, walk the prefix packets for fonts and column width, and
// write the opening controls. Then Wp5DispatchOne is called repeatedly, taking one item from the
// read position and passing it on as nested-text stop, text, variable-length code or short code.
// Handlers share W5 and the library's S, and must leave the read position after what they
// consumed. The packets must be read before the opening controls, which use the font names and
// column width found there.
Wp5State W5;

// The count is cut to the bytes left after pos before memory is reserved, so a huge length taken
// from the file cannot ask for more than the file holds. A position past the end or a negative
// count gives an empty vector. Callers that need the old read position must seek back themselves.
std::vector<uint8_t> Wp5ReadBytes(long pos, long n) {
  std::vector<uint8_t> out;
  OldInSeek(pos);
  n = std::min(n, std::max(OldInSize() - pos, 0L));
  out.reserve(size_t(std::max(n, 0L)));
  for (long i = 0; i < n; i++) {
    int c = OldInNext();
    if (c < 0) break;
    out.push_back(uint8_t(c));
  }
  return out;
}

namespace {

// Whole lengths of codes C0 to CF, indexed by the code minus C0, with the code byte and closing
// byte counted. C3 has 3: the code, the attribute number and the closing byte.
constexpr int kFixedLengths[16] = {4, 9, 11, 3, 3, 5, 6, 7, 4, 5, 6, 6, 8, 10, 10, 12};

// Row labels count from the start of the packet, not of the file. A length of zero or less shows
// 16 bytes.
void dumpData(long offset, long length) {
  char line[128];
  if (length <= 0) length = 16;
  std::vector<uint8_t> b = Wp5ReadBytes(offset, length);
  for (size_t row = 0; row < b.size(); row += 16) {
    int n = snprintf(line, sizeof line, "%.4lX: ", static_cast<unsigned long>(row));
    std::string text(line, size_t(n));
    std::string chars;
    for (size_t i = 0; i < 16; i++) {
      if (i && i % 4 == 0) text += ' ';
      if (row + i < b.size()) {
        snprintf(line, sizeof line, " %.2X", b[row + i]);
        text += line;
        // The high bit is dropped for the character column, so C1 shows as 'A' (41), and control
        // values show as a dot.
        int ch = b[row + i] & 0x7F;
        chars += ch >= 0x20 && ch < 0x7F ? char(ch) : '.';
      } else {
        text += "   ";
      }
    }
    text += " " + chars + "\n";
    PutString(text.c_str());
  }
}

// Takes the names of the font name pool: into the 5.1 table when there is one,
// else split at its zero bytes into the 5.0 list.
void takePoolNames() {
  // The 5.1 branch cuts a name at its zero byte, at the pool's end or at 47 bytes, whichever comes
  // first, which leaves room for the closing zero. The 5.0 branch passes over empty names, so "A",
  // zero, zero, "B" gives two entries.
  const std::vector<char>& pool = W5.FontNamePool;
  if (W5.FontSizeCount > 0) {
    for (int i = 0; i < W5.FontSizeCount; i++) {
      Wp5FontEntry& f = W5.FontSize[i];
      if (f.nameOffset >= pool.size()) {
        snprintf(f.name, sizeof f.name, "Font Undefined");
        continue;
      }
      size_t n = 0;
      while (n < kWp5FontName - 1 && f.nameOffset + n < pool.size() && pool[f.nameOffset + n]) n++;
      memcpy(f.name, pool.data() + f.nameOffset, n);
      f.name[n] = 0;
    }
    W5.FontCount = W5.FontSizeCount;
  } else {
    W5.FontList.clear();
    size_t at = 0;
    while (at < pool.size() && int(W5.FontList.size()) < kWp5Fonts) {
      size_t n = 0;
      while (at + n < pool.size() && pool[at + n]) n++;
      if (n) W5.FontList.emplace_back(pool.data() + at, n);
      at += n + 1;
    }
    W5.FontCount = int(W5.FontList.size());
  }
  if (W5.FontCount > 0) W5.FontDataFound = 1;
}

// The first table packet counts and later ones are ignored. The number of records is length / 86,
// at most 64, and is worked out again from the bytes really read: a length of 200 gives 2 records
// and leaves 28 bytes unused. If the name pool came first, the names are filled in at the end,
// since they need the offsets read here.
void readFontTable(long offset, long length) {
  if (W5.tableRead) return;
  W5.tableRead = true;
  W5.FontSizeCount = int(std::min<long>(length / kWp5FontRecord, kWp5Fonts));
  std::vector<uint8_t> b = Wp5ReadBytes(offset, long(W5.FontSizeCount) * kWp5FontRecord);
  W5.FontSizeCount = int(b.size() / kWp5FontRecord);
  for (int i = 0; i < W5.FontSizeCount; i++) {
    KvByteReader in(b.data() + size_t(i) * kWp5FontRecord, kWp5FontRecord);
    Wp5FontEntry& f = W5.FontSize[i];
    in.seek(18);
    f.nameOffset = W5.WPVer == 1 ? in.le16() : 0;
    in.seek(21);
    f.id = in.le16();
    in.seek(47);
    f.size = 2u * in.le16();
    f.name[0] = 0;
  }
  W5.FontSizesFound = W5.FontSizeCount > 0;
  if (W5.poolRead) takePoolNames();
}

}  // namespace

// Looks at a byte without disturbing the caller's place: from the input buffer when the position
// is held there, else by seeking, reading and seeking back.
int Wp5ByteAt(long pos) {
  if (pos < 0 || pos >= OldInSize()) return -1;
  if (long idx = OldInIndexOf(pos, ILast + 1); idx >= 0) return InBuf[idx];
  long back = OldInTell();
  OldInSeek(pos);
  int c = OldInNext();
  OldInSeek(back);
  return c;
}

int Wp5FixedLength(int c) { return c >= 0xC0 && c <= 0xCF ? kFixedLengths[c - 0xC0] : 1; }

// Seeks only when the read position is not already just behind the code byte, as it is after a
// normal dispatch. The code byte is not stored, so byte(0) is the first byte after it and a code
// of n bytes holds n - 1.
Wp5Code ReadFixedCode(int c, long pos, int n) {
  Wp5Code code;
  code.start = pos;
  code.code = c;
  code.length = n;
  if (OldInTell() != pos + 1) OldInSeek(pos + 1);
  code.take(n - 1);
  return code;
}

// Copies whole runs out of the input buffer while it holds some, and falls back to a single
// OldInNext when it is empty. At the end of the source the bytes already taken stay in the code.
bool Wp5Code::take(long count) {
  while (count > 0) {
    if (long k = std::min(OldInAvail(), count)) {
      append(OldInRunStart(), size_t(k));
      OldInSkip(k);
      count -= k;
      continue;
    }
    int b = OldInNext();
    if (b < 0) return false;
    put(uint8_t(b));
    count--;
  }
  return true;
}

// Follows the chain of index blocks that starts at byte 16, each a 10-byte head and then 10-byte
// entries of type, length and offset. Type 0 ends the whole walk, type FFFF is an unused entry,
// and the walk also ends after packet 8. At Display 5 and above the packets are only printed, so
// W5 gets nothing from them.
void SetImageList() {
  long block = 16;
  bool dump = Display >= 5;
  char text[160];
  // Index blocks may point back at each other: each is read once at most.
  std::vector<long> seen;
  while (block > 0 && block + 10 <= OldInSize() && !ErrType) {
    if (std::find(seen.begin(), seen.end(), block) != seen.end()) break;
    seen.push_back(block);
    // An index block's head and each entry lie inside the file.
    const std::vector<uint8_t> head = Wp5ReadBytes(block, 10);
    KvByteReader h(head.data(), head.size());
    if (h.u8() != 0xFB || h.u8() != 0xFF) break;
    const int count = h.le16();
    h.skip(2);
    const long next = long(h.le32());
    long entry = block + 10;
    // The count includes the head itself, hence i + 1: a count of 5 means four entries.
    for (int i = 0; i + 1 < count && entry + 10 <= OldInSize(); i++, entry += 10) {
      const std::vector<uint8_t> e = Wp5ReadBytes(entry, 10);
      KvByteReader in(e.data(), e.size());
      const int type = in.le16();
      const long length = long(in.le32());
      const long offset = long(in.le32());
      if (type == 0xFFFF) continue;
      // The length is compared with what is left after the offset rather than added to it, so
      // large values from the file cannot overflow the sum.
      bool inFile = offset >= 0 && offset <= OldInSize() && length <= OldInSize() - offset;
      if (dump) {
        if (type == 0) {
          PutString("\nFinished with data packets.\n");
          return;
        }
        snprintf(text, sizeof text, "\nPacket type %d, at 0x%.8lX, length 0x%.8lX:\n", type,
                 static_cast<unsigned long>(offset), static_cast<unsigned long>(length));
        PutString(text);
        if (inFile) dumpData(offset, length);
        continue;
      }
      if (type == 0) return;
      if (!inFile) continue;  // a packet beyond the file is skipped
      switch (type) {
        case 6:
          if (length >= 6) {
            const std::vector<uint8_t> w = Wp5ReadBytes(offset + 4, 2);
            const int wid = KvByteReader(w.data(), w.size()).le16();
            if (wid > 0) {  // a zero width keeps the previous one
              S.TabColWid = wid;
              // The same width times 6/5 for the output: 120 becomes 144, which is also the
              // default.
              W5.TabColTwips = int(int64_t(wid) * 6 / 5);
            }
          }
          break;
        case 7:
          // In a 5.1 file the names are found through offsets in the font table, so a pool met
          // before that table is passed over.
          if (W5.WPVer == 1 && !W5.tableRead) break;
          {
            std::vector<uint8_t> b = Wp5ReadBytes(offset, length);
            W5.FontNamePool.assign(b.begin(), b.end());
            W5.poolRead = true;
            takePoolNames();
          }
          break;
        case 8: {
          const std::vector<uint8_t> n = Wp5ReadBytes(offset, 2);
          W5.ImageCount = length >= 2 ? KvByteReader(n.data(), n.size()).le16() : 0;
          // The list begins right after its count word. An offset of 0 stands for no images.
          W5.ImageList = W5.ImageCount ? offset + 2 : 0;
          return;
        }
        case 15:
          readFontTable(offset, length);
          break;
        default:
          break;
      }
    }
    block = next;
  }
  if (dump && Display > 5) PutString("\nFinished with data headers.\n");
}

// Returns 0 after reporting an error and 1 otherwise. In dump mode it sets Done and returns 1
// before any control is written, so the main loop does not run.
int InitWpf5() {
  Progname = 22;
  OldInStart(2048);
  vdrl::InitOutBuf(2048);
  static constexpr uint8_t kMagic[4] = {0xFF, 'W', 'P', 'C'};
  std::vector<uint8_t> b = Wp5ReadBytes(0, 16);
  KvByteReader head(b.data(), b.size());
  if (head.remaining() < 16 || memcmp(head.bytes(4), kMagic, 4) != 0) {
    ReportError(VD_ERR_TYPE);
    return 0;
  }
  const uint32_t docPtr = head.le32();
  const uint8_t product = head.u8(), fileType = head.u8(), major = head.u8(), minor = head.u8();
  if (product != 1 || fileType != 10 || major != 0) {
    ReportError(VD_ERR_TYPE);
    return 0;
  }
  if (head.le16() != 0) {
    // The document is encrypted: its text cannot be read.
    fputs("fromwp5: the WordPerfect 5 document is password protected\n", stderr);
    ReportError(VD_ERR_TYPE);
    return 0;
  }
  // The version must be known before the packets are walked, because the name pool and font table
  // are read differently for 5.0 (0) and 5.1 (1).
  W5.WPVer = minor;
  W5.DocPtr = long(docPtr);
  SetImageList();
  if (Display >= 5) {
    Done = 1;
    return 1;
  }
  if (!W5.poolRead && !W5.tableRead) W5.FontDataFound = 0;
  // The text cannot begin inside the 16-byte header or beyond the file; a pointer equal to the
  // file size is accepted and means an empty text.
  if (W5.DocPtr < 16 || W5.DocPtr > OldInSize()) {
    ReportError(VD_ERR_READ);
    return 0;
  }
  // Reading the packets moved the read position, so it is set to the text here.
  OldInSeek(W5.DocPtr);
  if (ErrType) return 0;
  InitControl();
  InitEsp();
  vdrl::PutExtBControl(SUPPORT, 2);
  vdrl::PutExtBControl(SUPPORT, 6);
  vdrl::PutExtBControl(SUPPORT, 0);
  vdrl::PutIControl(COLSUNIT, W5.TabColTwips);
  vdrl::PutBControl(PAGEPROP, 23);
  vdrl::PutBControl(PAGEPROP, 26);
  vdrl::PutIControl(FONTSIZE, W5.PtSize);
  vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  const char* first = "Times";
  // The opening font is the first pool name in 5.0 and the first table record's name in later
  // versions. Without a usable name it stays Times.
  if (W5.WPVer == 0 && !W5.FontList.empty() && !W5.FontList[0].empty())
    first = W5.FontList[0].c_str();
  else if (W5.WPVer != 0 && W5.FontSizeCount > 0 && W5.FontSize[0].name[0])
    first = W5.FontSize[0].name;
  PutNamedFont(first);
  // Default stops stand 600 apart, the first at 1200, then 1800 and 2400, until the right margin
  // or the size of the table ends them.
  for (VdOldTab& t : S.TabArray) t = {};
  for (int i = 0; i < kOldWp5Tabs && 600 + 600 * i <= S.RtMargin; i++)
    S.TabArray[i] = {600 * (i + 2), 1, TABLEFT, 0};
  SetTabs();
  W5.AlignmentChar = '.';
  W5.CurrAlign = W5.DefaultAlign = 0;
  vdrl::PutBControl(ALIGNTYP, 0);
  for (auto& s : W5.Style) s[0] = 0;
  return 1;
}

namespace {
// The length of the code at p as the format lays codes out: a variable one gives
// its length after its first four bytes.
long codeLength(const uint8_t* p, long avail) {
  // The length word counts what follows the first four bytes, so a word of 10 gives a code of 14.
  // With fewer than four bytes left the result is 4, which carries the walk past the end and so
  // marks the code as cut.
  if (p[0] >= 0xD0) return avail >= 4 ? 4 + long(KvByteReader(p, size_t(avail)).le16At(2)) : 4;
  return Wp5FixedLength(p[0]);
}
}  // namespace

// W5 is replaced by a fresh record first, so nothing from an earlier run survives. The loop ends
// at an error, at Done or at the end of the source; the check for a cut document is made only when
// no error was reported.
int Wp5ReadInput() {
  W5 = Wp5State{};
  Reset();
  InstallHelpers();
  Iwp5TblReset();
  Wp5BoxReset();
  if (!InitWpf5()) return ErrType;
  while (!ErrType && !Done && Wp5DispatchOne()) {
  }
  if (S.TabType) vdrl::PutIControl(TABLEFT, 0);
  // A cut document's last code runs past the file's end, which the reading
  // passes over as a code cut short.
  if (!ErrType && OldWalkCodes(W5.DocPtr, codeLength) > OldInSize()) ReportCutSource("inside a code", S.TextChars > 0);
  W5.FontNamePool.clear();
  return ErrType;
}

bool Wp5DispatchOne() {
  long pos = OldInTell();
  int c = OldInNext();
  if (c < 0) return false;
  // The stop is tested before the byte's own meaning, since the closing bytes of nested text could
  // otherwise be taken for text or a code. Position and byte must both match. The read position is
  // put back so that ProcessStop starts at the closing bytes.
  if (W5.stop.pos >= 0 && pos == W5.stop.pos && c == W5.stop.ch) {
    OldInSeek(pos);
    ProcessStop();
  } else if (c >= 0x20 && c <= 0x7F) {
    if (W5.InTable && !S.StyleDef) Iwp5TblNoteText();
    ProcessTextByte(c, pos);
  } else if (c >= 0xD0) {
    ProcessVarLenCode(c, pos);
  } else {
    ProcessCode(c, pos);
  }
  return true;
}

void StartParaIfNeeded() {
  if (S.CrFlag) InitPara();
}

namespace {

bool endsLine(int c) { return c == 0x0A || c == 0x0C || c == 0x0D || c == 0xC1; }

// A run of spaces from pos: a tab stop at a line start, spaces elsewhere, nothing
// before a line end.
void putMultipleSpaces(long pos) {
  int before = Wp5ByteAt(pos - 1);
  // An attribute code is three bytes and ends with its own code byte, so the item before it is
  // looked for at pos - 4. The same step of 3 is made for the byte after the run. One attribute
  // code is stepped over on each side, not a series.
  if (before == 0xC3 || before == 0xC4) before = Wp5ByteAt(pos - 4);
  bool lineStart = pos <= W5.DocPtr || endsLine(before);
  int count = 0;
  long at = pos;
  int c = Wp5ByteAt(at);
  while (count < 254) {
    if (c == ' ') {
      count++;
      c = Wp5ByteAt(++at);
    } else if (c == 0x0D && Wp5ByteAt(at + 1) == ' ') {
      count++;
      at++;
      c = Wp5ByteAt(at);
    } else {
      break;
    }
  }
  int after = c;
  if (after == 0xC3 || after == 0xC4) after = Wp5ByteAt(at + 3);
  int old = S.IPos;
  // The column moves on and the run is consumed even when nothing is written, as before a line
  // end.
  S.IPos += count;
  OldInSeek(at);
  if (endsLine(after)) return;
  // The tab stop stands at the column reached times the width of a space: 5 spaces from column 10
  // at width 100 give 1500. Two spaces at a line start beyond the first column are still written
  // as spaces.
  if (!W5.InTable && lineStart && (count > 2 || old <= S.FirstColumn)) {
    vdrl::PutIControl(TABLEFT, int(int64_t(count + old) * W5.SpacesWid));
    return;
  }
  for (int i = 0; i < count; i++) PutOut(' ');
}

}  // namespace

// Text inside a style definition is dropped.
void ProcessTextByte(int c, long pos) {
  if (S.StyleDef) return;
  StartParaIfNeeded();
  // Runs are folded only outside equations and with alignment 0 or 3. When the next byte is the
  // stop position the space is written alone, so that the dispatcher meets the stop.
  if (c == ' ' && !W5.InEqn && (S.Alignment == 0 || S.Alignment == 3) && OldInLook() == ' ' &&
      !(W5.stop.pos == pos + 1)) {
    putMultipleSpaces(pos);
    return;
  }
  // In the symbol and dingbat fonts the byte selects a glyph by name; one without a name goes out
  // as the plain character.
  if ((W5.SymFont || W5.DingFont) && c >= 0x21 && c <= 0x7E) {
    std::string_view name = VdGlyphName(W5.SymFont ? CharSymList : CharZapfList, kCharSymListFirst, c);
    if (!name.empty()) {
      std::string n(name);
      PutSpecialC(n.c_str());
      return;
    }
    WriteNormalChar(c);
    return;
  }
  WriteNormalChar(c);
  // The plain characters that follow go out at once.
  long n = OldInTextRun(W5.stop.pos);
  PutOutBytes(OldInRunStart(), size_t(n));
  OldInSkip(n);
  S.IPos += int(n);
}

// A set that is not listed, a number at or above the set's bound, or a character without a name
// becomes a space, which keeps the words apart. In set 4, for example, 78 is looked up and 79
// gives a space.
void PutExtendedChar(int c, int set) {
  static constexpr struct {
    int set, bound;
  } kBounds[] = {{1, 235}, {3, 48}, {4, 79}, {5, 36}, {6, 220}, {7, 224}, {8, 200}};
  for (const auto& b : kBounds) {
    if (b.set != set || c >= b.bound) continue;
    if (const char* name = Wp5CharName(set, c)) {
      PutSpecialC(name);
      return;
    }
  }
  WriteNormalChar(' ');
}

// Goes back to the alignment in force and ends the indents; used after hard returns and page
// breaks. The control is written only on a change.
void StopAlignment() {
  if (W5.CurrAlign != S.Alignment) {
    S.Alignment = W5.CurrAlign;
    vdrl::PutBControl(ALIGNTYP, S.Alignment);
  }
  KillIndents();
}

// Writes a tab of the given kind from a C1 code: flags in byte 0, position in the word at 3,
// column in byte 5. Kinds other than TABLEFT stay active until code 83 closes them.
void PutAlignTab(int record, const Wp5Code& code) {
  StartParaIfNeeded();
  int f = code.byte(0);
  vdrl::PutBControl(TABFILL, f & 0x10 ? '.' : ' ');
  int p = code.s16(3);
  // A tab must move forward. A position at or left of the margin or the last tab is replaced by
  // the next stop after the larger of it and the last tab; without such a stop that larger value
  // is used. After a margin release the position is kept as given.
  if (!S.lMargRelease && (S.LtMargin >= p || S.prevTabPos >= p)) {
    int from = std::max(S.prevTabPos, p);
    int stop = NextStopAfter(from);
    p = stop >= 0 ? stop : from;
  }
  int wid = S.TabColWid > 0 ? S.TabColWid : 120;
  int c = p / wid;
  // A tab that falls far back while the line is nearly full belongs to a new line. With p 1200 and
  // width 120 the column is 10; at column 60 with a last column of 75, both tests hold (20 < 60,
  // 55 < 60) and a hard return is written.
  if (c + 10 < S.IPos && S.StdLastColumn - 20 < S.IPos) PutHardCr();
  int col = code.byte(5);
  // The code's own column is used unless it lies more than one beyond the computed one: for c =
  // 10, 11 is taken but 12 gives 10.
  S.IPos = c + 1 < col ? c : col;
  vdrl::PutIControl(record, p);
  if (record != TABLEFT) W5.tabIsActive = 1;
  S.prevTabPos = S.prevLindent = p;
}

namespace {

// The top two bits of the flag byte choose the family, and bits 20 and 08 the variant. So 48 is a
// right tab, 40 a decimal tab, C8 a centred tab and C0 centres the line.
void codeC1(const Wp5Code& code) {
  int f = code.byte(0);
  switch (f >> 6) {
    case 0:
      PutAlignTab(TABLEFT, code);
      break;
    case 1:
      if (f & 0x20) {
        if (S.CrFlag) {
          S.Alignment = 1;
          vdrl::PutBControl(ALIGNTYP, 1);
        } else {
          vdrl::PutBControl(ALEADER, f & 0x10 ? '.' : ' ');
          S.Alignment = 7;
          vdrl::PutBControl(ALIGNTYP, 7);
        }
      } else {
        PutAlignTab(f & 0x08 ? TABRIGHT : TABDECIM, code);
        W5.tabIsActive = 1;
      }
      break;
    case 2: {
      // The column count of a margin release: 5.0 gives the old column, 5.1 the
      // new one; any other minor version is read as 5.1.
      int n = W5.WPVer == 0 ? code.byte(1) - code.byte(5) : S.IPos - code.byte(5);
      n = std::clamp(n, 0, 255);
      int wid = S.TabColWid > 0 ? S.TabColWid : 120;
      // The release is made in one of three ways: an immediate indent at the first column, a
      // larger hanging indent at a paragraph start, or backspaces over what is already on the
      // line. From column 20 with n = 5 and first column 10, five backspaces go out and the column
      // becomes 15.
      if (S.IPos == S.FirstColumn) {
        vdrl::PutIControl(IMMEDIND, n * wid);
      } else if (S.CrFlag) {
        S.Hindent += n * wid;
      } else {
        int k = S.IPos - n < S.FirstColumn ? n - 1 : n;
        for (int i = 0; i < k; i++) PutOut(VIF_BACKSPACE);
      }
      S.IPos = std::max(S.IPos - n, S.FirstColumn);
      // Lets PutAlignTab accept a tab position left of the margin.
      S.lMargRelease = 1;
      break;
    }
    default:
      if (f & 0x08) {
        PutAlignTab(TABCENTR, code);
        W5.tabIsActive = 1;
      } else {
        // The alignment is to hold for a new paragraph, so text already on the line is ended
        // first.
        if (!S.CrFlag) PutHardCr();
        S.Alignment = 2;
        vdrl::PutBControl(ALIGNTYP, 2);
      }
      break;
  }
}

// Through the next byte equal to c; the bytes between are returned (at most max).
std::string readThrough(int c, size_t max) {
  std::string out;
  for (int b; (b = OldInNext()) >= 0 && b != c;)
    if (out.size() < max) out += char(b);
  return out;
}

}  // namespace

void ProcessCode(int c, long pos) {
  if (Display >= 2) {
    char line[64];
    snprintf(line, sizeof line, "Code %d at %.8lX.\n", c, static_cast<unsigned long>(pos));
    fputs(line, stdout);
  }
  // Within a style definition, text and breaks are not written, but codes that carry data are
  // still read in full so that the next item starts at the right place.
  bool style = S.StyleDef != 0;
  if (c == 0xC3 || c == 0xC4) {
    // Attribute codes, the most frequent: the number and the closing byte.
    int n = OldInNext();
    OldInNext();
    if (c == 0xC3)
      StartAttr(n);
    else
      EndAttr(n);
    return;
  }
  switch (c) {
    case 0x02:
    case 0x04:
      if (style) break;
      StartParaIfNeeded();
      vdrl::PutBControl(MERGTYPE, c == 0x04);
      break;
    case 0x06: {
      // A merge field: its name runs through a first '^' up to a second one. With
      // no second '^' the field ends at the end of the document.
      readThrough('^', 0);
      long nameEnd = OldInTell();
      std::string rest;
      for (int b; (b = OldInLook()) >= 0 && b != '^';) rest += char(OldInNext());
      OldInSeek(nameEnd);
      std::vector<uint8_t> field = Wp5ReadBytes(pos + 1, std::max(0L, nameEnd + long(rest.size()) - 1 - (pos + 1)));
      OldInSeek(nameEnd + long(rest.size()));
      if (!style) {
        std::string f(field.begin(), field.end());
        if (f.size() > 255) f.resize(255);
        vdrl::PutSControl(DATABASE, f.c_str());
      }
      S.IPos += int(field.size());
      break;
    }
    case 0x07:
    case 0x0F:
      readThrough(c, 0);
      break;
    case 0x10:
    case 0x13: {
      std::string name = readThrough(c, 255);
      if (!style) vdrl::PutSControl(FILENAME, name.c_str());
      S.IPos += int(name.size());
      break;
    }
    case 0x0A:
      if (style) break;
      PutHardCr();
      StopAlignment();
      break;
    case 0x0B:
      if (style) break;
      if (S.InColumn)
        WriteNormalChar(' ');
      else
        PutSoftPage();
      break;
    case 0x0C:
      if (style) break;
      // While columns remain, a hard page moves to the next column; after the last it is a real
      // page break.
      if (S.InColumn && S.ColArrPtr < S.ColArrCount) {
        PutHardCr();
        GetNextColumn();
      } else {
        PutHardPage();
      }
      S.CrFlag = 1;
      StopAlignment();
      break;
    case 0x0D:
      if (!style) PutSoftCr(1);
      break;
    case 0x81:
    case 0x82:
      W5.DefaultAlign = c == 0x81 ? 3 : 0;
      vdrl::PutBControl(ALIGNTYP, W5.DefaultAlign);
      break;
    case 0x83:
      // Closes an active tab by writing a left tab at 0, then restores the alignment. Unlike
      // StopAlignment it leaves the indents alone.
      if (W5.tabIsActive) {
        vdrl::PutIControl(TABLEFT, 0);
        W5.tabIsActive = 0;
      }
      if (W5.CurrAlign != S.Alignment) {
        S.Alignment = W5.CurrAlign;
        vdrl::PutBControl(ALIGNTYP, S.Alignment);
      }
      break;
    case 0x87:
      if (!style) BeginColumnLayout();
      break;
    case 0x88:
      if (!style) EndColumnLayout();
      break;
    case 0x8C:
      if (style) break;
      PutHardCr();
      if (S.InColumn)
        GetNextColumn();
      else
        PutSoftPage();
      break;
    case 0x8E:
      StartBoxNum();
      break;
    case 0x90:
      if (!style) PutSoftCr(0);
      break;
    case 0x91:
    case 0x92:
    case 0x95:
      if (!style) PutSoftPage();
      break;
    case 0x99:
      if (!style) PutHardCr();
      break;
    case 0x9E:
    case 0x9F:
      vdrl::PutBControl(HYPHMODE, c == 0x9F);
      break;
    case 0xA0:
    case 0xA9:
    case 0xAA:
      if (style) break;
      StartParaIfNeeded();
      WriteNormalChar(c == 0xA0 ? int(VIF_REQSPACE) : '-');
      if (c == 0xAA) PutSoftCr(0);
      break;
    case 0xAB:
      if (style) break;
      WriteNormalChar('-');
      PutSoftPage();
      break;
    case 0xAC:
    case 0xAD:
    case 0xAE:
      if (style) break;
      PutOut(VIF_SOFTHYPHEN);
      if (c == 0xAD) PutSoftCr(0);
      if (c == 0xAE) PutSoftPage();
      break;
    case 0xAF:
    case 0xB0:
      if (style) break;
      EndColumnLayout();
      if (c == 0xAF)
        PutHardCr();
      else
        PutHardPage();
      break;
    default:
      if (c >= 0xC0 && c <= 0xCF) {
        // The bytes are taken before the inner switch, so codes without a case there are passed
        // over whole.
        Wp5Code code = ReadFixedCode(c, pos, Wp5FixedLength(c));
        switch (c) {
          case 0xC0:
            if (style) break;
            StartParaIfNeeded();
            PutExtendedChar(code.byte(0), code.byte(1));
            break;
          case 0xC1:
            if (!style) codeC1(code);
            break;
          case 0xC2:
            S.Lindent = code.u16(5);
            IndentOrNot();
            if (code.byte(0) & 1) {
              // An indent from both sides moves the right edge in by as much as the left: an
              // indent at 1800 with the margin at 1200 gives 600.
              S.Rindent = S.Lindent - S.LtMargin;
              vdrl::PutIControl(RBLKIND, S.Rindent);
            }
            break;
          case 0xC5:
            vdrl::PutBControl(BLOCKDEF, 1 - (code.byte(0) & 1));
            break;
          case 0xC6:
            KillIndents();
            break;
          case 0xC7:
            if (style) break;
            StartParaIfNeeded();
            WriteNormalChar(code.byte(1));
            break;
          default:
            break;
        }
      }
      break;
  }
}

void SetWpf5Tabs(const Wp5Code& code) {
  for (VdOldTab& t : S.TabArray) t = {};
  // After the header (subcode and length) and 100 bytes of old tab data.
  int at = 3 + 100;
  for (int i = 0; i < kOldWp5Tabs; i++) {
    int p = code.u16(at + 2 * i);
    // Position 0 and positions from 8000 hex up mark unused entries, which stay empty.
    if (p != 0 && p < 0x8000) S.TabArray[i] = {p, 1, TABLEFT, 0};
  }
  at += 2 * kOldWp5Tabs;
  static constexpr int kKinds[4] = {TABLEFT, TABCENTR, TABRIGHT, TABDECIM};
  for (int i = 0; i < kOldWp5Tabs / 2; i++) {
    int b = code.byte(at + i);
    for (int half = 0; half < 2; half++) {
      // Each byte describes two stops, the high half first. The low two bits pick the kind and bit
      // 4 asks for dots: 61 hex gives a right tab with dots, then a centred tab without.
      int kind = half ? b & 0x0F : b >> 4;
      VdOldTab& t = S.TabArray[2 * i + half];
      t.kind = kKinds[kind & 3];
      t.fill = kind & 4 ? '.' : 0;
    }
  }
  SetTabs();
}

// Size and space width are always worked out from BaseSize and OptimumWidth, never from the
// current values, so repeated calls do not add up. From base 1000 and width 100, factor 0 gives
// 2400 and 200, factor 4 gives 600 and 60, and factor 5 the base itself.
void AdjustSizes() {
  int b = W5.BaseSize, w = W5.OptimumWidth;
  switch (W5.SizeFactor) {
    case 0: W5.PtSize = b < 1200 ? b + 1400 : b + 2400; w *= 2; break;
    case 1: W5.PtSize = b < 1200 ? b + 800 : b + 1200; w = w + w / 2; break;
    case 2: W5.PtSize = b + 200; w = w + w / 5; break;
    case 3: W5.PtSize = b - 200; w = w - w / 5; break;
    case 4: W5.PtSize = b - 400; w = w - 2 * w / 5; break;
    default: W5.PtSize = b; break;
  }
  // A small base could otherwise reach zero: 400 with factor 4 gives 0 and is raised to 100.
  W5.PtSize = std::max(W5.PtSize, 100);
  vdrl::PutIControl(FONTSIZE, W5.PtSize);
  W5.SpacesWid = w;
  if (W5.AutoLineSpace) {
    W5.LineHeight = W5.PtSize / 5;
    // The line factor is in 256ths: size 1200 gives a height of 240, and a factor of 384 makes the
    // spacing 360.
    S.LineSpacing = int(int64_t(W5.LineHeight) * W5.LineFactor / 256);
    vdrl::PutIControl(NORMLSPC, S.LineSpacing);
  }
}

void StartAttr(int n) {
  switch (n) {
    case 0: case 1: case 2: case 3: case 4:
      W5.SizeFactor = n;
      AdjustSizes();
      break;
    case 5: PutScript(1); break;
    case 6: PutScript(2); break;
    case 8:
      S.ItalicAttr = 1;
      // A font that is slanted by itself needs no italic control outside tables. The attribute is
      // remembered in either case, so that PutNamedFont knows of it when the font changes. Bold
      // below follows the same idea, without the table exception.
      if (!S.Obliquing || W5.InTable) PutItalic(1);
      break;
    case 9: PutShadow(1); break;
    case 10: vdrl::PutBControl(MARKINS, 1); break;
    case 11: S.UnderLine = 2; PutUnderScore(1); break;
    case 12:
      S.BoldAttr = 1;
      if (!S.Bolding) PutBold(1);
      break;
    case 13: PutStrike(1); break;
    case 14: S.UnderLine = 1; PutUnderScore(1); break;
    default: break;
  }
}

void EndAttr(int n) {
  switch (n) {
    case 0: case 1: case 2: case 3: case 4:
      // The end of a size attribute goes straight back to the base size, not to an outer size
      // attribute.
      W5.SizeFactor = 5;
      AdjustSizes();
      break;
    case 5: case 6: PutScript(0); break;
    case 8:
      S.ItalicAttr = 0;
      if (!S.Obliquing || W5.InTable) PutItalic(0);
      break;
    case 9: PutShadow(0); break;
    case 10: vdrl::PutBControl(MARKINS, 0); break;
    case 11: S.UnderLine = 2; PutUnderScore(0); break;
    case 12:
      S.BoldAttr = 0;
      if (!S.Bolding) PutBold(0);
      break;
    case 13: PutStrike(0); break;
    case 14: S.UnderLine = 1; PutUnderScore(0); break;
    default: break;
  }
}

// There is one slot. A save while it is full only sets again, and the next RestoreFont just clears
// that mark, so a nested pair leaves the outer save untouched. The mark is not a count and covers
// one nested save at a time. Neither function writes controls, and the family and its symbol flags
// are not saved.
void SaveFont() {
  auto& f = W5.fontSave;
  if (f.full) {
    f.again = 1;
    return;
  }
  f = {1, 0, W5.SizeFactor, W5.PtSize, W5.BaseSize, W5.LineHeight, W5.LineFactor, W5.AutoLineSpace,
       W5.SpacesWid, W5.OptimumWidth};
  W5.SizeFactor = 5;
  W5.PtSize = W5.BaseSize = 1000;
  W5.LineHeight = 200;
  W5.LineFactor = 256;
  W5.AutoLineSpace = 1;
  W5.SpacesWid = W5.OptimumWidth = 100;
}

void RestoreFont() {
  auto& f = W5.fontSave;
  if (f.again) {
    f.again = 0;
    return;
  }
  if (!f.full) return;
  W5.SizeFactor = f.SizeFactor;
  W5.PtSize = f.PtSize;
  W5.BaseSize = f.BaseSize;
  W5.LineHeight = f.LineHeight;
  W5.LineFactor = f.LineFactor;
  W5.AutoLineSpace = f.AutoLineSpace;
  W5.SpacesWid = f.SpacesWid;
  W5.OptimumWidth = f.OptimumWidth;
  f.full = 0;
}

namespace {

bool endsWith(const std::string& s, const char* tail) {
  size_t n = strlen(tail);
  // The name must be longer than the ending, so a font called just "Bold" keeps its name, and
  // cutting the ending plus one separator cannot go below zero.
  return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

void dropTrailingBlanks(std::string& s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
}

// What a font name stands for: the family written, and whether the name makes the
// text bold or slanted, or is the dingbat or symbol font.
struct FontLook {
  std::string family;
  int bold = 0, slant = 0, ding = 0, sym = 0;
};

// Endings are stripped until none is left, gathering bold and slant, and the rest is matched to a
// family. "Helv Bold Italic (AC)" loses its bracket, then "Bold Italic", and becomes Helvetica,
// bold and slanted.
FontLook lookOf(const std::string& given) {
  FontLook look;
  std::string name = given;
  static constexpr struct {
    const char* ending;
    int bold, slant;
  } kEndings[] = {{"Bold", 1, 0},    {"Demi", 1, 0},   {"Book", 0, 0},    {"Light", 0, 0},
                  {"Medium", 0, 0},  {"Regular", 0, 0}, {"Bold Italic", 1, 1}, {"Italic", 0, 1},
                  {"Kursiv", 0, 1},  {"Oblique", 0, 1}};
  for (bool again = true; again;) {
    again = false;
    dropTrailingBlanks(name);
    size_t n = name.size();
    // A two-character bracket such as "(AC)" is cut with the character before it, which uncovers
    // the ending behind it.
    if (n >= 5 && name[n - 1] == ')' && name[n - 4] == '(') {
      name.resize(n - 5);
      dropTrailingBlanks(name);
    }
    for (const auto& e : kEndings) {
      if (!endsWith(name, e.ending)) continue;
      name.resize(name.size() - strlen(e.ending) - 1);
      dropTrailingBlanks(name);
      look.bold |= e.bold;
      look.slant |= e.slant;
      again = true;
      break;
    }
  }
  if ((name.compare(0, 3, "ITC") == 0 || name.compare(0, 3, "BSN") == 0) && name.size() > 4) name.erase(0, 4);
  static constexpr struct {
    const char* prefix;
    const char* family;  // null: the name is kept
  } kFamilies[] = {{"Courier", "Courier"},       {"Swiss", "Swiss"},       {"Gourmand", "Bookman"},
                   {"Pageant", "ZapfChancery"},  {"Roman", "Times"},       {"Tiempo", "Times"},
                   {"Serif", "Times"},           {"CG_Times", "Times"},    {"Tms", "Times"},
                   {"Helv Nar", "Helvetica Narrow"}, {"Helvetica Nar", "Helvetica Narrow"},
                   {"San Serif", "Helvetica"},   {"Sans Serif", "Helvetica"}, {"Univers", "Helvetica"},
                   {"Geneva", "Helvetica"},      {"Helv", "Helvetica"},    {"Line", "Courier"},
                   {"Pica", "Courier"},          {"Journal", "Courier"},   {"Financial", "Courier"},
                   {"PC", "Courier"},            {"Elite", "Courier"},     {"Zapf Dingbat", nullptr},
                   {"Symbol", nullptr}};
  // The first matching prefix wins, so longer ones must stand earlier: "Helv Nar" before "Helv".
  // Names that match nothing are kept.
  for (const auto& f : kFamilies) {
    if (name.compare(0, strlen(f.prefix), f.prefix) != 0) continue;
    if (f.family)
      name = f.family;
    else if (f.prefix[0] == 'Z')
      look.ding = 1;
    else
      look.sym = 1;
    break;
  }
  // The family must never be empty, because PutNamedFont takes an empty one for an unused slot.
  if (name.empty()) name = "Times";
  look.family = std::move(name);
  return look;
}

}  // namespace

void PutNamedFont(const char* given) {
  // A document changes among a few fonts again and again: the last names' looks are
  // kept.
  struct Kept {
    std::string given;
    FontLook look;
  };
  static Kept kept[4];
  static unsigned next = 0;
  const std::string_view name(given, strnlen(given, 1024));
  const FontLook* look = nullptr;
  for (const Kept& k : kept)
    if (!k.look.family.empty() && k.given == name) look = &k.look;
  if (!look) {
    // Slots are replaced in turn, so the oldest entry goes first, whether or not it was used
    // lately.
    Kept& k = kept[next++ % 4];
    k.given = name;
    k.look = lookOf(k.given);
    look = &k.look;
  }
  int oldBold = S.Bolding, oldSlant = S.Obliquing;
  S.Bolding = look->bold;
  S.Obliquing = look->slant;
  W5.DingFont = look->ding;
  W5.SymFont = look->sym;
  W5.family = look->family;
  vdrl::PutSControl(FONTNAME, look->family.c_str());
  // Weight and slant are written only when the font changes them and the matching attribute is
  // off. With the attribute on, the text already has that look, and EndAttr checks S.Bolding and
  // S.Obliquing when it ends.
  if (S.Bolding != oldBold && !S.BoldAttr) PutBold(S.Bolding);
  if (S.Obliquing != oldSlant && !S.ItalicAttr) PutItalic(S.Obliquing);
}
