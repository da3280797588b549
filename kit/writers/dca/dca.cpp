// todca: the stream becomes revisable-form text. Characters go out in EBCDIC;
// words gather in a word buffer and lines in a line buffer, and the writer
// breaks lines at the right margin and pages when the page's lines are used
// up. Each page is one text unit whose length is known only when the page
// ends, so the open unit is kept in memory until then.
#include "dca.h"
#include "dcachars.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kvbytes.h"
#include "vdio.h"
#include "vdkit.h"
#include "ww6w.h"

namespace dca {

namespace {

using ww6::W;

// Indexed by column in the tabs arrays. kind holds the tab record's code (0x70 to 0x75), or for a
// 0x75 definition a byte taken from that record, so it may also be '.'.
struct Tab {
  int fill = 0, set = 0, kind = 0;
};

// The fields stand in the order in which saveFlags lists their values, without names, so a new
// field must go into the same place in both. tabs is left empty there and copied afterwards.
struct Saved {
  int Lindent, Rindent, Pindent, Hindent, IndentFlag;
  int Bold, Italic, UnderScore, SuperScript, SubScript, StrikeOut;
  int Alignment, LtMargin, RtMargin, TopMargin, BotMargin, PageLength, PageWidth, LineSpacing;
  Tab tabs[256];
  int OPos, CrFlag, LineCount;
};

struct Dca {
  std::vector<uint8_t> source;
  // The first two bytes are room for the length, which closeUnit fills in; text must not be added
  // before kOpenUnit is in place.
  std::vector<uint8_t> unit;  // the open text unit, from its length field
  std::string word, line;
  // Counts the characters in word that take a column, leaving out control bytes, so that putWord
  // can work out the column again after moving the word to a new line.
  int wordVis = 0;
  bool wordLeadBlank = false;  // the word begins with a visible blank

  // These four are in twips, 1440 to the inch, so the page starts as 8.5 by 11 inches.
  int TopMargin = 1440, BotMargin = 14400, PageLength = 15840, PageWidth = 12240;
  // The side margins are in columns of 144 twips, ten to the inch. The other defaults agree with
  // them: LastCol 66 is 65 - 0 + 1, and LastPageLine 54 is (14400 - 1440) / 240.
  int LtMargin = 0, RtMargin = 65, LPI = 6, Pitch = 100, LineSpacing = 240, LastPageLine = 54;
  int Alignment = 0, SaveAlignment = 0, AlignLeaderCh = ' ';
  int Lindent = 0, Rindent = 0, Pindent = 0, Hindent = 0, IndentFlag = 0, NegIndent = 0;
  int ParStartSpace = 0, ParEndSpace = 0;
  bool NewMargs = true, NewTabs = true, NewSpacing = true, NewPitch = true, NewPageVals = true;
  int Bold = 0, Italic = 0, UnderScore = 0, SuperScript = 0, SubScript = 0, StrikeOut = 0;
  Tab tabs[256];
  int TabDataWid = 0, TabFillCh = ' ', DefineTabs = 0;
  // OPos is the next free column, counted from 1 at the left margin. CrFlag is 1 until something
  // visible is put on the line; GCID tells which character set was last switched on.
  int OPos = 1, LastCol = 66, LineCount = 0, CrFlag = 1, GCID = 0;
  // EBCDIC digits, of which nextPageNum raises the first four. The page number is used as it
  // stands for the first page, then raised.
  uint8_t PageCount[6] = {0xF0, 0xF0, 0xF0, 0xF1, 0xF0, 0xF0};
  // Raised before each use, so the first note gets F9 F0 F0 F1 F0 F0.
  uint8_t FnPgCount[6] = {0xF9, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0};
  int InCallout = 0, Footnote = 0, Header = 0, Footer = 0;
  bool HeaderGiven = false, FooterGiven = false;  // a header (footer) was written
  struct Col {
    int start = 0, width = 0;
  } ColArray[49];
  int NumColumns = 0, InColDef = 0, InColumn = 0;
  Tab ColSavTabs[256];
  // An offset and not a pointer, because the unit's storage can move as text is added.
  size_t OWPtr = 0;  // where the open footnote, header or footer began in the unit
  std::vector<Saved> SaveProps;
  // Counts all open saves, also those beyond kSaveLevels that SaveProps has no entry for.
  int SavePropIdx = 0;
};

Dca P;

// A temporary file of finished units, emptied by forgetting its contents.
struct Held {
  FILE* file = nullptr;
  char name[1024] = {};
  // The bytes that count. The file may hold older data past this point, which the next append
  // overwrites once used has been set back to 0.
  long used = 0;

  bool create() {
    file = CreateTempFile(name);
    return file != nullptr;
  }
  void append(const uint8_t* data, size_t n) {
    // Writing starts at used and not at the file's end. The seek also lets the same stream change
    // from reading to writing, which C stdio requires. used grows only when the whole block was
    // written.
    if (fseek(file, used, SEEK_SET) != 0 || fwrite(data, 1, n, file) != n) {
      ReportError(VD_ERR_WRITE);
      return;
    }
    used += long(n);
  }
  std::vector<uint8_t> contents() {
    std::vector<uint8_t> v(static_cast<size_t>(used));
    if (used && (fseek(file, 0, SEEK_SET) != 0 || fread(v.data(), 1, v.size(), file) != v.size())) {
      ReportError(VD_ERR_READ);
      v.clear();
    }
    return v;
  }
  void remove() {
    // An empty name means there is nothing to delete, so this can be called for files whose
    // create() was not reached after an earlier one failed.
    if (name[0]) DeleteTempFile(file, name);
    file = nullptr;
    name[0] = 0;
  }
};

Held HeadFile, FootFile, FnFile, ColFile;

constexpr size_t kSaveLevels = 10;

// ---- Character mapping ----

// Code page 500 for the printable ASCII bytes; '|' takes the solid bar.
constexpr uint8_t kAsc2Ebc[95] = {
    0x40, 0x4F, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,  // 20
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,  // 30
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,  // 40
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0xE0, 0x5A, 0x5F, 0x6D,  // 50
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,  // 60
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x6A, 0xD0, 0xA1};       // 70

// 'A' (0x41) is entry 33 of the table and gives 0xC1. 0x7F becomes 0x41, and whatever lies outside
// the table becomes the blank 0x40.
int Asc2Ebc(int c) {
  if (c >= 0x20 && c <= 0x7E) return kAsc2Ebc[c - 0x20];
  return c == 0x7F ? 0x41 : 0x40;
}

using dcachars::kEbcdicChars, dcachars::kEbcdicCP256, dcachars::kEbcdicCP259;

template <size_t N>
int lookUp(const dcachars::Named (&table)[N], std::string_view name) {
  return dcachars::CodeOf(table, name);
}

// ---- Control sequences ----

const std::string kStartBold = "\x2B\xD1\x02\x8A", kEndBold = "\x2B\xD1\x02\x8E";
// The explicit size is needed because the bytes contain zeros, at which a plain literal would end.
// The third byte counts itself and what follows it: 07 for the seven bytes from there on. A
// changed sequence must keep both numbers right.
const std::string kStartItalic{"\x2B\xD1\x07\x05\x00\x12\x00\x90\x01", 9};
const std::string kEndItalic{"\x2B\xD1\x07\x05\x00\x1A\x00\x90\x01", 9};
const std::string kStartUnderscr{"\x2B\xD4\x04\x0A\x01\x00", 6}, kEndUnderscr = "\x2B\xD4\x02\x0E";
const std::string kStartStrikeout{"\x2B\xD4\x08\x72\x00\x01\x00\x01\x60\x00", 10};
const std::string kEndStrikeout = "\x2B\xD4\x02\x76";
const std::string kStartRight{"\x2B\xD4\x05\x0B\x04\x00\x00", 7}, kStartCenter{"\x2B\xD4\x05\x0B\x03\x00\x00", 7};
const std::string kPageNumCode = "\x2B\xD4\x02\x47";
const std::string kStartGcid = "\x2B\xD1\x06\x01\x01\x54\x01\x03";
const std::string kEndGcid{"\x2B\xD1\x06\x01\x00\x67\x01\x00", 8};
// The two leading zeros are the place for the length.
const std::string kOpenUnit{"\x00\x00\xE8\x07\x00", 5};

// High byte first, so 1440 becomes 05 A0. Bits above the lowest 16 are dropped.
std::string hi16(int v) { return {char((v >> 8) & 0xFF), char(v & 0xFF)}; }

// ---- Words, lines and pages ----

void writePage(bool carryWord);

// Control bytes: part of the word, no column.
void putCode(std::string_view s) {
  // A sequence goes into the word in one piece. If it would take the word past 255 bytes, what has
  // gathered moves to the line first, without putWord's check of the right margin. A literal
  // passed here directly must hold no zero byte, as the view would end at it.
  if (P.word.size() + s.size() > 255) {
    P.line += P.word;
    P.word.clear();
  }
  P.word += s;
}
void putCodeCh(int c) { putCode(std::string(1, char(c))); }

void putVisible(int c) {
  P.CrFlag = 0;  // text on the line: an alignment record after it starts at once
  // Noted only for the very first byte, so that putWord can drop the blank by erasing byte 0. A
  // word that begins with a control code does not count as one with a leading blank.
  if (P.word.empty()) P.wordLeadBlank = c == 0x40;
  P.word += char(c);
  P.OPos++;
  P.wordVis++;
}

// The line buffer into the open unit; counted for the page unless `count`
// says not.
void putLine(bool count = true) {
  // The buffer is emptied before the page check below, so writePage starts its last line from
  // nothing.
  P.unit.insert(P.unit.end(), P.line.begin(), P.line.end());
  P.line.clear();
  // Text of notes, headers and footers does not use up lines of the body page.
  if (!count || P.Footnote || P.Header || P.Footer) return;
  // Spacing in twips to whole lines: 240 and 360 count as one, 480 as two, 720 and more as three.
  P.LineCount += P.LineSpacing >= 720 ? 3 : P.LineSpacing >= 480 ? 2 : 1;
  // The word still being gathered belongs to the next page, hence true. writePage calls back with
  // count false, which ends the recursion.
  if (P.LineCount >= P.LastPageLine) writePage(true);
}

void putWord() {
  if (P.word.empty()) return;
  // OPos already includes the word. The 2 leaves room for OPos standing one past the last
  // character and for the blank that ends a word: with LastCol 66, a word ending in column 66 plus
  // its blank gives 68 and stays. A word alone on its line is not moved, however long it is.
  if (P.OPos > P.LastCol + 2 && !P.line.empty()) {
    // 0x15 is the line end the writer makes itself. A line that already ends in the hard 0x06
    // needs no second one.
    if (P.line.back() != '\x06') P.line += '\x15';
    putLine();
    // The line break takes the place of the blank, which would otherwise indent the new line by
    // one column.
    if (P.wordLeadBlank) {
      P.word.erase(0, 1);
      P.wordVis--;
    }
    // A wrapped line begins at the hanging indent if that is further right, else at the left
    // indent, else in column 1. With Lindent 5, Hindent 10 and a word of five characters, OPos
    // becomes 15. This also replaces the column that writePage may just have set.
    int from = P.Hindent > P.Lindent ? P.Hindent : P.Lindent ? P.Lindent : 1;
    P.OPos = from + P.wordVis;
  }
  // Keeps the line buffer within 255 bytes. No line ends here, so none is counted.
  if (P.line.size() + P.word.size() > 255) putLine(false);
  P.line += P.word;
  P.word.clear();
  P.wordVis = 0;
  P.wordLeadBlank = false;
}

// Word and line out without a line end.
void flushBuffers() {
  putWord();
  putLine(false);
}

void putHardCr() {
  // The line end joins the last word, so if putWord moves that word to a new line, the 0x06 goes
  // with it.
  putCodeCh(0x06);
  putWord();
  for (int i = 0; i < P.ParEndSpace; i++) putCodeCh(0x06);
  putWord();
  putLine();
  P.OPos = 1;
  P.CrFlag = 1;
}

// OPos counts from the left margin, so the margin is taken off: margins 10 and 65 with a right
// indent of 5 give column 51.
void setLastCol() { P.LastCol = P.RtMargin - P.LtMargin - P.Rindent + 1; }

void putNewGcid(int gcid) {
  if (gcid == P.GCID) return;
  putCode(gcid ? kStartGcid : kEndGcid);
  P.GCID = gcid;
}

void dcaChar(int c) {
  // Printable characters need the plain set. Other bytes come out as blanks and leave the current
  // set switched on.
  if (c >= 0x20 && c <= 0x7F) putNewGcid(0);
  putVisible(Asc2Ebc(c));
}

void dcaName(std::string_view name) {
  // A code from the first table keeps the set in use. The other two tables each need their own
  // set, 0 and 1, and are tried while code is still negative. A name found nowhere becomes a
  // blank, without a switch of set.
  int code = lookUp(kEbcdicChars, name), gcid = P.GCID;
  if (code < 0 && (code = lookUp(kEbcdicCP256, name)) >= 0) gcid = 0;
  if (code < 0 && (code = lookUp(kEbcdicCP259, name)) >= 0) gcid = 1;
  if (code < 0) code = 0x40;
  putNewGcid(gcid);
  putVisible(code);
}

void putDcaString(std::string_view s) {
  for (char c : s) dcaChar(uint8_t(c));
}

// ---- Formats ----

void restoreFonts() {
  // Puts the font codes again after a page start or a format change. At pitch 150 upright and
  // italic share one code; at other pitches than 120 and 150 upright text needs none.
  if (P.Pitch == 120) putCode(P.Italic ? std::string("\x2B\xD1\x07\x05\x00\x5C\x00\x78\x01", 9)
                                       : std::string("\x2B\xD1\x07\x05\x00\x55\x00\x78\x01", 9));
  else if (P.Pitch == 150) putCode(std::string("\x2B\xD1\x07\x05\x00\xDF\x00\x60\x01", 9));
  else if (P.Italic) putCode(kStartItalic);
}

// Makes the line format in two forms, a structured field or a control in the text. It also marks
// margins, spacing, pitch and alignment as sent, so the caller has to write the result or the
// change is lost.
std::string lineParameters(bool inField) {
  // Both heads carry a fixed length, so the part added below must stay 21 bytes: 9 + 21 is 30 (1E)
  // for the field, and 8 + 21 without the two leading bytes is 27 (1B) for the control.
  std::string s = inField ? std::string("\x00\x1E\xE6\x01\x00\x00\x00\x00\x1A", 9)
                          : std::string("\x2B\xD4\x1B\x05\x00\x00\x00\x1A", 8);
  s += hi16(P.Pitch == 120 ? 0x78 : P.Pitch == 150 ? 0x60 : 0x90);
  s += std::string("\x01\x00\x67\x01\x00", 5);
  // Columns back to twips: the default right margin of 65 goes out as 66 * 144 = 9504.
  s += hi16(P.LtMargin * 144) + hi16((P.RtMargin - P.Rindent + 1) * 144);
  int lineTwips = 1440 / P.LPI;
  s += hi16(lineTwips);
  // Counted in half lines, at least one. The division comes first and drops the rest, so with
  // lines of 240 twips a spacing of 360 gives 2, like single spacing, and 480 gives 4.
  s += char(std::max(1, P.LineSpacing / lineTwips * 2));
  s += std::string("\x01\x00\x06\x00\x64", 5);
  // Only alignment 3 has a value of its own here; right and centred text are set up by
  // putAlignment at the start of the line.
  s += char(P.Alignment == 3 ? 4 : 1);
  s += '\x04';
  P.SaveAlignment = P.Alignment;
  P.NewMargs = P.NewSpacing = P.NewPitch = false;
  return s;
}

std::string tabParameters(bool inField) {
  std::string stops;
  int n = 0;
  // setTabCount uses the same range and the same limit of 48. They must change together, as
  // textUnitFormatChange computes its length from that count.
  for (int c = 1; c <= 201 && n < 48; c++) {
    if (!P.tabs[c].set) continue;
    int k = P.tabs[c].kind;
    stops += char(k == 0x74 || k == '.' ? 1 : k == 0x71 ? 4 : k == 0x72 ? 3 : 0);
    stops += '\0';
    stops += char(c);
    n++;
  }
  // Seven bytes besides the stops, at three bytes a stop: two stops make 13. In the control form
  // the length leaves out the two leading bytes, so it is 3 + 3 * 2 = 9. Even 48 stops keep both
  // within one byte.
  std::string s = inField ? std::string("\x00", 1) + char(7 + 3 * n) + std::string("\xE6\x02\x00\x00", 4)
                          : std::string("\x2B\xD2") + char(3 + 3 * n) + '\x01';
  s += '\0';
  s += stops;
  P.NewTabs = false;
  return s;
}

int setTabCount() {
  int n = 0;
  for (int c = 1; c <= 201 && n < 48; c++) n += P.tabs[c].set ? 1 : 0;
  return n;
}

// The held header or footer units, after the field that places them.
void getHeld(Held& held, const std::string& place, std::string& f) {
  if (!held.used) return;
  std::vector<uint8_t> v = held.contents();
  if (v.empty()) ReportError(VD_ERR_READ);
  f += place;
  f.append(v.begin(), v.end());
  // Empties the file, so a header or footer goes out once and not again with every page.
  held.used = 0;
}

void textUnitFormatChange() {
  // Nothing is written if neither a held header or footer nor a changed setting is waiting.
  if (!HeadFile.used && !FootFile.used && !P.NewPageVals && !P.NewTabs && !P.NewMargs && !P.NewSpacing &&
      !P.NewPitch)
    return;
  // The length covers this field's 5 bytes, the page format's 19, the line format's 30 and the tab
  // format's 7 plus 3 for each stop, 61 + 3n together. With 48 stops that is 205, still one byte.
  // The header and footer fields follow outside this length.
  std::string f = std::string("\x00", 1) + char(61 + 3 * setTabCount()) + std::string("\xE2\x04\x00", 3);
  f += std::string("\x00\x13\xE5\x07\x00\x00\x00\x00\x00", 9);
  f += hi16(P.PageWidth) + hi16(P.PageLength) + hi16(P.TopMargin) + hi16(P.TopMargin) + hi16(P.BotMargin);
  f += lineParameters(true);
  f += tabParameters(true);
  getHeld(HeadFile, std::string("\x00\x08\xE5\x01\x00\x00\x01\xE0", 8), f);
  getHeld(FootFile, std::string("\x00\x08\xE5\x04\x00\x00", 6) + hi16(P.BotMargin + 240), f);
  // The other flags were cleared by lineParameters and tabParameters.
  P.NewPageVals = false;
  P.unit.insert(P.unit.end(), f.begin(), f.end());
}

// Line format change in the text.
void putBlfc() {
  // SaveAlignment is the alignment that last went out in a line format. A change of any one
  // setting sends line and tab parameters together.
  if (P.Alignment == P.SaveAlignment && !P.NewMargs && !P.NewTabs && !P.NewSpacing && !P.NewPitch) return;
  putCode("\x2B\xD4\x02\x02");
  putCode(lineParameters(false));
  putCode(tabParameters(false));
  putCode("\x2B\xD4\x02\x06");
  restoreFonts();
}

// The open unit's length, then the unit to the target.
void closeUnit() {
  // The length counts its own two bytes, so the unit must already begin with them.
  size_t n = std::min<size_t>(P.unit.size(), 0xFFFF);
  P.unit[0] = uint8_t(n >> 8);
  P.unit[1] = uint8_t(n);
  if (ErrType == 0) WriteOutFile(P.unit.data(), P.unit.size());
  P.unit.clear();
}

void nextPageNum(uint8_t* id) {
  // Adds one from the fourth digit leftwards with carry: 0009 becomes 0010, and 9999 goes round to
  // 0000. The last two bytes are left as they are.
  for (int d = 3; d >= 0; d--) {
    if (id[d] < 0xF9) {
      id[d]++;
      return;
    }
    id[d] = 0xF0;
  }
}

// Ends the page and opens the next. With carryWord the unfinished word is kept for the new page;
// without it the word ends the old one.
void writePage(bool carryWord) {
  P.LineCount = 0;
  if (carryWord) {
    P.line += '\x0C';
  } else {
    putCodeCh(0x0C);
    P.line += P.word;
    P.word.clear();
  }
  // Not counted, as a counted line could call this method again.
  putLine(false);
  closeUnit();
  nextPageNum(P.PageCount);
  // 0B is the length of this unit, 5 bytes and the 6 of the page number.
  P.unit.assign({0x00, 0x0B, 0xE1, 0x04, 0x00});
  P.unit.insert(P.unit.end(), P.PageCount, P.PageCount + 6);
  textUnitFormatChange();
  // Written directly and not through closeUnit: the unit and the format fields after it have their
  // own lengths, and closeUnit would overwrite the 00 0B with the total.
  if (ErrType == 0) WriteOutFile(P.unit.data(), P.unit.size());
  P.unit.assign(kOpenUnit.begin(), kOpenUnit.end());
  P.CrFlag = 1;
  // A carried word already takes up columns on the new page's first line.
  P.OPos = 1 + (carryWord ? P.wordVis : 0);
  restoreFonts();
}

// ---- Prologue ----

std::vector<uint8_t> hex(std::string_view s) {
  std::vector<uint8_t> v;
  // Blanks between the pairs are skipped. A pair moves i on twice, once at the end of the body and
  // once in the loop head.
  for (size_t i = 0; i + 1 < s.size(); i++) {
    if (s[i] == ' ') continue;
    v.push_back(uint8_t(std::stoi(std::string(s.substr(i, 2)), nullptr, 16)));
    i++;
  }
  return v;
}

constexpr std::string_view kPageFormat1 = "00 13 E5 07 00 00 00 00 00 2F D0 3D E0 03 C0 06 90 38 40";
constexpr std::string_view kPageFormat2 = "00 13 E5 07 00 00 00 00 00 2F D0 3D E0 06 90 06 90 38 40";
constexpr std::string_view kLineFormat1 =
    "00 1E E6 01 00 00 00 00 1A 00 90 01 00 67 01 00 05 A0 2A 30 00 F0 02 01 00 06 00 64 01 04";
constexpr std::string_view kLineFormat2 =
    "00 1E E6 01 00 00 00 00 1A 00 90 01 00 67 01 00 08 70 2A 30 00 F0 02 01 00 06 00 64 01 04";
constexpr std::string_view kTabFormat1 =
    "00 28 E6 02 00 00 00 00 00 06 01 00 0B 00 00 10 01 00 15 00 00 1A 03 00 22 04 00 29 00 00 2E 02 00 33 00 "
    "00 38 04 00 3D";
constexpr std::string_view kTabFormat2 =
    "00 2B E6 02 00 00 00 00 00 06 00 00 0B 00 00 10 00 00 15 00 00 1A 00 00 1F 00 00 24 00 00 29 00 00 2E 00 "
    "00 33 00 00 38 00 00 3D";
constexpr std::string_view kTabGroups = "00 0A E4 02 00 01 01 01 01 01";
constexpr std::string_view kIndents1 =
    "00 87 E9 04 00 06 01 00 67 01 00 06 05 01 01 00 39 07 07 01 01 00 4B 39 07 05 02 02 00 39 39 07 07 02 02 00 "
    "4B 39 08 05 03 05 00 39 39 39 07 07 03 05 00 4B 39 09 05 04 04 00 39 39 39 39 07 07 04 04 00 5D 39 0C 05 06 "
    "04 00 39 39 39 39 39 39 4D 07 07 06 04 00 5D 39 0C 05 07 03 00 39 39 39 39 39 39 39 07 07 07 03 00 5D 39 05 "
    "05 08 00 00 05 07 08 00 00 0B 05 05 03 00 39 39 39 39 39 4D 07 07 05 03 00 5D 39";
constexpr std::string_view kIndents2 =
    "00 87 E9 04 00 06 01 00 67 01 00 06 05 01 01 00 39 07 07 01 01 00 4B 39 07 05 02 02 00 39 39 07 07 02 02 00 "
    "4B 39 08 05 03 05 00 39 39 39 07 07 03 05 00 4B 39 09 05 04 04 00 39 39 39 39 07 07 04 04 00 5D 39 0B 05 05 "
    "05 00 39 39 39 39 39 4D 07 07 05 05 00 5D 39 0C 05 06 04 00 39 39 39 39 39 39 4D 07 07 06 04 00 5D 39 0C 05 "
    "07 03 00 39 39 39 39 39 39 39 07 07 07 03 00 5D 39 05 05 08 00 00 05 07 08 00 00";
// The note continuation texts.
constexpr std::string_view kNoteText =
    "00 56 E9 03 00 06 01 00 67 01 00 05 04 6D 00 14 08 07 01 01 00 60 00 02 04 10 05 09 03 11 38 03 13 09 03 14 "
    "38 16 09 4D C6 96 96 A3 95 96 A3 85 40 C3 96 95 A3 89 95 A4 85 84 5D 1B 19 2B D4 03 0F 02 4D C6 96 96 A3 95 "
    "96 A3 85 40 C3 96 95 A3 89 95 A4 85 84 5D";
constexpr std::string_view kDocHead =
    "00 05 E1 03 00 00 20 E2 05 00 00 01 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 FF FF F9 F0 F0 F0 F0 "
    "F0 00 05 E1 03 00";
constexpr std::string_view kMarginFields = "00 08 E5 01 00 00 02 D0 00 08 E5 04 00 00 3B 10";

// Writes the fixed start of the document, then opens the first text unit, so it has to run before
// any input is handled.
void defaultDoc() {
  std::vector<uint8_t> d = hex(kDocHead);
  auto add = [&d](std::string_view s) {
    std::vector<uint8_t> v = hex(s);
    d.insert(d.end(), v.begin(), v.end());
  };
  // 01 45 is 325, the sum of this head's 5 bytes and the six blocks of the next line (19 + 30 + 40
  // + 10 + 135 + 86). An edit to any block means a new sum here. The margin fields lie outside it.
  add("01 45 E2 01 00");
  for (std::string_view s : {kPageFormat1, kLineFormat1, kTabFormat1, kTabGroups, kIndents1, kNoteText}) add(s);
  add(kMarginFields);
  // The second set's length, 01 48, is three bytes more because kTabFormat2 has one stop more than
  // kTabFormat1.
  add("00 05 E1 03 00 01 48 E2 02 00");
  for (std::string_view s : {kPageFormat2, kLineFormat2, kTabFormat2, kTabGroups, kIndents2, kNoteText}) add(s);
  add(kMarginFields);
  add("00 0B E1 04 00");
  d.insert(d.end(), P.PageCount, P.PageCount + 6);
  WriteOutFile(d.data(), d.size());
  P.unit.assign(kOpenUnit.begin(), kOpenUnit.end());
}

// ---- State saves ----

void clearAttributesIndentsAlignment() {
  // Resets the state without putting any codes. Margins, tabs and spacing keep their values.
  P.Bold = P.Italic = P.UnderScore = P.SuperScript = P.SubScript = P.StrikeOut = 0;
  P.Lindent = P.Rindent = P.Pindent = P.Hindent = P.IndentFlag = 0;
  P.Alignment = 0;
}

void saveFlags() {
  // Text gathered so far must reach the unit first: putFootnote and putHeadFoot take the unit's
  // size right after the save as the start of their own part.
  flushBuffers();
  if (P.SaveProps.size() < kSaveLevels) {
    Saved s{P.Lindent, P.Rindent, P.Pindent, P.Hindent, P.IndentFlag, P.Bold, P.Italic, P.UnderScore,
            P.SuperScript, P.SubScript, P.StrikeOut, P.Alignment, P.LtMargin, P.RtMargin, P.TopMargin,
            P.BotMargin, P.PageLength, P.PageWidth, P.LineSpacing, {}, P.OPos, P.CrFlag, P.LineCount};
    std::copy(std::begin(P.tabs), std::end(P.tabs), s.tabs);
    P.SaveProps.push_back(s);
  }
  // Counted even when nothing was pushed, so that each restore still pairs with its own save.
  P.SavePropIdx++;  // deeper saves than the stack holds restore nothing
  clearAttributesIndentsAlignment();
  P.LineCount = 0;
}

void restoreFlags() {
  // Ends the inner text before the outer state returns; the callers that move this text to a held
  // file measure it afterwards.
  flushBuffers();
  clearAttributesIndentsAlignment();
  // Makes the next paragraph send a line format, since the margins or the right indent may differ
  // now.
  P.NewMargs = true;
  if (P.SavePropIdx == 0) return;
  // With 12 saves and 10 entries, the first two restores find 12 and 11 above the stack's size and
  // leave the cleared state. The third finds 10 and takes the top entry.
  if (size_t(P.SavePropIdx--) > P.SaveProps.size()) return;
  const Saved& s = P.SaveProps.back();
  P.Lindent = s.Lindent, P.Rindent = s.Rindent, P.Pindent = s.Pindent, P.Hindent = s.Hindent;
  P.IndentFlag = s.IndentFlag, P.Bold = s.Bold, P.Italic = s.Italic, P.UnderScore = s.UnderScore;
  P.SuperScript = s.SuperScript, P.SubScript = s.SubScript, P.StrikeOut = s.StrikeOut;
  P.Alignment = s.Alignment, P.LtMargin = s.LtMargin, P.RtMargin = s.RtMargin, P.TopMargin = s.TopMargin;
  P.BotMargin = s.BotMargin, P.PageLength = s.PageLength, P.PageWidth = s.PageWidth;
  P.LineSpacing = s.LineSpacing, P.OPos = s.OPos, P.CrFlag = s.CrFlag, P.LineCount = s.LineCount;
  std::copy(std::begin(s.tabs), std::end(s.tabs), P.tabs);
  P.SaveProps.pop_back();
  // LastCol is not saved; it follows from the restored margins and right indent.
  setLastCol();
}

// ---- Records ----

void fontAttr() {
  // 0 is plain, 1 italic, 2 bold and 3 both. Codes go out only for what changes, ends before
  // starts: from 3 to 1 just kEndBold is put.
  int v = W.BControl;
  if (v > 3) return;
  bool bold = v >= 2, italic = v == 1 || v == 3;
  if (!bold && P.Bold) putCode(kEndBold);
  if (!italic && P.Italic) putCode(kEndItalic);
  if (bold && !P.Bold) putCode(kStartBold);
  if (italic && !P.Italic) putCode(kStartItalic);
  P.Bold = bold, P.Italic = italic;
}

void onOff(int& flag, const std::string& on, const std::string& off) {
  bool v = W.IControl != 0;
  // A record that repeats the present state puts nothing, so starts and ends stay paired.
  if (v != (flag != 0)) putCode(v ? on : off);
  flag = v;
}

void superSub() {
  int v = W.BControl;
  if (v == 1 || v == 2) {
    putCodeCh(0x09);
    P.SuperScript = 1;
  } else if (v == 3) {
    putCodeCh(0x38);
    P.SubScript = 1;
  } else if (v == 0) {
    // Going back to the base line takes the opposite move: 0x38 after a superscript, 0x09 after a
    // subscript.
    if (P.SuperScript) putCodeCh(0x38);
    else if (P.SubScript) putCodeCh(0x09);
    P.SuperScript = P.SubScript = 0;
  }
}

void pageValue(int& value) {
  // Page settings inside a callout do not touch the page around it.
  if (P.InCallout) return;
  int v = ww6::SetTwips(W.PageUnits);
  if (v != value) P.NewPageVals = true;
  // Must come before the next line, as value may be the very margin that the line count uses.
  value = v;
  // Lines of 240 twips between the margins: 1440 and 14400 give 54. Counts outside 33 to 66 are
  // replaced by 54.
  int lines = (P.BotMargin - P.TopMargin) / 240;
  P.LastPageLine = lines < 33 || lines > 66 ? 54 : lines;
}

void margin(int code) {
  int col = ww6::SetTwips(W.PageUnits) / 144;
  if (code == 0x64) {
    if (col != P.LtMargin) P.NewMargs = true;
    P.LtMargin = col;
  } else {
    // A right margin less than five columns from the left one is replaced by column 65: with the
    // left margin at 10, a right margin of 12 becomes 65.
    if (col < P.LtMargin + 5) col = 65;
    if (col != P.RtMargin) P.NewMargs = true;
    P.RtMargin = col;
  }
  setLastCol();
}

// ---- Tabs, indents and alignment ----

int fixTabCol(int col) {
  // With TabUnits 0 the column is used as it is. Otherwise it is counted anew from the left
  // margin: with LtMargin 10, column 15 becomes 6. Columns left of the margin give 0, which
  // callers take as no column.
  if (W.TabUnits == 0) return col;
  return col >= P.LtMargin - 1 ? col - P.LtMargin + 1 : 0;
}

void setStop(int col, int kind) {
  col &= 0xFF;
  // A stop that is already there must not set NewTabs, or the next paragraph would send a needless
  // format change.
  if (P.tabs[col].set && P.tabs[col].kind == kind) return;
  P.tabs[col] = {' ', 1, kind};
  P.NewTabs = true;
}

// Backspaces can take the column below 1, and targets come from the stream.
bool stopAt(int c) { return c >= 0 && c < 256 && P.tabs[c].set; }

// The next set column after the current one, before the line's end; 0 when none.
int findNextTab() {
  for (int c = P.OPos + 1; c < P.LastCol && c < 256; c++)
    if (stopAt(c)) return c;
  return 0;
}

// Indent tabs from stop to stop towards `col`.
void indentTabsTo(int col) {
  // Moves through set stops only, so the target needs its own stop; indentRecord and checkTabUsage
  // set one beforehand. If no stop is left before the line's end, OPos stays short of col.
  while (P.OPos < col) {
    int c = findNextTab();
    if (c == 0) break;
    putCodeCh(0x39);
    P.OPos = c;
  }
}

void backspacesTo(int col) {
  for (col = std::max(col, 1); P.OPos > col; P.OPos--) putCodeCh(0x16);
}

void putLindent() {
  // NegIndent was gathered from 0x46 records at the start of the line and is used up here.
  if (P.NegIndent > 0) {
    putCode("\x2B\xD2\x02\x0B");
    for (; P.NegIndent > 0; P.NegIndent--) putCodeCh(0x16), P.OPos--;
  }
  if (P.Lindent) indentTabsTo(P.Lindent);
}

void putHindent() {
  if (!P.Hindent) return;
  // Tabs to the hanging indent, marks that place with the control, then steps back so that the
  // first line starts at the left indent. With Lindent 5 and Hindent 10 that is five backspaces.
  indentTabsTo(P.Hindent);
  putCode("\x2B\xD2\x02\x0B");
  backspacesTo(P.Lindent);
}

// The visible characters of the input up to the next paragraph end; `lastBlank`
// gets the count before the last blank within the first `limit`.
int visibleAhead(int limit, int& lastBlank) {
  int count = 0;
  lastBlank = -1;
  // Looks ahead with its own position, so the input itself does not move.
  for (long p = W.in.pos; p < W.in.len && count < 254;) {
    int c = W.in.data[p];
    if (c == 13) break;
    if (c == 0) {
      if (p + 2 >= W.in.len) break;
      // A record is a zero byte, a code, a length and that many data bytes. For code 0xFF just
      // three bytes are skipped, and its third byte is not taken as a length.
      p += 3 + (W.in.data[p + 1] == 0xFF ? 0 : W.in.data[p + 2]);
      continue;
    }
    if (c == ' ' && count < limit) lastBlank = count;
    if (c >= 0x20) count++;
    p++;
  }
  return count;
}

void putAlignment() {
  if (P.Alignment == 1) {
    // Text wider than the line is measured up to its last fitting blank, where the line will
    // break. With OPos 1, LastCol 66 and ten characters ahead, 56 blanks go out before the start
    // code.
    int lastBlank, n = visibleAhead(P.LastCol, lastBlank);
    int used = n <= P.LastCol ? n : std::max(lastBlank, 0);
    // Put as codes and not as visible characters, so that OPos and CrFlag stay as they were.
    for (int i = P.OPos + used; i <= P.LastCol; i++) putCodeCh(0x40);
    putCode(kStartRight);
  } else if (P.Alignment == 2) {
    for (int i = P.OPos; i < P.LastCol / 2; i++) putCodeCh(0x40);
    putCode(kStartCenter);
  }
}

void putTextIndent() {
  if (W.IControl == 0) {
    P.Lindent = 0;
    return;
  }
  // Back to the old indent first, since putLindent can only move to the right.
  backspacesTo(P.Lindent);
  P.Lindent = ww6::SetColumnValue(W.IndUnits) & 0xFF;
  // Indent-here records that follow at once replace it.
  while (W.in.pos + 3 < W.in.len && W.in.data[W.in.pos] == 0 && W.in.data[W.in.pos + 1] == 0x44) {
    P.Lindent = W.in.data[W.in.pos + 3];
    // Each record is passed over here, so processControl will not see it again.
    W.in.pos += 3 + W.in.data[W.in.pos + 2];
  }
  putLindent();
}

void indentRecord(int code) {
  int col = ww6::SetColumnValue(W.IndUnits) & 0xFF;
  P.IndentFlag = 1;
  switch (code) {
    case 0x40: P.Lindent = col, setStop(col, 0x70); break;
    case 0x43: P.Hindent = col, setStop(col, 0x70); break;
    case 0x41:
      P.Rindent = col, P.NewMargs = true;
      // In mid-line LastCol keeps its value, so the line already begun still breaks at the old
      // column.
      if (P.CrFlag) setLastCol();
      break;
    case 0x42: P.Pindent = col; break;
    case 0x44: putTextIndent(); break;
    case 0x46:
      // At the start of a line the steps wait for putLindent; within a line they go out at once.
      if (P.CrFlag) P.NegIndent += col;
      else
        for (int i = 0; i < col; i++) putCodeCh(0x16), P.OPos--;
      break;
    default: break;
  }
}

// Tab stops the paragraph ahead uses, set before its line format goes out.
void checkTabUsage() {
  long limit = W.in.len;
  for (long p = W.in.pos; p + 2 < limit;) {
    int c = W.in.data[p];
    if (c == 13) break;
    if (c != 0) {
      p++;
      continue;
    }
    int code = W.in.data[p + 1], len = W.in.data[p + 2];
    if (code == 0xFF || code == 0x39 || code == 0x50 || code == 0x78 || code == 0x80 || code == 0x88 ||
        code == 0x89 || code == 0x91 || code == 0xA1 || code == 0xD5 || code == 0xD6 || code == 0xE0 ||
        code == 0xE1 || code == 0xE2 || code == 0xF2 || p + 3 + len > limit)
      break;
    if ((code == 0x44 || (code >= 0x70 && code <= 0x75) || code == 0x7B || code == 0x7C) && len >= 1) {
      // The record's value is placed in W because SetColumnValue works from there, so afterwards W
      // no longer describes the record that called for the paragraph. Two bytes are read low byte
      // first; a single byte stands for itself.
      W.IControl = int16_t(len >= 2 ? KvByteReader(W.in.data, size_t(limit)).le16At(size_t(p) + 3) : W.in.data[p + 3]);
      W.BControl = W.in.data[p + 3];
      // A value of 0 closes a tab or indent and names no column.
      if (W.IControl != 0) {
        if (code == 0x44) {
          P.Hindent = ww6::SetColumnValue(W.IndUnits) & 0xFF;
          setStop(P.Hindent, 0x70);
        } else {
          setStop(fixTabCol(ww6::SetColumnValue(W.TabUnits) & 0xFF), code);
        }
      }
    }
    p += 3 + len;
  }
}

void putTab(int kind) {
  putWord();
  int target = fixTabCol(ww6::SetColumnValue(W.TabUnits) & 0xFF);
  if (target == 0) return;  // the record that closes a tab field
  // The text after the tab must end at the stop, so it starts earlier by its width: target 40 with
  // a width of 6 becomes 34.
  target -= P.TabDataWid;
  // A target at or past the line's end becomes a single step to the right.
  if (target >= P.LastCol) target = P.OPos + 1;
  if (P.OPos >= target) {
    putVisible(0x40);
  } else if (kind == 0x70 || kind == 0x71 || kind == 0x72 || kind == 0x74) {
    if (stopAt(target) && P.tabs[target].kind == kind) {
      // One 0x05 for each stop on the way, as each moves on by one stop. From column 1 to a target
      // of 15 with stops at 5, 10 and 15 that makes three. They leave OPos alone; it is set below.
      for (int c = P.OPos + 1; c <= target; c++)
        if (stopAt(c)) putCodeCh(0x05);
    } else {
      while (P.OPos < target) putVisible(0x40);
      // Without a matching stop the gap is filled with blanks, and the control carries the tab's
      // kind with the same numbers as tabParameters.
      if (kind != 0x70) putCode(std::string("\x2B\xD4\x05\x0B", 4) + char(kind == 0x71 ? 4 : kind == 0x72 ? 3 : 1) +
                                std::string(2, '\0'));
    }
  } else if (kind == 0x73 || kind == 0x75) {
    while (P.OPos < target) putVisible(0x40);
  }
  P.OPos = std::max(P.OPos, target);
  putWord();
}

void putTabDef(int kind) {
  int col = fixTabCol(ww6::SetColumnValue(W.TabUnits) & 0xFF) & 0xFF;
  // For 0x75 the kind comes from the record's data, the third byte if there are that many, else
  // the second. Control[0] is the data length.
  int k = kind == 0x75 ? W.Control[W.Control[0] >= 3 ? 3 : 2] : kind;
  P.tabs[col] = {P.TabFillCh, 1, k};
}

void startPara() {
  P.OPos = 1;
  for (int i = 0; i < P.ParStartSpace; i++) putCodeCh(0x06);
  // The order matters: the stops found ahead must be set before putBlfc sends the tabs, and the
  // indents below tab to those stops. Alignment comes last because it pads from the column the
  // indents have reached.
  checkTabUsage();
  putBlfc();
  putLindent();
  putHindent();
  while (P.OPos < P.Pindent) putVisible(0x40);
  putAlignment();
  P.CrFlag = 0;
  flushBuffers();
}

// ---- Footnotes, headers and footers ----

// The bytes of the unit from `from` on move to a held file.
void moveUnitTail(size_t from, Held& held) {
  held.append(P.unit.data() + from, P.unit.size() - from);
  P.unit.resize(from);
}

void setLength(size_t at) {
  // Counts from at to the end of the unit, so it has to be called before anything follows the
  // nested unit.
  size_t n = std::min<size_t>(P.unit.size() - at, 0xFFFF);
  P.unit[at] = uint8_t(n >> 8);
  P.unit[at + 1] = uint8_t(n);
}

void putFootnote() {
  if (W.IControl != 0) {
    if (P.Footnote) return;
    // The note reference in the text.
    std::string name = InFileName ? InFileName : "";
    // The name is cut at 200 bytes because its length goes into one-byte lengths, the largest
    // being n + 36.
    int n = int(std::min<size_t>(name.size(), 200));
    // The lengths are nested: n + 36 covers the whole reference from that byte on, n + 18 the
    // inner sequence up to the note number, and n + 2 the name with its two leading bytes. A byte
    // added to one part changes each length around it.
    putCode(std::string("\x2B\xD9") + char(n + 36) + '\x85' + std::string("\x06\x01\x00\x67\x01\x00", 6) +
            char(n + 22) + '\x08' + "\x2B\xD9" + char(n + 18) + '\x81' + std::string("\x06\x01\x00\x67\x01\x00", 6) +
            char(n + 2) + '\x03');
    for (int i = 0; i < n; i++) putVisible(Asc2Ebc(uint8_t(name[size_t(i)])));
    nextPageNum(P.FnPgCount);
    putCode(std::string("\x08\x04") + std::string(reinterpret_cast<const char*>(P.FnPgCount), 6) +
            "\x03\x05\x01\x03\x11\x01");
    // Puts the reference into the body text, so that the offset taken below starts the note
    // itself.
    saveFlags();
    P.Footnote = 1;
    P.OWPtr = P.unit.size();
    P.unit.insert(P.unit.end(), {0x00, 0x0B, 0xE1, 0x04, 0x00});
    P.unit.insert(P.unit.end(), P.FnPgCount, P.FnPgCount + 6);
    P.unit.insert(P.unit.end(), kOpenUnit.begin(), kOpenUnit.end());
    P.CrFlag = 1;
    P.OPos = 1;
    return;
  }
  if (!P.Footnote) return;
  // Done while Footnote is still set, so the note's last line is not counted for the body page.
  putHardCr();
  putCodeCh(0x0C);
  restoreFlags();
  P.Footnote = 0;
  // The first 11 bytes are the unit with the note's number, already complete; the text unit with
  // the open length starts after them.
  setLength(P.OWPtr + 11);
  moveUnitTail(P.OWPtr, FnFile);
}

void putHeadFoot() {
  int v = W.IControl;
  if (v > 8 || v < 0) return;
  // The format's headers and footers are for all, odd or even pages: a
  // first-page one is one of all pages, unless the document gave others of its
  // kind before, whose place it would take: then it is left out.
  if ((v == 7 || v == 8) && !P.Header && !P.Footer) {
    if (v == 7 ? P.HeaderGiven : P.FooterGiven) {
      ReportFirstPageHofLeftOut(v);
      ww6::SkipControl(0xA1);
      return;
    }
    ReportFirstPageHofOfEveryPage(v);
    // 7 becomes 1 and 8 becomes 2, the header and footer of all pages.
    v -= 6;
  }
  if (v >= 7) return;
  if (v == 0) {
    if (!P.Header && !P.Footer) return;
    Held& held = P.Header ? HeadFile : FootFile;
    // Also flushes the buffers, so the last text is in the unit before its length is taken. The
    // held unit then goes out with the next format change.
    restoreFlags();
    P.Header = P.Footer = 0;
    setLength(P.OWPtr);
    moveUnitTail(P.OWPtr, held);
    return;
  }
  if (P.Header || P.Footer) return;
  saveFlags();
  static const uint8_t kKind[7] = {0, 0x01, 0x04, 0x03, 0x06, 0x02, 0x05};
  (v % 2 ? P.Header : P.Footer) = 1;
  (v % 2 ? P.HeaderGiven : P.FooterGiven) = true;
  P.OWPtr = P.unit.size();
  P.unit.insert(P.unit.end(), {0x00, 0x00, 0xE8, kKind[v], 0x00});
  P.CrFlag = 1;
  P.OPos = 1;
}

void processControl();

// ---- Side-by-side columns ----

void colRecord(int code) {
  int v = W.IControl;
  if (code == 0x85) {
    for (auto& c : P.ColArray) c = {};
  } else if (code == 0x80) {
    if (v) {
      // While columns are being defined NumColumns is the column that the 0x82 and 0x83 records
      // fill; when the definition ends it becomes the count.
      P.NumColumns = std::clamp(v, 1, 48);
      P.InColDef = 1;
    } else {
      P.InColDef = 0;
      int n = 0;
      while (n < 48 && P.ColArray[n + 1].start != 0) n++;
      P.NumColumns = n;
    }
  } else if (code == 0x82 && P.InColDef) {
    int col = fixTabCol(ww6::SetColumnValue(W.TabUnits) & 0xFF);
    P.ColArray[P.NumColumns].start = col ? col : 1;
  } else if (code == 0x83 && P.InColDef) {
    P.ColArray[P.NumColumns].width = ww6::SetColumnValue(W.TabUnits) & 0xFF;
  }
}

// The visible columns of stored line bytes (records take none).
int storedColumns(const std::string& s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == 0 && i + 2 < s.size()) {
      i += 3 + uint8_t(s[i + 2]);
      continue;
    }
    n += uint8_t(s[i]) != 0xFF;
    i++;
  }
  return n;
}

// One column's text from the input, as lines ended by FF in the column file.
void writeOutColumn(int k) {
  int w = P.ColArray[k].width, pos = 1, footnote = 0;
  std::string line;
  long lastBlank = -1;
  // lastBlank is an index into line, so it has to be reset when the line is emptied.
  auto writeLine = [&line, &lastBlank] {
    ColFile.append(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    line.clear();
    lastBlank = -1;
  };
  while (!W.Done && ErrType == 0) {
    int c = ww6::GetB();
    if (c < 0) break;
    if (c == 0) {
      long at = W.in.pos;
      int code = ww6::FetchControl();
      if (ErrType) break;
      if (!((code >= 0x40 && code <= 0x85) || (code >= 0xD5 && code <= 0xD7)))
        line.append(reinterpret_cast<const char*>(W.in.data + at - 1), size_t(W.in.pos - at + 1));
      int v = W.IControl;
      if (code == 0x4F && (v == 1 || v == 2)) {
        int lastB, e = visibleAhead(w, lastB);
        // Blanks for right (1) or centred (2) text within the column: with width 20 and eight
        // characters ahead, 11 or 5 blanks.
        int target = e < w ? (v == 1 ? w - e : (w - e) / 2) : 0;
        for (; pos < target; pos++) line += ' ';
      } else if (code == 0x53 && v != 2) {
        line += '\xFF';
      } else if (code == 0x91) {
        footnote = v != 0;
      } else if (code == 0x81) {
        line += '\xFF';
        // The last line may be too long as well; turning its last blank into the end mark makes
        // two lines of it.
        if (pos > w && lastBlank >= 0) line[size_t(lastBlank)] = '\xFF';
        writeLine();
        return;
      }
      continue;
    }
    if (c == ' ' || c == 10 || c == 13) {
      // The width is checked when a word ends. If the line has reached it, the part after the last
      // blank moves to a new line, and pos is counted again from that part. Note text is not
      // broken.
      if (pos >= w && !footnote && lastBlank >= 0) {
        std::string rest = line.substr(size_t(lastBlank) + 1);
        line.resize(size_t(lastBlank) + 1);
        line.back() = '\xFF';
        writeLine();
        line = rest;
        pos = 1 + storedColumns(line);
      }
      if (c == ' ') {
        lastBlank = long(line.size());
        line += ' ';
        pos++;
      } else {
        // A line end inside a note stays in the stored line as 0x06, as 0xFF there would cut the
        // note in two.
        line += footnote ? '\x06' : '\xFF';
        if (!footnote) writeLine(), pos = 1;
      }
      continue;
    }
    // 0xFF is the end mark of a stored line, so it cannot be kept as text.
    if (c == 0xFF) continue;
    line += char(c);
    pos++;
  }
  line += '\xFF';
  writeLine();
}

// One stored line of a column as input; the position after it.
size_t readBackColumn(const std::vector<uint8_t>& file, size_t from, size_t end) {
  size_t to = from;
  // Steps over whole records, since their data may contain 0xFF. The test for a record matches the
  // one in storedColumns.
  while (to < end && file[to] != 0xFF) {
    if (file[to] == 0 && to + 2 < end) to += 3 + file[to + 2];
    else to++;
  }
  to = std::min(to, end);
  // The line becomes the input, so that processControl can work on it. This replaces W.in and
  // W.Done, which putColumns saves and puts back.
  W.in = {file.data(), long(to), long(from)};
  W.Done = 0;
  while (W.in.pos < W.in.len && ErrType == 0) {
    int c = ww6::GetB();
    switch (c) {
      case 0: processControl(); break;
      case 8: putCodeCh(0x16), P.OPos--; break;
      case 0x1D: putCodeCh(0xCA); break;
      case 0x1E: putCodeCh(0x60); break;
      case 0x1F: putCodeCh(0x41), putWord(); break;
      default: dcaChar(c); break;
    }
  }
  // Passes over the 0xFF so that the next call starts on the column's next line.
  return to < end ? to + 1 : end;
}

void putColumns() {
  if (P.InColumn || W.IControl == 0 || P.NumColumns == 0) return;
  P.InColumn = 1;
  std::copy(std::begin(P.tabs), std::end(P.tabs), P.ColSavTabs);
  for (Tab& t : P.tabs) t = {};
  int n = P.NumColumns;
  // Each column's start becomes a tab stop, so that the 0x05 put between columns leads to the next
  // one.
  for (int k = 1; k <= n; k++) P.tabs[P.ColArray[k].start & 0xFF] = {' ', 1, 0x70};
  P.NewTabs = true;
  putHardCr();
  putBlfc();
  // The length counts six bytes here and five for each column: 16 for two columns, and 246 for the
  // limit of 48.
  std::string ctl = std::string("\x2B\xD8") + char(5 * n + 6) + '\x62' + char(n) + std::string(3, '\0');
  for (int k = 1; k <= n; k++) {
    // The distance from the end of the column before. If the first starts at 1 with width 30 and
    // the second at 35, the gap is 4.
    int gap = P.ColArray[k].start - (k == 1 ? 0 : P.ColArray[k - 1].start + P.ColArray[k - 1].width);
    ctl += '\x01' + hi16(gap) + hi16(P.ColArray[k].width);
  }
  putCode(ctl);
  // Column k's lines lie in the file from at[k - 1] up to at[k].
  std::vector<size_t> at(size_t(n) + 1);
  for (int k = 1; k <= n; k++) {
    at[size_t(k) - 1] = size_t(ColFile.used);
    writeOutColumn(k);
  }
  at[size_t(n)] = size_t(ColFile.used);
  // Taken after the columns have been read, so the main input later goes on behind them.
  ww6::WwInput input = W.in;
  int done = W.Done;
  // W.in will point into this copy, so it must live until the input is put back.
  std::vector<uint8_t> file = ColFile.contents();
  std::vector<size_t> next(at.begin(), at.end() - 1);
  // The file size is checked too, because contents() gives nothing after a failed read.
  auto limit = [&at, &file](int k) { return std::min(at[size_t(k) + 1], file.size()); };
  // Each round writes one row, a line from every column that still has one. A column that has run
  // out adds just its separator, and the rows end when all are used up.
  while (ErrType == 0) {
    bool any = false;
    for (int k = 0; k < n; k++) any = any || next[size_t(k)] < limit(k);
    if (!any) break;
    for (int k = 0; k < n; k++) {
      size_t& p = next[size_t(k)];
      if (p < limit(k)) p = readBackColumn(file, p, limit(k));
      if (k + 1 < n) {
        putCodeCh(P.Footnote ? 0x20 : 0x05);
      } else {
        putCodeCh(0x15);
        // Set before putWord, as OPos has run across all the columns and would otherwise make it
        // break the row.
        P.OPos = 1;
        putWord();
        putLine();
      }
    }
  }
  putCodeCh(0x06);
  ColFile.used = 0;
  putCode("\x2B\xD8\x02\x66");
  // The document's own stops return, and the flag below has them sent with the next line format.
  std::copy(std::begin(P.ColSavTabs), std::end(P.ColSavTabs), P.tabs);
  P.NewTabs = true;
  W.in = input;
  W.Done = done;
  P.InColumn = 0;
}

void processControl() {
  int c = ww6::FetchControl();
  if (ErrType || c == 0xFF || c == 0xFE) return;
  int v = W.IControl;
  switch (c) {
    case 0x00: case 0x01: case 0x02: case 0x03: case 0x04: case 0x06: ww6::SetUnits(c); break;
    case 0x10: fontAttr(); break;
    case 0x12: {
      int pitch = ww6::SetFontValue(6);
      if (pitch != P.Pitch) P.NewPitch = true;
      P.Pitch = pitch;
      break;
    }
    case 0x21: P.LineSpacing = ww6::SetTwips(W.LineUnits), P.NewSpacing = true; break;
    case 0x22: P.ParEndSpace = ww6::SetTwips(W.LineUnits) / 240; break;
    case 0x23:
      for (int n = ww6::SetTwips(W.LineUnits) / 240; n > 0; n--) putCodeCh(0x06);
      break;
    case 0x24: P.ParStartSpace = ww6::SetTwips(W.LineUnits) / 240; break;
    case 0x30: superSub(); break;
    case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
    case 0x3E: case 0x3F: case 0xE0: case 0xF2:
      // A nonzero value opens a part that has no place in the output; it is passed over with its
      // contents.
      if (v != 0) ww6::SkipControl(c);
      break;
    case 0x4E: P.AlignLeaderCh = W.BControl; break;
    case 0x40: case 0x41: case 0x42: case 0x43: case 0x44: case 0x46: indentRecord(c); break;
    case 0x4F:
      P.Alignment = v == 7 ? 1 : v & 3;  // flush right with a leader is flush right
      // At the start of a line startPara does this later, after the indents.
      if (!P.CrFlag) putAlignment();
      break;
    case 0x50:
      if (v) saveFlags();
      else restoreFlags();
      break;
    case 0x53:
      if (v == 2) break;
      putHardCr();
      if (v && !P.InCallout) {
        saveFlags();
        P.InCallout = 1;
      } else if (!v && P.InCallout) {
        restoreFlags();
        P.InCallout = 0;
      }
      break;
    case 0x60: pageValue(P.PageLength); break;
    case 0x61: pageValue(P.PageWidth); break;
    case 0x62: pageValue(P.TopMargin); break;
    case 0x63: pageValue(P.BotMargin); break;
    case 0x64: case 0x65: margin(c); break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B:
      if (P.DefineTabs) putTabDef(c);
      else putTab(c);
      break;
    case 0x76: P.TabDataWid = ww6::SetColumnValue(W.TabUnits) & 0xFF; break;
    case 0x78: P.DefineTabs = v != 0, P.NewTabs = true; break;
    case 0x79:
      for (Tab& t : P.tabs) t = {};
      P.NewTabs = true;
      break;
    case 0x80: case 0x82: case 0x83: case 0x85: colRecord(c); break;
    case 0x81: putColumns(); break;
    // OPos above 1 tells the helper that text is already on the line.
    case 0x89: case 0x8C: ww6::TableAsCellLines(c, v, P.OPos > 1, putHardCr); break;  // no tables in revisable-form text
    case 0x91: putFootnote(); break;
    case 0xA1: putHeadFoot(); break;
    case 0xB0: onOff(P.UnderScore, kStartUnderscr, kEndUnderscr); break;
    case 0xB1: case 0xD4: onOff(P.StrikeOut, kStartStrikeout, kEndStrikeout); break;
    case 0xC0:
      if (v == 0) putCode(kPageNumCode);
      break;
    case 0xC4: case 0xC5:
      putDcaString(std::string_view(reinterpret_cast<const char*>(W.Control + 1), W.Control[0]));
      break;
    case 0xD1:
      // One data byte is a character code; anything longer is looked up as a name.
      if (W.Control[0] == 1) dcaChar(W.BControl);
      else dcaName(W.SControl);
      break;
    case 0xD5:
      putCodeCh(0x3A);
      // false because the page ends here by order of the stream, so the unfinished word stays on
      // the old page.
      writePage(false);
      break;
    case 0xD6: startPara(); break;
    case 0xF0: break;
    default: break;
  }
}

void endDca() {
  putHardCr();
  putCodeCh(0x0C);
  flushBuffers();
  closeUnit();
  // Headers and footers still held when the document ends go out in a last
  // format change rather than being lost.
  if (HeadFile.used || FootFile.used) {
    // closeUnit has just emptied the unit, so what is written next is the format change alone.
    textUnitFormatChange();
    if (ErrType == 0) WriteOutFile(P.unit.data(), P.unit.size());
    P.unit.clear();
  }
  // The notes were gathered in their own file through the whole document and follow the last page.
  std::vector<uint8_t> notes = FnFile.contents();
  if (ErrType == 0 && !notes.empty()) WriteOutFile(notes.data(), notes.size());
  std::vector<uint8_t> tail = hex("00 05 E1 06 00 00 06 E8 07 00 0C");
  if (ErrType == 0) WriteOutFile(tail.data(), tail.size());
}

}  // namespace

int ReadInput() {
  // The state is global, so a second run in the same process must start from the defaults.
  P = Dca{};
  W = ww6::WwState{};
  if (ww6::LoadStream(P.source)) return ErrType;
  W.uniState = 0;
  // Stops at the first file that cannot be made; the loop at the end removes those that were.
  if (!HeadFile.create() || !FootFile.create() || !FnFile.create() || !ColFile.create()) ReportError(VD_ERR_OPEN_DST);
  if (ErrType == 0) defaultDoc();
  while (!W.Done && ErrType == 0) {
    int c = ww6::GetB();
    if (c < 0) break;
    switch (c) {
      case 0: processControl(); break;
      // A backspace moves back one column, so OPos may go below 1; stopAt and backspacesTo allow
      // for that.
      case 8: putCodeCh(0x16), P.OPos--; break;
      case 10: case 13: putHardCr(); break;
      case 0x1D: putCodeCh(0xCA); break;
      case 0x1E: putCodeCh(0x60); break;
      case 0x1F: putCodeCh(0x41), putWord(); break;
      // The blank joins the end of the word before it. It becomes a leading blank only when no
      // word is waiting, as with the second of two blanks.
      case 0x20: putVisible(0x40), putWord(); break;
      default:
        if (c > 0x20 && c < 0x7F) {
          // The rest of a word of plain characters at once.
          putNewGcid(0);
          P.CrFlag = 0;
          if (P.word.empty()) P.wordLeadBlank = false;
          // GetB has already moved past the first character, so the run begins one byte back.
          long from = W.in.pos - 1, end = W.in.pos;
          while (end < W.in.len && W.in.data[end] > 0x20 && W.in.data[end] < 0x7F) end++;
          size_t at = P.word.size();
          P.word.resize(at + size_t(end - from));
          for (long i = from; i < end; i++) P.word[at++] = char(kAsc2Ebc[W.in.data[i] - 0x20]);
          // Does the same counting as putVisible, for the whole run at once; a change there is
          // needed here too.
          P.OPos += int(end - from);
          P.wordVis += int(end - from);
          W.in.pos = end;
        } else {
          dcaChar(c);
        }
        break;
    }
  }
  if (ErrType == 0) endDca();
  // Runs after an error as well, so no temporary files are left.
  for (Held* h : {&HeadFile, &FootFile, &FnFile, &ColFile}) h->remove();
  P.source.clear();
  return ErrType;
}

}  // namespace dca
