// The spreadsheet import program sheetimp: its process state, the fatal exit, the
// warning reports and the messages to the asking spreadsheet. It runs stand-alone
// (first argument "-z", reports on standard error and the exit status) or as a
// service program started through the service daemon, talking back to the
// spreadsheet over a client connection (progress, warnings put as questions, the
// final status).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "kvvalue.h"

namespace imp {

extern int SheetImpStandAlone;
extern int SSBackGroundMode;
extern int SheetImpChannel;
// The user's standing answer to warnings: 0 none, 2 keep formulas and stop asking,
// 3 values only and stop asking.
extern int FormulaFlag;
extern KelData ErrorP;
extern int QuietMode;
extern int KvSyncWrite;
extern std::string ErrorFile, ChartFile, Pellumname, WholeDocNamedRange;
// While a cell's formula is translated, warnings are parked here instead.
extern bool er_pend;
extern char erstr[200];

// The cell being written: column from 0, row from 1.
struct CurCell {
  int col = 0, row = 1;
};
extern CurCell curcell;
// Row and column counts of the SYLK "B" record.
extern int LastRow, LastCol;
// The current non-empty line of the SYLK or DIF input.
extern int linecount;

// Ends the import: reports the message (the message file's text of the code when
// text is null) and leaves through SheetsExit; code 0 is the normal end.
[[noreturn]] void EXIT(int code, const char* text);
// The code's message with the file and the system's reason after it.
std::string MessageOfFile(int code, const std::string& file, int err);
// Ends the import for an input that does not open: the code's message of the file
// (its "%s"), with the system's reason (errno) after it.
[[noreturn]] void CannotOpenInput(int code, const char* file);
// A graph or side file the readers write while the input is read: begun beside it
// through the safe replacement, it takes its place with the dump and is left as it
// was when no dump is put in place. One that cannot be made ends the import with
// code, its name and the system's reason.
FILE* ImpBeginSideFile(const std::string& name, int code);
// Puts the side files in place (keep) or drops them; a side file that cannot take
// its place ends the import with 28678, its name and the reason.
void ImpEndSideFiles(bool keep);
int SendMsgToKv(int type, const char* text, int choice);
// The warning report of all readers (a question in service mode); the answer.
int Ermsg_1(const char* text, int ignored, int row, int column, int sheet, int choice);
// The report written into the dump itself.
void Ermsg(const char* text, int ignored, int row, int column, int sheet);
int UnsupportedFunc(const char* function, int column, int row, int sheet, int choice);
int UnknownFunc(int column, int row, int sheet, int choice);
// The record-header read of the binary readers, with a progress report in front.
int ReadRecHeader_FileStat(FILE* file, int* length, unsigned char* copy);
// A message text used as a format with one integer or text.
std::string MessageWith(int code, int value);
std::string MessageWith(int code, const char* value);

// The import proper, over its options; ends through EXIT.
void ssmain(int argc, char** argv);
// The service request: the answer, as KvClientRun gives it.
int KvClientRun(int connection, KelData request);
// One stand-alone import over the options (argv[0] the program name): 0, or the
// code the import ended with.
int RunStandAlone(int argc, char** argv);
// The program's entry (main).
int SheetImpMain(int argc, char** argv);

}  // namespace imp
