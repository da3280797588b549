// kelmain, the main routine of every service program: command line, the dispatcher's
// start-up answers (socket path, service name), registration with the daemon,
// listeners or a handed-over descriptor, serving one client at a time or all at once,
// clean-up and exit.
#include "kvsvcmain.h"

#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "kvclient.h"
#include "kvusage.h"
#include "rpcclient.h"
#include "rpcserver.h"
#include "sockerrs.h"

std::string KvMyProgramName;
int KvMultiClient = 0;
KvIOChannel* kelChanP = nullptr;
KvDisconnectFn KvDisconnectHandler = nullptr;
int KvExitMethod = 0;

namespace {

constexpr size_t kMaxProgramName = 1025;

jmp_buf outOfMemory;

[[noreturn]] void ExitAsAsked() {
  std::fflush(nullptr);
  if (KvExitMethod == 1) _exit(0);
  if (KvExitMethod == 2) kill(getpid(), SIGKILL);
  std::exit(0);
}

[[noreturn]] void DaemonFailed(const char* text, const char* source) {
  std::printf("%s: %s\n", source ? source : "", text ? text : "");
  std::fflush(stdout);
  std::exit(1);
}

// The string an answer of the dispatcher holds at index i (the answer itself when it
// is a string and i is 0); empty for anything else.
std::string TextOf(KelData answer, int i) {
  KelData item = KvIsArray(answer) ? KvArrayElement(answer, i) : (i == 0 ? answer : KV_NULL);
  return KvIsString(item) ? std::string(KvStrPtrFromDataPtr(item)) : std::string();
}

std::string AskDispatcher(int code, KelData args, std::string* second) {
  int status = 0;
  KelData answer = KvDispatch(code, args, &status);
  std::string first = TextOf(answer, 0);
  if (second && KvIsArray(answer)) *second = TextOf(answer, 1);
  KvFreeData(answer);
  return first;
}

// The message [0, null] in the unpacked form: tells the parent the service is ready.
void AnnounceOnChannel(int fd) {
  KelData hello = KvMakeArray(2);
  hello = KvWriteArray(hello, 0, KvMakeIntData(0));
  char* buffer = nullptr;
  const int n = KvMemWriteMessage(hello, 0, &buffer);
  KvFreeData(hello);
  const long written = KvWriteAll(fd, buffer, size_t(n));
  KvFree(buffer);
  if (written != n) std::exit(1);
}

void PrintUsage() {
  std::printf("Usage:\n");
  std::printf("\t %s <socket> [-slave]\n", KvMyProgramName.c_str());
  std::fflush(stdout);
}

}  // namespace

void KvSetDisconnectHandler(KvDisconnectFn fn) { KvDisconnectHandler = fn; }

void KvSetProgramName(const char*) {}

void kelmain(int argc, char** argv) {
  KvMyProgramName.assign(argc > 0 && argv[0] ? argv[0] : "");
  if (KvMyProgramName.size() > kMaxProgramName) KvMyProgramName.resize(kMaxProgramName);
  if (KvHelpAsked(argc, argv)) {
    PrintUsage();
    std::exit(0);
  }
  KvDebugWaitWhileFileExists("/tmp/debug_svcrpc3");
  if (const char* any = std::getenv("KV_LISTEN_ANY")) KvTcpListenAny = std::strcmp(any, "1") == 0;

  // An option is never taken for the socket path, so that "prog -slave" does not
  // listen on a port read from "-slave".
  std::string path = argc > 1 && argv[1][0] != '-' ? argv[1] : "";
  std::string secondPath;
  bool slave = false, forkFlag = false, service = false, channelMode = false;
  int channelFd = -1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (!std::strcmp(a, "-sockname") && i + 1 < argc) {
      path = argv[++i];
    } else if (!std::strcmp(a, "-slave")) {
      slave = true;
    } else if (!std::strcmp(a, "-fork")) {
      forkFlag = true;
    } else if (!std::strcmp(a, "-service")) {
      service = true;
    } else if (!std::strcmp(a, "-channel") && i + 1 < argc) {
      channelMode = true;
      channelFd = std::atoi(argv[++i]);
    }
  }

  if (setjmp(outOfMemory)) {
    std::printf("Out of memory\n");
    std::fflush(stdout);
    std::exit(1);
  }
  KvMallocAborter(outOfMemory);

  KelData args = KvMakeArray(0);
  for (int i = 0; i < argc; ++i) args = KvAddStrToArray(args, i, argv[i]);
  int status = 0;
  KvFreeData(KvDispatch(KV_MAIN_STARTING, args, &status));

  int mainFd = 0, secondFd = 0;
  if (!channelMode) {
    if (!service && path.empty()) path = AskDispatcher(KV_MAIN_SOCKET_PATH, args, &secondPath);
    const std::string name = service ? std::string() : AskDispatcher(KV_MAIN_SERVICE_NAME, args, nullptr);
    if (!name.empty()) {
      int code = 0;
      const char* text = nullptr;
      const char* source = nullptr;
      const int fd = KvNetConnect(nullptr, &code, &text, &source);
      if (fd < 0) DaemonFailed(text, source);
      KvSendMessageToServer(fd, 4, KV_NULL, &code, &text, &source);
      KelData reply = code ? KV_NULL : KvGetResponseFromServer(fd, &code, &text, &source);
      KvClientDisConnect(fd);
      if (code) DaemonFailed(text, source);
      if (KvIsString(reply)) path = KvStrPtrFromDataPtr(reply);
      KvFreeData(reply);
      KvNetRegisterService(path.c_str(), name.c_str(), 1, "", &code, &text, &source);
      if (code) DaemonFailed(text, source);
    }
    if (path.empty()) {
      PrintUsage();
      std::exit(1);
    }
    KvOpenDualServer(path.c_str(), secondPath.c_str(), forkFlag, &mainFd, &secondFd, 0);
  }

  KvFreeData(KvDispatch(KV_MAIN_READY, args, &status));
  KvFreeData(args);

  if (channelMode) {
    AnnounceOnChannel(channelFd);
    int served;
    while ((served = KvSockTop(channelFd)) == KV_STATUS_CONTINUE) {
    }
    if (served == KV_STATUS_FATAL) KvErrnoError("io");
  } else if (KvMultiClient) {
    kelChanP = KvIORegisterService(mainFd, KvIOKelSvrAccept);
    if (secondFd > 0) KvIORegisterService(secondFd, KvIOKelSvrAccept);
    KvIOSelect(nullptr);
  } else {
    KvServerDualMainLoop(mainFd, secondFd, path[0] == '/', !slave);
  }

  if (KvDisconnectHandler) KvDisconnectHandler();
  if (!channelMode && path[0] == '/') unlink(path.c_str());
  if (!channelMode && !secondPath.empty()) unlink(secondPath.c_str());
  ExitAsAsked();
}

void KvSocketMain(const char* path, int forkFlag, int keepRunning) {
  const int fd = KvOpenServer(path, forkFlag);
  const bool isPath = path && path[0] == '/';
  KvServerMainLoop(fd, isPath, keepRunning);
  if (isPath) unlink(path);
  std::exit(0);
}
