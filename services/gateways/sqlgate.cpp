// The SQL gateway frame: request dispatch, the connection description, statement
// slots and cursor properties, SQL assembly, batches, watchQuery, the request trace
// and the test mode. Database work is handed to the KvSQL_ layer of the program.
// Every failure is an SDK error (KvError), which ends the request with an error
// reply; state that a request changed before it failed is put back where a later
// request depends on it (slots, the connection description, the batch flag).
#include "sqlgate.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "kvclient.h"
#include "kvdump.h"
#include "kvsvcmain.h"
#include "tracefile.h"
#include "xlt.h"

// Trace output needs both this flag and an open logFile. OpenLog, CloseLog and TestMode set the
// two together, and KvSQL_Log and KvSQL_LogDatum return at once when either is missing.
int KvSQL_Logging = 0;
// Written by the signal handler, hence volatile sig_atomic_t. Dispatch clears it before each
// request runs; Batch and WatchQuery poll it after work or a wait to see whether they were
// interrupted.
volatile sig_atomic_t KvSQL_Signal_Received = 0;

namespace {

// Request codes.
enum : int {
  // Codes with no entry here, such as 12 or 20, reach the default branch of RunRequest and go on
  // to KvSQL_Dispatch.
  kCommandLine = -11,
  kQuit = -1,
  kStart = 0,
  kConnect = 1,
  kDisconnect = 2,
  kLogging = 3,
  kPrepare = 4,
  kUnprepare = 5,
  kEcho = 6,
  kOpenCursor = 7,
  kFetchCursor = 8,
  kCloseCursor = 9,
  kDirect = 10,
  kExecute = 11,
  kProcedure = 15,
  kTransaction = 16,
  kDatabases = 17,
  kOwners = 18,
  kBatch = 19,
  kPing = 21,
  kWatchQuery = 22,
  kTables = 23,
  kHold = 24,
  kInterruptSignal = 33,
  kColumns = 35,
  kKeyColumns = 36,
  kDatatypes = 37,
  kConnectionStrings = 38,
};

// Slot states.
enum : int32_t { kFree = 0, kReserved = 1, kPrepared = 2, kCursorOpen = 3 };

// The last fallback for cursor properties: Connect fills the whole table with it, and a null
// setting for the defaults record returns that record to it.
constexpr KvSQLCursorProps kBuiltInProps{50, 0, 0, 0, 65000, 0, 5000, 0};

// The fields of a properties array, by position, and whether each is read as a flag.
constexpr int32_t KvSQLCursorProps::*kPropFields[] = {
    &KvSQLCursorProps::fetchSize,       &KvSQLCursorProps::trimStrings, &KvSQLCursorProps::transposeData,
    &KvSQLCursorProps::numsAsNums,      &KvSQLCursorProps::binarySizeLimit, &KvSQLCursorProps::timeout,
    &KvSQLCursorProps::maxRows,         &KvSQLCursorProps::datesAsDates,
};
// Must stay in step with kPropFields, position by position. A flag is stored as 0 or 1, so 5 for
// numsAsNums becomes 1, while 5 for timeout stays 5. trimStrings is no flag and keeps its number.
constexpr bool kPropIsFlag[] = {false, false, true, true, false, false, false, true};

// What stands for a password in every trace.
constexpr char kPasswordMask[] = "******";
// Checked in SetLogging before the running trace is closed; also the length to which a refused
// path is cut for the error.
constexpr size_t kMaxLogPath = 1024;
constexpr size_t kMaxPromptLine = 4000;
constexpr int kDefaultWatchInterval = 60;
// A watch result with more rows than this is handed back without waiting for a change.
constexpr int kWatchBigResult = 500;

// Shared by nearly all the code below: maxCursors bounds the slot ids and is also the index of the
// defaults record in slotProps, so it may change only together with the two tables that follow.
KvSQLConnection conn;
// One state per statement id. Slot 0 belongs to direct execution; prepared statements get 1 up to
// maxCursors - 1. A slot goes from free to reserved to prepared, moves between prepared and cursor
// open, and ends free again.
std::vector<int32_t> slotState;
// maxCursors + 1 records; the last is the defaults record. One record before the
// first Connect, so that the defaults can be read at any time.
std::vector<KvSQLCursorProps> slotProps{kBuiltInProps};

bool serviceStarted = false;
// Set for the duration of a Batch, which is how a batch nested in another one is recognised.
bool inBatch = false;

FILE* logFile = nullptr;
std::string logPath;

// What watchQuery remembers between requests. The KelData members belong to this record: they are
// copies or query replies, and whoever replaces one frees the old value first.
struct WatchState {
  bool initialized = false;
  KelData args = KV_NULL;
  KelData resultsRequest = KV_NULL;
  KelData triggerRequest = KV_NULL;
  // The trigger result that was last reported to the caller; current is the newest one. While the
  // two are equal there is nothing to report.
  KelData previous = KV_NULL;
  KelData current = KV_NULL;
  int32_t interval = 0;
  bool triggerIsAlsoResults = false;
  bool neverCompare = false;
  // Ends the wait loop without a comparison. WatchQuery clears it again before it returns a
  // result.
  bool haveQueryData = false;
  // Time of the last query run in seconds; -1 after a reset, which the wait loop treats as no time
  // elapsed.
  time_t lastRun = 0;

  // Nulling each pointer after the free makes a second call harmless to the values and lets a
  // later comparison see them as null.
  void FreeValues() {
    for (KelData* d : {&args, &resultsRequest, &triggerRequest, &previous, &current}) {
      KvFreeData(*d);
      *d = KV_NULL;
    }
  }
};
WatchState watch;

// Declared noreturn, so it relies on KvError not coming back; ReservePreparedSlot, for one, has no
// return statement after its call.
[[noreturn]] void Fail(int code, const char* text, const std::string& object) {
  KvError(code, text, object.c_str());
}

void LogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a stack buffer first and takes heap memory only for a longer text. Up to 511
// characters fit in the small buffer; at 512 the terminator no longer does, and the second pass
// runs with n + 1 bytes.
void LogF(const char* format, ...) {
  if (!KvSQL_Logging) return;
  va_list args;
  va_start(args, format);
  char small[512];
  va_list again;
  // The first vsnprintf uses up args, so the second pass needs its own copy, which must be ended
  // on each way out.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (size_t(n) < sizeof small) {
    va_end(again);
    KvSQL_Log(small);
    return;
  }
  std::string big(size_t(n) + 1, '\0');
  std::vsnprintf(big.data(), big.size(), format, again);
  va_end(again);
  KvSQL_Log(big.c_str());
}

// ---- the trace file -----------------------------------------------------------------

void CloseLog() {
  // In test mode the trace goes to stdout, which must stay open for the prompts and is therefore
  // not closed here.
  if (logFile && logFile != stdout) std::fclose(logFile);
  logFile = nullptr;
  KvSQL_Logging = 0;
}

// A file the trace creates is the owner's alone; an existing file keeps its mode.
void OpenLog(const std::string& path, bool fresh) {
  // The old trace ends before the new one is opened, so a failed open leaves tracing off.
  CloseLog();
  std::string name = path;
  int fd;
  if (fresh) {
    // mkstemp writes the chosen name into its argument, so it needs a writable, terminated copy of
    // the template; the resulting name is read back from the same buffer.
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    fd = mkstemp(buffer.data());
    name = buffer.data();
  } else {
    // A path a client names is never followed through a link, nor taken when the
    // file is another user's.
    fd = KvOpenTraceFile(path, O_RDWR);
  }
  // Append mode puts new trace text after what an existing file already holds.
  FILE* f = fd >= 0 ? fdopen(fd, "a+") : nullptr;
  if (!f) {
    // close may overwrite errno, so the reason of the failure is kept first.
    const int err = errno;
    if (fd >= 0) close(fd);
    Fail(KVSQL_ERR_TRACE, ErrnoTextFromUnix(err), name);
  }
  logFile = f;
  logPath = name;
  KvSQL_Logging = 1;
}

// Null, 0 and an empty text turn tracing off, a number other than 0 opens a new file under /tmp,
// and any other text is taken as a path.
void SetLogging(KelData setting) {
  if (KvIsNullWord(setting)) return CloseLog();
  if (KvIsNumber(setting)) {
    if (KvFloatFromDataPtr(setting) != 0) return OpenLog("/tmp/kvQXXXXXX", true);
    return CloseLog();
  }
  const std::string path = KvStrFromDataPtr(setting);
  if (path.size() > kMaxLogPath) Fail(KVSQL_ERR_TRACE, ErrnoTextFromUnix(ENAMETOOLONG), path.substr(0, kMaxLogPath));
  if (path.empty()) return CloseLog();
  OpenLog(path, false);
}

// A copy of a request's data for the trace, the password of a Connect (also one
// inside a batch) replaced by the mask.
KelData MaskedForTrace(int code, KelData data) {
  // Masking is done on a deep working copy, since the request data itself must still carry the
  // password to Connect. The caller frees the copy.
  KelData copy = KvCopyData(data);
  if (code == kConnect && KvIsArray(copy) && KvArraySize(copy) > 1) {
    copy = KvWriteArray(copy, 1, KvMakeStrData(-1, kPasswordMask));
  } else if (code == kBatch && KvIsArray(copy)) {
    // Items of a batch are [code, data] pairs. For [[1, [user, password, connection]]] the
    // recursion masks element 1 of the inner data and writes the masked copy back into the item.
    for (int i = 0; i < KvArraySize(copy); ++i) {
      KelData item = KvArrayElement(copy, i);
      // Items that do not have this shape are left as they are; Batch deals with them when it runs
      // them.
      if (!KvIsArray(item) || KvArraySize(item) < 2 || !KvIsNumber(KvArrayElement(item, 0))) continue;
      KelData masked = MaskedForTrace(KvIntFromArray(item, 0), KvArrayElement(item, 1));
      KvWriteArray(item, 1, masked);
    }
  }
  return copy;
}

// ---- signals ------------------------------------------------------------------------

// Writes a text and a number without stdio: the handler may interrupt a trace write.
void SignalSafeTrace(const char* text, int number) {
  if (!KvSQL_Logging || !logFile) return;
  // The parts fit: at most 40 characters of text, 11 digits and the two closing characters make 53
  // of the 64 bytes.
  char buffer[64];
  size_t n = 0;
  for (const char* p = text; *p && n < 40; ++p) buffer[n++] = *p;
  char digits[12];
  int d = 0;
  unsigned v = unsigned(number);
  do {
    // Digits come out lowest first and are copied in reverse: 10 is stored as '0', '1' and written
    // as "10". The do loop makes sure that 0 still gives one digit.
    digits[d++] = char('0' + v % 10);
    v /= 10;
  } while (v && d < 11);
  while (d > 0) buffer[n++] = digits[--d];
  buffer[n++] = ')';
  buffer[n++] = '\n';
  // The result is tested and then ignored, because a signal handler has no way to report an error.
  if (write(fileno(logFile), buffer, n) < 0) {
  }
}

// Runs in signal context. The flag is set before the layer is told to interrupt, so code that
// returns from an interrupted call already finds it set.
void InterruptHandler(int sig) {
  KvSQL_Signal_Received = sig;
  SignalSafeTrace("calling KvSQL_Interrupt(", sig);
  KvSQL_Interrupt();
}

// Installs the interrupt handler around one request while the connection asks for
// it, and puts the replaced handler back afterwards (also when the request fails).
class InterruptGuard {
public:
  InterruptGuard() {
    if (conn.interruptSignal == 0) return;
    // The flags stay zero, so SA_RESTART is not asked for and an interrupted system call is not
    // restarted on account of this handler.
    struct sigaction sa {};
    sa.sa_handler = InterruptHandler;
    sigemptyset(&sa.sa_mask);
    // kept_ records whether previous_ holds a real handler; without it the destructor would
    // install an empty record after a failed sigaction.
    kept_ = sigaction(SIGUSR1, &sa, &previous_) == 0;
  }
  ~InterruptGuard() {
    if (conn.interruptSignal != 0 && kept_) sigaction(SIGUSR1, &previous_, nullptr);
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
  bool kept_ = false;
  struct sigaction previous_ {};
};

// ---- slots and cursor properties --------------------------------------------------

void RangeCheck(int32_t id) {
  // With maxCursors 3 the ids 0, 1 and 2 pass. Index 3 exists in slotProps but is the defaults
  // record, not a statement, and is refused here.
  if (id < 0 || id >= conn.maxCursors) Fail(KVSQL_ERR_STATEMENT, XLT("Statement ID out of range"), std::to_string(id));
}

void PreparedCheck(int32_t id) {
  RangeCheck(id);
  // An open cursor counts as prepared too, since its statement still exists; Execute and
  // OpenCursor therefore accept both states.
  if (slotState[size_t(id)] != kPrepared && slotState[size_t(id)] != kCursorOpen)
    Fail(KVSQL_ERR_STATEMENT, XLT("Statement not prepared"), std::to_string(id));
}

void OpenCheck(int32_t id) {
  RangeCheck(id);
  if (slotState[size_t(id)] != kCursorOpen) Fail(KVSQL_ERR_STATEMENT, XLT("Cursor not opened"), std::to_string(id));
}

void TraceProps(int32_t index) {
  const KvSQLCursorProps& p = slotProps[size_t(index)];
  LogF(XLT("Cursor properties for stmtId=%d:\n"), index);
  LogF("fetchSize=%d, trimStrings=%d, transposeData=%d, numsAsNums=%d,\n binarySizeLimit=%d, timeout=%d, "
       "maxRows=%d, datesAsDates=%d\n",
       p.fetchSize, p.trimStrings, p.transposeData, p.numsAsNums, p.binarySizeLimit, p.timeout, p.maxRows,
       p.datesAsDates);
}

// An array is applied on top of the defaults record, not on what the slot held before, so earlier
// settings of the slot are dropped. Anything other than an array resets the record: a slot to the
// defaults, the defaults to the built-in values.
void SetOneProps(int32_t index, KelData arg) {
  const int32_t defaults = conn.maxCursors;
  if (KvIsArray(arg)) {
    KvSQLCursorProps p = slotProps[size_t(defaults)];
    // Elements beyond the known fields are ignored, and a shorter array leaves the remaining
    // fields at their defaults.
    const int n = std::min(KvArraySize(arg), int(std::size(kPropFields)));
    for (int i = 0; i < n; ++i) {
      KelData item = KvArrayElement(arg, i);
      // A null leaves the field at its default: [100, null, 1] sets fetchSize to 100 and
      // transposeData to 1 and takes trimStrings from the defaults.
      if (KvIsNullWord(item)) continue;
      const int v = KvIntFromDataPtr(item);
      p.*kPropFields[i] = kPropIsFlag[i] ? (v != 0) : v;
    }
    slotProps[size_t(index)] = p;
    if (KvSQL_Logging) TraceProps(index);
  } else {
    slotProps[size_t(index)] = index == defaults ? kBuiltInProps : slotProps[size_t(defaults)];
  }
}

// Id -1: the defaults record first, then every slot from the last down.
void SetCursorProps(int32_t id, KelData arg) {
  if (id >= 0) return SetOneProps(id, arg);
  // The defaults must come first because each slot starts from them. With a null argument this
  // order takes the built-in values into the defaults and from there into the slots.
  SetOneProps(conn.maxCursors, arg);
  for (int32_t s = conn.maxCursors - 1; s >= 0; --s) SetOneProps(s, arg);
}

// Resets the properties along with the state, so the next statement in this slot does not inherit
// the settings of the last one.
void ReleaseSlot(int32_t id) {
  RangeCheck(id);
  slotState[size_t(id)] = kFree;
  SetCursorProps(id, KV_NULL);
}

void ReserveDirectSlot() {
  RangeCheck(0);
  // Slot 0 is the one place for direct execution, so a second direct run cannot start while the
  // first still holds it.
  if (slotState[0] != kFree) Fail(KVSQL_ERR_DIRECT_BUSY, XLT("Direct Statement already in use"), "");
  slotState[0] = kReserved;
}

// The search starts at 1 because slot 0 is kept for direct execution. With maxCursors 3 two
// statements can be held at once, and a third Prepare fails with KVSQL_ERR_NO_SLOT until one is
// released.
int32_t ReservePreparedSlot() {
  for (int32_t s = 1; s < conn.maxCursors; ++s) {
    if (slotState[size_t(s)] == kFree) {
      slotState[size_t(s)] = kReserved;
      return s;
    }
  }
  Fail(KVSQL_ERR_NO_SLOT, "", "");
}

// Releases a reserved slot when the request that reserved it fails.
class SlotReservation {
public:
  explicit SlotReservation(int32_t id) : id_(id) {}
  // Works on the tables directly instead of through ReleaseSlot, whose RangeCheck could throw out
  // of a destructor. The null argument also keeps SetOneProps from writing a trace, which could
  // fail as well.
  ~SlotReservation() {
    if (id_ >= 0 && id_ < conn.maxCursors) {
      slotState[size_t(id_)] = kFree;
      SetCursorProps(id_, KV_NULL);
    }
  }
  // Called once the slot has its lasting state; -1 makes the destructor do nothing.
  void Keep() { id_ = -1; }
  SlotReservation(const SlotReservation&) = delete;
  SlotReservation& operator=(const SlotReservation&) = delete;

private:
  int32_t id_;
};

// ---- SQL text -----------------------------------------------------------------------

std::string BuildSql(KelData sql) {
  // Text pieces are joined with a blank after each, and a nested array stands for one host
  // variable. ["where a =", [x], "and b =", [y]] gives "where a = ? and b = ? ", or :BV000 and
  // :BV001 in place of the question marks when the connection wants names.
  std::string text;
  if (!KvIsArray(sql)) {
    text = KvStrFromDataPtr(sql);
  } else {
    int marker = 0;
    for (int i = 0; i < KvArraySize(sql); ++i) {
      KelData item = KvArrayElement(sql, i);
      if (KvIsString(item)) {
        text += KvStrPtrFromDataPtr(item);
      } else if (KvIsArray(item)) {
        if (conn.namedHostVariables) {
          char name[16];
          // Numbering restarts at 0 for each statement and follows the order of the markers in the
          // text. Sixteen bytes hold the prefix, any int and the terminator.
          std::snprintf(name, sizeof name, ":BV%03d", marker++);
          text += name;
        } else {
          text += '?';
        }
      } else {
        // Pieces that are neither text nor array are left out together with their blank, and they
        // use up no marker number.
        continue;
      }
      text += ' ';
    }
  }
  if (KvSQL_Logging) {
    KvSQL_Log("sqlString=\n");
    KvSQL_Log(text.c_str());
    KvSQL_Log("\n");
  }
  return text;
}

// ---- requests -----------------------------------------------------------------------

KelData Dispatch(int code, KelData data, int* quit);

KelData Connect(KelData data) {
  const std::string user = KvStrFromArray(data, 0);
  const std::string password = KvStrFromArray(data, 1);
  const std::string connection = KvStrFromArray(data, 2);
  if (KvSQL_Logging) {
    KvSQL_Log(">>KvSQL_Connect(");
    KvSQL_Log("username=");
    KvSQL_Log(user.c_str());
    KvSQL_Log(" password=");
    KvSQL_Log(kPasswordMask);
    KvSQL_Log(" connectionString=");
    KvSQL_Log(connection.c_str());
    KvSQL_Log(")\n");
  }
  // A refused login (or a second Connect) leaves the description as it was, so the
  // slot tables and a live connection still agree with it.
  const KvSQLConnection before = conn;
  // These are starting values: conn is handed to KvSQL_Connect by address, so the layer can
  // replace them, and the code after the call must read conn again instead of assuming them.
  conn.maxCursors = 3;
  conn.interruptSignal = 10;
  conn.namedHostVariables = 0;
  conn.hasTransactions = 1;
  conn.SQLIdentifierQuoteCharacter.assign(1, '\'');
  conn.SQLDatetimeFormat = "yyyy-mm-dd HH:mi:ss";
  conn.defaultDatabase.clear();
  try {
    KvSQL_Connect(user.c_str(), password.c_str(), connection.c_str(), &conn);
  } catch (...) {
    conn = before;
    throw;
  }
  LogF("<<KvSQL_Connect:\n");
  LogF("maxCursors=%d, interruptSignal=%d, namedHostVariables=%d, hasTransactions=%d\n", conn.maxCursors,
       conn.interruptSignal, conn.namedHostVariables, conn.hasTransactions);
  LogF("SQLIdentifierQuoteCharacter=<%s>, SQLDatetimeFormat=<%s>\n, defaultDatabase=<%s>\n",
       conn.SQLIdentifierQuoteCharacter.c_str(), conn.SQLDatetimeFormat.c_str(), conn.defaultDatabase.c_str());
  // The tables are rebuilt only after the login succeeded and are sized by the maxCursors it left
  // behind. The extra properties record is the defaults record. Pointers into slotProps taken
  // earlier are invalid from here on.
  const size_t slots = size_t(std::max(conn.maxCursors, 0));
  slotState.assign(slots, kFree);
  slotProps.assign(slots + 1, kBuiltInProps);
  // Element 4 carries the connection's default cursor properties. They go into the defaults record
  // and into each slot; null leaves the built-in values.
  SetCursorProps(-1, KvArrayElement(data, 4));
  KelData reply = KvMakeArray(0);
  reply = KvAddIntToArray(reply, 0, conn.hasTransactions);
  reply = KvAddStrToArray(reply, 1, conn.SQLDatetimeFormat.c_str());
  reply = KvAddStrToArray(reply, 2, conn.SQLIdentifierQuoteCharacter.c_str());
  return KvAddStrToArray(reply, 3, conn.defaultDatabase.c_str());
}

void Unprepare(int32_t id) {
  RangeCheck(id);
  // A reference, so the step from cursor open to prepared is recorded at once. If dropping the
  // statement then fails, a repeated call does not close the cursor a second time.
  int32_t& state = slotState[size_t(id)];
  if (state == kCursorOpen) {
    KvSQL_CloseCursor();
    state = kPrepared;
  }
  if (state == kPrepared) {
    LogF(">>KvSQL_Unprepare: stmtId=%d\n", id);
    KvSQL_Unprepare(id);
    LogF("<<KvSQL_Unprepare\n");
  }
  // Also reached for a slot that is free or merely reserved; there it just resets the record and
  // calls nothing in the layer.
  ReleaseSlot(id);
}

// The statements still prepared go with the connection: none of them may be run
// through it once it is closed.
void Disconnect() {
  // Slot 0 is left out because DirectExecution gives it back before it returns.
  for (int32_t s = 1; s < conn.maxCursors; ++s)
    if (slotState[size_t(s)] == kPrepared || slotState[size_t(s)] == kCursorOpen) Unprepare(s);
  // The rollback has to come before KvSQL_Disconnect, while there is still a connection to run it
  // on. Work that was not committed is given up.
  if (conn.hasTransactions) {
    LogF(">>KvSQL_Transaction(KELSQL_ROLLBACK_)\n");
    KvSQL_Transaction(KELSQL_ROLLBACK_);
  }
  LogF(">>KvSQL_Disconnect\n");
  KvSQL_Disconnect();
  LogF("<<KvSQL_Disconnect\n");
}

KelData Prepare(KelData data) {
  const int32_t id = ReservePreparedSlot();
  // From here to Keep, any error, whether from the SQL text, the properties or the layer, gives
  // the slot back.
  SlotReservation reservation(id);
  LogF(">>KvSQL_Prepare:\n");
  LogF(">>KvSQL_Prepare stmtId=%d\n", id);
  const std::string text = BuildSql(KvArrayElement(data, 0));
  // The properties are stored before the layer sees the statement, so it can read them through
  // KvSQL_GetFetchProperties while preparing.
  SetCursorProps(id, KvArrayElement(data, 1));
  KvSQL_Prepare(id, text);
  LogF("<<KvSQL_Prepare\n");
  slotState[size_t(id)] = kPrepared;
  reservation.Keep();
  return KvMakeIntData(id);
}

void OpenCursor(KelData data) {
  const int32_t id = KvIntFromArray(data, 0);
  PreparedCheck(id);
  KelData bind = KvArrayElement(data, 1);
  // Properties are set anew at each open. Leaving them null returns the slot to the defaults, even
  // if Prepare had been given others.
  SetCursorProps(id, KvArrayElement(data, 2));
  if (KvSQL_Logging) {
    LogF(">>KvSQL_OpenCursor: stmtId=%d, bindValues=\n", id);
    KvSQL_LogDatum(bind);
  }
  KvSQL_OpenCursor(id, bind);
  LogF("<<KvSQL_OpenCursor\n");
  // Set after the layer has succeeded, so a failed open does not let FetchCursor through.
  slotState[size_t(id)] = kCursorOpen;
}

// Without a row count nothing is fetched and the cursor stays as it is.
KelData FetchCursor(KelData data) {
  const int32_t id = KvIntFromArray(data, 0);
  OpenCheck(id);
  KelData count = KvArrayElement(data, 1);
  if (KvIsNullWord(count)) return KV_NULL;
  return KvSQL_FetchCursor(id, KvIntFromDataPtr(count), KvIntFromArray(data, 2));
}

// Lenient on purpose of the check below: an unknown id, or one without an open cursor, is ignored
// without an error, so closing twice does no harm. The statement stays prepared and can be opened
// again.
void CloseCursor(KelData data) {
  const int32_t id = KvIntFromArray(data, 0);
  if (id >= 0 && id < conn.maxCursors && slotState[size_t(id)] == kCursorOpen) {
    KvSQL_CloseCursor();
    slotState[size_t(id)] = kPrepared;
  }
}

// Prepares, runs and drops a statement in slot 0 within one call. The data is [sql, element 1,
// headers flag, properties, bind values]. WatchQuery calls this directly with its stored requests.
KelData DirectExecution(KelData data) {
  const std::string text = BuildSql(KvArrayElement(data, 0));
  if (KvArraySize(data) > 1) KvIntFromArray(data, 1);
  const int getHeaders = KvIntFromArray(data, 2);
  ReserveDirectSlot();
  // Keep is not called in this method, so slot 0 is freed on success as well as on failure.
  SlotReservation reservation(0);
  try {
    SetCursorProps(0, KvArrayElement(data, 3));
    KelData bind = KvArrayElement(data, 4);
    KvSQL_Prepare(0, text);
    // The reply is held while the statement is dropped, because KvSQL_Unprepare may throw; release
    // hands it to the caller after that.
    KvSQLHeld reply(KvSQL_Execute(0, bind, getHeaders));
    KvSQL_Unprepare(0);
    return reply.release();
  } catch (...) {
    // The statement of a failed run goes with its slot; dropping it cannot fail.
    try {
      KvSQL_Unprepare(0);
    } catch (...) {
    }
    throw;
  }
}

KelData Execute(KelData data) {
  const int32_t id = KvIntFromArray(data, 0);
  PreparedCheck(id);
  KelData bind = KvArrayElement(data, 1);
  SetCursorProps(id, KvArrayElement(data, 2));
  const int getHeaders = KvIntFromArray(data, 3);
  if (KvSQL_Logging) {
    LogF(">>KvSQL_Execute: stmtId=%d, getHeaders=%d bindValues=\n", id, getHeaders);
    KvSQL_LogDatum(bind);
  }
  KelData reply = KvSQL_Execute(id, bind, getHeaders);
  LogF("<<KvSQL_Execute\n");
  return reply;
}

KelData Batch(KelData data) {
  // Must be tested before the flag object exists. Otherwise the refused inner batch would clear
  // the flag of the outer one when it unwinds.
  if (inBatch) Fail(KVSQL_ERR_REFUSED, XLT("Cannot execute batch command within a batch command"), "");
  struct BatchFlag {
    BatchFlag() { inBatch = true; }
    ~BatchFlag() { inBatch = false; }
  } flag;
  KvSQLHeld outcomes(KvMakeArray(0));
  const int n = KvArraySize(data);
  for (int i = 0; i < n; ++i) {
    KelData item = KvArrayElement(data, i);
    int quit = 0;
    try {
      // Reading the code is inside the try, so a malformed item is reported as the outcome of that
      // item and does not discard the outcomes before it.
      const int code = KvIntFromArray(item, 0);
      KelData reply = Dispatch(code, KvArrayElement(item, 1), &quit);
      // The nested Dispatch clears the flag at its start, so a set flag means this item was
      // interrupted. Its reply is dropped, and the outcomes gathered so far are returned.
      if (KvSQL_Signal_Received) {
        KvFreeData(reply);
        break;
      }
      // A successful item yields [0, reply], a failed one [1, [code, message, source]]. The first
      // failure ends the batch, so the reply may have fewer entries than the request, and the
      // failed one is last.
      KelData outcome = KvAddIntToArray(KvMakeArray(0), 0, 0);
      outcome = KvAddDataToArray(outcome, 1, reply);
      outcomes.d = KvAddArrayToArray(outcomes.d, i, outcome);
    } catch (const KvException& e) {
      KelData triple = KvAddIntToArray(KvMakeArray(0), 0, e.code);
      triple = KvAddStrToArray(triple, 1, e.message.c_str());
      triple = KvAddStrToArray(triple, 2, e.source.c_str());
      KelData outcome = KvAddIntToArray(KvMakeArray(0), 0, 1);
      outcome = KvAddArrayToArray(outcome, 1, triple);
      outcomes.d = KvAddArrayToArray(outcomes.d, i, outcome);
      break;
    }
    if (quit) break;
  }
  return outcomes.release();
}

// ---- watchQuery ---------------------------------------------------------------------

bool DeepEqual(KelData a, KelData b) {
  // Both values must be of the same kind: two nulls are equal, but an int 1 and a float 1.0 are
  // not, nor are a null and a text.
  if (KvIsNullWord(a) || KvIsNullWord(b)) return KvIsNullWord(a) && KvIsNullWord(b);
  if (KvIsString(a) && KvIsString(b)) return std::strcmp(KvStrPtrFromDataPtr(a), KvStrPtrFromDataPtr(b)) == 0;
  if (KvIsInt(a) && KvIsInt(b)) return KvIntFromDataPtr(a) == KvIntFromDataPtr(b);
  if (KvIsFloat(a) && KvIsFloat(b)) return KvFloatFromDataPtr(a) == KvFloatFromDataPtr(b);
  if (KvIsBinary(a) && KvIsBinary(b)) {
    const int n = KvBinarySize(a);
    // The size test comes first, so memcmp stays within both buffers, and it is skipped for empty
    // values, whose pointers need not be valid.
    return n == KvBinarySize(b) && (n == 0 || std::memcmp(KvBinaryBytesPtr(a), KvBinaryBytesPtr(b), size_t(n)) == 0);
  }
  if (KvIsArray(a) && KvIsArray(b)) {
    const int n = KvArraySize(a);
    if (n != KvArraySize(b)) return false;
    for (int i = 0; i < n; ++i)
      if (!DeepEqual(KvArrayElement(a, i), KvArrayElement(b, i))) return false;
    return true;
  }
  return false;
}

// Accepts the word in any letter case, bare or as the single element of an array: "$always" and
// ["$Always"] both match.
bool IsAlways(KelData trigger) {
  if (KvIsArray(trigger) && KvArraySize(trigger) == 1) trigger = KvArrayElement(trigger, 0);
  if (!KvIsString(trigger)) return false;
  const char* text = KvStrPtrFromDataPtr(trigger);
  static constexpr char kAlways[] = "$ALWAYS";
  // Equal lengths are required before the loop, which runs to the end of kAlways and would
  // otherwise read past a shorter text.
  if (std::strlen(text) != std::strlen(kAlways)) return false;
  for (size_t i = 0; kAlways[i]; ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != kAlways[i]) return false;
  return true;
}

// The direct-execution data [sql, null, 1]: headers asked for.
KelData WatchRequest(KelData sql) {
  // The SQL is copied because the request is kept in the watch record across calls, longer than
  // the arguments it came from.
  KelData request = KvMakeArray(0);
  request = KvAddDataToArray(request, 0, KvCopyData(sql));
  request = KvAddDataToArray(request, 1, KV_NULL);
  return KvAddIntToArray(request, 2, 1);
}

// A failed clock reads as 0, which the wait loop takes as no time elapsed, so it sleeps the full
// interval.
time_t Now() {
  const time_t t = std::time(nullptr);
  return t == time_t(-1) ? 0 : t;
}

// The freed previous and current matter most: with previous null, the first result of the new
// watch counts as a change and is returned without waiting.
void ResetWatch() {
  watch.initialized = false;
  watch.FreeValues();
  watch.lastRun = -1;
  watch.neverCompare = false;
}

// The arguments are checked before anything of them is kept, so that the same
// refused arguments sent again are refused again.
void InitializeWatch(KelData args) {
  LogF("watch query initializing...\n");
  if (!KvIsArray(args)) Fail(KVSQL_ERR_WATCH_ARGS, XLT("Argument to function watchQuery must be an array."), "");
  if (KvArraySize(args) < 1) Fail(KVSQL_ERR_WATCH_ARGS, XLT("Missing SQL statement in arguments to watchQuery."), "");
  KelData results = KvArrayElement(args, 0);
  if (!KvIsString(results) && !KvIsArray(results))
    Fail(KVSQL_ERR_WATCH_ARGS, XLT("First argument to watchQuery should be the results SQL."), "");
  int32_t interval = kDefaultWatchInterval;
  KelData intervalArg = KvArrayElement(args, 2);
  if (!KvIsNullWord(intervalArg)) {
    if (KvIsInt(intervalArg)) {
      interval = KvIntFromDataPtr(intervalArg);
    } else if (KvIsFloat(intervalArg)) {
      const double v = KvFloatFromDataPtr(intervalArg);
      // The ends are clamped because converting a double outside the int32_t range is undefined:
      // 1e12 becomes INT32_MAX. Fractions are cut, so 2.9 becomes 2, and 0.4 becomes 0 and then
      // the default of 60.
      interval = v >= INT32_MAX ? INT32_MAX : v <= INT32_MIN ? INT32_MIN : int32_t(v);
    } else {
      Fail(KVSQL_ERR_WATCH_ARGS, XLT("Interval argument to watchQuery should be a number."), "");
    }
    if (interval == 0) interval = kDefaultWatchInterval;
  }

  watch.initialized = true;
  watch.args = KvCopyData(args);
  watch.interval = interval;
  KelData trigger = KvArrayElement(args, 1);
  watch.triggerIsAlsoResults = false;
  // Without a usable trigger, or with one equal to the results SQL, a single query does both jobs
  // and the second run per round is saved.
  if ((!KvIsString(trigger) && !KvIsArray(trigger)) || DeepEqual(trigger, results)) {
    watch.triggerIsAlsoResults = true;
  } else if (IsAlways(trigger)) {
    // In this mode the loop is skipped on the first call. Later calls wait out the interval, run
    // the query once and return its rows whether or not they changed.
    watch.neverCompare = true;
    watch.triggerIsAlsoResults = true;
    watch.haveQueryData = true;
  }
  watch.resultsRequest = WatchRequest(results);
  if (!watch.triggerIsAlsoResults) watch.triggerRequest = WatchRequest(trigger);
  // Freed and nulled before the query runs, so an error in it cannot leave current pointing at
  // freed data.
  KvFreeData(watch.current);
  watch.current = KV_NULL;
  watch.current = DirectExecution(watch.triggerIsAlsoResults ? watch.resultsRequest : watch.triggerRequest);
}

KelData WatchQuery(KelData args) {
  // Different arguments start a new watch, so one watch exists at a time. Equal arguments continue
  // the old one, including its last result and the time of its last run.
  if (watch.initialized && !DeepEqual(args, watch.args)) {
    LogF("watchQuery called with changed arguments. Deinitializing...\n");
    ResetWatch();
  }
  if (!watch.initialized) InitializeWatch(args);
  if (KvSQL_Logging) {
    KvSQL_Log("State of watchQuery ===> \n");
    KvSQL_Log("Results query: \n");
    KvSQL_LogDatum(watch.resultsRequest);
    KvSQL_Log("Trigger query: \n");
    KvSQL_LogDatum(watch.triggerRequest);
    LogF("Interval: %d\ntrigger_is_also_results: %d\n", watch.interval, int(watch.triggerIsAlsoResults));
    LogF("never_compare: %d\nhave_query_data: %d\n", int(watch.neverCompare), int(watch.haveQueryData));
  }
  while (!watch.haveQueryData) {
    // On a first call previous is still null, so any non-null result leaves the loop here. On
    // later calls both hold the result reported last, and the loop waits first.
    if (!DeepEqual(watch.current, watch.previous)) break;
    const time_t now = Now();
    const time_t elapsed = watch.lastRun == -1 || now == 0 ? 0 : now - watch.lastRun;
    // Only the rest of the interval is slept: with 60 seconds and a last run 20 seconds ago, 40. A
    // negative interval never sleeps. A handled signal ends sleep early, which is why the flag is
    // tested next.
    if (elapsed < watch.interval) sleep(unsigned(watch.interval - elapsed));
    if (KvSQL_Signal_Received) {
      KvSQL_Log("Received signal.");
      // The arguments are dropped as well, so the next call with non-null arguments no longer
      // matches them and starts a new watch.
      watch.FreeValues();
      KvSQL_Log("  Throwing interrupted error.\n");
      KvError(KVSQL_ERR_INTERRUPTED, nullptr, nullptr);
    }
    watch.lastRun = Now();
    // The new result is fetched before the old one is freed, so a failed query leaves current
    // intact.
    KelData reply = DirectExecution(watch.triggerIsAlsoResults ? watch.resultsRequest : watch.triggerRequest);
    KvFreeData(watch.current);
    watch.current = reply;
    if (watch.neverCompare || (KvIsArray(reply) && KvArraySize(reply) > kWatchBigResult)) watch.haveQueryData = true;
  }
  KvFreeData(watch.previous);
  // A copy, since previous and current are freed separately. It is the baseline against which the
  // next call with the same arguments waits.
  watch.previous = KvCopyData(watch.current);
  // With a separate trigger the results query runs only now, after the trigger changed. Otherwise
  // the caller gets its own copy, as current stays with the watch.
  KelData reply =
      watch.triggerIsAlsoResults ? KvCopyData(watch.current) : DirectExecution(watch.resultsRequest);
  watch.lastRun = Now();
  watch.haveQueryData = false;
  LogF("watchQuery returning success. \n\thave_query_data: %d\n\ttrigger_is_also_results: %d\n", 0,
       int(watch.triggerIsAlsoResults));
  KvSQL_LogDatum(reply);
  return reply;
}

// ---- the test mode ------------------------------------------------------------------

void NoDisconnectWork() {}

// One line from standard input without its line end; false at end of input.
bool Prompt(const char* text, std::string& line, bool secret = false) {
  // Returns true for an empty line and for a last line without a line end; false means that not a
  // single character was left.
  std::printf("%s: ", text);
  std::fflush(stdout);
  termios saved{};
  // Echo is switched off only when input is a terminal whose settings could be read, so that there
  // is something to restore. Piped input is read as it is.
  const bool hide = secret && isatty(0) && tcgetattr(0, &saved) == 0;
  if (hide) {
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(0, TCSANOW, &quiet);
  }
  line.clear();
  bool got = false;
  for (int c; (c = std::getchar()) != EOF;) {
    got = true;
    if (c == '\n') break;
    // Characters beyond the limit are read and dropped, so the tail of a long line does not turn
    // up as the answer to the next prompt.
    if (line.size() < kMaxPromptLine) line += char(c);
  }
  if (hide) {
    tcsetattr(0, TCSANOW, &saved);
    // The user's Enter was not echoed either, so the line break is printed here.
    std::printf("\n");
  }
  return got;
}

// Takes over the value: it is freed after printing and must not be used by the caller again.
void LogResult(KelData value) {
  KvSQL_LogDatum(value);
  KvFreeData(value);
}

KelData OneText(const std::string& text) { return KvAddStrToArray(KvMakeArray(0), 0, text.c_str()); }

// Disconnects through Dispatch, so open statements are dropped and a transaction is rolled back as
// for a normal request. Pass false while no login has succeeded.
[[noreturn]] void EndTestMode(bool connected) {
  int quit = 0;
  if (connected) KvFreeData(Dispatch(kDisconnect, KV_NULL, &quit));
  std::fflush(nullptr);
  std::exit(0);
}

// Runs an interactive session on standard input and never returns to the caller. The arguments
// after the test word are connection string, user and password, in that order.
[[noreturn]] void TestMode(KelData args, int testIndex) {
  logFile = stdout;
  KvSQL_Logging = 1;
  const int argc = KvArraySize(args);
  const bool haveConnection = testIndex + 1 < argc;
  std::string connection, user, password;
  if (haveConnection) {
    connection = KvStrFromArray(args, testIndex + 1);
    user = KvStrFromArray(args, testIndex + 2);
    password = KvStrFromArray(args, testIndex + 3);
  }
  KvSQL_Log("Testing. Command Line:\n");
  {
    // The command line is printed from a copy, because the password in the original has already
    // been read but the array belongs to the caller.
    KvSQLHeld shown(KvCopyData(args));
    if (testIndex + 3 < argc) shown.d = KvWriteArray(shown.d, testIndex + 3, KvMakeStrData(-1, kPasswordMask));
    KvSQL_LogDatum(shown.d);
  }
  KvSetDisconnectHandler(NoDisconnectWork);
  if (!haveConnection) {
    KvSQL_Log("connection strings:\n");
    LogResult(KvSQL_ConnectionStrings());
    if (!Prompt("connection string", connection) || !Prompt("username", user) || !Prompt("password", password, true))
      EndTestMode(false);
  }
  int quit = 0;
  {
    // Connect expects user, password, connection string, an order different from the command
    // line's.
    KvSQLHeld login(KvMakeArray(0));
    login.d = KvAddStrToArray(login.d, 0, user.c_str());
    login.d = KvAddStrToArray(login.d, 1, password.c_str());
    login.d = KvAddStrToArray(login.d, 2, connection.c_str());
    // Logging in through Dispatch rather than the layer sets up the slot tables that the menu's
    // SQL command needs.
    KvFreeData(Dispatch(kConnect, login.d, &quit));
  }
  std::string line, answer;
  while (Prompt("1=Databases, 2=Owners, 3=Tables, 4=Columns, 5=SQL, 6:KeyColumns,\n 7=Datatypes:\n", line) &&
         !line.empty()) {
    // Text that is not a number gives 0, falls to the default branch and leads to a new prompt. An
    // empty line or the end of input ends the session.
    switch (std::atoi(line.c_str())) {
      case 1: LogResult(KvSQL_Databases()); break;
      case 2: LogResult(KvSQL_Owners()); break;
      case 3:
        if (!Prompt("owner", answer)) EndTestMode(true);
        LogResult(KvSQL_Tables("%", answer.c_str()));
        break;
      case 4:
        if (!Prompt("table", answer)) EndTestMode(true);
        if (!answer.empty()) LogResult(KvSQL_Columns(answer.c_str()));
        break;
      case 5:
      case 6:
      case 7: {
        const int menu = std::atoi(line.c_str());
        if (menu != 7) {
          if (!Prompt(menu == 5 ? "SQL command" : "table", answer)) EndTestMode(true);
          if (answer.empty()) break;
        }
        // The datatypes request takes no data. The SQL text or table name travels as a one-element
        // array, the form DirectExecution and the key columns request read from element 0.
        KvSQLHeld request(menu == 7 ? KV_NULL : OneText(answer));
        KelData result = Dispatch(menu == 5 ? kDirect : menu == 6 ? kKeyColumns : kDatatypes, request.d, &quit);
        KvSQL_Log("results:\n");
        LogResult(result);
        break;
      }
      default: break;
    }
    KvFreeTempData();
  }
  EndTestMode(true);
}

// The first matching argument decides, since TestMode does not return; without one the call does
// nothing.
void CommandLine(KelData args) {
  for (int i = 0; i < KvArraySize(args); ++i)
    if (KvIsString(KvArrayElement(args, i)) && std::strcmp(KvStrPtrFromArray(args, i), "-test") == 0)
      TestMode(args, i);
}

// ---- dispatch -----------------------------------------------------------------------

KelData Catalogue(const char* open, const char* close, KelData (*operation)()) {
  // The texts are passed through "%s", so a percent sign in them would not be read as a format.
  LogF("%s", open);
  KelData reply = operation();
  LogF("%s", close);
  return reply;
}

// Called by Dispatch alone, which has already cleared the signal flag. The returned value passes
// to the caller; requests without a result return KV_NULL.
KelData RunRequest(int code, KelData data, int* quit) {
  switch (code) {
    case kCommandLine: CommandLine(data); return KV_NULL;
    case kQuit: *quit = KV_STATUS_STOP; return KV_NULL;
    case kStart:
      // Repeated start requests are accepted, but the handler is registered just once.
      if (!serviceStarted) KvSetDisconnectHandler(NoDisconnectWork);
      serviceStarted = true;
      return KV_NULL;
    case kConnect: return Connect(data);
    case kDisconnect: Disconnect(); return KV_NULL;
    case kLogging: SetLogging(KvArrayElement(data, 0)); return KV_NULL;
    case kPrepare: return Prepare(data);
    case kUnprepare: Unprepare(KvIntFromArray(data, 0)); return KV_NULL;
    // The reply must be a copy because the request data stays with the caller while the reply is
    // freed separately.
    case kEcho: return KvCopyData(KvArrayElement(data, 0));
    case kOpenCursor: OpenCursor(data); return KV_NULL;
    case kFetchCursor: return FetchCursor(data);
    case kCloseCursor: CloseCursor(data); return KV_NULL;
    case kDirect: return DirectExecution(data);
    case kExecute: return Execute(data);
    case kProcedure: {
      LogF(">>KvSQL_Procedure:\n");
      if (KvSQL_Logging) {
        LogF("procName=%s, args=\n", KvStrFromArray(data, 0));
        KvSQL_LogDatum(KvArrayElement(data, 1));
      }
      KelData reply = KvSQL_Procedure();
      LogF("<<KvSQL_Procedure\n");
      return reply;
    }
    case kTransaction: {
      const int transaction = KvIntFromArray(data, 0);
      LogF(">>KvSQL_Transaction: transactionCode=%d\n", transaction);
      KvSQL_Transaction(transaction);
      return KV_NULL;
    }
    case kDatabases: return Catalogue(">>KvSQL_Databases\n", "<<KvSQL_Databases\n", KvSQL_Databases);
    case kOwners: {
      const std::string database = KvStrFromArray(data, 0);
      LogF(">>KvSQL_Owners:\n");
      LogF("database=<%s>\n", database.c_str());
      KelData reply = KvSQL_Owners();
      LogF("<<KvSQL_Owners\n");
      return reply;
    }
    case kBatch: return Batch(data);
    case kPing:
      if (KvArraySize(data) > 0) KvIntFromArray(data, 0);
      return KvMakeIntData(2);
    case kWatchQuery: return WatchQuery(data);
    case kTables: {
      const std::string database = KvStrFromArray(data, 0);
      const std::string owner = KvStrFromArray(data, 1);
      LogF(">>KvSQL_Tables:\n");
      LogF("database=<%s>, owner=%s\n", database.c_str(), owner.c_str());
      KelData reply = KvSQL_Tables(database.c_str(), owner.c_str());
      LogF("<<KvSQL_Tables\n");
      return reply;
    }
    case kHold:
      // Never returns. A handled signal merely ends one sleep early, and the loop goes on.
      for (;;) sleep(1);
    case kInterruptSignal: return KvMakeIntData(conn.interruptSignal);
    case kColumns:
    case kKeyColumns: {
      const bool keys = code == kKeyColumns;
      const std::string table = KvStrFromArray(data, 0);
      LogF(keys ? ">>KvSQL_KeyColumns:\n" : ">>KvSQL_Columns:\n");
      LogF("table=<%s>\n", table.c_str());
      KelData reply = keys ? KvSQL_KeyColumns(table.c_str()) : KvSQL_Columns(table.c_str());
      LogF(keys ? "<<KvSQL_KeyColumns\n" : "<<KvSQL_Columns\n");
      return reply;
    }
    case kDatatypes: return Catalogue(">>KvSQL_Datatypes:\n", "<<KvSQL_Datatypes\n", KvSQL_Datatypes);
    case kConnectionStrings:
      return Catalogue(">>KvSQL_ConnectionStrings:\n", "<<KvSQL_ConnectionStrings\n", KvSQL_ConnectionStrings);
    default: return KvSQL_Dispatch(code, data, quit);
  }
}

// The single path for requests, whether from the program, from Batch or from the test mode, so it
// can run nested. It must not be entered with a null quit, which is written first.
KelData Dispatch(int code, KelData data, int* quit) {
  *quit = KV_STATUS_CONTINUE;
  if (KvSQL_Logging) {
    LogF(">>KvDispatch funcId=%d funcData=\n", code);
    KvSQLHeld shown(MaskedForTrace(code, data));
    KvSQL_LogDatum(shown.d);
  }
  KvSQLHeld reply;
  {
    // The guard's block ends before the reply is traced, so the trace of the result is written
    // with the earlier handler in place again.
    InterruptGuard guard;
    KvSQL_Signal_Received = 0;
    reply.d = RunRequest(code, data, quit);
  }
  if (KvSQL_Logging) {
    KvSQL_Log("<<KvDispatch returns:\n");
    KvSQL_LogDatum(reply.d);
  }
  return reply.release();
}

}  // namespace

// The outside entry to Dispatch, which is local to this unit.
KelData KvSQLGateDispatch(int code, KelData data, int* quit) { return Dispatch(code, data, quit); }

// Accepts -1 or maxCursors for the defaults record, and otherwise a valid statement id. The
// pointer leads into slotProps, so it must not be kept across a Connect, which refills that table.
KvSQLCursorProps* KvSQL_GetFetchProperties(int32_t stmtId) {
  if (stmtId == -1 || stmtId == conn.maxCursors) return &slotProps.back();
  RangeCheck(stmtId);
  return &slotProps[size_t(stmtId)];
}

// Frees the slot before raising the error, because nothing after KvError would run. An id outside
// the table, such as -1, raises the error without touching a slot.
void KvSQL_StatementError(int32_t stmtId, int code, const char* text, const char* object) {
  if (stmtId >= 0 && stmtId < conn.maxCursors) ReleaseSlot(stmtId);
  KvError(code, text, object);
}

void KvSQL_Log(const char* text) {
  if (!KvSQL_Logging || !logFile) return;
  // Flushed after each text, so the trace is complete up to the last call even if the process
  // dies. A write that fails raises an error, which means that tracing can end a request.
  if (std::fputs(text ? text : "NULL", logFile) < 0 || std::fflush(logFile) != 0)
    KvError(KVSQL_ERR_TRACE, ErrnoTextFromUnix(errno), XLT("Error writing to log file"));
}

void KvSQL_LogDatum(KelData value) {
  if (!KvSQL_Logging || !logFile) return;
  KvDumpDatum(value, logFile);
}

// Mode 0 trims both ends, 1 the front, 2 the back; other modes change nothing. It copies nothing:
// for "  ab " with length 5, mode 0 returns the start plus 2 and length 2, mode 1 gives length 3,
// and mode 2 the unmoved start and length 4.
const char* KvSQL_TrimSpan(const char* text, size_t* length, int mode) {
  if (mode < 0 || mode > 2) return text;
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t begin = 0, end = *length;
  if (mode != 2)
    while (begin < end && blank(text[begin])) ++begin;
  // Stopping at begin keeps a text made of blanks from running below its start; it ends with
  // length 0.
  if (mode != 1)
    while (end > begin && blank(text[end - 1])) --end;
  *length = end - begin;
  return text + begin;
}

void KvSQL_TrimString(char* text, int mode) {
  if (!text) return;
  size_t length = std::strlen(text);
  const char* kept = KvSQL_TrimSpan(text, &length, mode);
  // Source and target overlap when blanks were cut at the front, so memmove is needed. The
  // terminator is written afterwards, at the new length, which never exceeds the old one.
  std::memmove(text, kept, length);
  text[length] = '\0';
}
