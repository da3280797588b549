// The spreadsheet export program sheetexp: its process state, the error file and
// the exit statuses, the per-line error report, the older conversion loop over the
// dump, and the delimited-text and DIF writers it feeds. The spreadsheet starts it
// with "-E<error file> -fd<directory> -a<dump>" and one format option, then reads its
// exit status and error file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "exptext.h"

struct KvSafeWriter;

namespace expo {

// Target format codes, tested by the writers.
enum : int32_t { DEST_NONE = 0, DEST_SYLK = 1, DEST_DIF = 2, DEST_WK1 = 3, DEST_ASCII = 4, DEST_XLS = 5,
                 DEST_XL5 = 9, DEST_WK3 = 128, DEST_REV2 = 129 };
extern int32_t destSS;

// Option state.
extern std::string DumpName, EXname, SYname, ErrorFile;
extern bool Shell, foreign, XLSRev4;
extern int AsciiDelimiter;   // 9 unless -V or -D
extern char AsciiLayout;     // 'G', 'C' or 'R'
extern bool AsciiQuote, AsciiTrim, AsciiPlain;
extern int linecount;

// The number symbols of the document: the built-in ones until a "Symbols" line.
struct NumberSymbolsRec {
  char decimal = '.';
  char thousands = ',';
  int currencyLeading = 1;
  std::string currency = "$";
};
extern NumberSymbolsRec Symbols;
// The attribute bit layout and the font sizes by the size field.
constexpr uint32_t SS_no_attrs = 0, SS_bold_on = 0x1, SS_italic_on = 0x40, SS_underline_on = 0x4,
                   SS_dbl_underline_on = 0x20, SS_under_bits = 0x24, SS_font_bits = 0xF000000,
                   SS_color_bits = 0xF0000000, SS_font_size_bits = 0xF80000;
extern const int SSFontSizes[9];
extern const char* const DefaultTypefaces[3];

// Writes the error file (when one was named: the code, a newline, then the text or
// the code's message when the code is not 0 or a text was given), prints the text
// with -L, and ends the run: with -E through status 0, without it with the text on
// standard error and status 1 for a failure. When the error file cannot be created
// the status is the code. Leaves through SheetsExit. A run that would end with 0
// after per-line reports ends with 27885, the count and the first report.
[[noreturn]] void EXIT_Errno(int code, const char* text);
// The per-line report of a malformed dump line: printed with -L (not for SYLK),
// counted always, so that the error file tells of every line left out. The row and
// the column count from 1, as the cell's name does (0 for a line of no cell).
void Ermsg(const char* text, int line, int row, int column);
void InitSymbols();
// The target opened for writing: a new file beside it (as the safe-save helper
// makes it) that takes the target's place when it is closed whole, so that a run that
// fails, a full disk among its causes, leaves the target as it was and no part of a
// file. A target that cannot be opened so ends the run as TargetFailed does.
FILE* OpenTarget(const char* path);
// The target that the messages name, for a writer that makes its file another way.
void NameTarget(const char* path);
// Ends the run with 28680 and "<target>: <the system's reason>": the target could
// not be opened, written or put in place.
[[noreturn]] void TargetFailed(int err);
// Flushes and closes a finished target, putting it in place; a failed write ends the
// run as TargetFailed does. Any other stream is closed as it is. With an error file
// the finished target waits for it (PendingTarget), so that the two take their
// places together or not at all.
void CloseTarget(FILE*& file);
// The finished target that waits for the error file, or null; taken once.
::KvSafeWriter* PendingTarget();
// Closes a target left unfinished (the run failed): the new file is removed.
void DropTarget(FILE*& file);
// Drops the target, whichever writer had it open.
void DropTarget();

// Resets the whole program state (for a second run in one process).
void ResetExport();
// The export over the options (argv[0] the program name): the exit status.
int SheetExpMain(int argc, char** argv);
// The older conversion loop over the open dump; ends the run through EXIT_Errno.
[[noreturn]] void RunConversionLoop(FILE* dump);

// ---- delimited text ---------------------------------------------------------------
extern FILE* asciiFP;
void ASCIIputval(double number, int style);
void ASCIIputtext(const char* text, int quoted);
// A formula's text result, whose quotes the field keeps.
void ASCIIputquoted(const char* text);
std::string trimwhite(const std::string& text);

// ---- DIF --------------------------------------------------------------------------
void DIFtitle(const char* path);
void DIFputExtent(const RangeRecord& extent);
void DIFdata();
// source, when given, is the dump's text the value was read from, a plain decimal
// (plainDecimal).
void DIFputval(double value, const RangeRecord& cell, int style, int prot, int align, const char* source = nullptr);
// Whether DIFputval writes the plain decimal source (given with a value of that
// style) as it is, without its value.
bool DIFkeepsText(const char* source, int style);
// DIFputval of such a source: the text stored as the cell's value.
void DIFputform(const char* source, const RangeRecord& cell, int style, int prot, int align);
void DIFputtext(const char* text, const RangeRecord& cell, int prot, int style, int align);
void DIFdump();
// Drops an unfinished DIF file.
void DIFclose();
// The grid's bytes written and read (for the bench).
long long DIFGridBytesWritten();
long long DIFGridBytesRead();

}  // namespace expo
