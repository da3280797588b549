/*
 * Builds a complete spreadsheet dump in memory from a macro value and then puts it at the target
 * path in a single replace. The value can come straight from a caller, from a data file or from a
 * macro's return, and these routes meet in KelDataToSSFile. The dump goes out in a fixed order:
 * header, colour map, settings, extent, cells, end marker. A shared flag remembers a failed write,
 * so the steps in between need no checks of their own.
 */
#include "keldatass.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "afileinfo.h"
#include "dumpline.h"
#include "kelbdata.h"
#include "kvsafefile.h"
#include "ofruntime.h"
#include "refstr.h"
#include "sshost.h"
#include "xlt.h"

namespace {

constexpr int kWriteFailed = 10252;
constexpr int kNormalizedLine = 1201;

// The colour map of a new document: name, then the dump's six colour numbers.
const char* const kColours[][2] = {
    {"White", "0 0 0 0 0 0 "},           {"Black", "0 0 0 0 255 0 "},
    {"Grey 95", "0 0 0 0 13 0 "},        {"Grey 87", "0 0 0 0 33 0 "},
    {"Grey 75", "0 0 0 0 64 0 "},        {"Grey 50", "0 0 0 0 128 0 "},
    {"Red", "0 0 255 255 0 0 "},         {"Red 95", "0 13 255 255 0 0 "},
    {"Red 87", "0 33 255 255 0 0 "},     {"Red 75", "0 64 255 255 0 0 "},
    {"Red 50", "0 128 255 255 0 0 "},    {"Green", "0 255 0 255 0 0 "},
    {"Green 95", "0 255 13 255 0 0 "},   {"Green 87", "0 255 33 255 0 0 "},
    {"Green 75", "0 255 64 255 0 0 "},   {"Green 50", "0 255 128 255 0 0 "},
    {"Blue", "0 255 255 0 0 0 "},        {"Blue 95", "0 255 255 13 0 0 "},
    {"Blue 87", "0 255 255 33 0 0 "},    {"Blue 75", "0 255 255 64 0 0 "},
    {"Blue 50", "0 255 255 128 0 0 "},   {"Yellow", "0 0 0 255 0 0 "},
    {"Yellow 95", "0 0 0 255 13 0 "},    {"Yellow 87", "0 0 0 255 33 0 "},
    {"Yellow 75", "0 0 0 255 64 0 "},    {"Yellow 50", "0 0 0 255 128 0 "},
    {"Magenta", "0 0 255 0 0 0 "},       {"Magenta 95", "0 0 255 0 13 0 "},
    {"Magenta 87", "0 0 255 0 33 0 "},   {"Magenta 75", "0 0 255 0 64 0 "},
    {"Magenta 50", "0 0 255 0 128 0 "},  {"Cyan", "0 255 0 0 0 0 "},
    {"Cyan 95", "0 255 0 0 13 0 "},      {"Cyan 87", "0 255 0 0 33 0 "},
    {"Cyan 75", "0 255 0 0 64 0 "},      {"Cyan 50", "0 255 0 0 128 0 "},
    {"Tan", "0 0 57 131 0 0 "},          {"Clay", "0 0 74 74 57 0 "},
    {"Brown", "0 30 100 220 30 0 "},     {"Dark Brown", "0 60 135 190 65 0 "},
    {"Olive", "0 90 65 190 65 0 "},      {"Light Orange", "0 0 33 255 0 0 "},
    {"Orange", "0 0 90 255 0 0 "},       {"Dark Orange", "0 0 132 255 0 0 "},
    {"Light Purple", "0 31 153 0 0 0 "}, {"Purple", "0 80 208 0 15 0 "},
    {"Dark Purple", "0 25 126 0 44 0 "},
};

// The settings after the colour map: one typeface, automatic calculation, the
// window, one view over the whole sheet and the print settings.
const char* const kFixedLines[] = {
    "TYPEFACE TABLE", "Helvetica", "END TYPEFACE TABLE", "Calculation Automatic", "Calculation Style N",
    "Default Label Style '", "Default Number Style Gf", "Symbols -$- - - 1 0 46 44 1 14 14 1 1 2 ",
    "Window Width: 9630", "Window Height: 4800", "Window X Pos: 0", "Window Y Pos: 0", "Top Left: A1",
    "Open Cell: A1", "Graphing Preference: 1", "View, Name: ~Current~", "Default Column Width 10",
    "Rows Visible: 1-9999", "Columns Visible: A-ZZ", "End View, Name: ~Current~", "Show PageBreaks: 0",
    "No Grid Adrress: 0", "Landscape: 0", "Print Headers: 0", "Horz Center Align: 0", "Vert Center Align: 0",
    "Double Sided: 0", "PrintToFit:0  Wide:0  Tall:0", "Headers And Footers", "Headers And Footers End",
};

// The file being made: its header record and the bytes written so far.
struct DataFile {
  SSX* ctx;
  // Both line() and fixed() pass this record on, so WriteBoilerPlate fills it before the first of
  // them runs.
  AFileInfo info{};
  SSWriteBuf buf;
  // Once false it stays false: later writes are skipped, and KelDataToSSFile tests it before
  // touching the target path.
  bool ok = true;
  // Runs on every return from KelDataToSSFile, so buf.data stays valid until the replace call has
  // finished with it.
  ~DataFile() { ssFreeWriteBuf(ctx, &buf); }

  // A line folded at the line length, in the file's 7-bit form.
  void line(const std::string& text) {
    // The text must bring its own newline; fixed() adds one instead.
    if (ok && ss_fdump(ctx, &buf, SS_DUMP_LINE_LENGTH, &info, text.c_str()) != 0) ok = false;
  }
  // A line in the file's 7-bit form, never folded.
  void fixed(const char* text) {
    char out[kNormalizedLine + 1];
    const int n = FileNormalizeOut(text, out, kNormalizedLine, &info.encoding, 0);
    // A negative length means the conversion failed, and it is tested before the cast to size_t
    // would turn it into a huge count.
    if (ok && (n < 0 || !ssWriteToBuf(ctx, &buf, out, size_t(n)) || !ssWriteToBuf(ctx, &buf, "\n", 1))) ok = false;
  }
};

void WriteBoilerPlate(DataFile& f) {
  AGetDefaultFileInfo(&f.info);
  f.info.docType = A_DOC_SPREADSHEETS;
  char header[A_HEADER_LINE_SIZE];
  AFileHeaderFromInfo(&f.info, header);
  // The header goes into the buffer directly, not through line(), so it is neither folded nor
  // converted.
  if (f.ok && (!ssWriteToBuf(f.ctx, &f.buf, header, std::strlen(header)) || !ssWriteToBuf(f.ctx, &f.buf, "\n", 1)))
    f.ok = false;
  f.line("Num ExtLinks: 0\n");
  f.line("Spreadsheet Dump Rev 3.11 Line Length 80\n");
  f.line("COLORMAP\n");
  for (const auto& c : kColours) {
    char out[kNormalizedLine + 1];
    // Only the name goes through XLT. With the name unchanged, the entry for red reads "Red 0 0
    // 255 255 0 0 ".
    const std::string text = std::string(XLT(c[0])) + " " + c[1];
    FileNormalizeOut(text.c_str(), out, kNormalizedLine, &f.info.encoding, 0);
    f.line(std::string(out) + "\n");
  }
  f.line("END COLORMAP\n");
  for (const char* text : kFixedLines) f.fixed(text);
}

// Shifts an errno value into this module's own range: ENOMEM, 12 on Linux, comes back as 10264.
// Zero stays free to mean success.
int failure(int error) { return kWriteFailed + error; }

}  // namespace

// Borrows datum and never frees it; the callers here free it after the call. An array is read as
// rows, anything else as a single cell.
int KelDataToSSFile(SSX* ctx, KelData datum, const char* path) {
  DataFile f{ctx, {}, {}};
  if (!ssAllocWriteBuf(ctx, &f.buf)) return failure(ENOMEM);
  WriteBoilerPlate(f);
  // The extent: a row per element (one for a single value), the last column of the
  // longest row.
  const bool rows = KvIsArray(datum);
  const int n = rows ? KvArraySize(datum) : 1;
  // Starting at 0 keeps column 0 in the extent even when no element is itself an array. Rows of
  // three and one values give n = 2 and lastCol = 2, so the corner is row 1, column 2, counted
  // from 0.
  int lastCol = 0;
  for (int r = 0; rows && r < n; ++r) {
    KelData row = KvArrayElement(datum, r);
    if (KvIsArray(row) && KvArraySize(row) - 1 > lastCol) lastCol = KvArraySize(row) - 1;
  }
  char ref[64], range[160];
  const Coord corner{n - 1, int16_t(lastCol), 0};
  getstrcord(ctx, ref, &corner);
  f.line(std::string("Bottom Right Corner ") + ref + "\n");
  const Rng all{0, n - 1, 0, 0, int16_t(lastCol), 0};
  getrngstr(ctx, range, &all);
  f.line(std::string("Named Range, Name: .data_range. Coordinate: ") + range + "\n");
  // A value that is neither number nor string writes no line, so its position stays empty although
  // it still counted towards the extent. The string abc gives "('||) ", the cell reference, then
  // ": abc". It reuses ref, whose corner text has already been written by now.
  auto cell = [&](KelData v, int row, int col) {
    const bool number = KvIsNumber(v);
    if (!number && !KvIsString(v)) return;
    const Coord at{row, int16_t(col), 0};
    getstrcord(ctx, ref, &at);
    f.line(std::string(number ? "(DN||) " : "('||) ") + ref + ": " + KvStrPtrFromDataPtr(v) + "\n");
  };
  if (!rows) cell(datum, 0, 0);
  for (int r = 0; rows && r < n; ++r) {
    KelData row = KvArrayElement(datum, r);
    // An element that is not an array is a row of one cell, placed in the first column.
    if (!KvIsArray(row)) {
      cell(row, r, 0);
      continue;
    }
    for (int c = 0; c < KvArraySize(row); ++c) cell(KvArrayElement(row, c), r, c);
  }
  f.line("*END SPREADSHEETS\n");
  // Any failure while filling the buffer ends here, reported as ENOMEM whatever its cause, and an
  // existing file at path is left alone.
  if (!f.ok) return failure(ENOMEM);
  // Written in one go once complete, in the old file's place only once whole: a
  // failed write leaves an older file as it was, and makes none.
  const KvReplaceResult r = KvSafeReplaceFileBytes(path, KvTargetMode(path), f.buf.data, size_t(f.buf.length));
  // A failed stage that carries no errno is reported as EIO, so the result still holds an error
  // number on top of the base.
  return r.stage == KV_REPLACE_OK ? 0 : failure(r.err ? r.err : EIO);
}

int KelDataToSS(SSX* ctx, const char* dataPath, const char* path) {
  // The reader takes its arguments as an array, with the path in element 0.
  KelData args = KvAddStrToArray(KvMakeArray(1), 0, dataPath);
  KelData datum = KelbReadDataFile(args);
  // The arguments go before datum is used, so datum must not depend on them.
  KvFreeData(args);
  const int result = KelDataToSSFile(ctx, datum, path);
  KvFreeData(datum);
  return result;
}

int KelCallToSS(SSX* ctx, const char* macro, const char* path, const char* argument) {
  KelData arg = KvMakeStrData(-1, argument ? argument : "");
  uintptr_t returned = 0;
  int result = KelCallByName(macro, &returned, 1, uintptr_t(arg));
  KvFreeData(arg);
  // A failed macro call returns its own code, without the 10252 base, and path is not touched.
  if (result == 0) result = KelDataToSSFile(ctx, KelData(returned), path);
  // Reached on success and failure alike, and only after the file is written, because the dump
  // reads from this value.
  KvFreeData(KelData(returned));
  return result;
}

// Swaps the two marks in place, so the length never changes: "1,234.5" becomes "1.234,5". The swap
// works the same in both directions, so a second call restores the text. When setting 5151 is 0
// the text is left as it is.
void ConvertEuropeanStrToUSStr(SSX*, char* text) {
  if (!text || UPnumVal(5151) == 0) return;
  for (char* p = text; *p; ++p) {
    if (*p == '.') *p = ',';
    else if (*p == ',') *p = '.';
  }
}
