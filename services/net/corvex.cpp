// corvex: the program a user runs to start the suite. It reads its command line,
// finds the user's host program through the service daemon or starts it, hands it
// the things to open (or a macro call), and serves the host's shell commands over a
// pair of pipes for as long as the host runs.
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kvclient.h"
#include "kvprocrun.h"
#include "kvstart.h"
#include "kvusage.h"
#include "launcher.h"
#include "pathutil.h"
#include "rpcclient.h"
#include "shellsrv.h"

namespace {

LauncherOptions opts;
std::string suiteDir;
std::string lockPath;
bool holdLock = false;
bool hostStarted = false;
int requestPipe[2] = {-1, -1};  // host writes, launcher reads
int replyPipe[2] = {-1, -1};    // launcher writes, host reads
jmp_buf outOfMemory;

[[noreturn]] void LauncherExit(int status) {
  if (holdLock) unlink(lockPath.c_str());
  holdLock = false;
  std::fflush(nullptr);
  std::exit(status);
}

[[noreturn]] void SleepForever() {
  for (;;) sleep(5);
}

void GotUsr1(int) { received_sig_usr1 = 1; }

void ReleaseStartLock() {
  if (holdLock) unlink(lockPath.c_str());
  holdLock = false;
}

void Interrupted(int) {
  static const char message[] = "corvex: Interrupt\n";
  if (write(1, message, sizeof message - 1) < 0) {
  }
  if (holdLock) unlink(lockPath.c_str());
  _exit(1);
}

// The launcher serves no requests: a call here means something is badly wrong.
KelData NoDispatch(int, KelData, int*) {
  ReleaseStartLock();
  std::abort();
}

void InstallSignals() {
  struct sigaction usr1 {};
  usr1.sa_handler = GotUsr1;
  sigemptyset(&usr1.sa_mask);
  sigaddset(&usr1.sa_mask, SIGINT);
  sigaction(SIGUSR1, &usr1, nullptr);  // no SA_RESTART: a waiting call is interrupted
  struct sigaction intr {};
  intr.sa_handler = Interrupted;
  sigemptyset(&intr.sa_mask);
  sigaction(SIGINT, &intr, nullptr);
  struct sigaction chld {};
  chld.sa_handler = ChildTerminated;
  sigemptyset(&chld.sa_mask);
  chld.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &chld, nullptr);
}

bool NotThere(int code) {
  return code == 10253 || code == 10254 || code == 10258 || code == 10306 || code == 10313 || code == 10334;
}

[[noreturn]] void ReportAndExit(const char* step, int code, const char* text, const char* source) {
  std::printf("%s: %s: %s\n", step, source ? source : "", text ? text : "");
  LauncherExit(code ? code : 1);
}

int ConnectDaemon(const char* step) {
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  const char* host = opts.hostGiven ? opts.host.c_str() : nullptr;
  int fd = KvNetConnect(host, &code, &text, &source);
  if (fd < 0 && NotThere(code) && !host) {
    KvNetSetServerPath((suiteDir + "/kvdata/kvnet").c_str());
    fd = KvNetConnect(host, &code, &text, &source);
  }
  if (fd < 0) ReportAndExit(step, code, text, source);
  return fd;
}

// The start lock of this user: created exclusively, owner only, never through a link.
// 1 when it was free at once (or after a forced removal), 0 after waiting for it.
int TakeStartLock() {
  uid_t uid = getuid();
  if (uid >= 0x100000) uid -= 0x100000;
  char path[64];
  std::snprintf(path, sizeof path, "/tmp/kvl%x", unsigned(uid));
  lockPath = path;
  for (int attempt = 0; attempt < 60; ++attempt) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      close(fd);
      holdLock = true;
      return attempt == 0 ? 1 : 0;
    }
    sleep(1);
  }
  // Removed by force only when it is this user's own lock.
  struct stat st;
  if (lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) unlink(path);
  const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int err = errno;
    std::printf("%s: open: %s\n", path, std::strerror(err));
    LauncherExit(err);
  }
  close(fd);
  holdLock = true;
  return 1;
}

std::string ServiceName() {
  std::string user = opts.user;
  if (!opts.userGiven) {
    const passwd* pw = getpwuid(getuid());
    if (!pw) {
      std::perror("get user name");
      LauncherExit(1);
    }
    user = pw->pw_name;
  }
  std::string display = opts.displayGiven ? opts.display : "";
  if (display.empty()) {
    const char* env = std::getenv("DISPLAY");
    display = env ? env : "";
  }
  if (display.empty()) {
    std::printf("Before running this product, you must set\n");
    std::printf("your environment DISPLAY variable.\n");
    LauncherExit(1);
  }
  return "kvmain:" + user + ":" + display + ":" + std::to_string(long(getpid()));
}

// Asks the daemon for the host: the connection to it, or -1 when it is not there.
int FindHostService(int daemon, const std::string& name) {
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KelData request = KvMakeArray(2);
  request = KvAddStrToArray(request, 0, name.c_str());
  request = KvAddBoolToArray(request, 1, opts.hostGiven);
  KvSendMessageToServer(daemon, 1, request, &code, &text, &source);
  if (code) ReportAndExit("kvnet finding kvmain", code, text, source);
  KelData reply = KvGetResponseFromServer(daemon, &code, &text, &source);
  if (code) {
    if (code == 99 && text && std::strcmp(text, "No such service registered") == 0) {
      KvClientDisConnect(daemon);
      return -1;
    }
    ReportAndExit("kvnet finding kvmain", code, text, source);
  }
  if (reply == KV_NULL) return daemon;  // a relay: the daemon connection leads to the host
  if (!KvIsString(reply)) {
    KvFreeData(reply);
    KvClientDisConnect(daemon);
    return -1;
  }
  const std::string path = KvStrPtrFromDataPtr(reply);
  KvFreeData(reply);
  KvClientDisConnect(daemon);
  const int fd = KvClientConnect(0, path.c_str(), nullptr, &code, &text, &source);
  if (fd >= 0) return fd;
  if (NotThere(code)) return -1;
  ReportAndExit("start process", code, text, source);
}

void StartHost(const std::string& name) {
  if (pipe(requestPipe) != 0 || pipe(replyPipe) != 0) {
    std::printf("%s: %s: %s\n", "pipe", "could not get a pipe", std::strerror(errno));
    LauncherExit(255);
  }
  char command[8192];
  std::snprintf(command, sizeof command, "%s -helper %d %d %ld -servicename %s", (suiteDir + "/kvdata/kvmain").c_str(),
                int(getpid()), replyPipe[0], long(requestPipe[1]), name.c_str());
  std::string line = command;
  for (int i = 0; i < KvArraySize(opts.hostOptions); ++i) line += std::string(" ") + KvStrFromArray(opts.hostOptions, i);
  const int result = KvCallKvmain(line.c_str());
  if (result != 0) {
    std::printf("%s: %s\n", (suiteDir + "/kvdata/kvmain").c_str(), std::strerror(result));
    LauncherExit(result);
  }
  ReleaseStartLock();
  hostStarted = true;
  close(replyPipe[0]);
  close(requestPipe[1]);
}

int ConnectOrStartHost() {
  const std::string name = ServiceName();
  int daemon = ConnectDaemon("connect");
  for (;;) {
    const int fd = FindHostService(daemon, name);
    if (fd >= 0) return fd;
    if (hostStarted) {
      std::printf("kvnet error, kvmain already started.\n");
      LauncherExit(1);
    }
    if (TakeStartLock()) {
      StartHost(name);
      daemon = ConnectDaemon("finding kvmain");
    } else {
      ReleaseStartLock();
      daemon = ConnectDaemon("kvnet (re)connect");
    }
  }
}

bool SendCommandLine(int fd) {
  bool nothing = false;
  KelData list = GetRealCommandLineOptions(opts.modes, opts.call, &nothing);
  list = CompleteCommandLine(list, suiteDir, opts.call, nothing);
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KvSendMessageToServer(fd, 1, list, &code, &text, &source);
  if (code) return false;
  KvFreeData(KvGetResponseFromServer(fd, &code, &text, &source));
  return code == 0;
}

int CallHostMacro(int fd) {
  if (KvArraySize(opts.callArray) == 0) {
    std::printf("%s: -call: requires macro name\n", "corvex");
    PrintUsage();
    LauncherExit(1);
  }
  const std::string macro = KvStrFromArray(opts.callArray, 0);
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  KvSendMessageToServer(fd, 3, KvCopyData(opts.callArray), &code, &text, &source);
  if (code) {
    std::printf("%s: Err sending KVMAIN_CALL_MACRO: code %d: %s\n", "corvex", code, text ? text : "");
    return 1;
  }
  KelData reply = KvGetResponseFromServer(fd, &code, &text, &source);
  const bool integer = code == 0 && KvIsInt(reply);
  const int status = integer ? KvIntFromDataPtr(reply) : 1;
  if (!integer) std::printf("%s: \"%s\": %s\n", "corvex", macro.c_str(), text ? text : "");
  KvFreeData(reply);
  return status;
}

int ShellCommandServer() {
  if (std::getenv("CATCH_RUVE_SHELL_SERVER")) SleepForever();
  if (!opts.noBackground) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::printf("%s: shell commands fork: %s\n", "corvex", std::strerror(errno));
      return 1;
    }
    if (pid > 0) return 0;
  }
  return ServeShellCommands(requestPipe[0], replyPipe[1], opts.print);
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  if (KvHelpAsked(argc, argv)) {
    PrintUsage();
    return 0;
  }
  if (std::getenv("CATCH_RUVE_START")) SleepForever();
  if (setjmp(outOfMemory)) {
    std::printf("Out of memory\n");
    LauncherExit(1);
  }
  KvMallocAborter(outOfMemory);
  KvDispatch = NoDispatch;
  SetLocaleDefaults();
  InstallSignals();
  ParseLauncherOptions(argc, argv, &opts);
  if (opts.help) {
    PrintUsage();
    LauncherExit(0);
  }
  if (opts.version) {
    std::printf("Corvexware: %s\n", kCorvexVersion);
    LauncherExit(0);
  }
  char* dir = WhereAmI(argv[0]);
  suiteDir = dir;
  std::free(dir);
  set_shared_lib(suiteDir.c_str());

  int fd = ConnectOrStartHost();
  if (opts.test) {
    if (!hostStarted) {
      std::printf("kvmain already running.\n");
      LauncherExit(1);
    }
    close(fd);
    LauncherExit(ShellCommandServer());
  }
  if (hostStarted) {
    const pid_t pid = fork();
    if (pid < 0) {
      std::printf("%s: fork: %s\n", "corvex", std::strerror(errno));
      LauncherExit(1);
    }
    if (pid > 0) {
      // Only closed: a shutdown would end the child's use of the same connection.
      close(fd);
      LauncherExit(ShellCommandServer());
    }
    // The child hands over the command line; the server belongs to the parent.
    holdLock = false;
  }
  if (std::getenv("CATCH_RUVE_COMMANDLINE_SENDER")) SleepForever();
  bool sent = SendCommandLine(fd);
  for (int retry = 0; !sent && retry < 5; ++retry) {
    KvClientDisConnect(fd);
    hostStarted = false;
    fd = ConnectOrStartHost();
    sent = SendCommandLine(fd);
  }
  if (!sent) {
    std::printf("Cannot start kvmain\n");
    LauncherExit(1);
  }
  int status = 0;
  if (opts.call) status = CallHostMacro(fd);
  shutdown(fd, SHUT_RDWR);
  KvClientDisConnect(fd);
  LauncherExit(status);
}
