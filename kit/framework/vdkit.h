// The program skeleton shared by every conversion-kit program: process-wide run
// state, the error code and its texts, the message file through which a program
// hands a report to the driver, and the run itself (arguments, response file,
// signals, error lock). A program supplies only InitTran and ReadInput.
#pragma once

#include <string>

#include <cstddef>

// Limits of the argument store and of the report texts.
inline constexpr int kVdMaxArgs = 20;          // entries of ArgV, program name included
inline constexpr size_t kVdArgMax = 1023;      // characters of one response-file argument
inline constexpr size_t kVdPathMax = 1024;     // every path buffer of the kit
inline constexpr size_t kVdMsgTextMax = 1124;  // report text written to the message file
inline constexpr size_t kVdMsgReadMax = 1122;  // report text read back from it

inline constexpr const char* kVdVersion = "3.5.09.01.99";
inline constexpr const char* kVdMsgFileName = "vdErrMsg.333";
inline constexpr const char* kVdErrLockFile = "Verdane.Error";

// Error codes (also the exit statuses). 10 and 12 are not assigned.
enum VdError : int {
  VD_OK = 0,
  VD_ERR_ARGS = 1,
  VD_ERR_OPEN_SRC = 2,
  VD_ERR_OPEN_DST = 3,
  VD_ERR_READ = 4,
  VD_ERR_WRITE = 5,
  VD_ERR_CLOSE_SRC = 6,
  VD_ERR_CLOSE_DST = 7,
  VD_ERR_TYPE = 8,
  VD_ERR_OVERFLOW = 9,   // also the status after a fatal signal
  VD_ERR_LOCKED = 11,
  VD_ERR_TEMP_GONE = 13,
  VD_ERR_EXEC = 14,
  VD_ERR_FORK = 15,
  VD_ERR_CORE = 16,
  VD_ERR_STOPPED = 17,
  VD_ERR_SIGNAL = 18,    // also the status after a termination signal
  VD_ERR_WAIT = 19,
  VD_ERR_RENAME = 20,
  VD_ERR_FONTTABLE = 21,
  VD_ERR_MEMORY = 22,
  VD_ERR_OVERWRITE = 23,
  VD_ERR_MSGFILE = 24,   // the text is in the message file
  VD_ERR_USE_WW6 = 28,   // an input module asks the driver for the fromww6 reader
};

// Text of an error code of the table (without the trailing "."), or null for a
// code outside it. Code 14 reads "...program not on path" here; the driver words
// it its own way.
const char* VdErrText(int code);

// Process-wide state of a kit program.
extern char* ArgV[kVdMaxArgs];   // entry 0 is the program name
extern int ArgC;
extern const char* InFileName;   // null: standard input
extern const char* OutFileName;  // null: standard output
extern int Display;              // trace level, 1 unless the command line gives one
extern int ErrLock;              // 1: report into "Verdane.Error" instead of stderr
extern int ErrType;              // first error of the run; the exit status
extern char TransType;           // 'I' input module, 'O' output module, 'C' filter
extern int Progname;             // program number written into / read from the stream head
extern int OutProg;              // an output module's own program number, 0 unless set
extern char VdTempDir[kVdPathMax];  // directory for temporary files ("" = system default)
extern char vdPath[kVdPathMax];     // directory of the program as started, with its "/"
extern char vdErrMsg[kVdMsgTextMax + 1];  // a buffer in which modules format a report
inline constexpr char PathSep = '/';

// Hooks each program supplies. InitTran runs once after the arguments are stored,
// before they are interpreted (it sets TransType and the default names).
// ReadInput is the conversion body; it records failures in ErrType and returns it.
void InitTran();
int ReadInput();

// The skeleton's main: runs the program with the given hooks and returns the exit
// status. The kit_framework_main library holds a main() that calls it with
// InitTran and ReadInput.
int VdMain(int argc, char** argv, void (*initTran)(), int (*readInput)());

// Opens source and target, runs ReadInput and closes both.
int tmain();

// Records code (reduced to 8 bits) as ErrType unless an error is already recorded;
// returns the recorded code.
int ReportError(int code);
// Records VD_ERR_READ for a call on the source that failed with errno (not a source
// that ends before its format does): the run's report names the source and the reason.
int ReportSourceReadFailure();
// Names the file (a side file, a working file) the next reported error is about,
// with the errno of its failed call: the run's report names it and the reason, where
// it would name the target. VdFileOfErrorText gives the message file's lines of it.
void VdNoteFileOfError(const char* file, int err);
std::string VdFileOfErrorText(const char* what);

// Writes a report into "vdErrMsg.333" in the directory of path (see the message
// file layout). A null text only turns a pending code-0 report into error 24;
// it is called once at the end of every run.
void CreateErrMsgFile(unsigned long code, const char* text, const char* path);

// Reports a source that ends before its format says it does (a cut file), where
// names the place ("inside an open statement"): the part read is still written,
// the run fails (error 24 at its end) and the message says both; a reader that
// could keep no text of the part before the cut says so (kept false).
void ReportCutSource(const char* where, bool kept = true);

// Reports the end of a group (what: "note", "header or footer", "table cell")
// that the stream never opened, a damaged record before it having taken the
// opening: the end is read over and the text after it written, and the run
// names it with its offset (error 24 at its end). Called with the end record
// just read.
void ReportStrayGroupEnd(const char* what);

// Reports content left out (text says what) in the message file beside path
// (when null: an input module's source, another module's target): the conversion
// goes on and the run ends with error 24.
// A note already made in the run is not repeated; different notes are all kept,
// so a later kind of loss never hides an earlier one.
void ReportLoss(const char* text, const char* path = nullptr);
// The note of a writer whose format has no header or footer for the first page
// alone: the first-page one (stream kind 7 or 8) was written as one of every page.
void ReportFirstPageHofOfEveryPage(int kind);
// A first-page header or footer (kind 7 or 8) for which the format has no free
// place beside the document's other headers (footers): left out with a note,
// never written in another one's place.
void ReportFirstPageHofLeftOut(int kind);
// The note of a writer that finds no picture file where the stream names one:
// the picture's place is written without it.
void ReportMissingPicture(const char* path);

// Reads the message file of the directory of path into text (at least
// kVdMsgReadMax + 3 bytes), deletes it and returns its code (0 when missing).
unsigned long GetErrMsgFileData(char* text, const char* path);

// Frees the response-file arguments; every exit path calls it.
void CleanCmdLine();

// Installs the termination, interrupt and (at display levels 0 and 1) fatal-signal
// handlers.
void SetUpError();
[[noreturn]] void ExitNow(int status);

// Resets the whole skeleton state to its start values (used between runs of
// the skeleton in one process, e.g. by tests).
void VdResetState();
