// The Word-family writers' text layer: characters reach the target through a
// text buffer whose tail stays in memory (a paragraph mark just written can
// still become a cell mark); a column model places tab and fill characters;
// tab stops come from definitions and from a look-ahead over the paragraph;
// attribute, unit and save-and-restore routines feed the property writers.
#include <algorithm>
#include <cstring>

#include "mifwout.h"
#include "vdio.h"
#include "vifrec.h"
#include "ww6w.h"

namespace ww6 {

// Input cursor, last record, text buffer, column model and attributes all live in this one object,
// so most routines below depend on what ran before them.
WwState W;

namespace {
// TextEndsWithParaMark needs this tail too: it looks at the last two bytes of the buffer.
constexpr size_t kTextTail = 16;      // bytes kept back for DeleteCr
}  // namespace

// ---- Input of the current pass ----


long Itell() { return W.in.pos; }

// W.in keeps a bare pointer into source, so the vector must outlive the pass and must not grow or
// shrink during it. A missing InFile leaves source empty, which fails the signature test like any
// stream under three bytes. Reading starts at 0, so the signature itself is met as the first
// record.
int LoadStream(std::vector<uint8_t>& source) {
  source.clear();
  if (InFile) {
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, InFile)) > 0) source.insert(source.end(), buf, buf + n);
    if (ferror(InFile)) ReportError(VD_ERR_READ);
  }
  if (ErrType == 0 && (source.size() < 3 || source[0] != 0 || source[1] != 0xF0 || source[2] != 1))
    ReportError(VD_ERR_TYPE);
  if (ErrType == 0) W.in = {source.data(), long(source.size()), 0};
  return ErrType;
}

// Clears Done as well, because a seek back from the end makes the source readable again.
void Iseek(long pos) {
  W.in.pos = std::clamp(pos, 0L, W.in.len);
  W.Done = 0;
}

// The Unicode unit at the source's position, which the caller has found whole in it.
int unitAt() { return KvByteReader(W.in.data, size_t(W.in.len)).le16At(size_t(W.in.pos)); }

// Leaves the position just behind the closing zero unit, where ordinary bytes start again. Units
// are read in pairs of bytes, so a lone last byte counts as a cut-off run.
void SkipUnicodeRun() {
  W.uniOpen = false;
  while (W.in.pos + 1 < W.in.len) {
    int u = unitAt();
    W.in.pos += 2;
    if (u == 0) return;
  }
  // The source ends inside the run.
  W.in.pos = W.in.len;
  W.Done = 1;
  ReportError(VD_ERR_READ);
}

// A result of 0 means the run has ended, was never opened, or was cut off; only the last case sets
// Done. A caller can therefore read until 0 without testing uniOpen itself.
int GetUnicodeUnit() {
  if (!W.uniOpen) return 0;
  if (W.in.pos + 1 >= W.in.len) {
    W.uniOpen = false;
    W.in.pos = W.in.len;
    W.Done = 1;
    ReportError(VD_ERR_READ);
    return 0;
  }
  int u = unitAt();
  W.in.pos += 2;
  if (u == 0) W.uniOpen = false;
  return u;
}

// Expects the position on the code byte, with the leading 0 already taken. A record is a code, a
// length n and n argument bytes; W.Control receives the length at index 0 and the argument from
// index 1. Only the bytes used by the previous record are cleared, which is enough to keep
// everything behind the current argument at zero.
int FetchControl() {
  memset(W.Control, 0, size_t(W.controlUsed));
  W.controlUsed = 0;
  W.CCode2 = W.BControl = W.IControl = 0;
  W.LControl = W.YControl = 0;
  // A record without an argument reads as an empty text, never as no text.
  W.SControl = std::string_view(reinterpret_cast<const char*>(W.Control + 1), 0);
  W.uniOpen = false;
  // Both the code and the length byte must be there before either is read.
  if (W.in.pos + 2 > W.in.len) {
    W.CCode1 = 0xFE;  // no code: nothing acts on it
    W.in.pos = W.in.len;
    W.Done = 1;
    ReportError(VD_ERR_READ);
    return W.CCode1;
  }
  W.CCode1 = W.in.data[W.in.pos];
  int n = W.in.data[W.in.pos + 1];
  W.in.pos += 2;
  if (W.in.pos + n > W.in.len) {  // a record cut off by the end of the source
    W.in.pos = W.in.len;
    W.Done = 1;
    ReportError(VD_ERR_READ);
    W.CCode1 = 0xFE;
    return W.CCode1;
  }
  W.Control[0] = uint8_t(n);
  memcpy(W.Control + 1, W.in.data + W.in.pos, size_t(n));
  W.controlUsed = n + 1;
  W.in.pos += n;
  const uint8_t* a;
  int an;
  // The argument's views, least significant byte first, from the zeros behind it
  // where it is shorter.
  const KvByteReader c(W.Control, sizeof W.Control);
  // An extended record carries its second code as the first argument byte, so the real argument
  // starts one byte later and is one byte shorter.
  if (W.CCode1 == 0xFF) {
    W.CCode2 = n >= 1 ? W.Control[1] : 0;
    a = W.Control + 2;
    an = n - 1;
  } else {
    a = W.Control + 1;
    an = n;
  }
  const size_t at = size_t(a - W.Control);
  // A single byte reads as unsigned, two or more as a signed 16-bit value: the argument FE gives
  // 254, while FE FF gives -2.
  if (an == 1) W.IControl = W.LControl = a[0];
  else if (an >= 2) W.IControl = int16_t(c.le16At(at));
  if (an == 2) W.LControl = W.IControl;
  if (an >= 3) {
    W.LControl = int32_t(c.le32At(at));
    // Three argument bytes of an extended record count as a 16-bit value with a byte behind it, so
    // the long view takes the first two only.
    if (an == 3 && W.CCode1 == 0xFF) W.LControl = W.IControl;
    // Argument bytes five to eight; an argument of four bytes or fewer leaves this at 0.
    W.YControl = int32_t(c.le32At(at + 4));
  }
  if (an > 0) {
    W.BControl = a[0];
    const char* text = reinterpret_cast<const char*>(a);
    size_t len = 0;
    while (len < size_t(an) && text[len]) len++;
    // The view points into W.Control and holds only until the next FetchControl; text that must
    // last has to be copied. It ends at the first zero byte or at the end of the argument.
    W.SControl = std::string_view(text, len);
  }
  // The units of a 0x16 record follow it in the source, outside its length. With uniState 0 nobody
  // will read them, so they are passed over here and the position is back on ordinary bytes.
  if (W.CCode1 == 0x16) {
    W.uniOpen = true;
    if (W.uniState == 0) SkipUnicodeRun();
  }
  return W.CCode1;
}

// Returns true when the code was a table code and needs no further handling, even if nothing was
// written. A cell record of value 0 calls cellEnd only when the line has text, so empty cells add
// no lines.
bool TableAsCellLines(int code, int value, bool lineHasText, void (*cellEnd)()) {
  if (code == TBLOBJ) {
    if (value != 0) ReportLoss("A table was written as its cells' text, a line a cell, without its rows and rules.\n");
    return true;
  }
  if (code != TBLCELL) return false;
  if (value == 0 && lineHasText) cellEnd();
  return true;
}

// Called with the group's opening record still in W.Control; returns with the position behind the
// matching closing record, or at the end of the source or on an error.
void SkipControl(int code) {
  bool ext = code == 0xFF;
  int code2 = W.CCode2;
  int n = W.Control[0];
  int first = ext ? W.Control[2] : W.Control[1];
  // A record that is itself a closing one opens no group, and searching on from it would swallow
  // the text that follows.
  if ((!ext && n == 1 && first == 0) || (ext && n == 2 && first == 0)) return;
  // With uniState 0, FetchControl drops nested Unicode runs whole. Read byte by byte, a unit such
  // as 0041 would show a 0 byte that looks like the start of a record.
  int saved = W.uniState;
  W.uniState = 0;
  if (W.uniOpen) SkipUnicodeRun();
  // Nested groups of the code are counted, not recursed into: a stream of
  // many nested openings cannot exhaust the stack.
  long depth = 1;
  while (!W.Done && ErrType == 0) {
    int c = GetB();
    if (c != 0) continue;
    int got = FetchControl();
    // Records of other codes were taken whole by FetchControl, so zeros inside their arguments
    // cannot be mistaken for record starts.
    if (got != code || (ext && W.CCode2 != code2)) continue;
    int m = W.Control[0];
    int f = ext ? W.Control[2] : W.Control[1];
    // A short argument starting with 0 closes a group; the limit is one higher for extended
    // records because the second code is counted in the length. A longer record opens a group even
    // if its first byte is 0.
    if (m <= (ext ? 5 : 4) && f == 0) {
      if (--depth == 0) break;
    } else {
      depth++;
    }
  }
  W.uniState = saved;
}

// ---- Scanning text ----

long ScanToRecordOrMark(const uint8_t* p, long from, long limit) {
  // Returns limit when neither byte turns up, which StartPara takes as the end of its scan.
  long i = from;
  while (i < limit && p[i] != 0 && p[i] != 13) i++;
  return i;
}

// ---- Text output ----

void FlushText(bool all) {
  // With 20 bytes in the buffer and all false, 4 are written and 16 stay.
  size_t keep = all ? 0 : kTextTail;
  if (W.text.size() <= keep) return;
  size_t n = W.text.size() - keep;
  // After an error the bytes are dropped unwritten, so the buffer cannot grow without bound, and
  // textFlushed goes on counting them.
  if (ErrType == 0) WriteOutFile(W.text.data(), n);
  W.textFlushed += long(n);
  W.text.erase(W.text.begin(), W.text.begin() + long(n));
}

// For target codes: the bytes go out without moving the column or the character count. Visible
// text belongs in PutAscString.
void PutCode(const char* s) {
  for (; *s; ++s) TextByte(uint8_t(*s));
}

void PutAscString(const char* s) {
  size_t n = strlen(s);
  PutCode(s);
  W.OPos += int(n);
  W.wordVis += int(n);
  W.MswCount += int32_t(n);
}

// Writes nothing; it closes a word in the column model. A word that ran past the line is taken to
// wrap: with LastCol 60, OPos 64, a word of 5 and no indents, OPos restarts at 1 and becomes 6.
void PutWord() {
  if (W.OPos > W.LastCol + 2) {
    int vis = W.wordVis;
    ResetOPos();
    W.OPos += vis;
  }
  W.wordVis = 0;
}

void PutLine() {}

void DecAscWord(int count) { W.wordVis = std::max(0, W.wordVis - count); }

void ResetOPos() {
  // The larger indent decides, in whole columns: 720 twips at 144 a column gives 5. Columns count
  // from 1.
  W.OPos = std::max(1, std::max(W.Lindent, W.Hindent) / W.ColTwips);
  W.TabPtr = 0;
}

// Shared by paragraph ends and line breaks. An empty paragraph still gets its start code before
// the mark, since putParStart runs here if no text triggered it.
static void endLine(int mark, bool paragraph) {
  if (W.params.chpBeforeMark && W.ChpChange && W.hooks.putChpCode) W.hooks.putChpCode();
  if (!W.ParStartOn && W.hooks.putParStart) W.hooks.putParStart();
  PutWord();
  if (W.params.markLead >= 0) PutCodeCh(W.params.markLead);
  PutCodeCh(mark);
  PutWord();
  PutLine();
  W.OPos = 1;
  W.TabPtr = 0;
  W.NegIndent = 0;
  W.FirstQuote = 1;
  if (paragraph) {
    W.CrFlag = 1;
    W.ParStartOn = 0;
    W.AnumInPara = 0;
    // Drops the stops the look-ahead added for this paragraph and brings back those StartPara
    // saved.
    std::copy(std::begin(W.TabArrayMaster), std::end(W.TabArrayMaster), W.TabArray);
  } else {
    W.CrFlag = 0;
  }
}

// CellMarkNeeded turns exactly one paragraph end into a cell end and is used up by it.
void PutHardCr() {
  int mark = W.CellMarkNeeded ? W.params.cellEnd : W.params.paraEnd;
  W.CellMarkNeeded = 0;
  endLine(mark, true);
}

// Where the mark has a lead byte, both bytes must match. After FlushText(true) the buffer is empty
// and the answer is false, whatever was written last.
bool TextEndsWithParaMark() {
  size_t n = W.text.size();
  return n && W.lastByte == W.params.paraEnd &&
         (W.params.markLead < 0 || (n >= 2 && W.text[n - 2] == W.params.markLead));
}

void PutLineFeed() { endLine(W.params.lineBreak, false); }

// Returns the slot of the first stop right of the column, or 0 for none. Slots are used from 1,
// and a position of 0 ends the list. At column 5 with a width of 144, the stop must lie beyond
// 720.
int FindNextTab() {
  for (int i = W.TabPtr + 1; i <= 20 && i < kTabSlots; i++) {
    if (W.TabArray[i].pos == 0) return 0;
    if (W.TabArray[i].pos > W.OPos * W.TabColWid) return i;
  }
  return 0;
}

// Measures the text after a tab without moving the input: up to the next tab record, code 0xD6, a
// line end or 254 characters. TabDecimal receives the length before the alignment mark. For
// "12.50" and kind 0x74 the result is 5 and TabDecimal 2. Kind 0x70 returns early and leaves
// TabDecimal as it was.
int FindTabLength(int kind) {
  if (kind == 0x70) return 0;
  int count = 0;
  int at = -1;
  int mark = kind == 0x74 ? '.' : kind == 0x7C ? ',' : (kind == 0x75 || kind == 0x7B) ? W.TabSpecial : -1;
  long p = W.in.pos;
  while (p < W.in.len && count < 254) {
    int c = W.in.data[p];
    if (c == 0) {
      if (p + 2 >= W.in.len) break;
      int code = W.in.data[p + 1];
      if ((code >= 0x70 && code <= 0x7C) || code == 0xD6) break;
      if (code == 0xD1) count++;
      p += 3 + W.in.data[p + 2];  // SkipTranBufCode
      continue;
    }
    p++;
    // A backspace takes back the character before it, and the length never drops below 0.
    if (c == 8) {
      count = std::max(0, count - 1);
      continue;
    }
    if (c == 10 || c == 13) break;
    if (at < 0 && mark > 0 && c == mark) at = count;
    count++;
  }
  // Text without the mark aligns by its end, as if the mark followed it.
  W.TabDecimal = at >= 0 ? at : count;
  return count;
}

// Writes at least one character, even when the column has already been reached.
void PutTabSpace(int column) {
  int fill = W.TabFillCh ? W.TabFillCh : ' ';
  do PutChar(fill);
  while (W.OPos < column);
}

// FindTabLength must run before the switch, which uses its result and the TabDecimal it sets.
void PutTab(int kind) {
  if (W.InFormDef) return;
  PutWord();
  if (!W.ParStartOn && W.hooks.putParStart) W.hooks.putParStart();
  if (W.ChpChange && W.hooks.putChpCode) W.hooks.putChpCode();
  int pos = SetTwips(W.TabUnits);
  if (pos == 0) return;
  pos = FixTabCol(pos);
  int length = FindTabLength(kind);
  int start = pos;
  // Finds where the text begins so that it meets the stop. For a stop at 4320, five characters and
  // 144 twips a column, 0x71 begins at 3600 and 0x72 at 3960; a decimal kind with TabDecimal 2
  // begins at 4032.
  switch (kind) {
    case 0x71: start = pos - length * W.ColTwips; break;
    case 0x72: start = pos - length * W.ColTwips / 2; break;
    case 0x74: case 0x75: case 0x7B: case 0x7C: start = pos - W.TabDecimal * W.ColTwips; break;
    default: break;
  }
  int next = W.OPos * W.TabColWid < pos ? FindNextTab() : 0;
  if (next) {
    // One tab character for each stop passed up to the one at the position.
    int i = next;
    PutCodeCh(W.params.tabChar);
    // From column 1 with stops at 720, 1440 and 2160, a tab to 2160 writes three characters: one
    // above and two here.
    while (i + 1 < kTabSlots && i < 20 && W.TabArray[i].pos != 0 && W.TabArray[i].pos < pos &&
           W.TabArray[i + 1].pos != 0 && W.TabArray[i + 1].pos <= pos) {
      PutCodeCh(W.params.tabChar);
      i++;
    }
    W.TabPtr = i;
    // The column goes to the start of the aligned text, not to the stop, as the text itself still
    // has to be counted.
    W.OPos = std::max(1, start / W.ColTwips);
    PutWord();
  } else {
    // Without a stop to reach, one space separates the text, and the column still moves to where
    // the tab would have put it.
    PutChar(' ');
    // A damaged stream can restore margins it never saved, whose tab width is 0.
    W.OPos = start / std::max(1, W.TabColWid) + 1;
  }
}

// Acts for alignments 1 and 7 only, pushing the text right with spaces or, for 7, with the leader
// character.
void PutAlignment() {
  if (W.Alignment != 1 && W.Alignment != 7) return;
  if (!W.ParStartOn && W.hooks.putParStart) W.hooks.putParStart();
  int fill = W.Alignment == 7 ? W.AlignLeaderCh : ' ';
  int length = FindTabLength(0x71);
  int width = W.RtMargin - W.LtMargin - W.Rindent;
  // Where the text does not fit, one fill character still parts it from what stands before.
  if (width / W.ColTwips < length + W.OPos) {
    PutChar(fill);
    return;
  }
  // The cap ends the loop when the column cannot grow in twips, as with a restored TabColWid of 0.
  int guard = 0;
  while (W.OPos * W.TabColWid < width - length * W.ColTwips && guard++ < 1000) PutChar(fill);
  PutWord();
}

// ---- State and conversion ----

int SetTwips(int unit) {
  // The MIF writers' conversion reads the framework's current-record values.
  ::IControl = uint16_t(W.IControl);
  ::BControl = uint8_t(W.BControl);
  // The conversion runs at 144 twips a column whatever W.ColTwips holds.
  mifw::ColTwips = 144;
  return mifw::SetTwipsValue(unit);
}

// Gives whole columns, rounded to the nearest for positive values: unit 2 turns 1000 into 12, unit
// 7 turns 1440 into 10 and unit 12 turns 1440 into 12. Units 0 and 9 hold columns already; others
// give 0.
int SetColumnValue(int unit) {
  int v = W.IControl;
  switch (unit) {
    case 0: case 9: return W.BControl;
    case 2: return (v * 3 + 125) / 250;
    case 7: return (v + 72) / 144;
    case 12: return (v + 60) / 120;
    default: return 0;
  }
}

// Units 4 and 6 are reciprocal through 120000: a value of 100 in one is 1200 in the other. Zero
// returns early because it cannot be divided by.
int SetFontValue(int unit) {
  int v = uint16_t(W.IControl);
  if (v == 0) return 0;
  if (W.FontUnits == 4) return unit == 4 ? v : unit == 6 ? 120000 / v : 0;
  if (W.FontUnits == 6) return unit == 6 ? v : unit == 4 ? 120000 / v : 0;
  return 0;
}

int FixTabCol(int position) {
  // These units count from the left page edge, the stops from the margin: 2592 with a left margin
  // of 1728 and no NegIndent becomes 864.
  if (W.TabUnits == 9 || W.TabUnits == 12) return position + W.NegIndent - W.LtMargin;
  return position;
}

void GetMargin(int& margin) {
  // Inside a callout, header or footer the margin keeps its value.
  if (W.InCallout || W.Header || W.Footer) return;
  margin = SetTwips(W.PageUnits);
}

// The caller has already taken the first character, hence the step back by one; that character
// must be plain, or the run would be empty and p[end - 1] would lie before it.
void PutPlainRun() {
  // A run of plain characters at once; a space closes its word.
  long first = W.in.pos - 1, start = first;
  const uint8_t* p = W.in.data;
  long end = ScanPlainText(p, first, W.in.len, [&start](long at) {
    // Runs at each space: the word and its space are counted, then the wrap is tested while
    // wordVis still holds the word's length.
    W.OPos += int(at - start) + 1;
    W.wordVis += int(at - start) + 1;
    if (W.OPos > W.LastCol + 2) PutWord();
    W.wordVis = 0;
    start = at + 1;
  });
  // What follows the last space is a word still open, so it stays in wordVis for the next PutWord.
  int n = int(end - start);
  W.OPos += n;
  W.wordVis += n;
  W.MswCount += int32_t(end - first);
  W.text.insert(W.text.end(), p + first, p + end);
  W.lastByte = p[end - 1];
  W.in.pos = end;
  W.AnumInPara = 0;
  if (W.text.size() >= kTextFlush) FlushText(false);
}

void SetUnits(int code) {
  int b = W.BControl;
  switch (code) {
    case 0x00:
      // Code 0 sets all five units at once and ignores a zero; the single codes below accept one.
      if (b) W.FontUnits = W.LineUnits = W.PageUnits = W.TabUnits = W.IndUnits = b;
      break;
    case 0x01: W.FontUnits = b; break;
    case 0x02: W.LineUnits = b; break;
    case 0x03: W.PageUnits = b; break;
    case 0x04: W.TabUnits = b; break;
    case 0x06: W.IndUnits = b; break;
    default: break;
  }
}

void TabRecord(int code) {
  switch (code) {
    case 0x76: W.TabDataWid = SetColumnValue(W.TabUnits) & 0xFF; break;
    case 0x77:
      // Only a one-byte argument sets the fill character; other lengths leave it alone.
      if (W.Control[0] == 1) W.TabFillCh = W.BControl;
      break;
    case 0x78:
      GetTabDef();
      // A new definition replaces the whole set, and TabPtr 0 makes PutTabDef fill from slot 1.
      if (W.DefineTabs) for (auto& t : W.TabArray) t = {};
      W.TabPtr = 0;
      break;
    case 0x79:
      for (auto& t : W.TabArray) t = {};
      W.TabFillCh = W.TabSpecial = W.TabPtr = 0;
      break;
    case 0x7A: W.TabSpecial = W.BControl; break;
    default: break;
  }
}

void GetTabDef() { W.DefineTabs = W.BControl != 0; }

void PutTabDef(int kind) {
  int pos = FixTabCol(SetTwips(W.TabUnits));
  // Stops left of the first column or beyond the right margin are dropped. The highest slot
  // written is 49, so kTabSlots must be at least 50.
  if (pos < W.ColTwips || pos > W.RtMargin || W.TabPtr > 48) return;
  W.TabPtr++;
  W.TabArray[W.TabPtr] = {W.TabFillCh, pos, kind};
  // The decimal character follows the position, which is two bytes long for units 1 to 8.
  if (kind == 0x75) W.TabSpecial = (W.TabUnits >= 1 && W.TabUnits <= 8) ? W.Control[3] : W.Control[2];
}

// Keeps an identical stop as it is. Otherwise the search ends at the first empty slot or the first
// stop at or beyond the position, slot 19 at the latest, and the new stop takes that slot.
void SetTabAhead(int position, int kind) {
  if (position > W.RtMargin) return;
  int i = 1;
  for (; i < 19; i++) {
    const WwTab& t = W.TabArray[i];
    if (t.pos == position && t.fill == W.TabFillCh && t.kind == kind) return;
    if (t.pos == 0 || t.pos >= position) break;
  }
  if (W.TabArray[i].pos == position && W.TabArray[i].fill == W.TabFillCh && W.TabArray[i].kind == kind) return;
  W.TabArray[i] = {W.TabFillCh, position, kind};
}

namespace {
// Set by LookAheadTab to end the scan loop in StartPara, which clears it before each scan.
bool gScanEnds = false;
}

// Must list each code that LookAheadTab handles: StartPara steps over the rest, so a case added
// only there would not be reached.
bool LookAheadActsOn(int code) {
  switch (code) {
    case 0x35: case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D:
    case 0x3E: case 0x3F: case 0x44: case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75:
    case 0x7B: case 0x7C: case 0x77: case 0x50: case 0x16: case 0x2D: case 0x78: case 0x80: case 0x88:
    case 0x89: case 0x91: case 0xA1: case 0xD5: case 0xD6: case 0xE0: case 0xE1: case 0xE2: case 0xF2:
    case 0xFF:
      return true;
    default: return false;
  }
}

// Takes from a record what the paragraph's start needs to know early, mainly tab stops, the
// hanging indent and numbering, and writes no text itself.
void LookAheadTab() {
  int code = FetchControl();
  int v = W.IControl;
  switch (code) {
    case 0x39:
      if (W.params.anumDefsAhead && W.hooks.getAutoNum) W.hooks.getAutoNum(code);
      else SkipControl(code);
      break;
    case 0x35: SkipControl(code); break;
    case 0x36: case 0x37: case 0x38: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
      if (W.hooks.getAutoNum) W.hooks.getAutoNum(code);
      break;
    case 0x44:
      if (v != 0) {
        // StartPara does not put Hindent back, so the indent is in force before the record is
        // reached in the normal reading. The stop lets text after the indent line up with it.
        W.Hindent = FixTabCol(SetTwips(W.IndUnits));
        SetTabAhead(W.Hindent, 0x70);
      }
      break;
    case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x7B: case 0x7C:
      if (v != 0) SetTabAhead(FixTabCol(SetTwips(W.TabUnits)), code);
      break;
    case 0x77: W.TabFillCh = W.BControl; break;
    case 0x50:
      if (v != 0 && W.hooks.frameIsPic) W.hooks.frameIsPic();
      gScanEnds = true;
      break;
    case 0x16: case 0x2D: case 0x78: case 0x80: case 0x88: case 0x89: case 0x91: case 0xA1:
    case 0xD5: case 0xD6: case 0xE0: case 0xE1: case 0xE2: case 0xF2: case 0xFF:
      gScanEnds = true;
      break;
    default: break;
  }
}

// Reads ahead over the paragraph, then returns the input and the current record to where they
// were, so the caller can go on using its record. The stops found stay in TabArray until endLine
// restores the master copy.
void StartPara() {
  std::copy(std::begin(W.TabArray), std::end(W.TabArray), W.TabArrayMaster);
  long pos = W.in.pos;
  int done = W.Done, fill = W.TabFillCh;
  int c1 = W.CCode1, c2 = W.CCode2, b = W.BControl, i = W.IControl;
  int32_t l = W.LControl, y = W.YControl;
  uint8_t control[sizeof W.Control];
  // The look-ahead overwrites W.Control, and the saved SControl points into it; the view is valid
  // again only because the same bytes are copied back.
  memcpy(control, W.Control, sizeof control);
  std::string_view s = W.SControl;
  int used = W.controlUsed;
  bool uniOpen = W.uniOpen;
  int uniState = W.uniState;
  W.uniState = 0;
  long limit = std::min(W.in.len, pos + W.params.lookAhead);
  gScanEnds = false;
  // An empty paragraph has nothing to look at.
  if (PeekB() != 13) {
    const uint8_t* p = W.in.data;
    while (!gScanEnds && W.in.pos < limit && ErrType == 0) {
      // Text up to the next record; a paragraph end in it ends the scan.
      long next = ScanToRecordOrMark(p, W.in.pos, limit);
      if (next >= limit || p[next] == 13) break;
      W.in.pos = next + 1;
      // Records the look-ahead does not act on are stepped over whole.
      if (W.in.pos + 1 < W.in.len && !LookAheadActsOn(p[W.in.pos])) {
        // The position is on the code byte, so code and length take 2 and the argument the rest.
        W.in.pos = std::min(W.in.len, W.in.pos + 2 + p[W.in.pos + 1]);
        continue;
      }
      LookAheadTab();
    }
  }
  W.uniState = uniState;
  W.in.pos = pos;
  W.Done = done;
  W.TabFillCh = fill;
  W.CCode1 = c1;
  W.CCode2 = c2;
  W.BControl = b;
  W.IControl = i;
  W.LControl = l;
  W.YControl = y;
  memcpy(W.Control, control, sizeof control);
  W.SControl = s;
  W.controlUsed = std::max(used, W.controlUsed);
  W.uniOpen = uniOpen;
}

void PutFontAttr() {
  switch (W.BControl) {
    case 0: W.Bold = W.Italic = 0; break;
    case 1: W.Bold = 0; W.Italic = 1; break;
    case 2: W.Bold = 1; W.Italic = 0; break;
    case 3: W.Bold = W.Italic = 1; break;
    default: break;
  }
  // The attribute routines only mark the change; the codes are written by putChpCode when text or
  // a mark needs them.
  W.ChpChange = 1;
}

void PutFontName() {
  W.ChpChange = 1;
  if (W.Control[0] < 2) {
    W.FontNumb = 0;
    return;
  }
  // Cut before the search, so that a long name finds the shortened entry it made earlier. A new
  // name beyond maxFonts falls back to font 0.
  std::string name(W.SControl.substr(0, W.params.fontName));
  for (size_t i = 0; i < W.FontList.size(); i++)
    if (W.FontList[i] == name) {
      W.FontNumb = int(i);
      return;
    }
  if (W.FontList.size() < W.params.maxFonts) {
    W.FontList.push_back(name);
    W.FontNumb = int(W.FontList.size()) - 1;
  } else {
    W.FontNumb = 0;
  }
}

void PutFontSize() {
  W.PointSize = SetFontValue(4);
  // The range also keeps 12000 / PointSize at 1 or more, so the division below cannot fail.
  if (W.PointSize < 200 || W.PointSize > 12000) W.PointSize = 1200;
  int f = W.FontNumb;
  int base = (f <= 2 || f == 7) ? W.params.fontBase : 1200;
  // Integer steps: size 1200 with a base of 1200 gives 120, size 1000 gives 1200 / 12 = 100.
  W.TabColWid = base / (12000 / W.PointSize);
  W.ChpChange = 1;
}

void PutSpacing() { W.LineSpacing = SetTwips(W.LineUnits); }

void PutSuperSub() {
  switch (W.IControl) {
    case 0: W.SuperScript = W.SubScript = 0; break;
    case 1: case 2: W.SuperScript = 1; W.SubScript = 0; break;
    case 3: W.SuperScript = 0; W.SubScript = 1; break;
    default: break;
  }
  W.ChpChange = 1;
}

void PutUnderScore() {
  if (W.IControl != 0) {
    W.UnderScore = 1;
    W.DoubleUnderScore = W.IControl == 2;
  } else {
    W.UnderScore = W.DoubleUnderScore = 0;
  }
  W.ChpChange = 1;
}

void PutStrikeOut() {
  if (W.IControl == 0) {
    W.StrikeOut = 0;
    W.StrikeChar = '-';
  } else {
    W.StrikeOut = 1;
    W.StrikeChar = W.IControl == 1 ? '-' : (W.IControl & 0xFF);
  }
  W.ChpChange = 1;
}

// Positions are in twips, 1440 to the inch. The text width of 8640 makes 60 columns of 144.
void InitOutDefaults() {
  W.OPos = 1;
  CancelAttributes();
  W.Header = W.Footer = W.Footnote = W.InColumn = 0;
  W.CrFlag = 1;
  W.TopMargin = 1440;
  W.BotMargin = 14400;
  W.PageLength = 15840;
  W.PageWidth = 12240;
  W.PointSize = 1200;
  W.LineSpacing = 240;
  W.LtMargin = 1728;
  W.RtMargin = 10368;
  W.ColTwips = 144;
  W.TabColWid = 144;
  W.FirstQuote = 1;
}

void KillIndents() { W.Lindent = W.Rindent = W.Pindent = W.Hindent = 0; }
void KillAlignment() { W.Alignment = W.SaveAlignment = 0; }

void CancelAttributes() {
  W.Bold = W.Italic = W.BoldItalic = W.UnderScore = W.DoubleUnderScore = 0;
  W.SuperScript = W.SubScript = W.StrikeOut = 0;
}

// Null beyond the ten slots, so each save and restore tests it.
static WwSaved* slot() { return W.SavePropIdx < 10 ? &W.SaveProps[W.SavePropIdx] : nullptr; }

void SaveAttributes() {
  if (WwSaved* s = slot()) {
    s->Italic = W.Italic; s->Bold = W.Bold; s->UnderScore = W.UnderScore;
    s->DoubleUnderScore = W.DoubleUnderScore; s->SuperScript = W.SuperScript;
    s->SubScript = W.SubScript; s->StrikeOut = W.StrikeOut; s->BoldItalic = W.BoldItalic;
    s->PointSize = W.PointSize;
  }
}

void RestoreAttributes() {
  if (WwSaved* s = slot()) {
    W.Italic = s->Italic; W.Bold = s->Bold; W.UnderScore = s->UnderScore;
    W.DoubleUnderScore = s->DoubleUnderScore; W.SuperScript = s->SuperScript;
    W.SubScript = s->SubScript; W.StrikeOut = s->StrikeOut; W.BoldItalic = s->BoldItalic;
    W.PointSize = s->PointSize;
  }
}

void SaveMargins() {
  if (WwSaved* s = slot()) {
    s->LtMargin = W.LtMargin; s->RtMargin = W.RtMargin; s->TopMargin = W.TopMargin;
    s->BotMargin = W.BotMargin; s->PageLength = W.PageLength; s->PageWidth = W.PageWidth;
    s->LineSpacing = W.LineSpacing;
    // The stops and the column state travel with the margins, since a column means nothing without
    // its tab width.
    std::copy(std::begin(W.TabArray), std::end(W.TabArray), s->tabs);
    s->OPos = W.OPos; s->CrFlag = W.CrFlag; s->TabPtr = W.TabPtr; s->TabColWid = W.TabColWid;
  }
}

void RestoreMargins() {
  if (WwSaved* s = slot()) {
    W.LtMargin = s->LtMargin; W.RtMargin = s->RtMargin; W.TopMargin = s->TopMargin;
    W.BotMargin = s->BotMargin; W.PageLength = s->PageLength; W.PageWidth = s->PageWidth;
    W.LineSpacing = s->LineSpacing;
    std::copy(std::begin(s->tabs), std::end(s->tabs), W.TabArray);
    W.OPos = s->OPos; W.CrFlag = s->CrFlag; W.TabPtr = s->TabPtr; W.TabColWid = s->TabColWid;
  }
}

static void saveIndentsAlign() {
  if (WwSaved* s = slot()) {
    s->Lindent = W.Lindent; s->Rindent = W.Rindent; s->Pindent = W.Pindent; s->Hindent = W.Hindent;
    s->Alignment = W.Alignment;
  }
}

static void restoreIndentsAlign() {
  if (WwSaved* s = slot()) {
    W.Lindent = s->Lindent; W.Rindent = s->Rindent; W.Pindent = s->Pindent; W.Hindent = s->Hindent;
    W.Alignment = s->Alignment;
  }
}

// Deeper nesting than the ten slots keeps counting, so that every restore
// still pairs with its save; the levels beyond the slots save nothing.
void SaveFlags() {
  // Saving must come before the cancelling below, and the index moves last so that all three saves
  // use one slot.
  saveIndentsAlign();
  SaveAttributes();
  SaveMargins();
  CancelAttributes();
  KillIndents();
  KillAlignment();
  PutWord();
  W.OPos = 1;
  W.TabPtr = 0;
  W.CrFlag = 1;
  if (W.SavePropIdx < 1000) W.SavePropIdx++;
}

void RestoreFlags() {
  // Clearing first gives plain attributes and no indents at levels that have no slot; margins and
  // tabs then stay as they are.
  CancelAttributes();
  KillIndents();
  KillAlignment();
  // Stepping down before the restores selects the slot the matching save filled.
  if (W.SavePropIdx > 0) W.SavePropIdx--;
  restoreIndentsAlign();
  RestoreMargins();
  RestoreAttributes();
}

// The result lies in a static buffer and is overwritten by the next call. Numbers are cut to 16
// bits, so 65535 gives -1.
const char* GetDigit(int number) {
  static char buf[16];
  snprintf(buf, sizeof buf, "%d", int16_t(number));
  return buf;
}

void PutRoman(int number, char* out) {
  // The limit bounds the output at nine letters and the end zero, as for 188, CLXXXVIII. 0 and
  // below give an empty text; 300 is written as 255, CCLV.
  int n = std::clamp(number, 0, 255);
  char* p = out;
  auto put = [&](const char* s) { while (*s) *p++ = *s++; };
  while (n >= 100) { put("C"); n -= 100; }
  if (n >= 90) { put("XC"); n -= 90; }
  if (n >= 50) { put("L"); n -= 50; }
  if (n >= 40) { put("XL"); n -= 40; }
  while (n >= 10) { put("X"); n -= 10; }
  if (n >= 9) { put("IX"); n -= 9; }
  if (n >= 5) { put("V"); n -= 5; }
  if (n >= 4) { put("IV"); n -= 4; }
  while (n >= 1) { put("I"); n -= 1; }
  *p = 0;
}

// Above 26 the letters count on as AA, AB, ..., AZ, BA: a remainder of 0 is
// the Z of the letter before.
void PutAlpha(int number, char* out) {
  char* p = out;
  if (number >= 1 && number <= 26) {
    *p++ = char('A' + number - 1);
  } else if (number > 26) {
    // 28 gives 1 and 2, so AB; 52 gives 2 and 0, turned into 1 and 26, so AZ. The first letter
    // stops at Z for large numbers, and 0 or less gives an empty text.
    int first = number / 26, second = number % 26;
    if (second == 0) {
      first -= 1;
      second = 26;
    }
    *p++ = char('A' + std::min(first, 26) - 1);
    *p++ = char('A' + second - 1);
  }
  *p = 0;
}

// Changes the text in place, plain ASCII letters only.
void MakeLower(char* s) {
  for (; *s; ++s)
    if (*s >= 'A' && *s <= 'Z') *s = char(*s - 'A' + 'a');
}

}  // namespace ww6
