// Host services that the spreadsheet module calls and that the filter run-time
// layer does not carry: fixed-size record pools, block copy, the local time text,
// profile settings by code, the number and date readers with their symbol record,
// the floating-point trap mode, signal installation and native document types.
#pragma once

#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "kvhostsvc.h"
#include "kvregistry.h"
#include "kvtasks.h"  // THIMpid
#include "ofutil.h"  // KvGetTimeStr: the local time, ctime's text

// ---- pools of fixed-size records ------------------------------------------------
// Records come from blocks of perBlock records; a freed record is reused by the next
// allocation; destroying the pool frees every block at once.
void* KvPoolCreate(int heap, int perBlock, size_t size);
void* KvPoolAllocate(void* pool);
void KvPoolFree(void* pool, void* record);
void KvPoolDestroy(void* pool);

// A new task block holding a copy of size bytes of the block.
void* TaskCopy(int task, const void* block, size_t size);

// ---- messages and profile --------------------------------------------------------
// The host's error dialog for a numbered message and up to two texts (null for none);
// the stand-alone host writes them on one line to standard error.
void KvErrorMessage(int window, int code, const char* first, const char* second);
// The text of a numbered setting; empty when unset. Settings are kept in the
// stand-alone profile under their number as key (for example "5300: 8.5").
const char* GetProfileByCode(int code);
// 1 when the user's language is English. -1 until the module has tested it, which
// counts as English.
extern int SSLangIsEnglish;

// ---- number and date readers -------------------------------------------------------
// The host's symbol record (84 bytes, see NumberSymbols in the spreadsheet engine),
// reloaded from the host's settings by UTgetsym.
unsigned char* UTgetsym();
// The record ParseNum reads its decimal, grouping and currency characters from; null
// means the host's own record.
extern unsigned char* special_symbols_ptr;

// Number styles ParseNum reports.
enum : int {
  NUM_STYLE_GENERAL = 2,
  NUM_STYLE_FIXED = 3,
  NUM_STYLE_SCIENTIFIC = 4,
  NUM_STYLE_CURRENCY = 5,
  NUM_STYLE_COMMA = 6,
  NUM_STYLE_PERCENT = 7,
};
// Reads a whole text as a number: blanks around it, a sign or parentheses for a
// negative, the currency symbol before or after the digits, digit grouping in threes,
// the decimal character, an exponent, a trailing percent sign. Returns 1 with the
// value, its style and its number of decimals. Returns 0 for anything else: the style
// is then NUM_STYLE_SCIENTIFIC when the text began as a number and went wrong (a
// malformed number), else NUM_STYLE_GENERAL. Reads at most up to the text's NUL.
int ParseNum(int16_t flags, const char* text, int* style, int* precision, double* value);

// Reads a date, optionally followed by a time, into a broken-down time (tm_year counts
// from 1900 as in the C library, tm_mon counts from 1) and a date style 1..16 (see the .cpp's table).
// Returns 1, or 0 when the text is no date; the outputs are then untouched.
int kvParseDate(const char* text, int mode, struct tm* out, int* style);

// ---- floating point and signals --------------------------------------------------
// Which operation owns a floating-point trap: 0 formula evaluation, 1 formula
// compilation, 2 the power routine (pow_env).
extern int FPExceptionType;
extern jmp_buf pow_env;
// The spreadsheet context the host keeps for a task (null when none).
void KvSetTaskSSXData(int task, void* data);
void* KvGetTaskSSXData(int task);
// The module's form: the uid of the task's main context and the module's two
// callbacks; when the task ends the host calls freeByPid with the task's number.
// A uid of 0 detaches the task. KvGetTaskSSXUid answers 0 for a task without one.
using KvSSXFreeByPid = void (*)(int task);
using KvSSXPidOf = int (*)(int uid);
void KvSetTaskSSXData(int task, int32_t uid, KvSSXFreeByPid freeByPid, KvSSXPidOf pidOf);
int32_t KvGetTaskSSXUid(int task);
void THIMsignal(int sig, void (*handler)(int));

// Whether a document type code is one of the suite's own formats.
int KvDocTypeIsNative(int type);

// ---- built-in calls ----------------------------------------------------------------
// How many built-in calls a task has open, and whether it is inside one: a macro that
// arrives for the task meanwhile waits or is refused.
int KvSSFuncCallCounter(int pid);
void KvSSSetFuncCallCounter(int pid, int count);
void KvSSSetTaskCallingBltinFunc(int pid, int calling);
int KvSSTaskCallingBltinFunc(int pid);

// The interpreter's calls by name are the registry's (kvregistry.h).

