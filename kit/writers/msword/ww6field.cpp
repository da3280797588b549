// toww6's fields, autonumbers, index and contents entries and named
// characters: field characters with their per-story tables, page, date and
// time fields from merge records, SYMBOL fields for characters of symbol and
// code-page tables, XE and TC entries, and the autonumber streams of which the
// primary one becomes Word's paragraph numbering.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "ilnumbers.h"
#include "vdcpage.h"
#include "vdglyphs.h"
#include "vdio.h"
#include "vdkit.h"
#include "ww6w.h"

namespace ww6 {

// Turns page numbers, dates, special characters, index entries and paragraph numbers into Word
// fields and numbering. A field is written as characters 19, 20 and 21 in the text, while
// PutFieldType logs position and type in two temporary files. NoteFieldStory must be called after
// the main text, the footnotes and the headers in that order, so that PutOutFieldPage can split
// the log into one table per story and leave the places in gFldRange. Numbering works in two
// passes: PreProcessAnums reads the whole input to choose the primary stream, then GetAutoNum
// follows the records during conversion.
int32_t gFldRange[3][2];

namespace {
// The field count at the last NoteFieldStory call; the growth since then belongs to the story
// being closed.
int gNoted = 0;

// 0 is the main text, 1 the footnotes, 2 headers and footers. Until FileEnd is set the answer is
// 0, even inside a header.
int story() { return !M.FileEnd ? 0 : W.Header || W.Footer || M.storyPass == 2 ? 2 : 1; }

// Positions restart at zero in each story. If the main text ends at 5000 and the footnotes take
// 300, a header character at 5320 has position 20.
int32_t storyCp() {
  switch (story()) {
    case 1: return W.MswCount - M.Fsize[1];
    case 2: return W.MswCount - M.Fsize[1] - M.Fsize[4];
    default: return W.MswCount - M.fcMin;
  }
}

// The cast keeps characters above 127 from arriving as negative numbers.
void codeText(const std::string& s) {
  for (char c : s) PutCodeCh(uint8_t(c));
}
}  // namespace

void InitFldFkp() {
  M.fieldCount = M.fldBytes = 0;
  gNoted = 0;
  M.FieldPosFile = CreateTempFile(M.FieldPosName);
  M.FieldTypeFile = M.FieldPosFile ? CreateTempFile(M.FieldTypeName) : nullptr;
  if (!M.FieldPosFile || !M.FieldTypeFile) ReportError(VD_ERR_OPEN_DST);
}

// Must run before the character itself is written, since the position is taken from the current
// output count. Only a begin mark (19) carries the field type; separator and end marks carry 0.
void PutFieldType(int ch, int type) {
  int32_t cp = storyCp();
  uint8_t b[4];
  Put32(b, cp);
  WriteTempFile(M.FieldPosFile, b, 4);
  b[0] = uint8_t(ch);
  b[1] = uint8_t(ch == 19 ? type : 0);
  WriteTempFile(M.FieldTypeFile, b, 2);
  M.fieldCount++;
  M.fldBytes += 2;
  M.lastFieldCp = cp;
}

// After a begin mark or separator a normal run is opened for the text that follows. After the end
// mark (21) none is, so several callers set ChpChange.
void PutFieldCode(int ch) {
  PutSpecialRun(ch);
  if (ch != 21) PutChpCode();
}

void PutOutField(int type, const std::string& text, int result) {
  M.DocStarted = 1;
  PutFieldType(19, type);
  PutFieldCode(19);
  // A type must be in this list for its text and end mark to follow the begin mark already
  // written.
  switch (type) {
    case 26: case 31: case 32: case 33: case 36: case 40: case 52: case 53: case 54: case 57:
      codeText(text);
      // A negative result means there is none, and the field goes straight from its code to the
      // end mark.
      if (result >= 0) {
        // Readers that do not evaluate fields show the character.
        PutFieldType(20, 0);
        PutFieldCode(20);
        PutChar(result);
      }
      PutFieldType(21, 0);
      PutFieldCode(21);
      break;
    default: break;
  }
}

// Takes a whole string as result and accepts any type, unlike PutOutField. Each mark is logged
// just before it is written.
void PutOutFieldResult(int type, const std::string& code, const std::string& result) {
  M.DocStarted = 1;
  PutFieldType(19, type);
  PutFieldCode(19);
  codeText(code);
  PutFieldType(20, 0);
  PutFieldCode(20);
  for (char c : result) PutChar(uint8_t(c));
  PutFieldType(21, 0);
  PutFieldCode(21);
}

// With counts of 6, 6 and 15 after main text, footnotes and headers, the stories get 6, 0 and 9
// entries.
void NoteFieldStory(int s) {
  M.storyCount[s] = M.fieldCount - gNoted;
  M.storyBytes[s] = M.storyCount[s] * 2;
  gNoted = M.fieldCount;
}

void PutOutFieldPage(int32_t& pos) {
  if (!M.FieldPosFile || !M.FieldTypeFile) return;
  std::vector<uint8_t> cps, flds;
  for (FILE* f : {M.FieldPosFile, M.FieldTypeFile}) {
    std::vector<uint8_t>& v = f == M.FieldPosFile ? cps : flds;
    // Buffered entries must reach the file before its length is measured and it is read back.
    fflush(f);
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fseek(f, 0, SEEK_SET);
    v.resize(size_t(std::max(0L, n)));
    if (n > 0 && fread(v.data(), 1, size_t(n), f) != size_t(n)) {
      ReportError(VD_ERR_READ);
      return;
    }
  }
  // The files hold main, footnote and header entries in that order; the
  // tables go out main, header, footnote.
  int first[3] = {0, M.storyCount[0], M.storyCount[0] + M.storyCount[1]};
  int bit[3] = {1, 4, 2};
  // The closing position of each table, the same for all three: the length of all stories
  // together.
  int32_t final = M.Fsize[1] + M.Fsize[4] + M.Fsize[5] - M.fcMin;
  int32_t at = pos;
  int slotOf[3] = {0, 2, 1};  // story -> FIB table (Mom, Hdr, Ftn)
  for (int s : {0, 2, 1}) {
    int n = M.storyCount[s];
    gFldRange[slotOf[s]][0] = at;
    gFldRange[slotOf[s]][1] = 0;
    // A story with no logged entries still gets a table if its HadFields bit is set, as
    // PutMswIndex does. That table holds only the closing position, 4 bytes.
    if (!n && !(M.HadFields & bit[s])) continue;
    std::vector<uint8_t> v;
    size_t from = size_t(first[s]);
    // Counts that reach past what was read back end the loop before anything is copied from beyond
    // the buffers.
    if ((from + size_t(n)) * 4 > cps.size() || (from + size_t(n)) * 2 > flds.size()) break;
    v.insert(v.end(), cps.begin() + long(from * 4), cps.begin() + long((from + size_t(n)) * 4));
    // A table is n positions, this closing one, then n type pairs: 3 entries take 16 + 6 = 22
    // bytes.
    Le32(v, final);
    v.insert(v.end(), flds.begin() + long(from * 2), flds.begin() + long((from + size_t(n)) * 2));
    gFldRange[slotOf[s]][1] = int32_t(v.size());
    if (ErrType == 0) WriteOutFile(v.data(), v.size());
    at += int32_t(v.size());
  }
  // A story without a table points at the next one.
  if (gFldRange[2][1] == 0) gFldRange[2][0] = at;
  // Worked from the last table to the first, so an empty one can take over an offset that is
  // already settled.
  if (gFldRange[1][1] == 0) gFldRange[1][0] = gFldRange[2][0];
  if (gFldRange[0][1] == 0) gFldRange[0][0] = gFldRange[1][0];
  pos = at;
}

// ---- Merges ----

void PutMerge(int value) {
  // Nothing is written inside a style definition or for a value outside 0 to 4.
  if (W.InFormDef || value < 0 || value > 4) return;
  OpenForText();
  switch (value) {
    case 0: PutOutField(33, "page"); break;
    case 1: PutOutField(32, M.DateString); break;
    case 2: PutOutField(32, M.TimeString); break;
    case 3:
      PutOutField(32, M.DateString);
      PutOutField(32, M.TimeString);
      break;
    case 4: PutOutField(26, "numpages"); break;
    default: break;
  }
  // The field ended in a special run, so the next text must write its own character properties.
  W.ChpChange = 1;
}

void PutDateForm(bool date, int value) {
  static const std::pair<int, const char*> dates[] = {
      {1, "dddd, MMMM dd, yyyy"}, {3, "MMMM d, yyyy"}, {4, "MMM d, yyyy"}, {5, "MM/dd/yyyy"},
      {6, "M/d/yy"}, {7, "dd/MM/yyyy"}, {8, "dd/MM/yy"}, {9, "yyyy/MM/dd"}, {10, "yy/MM/dd"},
      {11, "d MMMM, yyyy"}, {12, "d-MMM-yy"}, {13, "MMMM, yy"}, {14, "MMM-yy"}};
  static const std::pair<int, const char*> times[] = {
      {1, "HH:mm:ss"}, {2, "HH:mm"}, {3, "hh:mm:ss AM/PM"}, {4, "hh:mm AM/PM"}};
  // A value not in the list, such as 2 for dates, leaves the picture as it was. Date value 6 gives
  // TIME \@ "M/d/yy".
  auto set = [&](const auto& list, std::string& code) {
    for (const auto& e : list)
      if (e.first == value) {
        code = std::string("TIME \\@ \"") + e.second + "\"";
        return;
      }
  };
  if (date) set(dates, M.DateString);
  else set(times, M.TimeString);
}

// ---- Named characters ----

void PutExtendedChar(int byte) {
  if (W.InFormDef) return;
  OpenForText();
  // The line-drawing range of the DOS character set becomes a SYMBOL field, with the same byte as
  // its visible result.
  if (byte >= 176 && byte <= 223) {
    PutOutField(57, "SYMBOL " + std::to_string(byte) + " \\f \"MS LineDraw\"", byte);
    W.ChpChange = 1;
    return;
  }
  for (const VdCpEntry* list : {DOSchars, Char437List})
    for (const VdCpEntry* e = list; e->name; ++e)
      if (e->byte == byte) {
        PutNamedChar(e->name);
        return;
      }
  PutChar(byte);
}

void PutNamedChar(const char* name) {
  if (W.InFormDef || !name || !*name) return;  // a character without a name has nothing to write
  OpenForText();
  std::string_view n(name);
  if (n == "emdash") {
    // 0xC4 is 196, inside the line-drawing range, so it is written there as a field and never
    // comes back here by name.
    PutExtendedChar(0xC4);
    return;
  }
  if (n == "endash") {
    PutChar(0x96);
    return;
  }
  if (n == "eurocurrency") {
    // The Windows character set's euro: a SYMBOL field of it in "Normal Text"
    // shows as nothing in readers that take the field's font as a font.
    PutChar(0x80);
    return;
  }
  // A character's code is its index in names plus first: index 5 in a list starting at 32 is code
  // 37.
  struct FontTable {
    const std::string_view* names;
    int count, first;
    const char* font;
  };
  // The order decides: a name found in more than one list gets the font of the earliest.
  const FontTable fonts[] = {
      {CharWWDrawList.data(), int(CharWWDrawList.size()), 176, "MS LineDraw"},
      {CharWingdingList.data(), int(CharWingdingList.size()), 32, "Wingdings"},
      {CharSymList.data(), int(CharSymList.size()), 32, "Symbol"},
      {CharSymHList.data(), int(CharSymHList.size()), 160, "Symbol"},
      {CharWWinList.data(), int(CharWWinList.size()), 128, "Normal Text"},
      {CharZapfList.data(), int(CharZapfList.size()), 32, "ZapfDingBats"},
      {CharZapfHList.data(), int(CharZapfHList.size()), 160, "ZapfDingBats"},
  };
  // The code appears twice, as a number in the field text and as the character shown for the
  // result.
  auto symbol = [&](int code, const char* font) {
    PutOutField(57, "SYMBOL " + std::to_string(code) + " \\f \"" + font + "\"", code);
    W.ChpChange = 1;
  };
  for (const FontTable& t : fonts)
    for (int i = 0; i < t.count; i++)
      if (!t.names[i].empty() && t.names[i] == n) {
        symbol(t.first + i, t.font);
        return;
      }
  struct PageTable {
    const VdCpEntry* list;
    const char* font;
    int lang;
  };
  const PageTable pages[] = {{Char850List, "Normal Text", 1050}, {Char863List, "Arial", 3084},
                             {Char860List, "Arial", 2070}, {Char865List, "Arial", 1044}};
  for (const PageTable& t : pages)
    for (const VdCpEntry* e = t.list; e->name; ++e)
      if (n == e->name) {
        // The language is set and a run opened before the symbol, so that the field is written
        // under it.
        M.LangId = t.lang;
        W.ChpChange = 1;
        PutChpCode();
        symbol(e->byte, t.font);
        // A run in US English (1033) ends the symbol's language; the 0 afterwards takes effect
        // with the next run.
        M.LangId = 1033;
        W.ChpChange = 1;
        PutChpCode();
        M.LangId = 0;
        W.ChpChange = 1;
        return;
      }
  // Last resort: any name beginning with "quotesingle" becomes an apostrophe, everything else a
  // question mark.
  PutChar(n.rfind("quotesingle", 0) == 0 ? 0x27 : 0x3F);
}

// ---- Index and contents entries ----

void PutMswIndex() {
  if (W.InFormDef) return;
  int v = W.BControl;
  if (v == 1) {
    OpenForText();
    if (!M.InIndex) {
      // The bits are those PutOutFieldPage tests: 1 for main text, 2 for headers, 4 for footnotes.
      // They are needed because the marks here are written without PutFieldType and leave no entry
      // in the log.
      M.HadFields |= story() == 0 ? 1 : story() == 2 ? 2 : 4;
      M.InIndex = 1;
      // Set before the begin mark, so that the mark is hidden along with the text of the entry.
      M.fFldVanish = 1;
      PutFieldCode(19);
      codeText("xe ");
    } else {
      // A further heading while the entry is open becomes a subentry: "Trees" and then "Oak" give
      // xe Trees:Oak.
      codeText(":");
    }
    // Byte 0 is the length and the text starts at byte 2; it stops at a zero byte or at the
    // length, whichever comes first.
    int n = W.Control[0];
    std::string text;
    for (int i = 2; i <= n && W.Control[i]; i++) text += char(W.Control[i]);
    codeText(text);
  } else if (v == 0 && M.InIndex) {
    // The end mark goes out while the entry is still hidden; clearing the flag first would leave
    // that mark visible.
    PutSpecialRun(21);
    M.fFldVanish = 0;
    M.InIndex = 0;
  }
}

void WriteTocMark() {
  PutCodeCh(19);
  // Only the begin mark is special; the field's text has to be in an ordinary run.
  M.fSpecial = 0;
  W.ChpChange = 1;
  PutChpCode();
  PutCodeCh(' ');
  PutCodeCh('T');
  PutCodeCh('C');
  PutCodeCh(0x94);
  int level = 0, ident = 0, reread = 0, pageFlag = 0;
  long remembered = -1;
  // uniState is held at 0 while the entry's text is read and put back afterwards.
  int saved = W.uniState;
  W.uniState = 0;
  while (!W.Done && ErrType == 0) {
    int c = GetB();
    if (c < 0) break;
    if (c != 0) {
      // Characters below 32 are dropped, and records other than 0xCD have no effect on the entry.
      if (c >= 32) PutCodeCh(c);
      continue;
    }
    int code = FetchControl();
    if (code != 0xCD) continue;
    int v = uint16_t(W.IControl);
    if (v == 0 && W.Control[0] <= 2) break;
    // The flag bits say what the low bits mean: 0x8002 sets level 2, giving \l 2, and 0x4043 sets
    // the identifier C, giving \f C.
    if (v & 0x8000) level = v & 0x0F;
    if (v & 0x4000) ident = v & 0x7F;
    if (v & 0x1000) reread = 1;
    if (v & 0x0800) reread = 0;
    if (v & 0x2000) pageFlag = 1;
    // The place just after this record, where the entry's text can be read a second time.
    if (v == 128) remembered = W.in.pos;
  }
  W.uniState = saved;
  // Going back lets the caller process the same text again as part of the document; otherwise
  // reading goes on after the entry.
  if (reread && remembered >= 0) Iseek(remembered);
  PutCodeCh(0x94);
  if (!pageFlag) codeText(" \\n");
  if (ident) codeText(" \\f " + std::string(1, char(ident)));
  if (level) codeText(" \\l " + std::to_string(level));
  PutCodeCh(' ');
  PutSpecialRun(21);
  M.fFldVanish = M.HiddenText = 0;
}

// ---- Autonumbers ----

int GetSymSizeWw(int format, int value) { return GetSymSize(format, value); }

namespace {

Ww6::AnStream defaults() { return Ww6::AnStream{}; }

void startAutoNum() {
  // Stream names are compared on their first 9 characters, as in GetAutoNum and PreProcessAnums.
  std::string name(W.SControl.substr(0, 9));
  for (size_t i = 0; i < M.AutoPropList.size(); i++)
    if (M.AutoPropList[i].name == name) {
      M.AutoCurrent = int(i);
      M.AutoPropCurr = M.AutoPropList[i];
      return;
    }
  M.AutoPropCurr = defaults();
  M.AutoPropCurr.name = name;
  if (M.AutoPropList.size() < 10) {
    M.AutoPropList.push_back(M.AutoPropCurr);
    M.AutoCurrent = int(M.AutoPropList.size()) - 1;
  } else {
    // The list holds at most 10 streams. 255 stands for a stream outside it, and putAutoNum writes
    // nothing for that.
    M.AutoCurrent = 255;
  }
}

void putAutoNum() {
  // A number is set only at the start of a paragraph, outside style definitions, and only for the
  // primary stream.
  if (!W.CrFlag || W.InFormDef || M.AutoCurrent != M.PrimaryAnum || M.AutoCurrent == 255) return;
  if (M.AutoCurrent < 0 || M.AutoCurrent >= int(M.AutoPropList.size())) return;
  Ww6::AnStream& s = M.AutoPropList[size_t(M.AutoCurrent)];
  int lv = std::clamp(M.AutoLevel, 0, 9);
  Ww6::AnLevel& l = s.lv[lv];
  memset(M.Anld, 0, sizeof M.Anld);
  M.Anld[0] = uint8_t(l.nfc == 5 ? 0xFF : l.nfc);
  M.Anld[1] = uint8_t(strlen(l.pre));
  M.Anld[2] = uint8_t(strlen(l.suf));
  // Prefix and suffix share one text area, told apart by the two lengths: "(" and ")" give lengths
  // 1 and 1 and the text "()".
  std::string rg = std::string(l.pre) + l.suf;
  memcpy(M.Anld + 20, rg.data(), std::min<size_t>(rg.size(), 32));
  M.Anld[3] = M.LegalAnum ? 4 : 0;
  Put16(M.Anld + 10, l.start);
  M.Anld[16] = 46;
  // The width is measured for the value this paragraph shows, so the step to the next value comes
  // after it.
  W.OPos = GetSymSizeWw(l.nfc, l.current);
  l.current++;
  M.AutoRestart = 0;
}

// Keeps at most two characters, so the target needs three bytes; an empty string clears it.
void copyText(char* dst) {
  dst[0] = W.SControl.size() > 0 ? W.SControl[0] : 0;
  dst[1] = W.SControl.size() > 1 ? W.SControl[1] : 0;
  dst[2] = 0;
}

}  // namespace

void GetAutoNum(int code) {
  int v = W.IControl;
  // Inside a definition changes go to the working copy, otherwise to the current stream in the
  // list. The working copy also stands in when AutoCurrent is no valid index.
  Ww6::AnStream& cur = M.InAnumDef ? M.AutoPropCurr
                       : (M.AutoCurrent >= 0 && M.AutoCurrent < int(M.AutoPropList.size()))
                           ? M.AutoPropList[size_t(M.AutoCurrent)]
                           : M.AutoPropCurr;
  bool levelOk = M.AutoLevel >= 0 && M.AutoLevel <= 9;
  // The clamp only keeps the reference within the array; levelOk is what stops a level outside 0
  // to 9 from changing the nearest one.
  Ww6::AnLevel& l = cur.lv[std::clamp(M.AutoLevel, 0, 9)];
  switch (code) {
    case 0x35: M.InAnumVal = 1; break;
    case 0x38:
      if (W.BControl != 0 || M.InTable) startAutoNum();
      else putAutoNum();
      break;
    case 0x39:
      if (W.BControl != 0) {
        M.InAnumDef = 1;
        M.AutoPropCurr = defaults();
        M.AutoPropCurr.name = std::string(W.SControl.substr(0, 9));
      } else {
        M.InAnumDef = 0;
        M.AutoLevel = 0;
        M.recLevel = 1;
        bool listed = false;
        for (auto& s : M.AutoPropList)
          if (s.name == M.AutoPropCurr.name) listed = true;
        // The first definition of a name stands: a later one of the same name is not stored, nor
        // is any beyond the tenth.
        if (!listed && M.AutoPropList.size() < 10) M.AutoPropList.push_back(M.AutoPropCurr);
        for (auto& s : M.AutoPropList)
          for (int i = 1; i <= 9; i++) s.lv[i].current = s.lv[i].start;
      }
      break;
    case 0x3A:
      if (M.InAnumDef) {
        M.AutoLevel = v;
        M.recLevel = std::min(v, 9);
      } else {
        M.AutoLevel = std::min(v, 9);
        if (v < 10) M.recLevel = v;
      }
      break;
    case 0x3B: if (levelOk) l.nfc = v; break;
    case 0x3C:
      if (levelOk && v != 0) {
        // The new start value is also the next one shown; zero is ignored.
        l.start = l.current = v;
        M.AutoRestart = 1;
      }
      break;
    case 0x3D: if (levelOk) copyText(l.pre); break;
    case 0x3E: if (levelOk) copyText(l.suf); break;
    case 0x3F: if (levelOk) l.display = v; break;
    default: break;
  }
}

void PreProcessAnums() {
  W.in.pos = 0;
  W.Done = 0;
  int saved = W.uniState;
  W.uniState = 0;
  const uint8_t* p = W.in.data;
  while (!W.Done && ErrType == 0) {
    // Records begin with a zero byte, so the search jumps over the text between them.
    const void* rec = W.in.pos < W.in.len ? memchr(p + W.in.pos, 0, size_t(W.in.len - W.in.pos)) : nullptr;
    if (!rec) break;
    W.in.pos = long(static_cast<const uint8_t*>(rec) - p) + 1;
    if (W.in.pos + 1 < W.in.len) {
      // Records without a part in the numbering are stepped over whole.
      switch (p[W.in.pos]) {
        case 0x50: case 0x78: case 0x80: case 0x88: case 0x91: case 0xA1: case 0xE0: case 0xE2: case 0xF2:
        case 0x38: case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F: case 0x16:
        case 0xFF:
          break;
        default:
          // Steps over the code, the length byte and the data: with the code at 101 and a length
          // of 4, reading resumes at 107, or at the end of the input if that is nearer.
          W.in.pos = std::min(W.in.len, W.in.pos + 2 + p[W.in.pos + 1]);
          continue;
      }
    }
    int code = FetchControl();
    switch (code) {
      case 0x50: case 0x78: case 0x80: case 0x88: case 0x91: case 0xA1: case 0xE0: case 0xE2: case 0xF2:
        SkipControl(code);
        break;
      case 0x38:
        // A use counts only for a stream already defined at this point, and not inside a
        // definition.
        if (W.BControl != 0 && !M.InAnumDef) {
          std::string name(W.SControl.substr(0, 9));
          for (auto& s : M.AutoPropList)
            if (s.name == name) s.uses++;
        }
        break;
      case 0x39: case 0x3A: case 0x3B: case 0x3C: case 0x3D: case 0x3E: case 0x3F:
        // Record 0x39 always passes, as it opens and closes definitions; the others matter here
        // only in between.
        if (M.InAnumDef || code == 0x39) GetAutoNum(code);
        break;
      default: break;
    }
  }
  W.uniState = saved;
  M.AutoCurrent = M.AutoLevel = 0;
  M.InAnumDef = 0;
  // The conversion reads the input from the start again, so position and end flag are reset.
  W.in.pos = 0;
  W.Done = 0;
  std::vector<Ww6::AnStream> used;
  for (auto& s : M.AutoPropList)
    if (s.uses) used.push_back(s);
  // Unused streams go before the choice below, because PrimaryAnum is an index into the shortened
  // list.
  M.AutoPropList = used;
  M.PrimaryAnum = 0;
  M.LegalAnum = 0;
  bool chosen = false;
  // The first stream whose levels 2 and 3 both have display 1 wins and switches LegalAnum on.
  for (size_t i = 0; i < used.size() && !chosen; i++)
    if (used[i].lv[2].display == 1 && used[i].lv[3].display == 1) {
      M.PrimaryAnum = int(i);
      M.LegalAnum = 1;
      chosen = true;
    }
  // Otherwise the first stream whose level 1 has a prefix of at most two characters and a format
  // other than 5. If none fits, index 0 stays.
  for (size_t i = 0; i < used.size() && !chosen; i++)
    if (strlen(used[i].lv[1].pre) <= 2 && used[i].lv[1].nfc != 5) {
      M.PrimaryAnum = int(i);
      chosen = true;
    }
  M.SepHadAnums = !used.empty();
}

}  // namespace ww6
