// Reports to the host, the coordinate check, rounding, column widths, the record
// header reader and memory. Every text the user sees passes through XLT first.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kvbytes.h"
#include "xlsdump.h"
#include "xlsstate.h"
#include "xlt.h"

namespace {

// The host's callbacks are kept in untyped pointers and cast to these signatures at each call, so
// the compiler cannot check them: a signature changed here must change in the host too.
typedef void (*ReportErrorFunc)(int code, const char* text);
typedef void (*ReportStatusFunc)(int done, int second, const char* text);
typedef void (*LogStringFunc)(const char* line);
typedef void (*UnknownFormulaFunc)(const char* text, int* action, char** replacement);
typedef void (*UnknownObjectFunc)(int* action);

// Warning cells written below each sheet's data by this process: the sheet of the
// last one and how many that sheet has.
int warningSheet = -1, warningCount = 0;

// Invalid coordinates reported by this process: the limit of 20 reports holds across
// the files one process converts.
int invalidCoordinates = 0;

}  // namespace

// The block comes back zero-filled, and a size of 0 is raised to 1 so that a null result means
// failure and nothing else.
void* XLS_malloc(size_t size) { return std::calloc(1, size ? size : 1); }
void XLS_free(void* block) { std::free(block); }
// Unlike XLS_malloc, the part added by growing is not zeroed. On failure the result is null and
// the old block still belongs to the caller.
void* XLS_realloc(void* block, size_t size) { return std::realloc(block, size ? size : 1); }

// Returns 1 whether or not the host installed a callback, and does not stop the conversion itself;
// callers here also use it with code 0 for plain notices.
int FATAL_ERROR(int code, const char* text) {
  if (OFEXPORT_OleReportError) reinterpret_cast<ReportErrorFunc>(OFEXPORT_OleReportError)(code, text);
  return 1;
}

void XlsLog(const char* text) {
  if (OFEXPORT_OleLogString) reinterpret_cast<LogStringFunc>(OFEXPORT_OleLogString)(text);
}

void XLS_malloc_error(XlsFilterState*) {
  // The entry catches this, reports "Failed to allocate enough memory" with code 1,
  // closes the dump and returns 1: a filter never ends its host's process.
  throw XlsOutOfMemory{};
}

// The cell is named only when row, column and sheet are all 0 or more; one negative value turns
// the message into a general note. The row is 0-based, so row 4 is shown as 5.
int ErrorMessage(const char* text, const void*, int row, int column, int sheet) {
  std::string message;
  if (row >= 0 && column >= 0 && sheet >= 0) {
    char s[8], c[8];
    getCol(sheet, s);
    getCol(column, c);
    message = format("%s:%s%d ", s, c, row + 1) + format("%s%s ", XLT("Problem: "), text);
  } else {
    message = format("%s:", XLT("NOTE")) + format("%s%s ", "", text);
  }
  FATAL_ERROR(0, message.c_str());
  return -1;
}

void XlsReportStatus(uint32_t position, int second, const char* text) {
  if (OFEXPORT_OleReportStatus)
    reinterpret_cast<ReportStatusFunc>(OFEXPORT_OleReportStatus)(int(position), second, text);
}

// Nonzero means out of range. The upper limits themselves still pass: row 32767, column 702 and
// sheet 256 are accepted.
int XLS_Invalid_Coord(int row, int column, int sheet) {
  return row < 0 || row > 32767 || column < 0 || column > 702 || sheet < 0 || sheet > 256;
}

// A result of 1 tells the caller to drop the cell, and it is returned even when nothing is logged
// any more.
int Error_If_Invalid(int row, int column, int sheet) {
  if (!XLS_Invalid_Coord(row, column, sheet)) return 0;
  ++invalidCoordinates;
  if (invalidCoordinates <= 20) {
    XlsLog(format(XLT("Invalid Coordinate : Sheet:%d; Row: %d; Col: %d (Cell Discarded)"), sheet, row, column)
               .c_str());
    XlsLog(format(XLT("Maximum Values     : Sheet:%d; Row: %d; Col: %d"), 256, 32767, 702).c_str());
  } else if (invalidCoordinates == 21) {
    // The count goes on rising, so this notice appears once, at the 21st bad coordinate; from the
    // 22nd on the log stays silent.
    XlsLog(XLT("More than 20 Invalid Coordinate Errors, subsequent errors suppressed, please check your "
               "spreadsheet..."));
  }
  return 1;
}

// The result is the host's choice: 0 for a problem string, 1 for the last known value, 2 for a
// replaced or unchanged name. Without a callback it is 0; a negative coordinate gives 1 without
// asking the host. The text changes only for 2 with a substitute.
int UnsupportedFunc(char* text, size_t capacity, int column, int row, int sheet, XlsFilterState*) {
  if (column < 0 || row < 0 || sheet < 0) return 1;
  int answer = 0;
  char* substitute = nullptr;
  if (OFEXPORT_OleGetUnknownFormula)
    reinterpret_cast<UnknownFormulaFunc>(OFEXPORT_OleGetUnknownFormula)(text, &answer, &substitute);
  char s[8], c[8];
  getCol(sheet, s);
  getCol(column, c);
  const int r = row + 1;
  // Logging comes before the copy below because the messages quote the original name, which the
  // copy overwrites.
  if (answer == 0)
    XlsLog(format(XLT("%s:%s%d Problem string inserted for formula with unknown function %s"), s, c, r, text)
               .c_str());
  else if (answer == 1)
    XlsLog(format(XLT("%s:%s%d Last known value inserted for formula with unknown function %s"), s, c, r, text)
               .c_str());
  else if (answer == 2 && substitute)
    XlsLog(format(XLT("%s:%s%d '%s' inserted for unknown function %s"), s, c, r, substitute, text).c_str());
  else if (answer == 2)
    XlsLog(format(XLT("%s:%s%d Unknown function '%s' left unchanged in formula."), s, c, r, text).c_str());
  if (answer == 2 && substitute && capacity > 0) {
    // The host's text may be longer than the caller's buffer: it is cut to fit.
    std::strncpy(text, substitute, capacity - 1);
    // strncpy writes no terminator when the substitute fills the space it is given.
    text[capacity - 1] = 0;
  }
  // Ownership of the substitute passes to this function, so the host must allocate it with the
  // malloc family that matches this free.
  std::free(substitute);
  return answer;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. modf gives the fraction the sign of x,
// hence the two branches.
int round_int(double x) {
  double whole;
  const double fraction = std::modf(x, &whole);
  if (x >= 0) return int(fraction >= 0.5 ? whole + 1 : whole);
  return int(fraction <= -0.5 ? whole - 1 : whole);
}

// Widths below 219 give -1. The formula takes over from the fixed 1 without a jump: 438 gives
// 0.9973, rounded to 1, and 1000 gives 3.1891, rounded to 3.
int do_col_width(double width) {
  if (width < 219) return -1;
  if (width < 438) return 1;
  return round_int(width * 0.0039 - 0.7109);
}

int isop(const char* text) { return text && (text[0] == '-' || text[0] == '+'); }

// The first byte bounds the scan and is read as unsigned, so counts above 127 do not turn
// negative. Only the first byte of value 3 found from index 2 on is replaced.
void cntlcToPipe(char* text) {
  const int n = static_cast<unsigned char>(text[0]);
  for (int i = 2; i < n; ++i)
    if (text[i] == 3) {
      text[i] = '|';
      return;
    }
}

// Header bytes 09 08 10 00 give type 0x0809 and length 16. A short read gives -1 with length 0 and
// leaves raw untouched; types from 0x8000 up come back negative.
int ReadRecHeader_5(OleHandle*, uint16_t* length, unsigned char* raw, XlsFilterState* st) {
  unsigned char h[4];
  if (ReadOle_NR(st->stream, 4, h) < 4) {
    *length = 0;
    return -1;
  }
  if (raw) std::memcpy(raw, h, 4);
  const KvByteReader r(h, sizeof h);
  *length = r.le16At(2);
  return int16_t(r.le16At(0));
}

int UnsupportedObject(const char* name, int firstColumn, double firstX, int firstRow, double firstY, int lastColumn,
                      double lastX, int lastRow, double lastY, int sheet, XlsFilterState* st) {
  // Preset to 1, so a host without a callback gets the warning cell.
  int answer = 1;
  if (OFEXPORT_OleGetUnknownObject) reinterpret_cast<UnknownObjectFunc>(OFEXPORT_OleGetUnknownObject)(&answer);
  char s[8], c[8];
  getCol(st->sheet, s);
  getCol(firstColumn, c);
  const int r = firstRow + 1;
  if (answer == 0) {
    std::fprintf(st->out, "Graphic Obj Start: ~%s~\n", name);
    AObj_Plate(st->out, s);
    AObj_Pos(st->out, firstColumn, firstX, firstRow, firstY, lastColumn, lastX, lastRow, lastY, sheet);
    AObj_Attrs(st->out, 0, 0, 1, 0, 0);
    AObj_End(st->out, name);
    FATAL_ERROR(0, format(XLT("Placeholder inserted for %s at %s:%s%d as picture was unable to be decoded."), name,
                          s, c, r)
                       .c_str());
  } else if (answer == 1) {
    // The count restarts when the sheet changes, so warnings stack downwards: with dimensions[3]
    // at 10 the first goes to row 11 and the second to row 12.
    if (warningSheet != st->sheet) warningSheet = st->sheet, warningCount = 0;
    const int row = st->dimensions[3] + ++warningCount;
    std::string line;
    XlsDumpStyle(0, 1, &line, row, 0, nullptr, st);
    char cell[48];
    Cellrepr(st->sheet, 0, 0, 0, row, 0, cell, '!');
    line += cell;
    line += ": " + format(XLT("WARNING: Unknown object, %s, was at %s:%s%d."), name, s, c, r);
    Aprintline(st->out, line.c_str());
    FATAL_ERROR(0, format(XLT("Warning string inserted at end of sheet for %s at %s:%s%d."), name, s, c, r).c_str());
  } else if (answer == 2) {
    FATAL_ERROR(0, format(XLT("Unknown object %s at %s:%s%d ignored."), name, s, c, r).c_str());
  }
  return 0;
}

int xls_5_OBJ(const unsigned char* body, int length, XlsFilterState* st) {
  const KvByteReader r(body, size_t(length));
  // The object's place: its first and last column and row, each with an offset in
  // thousandths of the cell.
  int32_t cells[4];
  double offsets[4];
  for (size_t k = 4; k-- > 0;) {
    // Each place takes four bytes, the cell number and then its offset, from byte 10 to byte 25.
    // The order is first column, first row, last column, last row; an offset of 250 becomes 0.25.
    offsets[k] = r.le16At(12 + 4 * k) / 1000.0;
    cells[k] = r.le16At(10 + 4 * k);
  }
  const int type = r.le16At(4), id = r.le16At(6);
  // A chart's substream follows its OBJ record: its BOF reads it at this place.
  if (type == 5) {
    std::copy(cells, cells + 4, st->chartCells);
    std::copy(offsets, offsets + 4, st->chartOffsets);
    st->chartAnchorPending = true;
    return 0;
  }
  char s[8];
  getCol(st->sheet, s);
  const std::string name = type == 8 ? format(XLT("%s:Unknown Picture %d "), s, id) : format(XLT("%s:Object %d "), s, id);
  UnsupportedObject(name.c_str(), cells[0], offsets[0], cells[1], offsets[1], cells[2], offsets[2], cells[3], offsets[3],
                    st->sheet, st);
  return 0;
}
