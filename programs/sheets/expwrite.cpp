// The delimited-text and DIF writers of sheetexp. Delimited text is written as the
// loop hands the cells over; DIF lists every cell of the first sheet's rectangle in
// row order, so each cell's DIF text is put together as it comes and waits, in one
// block of texts placed by row and column, until the end.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "codepage.h"
#include "expnum.h"
#include "imputil.h"
#include "kvsafefile.h"
#include "sheetexp.h"
#include "strfl.h"

namespace expo {

namespace {
// The target of the run: written beside it, put in its place when it is whole.
KvSafeWriter target;
std::string targetName;  // as the command line gives it, for the messages
bool targetWaits = false;  // finished, waiting for the error file
}  // namespace

KvSafeWriter* PendingTarget() {
  const bool waits = targetWaits && target.stream;
  targetWaits = false;
  return waits ? &target : nullptr;
}

void NameTarget(const char* path) { targetName = path; }

void TargetFailed(int err) { EXIT_Errno(28680, (targetName + ": " + std::strerror(err ? err : EIO)).c_str()); }

FILE* OpenTarget(const char* path) {
  KvSafeAbort(&target);
  targetWaits = false;
  NameTarget(path);
  const KvReplaceResult r = KvSafeBegin(path, KvTargetMode(path), &target, false);
  if (r.stage != KV_REPLACE_OK) TargetFailed(r.err);
  return target.stream;
}

void CloseTarget(FILE*& file) {
  if (!file) return;
  int error = 0;
  if (file == target.stream && !ErrorFile.empty()) {
    // Flushed with the error file, where a failure of either keeps both as they were.
    targetWaits = true;
  } else if (file == target.stream) {
    const KvReplaceResult r = KvSafeCommit(&target);
    if (r.stage != KV_REPLACE_OK) error = r.err ? r.err : EIO;
  } else {
    errno = 0;
    if (std::fflush(file) != 0 || std::ferror(file)) error = errno ? errno : EIO;
    std::fclose(file);
  }
  file = nullptr;
  if (error) TargetFailed(error);
}

void DropTarget(FILE*& file) {
  if (file && file == target.stream) DropTarget();
  else if (file) std::fclose(file);
  file = nullptr;
}

void DropTarget() {
  KvSafeAbort(&target);
  targetWaits = false;
}

namespace {

// The value in the fewest digits that read back as it, with the document's decimal
// character.
std::string plainDigits(double value) {
  std::string plain = plainNumber(value);
  for (char& ch : plain)
    if (ch == '.') ch = Symbols.decimal;
  return plain;
}

// The value in the form of the number kind with floating decimals when that form
// reads back as the value, else in the digits that do. source, when given, is the
// dump's text the value was read from.
std::string numberReadingBack(double value, int kind, const char* source) {
  char text[51];
  filtFmtNumber(value, kind | 15, text, sizeof text, Symbols.decimal, Symbols.thousands, Symbols.currency.c_str(),
                Symbols.currencyLeading);
  // The form is read back in place when its decimal character is the point.
  std::string read;
  const char* form = text;
  if (Symbols.decimal != '.') {
    read = text;
    for (char& ch : read)
      if (ch == Symbols.decimal) ch = '.';
    form = read.c_str();
  }
  // The dump's own text, read as a plain decimal, reads back as the value it gave.
  bool same = source && *form && !std::strcmp(form, source);
  if (!same) {
    const char* end = nullptr;
    const double back = readNumber(form, &end);
    same = *form && !*end && back == value;
  }
  return same ? std::string(text) : plainDigits(value);
}

}  // namespace

// ---- delimited text ---------------------------------------------------------------

FILE* asciiFP = nullptr;

std::string trimwhite(const std::string& text) {
  if (text.empty()) return text;
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return " ";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

namespace {

// A field in double quotes, its own quotes doubled, when asked for or when it holds
// the delimiter, a quote or a line break: readers then take it whole, as it was.
void putField(const std::string& text, bool quote) {
  const char special[] = {char(AsciiDelimiter), '"', '\n', '\r', 0};
  if (!quote && text.find_first_of(special) == std::string::npos) {
    std::fputs(text.c_str(), asciiFP);
    return;
  }
  std::fputc('"', asciiFP);
  for (char c : text) {
    if (c == '"') std::fputc('"', asciiFP);
    std::fputc(c, asciiFP);
  }
  std::fputc('"', asciiFP);
}

}  // namespace

void ASCIIputval(double number, int style) {
  if (AsciiPlain) {
    putField(plainNumber(number), false);
    return;
  }
  // Logical with or without its decimals' mark.
  if ((style & 0x0F00) == 0x0100) {
    std::fputs(number != 0 ? "TRUE" : "FALSE", asciiFP);
    return;
  }
  // The general form with floating decimals shows every digit the value has.
  if (style == 0x020F) return putField(numberReadingBack(number, 0x0200, nullptr), false);
  char out[51];
  filtFmtNumber(number, style, out, sizeof out, Symbols.decimal, Symbols.thousands, Symbols.currency.c_str(),
                Symbols.currencyLeading);
  // A form longer than the field's room is cut and marked: the value is written in
  // its digits instead, which every reader takes as the number.
  const size_t length = std::strlen(out);
  if (length == sizeof out - 1 && out[length - 1] == '*') return putField(plainDigits(number), false);
  putField(out, false);
}

void ASCIIputtext(const char* text, int quoted) {
  std::string t = text;
  if (AsciiTrim) t = trimwhite(t);
  if (foreign && !quoted && AsciiPlain)
    for (char& c : t)
      if (c == '.') c = ',';
  putField(t, AsciiQuote && quoted);
}

void ASCIIputquoted(const char* text) {
  std::string t = text;
  if (AsciiTrim) t = trimwhite(t);
  putField(t, true);
}

// ---- DIF --------------------------------------------------------------------------

namespace {

FILE* difFP = nullptr;
// The DIF file's buffer: the C library takes a buffer's size only with the buffer
// itself. Static, so that it outlives the file on every way out.
char difBuffer[size_t(1) << 18];
int difRows = 0, difCols = 0;
long long gridWritten = 0, gridRead = 0;

// The DIF texts of the cells stored, one after another, and each place's text by
// 1-based row and column: its offset (from bit 20) and its length (0: no text).
std::string difTexts;
std::vector<std::vector<uint64_t>> difPlaces;
constexpr int kLengthBits = 20;
static_assert(CELL_TEXT_SIZE * 4 < (1 << kLengthBits), "a cell's DIF text fits its length bits");

// The DIF lines of a cell with a value, put together in place at the end of out:
// the value is converted straight into its line.
void appendDifText(const ImpCellView& c, std::string* out) {
  const size_t length = c.valueLength, at = out->size();
  // The longest lines around a value: "1,0\n\"", "\"\n", "-3,0\nTR\n".
  out->resize(at + length + 24);
  char* const start = out->data() + at;
  char* w = start;
  auto put = [&w](const char* text, size_t size) {
    std::memcpy(w, text, size);
    w += size;
  };
  // The value's place: after "1,0\n\"" for a quoted text, "0,0\n" or "0," otherwise.
  char* const value = start + (c.label ? 5 : 2);
  ut_convert(c.value, int(length), 1, value);
  if (c.label) {
    const bool word = (length == 2 && !std::memcmp(value, "NA", 2)) || (length == 5 && !std::memcmp(value, "ERROR", 5));
    if (word) {
      std::memmove(start + 4, value, length);
      put("0,0\n", 4);
      w += length;
      put("\n", 1);
    } else {
      put("1,0\n\"", 5);
      w += length;
      put("\"\n", 2);
    }
  } else {
    put("0,", 2);
    w += length;
    put("\n", 1);
    if ((c.style & 0x0F00) == 0x0100) {
      if (length && *value == '0') put("FALSE\n", 6);
      else put("TRUE\n", 5);
    } else {
      put("V\n", 2);
    }
  }
  const int alignment = c.style & 0x70;
  if (alignment == 0x10) c.label ? put("-3,0\nTL\n", 8) : put("-3,0\nL\n", 7);
  else if (alignment == 0x20) c.label ? put("-3,0\nTR\n", 8) : put("-3,0\nR\n", 7);
  out->resize(size_t(w - out->data()));
}

void quoted(const char* text) { std::fprintf(difFP, "\"%s\"\n", text); }

// Stores the cell at its 1-based grid place; a place outside the grid is reported
// and the cell skipped.
void store(const ImpCellView& c, const RangeRecord& cell) {
  const int row = cell.last.row + 1, column = cell.last.col + 1;
  if (difRows == 0 || row > difRows || column > difCols || !cellInGrid(row, column)) {
    Ermsg(QuickGetStr(27882), linecount, row, column);
    return;
  }
  if (difPlaces.size() <= size_t(row)) difPlaces.resize(size_t(row) + 1);
  std::vector<uint64_t>& line = difPlaces[size_t(row)];
  if (line.size() <= size_t(column)) line.resize(std::max(size_t(column), size_t(difCols)) + 1);
  // A cell stored again takes its place; its earlier text is left unused.
  if (!c.valueLength) {
    line[size_t(column)] = 0;
    return;
  }
  const size_t at = difTexts.size();
  appendDifText(c, &difTexts);
  line[size_t(column)] = uint64_t(at) << kLengthBits | (difTexts.size() - at);
  gridWritten += (long long)(difTexts.size() - at);
}

// The view of a DIF cell: its flags and its value text (at most a cell's text).
ImpCellView difCell(uint16_t label, int prot, int style, const char* value) {
  ImpCellView c;
  c.label = label;
  c.prot = uint16_t(prot);
  c.style = uint16_t(style);
  c.value = value;
  c.valueLength = strnlen(value, CELL_TEXT_SIZE - 1);
  return c;
}

}  // namespace

void DIFtitle(const char* path) {
  difFP = OpenTarget(path);
  // The rows go out in few writes.
  std::setvbuf(difFP, difBuffer, _IOFBF, sizeof difBuffer);
  difRows = difCols = 0;
  difTexts.clear();
  difPlaces.clear();
  gridWritten = gridRead = 0;
  std::fputs("TABLE\n0,1\n", difFP);
  quoted(path);
}

void DIFputExtent(const RangeRecord& extent) {
  // DIF holds the first sheet: the first corner is the book's (which covers it) or
  // the first sheet's own; a later sheet's would start the table anew.
  if (!difFP || difRows) return;
  std::fprintf(difFP, "VECTORS\n0,%d\n\"\"\nTUPLES\n0,%d\n\"\"\n", extent.last.col + 1, extent.last.row + 1);
  difCols = extent.last.col + 1 > SHEET_MAX_COLS ? SHEET_MAX_COLS : extent.last.col + 1;
  difRows = extent.last.row + 1 > SHEET_MAX_ROWS ? SHEET_MAX_ROWS : extent.last.row + 1;
  init_Cells(difRows, difCols);
  // Room for the texts of a full rectangle of short cells, so that they are not
  // copied as they grow: pages are only taken as texts reach them.
  difTexts.reserve(std::min(size_t(difRows) * size_t(difCols) * 16, size_t(64) << 20));
}

void DIFdata() {
  if (difFP) std::fputs("DATA\n0,0\n\"\"\n", difFP);
}

bool DIFkeepsText(const char* source, int style) {
  const int kind = style & 0x0F00;
  return (kind == 0x200 || kind == 0x300 || kind == 0x500 || kind == 0x600 || kind == 0x700) &&
         Symbols.decimal == '.' && fixedFormIsText(source);
}

void DIFputform(const char* source, const RangeRecord& cell, int style, int prot, int align) {
  store(difCell(0, prot, style | align, source), cell);
}

void DIFputval(double value, const RangeRecord& cell, int style, int prot, int align, const char* source) {
  if (source && DIFkeepsText(source, style)) return DIFputform(source, cell, style, prot, align);
  char text[51];
  if (style == 0x0100) {
    CopyBounded(text, sizeof text, value == 0 ? "0" : "1");
  } else {
    int kind = style & 0x0F00;
    if (kind == 0x500 || kind == 0x600 || kind == 0x700) kind = 0x200;
    // The value as the dump holds it: a form that reads back as another number
    // gives way to the digits that read back the same.
    if (kind == 0x400) CopyBounded(text, sizeof text, plainExponentNumber(value).c_str());
    else CopyBounded(text, sizeof text, numberReadingBack(value, kind, source).c_str());
  }
  store(difCell(0, prot, style | align, text), cell);
}

void DIFputtext(const char* text, const RangeRecord& cell, int prot, int style, int align) {
  store(difCell(1, prot, style | align, text), cell);
}

void DIFdump() {
  if (!difFP) return;
  // Each row is put together and written in one call.
  std::string row;
  for (int r = 1; r <= difRows; ++r) {
    row.assign("-1,0\nBOT\n");
    const std::vector<uint64_t>* line = size_t(r) < difPlaces.size() ? &difPlaces[size_t(r)] : nullptr;
    for (int column = 1; column <= difCols; ++column) {
      const uint64_t place = line && size_t(column) < line->size() ? (*line)[size_t(column)] : 0;
      if (!place) {
        row.append("1,0\n\"\"\n");
        continue;
      }
      const size_t length = size_t(place & ((uint64_t(1) << kLengthBits) - 1));
      row.append(difTexts, size_t(place >> kLengthBits), length);
      gridRead += (long long)length;
    }
    std::fwrite(row.data(), 1, row.size(), difFP);
  }
  std::fputs("-1,0\nEOD\n", difFP);
  difTexts = std::string();
  difPlaces = {};
  endCell();
  CloseTarget(difFP);
}

void DIFclose() { DropTarget(difFP); }

long long DIFGridBytesWritten() { return gridWritten; }
long long DIFGridBytesRead() { return gridRead; }

}  // namespace expo
