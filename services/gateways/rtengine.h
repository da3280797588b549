// The real-time engine: a service program that keeps a watch list of the fields its
// client (a spreadsheet or a macro) watches, sends their changes on a data channel
// that the client names, and hands published values to a data source. The engine
// is one library; each program links it with one feed, a set of callbacks of fixed
// names (rtfeed.h) that connect it to its data source.
//
// One engine per process, single-threaded: everything happens between select calls
// of the engine's own loop or of the feed's.
#pragma once

#include <sys/select.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "kvvalue.h"

// ---- insert data -------------------------------------------------------------------

// Value types of insert data and of watched fields.
enum : int32_t {
  RT_TYPE_INT = 0,
  RT_TYPE_REAL = 1,
  RT_TYPE_TEXT = 2,
  RT_TYPE_ERROR = 3,
  RT_TYPE_NA = 4,
};

// The field number of a name that no feed knows.
constexpr int BAD_FID = -1;

// One field value between the engine and a feed. A text is owned by whoever owns the
// item (the engine copies what it keeps).
struct RtDatum {
  int32_t fid;
  int32_t type;
  union {
    int32_t i;
    double r;
    char* s;
  } value;
};
static_assert(sizeof(RtDatum) == 16, "insert data keeps its layout");

// ---- settings and state of the frame ------------------------------------------------

extern int rt_argc;
extern char** rt_argv;
extern std::string pathName;
extern std::string SystemDir;
extern std::string sockname;
extern int CommandChannel;
extern int RemoteStart;
extern int feed_channel;
extern int Trace;
extern int Verbose;
extern std::string rtTraceFile;  // empty: trace to standard error
extern int rtCoreOnExit;
extern std::string rtCoreDir;
extern int Compatibility;

// Settings read by CONFIG that the engine keeps for its feeds.
extern std::string kvSystemDir;
extern std::string kvCustomDir;
extern std::string kvUserDir;
extern std::string kvHomeDir;
extern std::string RecordFileName;
extern int LogOverLoad;
extern int LogPipeFilling;
extern int LogWriteChannel;
extern int rtInsertValueEcho;
extern int mipsIgnoreSubjectComma;

// Flow settings of the watch list.
extern int Pacing;
extern int cur_pace;
extern int RtFlushInterval;
extern int subscribePending;
extern int flushPending;
extern int subscribeAll;
extern int ChannelsToBeOpened;

// ---- the frame ---------------------------------------------------------------------

// The program: start-up, the loop and the exit status (1 after QUIT, 2 when the
// client went away).
int kvrtmain(int argc, char** argv);
void RtBasicInit(int argc, char** argv);
int RtBasicRun(int argc, char** argv);
void RtBasicShutdown();
// One turn's descriptors: the command channel to read, the data channel to write
// while it holds a backlog; the timeout of 0.5 s.
void RtSetUpFds(fd_set* readSet, fd_set* writeSet, timeval* timeout);
// Serves what select found: the backlog, one client request, then a flush. The
// request's status (1 QUIT, 2 client gone) or 0.
int RtHandleFds(fd_set* readSet, fd_set* writeSet);
void RtTimeout();
// The start of one turn of a select loop: both sets cleared, then RtSetUpFds.
inline void RtStartTurn(fd_set* readSet, fd_set* writeSet, timeval* timeout) {
  FD_ZERO(readSet);
  FD_ZERO(writeSet);
  RtSetUpFds(readSet, writeSet, timeout);
}
int RtSetSelectOwner(int fd);

// The command table.
KelData RtKvDispatch(int code, KelData data, int* quit);

// Messages to the client: severities 1 to 3 are sent as 500 to 502.
void RtThrowMessage(int severity, const char* service, const char* record, const char* message);
[[noreturn]] void RtExit(int code, const char* text);
[[noreturn]] void RtFatalAbort(const char* text);
[[noreturn]] void doCoreOnExit(int code);
void RtTracer(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* RtEngineName();
// Writes a value readably where the traces go (the Verbose dumps).
void RtTraceDump(KelData value);

// Engine traces appear only while Trace is on.
#define RT_TRACE(...)                     \
  do {                                    \
    if (Trace) RtTracer(__VA_ARGS__);     \
  } while (0)

const char* GetTempDir();
int RtSockMakeChannelNonBlocking(int fd);
// A registration text with its blanks tidied (at most 127 characters); none
// (empty) for an empty text.
std::string srcDataParse(const std::string& text);

// ---- the watch list ----------------------------------------------------------------

struct WatchRecord;

// Whether a field name is a field number: digits, optionally after one "-".
bool RtIsFieldNumber(const std::string& name);
// Frees the text of an item (when it holds one) and clears the value.
inline void RtFreeDatumText(RtDatum* d) {
  if (d->type == RT_TYPE_TEXT) free(d->value.s);
  d->value.s = nullptr;
}

// The next byte-30-separated token of a registration text: the token is stored in
// *token; the rest after the separator is returned, null at the end.
const char* NextToken(const char* text, std::string* token);

WatchRecord* find_record(const char* service, const char* record);
int RtDispatchData(WatchRecord* record, const char* service, const char* recordName, int count,
                   const RtDatum* items);
int RtFetchCurrentFromWatchList(RtDatum* out, WatchRecord* record, const char* service,
                                const char* recordName, const RtDatum* wanted);
void RtMarkRecordError(WatchRecord* record, const char* service, const char* recordName, int errorType,
                       const char* message);
void RtMarkFieldError(WatchRecord* record, const char* service, const char* recordName, int fid,
                      int errorType, const char* message);
void RtSourceStatus(const char* service, int state);
void* RtGetClientData(WatchRecord* record);
int RtSetSubscribeAll(int flag);
void RtFlushWriteBuffers();
void RtFlush();

// Commands of the watch list.
void RtRegister(const char* designated, int task, int dest, const char* reader);
void RtUnRegister(const char* designated, int task, int dest, const char* reader);
void RtTaskUnRegister(int task);
void RtTaskXOFF(int task);
void RtTaskXON(int task);
void RtOpenChannel(const char* path, const char* reader, int port, const char* host);
void RtVerifyChannel(const char* path);
void RtCloseChannel(const char* path);
void OpenDataFeedChannels();
// All output to the client: one complete message, owned from here on (null: only
// write the backlog).
void WriteChannel(char* bytes, int length);
// Encodes a message and sends it through WriteChannel; the value is freed.
void RtSendMessage(KelData message);

// The task table: a slot for the task (taken when free), or -1 when all 255 are.
int NeedTaskDex(int task);
int GetTaskDex(int task);
int TaskIdOfDex(int dex);
bool TaskIsHeld(int dex);
// Whether the data channel exists and its reader is the name.
bool RtReaderHasChannel(const char* reader);
// The data channel's socket, -1 when none; whether it holds a backlog.
int RtChannelSocket();
bool RtChannelHeld();
// The engine's state back to that of a fresh process (for programs that run an
// engine more than once, such as tests of the library).
void RtResetWatchList();

// ---- configuration, publishing and contributions ------------------------------------

void RtConfig(KelData lines);
KelData RtDefaultConfig();
void RtPublish(KelData data);
void RtWatchedPublish(KelData data);
void RtUnPublish(const char* designated, int task, int dest, const char* reader);
void RtTaskUnPublish(int task);
int RtDispatchContrib(int tag, const char* service, const char* record, int count, const RtDatum* items);
void RtSetAsyncInsertMode(int mode);
int RtInsertFieldless(const char* service, const char* record, RtDatum* item);
void RtContribSourceStatus(const char* service, int state);
// Flush steps of the contributions: inserts waiting, statuses waiting.
bool RtContribInsertsPending();
bool RtContribStatusPending();
void CtbFlushInserts();
void CtbSendUpdate();
void CtbPrintList();
// Frees the whole contribution table.
void RtResetContributions();

extern int RtDoingWatchedPublish;

// The contribution table, for feeds that keep their own contribution records.
struct CtbService;
struct CtbRecord;
struct CtbFieldList;
struct CtbField;
CtbService* CtbFindService(const char* name);
CtbService* CtbFindCreateService(const char* name);
CtbRecord* CtbAddRecord(const char* service, const char* record);
CtbRecord* CtbFindRecord(CtbService* service, const char* record);
CtbFieldList* CtbAddFieldList(CtbRecord* record, int taskDex, int dest);
CtbFieldList* CtbFindFieldList(CtbRecord* record, int taskDex, int dest);
CtbField* CtbAddField(CtbFieldList* list, int fid);
CtbField* CtbAddFoldField(CtbFieldList* list, int fid, int* found);
CtbField* CtbFindField(CtbFieldList* list, int fid);
void CtbDelField(CtbFieldList* list, int fid);
void CtbDelFieldList(CtbRecord* record, int taskDex, int dest);
void CtbDelTaskFieldList(CtbRecord* record, int taskDex);
int CtbRecordIsEmpty(CtbRecord* record);
void CtbDelRecord(CtbService* service, const char* record);
void CtbDelService(const char* name);
void CtbServiceFieldStatus(CtbService* service, int status);

// Hooks that a build of the engine may fill; these programs leave them empty.
void RtBeginRecording(const char* fileName);
void RtEndRecording();
KelData RtRq5Funcs(KelData data);
int SHLoadAndSnap_RQ5();
char* GetFullInfoStr(const char* first, const char* second);
char* GetWatchListFromCache();
KelData KvDispatch2(int code, KelData data, int* quit);
