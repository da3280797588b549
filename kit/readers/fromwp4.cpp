// fromwp: the conversion kit's input module for WordPerfect 4.2 documents. The
// file has no header: text, one-byte codes and multi-byte codes that begin and
// end with the same byte. It works in character columns (vdcol).
#include "fromwp4.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dosread.h"
#include "ilnumbers.h"
#include "vdkit.h"

using namespace vdcol;

namespace {

// What this reader keeps between codes beyond the shared state S. Wp4ReadInput assigns a fresh one
// at its start, so nothing carries over from an earlier conversion.
struct Wp4State {
  // Set by the script codes 0xBC and 0xBD while a raised or lowered run is open in the output;
  // writeTextChar clears both when it closes the run.
  int SuperPending = 0, SubPending = 0;
  // The alignment endAlignment goes back to after a centred or flush-right stretch: 3 at the
  // start, then 3 or 0 as codes 0x81 and 0x82 choose.
  int DefaultAlign = 3;
  // Paragraph numbering, levels 0 to 6.
  char PNstream[9] = "ParaNum";
  // The number style per level: 1 to 4, or 0 when the format's low nibble names none of these.
  int PNsym[7] = {};
  // The characters before and after the number, 0 meaning none.
  int PNpre[7] = {0, 0, 0, 0, 0, '(', '('};
  int PNsuf[7] = {'.', '.', '.', '.', ')', ')', ')'};
  int PNstval[7] = {1, 1, 1, 1, 1, 1, 1};
  int PNval[7] = {1, 1, 1, 1, 1, 1, 1};
  // 0 for a level whose number shows the levels above it too; putParaNumber then counts the width
  // of all of them.
  int PNlast[7] = {1, 1, 1, 1, 1, 1, 1};
  // Nonzero once a separate stream beginning at that level has been defined, so that it is defined
  // once and reset afterwards.
  int PNdef[7] = {};
  uint8_t PNbyte[7] = {};
  // PNfix is the first level of the stream in use, 0 for the main one. PNstart says that a
  // definition went out and no number has followed yet. PNreset asks the next number to restart
  // the count.
  int PNdefined = 0, PNstart = 0, PNreset = 0, PNlevel = 0, OldPNlevel = 0, PNfix = 0;
  // A code (or an extended character) that the file's end cut before its
  // closing byte.
  bool CodeCut = false;
};

Wp4State W4;

// Longer field and file names are still read to their end, but what goes out is cut to this many
// bytes.
constexpr size_t kFieldMax = 80;

// Recognises a file that does begin with a header, which Wp4ReadInput refuses. The length is
// tested first, so a file under ten bytes is never taken for one.
bool isWp5(const uint8_t* h, size_t n) {
  return n >= 10 && h[0] == 0xFF && h[1] == 'W' && h[2] == 'P' && h[3] == 'C' && h[8] == 1 && h[9] == 10;
}

// The bytes of a multi-byte code after its code byte, up to and without the
// closing byte; at most max of them are kept. The cursor is left after the
// closing byte (or at the end).
std::string codeBody(int code, size_t max = 255) {
  std::string out;
  // Bytes past max are read but not kept, so the cursor ends at the same place whatever max is; a
  // max of 0 simply skips the code.
  for (int b; (b = OldInNext()) >= 0 && b != code;)
    if (out.size() < max) out += char(b);
  return out;
}

// The bytes a multi-byte code of fixed length has after its code byte, the
// closing one included.
int fixedLength(int code) {
  // Each n counts the closing byte: 0xC0 with 5 has four bytes of data and then 0xC0 again.
  static constexpr struct {
    uint8_t code, n;
  } kLengths[] = {{0xC0, 5}, {0xC1, 3}, {0xC2, 2}, {0xC3, 4}, {0xC4, 4}, {0xC7, 5}, {0xCA, 2}, {0xCB, 5},
                  {0xCC, 3}, {0xCD, 2}, {0xCE, 3}, {0xD0, 5}, {0xD3, 3}, {0xD4, 3}, {0xD5, 3}, {0xD6, 5},
                  {0xD8, 3}, {0xD9, 3}, {0xDA, 3}, {0xDE, 3}, {0xE0, 3}, {0xE4, 5}, {0xE5, 22}, {0xE6, 10},
                  {0xEB, 31}, {0xEC, 3}, {0xEE, 43}, {0xEF, 17}, {0xFF, 3}};
  for (const auto& l : kLengths)
    if (l.code == code) return l.n;
  // Zero means that no length is known, and multiBody then searches for the closing byte.
  return 0;
}

// A multi-byte code's bytes after its code byte, without the closing byte: by
// its fixed length, else through the next equal byte.
std::string multiBody(int code) {
  // The length comes first because a data byte may equal the code: a margin of 192 inside 0xC0
  // would end a search too early and leave the rest to be read as text.
  int n = fixedLength(code);
  if (!n) return codeBody(code);
  std::string out;
  for (int i = 0; i < n; i++) {
    int b = OldInNext();
    if (b < 0) break;
    out += char(b);
  }
  // The count included the closing byte, which callers do not expect in the body.
  if (!out.empty()) out.pop_back();
  return out;
}

// A byte beyond the end of a short body reads as 0, so callers index without testing the size. The
// cast keeps bytes above 127 from turning negative.
int at(const std::string& body, size_t k) { return k < body.size() ? uint8_t(body[k]) : 0; }

// FindTabEnd stores the offset of the byte that ends the field. Callers run this after that byte
// has been read and before they write the line end, page or next tab it stands for.
void CheckWpfTabEnd() { CheckTabEnd(OldInTell()); }

// Writes the margin in twips and keeps it in columns: column 10 at 144 twips a column gives 1440.
// ColTwips must already fit the current pitch.
int putLeftMargin(int column) {
  column = std::clamp(column, 0, 255);
  vdrl::PutIControl(LMARGIN, int(int64_t(S.ColTwips) * column));
  S.LtMargin = S.FirstColumn = column;
  return column;
}

// The lowest column is 1 here, so a zero byte in the file never gives a right margin of 0.
int putRightMargin(int column) {
  column = std::clamp(column, 1, 255);
  vdrl::PutIControl(RMARGIN, int(int64_t(S.ColTwips) * column));
  S.RtMargin = S.LastColumn = column;
  return column;
}

// Whether the next byte is the code `script` again and marks a character (not a
// footnote's mark): the file marks each character of a raised or lowered word,
// the stream keeps them one run.
bool scriptGoesOn(int script) {
  // Two bytes have to be seen, so the second is reached by reading the first, and the seek then
  // undoes that read.
  if (OldInLook() != script) return false;
  const long at = OldInTell();
  OldInNext();
  const int after = OldInLook();
  OldInSeek(at);
  return after >= 0 && after != 0xE2;
}

// Writes one character and ends its script unless the next character has the same one. For 0xBC a
// 0xBC b the run opens before a, stays open because 0xBC and b follow, and closes after b.
void writeTextChar(int c) {
  WriteNormalChar(c);
  if (W4.SuperPending || W4.SubPending) {
    if (scriptGoesOn(W4.SuperPending ? 0xBC : 0xBD)) return;
    vdrl::PutBControl(SUPERSUB, 0);
    W4.SuperPending = W4.SubPending = 0;
  }
}

// Measures the tab field from the read position: its width and the offset of its
// first '.'; the field ends at a line end or a code that ends it.
void FindTabEnd() {
  // The measuring is a look ahead: both ways out seek back here, so the field's text is still read
  // and written in the usual way.
  long back = OldInTell();
  int width = 0;
  S.TabDecimal = 0;
  bool dot = false;
  // The columns left up to the right margin and two more, at least 1; a field wider than this
  // counts as having no end on the line.
  int limit = std::max(S.RtMargin - S.IPos + 2, 1);
  for (int b; (b = OldInNext()) >= 0;) {
    // In a header or footer whatever byte comes first ends the field, so its width is 0. In a
    // footnote the note's own closing codes end it too.
    bool end = (b >= 0x09 && b <= 0x0D) || b == 0x8C || b == 0x88 || b == 0xAA || b == 0xAB || b == 0xAD ||
               b == 0xAE || b == 0xAF || b == 0xB0 || b == 0xC4 || S.Header || S.Footer ||
               (S.Footnote && (b == 0xD2 || b == 0xE2));
    if (end) {
      // The ending byte has been read already, so its offset is one less than the position.
      S.TabEndPtr = OldInTell() - 1;
      S.TabDataWid = width;
      OldInSeek(back);
      return;
    }
    // An extended character is three bytes, 0xE1, the character and 0xE1 again, but takes one
    // column.
    if (b == 0xE1) {
      OldInNext();
      OldInNext();
      width++;
    } else if (b >= 0xC0 && b <= 0xFE) {
      // Other multi-byte codes are passed over without adding to the width.
      codeBody(b, 0);
    } else if (b >= 0x20 && b < 0x7F) {
      if (b == '.' && !dot) {
        // The columns before the first point: 12.50 gives a TabDecimal of 2 and a width of 5.
        S.TabDecimal = width;
        dot = true;
      }
      width++;
    }
    if (width > limit) break;
  }
  // No end within the line: the open tab is closed.
  if (S.TabType) vdrl::PutBControl(S.TabType, 0);
  S.TabType = 0;
  // Marks that no field end is known; the end of the file leads here as well.
  S.TabEndPtr = -1;
  S.TabDataWid = width;
  OldInSeek(back);
}

// A tab: the field that follows is measured, then the tab written.
void PutTab() {
  FindTabEnd();
  WriteTab();
}

// A tab that lines text up on a character. Body byte 1 is the stop and byte 2 the column where the
// text starts: 40 and 32 give a width of 8 and leave IPos at 32.
void putAlignTab(int c, const std::string& body) {
  if (S.CrFlag) InitPara();
  int p = at(body, 1), q = at(body, 2);
  vdrl::PutBControl(TABWIDTH, p - q);
  // The top bit of c asks for dots as fill, the other seven are the character to align on.
  vdrl::PutBControl(TABFILL, c & 0x80 ? '.' : ' ');
  int ch = c & 0x7F;
  if (ch == '.') {
    vdrl::PutBControl(TABDECIM, p);
    S.TabType = TABDECIM;
  } else {
    uint8_t arg[2] = {uint8_t(p), uint8_t(ch)};
    vdrl::PutControl(TABSPECL, 2, arg);
    S.TabType = TABSPECL;
  }
  S.IPos = q;
}

// A tab with its text centred on column p. FindTabEnd must have run before, since its width places
// the text when the file gives no start.
void putCenterTab(const std::string& body) {
  if (S.CrFlag) InitPara();
  int p = at(body, 1), q = at(body, 2);
  // With a stop at 40 and text 10 wide the start is 35, and the tab written is 5 wide.
  if (q == 0) q = p - S.TabDataWid / 2;
  vdrl::PutBControl(TABWIDTH, p - q);
  vdrl::PutBControl(TABCENTR, p);
  S.TabType = TABCENTR;
  S.IPos = q;
}

void setTabType(int kind, int stop) {
  // Also keeps the index inside TabArray.
  if (stop < 2 || stop >= kOldColTabs) return;
  VdOldTab& t = S.TabArray[stop];
  // Kinds 4, 6 and 7 are 0, 2 and 3 with a dot fill. Other values leave the stop as it was.
  switch (kind) {
    case 0: t.kind = TABLEFT; break;
    case 1: t.kind = TABCENTR; break;
    case 2: t.kind = TABRIGHT; break;
    case 3: t.kind = TABDECIM; break;
    case 4: t.kind = TABLEFT; t.fill = '.'; break;
    case 6: t.kind = TABRIGHT; t.fill = '.'; break;
    case 7: t.kind = TABDECIM; t.fill = '.'; break;
    default: break;
  }
}

// Stops from a bit map, bit 7 of the first byte being column 0.
void calcTabs(const std::string& map) {
  for (size_t i = 0; i < map.size(); i++)
    for (int bit = 0; bit < 8; bit++)
      if (uint8_t(map[i]) & (0x80 >> bit)) {
        // Bit 2 of the second byte is column 10. Column 0 is never set, and the array's size
        // limits the rest.
        int col = int(i) * 8 + bit;
        if (col > 0 && col < kOldColTabs) S.TabArray[col].set = 1;
      }
}

// Replaces all tab stops. 0xC9 holds a map of 20 bytes, 160 columns; the other code holds one of
// 32 bytes, 256 columns, followed by a kind for each stop.
void setWpfTabs(int code) {
  std::string body = codeBody(code, 200);
  InitializeTabs();
  if (code == 0xC9) {
    // The start is held to the body's size because substr throws when it begins past the end.
    calcTabs(body.substr(std::min<size_t>(20, body.size()), 20));
  } else {
    calcTabs(body.substr(std::min<size_t>(52, body.size()), 32));
    std::string kinds = body.size() > 84 ? body.substr(84, 20) : std::string();
    int stop = 0;
    for (size_t i = 0; i < kinds.size() * 2; i++) {
      // Two kinds share a byte, the high nibble belonging to the earlier stop.
      int nib = i % 2 == 0 ? uint8_t(kinds[i / 2]) >> 4 : uint8_t(kinds[i / 2]) & 0x0F;
      // The (i + 1)th stop counted from column 0.
      int saved = S.IPos, savedLast = S.LastColumn;
      // FindNextTab searches from the shared position, so position and last column are lent to it
      // for the call and put back at once.
      S.IPos = stop;
      S.LastColumn = 254;
      stop = FindNextTab();
      S.IPos = saved;
      S.LastColumn = savedLast;
      // The map has no more stops, and the nibbles left over are ignored.
      if (!stop) break;
      setTabType(nib, stop);
    }
  }
  SetTabs();
}

void setWpfColumns(int code) {
  std::string body = codeBody(code);
  // The offset of the count byte in each of the two codes; pairs of start and end columns follow
  // it.
  size_t skip = code == 0xDD ? 11 : 49;
  int count = at(body, skip) & 0x7F;
  count = std::min(count, kOldColColumns);
  for (VdOldColumn& c : S.ColArray) c = {};
  int firstStart = at(body, skip + 1);
  // The margin moves out to a first column that starts left of it. S.LtMargin stays as it was, so
  // that the codes ending the columns can write it again.
  if (count && firstStart < S.LtMargin) vdrl::PutIControl(LMARGIN, firstStart * 144);
  vdrl::PutBControl(COLCLR, 0);
  for (int i = 1; i <= count; i++) {
    int start = at(body, skip + 2 * size_t(i) - 1), end = at(body, skip + 2 * size_t(i));
    vdrl::PutBControl(COLDEF, i);
    vdrl::PutBControl(COLPOSIT, start);
    // Columns 10 to 35 give a width of 25; an end before its start gives 0.
    vdrl::PutBControl(COLWIDTH, std::max(end - start, 0));
    S.ColArray[i] = {start, std::max(end - start, 0)};
  }
  S.ColArrCount = count;
  vdrl::PutBControl(COLDEF, 0);
}

// Opens a header or footer. The text comes before the byte that tells its kind, so the method
// reads ahead to that byte and then returns to the text, which the main loop converts. The 0xFF
// after the text closes it in processMultiControl.
void putHeaderFooter() {
  // Through the first FF and one byte more.
  for (int b; (b = OldInNext()) >= 0 && b != 0xFF;) {
  }
  OldInNext();
  // A second 0xFF here means there is no text, and the rest is skipped through the closing 0xD1.
  if (OldInLook() == 0xFF) {
    codeBody(0xD1, 0);
    return;
  }
  // The left and right margins come first, then the text.
  long text = OldInTell() + 2;
  OldInSeek(text);
  for (int b; (b = OldInNext()) >= 0 && b != 0xFF;) {
  }
  long ff = OldInTell() - 1;
  OldInNext();
  int occ = OldInNext();
  bool footer = occ & 0x02;
  // Bit 1 chooses footer over header, and the lowest set bit of 2, 3 and 4 chooses the pages: 0x06
  // gives type 2, 0x08 gives 5, 0x10 gives 3.
  int type = occ & 0x04 ? (footer ? 2 : 1) : occ & 0x08 ? (footer ? 6 : 5) : occ & 0x10 ? (footer ? 4 : 3) : 0;
  // The end of the file reads as -1, which has every bit set and would pass for a footer, so it is
  // tested apart from the type.
  if (!type || occ < 0) {
    // Passes the 0xFF, the two bytes after it and the closing code.
    OldInSeek(ff + 4);
    return;
  }
  (footer ? S.Footer : S.Header) = 1;
  // Comes before the margins change; the 0xFF case makes the matching RestoreFlags call.
  SaveFlags();
  vdrl::PutBControl(HOFDEF, type);
  vdrl::PutBControl(HOFCONT, type);
  // A pair that leaves no room for text (the zeros some programs write) gives
  // the header no margins of its own.
  OldInSeek(text - 2);
  int left = OldInNext(), right = OldInNext();
  if (right > left) {
    putLeftMargin(left);
    putRightMargin(right);
  }
  OldInSeek(text);
}

// Opens a note. With flag bit 0 clear the note has its own number in two base-128 digits, so 1 and
// 5 mean 133; with it set the count goes up by one and the two bytes are passed on as its mark.
void putFootnote(const std::string& body) {
  int f = at(body, 0);
  if (!(f & 1))
    S.FntNumber = at(body, 1) * 128 + at(body, 2);
  else
    S.FntNumber++;
  SaveFlags();
  vdrl::PutIControl(FTNREFER, S.FntNumber);
  vdrl::PutIControl(FTNCONT, S.FntNumber);
  if (!(f & 1)) {
    vdrl::PutBControl(FTNNUMB, 2);
  } else {
    uint8_t b[3] = {3, uint8_t(at(body, 1)), uint8_t(at(body, 2))};
    vdrl::PutControl(FTNNUMB, 3, b);
  }
  vdrl::PutBControl(FTNPOSIT, f & 2 ? 2 : 0);  // an endnote: the flag byte's bit 1
  // Makes the next 0xE2 end the note instead of opening another.
  S.Footnote = 1;
}

// Paragraph numbering.

void setParaNumLevel(int level, int b) {
  // The low nibble is the style and the high one the punctuation: 0x21 gives style 2 followed by a
  // closing parenthesis, 0x30 gives style 1 in parentheses.
  if (level < 0 || level > 6) return;
  static constexpr int kStyles[4] = {1, 2, 3, 4};
  int low = b & 0x0F;
  W4.PNsym[level] = low < 4 ? kStyles[low] : 0;
  W4.PNlast[level] = 1;
  // This format ignores the high nibble: a full stop follows the number, and the levels above are
  // shown with it.
  if (low == 5) {
    W4.PNpre[level] = 0;
    W4.PNsuf[level] = '.';
    W4.PNlast[level] = 0;
    return;
  }
  switch (b >> 4) {
    case 1: W4.PNpre[level] = 0; W4.PNsuf[level] = '.'; break;
    case 2: W4.PNpre[level] = 0; W4.PNsuf[level] = ')'; break;
    case 3: W4.PNpre[level] = '('; W4.PNsuf[level] = ')'; break;
    default: W4.PNpre[level] = W4.PNsuf[level] = 0; break;
  }
}

void putParaNumLevel(int i) {
  OldPutNumLevel(W4.PNlast[i], W4.PNsym[i], W4.PNpre[i], W4.PNsuf[i], W4.PNstval[i], W4.PNval[i]);
}

// Defines the stream now named in PNstream, so the name must be set first. Its levels count from 1
// at the given one: from 3, indexes 3 to 6 become levels 1 to 4.
void putParaNumDef(int from) {
  W4.PNdefined = 1;
  vdrl::PutSControl(ANUMDEF, W4.PNstream);
  for (int i = from; i < 7; i++) {
    vdrl::PutBControl(ANUMLEV, i - from + 1);
    putParaNumLevel(i);
  }
  vdrl::PutBControl(ANUMDEF, 0);
}

void defParaNumber() {
  // The stream is defined once. A later definition restarts the count, unless no number has been
  // written since the first.
  if (W4.PNdefined) {
    if (!W4.PNstart) W4.PNreset = 1;
    return;
  }
  W4.PNstart = 1;
  for (int i = 0; i < 7; i++) setParaNumLevel(i, W4.PNbyte[i]);
  putParaNumDef(0);
}

int numberWidth(int i) {
  return (W4.PNpre[i] ? 1 : 0) + (W4.PNsuf[i] ? 1 : 0) + GetSymSize(W4.PNsym[i], W4.PNval[i]);
}

// Writes a paragraph's number. A level reached by skipping one gets a stream of its own that
// begins there, and a shallower level returns to the main stream.
void putParaNumber(int levelByte, int format) {
  if (S.CrFlag) InitPara();
  // Keeps the index inside the seven levels.
  int level = std::min(levelByte & 0x7F, 6);
  setParaNumLevel(level, format);
  if (!W4.PNdefined) putParaNumDef(0);
  // This level lies above the first one of the separate stream, so the main stream and its last
  // level come back.
  if (W4.PNfix > 0 && level < W4.PNfix) {
    W4.PNlevel = W4.OldPNlevel;
    W4.PNfix = 0;
    strcpy(W4.PNstream, "ParaNum");
  }
  // From level 0 straight to 2, the stream becomes ParaNum3 with PNfix 2, and the number goes out
  // as its level 1.
  if (level > W4.PNlevel + 1) {
    W4.OldPNlevel = W4.PNlevel;
    // The name and its ending zero fill the nine bytes of PNstream exactly, the level adding one
    // digit.
    snprintf(W4.PNstream, sizeof W4.PNstream, "ParaNum%c", '1' + level);
    W4.PNfix = level;
    if (!W4.PNdef[level]) {
      W4.PNdef[level] = 1;
      putParaNumDef(level);
      W4.PNlevel = level;
    } else {
      W4.PNreset = 1;
    }
  } else {
    W4.PNlevel = level;
    W4.PNval[level]++;
    // A number restarts the count of every level below it.
    for (int i = level + 1; i < 7; i++) W4.PNval[i] = W4.PNstval[i];
  }
  if (W4.PNlast[level] == 0)
    for (int i = W4.PNfix; i <= level; i++) S.IPos += numberWidth(i);
  else
    S.IPos += numberWidth(level);
  vdrl::PutSControl(ANUMBER, W4.PNstream);
  vdrl::PutBControl(ANUMLEV, level - W4.PNfix + 1);
  if (W4.PNreset) {
    vdrl::PutBControl(ANUMSET, 0);
    W4.PNreset = 0;
  }
  vdrl::PutBControl(ANUMBER, 0);
  // From now on a new definition has numbers to restart.
  W4.PNstart = 0;
}

// The body holds a heading and perhaps a second entry, each ended by a zero byte. For Fruit, zero,
// Apple, zero the second starts at offset 6.
void indexMark() {
  std::string body = codeBody(0xEA);
  std::string head(body.c_str());
  vdrl::PutBSControl(INDEXTOK, 1, head.c_str());
  if (head.size() + 1 < body.size()) vdrl::PutBSControl(INDEXTOK, 1, body.substr(head.size() + 1).c_str());
  vdrl::PutBControl(INDEXTOK, 0);
}

// Text and the codes handled inside a text run; false for a byte the run leaves
// to the main loop.
bool textByte(int b) {
  if (b >= 0x20 && b <= 0x7F) {
    writeTextChar(b);
    return true;
  }
  switch (b) {
    case 0x02: case 0x0E: vdrl::PutBControl(MERGTYPE, 0); return true;
    case 0x04: vdrl::PutBControl(MERGTYPE, 1); return true;
    case 0x03: case 0x05: case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16: return true;
    // The field's name runs up to a caret, not to a repeat of its code.
    case 0x06: {
      std::string f = codeBody('^', kFieldMax);
      vdrl::PutSControl(DATABASE, f.c_str());
      return true;
    }
    case 0x07: case 0x0F: codeBody(b, 0); return true;
    case 0x08: case 0x99:
      PutOut(VIF_BACKSPACE);
      S.IPos = std::max(S.IPos - 1, 0);
      return true;
    case 0x09:
      CheckWpfTabEnd();
      // When a centring code follows, that code measures and writes the tab itself, so none is
      // written here.
      if (OldInLook() != 0xC3) PutTab();
      return true;
    case 0x0B: CheckWpfTabEnd(); PutSoftPage(); return true;
    case 0x0D: CheckWpfTabEnd(); PutSoftCr(1); return true;
    case 0x10: {
      std::string f = codeBody(0x10, kFieldMax);
      if (!f.empty()) vdrl::PutSControl(FILENAME, f.c_str());
      return true;
    }
    case 0x9A: case 0xAC: PutOut(VIF_SOFTHYPHEN); return true;
    case 0xA0: WriteNormalChar(VIF_REQSPACE); return true;
    case 0xA9: WriteNormalChar('-'); return true;
    // The hyphen goes out before the tab check and the line or page end, so it stays on the line
    // it closes.
    case 0xAA: case 0xAB:
      WriteNormalChar('-');
      CheckWpfTabEnd();
      if (b == 0xAA) PutSoftCr(0); else PutSoftPage();
      return true;
    case 0xAD: case 0xAE:
      PutOut(VIF_SOFTHYPHEN);
      CheckWpfTabEnd();
      if (b == 0xAD) PutSoftCr(0); else PutSoftPage();
      return true;
    case 0xBC:
      // A superscript before a footnote code is the note's own mark: the byte is
      // taken and the run ends, so that the code reaches the main loop.
      if (OldInLook() == 0xE2) return true;
      if (!W4.SuperPending) vdrl::PutBControl(SUPERSUB, 2);
      W4.SuperPending = 1;
      return true;
    case 0xBD:
      if (!W4.SubPending) vdrl::PutBControl(SUPERSUB, 3);
      W4.SubPending = 1;
      return true;
    case 0xE1: {
      int c = OldInNext();
      // The character or its closing 0xE1 is missing at the end of the file; Wp4ReadInput reports
      // this once reading is over.
      if (c < 0 || OldInLook() < 0) W4.CodeCut = true;
      if (c < 0) return true;
      if (c < 0x20) {
        vdrl::PutBControl(SPECIALC, c);  // the byte itself, not a name
        S.IPos++;
      } else {
        writeTextChar(c);
      }
      if (OldInLook() == 0xE1) OldInNext();
      return true;
    }
    default:
      return false;
  }
}

// Must name exactly the bytes textByte takes. One missing here would go to the control handlers
// instead, and one too many would end the run in processText without being converted.
bool isTextByte(int b) {
  return (b >= 0x02 && b <= 0x09) || b == 0x0B || (b >= 0x0D && b <= 0x16) || (b >= 0x20 && b <= 0x7F) ||
         b == 0x99 || b == 0x9A || b == 0xA0 || (b >= 0xA9 && b <= 0xAE) || b == 0xBC || b == 0xBD || b == 0xE1;
}

void processText(int first) {
  // The paragraph has to be open before any of its text is written.
  if (S.CrFlag) InitPara();
  int b = first;
  for (bool atFirst = true; b >= 0 && !ErrType; atFirst = false) {
    if (!textByte(b)) {
      // A byte the run does not take is left for the main loop, but never the
      // byte the main loop gave: each of its passes takes at least one byte.
      if (!atFirst) OldInSeek(OldInTell() - 1);
      return;
    }
    if (b >= 0x20 && b <= 0x7F) {
      // The plain characters that follow go out at once.
      long n = OldInTextRun(-1);
      PutOutBytes(OldInRunStart(), size_t(n));
      OldInSkip(n);
      S.IPos += int(n);
    }
    // The byte is looked at before it is taken, so one that is not text stays for the main loop.
    b = OldInLook();
    if (b < 0 || !isTextByte(b)) return;
    OldInNext();
  }
}

void endAlignment() {
  S.Alignment = W4.DefaultAlign;
  vdrl::PutBControl(ALIGNTYP, S.Alignment);
}

// One-byte codes outside text. Those that end a line or page check the open tab first, and unknown
// ones have no effect.
void processByteControl(int b) {
  switch (b) {
    case 0x0A: CheckWpfTabEnd(); PutHardCr(); KillIndents(); break;
    case 0x0C:
      CheckWpfTabEnd();
      // Inside columns a page break moves to the next column.
      if (S.InColumn) GetNextColumn(); else PutHardPage();
      break;
    case 0x81: case 0x82:
      W4.DefaultAlign = b == 0x81 ? 3 : 0;
      vdrl::PutBControl(ALIGNTYP, W4.DefaultAlign);
      break;
    case 0x83:
      // While a centring tab is open this code does not touch the paragraph's alignment. Code 0x84
      // treats the flush-right tabs the same way.
      if (S.Alignment == 2 && S.TabType != TABCENTR) {
        CheckWpfTabEnd();
        endAlignment();
      }
      break;
    case 0x84:
      if (S.Alignment == 1 && S.TabType != TABRIGHT && S.TabType != TABSPECL && S.TabType != TABDECIM) {
        CheckWpfTabEnd();
        endAlignment();
        // A soft return right after flush-right text is taken here and written as a hard one.
        if (OldInLook() == 0x0D) {
          OldInNext();
          PutHardCr();
        }
      }
      vdrl::PutBControl(TABFILL, ' ');
      vdrl::PutBControl(ALEADER, ' ');
      break;
    case 0x87:
      // Brings the margin out to the first column; 0x88, 0xAF and 0xB0 write the normal one again.
      if (S.ColArrCount && S.ColArray[1].start < S.LtMargin) vdrl::PutIControl(LMARGIN, S.ColArray[1].start * 144);
      BeginColumnLayout();
      break;
    case 0x88: EndColumnLayout(); vdrl::PutIControl(LMARGIN, S.LtMargin * 144); break;
    case 0x8C: PutHardCr(); PutSoftPage(); break;
    case 0x90: case 0x91: vdrl::PutBControl(MARKINS, b == 0x90); break;
    case 0x92: case 0x93: vdrl::PutBControl(STRIKOUT, b == 0x92); break;
    // The underline style was chosen earlier by code 0xDA.
    case 0x94: vdrl::PutBControl(UNDERSCR, S.UnderLine); break;
    case 0x95: vdrl::PutBControl(UNDERSCR, 0); break;
    case 0x98: vdrl::PutBControl(MARKTYPE, 1); break;
    case 0x9C: PutBold(0); break;
    case 0x9D: PutBold(1); break;
    case 0x9E: case 0x9F: vdrl::PutBControl(HYPHMODE, b == 0x9F); break;
    case 0xAF: PutHardCr(); EndColumnLayout(); vdrl::PutIControl(LMARGIN, S.LtMargin * 144); break;
    case 0xB0: EndColumnLayout(); PutHardPage(); vdrl::PutIControl(LMARGIN, S.LtMargin * 144); break;
    case 0xB2: case 0xB3: PutItalic(b == 0xB2); break;
    case 0xB4: case 0xB5: PutShadow(b == 0xB4); break;
    case 0xB6: case 0xB7: PutOutline(b == 0xB6); break;
    case 0xBE: vdrl::PutIControl(IMMEDSPC, -S.HalfLineTwips); break;
    case 0xBF: vdrl::PutIControl(IMMEDSPC, S.HalfLineTwips); break;
    default: break;
  }
}

void marginRelease(int n) {
  // Takes effect at once in the middle of a line or at the first column; otherwise it adds to the
  // hanging indent of the paragraph still to be opened.
  if (S.IPos == S.FirstColumn || !S.CrFlag)
    vdrl::PutBControl(IMMEDIND, n);
  else
    S.Hindent += n;
  S.IPos = std::max(S.IPos - n, 0);
}

// Handles one multi-byte code whose first byte has been read. Each case must take the rest of its
// code, or the remaining bytes would be read as text; headers, footers and notes stop where their
// text begins.
void processMultiControl(int b) {
  long start = OldInTell();
  switch (b) {
    case 0xC0: {
      std::string body = multiBody(b);
      putLeftMargin(at(body, 2));
      putRightMargin(at(body, 3));
      return;
    }
    case 0xC1: {
      std::string body = multiBody(b);
      // Spacing is counted in half lines: 2 of 120 twips give 240.
      int spacing = S.HalfLineTwips * at(body, 1);
      if (spacing != S.LineSpacing) {
        S.LineSpacing = spacing;
        vdrl::PutIControl(NORMLSPC, spacing);
      }
      return;
    }
    case 0xC2: marginRelease(at(multiBody(b), 0)); return;
    case 0xD9: marginRelease(at(multiBody(b), 1)); return;
    case 0xC3: {
      std::string body = multiBody(b);
      // A first byte of 1 centres on a column by means of a tab; other values centre the
      // paragraph.
      if (at(body, 0) != 1) {
        S.Alignment = 2;
        vdrl::PutBControl(ALIGNTYP, 2);
      } else {
        long after = OldInTell();
        OldInSeek(start + 4);
        // Measured before the tab is written, because putCenterTab needs the width.
        FindTabEnd();
        OldInSeek(after);
        putCenterTab(body);
      }
      return;
    }
    case 0xC4: {
      CheckWpfTabEnd();
      std::string body = multiBody(b);
      int c = at(body, 0);
      if ((c & 0x7F) != 10) {
        long after = OldInTell();
        putAlignTab(c, body);
        OldInSeek(start + 4);
        // Measured after the tab is written, so that a field without an end closes the tab just
        // opened.
        FindTabEnd();
        OldInSeek(after);
      } else {
        S.Alignment = 1;
        vdrl::PutBControl(ALEADER, c & 0x80 ? '.' : ' ');
        // Type 1 serves a plain flush-right code at the start of a paragraph; with dots or in the
        // middle of a line it is 7.
        vdrl::PutBControl(ALIGNTYP, c == 10 && S.CrFlag ? 1 : 7);
      }
      return;
    }
    case 0xC7: {
      std::string body = multiBody(b);
      // High byte first, with the top bit dropped: 0x80 and 5 give page 5.
      S.PageNumb = (at(body, 2) << 8 | at(body, 3)) & 0x7FFF;
      return;
    }
    case 0xC9: case 0xF1: setWpfTabs(b); return;
    case 0xCA: multiBody(b); PutSoftPage(); return;
    case 0xCB: {
      std::string body = multiBody(b);
      int p = at(body, 2);
      // The pitch may be stored as a negative byte: 246 means 10, which gives a Pitch of 100 and
      // 144 twips a column.
      if (p > 127) p = 256 - p;
      if (p > 0) {  // a zero pitch keeps the previous one
        S.Pitch = p * 10;
        S.ColTwips = 14400 / S.Pitch;
      }
      vdrl::PutIControl(FONTSIZE, S.Pitch);
      vdrl::PutBControl(FONTNAME, at(body, 3));
      return;
    }
    case 0xCC: {
      int c = at(multiBody(b), 1);
      // An indent that would not move the text right, or would reach the right margin, is ignored.
      if (c < S.RtMargin && c > S.Lindent && c > S.IPos) {
        S.Lindent = c;
        IndentOrNot();
      }
      return;
    }
    case 0xCD: case 0xDE: multiBody(b); KillIndents(); return;
    case 0xCE: {
      S.TopMargin = at(multiBody(b), 1) * S.HalfLineTwips;
      vdrl::PutIControl(TMARGIN, S.TopMargin);
      // The bottom value includes the top margin, so this code and 0xD0 both write the sum again.
      vdrl::PutIControl(BMARGIN, S.BotMargin + S.TopMargin);
      return;
    }
    case 0xD0: {
      std::string body = multiBody(b);
      S.PageLength = at(body, 2) * 240;
      vdrl::PutIControl(PAGEHIGH, S.PageLength);
      S.BotMargin = at(body, 3) * S.HalfLineTwips;
      vdrl::PutIControl(BMARGIN, S.BotMargin + S.TopMargin);
      return;
    }
    case 0xD1: putHeaderFooter(); return;
    case 0xD2: {
      // The same code opens and closes a note, and S.Footnote tells which is meant.
      if (S.Footnote) {
        CheckWpfTabEnd();
        EndFootnote();
        return;
      }
      std::string body;
      for (int i = 0; i < 5; i++) body += char(std::max(OldInNext(), 0));
      SaveFlags();
      S.FntNumber = at(body, 0);
      vdrl::PutIControl(FTNREFER, S.FntNumber);
      vdrl::PutIControl(FTNCONT, 1);
      vdrl::PutBControl(FTNNUMB, 2);
      vdrl::PutBControl(FTNPOSIT, 0);
      putLeftMargin(at(body, 3));
      putRightMargin(at(body, 4));
      S.Footnote = 1;
      return;
    }
    case 0xD3: S.FntNumber = at(multiBody(b), 1); return;
    case 0xD4: vdrl::PutIControl(VERTPOS, at(multiBody(b), 1) * S.HalfLineTwips); return;
    case 0xD5: {
      S.LPI = at(multiBody(b), 1) == 8 ? 8 : 6;
      // The spacing in half lines is taken before their size changes: 240 twips at 6 lines an inch
      // is 2, which at 8 lines an inch becomes 180.
      int lines = S.HalfLineTwips ? S.LineSpacing / S.HalfLineTwips : 2;
      S.HalfLineTwips = 720 / S.LPI;
      S.LineSpacing = S.HalfLineTwips * lines;
      vdrl::PutIControl(NORMLSPC, S.LineSpacing);
      return;
    }
    case 0xD6: {
      std::string body = multiBody(b);
      for (int c = 160; c <= 254; c++) S.TabArray[c].set = 0;
      int from = at(body, 2), step = at(body, 3);
      // 0xFF as the start column leaves the columns from 160 on without stops.
      if (from != 0xFF) {
        // A step of 0 sets the start column alone.
        for (int c = from; c < 255; c += step ? step : 255) S.TabArray[c] = {0, 1, TABLEFT, 0};
      }
      SetTabs();
      return;
    }
    case 0xD8: vdrl::PutBControl(TABCHAR, at(multiBody(b), 1)); return;
    case 0xDA: {
      int s = at(multiBody(b), 1);
      S.UnderLine = s == 0 || s == 2 ? 1 : 2;
      return;
    }
    case 0xDD: case 0xF3: setWpfColumns(b); return;
    case 0xE0: {
      std::string body = multiBody(b);
      if (at(body, 0) == 0) {
        // A left indent of 0 means none yet, so the step counts from the first column: 10 and a
        // step of 5 give 15.
        if (!S.Lindent) S.Lindent = S.FirstColumn;
        S.Lindent += at(body, 1);
        S.Rindent += at(body, 1);
      } else {
        S.Rindent = std::max(S.RtMargin - at(body, 0), 0);
        S.Lindent = at(body, 1);
      }
      IndentOrNot();
      return;
    }
    case 0xE2: {
      if (S.Footnote) {
        CheckWpfTabEnd();
        EndFootnote();
        return;
      }
      std::string body;
      for (int i = 0; i < 6; i++) body += char(std::max(OldInNext(), 0));
      putFootnote(body);
      // What lies before 0xFF is passed over; the two bytes after it are the note's margins, and
      // then its text begins.
      for (int c; (c = OldInNext()) >= 0 && c != 0xFF;) {
      }
      putLeftMargin(std::max(OldInNext(), 0));
      putRightMargin(std::max(OldInNext(), 1));
      return;
    }
    case 0xE4: {
      std::string body = multiBody(b);
      S.FntNumber = at(body, 2) * 128 + at(body, 3);
      return;
    }
    case 0xE5: case 0xEE: {
      std::string body = multiBody(b);
      size_t from = b == 0xE5 ? 14 : 21;
      for (int i = 0; i < 7; i++) W4.PNbyte[i] = uint8_t(at(body, from + size_t(i)));
      if (b == 0xEE) {
        // Five start values, low byte first, for the first five levels.
        for (int i = 0; i < 5; i++) {
          int v = at(body, 28 + 2 * size_t(i)) | at(body, 29 + 2 * size_t(i)) << 8;
          W4.PNstval[i] = v < 2 ? 1 : v;
        }
      }
      // Comes last, since it reads the format bytes and start values stored above.
      defParaNumber();
      return;
    }
    case 0xE6: case 0xEF: {
      std::string body = multiBody(b);
      putParaNumber(at(body, 0), at(body, 1));
      return;
    }
    case 0xEA: indexMark(); return;
    case 0xEB: {
      std::string body = multiBody(b);
      std::string format(body.c_str());
      // The format's characters tell whether it shows the date, the time or both, and each part
      // found writes its own code.
      if (format.find_first_of(",/123456") != std::string::npos) vdrl::PutBControl(MERGTYPE, 1);
      if (format.find_first_of(":7890") != std::string::npos) vdrl::PutBControl(MERGTYPE, 2);
      return;
    }
    case 0xEC: {
      std::string body = multiBody(b);
      if (at(body, 0) == 1)
        vdrl::PutBControl(BLOCKDEF, 0);
      else
        vdrl::PutIControl(BLOCKDEF, at(body, 1) * 120);
      return;
    }
    case 0xFF:
      multiBody(b);
      // Outside a header or footer the code closes nothing and is just skipped.
      if (!S.Header && !S.Footer) return;
      CheckWpfTabEnd();
      KillIndents();
      vdrl::PutBControl(HOFCONT, 0);
      S.Header = S.Footer = 0;
      RestoreFlags();
      return;
    default:
      // Codes without a case are skipped up to their closing byte.
      codeBody(b, 0);
      return;
  }
}

}  // namespace

// Converts the whole document and returns ErrType, which also stops the loop as soon as an error
// is set.
int Wp4ReadInput() {
  W4 = Wp4State{};
  Reset();
  InstallHelpers();
  Progname = 8;
  OldInStart(2048);
  vdrl::InitOutBuf(4096);
  uint8_t head[10] = {};
  size_t n = 0;
  for (int c; n < sizeof head && (c = OldInNext()) >= 0;) head[n++] = uint8_t(c);
  if (isWp5(head, n)) return ReportError(VD_ERR_TYPE);
  // Without a header the bytes just tested are already text or codes, so reading starts over.
  OldInSeek(0);
  InitControl();
  vdrl::PutBControl(TABSUNIT, 9);
  vdrl::PutBControl(INDTUNIT, 9);
  InitEsp();
  // Margins, alignment and a stop every five columns hold until the file sets its own.
  putLeftMargin(10);
  putRightMargin(74);
  S.Alignment = W4.DefaultAlign = 3;
  vdrl::PutBControl(ALIGNTYP, 3);
  for (int c = 5; c <= 250; c += 5) S.TabArray[c] = {0, 1, TABLEFT, 0};
  SetTabs();
  while (!ErrType) {
    int b = OldInNext();
    if (b < 0) break;
    // Bytes with no meaning here are dropped.
    if (b <= 0x01 || (b >= 0x17 && b <= 0x1F)) continue;
    if (isTextByte(b)) {
      processText(b);
    } else if (b == 0x0A || b == 0x0C || (b >= 0x80 && b <= 0xBF)) {
      processByteControl(b);
    } else {
      const long body = OldInTell();
      processMultiControl(b);
      // Every multi-byte code ends with its own byte, the end of a header or
      // footer with the header's; a header's, a footer's or a note's text runs
      // on to a code of its own, which the open one shows.
      const long size = OldInSize();
      const int closing = b == 0xFF ? 0xD1 : b;
      // At the end of the file a code is whole if its last byte is the closing one. An open
      // header, footer or note is left out, because DosCheckOpenNote deals with it.
      if (OldInTell() >= size && (OldInTell() == body || DosByteAt(size - 1) != closing) && !S.Header &&
          !S.Footer && !S.Footnote)
        W4.CodeCut = true;
    }
  }
  // The file may end inside a tab field, with no line end to close it.
  CheckWpfTabEnd();
  if (W4.CodeCut && !ErrType)
    DosReportCut("inside a code");
  else
    DosCheckOpenNote(true);
  return ErrType;
}
