// The SQL gateway frame: the request table that a gateway program serves to the
// suite's macros and to the SQL polling feed, with statement slots and their cursor
// properties, SQL assembly, batches, the polling request watchQuery, the request
// trace and the interactive test mode. It knows no particular database: every
// database operation goes through the KvSQL_ layer below, which each gateway program
// links in (gatemysql: the MySQL layer).
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kvvalue.h"

// Error codes of the gateway.
enum : int {
  KVSQL_ERR_NO_SLOT = 4178,
  KVSQL_ERR_STATEMENT = 4181,
  KVSQL_ERR_DATABASE = 4183,
  KVSQL_ERR_DIRECT_BUSY = 4187,
  KVSQL_ERR_TRACE = 4188,
  KVSQL_ERR_REFUSED = 4189,
  KVSQL_ERR_INTERRUPTED = 4190,
  KVSQL_ERR_WATCH_ARGS = 4193,
};

// Column type codes of result headers.
enum : int { KVSQL_COL_TEXT = 1, KVSQL_COL_NUMBER = 2, KVSQL_COL_BINARY = 3, KVSQL_COL_DATE = 4 };

// Transaction code of a roll-back.
constexpr int KELSQL_ROLLBACK_ = 2;

// The one connection description of the process.
struct KvSQLConnection {
  int32_t maxCursors = 0;
  int32_t interruptSignal = 0;
  int32_t namedHostVariables = 0;
  std::string SQLIdentifierQuoteCharacter;  // up to 8 bytes
  std::string SQLDatetimeFormat;            // up to 128 bytes
  int32_t hasTransactions = 0;
  std::string defaultDatabase;  // up to 128 bytes
};

// The cursor properties of one statement slot (or the defaults record).
struct KvSQLCursorProps {
  int32_t fetchSize;
  int32_t trimStrings;  // 0 both ends, 1 leading blanks, 2 trailing blanks, else none
  int32_t transposeData;
  int32_t numsAsNums;
  int32_t binarySizeLimit;
  int32_t timeout;
  int32_t maxRows;  // row limit of Execute and of direct execution
  int32_t datesAsDates;
};

// A value owned for the length of a scope.
struct KvSQLHeld {
  KelData d;
  explicit KvSQLHeld(KelData value = KV_NULL) : d(value) {}
  ~KvSQLHeld() { KvFreeData(d); }
  KvSQLHeld(const KvSQLHeld&) = delete;
  KvSQLHeld& operator=(const KvSQLHeld&) = delete;
  KelData release() {
    KelData v = d;
    d = KV_NULL;
    return v;
  }
};

// ---- the frame --------------------------------------------------------------------

// The gateway's dispatcher (installed as the SDK's KvDispatch by the program's main).
KelData KvSQLGateDispatch(int code, KelData data, int* quit);

// The properties record of a slot; -1 and maxCursors both mean the defaults record,
// other ids are range-checked (error 4181).
KvSQLCursorProps* KvSQL_GetFetchProperties(int32_t stmtId);
// Releases the slot and raises the error.
[[noreturn]] void KvSQL_StatementError(int32_t stmtId, int code, const char* text, const char* object);
// Trace writes; nothing while logging is off. A failed write raises error 4188.
void KvSQL_Log(const char* text);
void KvSQL_LogDatum(KelData value);
// Trims blanks and tabs in place: mode 0 both ends, 1 the start, 2 the end, other
// modes nothing.
void KvSQL_TrimString(char* text, int mode);
// The same over a counted text, without changing it: the trimmed part.
const char* KvSQL_TrimSpan(const char* text, size_t* length, int mode);

extern int KvSQL_Logging;
// The interrupt signal received during the current request, 0 when none.
extern volatile sig_atomic_t KvSQL_Signal_Received;

// ---- the database layer (defined by each gateway program) ---------------------------

// Fills maxCursors, SQLIdentifierQuoteCharacter, hasTransactions, defaultDatabase.
void KvSQL_Connect(const char* user, const char* password, const char* connectionString,
                   KvSQLConnection* description);
void KvSQL_Disconnect();
void KvSQL_Prepare(int32_t stmtId, const std::string& text);
void KvSQL_Unprepare(int32_t stmtId);
void KvSQL_OpenCursor(int32_t stmtId, KelData bindValues);
// Rows, or [headers, rows] when getHeaders is non-zero.
KelData KvSQL_FetchCursor(int32_t stmtId, int32_t count, int getHeaders);
void KvSQL_CloseCursor();
// The affected-row count for a statement without columns, else as KvSQL_FetchCursor.
KelData KvSQL_Execute(int32_t stmtId, KelData bindValues, int getHeaders);
void KvSQL_Transaction(int code);
void KvSQL_Interrupt();
KelData KvSQL_Procedure();
KelData KvSQL_Databases();
KelData KvSQL_Datatypes();
KelData KvSQL_ConnectionStrings();
KelData KvSQL_Owners();
KelData KvSQL_Tables(const char* database, const char* owner);
KelData KvSQL_Columns(const char* table);
KelData KvSQL_KeyColumns(const char* table);
// Requests the frame does not know.
KelData KvSQL_Dispatch(int code, KelData data, int* quit);
