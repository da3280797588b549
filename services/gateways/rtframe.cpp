// The real-time engine's program frame: the command line, the one accepted client,
// the select loop that serves one request per turn and then flushes, signals, exits
// with the fatal-abort report, tracing, the command table and the messages the
// engine sends on its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kvclient.h"
#include "kvdump.h"
#include "kvusage.h"
#include "rpcclient.h"
#include "rpcserver.h"
#include "rtfeed.h"
#include "sockerrs.h"

#ifndef KV_RT_RELEASE
#define KV_RT_RELEASE 4.0
#endif
#ifndef KV_RT_BUILD
#define KV_RT_BUILD "1"
#endif
#ifndef KV_RT_VERSION
#define KV_RT_VERSION "4.0 build " KV_RT_BUILD
#endif

int rt_argc = 0;
char** rt_argv = nullptr;
std::string pathName;
std::string SystemDir;
std::string sockname;
int CommandChannel = -1;
int RemoteStart = 0;
// RtInit's last result. Above 0 it is watched in RtBasicRun, -2 hands the program to RtMainLoop,
// and -1 stands until a channel is opened.
int feed_channel = -1;
int Trace = 0;
int Verbose = 0;
std::string rtTraceFile;
int rtCoreOnExit = 0;
std::string rtCoreDir;
int Compatibility = 0;

namespace {

int listenFd = -1;
// Set when the engine listens on a name that begins with "/", so that RtBasicShutdown removes the
// socket's file.
bool sockIsPath = false;
bool forkFlag = false;
FILE* traceFile = nullptr;
jmp_buf dieGraceFully;

constexpr size_t kPathNameSize = 1025;
constexpr size_t kSocknameSize = 300;

// Keeps at most size - 1 bytes, what a C buffer of that size holds beside its closing zero: with
// size 300, a name of 400 bytes keeps 299.
std::string Cut(const std::string& text, size_t size) { return text.size() < size ? text : text.substr(0, size - 1); }

// The request's status of KvSockTop: the quit flag after a reply, 2 when the client
// went away, -1 on an error.
int ServeOneRequest() {
  RT_TRACE("KVRT:    About to read command channel...\n");
  fd_set probe;
  FD_ZERO(&probe);
  FD_SET(CommandChannel, &probe);
  timeval zero{0, 0};
  // The zero timeout makes this a poll. When nothing can be read, 0 goes back to the run loop,
  // which takes it as "go on", and the engine does not block in a read.
  if (select(CommandChannel + 1, &probe, nullptr, nullptr, &zero) <= 0) {
    RT_TRACE("KVRT: *** READ WOULD BLOCK!\n");
    return 0;
  }
  RT_TRACE("KVRT:    Read won't block...\n");
  return KvSockTop(CommandChannel);
}

void RtOnSignal(int sig);

void RtInstallSignals() {
  for (int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGQUIT, SIGTRAP, SIGBUS, SIGILL, SIGINT, SIGFPE, SIGSEGV, SIGTERM})
    signal(sig, RtOnSignal);
  // Ignored so that writing to the terminal from the background does not stop the engine and
  // losing the terminal does not end it.
  signal(SIGTTOU, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
}

void RtOnSignal(int sig) {
  signal(sig, RtOnSignal);
  if (sig == SIGTERM || sig == SIGINT) RtExit(0, "Killed by signal");
  char text[64];
  std::snprintf(text, sizeof text, "Caught signal %d", sig);
  // Default actions return for signals 1 to 31 before the report is written: a second fault then
  // ends the process at once instead of entering this handler again.
  for (int s = 1; s < 32; ++s) signal(s, SIG_DFL);
  RtFatalAbort(text);
}

// Accepts the one client; peers of another user are refused and the wait goes on.
int AcceptClient() {
  for (;;) {
    int fd = accept(listenFd, nullptr, nullptr);
    if (fd < 0) {
      if (errno == EINTR) continue;
      KvErrnoError("channel");
    }
    if (KvPeerIsOwner(fd)) return fd;
    close(fd);
  }
}

}  // namespace

const char* GetTempDir() { return "/tmp"; }

int RtSockMakeChannelNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 ? 1 : 0;
}

void RtTracer(const char* format, ...) {
  // Opened at the first trace after rtTraceFile is set. If that fails, traceFile stays null, this
  // line goes to stderr and the next call tries again.
  if (!rtTraceFile.empty() && !traceFile) {
    // Owner-only, and never written through a symbolic link planted at the path.
    int fd = open(rtTraceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) traceFile = fdopen(fd, "w");
    if (traceFile) {
      time_t now = time(nullptr);
      std::fprintf(traceFile, "Started logging at %s", ctime(&now));
    }
  }
  FILE* out = traceFile ? traceFile : stderr;
  va_list args;
  va_start(args, format);
  std::vfprintf(out, format, args);
  va_end(args);
  std::fflush(out);
}

// Does not open the trace file itself, so the dump goes to stderr until an RtTracer call has
// opened it; RtFlush calls RtTracer first.
void RtTraceDump(KelData value) { KvDumpDatum(value, traceFile ? traceFile : stderr); }

// The text lives in a static buffer that the next call rewrites. With the default macros the build
// "1" does not begin with '0' and %g prints 4.0 as 4, so the name is "Realtime Engine 4(1)".
const char* RtEngineName() {
  static char name[200];
  const char* build = KV_RT_BUILD;
  if (build[0] == '0')
    std::snprintf(name, sizeof name, "Developer's Engine %s", KV_RT_VERSION);
  else
    std::snprintf(name, sizeof name, "Realtime Engine %g(%s)", double(KV_RT_RELEASE), build);
  return name;
}

// Builds "record message", cut to 255 bytes, and sends it on the data channel as [1, [severity,
// text, service]]; the leading 1 tells it from the value batches of RtFlush, which begin with 0.
void RtThrowMessage(int severity, const char* service, const char* record, const char* message) {
  std::string text;
  if (record && *record) text = record;
  if (message && *message) {
    if (!text.empty()) text += ' ';
    text += message;
  }
  text = Cut(text, 256);
  // Severities 1 to 3 become 500 to 502. As this runs first, the compatibility bit below then
  // turns each of them, like any other above 3, into 502; 0 and below stay as they are.
  if (severity >= 1 && severity <= 3) severity += 499;
  if ((Compatibility & 1) && severity > 3) severity = 502;
  RT_TRACE("KVRT: RtThrowMessage: svc <%s>: msg <%s>: severity <%d>\n", service ? service : "", text.c_str(),
           severity);
  if (RtChannelSocket() < 0) return;
  KelData body = KvBuildArray("iss", severity, text.c_str(), service ? service : "");
  RtSendMessage(KvBuildArray("iv", 1, body));
}

void RtFatalAbort(const char* text) {
  // Taken first, since chdir, getcwd and open below may overwrite it.
  int savedErrno = errno;
  // The chdir comes before getcwd, so the report names the directory in which abort() then runs.
  if (!rtCoreDir.empty() && chdir(rtCoreDir.c_str()) != 0) {
    // The report says where the core went; staying here is the fallback.
  }
  char cwd[1025] = "";
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
  char report[2300];
  std::snprintf(report, sizeof report, "CorvexRt: %s (errno %d)\nCorvexRt: core at %s\n", text, savedErrno, cwd);
  const size_t length = std::strlen(report);
  int console = open("/dev/console", O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (console >= 0) {
    if (write(console, report, length) < 0) {
      // Nothing else to tell: the report file follows.
    }
    close(console);
  }
  std::string errorFile = std::string(GetTempDir()) + "/CorvexRtError";
  // Removes an earlier report, since the O_EXCL open below fails on an existing file.
  unlink(errorFile.c_str());
  // Created afresh and owner-only; a link planted in its place after the unlink
  // makes the open fail rather than write elsewhere.
  int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) {
    if (write(fd, report, length) < 0) {
      // The console copy is all there is then.
    }
    close(fd);
  }
  abort();
}

void doCoreOnExit(int code) {
  char text[64];
  std::snprintf(text, sizeof text, "exit(%d) called.", code);
  RtFatalAbort(text);
}

// Does not return. exit() runs the handler registered in kvrtmain, but not RtBasicShutdown: a
// caller that needs the sockets shut down and the socket file removed calls that first, as
// RtHandleFds does.
void RtExit(int code, const char* text) {
  char full[600];
  std::snprintf(full, sizeof full, "RtExit code %d, %s", code, text);
  if (rtCoreOnExit) RtFatalAbort(full);
  RT_TRACE("KVRT: %s\n", full);
  exit(code);
}

int RtSetSelectOwner(int fd) {
  feed_channel = fd;
  return fd;
}

void RtSetUpFds(fd_set* readSet, fd_set* writeSet, timeval* timeout) {
  if (CommandChannel >= 0) FD_SET(CommandChannel, readSet);
  // Watched for writing only while a backlog waits: a connected socket is usually writable, and
  // select would then return at once turn after turn.
  if (RtChannelHeld() && RtChannelSocket() >= 0) FD_SET(RtChannelSocket(), writeSet);
  timeout->tv_sec = 0;
  timeout->tv_usec = 500000;
}

void RtTimeout() { RtFlush(); }

// Handles the backlog, one request and then the flush, so that changes the request caused can
// leave in the same turn. A result other than 0 ends the loop in kvrtmain.
int RtHandleFds(fd_set* readSet, fd_set* writeSet) {
  int status = 0;
  const int channel = RtChannelSocket();
  // Written before the request is served, because the request may close this very channel and the
  // bit in writeSet would then belong to a descriptor that is gone.
  if (channel >= 0 && FD_ISSET(channel, writeSet)) WriteChannel(nullptr, 0);
  if (CommandChannel >= 0 && FD_ISSET(CommandChannel, readSet)) {
    RT_TRACE("KVRT: There is data on the CommandChannel: fd %d\n", CommandChannel);
    status = ServeOneRequest();
    if (status == -1) {
      RT_TRACE("KVRT: code is -1, errno is %d, IO error on CommandChannel\n", errno);
      RT_TRACE("KVRT: shutting down...\n");
      RtBasicShutdown();
      RtExit(1, "IO Error on CommandChannel");
    }
    // RtOpenChannel merely noted the channel; connecting and RtInit wait until the request is
    // finished.
    if (ChannelsToBeOpened) OpenDataFeedChannels();
  }
  RtFlush();
  return status;
}

namespace {

void PrintUsage() {
  std::printf("Usage:\n");
  std::printf("\t %s <socket>\n", pathName.c_str());
  std::fflush(stdout);
}

}  // namespace

void RtBasicInit(int argc, char** argv) {
  rt_argc = argc;
  rt_argv = argv;
  pathName = Cut(argc > 0 ? argv[0] : "", kPathNameSize);
  sockname.clear();
  if (argc < 2) {
    PrintUsage();
    RtExit(1, "Improper command line");
  }
  sockname = Cut(argv[1], kSocknameSize);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-sockname") == 0) {
      // The flag follows its value: "engine -fork /tmp/s -sockname" listens on "/tmp/s", and
      // without the flag the first argument is the name. The test i > 1 keeps argv[0] from being
      // taken.
      if (i > 1) sockname = Cut(argv[i - 1], kSocknameSize);
    } else if (std::strcmp(argv[i], "-fork") == 0) {
      forkFlag = true;
    } else if (std::strcmp(argv[i], "-channel") == 0 && i + 1 < argc) {
      // The client is already connected on this descriptor, so RtBasicInit later neither listens
      // nor accepts. The ++i steps over the number.
      CommandChannel = std::atoi(argv[++i]);
      RemoteStart = 1;
    }
  }
  if (setjmp(dieGraceFully) != 0) {
    std::printf("Out of memory\n");
    std::fflush(stdout);
    RtExit(1, "Out of memory");
  }
  KvMallocAborter(dieGraceFully);
  RtInstallSignals();
  KvDispatch = RtKvDispatch;
  if (RemoteStart) {
    if (forkFlag) ForkOurselves();
    int code = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    KvSendMessageToServer(CommandChannel, 0, KV_NULL, &code, &text, &source);
    return;
  }
  listenFd = KvOpenServerWithHandle(sockname.c_str(), 0, forkFlag ? 1 : 0);
  sockIsPath = !sockname.empty() && sockname[0] == '/';
  int quit = 0;
  KvFreeData(RtKvDispatch(0, KV_NULL, &quit));
  RT_TRACE("KVRT: Waiting for connection...\n");
  CommandChannel = AcceptClient();
  RT_TRACE("KVRT: channel is %d\n", CommandChannel);
}

int RtBasicRun(int argc, char** argv) {
  // RtMainLoop does not return. The turns before the first OPEN_CHANNEL run through the code
  // below, since feed_channel starts at -1.
  if (feed_channel == -2) RtMainLoop(argc, argv);
  fd_set readSet, writeSet;
  timeval timeout{};
  RtStartTurn(&readSet, &writeSet, &timeout);
  if (feed_channel >= 0) FD_SET(feed_channel, &readSet);
  int ready = select(FD_SETSIZE, &readSet, &writeSet, nullptr, &timeout);
  if (ready < 0) {
    RT_TRACE("KVRT: RtBasicRun: select: errno %d\n", errno);
    // After a failed select, for instance one interrupted by a signal, the sets hold nothing to
    // act on; 0 makes the caller start a new turn.
    return 0;
  }
  if (ready == 0) {
    RtTimeout();
    return 0;
  }
  // The feed is read before RtHandleFds, whose closing flush can then send the values it has just
  // delivered.
  if (feed_channel > 0 && FD_ISSET(feed_channel, &readSet) && RtReadData() == 1) return 1;
  return RtHandleFds(&readSet, &writeSet);
}

void RtBasicShutdown() {
  // Comes first, while the records still carry the feed's handles: RtResetWatchList below discards
  // the records without freeing those handles.
  RtUninit();
  if (CommandChannel >= 0) {
    shutdown(CommandChannel, SHUT_RDWR);
    close(CommandChannel);
    CommandChannel = -1;
    if (listenFd >= 0) close(listenFd);
    listenFd = -1;
  }
  if (feed_channel > 0) {
    shutdown(feed_channel, SHUT_RDWR);
    close(feed_channel);
  }
  feed_channel = -1;
  RtResetWatchList();
  // sockIsPath stays false after a start with "-channel", so a path this process did not listen on
  // is left alone.
  if (sockIsPath) unlink(sockname.c_str());
}

int kvrtmain(int argc, char** argv) {
  if (KvHelpAsked(argc, argv)) {
    pathName = Cut(argv[0], kPathNameSize);
    PrintUsage();
    return 0;
  }
  // Opt-in waits for a debugger to attach (KV_DEBUG_WAIT).
  KvDebugWaitWhileFileExists("/tmp/DBX_DOZURA");
  // The feeds end the program with exit() from their loops: what the engine holds
  // is released before the static tables go.
  std::atexit([] {
    RtResetWatchList();
    RtResetContributions();
  });
  const std::string program = argc > 0 ? argv[0] : "";
  const size_t slash = program.rfind('/');
  SystemDir = Cut(slash == std::string::npos ? "." : program.substr(0, slash), kPathNameSize);
  RtBasicInit(argc, argv);
  KvDebugWaitWhileFileExists("/tmp/DBX_RTRUN");
  int status = 0;
  // Runs until a turn gives a nonzero status, which kvrtmain also returns: 1 when the feed stops
  // the engine, 2 when the client went away.
  while ((status = RtBasicRun(argc, argv)) == 0) {
  }
  RtBasicShutdown();
  return status;
}

// ---- the command table ------------------------------------------------------------

namespace {

std::string Text(KelData data, int i) { return KvStrFromArray(data, i); }

KelData ConfigReply(KelData data) {
  RT_TRACE("KVRT: CONFIG: Config data...\n");
  // An array of two elements or fewer carries no configuration: the default lines are used and
  // freed here, whereas the request's own data is left to the caller.
  if (!KvIsArray(data) || KvArraySize(data) <= 2) {
    KelData lines = RtDefaultConfig();
    RtConfig(lines);
    KvFreeData(lines);
  } else {
    RtConfig(data);
  }
  const char* lib = RtClientLib();
  KelData reply = KvBuildArray("sssibdb", RtEngineName(), RtClientName(), lib ? lib : "", 2, 1, bufbrk(), 1);
  if (!RecordFileName.empty()) RtBeginRecording(RecordFileName.c_str());
  return reply;
}

}  // namespace

KelData RtKvDispatch(int code, KelData data, int* quit) {
  // Cleared for each command; otherwise the 1 set by PUBLISH_ASYNC would also suppress the reply
  // to the next one.
  KvnetNoResponse = 0;
  RT_TRACE("KVRT: KvDispatch Entered...\n");
  switch (code) {
    case -1:
      RT_TRACE("KVRT: QuitNow!!!!!\n");
      *quit = 1;
      return KV_NULL;
    case 0:
      RT_TRACE("KVRT: Datafeed Gateway Started...\n");
      return KV_NULL;
    case 1:
      RT_TRACE("KVRT: Get Registry...\n");
      return KV_NULL;
    case 2:
      RT_TRACE("KVRT: REGISTER: Register for task %d...\n", KvIntFromArray(data, 1));
      RtRegister(Text(data, 0).c_str(), KvIntFromArray(data, 1), KvIntFromArray(data, 2), Text(data, 3).c_str());
      return KV_NULL;
    case 3:
      RT_TRACE("KVRT: OPEN_CHANNEL: Open Channel <%s>...\n", Text(data, 0).c_str());
      RtOpenChannel(Text(data, 0).c_str(), Text(data, 1).c_str(), KvIntFromArray(data, 2), Text(data, 3).c_str());
      return KV_NULL;
    case 4:
      RT_TRACE("KVRT: VFY_CHANNEL: Verify channels opened okay...\n");
      RtVerifyChannel(Text(data, 0).c_str());
      return KV_NULL;
    case 6:
      RT_TRACE("KVRT: UNREGISTER: Unregister for task %d...\n", KvIntFromArray(data, 1));
      RtUnRegister(Text(data, 0).c_str(), KvIntFromArray(data, 1), KvIntFromArray(data, 2), Text(data, 3).c_str());
      return KV_NULL;
    case 7:
      RT_TRACE("KVRT: CLOSE_CHANNEL: Close Channel <%s>...\n", Text(data, 0).c_str());
      RtCloseChannel(Text(data, 0).c_str());
      return KV_NULL;
    case 8:
      RT_TRACE("KVRT: CLOSE_ORPHANS: Close Unused Channels...\n");
      return KV_NULL;
    case 9:
      RT_TRACE("KVRT: PUBLISH: Publish...\n");
      RtPublish(data);
      return KV_NULL;
    case 10:
      RT_TRACE("KVRT: TASK_UNREGISTER: UnRegister all for task...\n");
      RtTaskUnRegister(KvIntFromArray(data, 0));
      return KV_NULL;
    case 11:
      RT_TRACE("KVRT: TASK_XOFF: task %d...\n", KvIntFromArray(data, 0));
      RtTaskXOFF(KvIntFromArray(data, 0));
      return KV_NULL;
    case 12:
      RT_TRACE("KVRT: TASK_XON: task %d\n", KvIntFromArray(data, 0));
      RtTaskXON(KvIntFromArray(data, 0));
      return KV_NULL;
    case 13:
      return ConfigReply(data);
    case 14:
      RT_TRACE("KVRT: SYNC_DATA:  Sync Data...\n");
      // Goes through the data channel behind any backlog, so the client reads it after what was
      // sent before it.
      RtSendMessage(KvBuildArray("iv", 0, KV_NULL));
      return KV_NULL;
    case 15:
      RT_TRACE("KVRT: PUBLISH_ASYNC: Publish...\n");
      RtPublish(data);
      KvnetNoResponse = 1;
      return KV_NULL;
    case 16:
      RT_TRACE("KVRT: WATCHED PUBLISH: Watched Publish...\n");
      // No reply whatever happens, also when the request is refused.
      KvnetNoResponse = 1;
      RtDoingWatchedPublish = 1;
      RtWatchedPublish(data);
      return KV_NULL;
    case 17:
      RT_TRACE("KVRT: UNPUBLISH: UnPublish...\n");
      RtUnPublish(Text(data, 0).c_str(), KvIntFromArray(data, 1), KvIntFromArray(data, 2), Text(data, 3).c_str());
      return KV_NULL;
    case 5:
    case 18:
      return KV_NULL;
    case 19: {
      RT_TRACE("KVRT: SQL_REGISTER: Register feedsql for %d in %d...\n", KvIntFromArray(data, 2),
               KvIntFromArray(data, 1));
      const std::string designated = Text(data, 0);
      std::string service;
      NextToken(designated.c_str(), &service);
      // Comes first because RtRegister already resolves field names through the feed.
      RtPreregister(service.c_str(), KvArrayElement(data, 4));
      RtRegister(designated.c_str(), KvIntFromArray(data, 1), KvIntFromArray(data, 2), Text(data, 3).c_str());
      return KV_NULL;
    }
    case 20:
      RT_TRACE("KVRT: BEGIN_RECORDING: Begin recording...\n");
      RtBeginRecording(Text(data, 0).c_str());
      return KV_NULL;
    case 21:
      RT_TRACE("KVRT: END_RECORDING: End recording...\n");
      RtEndRecording();
      return KV_NULL;
    case 22:
      RT_TRACE("KVRT: RQ5_FUNC\n");
      return RtRq5Funcs(data);
    case 23: {
      const std::string first = Text(data, 0).substr(0, 31);
      const std::string second = Text(data, 1).substr(0, 39);
      char* info = GetFullInfoStr(first.c_str(), second.c_str());
      // The hook returns null in these programs, so the reply is the blank tab-separated text; a
      // result of its own would have to come from malloc, as free() follows.
      KelData reply = KvMakeStrData(-1, info ? info : " \t \t");
      free(info);
      return reply;
    }
    case 24: {
      char* list = GetWatchListFromCache();
      KelData reply = KvMakeStrData(-1, list ? list : "\t");
      free(list);
      return reply;
    }
    default:
      return KvDispatch2(code, data, quit);
  }
}

// ---- hooks left empty in these programs ----------------------------------------------

void RtBeginRecording(const char*) {}
void RtEndRecording() {}
KelData RtRq5Funcs(KelData) { return KV_NULL; }
int SHLoadAndSnap_RQ5() { return 0; }
char* GetFullInfoStr(const char*, const char*) { return nullptr; }
char* GetWatchListFromCache() { return nullptr; }
KelData KvDispatch2(int, KelData, int*) { return KV_NULL; }
