// Fuzz target of the SQL gateway frame: the bytes are decoded as a message body and,
// when they give an array of requests [code, data], each request is dispatched in
// turn as a client's would be, over a database layer that answers from memory. Every
// request must give a reply or an SDK error, never more. Requests that wait or
// touch the process (the test mode, logging to files, watchQuery, hold) are left
// out, also inside batches.
#include <cstddef>
#include <cstdint>

#include "kvvalue.h"
#include "sqlgate.h"

namespace {

bool connected = false;

KelData SomeRows(int count, int getHeaders) {
  KelData rows = KvMakeArray(0);
  for (int i = 0; i < count && i < 3; ++i) {
    KelData row = KvAddIntToArray(KvMakeArray(0), 0, i);
    rows = KvAddArrayToArray(rows, i, KvAddStrToArray(row, 1, "  text  "));
  }
  if (!getHeaders) return rows;
  KelData headers = KvAddArrayToArray(KvMakeArray(0), 0, KvAddStrToArray(KvMakeArray(0), 0, "n"));
  KelData reply = KvAddArrayToArray(KvMakeArray(0), 0, headers);
  return KvAddArrayToArray(reply, 1, rows);
}

// The code is read as the frame reads it (texts as numbers too); a code that does
// not read is refused by the frame before it runs anything.
bool Allowed(KelData request, int depth) {
  if (!KvIsArray(request) || depth > 50) return true;
  int c = 0;
  try {
    KvErrorCatcher catcher;
    c = KvIntFromArray(request, 0);
  } catch (const KvException&) {
    return true;
  }
  if (c == -11 || c == 3 || c == 22 || c == 24) return false;
  if (c == 19) {
    KelData items = KvArrayElement(request, 1);
    if (KvIsArray(items))
      for (int i = 0; i < KvArraySize(items); ++i)
        if (!Allowed(KvArrayElement(items, i), depth + 1)) return false;
  }
  return true;
}

}  // namespace

void KvSQL_Connect(const char*, const char*, const char*, KvSQLConnection* description) {
  if (connected) KvError(KVSQL_ERR_REFUSED, "already connected", "fuzz");
  connected = true;
  description->maxCursors = 10;
  description->hasTransactions = 0;
  description->SQLIdentifierQuoteCharacter.clear();
  description->defaultDatabase = "db";
}
void KvSQL_Disconnect() { connected = false; }
void KvSQL_Prepare(int32_t, const std::string&) {}
void KvSQL_Unprepare(int32_t) {}
void KvSQL_OpenCursor(int32_t stmtId, KelData bindValues) {
  if (KvIsArray(bindValues) && KvArraySize(bindValues) != 0)
    KvSQL_StatementError(stmtId, KVSQL_ERR_REFUSED, "bind values", "fuzz");
}
KelData KvSQL_FetchCursor(int32_t, int32_t count, int getHeaders) { return SomeRows(count, getHeaders); }
void KvSQL_CloseCursor() {}
KelData KvSQL_Execute(int32_t stmtId, KelData bindValues, int getHeaders) {
  KvSQL_OpenCursor(stmtId, bindValues);
  return SomeRows(KvSQL_GetFetchProperties(stmtId)->maxRows, getHeaders);
}
void KvSQL_Transaction(int) { KvError(KVSQL_ERR_REFUSED, "Transactions not implemented", "fuzz"); }
void KvSQL_Interrupt() {}
KelData KvSQL_Procedure() { return KV_NULL; }
KelData KvSQL_Databases() { return KvAddStrToArray(KvMakeArray(0), 0, "db"); }
KelData KvSQL_Datatypes() { return KvAddStrToArray(KvMakeArray(0), 0, "int"); }
KelData KvSQL_ConnectionStrings() { return KV_NULL; }
KelData KvSQL_Owners() { return KV_NULL; }
KelData KvSQL_Tables(const char* database, const char* owner) {
  return KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, database), 1, owner);
}
KelData KvSQL_Columns(const char* table) { return KvAddStrToArray(KvMakeArray(0), 0, table); }
KelData KvSQL_KeyColumns(const char* table) { return KvSQL_Columns(table); }
KelData KvSQL_Dispatch(int code, KelData, int*) {
  if (code < 1) return KV_NULL;
  KvError(KVSQL_ERR_REFUSED, "Function code not supported", "fuzz");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KelData requests;
  if (KvRPCReadChecked(data, size, &requests) != 0) return 0;
  if (KvIsArray(requests)) {
    for (int i = 0; i < KvArraySize(requests); ++i) {
      KelData request = KvArrayElement(requests, i);
      if (!KvIsArray(request) || !Allowed(request, 0)) continue;
      KvErrorCatcher catcher;
      try {
        int quit = 0;
        const int code = KvIntFromArray(request, 0);
        KvFreeData(KvSQLGateDispatch(code, KvArrayElement(request, 1), &quit));
      } catch (const KvException&) {
      }
      KvFreeTempData();
    }
  }
  KvFreeData(requests);
  return 0;
}
