// The import program's dump writer. Lines that may carry text of the input go
// through Aprintline (7-bit escapes, 80-column folding); the fixed lines are written
// as they stand.
#include "impdump.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "afileinfo.h"
#include "codepage.h"
#include "kvsafefile.h"
#include "sheetimp.h"
#include "strfl.h"
#include "sylkform.h"
#include "xlsdump.h"

namespace imp {

FILE* OutFP = nullptr;
FormatTables formats;

const char* const ZUSAstlStrings[20] = {"",  "B", "G", "F",  "S", "C",  "CO",  "P",  "D",   "GR",
                                        "T", "DN", "X", "Y", "CS", "'", "\"", "^", "\\", "P"};

namespace {

AFileInfo SSInfo;
uint16_t defNstyle = 0, defLstyle = 0, defprec = 0;
struct ColWidth {
  int first, last, width;
};
std::vector<ColWidth> savedWidths;
std::vector<std::string> HeadLINEBUF;
constexpr size_t kBatchSize = size_t(64) << 10;
// The cell lines of a batch, written a block at a time: the first used bytes of text
// (kept at its size, so that a line is put in place without clearing its room first).
struct {
  bool on = false;
  bool held = false;
  std::string text;
  size_t used = 0;
  // Room for n more bytes at the end of the lines.
  char* room(size_t n) {
    if (used + n > text.size()) [[unlikely]] grow(n);
    return text.data() + used;
  }
  [[gnu::noinline]] void grow(size_t n) { text.resize(std::max(text.size() * 2, used + n + kBatchSize)); }
  void add(const char* line, size_t n) {
    std::memcpy(room(n), line, n);
    used += n;
  }
} cellBatch;
// A dump to a regular file is written to a new file beside it, which takes its place
// when the dump is closed, whatever the import's end (so the target holds what the
// import wrote, as when it is written in place): an import that is killed leaves the
// old dump whole, and the old one is not cut down first.
KvSafeWriter dumpTarget;
bool dumpBeside = false;

// Opens the new file of a dump to the regular file (or new name) path; null when the
// dump is to be written in place (a file with other links, or of another owner).
FILE* openBeside(const char* path, const struct stat* there) {
  const mode_t mode = there ? there->st_mode & 07777 : KvNewFileMode();
  if (KvSafeBegin(path, mode, &dumpTarget, false).stage != KV_REPLACE_OK) return nullptr;
  if (dumpTarget.temp.empty()) {
    KvSafeAbort(&dumpTarget);
    return nullptr;
  }
  dumpBeside = true;
  return dumpTarget.stream;
}

// Ends the dump: 0, or the errno of the write or the flush that failed (a full disk),
// when the target keeps its old content. A dump written beside its target waits
// there for the run's side files (ImpFinishedDump), to take its place with them.
int closeDump() {
  int err = 0;
  if (dumpBeside) {
    errno = 0;
    if (std::fflush(dumpTarget.stream) != 0 || std::ferror(dumpTarget.stream)) {
      err = errno ? errno : EIO;
      KvSafeAbort(&dumpTarget);
    }
  } else {
    errno = 0;
    if (std::ferror(OutFP) | std::fclose(OutFP)) err = errno ? errno : EIO;
  }
  dumpBeside = false;
  OutFP = nullptr;
  return err;
}

// A dump that could not be put in place ends the run with its name and the reason.
void closeDumpOrExit() {
  if (const int err = closeDump()) EXIT(28678, (Pellumname + ": " + std::strerror(err)).c_str());
}

void out(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out(const char* format, ...) {
  if (!OutFP) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(OutFP, format, args);
  va_end(args);
  if (KvSyncWrite) std::fflush(OutFP);
}

constexpr size_t kFormatLength = 2400;

bool sameBorder(const unsigned char* a, const unsigned char* b) {
  uint64_t a0, a1, b0, b1;
  std::memcpy(&a0, a, 8);
  std::memcpy(&a1, a + 8, 8);
  std::memcpy(&b0, b, 8);
  std::memcpy(&b1, b + 8, 8);
  return a0 == b0 && a1 == b1;
}
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  char buffer[kFormatLength];
  va_list args;
  va_start(args, f);
  std::vsnprintf(buffer, sizeof buffer, f, args);
  va_end(args);
  return buffer;
}

void printline(const std::string& text) {
  if (!OutFP) return;
  Aprintline(OutFP, text.c_str());
  if (KvSyncWrite) std::fflush(OutFP);
}

std::string rangeText(const ImpRange& r) {
  char text[64];
  Rangerepr(r.sheet1, 0, r.col1, 0, r.row1, 0, r.sheet2, 0, r.col2, 0, r.row2, 0, text, ':');
  return text;
}

// Number-style letters and the precision, or "f" for the default precision.
std::string numberStyle(uint16_t style) {
  const int prec = style & 0x0F;
  std::string s = ZUSAstlStrings[(style >> 8) & 0x0F];
  s += (prec == 0 || prec == 15) ? std::string("f") : std::to_string(prec);
  return s;
}

}  // namespace

void AllocFormatTables() {
  formats.rowStyle.clear();
  formats.colStyle.assign(SHEET_MAX_COLS, 0);
  formats.rowBorder.clear();
  formats.colBorder.assign(SHEET_MAX_COLS, {});
}

bool Aopenfile(const char* path) {
  // A file (new, or one there) is written beside it where it can be, and opened to be
  // read as well: the SYLK reader may read back the cell lines it has written.
  // Anything else is only written to.
  struct stat there{};
  const bool exists = stat(path, &there) == 0, file = !exists || S_ISREG(there.st_mode);
  OutFP = file ? openBeside(path, exists ? &there : nullptr) : nullptr;
  if (!OutFP && file) OutFP = std::fopen(path, "w+");
  if (!OutFP) OutFP = std::fopen(path, "w");
  if (!OutFP) return false;
  // A large dump goes out in few writes.
  std::setvbuf(OutFP, nullptr, _IOFBF, size_t(1) << 18);
  AGetDefaultFileInfo(&SSInfo);
  SSInfo.encoding = 1;
  SSInfo.docType = A_DOC_SPREADSHEETS;
  char header[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&SSInfo, header);
  out("%s\n", header);
  out("Spreadsheet Dump Rev %2.2lf Line Length %d\n", 4.0, 80);
  savedWidths.clear();
  HeadLINEBUF.clear();
  ImpMarkDumpFrame();
  return true;
}

void Aclosefile() {
  AendCells();
  if (!OutFP) return;
  if (!WholeDocNamedRange.empty()) Arangerec(ImpRange{}, WholeDocNamedRange.c_str());
  out("Spreadsheet End\n");
  char ender[A_HEADER_LINE_SIZE];
  AFileEnderFromInfo(&SSInfo, ender);
  out("%s\n", ender);
  closeDumpOrExit();
}

void ImpCloseOutput() {
  AendCells();
  if (OutFP) closeDumpOrExit();
}

namespace {
long dumpFrame = 0;
long dumpSize() { return OutFP ? std::ftell(OutFP) + long(cellBatch.used) : 0; }
}  // namespace

void ImpMarkDumpFrame() { dumpFrame = dumpSize(); }
bool ImpDumpBegun() { return dumpSize() > dumpFrame; }

KvSafeWriter* ImpFinishedDump() { return !OutFP && dumpTarget.stream ? &dumpTarget : nullptr; }

void ImpAbandonOutput() {
  AdropCells();
  KvSafeAbort(&dumpTarget);
  if (!OutFP) return;
  if (!dumpBeside) std::fclose(OutFP);
  dumpBeside = false;
  OutFP = nullptr;
}

void Asymbols(int a, int b, int c, int d, int e, const char* text) {
  printline(format("Symbols -$- - - 1 0 46 44 0 %d %d %d %d %d %s\n", a, b, c, d, e, text));
}

void Acalcmode(int flag) { out(flag == 0 ? "Calculation Automatic\n" : "Calculation On Command\n"); }

void Aboundsrec(int sheet1, int col1, int row1, int sheet2, int col2, int row2) {
  char a[32], b[32];
  Cellrepr(sheet1, 0, col1, 0, row1, 0, a, ':');
  Cellrepr(sheet2, 0, col2, 0, row2, 0, b, ':');
  out("Top Left: %s\n", a);
  out("Bottom Right Corner %s\n", b);
  if (!WholeDocNamedRange.empty()) {
    ImpRange r{int16_t(col1), int16_t(row1), int16_t(sheet1), int16_t(col2), int16_t(row2), int16_t(sheet2)};
    Arangerec(r, WholeDocNamedRange.c_str());
  }
}

void Arangerec(const ImpRange& range, const char* name) {
  printline(format("Named Range, Name: .%s. Coordinate: %s\n", name, rangeText(range).c_str()));
}

void A3Drangerec(const char* rangeText, const char* name) {
  printline(format("Named Range, Name: .%s. Coordinate: %s\n", name, rangeText));
}

void Ashadowrec(const char* spreadsheet, const char* name, const ImpRange& range) {
  printline(format("Shadow Name, Spreadsheet: ~%s~ DocId: %s Name: .%s. Alias: .%s. Coordinate: %s UseExtAttrs: %d\n",
                   spreadsheet, "1", name, name, rangeText(range).c_str(), 0));
}

void AdefLabelstyle(char c) { out("Default Label Style %c\n", c); }

void Adefstyle(uint16_t style) {
  defNstyle = style & 0x0F00;
  defLstyle = 0x0F00;
  defprec = style & 0x0F;
  const int align = (style >> 4) & 7;
  const char* prefix = align == 2 ? ZUSAstlStrings[16] : align == 3 ? ZUSAstlStrings[17]
                     : align == 4 ? ZUSAstlStrings[18] : ZUSAstlStrings[15];
  out("Default Label Style %s\n", prefix);
  out("Default Number Style %s%s\n", numberStyle(style).c_str(), "");
}

void AdefNumstyle(uint16_t style) {
  defNstyle = style & 0x0F00;
  defprec = style & 0x0F;
  out("Default Number Style %s%s\n", numberStyle(style).c_str(), " ");
}

void Asavecolwidth(int first, int last, int width, int mode) {
  if (mode == 0) {
    // Beyond 32 kept widths the oldest stay and the newest are dropped.
    if (savedWidths.size() < 32) savedWidths.push_back({first, last, width});
    return;
  }
  for (auto it = savedWidths.rbegin(); it != savedWidths.rend(); ++it)
    if (OutFP) Acolwidth3(OutFP, it->first, it->last, it->width);
  savedWidths.clear();
}

void Avisrow(const char* text) { out("View Rows Visible: %s\n", text); }
void Aviscol(const char* text) { out("View Columns Visible: %s\n", text); }
void Astartview(const char* name) { out("View Start, Name: ~%s~\n", name); }
void Aendview(const char* name) {
  Asavecolwidth(0, 0, 0, 1);
  out("View End, Name: ~%s~\n", name);
}
void Avisrow3(const char* text) { out("Rows Visible: %s\n", text); }
void Aviscol3(const char* text) { out("Columns Visible: %s\n", text); }
void Astartview3(const char* name) { out("View, Name: ~%s~\n", name); }
void Aendview3(const char* name) {
  Asavecolwidth(0, 0, 0, 1);
  if (sourceSS == 1) {
    out("View Rows Visible: %s\n", "1-9999");
    out("View Columns Visible: %s\n", "A-ZZ");
  }
  out("End View, Name: ~%s~\n", name);
}
void Adefcolwidth(int width) { out("View Default Column Width %d\n", width); }
void Adefcolwidth3(int width) { out("Default Column Width %d\n", width); }
void AWindowXpos(int v) { out("Window X Pos: %d\n", v); }
void AWindowYpos(int v) { out("Window Y Pos: %d\n", v); }
void AWindowWidth(int v) { out("Window Width: %d\n", v); }
void AWindowHeight(int v) { out("Window Height: %d\n", v); }

namespace {

// The attribute text of a kind of cell, with what it was made from.
struct AttrText {
  bool valid = false;
  uint16_t style = 0;
  bool prot = false;
  uint32_t font = 0;
  unsigned char border[16] = {};
  std::string text;
  bool plain = false;  // every character of the text stands for itself in a dump line

  void make(uint16_t s, bool p, uint32_t f, const unsigned char b[16]) {
    text.clear();
    const int type = (s >> 8) & 0x0F;
    if (type && *ZUSAstlStrings[type]) ImpExpStr(&text, s & 0x0F00, s & 0x0F, (s >> 4) & 7, p, 0, f, b, "", 0);
    plain = DumpPlainText(text.data(), text.size());
    valid = true;
    style = s;
    prot = p;
    font = f;
    std::memcpy(border, b, 16);
  }
};

// Most cells of a sheet share their attributes: the texts of the last few kinds are
// kept, the kind of the cell before looked at first.
const AttrText& attrTextOf(uint16_t style, bool prot, uint32_t font, const unsigned char* border) {
  static AttrText kept[4];
  static unsigned nextKept = 0;
  static AttrText* last = &kept[0];
  auto same = [&](const AttrText& k) {
    return k.valid && k.style == style && k.prot == prot && k.font == font && sameBorder(k.border, border);
  };
  if (same(*last)) return *last;
  AttrText* found = nullptr;
  for (AttrText* k = kept; !found && k != kept + 4; ++k)
    if (same(*k)) found = k;
  if (!found) {
    found = &kept[nextKept++ % 4];
    found->make(style, prot, font, border);
  }
  last = found;
  return *found;
}

const unsigned char kNoBorder[16] = {};

// Cells come row by row: the row's digits are worked out once for its cells.
struct RowDigits {
  char text[24];
  int row = 0;
  size_t count = 0;
  void set(int r) {
    if (r != row || !count) {
      count = size_t(std::to_chars(text, text + sizeof text, r).ptr - text);
      row = r;
    }
  }
};
RowDigits rowDigits;

// The line of a cell that is short and plain goes straight to the batch, as
// AprintlineTo would put it there: the value's (": " and the value), or the
// formula's ("; ", the value, and the translation after two blanks and a "+" unless
// it has one). False (nothing written) for any other line.
template <bool kFormula>
[[gnu::always_inline]] inline bool batchCellLine(const AttrText& attrs, int row, int column, const char* value,
                                                 size_t valueLength, bool valuePlain,
                                                 const std::string* translated = nullptr) {
  if (!cellBatch.on || !attrs.plain) return false;
  char letters[16];
  const size_t letterCount = ImpColumnLetters(column - 1, letters);
  rowDigits.set(row);
  const size_t lead = !kFormula ? 0 : (*translated)[0] == '+' ? 2 : 3;
  const size_t length = attrs.text.size() + 2 + letterCount + rowDigits.count + 2 + valueLength +
                        (kFormula ? lead + translated->size() : 0);
  if (length >= size_t(XLS_DUMP_LINE_LENGTH) || !(valuePlain || DumpPlainText(value, valueLength)) ||
      (kFormula && !DumpPlainText(translated->data(), translated->size())))
    return false;
  char* o = cellBatch.room(length + 1);
  cellBatch.used += length + 1;
  o = CopyShort(o, attrs.text.data(), attrs.text.size());
  *o++ = 'A';
  *o++ = '!';
  // A sheet's column has at most three letters; the line goes on for more than a
  // word past them.
  if (letterCount <= 4) std::memcpy(o, letters, 4);
  else std::memcpy(o, letters, letterCount);
  o += letterCount;
  o = CopyShort(o, rowDigits.text, rowDigits.count);
  *o++ = kFormula ? ';' : ':';
  *o++ = ' ';
  o = CopyShort(o, value, valueLength);
  if constexpr (kFormula) {
    std::memcpy(o, "  +", 3);
    o = CopyShort(o + lead, translated->data(), translated->size());
  }
  *o = '\n';
  if (cellBatch.used >= kBatchSize) AflushCells();
  return true;
}

}  // namespace

void Adumpcell(const ImpCellView& cell, int row, int column, bool* held) {
  const bool label = cell.label || (!cell.formulaLength && !cell.valueLength);
  uint16_t style = cell.style;
  const int c0 = column - 1, r0 = row - 1;
  if (!style && c0 >= 0 && c0 < SHEET_MAX_COLS && !formats.colStyle.empty()) style = formats.colStyle[size_t(c0)];
  if (!style && r0 >= 0 && size_t(r0) < formats.rowStyle.size()) style = formats.rowStyle[size_t(r0)];
  if (!style) style = label ? 0x0F00 : 0x020F;
  if (label) style = uint16_t((style & ~0x0F00) | 0x0F00);
  const unsigned char* border = cell.border ? cell.border : kNoBorder;
  if (!BorderIsSet(border) && !formats.colBorder.empty() && c0 >= 0 && c0 < SHEET_MAX_COLS) {
    if (BorderIsSet(formats.colBorder[size_t(c0)].data())) border = formats.colBorder[size_t(c0)].data();
    // A row past the table has no border, as the cell has none.
    else if (r0 >= 0 && size_t(r0) < formats.rowBorder.size()) border = formats.rowBorder[size_t(r0)].data();
  }
  const AttrText& attrs = attrTextOf(style, cell.prot || (style & 0x2000), cell.font, border);
  if (!cell.formulaLength && batchCellLine<false>(attrs, row, column, cell.value, cell.valueLength, cell.valuePlain))
    return;
  // A formula's translation, before its line.
  static std::string translated;
  int16_t unsupported = 0;
  const bool translate = cell.formulaLength && sourceSS != 2;
  if (translate) {
    curcell = CurCell{column - 1, row};
    er_pend = true;
    erstr[0] = 0;
    char formula[CELL_TEXT_SIZE];
    std::memcpy(formula, cell.formula, cell.formulaLength);
    formula[cell.formulaLength] = 0;
    prsFormula(formula, &translated, &unsupported);
    er_pend = false;
    if (erstr[0] && held) {
      *held = true;
      return;
    }
    if (!unsupported && !erstr[0] && batchCellLine<true>(attrs, row, column, cell.value, cell.valueLength, false, &translated))
      return;
  }
  // The other lines are put together here.
  char letters[16] = {};
  const size_t letterCount = ImpColumnLetters(column - 1, letters);
  rowDigits.set(row);
  static std::string line;
  line.assign(attrs.text);
  line.append("A!").append(letters, letterCount).append(rowDigits.text, rowDigits.count);
  if (!cell.formulaLength) {
    line.append(": ").append(cell.value, cell.valueLength);
  } else if (!translate) {
    line.append("; ").append(cell.value, cell.valueLength);
  } else {
    // The formula part as format() would give it, cut at its buffer's length.
    const size_t from = line.size();
    // A function the suite has no form of leaves the cell its value, named in the
    // report: a text of the formula would be taken for the cell's value.
    line.append(unsupported ? ": " : "; ").append(cell.value, cell.valueLength);
    if (!unsupported) line.append(translated[0] == '+' ? "  " : "  +").append(translated);
    if (line.size() - from > kFormatLength - 1) line.resize(from + kFormatLength - 1);
    if (unsupported && !erstr[0]) std::snprintf(erstr, sizeof erstr, QuickGetStr(27901), linecount);
    if (erstr[0]) {
      line += "\n";
      AflushCells();  // the report goes before the cell, as it is written
      Ermsg(erstr, linecount, row - 1, column - 1, 0);
    }
  }
  if (cellBatch.on) {
    if (line.size() < size_t(XLS_DUMP_LINE_LENGTH) && DumpPlainText(line.data(), line.size())) {
      // A short plain line goes as it is, as AprintlineTo would write it.
      char* o = cellBatch.room(line.size() + 1);
      std::memcpy(o, line.data(), line.size());
      o[line.size()] = '\n';
      cellBatch.used += line.size() + 1;
    } else {
      static std::string folded;
      folded.clear();
      AprintlineTo(&folded, line.c_str());
      cellBatch.add(folded.data(), folded.size());
    }
    if (cellBatch.used >= kBatchSize) AflushCells();
  } else {
    printline(line);
  }
}

void AdumpValue(const char* value, size_t length, bool plain, bool label, int row, int column) {
  const int c0 = column - 1, r0 = row - 1;
  // A cell in a column and row without formats has the attributes of a plain value.
  if (length && c0 >= 0 && c0 < SHEET_MAX_COLS && size_t(c0) < formats.colStyle.size() && !formats.colStyle[size_t(c0)] &&
      !BorderIsSet(formats.colBorder[size_t(c0)].data()) && r0 >= 0 && size_t(r0) >= formats.rowStyle.size() &&
      size_t(r0) >= formats.rowBorder.size()) {
    static AttrText plainValue, plainLabel;
    AttrText& attrs = label ? plainLabel : plainValue;
    if (!attrs.valid) attrs.make(label ? 0x0F00 : 0x020F, false, 0, kNoBorder);
    if (batchCellLine<false>(attrs, row, column, value, length, plain)) return;
  }
  ImpCellView cell;
  cell.value = value;
  cell.valueLength = length;
  cell.valuePlain = plain;
  cell.label = label;
  Adumpcell(cell, row, column);
}

void AbeginCells() { cellBatch.on = !KvSyncWrite; }

void AflushCells() {
  if (cellBatch.held) return;
  if (OutFP && cellBatch.used) {
    // The block goes to the file as it is, not through the stream's buffer.
    std::fflush(OutFP);
    const int fd = fileno(OutFP);
    for (size_t done = 0; done < cellBatch.used;) {
      const ssize_t n = write(fd, cellBatch.text.data() + done, cellBatch.used - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += size_t(n);
    }
  }
  cellBatch.used = 0;
}

void AendCells() {
  cellBatch.held = false;
  AflushCells();
  cellBatch.on = false;
}

void AdropCells() {
  cellBatch.used = 0;
  cellBatch.on = cellBatch.held = false;
}

void AholdCells(const std::string& before) {
  cellBatch.text.insert(0, before);
  cellBatch.used += before.size();
  cellBatch.held = true;
}



void XAddLine(const char* text) { HeadLINEBUF.emplace_back(text); }
void XAcalcmode(int flag) { XAddLine(flag == 0 ? "Calculation Automatic\n" : "Calculation On Command\n"); }
void XAcalcorder(int kind, int count) {
  if (count > 10) count = 10;
  if (kind == 0) XAddLine("Calculation Style N\n");
  else if (kind == 1) XAddLine(format("Calculation Style C%d\n", count).c_str());
  else if (kind == 2) XAddLine(format("Calculation Style R%d\n", count).c_str());
  else XAddLine("");
}
void XAsymbols(int a, int b, int c, int d, int e, const char* text) {
  XAddLine(format("Symbols -$- - - 1 0 46 44 0 %d %d %d %d %d %s\n", a, b, c, d, e, text).c_str());
}
void XAdefNumStyle(const char* style) { XAddLine(format("Default Number Style %s%s\n", style, " ").c_str()); }
void XAdefLabStyle(const char* style) { XAddLine(format("Default Label Style %s\n", style).c_str()); }
void XArangerec(const ImpRange& r, const char* name) {
  char s1[8], c1[8], s2[8], c2[8];
  getCol(r.sheet1, s1);
  getCol(r.col1, c1);
  getCol(r.sheet2, s2);
  getCol(r.col2, c2);
  printline(format("Named Range, Name: .%s. Coordinate: %s:%s%d..%s:%s%d\n", name, s1, c1, r.row1 + 1, s2, c2,
                   r.row2 + 1));
}
void XRelRangeRec(const char* name, const RelRange& r) {
  printline(format("Relative Named Range, Name: .%s. tCol:%d tRow:%d tSheet:%d bCol:%d bRow:%d bSheet:%d "
                   "tColAbs:%d tRowAbs:%d tSheetAbs:%d bColAbs:%d bRowAbs:%d bSheetAbs:%d\n",
                   name, r.tCol, r.tRow, r.tSheet, r.bCol, r.bRow, r.bSheet, r.tColAbs, r.tRowAbs, r.tSheetAbs,
                   r.bColAbs, r.bRowAbs, r.bSheetAbs));
}

void fdump(FILE* file, const char* f, ...) {
  char line[2400];
  va_list args;
  va_start(args, f);
  std::vsnprintf(line, sizeof line, f, args);
  va_end(args);
  std::string escaped(std::strlen(line) * 3 + 1, '\0');
  Encode_8bit_Chars(line, escaped.data());
  escaped.resize(std::strlen(escaped.c_str()));
  if (!escaped.empty() && escaped.back() == '\n') escaped.pop_back();
  AprintNormLine(file, escaped);
}

void Aflushlinebuf() {
  for (const std::string& line : HeadLINEBUF) out("%s", line.c_str());
  HeadLINEBUF.clear();
}
void Achartline(const char* label, const char* text, FILE* graph) { std::fprintf(graph, "%s:%s\n", label, text); }
void Achartgroupline(const char* label, int number, const char* text, FILE* graph) {
  std::fprintf(graph, "%s#%d:%s\n", label, number, text);
}

void lastrec(int difAttr) {
  const int a = sourceSS == 2 ? (difAttr & 3) : 0;
  const int b = sourceSS == 2 ? ((difAttr >> 2) & 3) : 0;
  printline(format("Symbols -%s- -%s- %d %d %d %d %d %d %d %d %d %d %s\n", "$", "$", 1, 1, 46, 44, 0, 14, 14, 0, a,
                   b, ""));
}

const char* getStyle(const char* text, uint16_t* style) {
  const char* p = text;
  uint16_t s = 0;
  const char code = *p;
  bool noPrecision = false, isDefault = false;
  switch (code) {
    case '$': s = 0x0500; break;
    case '%': s = 0x0700; break;
    case '*': s = 0x0900; break;
    case 'C': case 'G': s = 0x0200; break;
    case 'D': s = defNstyle; isDefault = true; break;
    case 'E': s = 0x0400; break;
    case 'F': s = 0x0300; break;
    case 'I': s = 0x0300; noPrecision = true; break;
    default: s = 0;
  }
  if (*p) ++p;
  int prec = 0;
  bool digits = false;
  while (*p >= '0' && *p <= '9') {
    if (prec < 1000) prec = prec * 10 + (*p - '0');
    digits = true;
    ++p;
  }
  if (digits && !noPrecision) {
    if (isDefault && prec > 9) s = 0;
    else s = uint16_t(s | (prec & 0x0F));
  }
  switch (*p) {
    case 'L': s |= 0x10; break;
    case 'R': s |= 0x20; break;
    case 'C': s |= 0x30; break;
    case 'X': s |= 0x40; break;
    default: break;
  }
  if (*p) ++p;
  *style = s;
  return p;
}

const char* getAttrs(const char* text, uint32_t* flags, unsigned char border[16]) {
  *flags = 0;
  std::memset(border, 0, 16);
  const char* p = text;
  auto side = [&](int i) {
    border[i * 4] = 2;
    border[i * 4 + 1] = 2;
    border[i * 4 + 2] = 1;
  };
  for (; *p && *p != ';'; ++p) {
    switch (*p) {
      case 'D': *flags |= 0x01; break;
      case 'I': *flags |= 0x40; break;
      case 'T': side(0); break;
      case 'B': side(1); break;
      case 'L': side(2); break;
      case 'R': side(3); break;
      default: break;
    }
  }
  return p;
}

// ---- attribute text -------------------------------------------------------------------

namespace {

constexpr const char* ZUSAnumStrings[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                            "8", "9", "a", "b", "c", "d", "e", "f"};
constexpr const char* ZUSAdateStrings[16] = {"",  "1",  "2",  "3",  "4",  "5",  "6",  "7",
                                             "8", "9", "10", "11", "12", "13", "14", "15"};
constexpr uint32_t Zbold_on = 0x01, Zunderline_on = 0x04, Zdbl_underline_on = 0x20, Zitalic_on = 0x40;
constexpr uint32_t Zfont_size_bits = 0xF80000, Zfont_bits = 0xF000000;

std::string attributeList;
bool attributeListLoaded = false;

// The keyword list of the font attributes (message 20702), loaded once.
const std::string& get_attribute_string(int code) {
  if (!attributeListLoaded) {
    char text[300];
    getStr(code, text, sizeof text);
    attributeList = text;
    attributeListLoaded = true;
  }
  return attributeList;
}

std::string item(int n) {
  std::string keyword;
  ListExtract('0' + n, get_attribute_string(20702).c_str(), 0, &keyword);
  return keyword;
}

}  // namespace

void make_attr_str(std::string* out, uint32_t font) {
  const auto add = [out](int n) {
    *out += ',';
    *out += item(n);
  };
  if (font & Zbold_on) add(1);
  if (font & Zitalic_on) add(3);
  if (font & Zunderline_on) add(5);
  else if (font & Zdbl_underline_on) add(6);
  const uint32_t face = (font & Zfont_bits) >> 24;
  if (face) {
    int n = 23;
    switch (face) {
      case 1: n = 24; break;
      case 4: n = 25; break;
      case 11: n = 26; break;
      case 12: n = 27; break;
      case 13: n = 28; break;
      case 14: n = 29; break;
      case 15: n = 30; break;
      case 7: n = 31; break;
      case 6: n = 32; break;
      case 9: n = 33; break;
      default: n = 23;
    }
    add(n);
  }
}

void ImpExpStr(std::string* out, int styleType, int decimals, int alignment, int isProtected, int hidden,
               uint32_t font, const unsigned char border[16], const char* shading, int vertical) {
  if (isProtected) *out += "P";
  if (hidden) *out += "I";
  if (isProtected || hidden) *out += " ";
  const int type = (styleType >> 8) & 0x0F;
  *out += "(";
  *out += ZUSAstlStrings[type];
  if (type < 15) {
    if (type == 8) {
      const int d = decimals < 1 ? 1 : decimals > 14 ? 5 : decimals;
      *out += ZUSAdateStrings[d];
    } else if (type != 11) {
      *out += ZUSAnumStrings[decimals & 15];
    }
  }
  if (alignment) {
    *out += ',';
    *out += std::to_string(alignment);
  }
  if (vertical >= 1 && vertical <= 3) *out += vertical == 1 ? ",VT" : vertical == 2 ? ",VC" : ",VB";
  if (font) {
    make_attr_str(out, font);
    *out += "|";
  }
  // The border part.
  std::string part;
  if (!font) part = ",|";
  auto sideSet = [&](int i) { return i == 0 ? (border[0] | border[1] | border[2] | border[3]) != 0 : border[i * 4] != 0; };
  if (sideSet(0)) part += "T,";
  if (sideSet(1)) part += "B,";
  if (sideSet(2)) part += "L,";
  if (sideSet(3)) part += "R,";
  if (shading && *shading) part += "SH";
  if (!part.empty() && part.back() == ',') part.pop_back();
  *out += part;
  const uint32_t size = (font & Zfont_size_bits) >> 19;
  if (size) {
    *out += "|";
    switch (size) {
      case 1: *out += "P3"; break;
      case 4: *out += "P4"; break;
      case 5: *out += "P5"; break;
      case 6: *out += "P6"; break;
      case 7: *out += "P1"; break;
      case 8: *out += "P2"; break;
      case 9: *out += "P7"; break;
      case 10: *out += "P8"; break;
      default: break;
    }
  }
  *out += ") ";
}

}  // namespace imp
