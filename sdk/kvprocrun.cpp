// Process start: command lines split into argument vectors and executed directly,
// waits for the started child only (waitpid), and the KEL one-shot calls of a
// service program and of the suite's main program. A wait that fails or is
// interrupted is reported as an error, never as a successful run.
#include "kvprocrun.h"

#include "errcodes.h"
#include "kvclient.h"
#include "rpcclient.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

volatile sig_atomic_t received_sig_usr1 = 0;

namespace {

constexpr size_t maxLineLength = 10000;  // the historic buffer of 10001 characters
constexpr size_t maxWords = 1000;
// Readiness is polled once a second; after this many polls the start has timed out.
// KV_MAIN_START_WAIT (whole seconds, 1 to 3600) changes it for a slow machine or a test.
constexpr int defaultReadinessPolls = 31;

int ReadinessPolls() {
  const char* v = std::getenv("KV_MAIN_START_WAIT");
  if (!v || !*v) return defaultReadinessPolls;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return *end == 0 && n >= 1 && n <= 3600 ? int(n) : defaultReadinessPolls;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void GotUsr1(int) { received_sig_usr1 = 1; }

// Installs a handler that interrupts system calls instead of restarting them.
void Catch(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(signal, &action, previous);
}

int ExitStatusOf(int status) { return WIFSIGNALED(status) ? 127 : WEXITSTATUS(status); }

int WaitForExit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return errno;
  return ExitStatusOf(status);
}

// Polls once a second for readiness (SIGUSR1) or the child's end; an alarm ends
// each wait. Other failures of the wait are reported as their error numbers.
int WaitForReadiness(pid_t pid) {
  struct sigaction previous {};
  Catch(SIGALRM, GotAlarm, &previous);
  int result = ETIMEDOUT;
  const int readinessPolls = ReadinessPolls();
  for (int poll = 0; poll <= readinessPolls; ++poll) {
    if (received_sig_usr1) {
      result = 0;
      break;
    }
    if (poll == readinessPolls) break;
    alarm(1);
    int status = 0;
    const pid_t r = waitpid(pid, &status, 0);
    if (r == pid) {
      result = ExitStatusOf(status);
      break;
    }
    if (errno != EINTR) {
      result = errno;
      break;
    }
  }
  alarm(0);
  sigaction(SIGALRM, &previous, nullptr);
  return result;
}

// What a child needs to become another user; looked up before the fork so that the
// child only makes system calls. Groups are dropped only by a privileged process:
// switching from root with root's groups kept would leave the child their rights.
struct UserSwitch {
  bool wanted = false;
  bool dropGroups = false;
  uid_t uid = 0;
  gid_t gid = 0;
  bool knownUser = false;
  std::vector<gid_t> groups;
};

UserSwitch PrepareUserSwitch(uid_t uid) {
  UserSwitch s;
  s.wanted = uid != getuid();
  s.uid = uid;
  if (!s.wanted || geteuid() != 0) return s;
  s.dropGroups = true;
  if (const passwd* pw = getpwuid(uid)) {
    s.knownUser = true;
    s.gid = pw->pw_gid;
    int n = 64;
    s.groups.resize(size_t(n));
    if (getgrouplist(pw->pw_name, pw->pw_gid, s.groups.data(), &n) < 0) {
      s.groups.resize(size_t(n));
      getgrouplist(pw->pw_name, pw->pw_gid, s.groups.data(), &n);
    }
    s.groups.resize(size_t(n));
  }
  return s;
}

// In the child: 0, or the error number of the step that failed.
int SwitchUser(const UserSwitch& s) {
  if (!s.wanted) return 0;
  if (s.dropGroups) {
    if (setgroups(s.groups.size(), s.groups.empty() ? nullptr : s.groups.data()) != 0) return errno;
    if (s.knownUser && setgid(s.gid) != 0) return errno;
  }
  return setuid(s.uid) != 0 ? errno : 0;
}

}  // namespace

void GotAlarm(int) {}

std::vector<std::string> KvSplitCommandLine(const char* commandLine) {
  const std::string line(commandLine ? commandLine : "", commandLine ? strnlen(commandLine, maxLineLength) : 0);
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < line.size() && words.size() < maxWords; ++i) {
    const char c = line[i];
    if (IsBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    const size_t closing = c == '"' || c == '\'' ? line.find(c, i + 1) : std::string::npos;
    if (closing != std::string::npos) {
      word.append(line, i + 1, closing - i - 1);
      i = closing;
    } else {
      word += c;
    }
  }
  if (inWord && words.size() < maxWords) words.push_back(std::move(word));
  return words;
}

int KvRunProcess(uid_t uid, int argc, char** argv, const char* commandLine, int waitFlag, int waitForSignal,
                 void*, KvChildFn childFn) {
  std::vector<std::string> words;
  std::vector<char*> args;
  if (argc == 0) {
    words = KvSplitCommandLine(commandLine);
    for (std::string& w : words) args.push_back(w.data());
  } else {
    args.assign(argv, argv + argc);
  }
  if (args.empty() || !args[0]) return EINVAL;
  args.push_back(nullptr);
  const UserSwitch user = PrepareUserSwitch(uid);

  // The handler is in place before the child exists, so that an early report of
  // readiness is not lost; a report left from an earlier start does not count.
  if (waitFlag && waitForSignal) {
    received_sig_usr1 = 0;
    Catch(SIGUSR1, GotUsr1, nullptr);
  }
  const pid_t pid = fork();
  if (pid < 0) return errno;
  if (pid == 0) {
    // _exit: the parent's buffered output and exit handlers belong to the parent.
    if (const int err = SwitchUser(user)) _exit(err);
    if (childFn) childFn();
    execvp(args[0], args.data());
    _exit(errno);
  }
  if (!waitFlag) return int(pid);
  return waitForSignal ? WaitForReadiness(pid) : WaitForExit(pid);
}

int KvCallProcess(const char* commandLine) {
  return KvRunProcess(getuid(), 0, nullptr, commandLine, 1, 0, nullptr, nullptr);
}

int KvCallUidProcess(uid_t uid, const char* commandLine) {
  return KvRunProcess(uid, 0, nullptr, commandLine, 1, 0, nullptr, nullptr);
}

int KvStartProcess(const char* commandLine) {
  return KvRunProcess(getuid(), 0, nullptr, commandLine, 0, 0, nullptr, nullptr);
}

int KvStartProcessWithChildCallback(const char* commandLine, void*, KvChildFn fn) {
  return KvRunProcess(getuid(), 0, nullptr, commandLine, 0, 0, nullptr, fn);
}

int KvCallKvmain(const char* commandLine) {
  return KvRunProcess(getuid(), 0, nullptr, commandLine, 1, 1, nullptr, nullptr);
}

// ---- KEL calls ------------------------------------------------------------------

namespace {

// The error of a call, handed to the caller's out-parameters (any may be null).
struct CallError {
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;

  void HandOut(int* errCode, const char** errText, const char** errSource) const {
    if (errCode) *errCode = code;
    if (errText) *errText = text;
    if (errSource) *errSource = source;
  }
};

// Sends one request with a code on the connection and reads its reply; the data
// is consumed and the connection closed.
KelData CallOnce(int fd, int code, KelData data, CallError& e) {
  KvSendMessageToServer(fd, code, data, &e.code, &e.text, &e.source);
  KelData result = e.code == 0 ? KvGetResponseFromServer(fd, &e.code, &e.text, &e.source) : KV_NULL;
  KvClientDisConnect(fd);
  return result;
}

}  // namespace

// The socket lives in a private directory made with mkdtemp: a name picked with
// mktemp in the shared /tmp could be taken by another user before the service binds it.
KelData KvKelCallProgram(const char* programPath, KelData data, int* errCode, const char** errText,
                         const char** errSource) {
  CallError e;
  char dir[] = "/tmp/cpXXXXXX";
  if (!mkdtemp(dir)) {
    const int err = errno;
    const int code = ErrnoErr();
    KvFreeData(data);
    KvSetClientError(code, ErrnoTextFromUnix(err), "mkdtemp", errCode, errText, errSource);
    return KV_NULL;
  }
  std::string socketPath = std::string(dir) + "/socket";
  std::string program = programPath ? programPath : "";
  char slave[] = "-slave";
  char forkOption[] = "-fork";
  char* argv[] = {program.data(), socketPath.data(), slave, forkOption};
  KelData result = KV_NULL;
  const int started = KvRunProcess(getuid(), 4, argv, nullptr, 1, 0, nullptr, nullptr);
  if (started != 0) {
    KvFreeData(data);
    KvSetClientError(started, ErrnoTextFromUnix(started), program.c_str(), &e.code, &e.text, &e.source);
  } else {
    const int fd = KvClientConnect(0, socketPath.c_str(), nullptr, &e.code, &e.text, &e.source);
    if (fd < 0) KvFreeData(data);
    else result = CallOnce(fd, 1, data, e);
  }
  // The service removes its socket when it ends; it may not have ended yet.
  unlink(socketPath.c_str());
  rmdir(dir);
  e.HandOut(errCode, errText, errSource);
  return result;
}

KelData KvCallKvMain(const char* socketPath, const char* name, KelData data, int* errCode, const char** errText,
                     const char** errSource) {
  CallError e;
  KelData result = KV_NULL;
  const int fd = KvClientConnect(0, socketPath, nullptr, &e.code, &e.text, &e.source);
  if (fd >= 0) {
    KelData request = KvMakeArray(2);
    KvArrayDataAddr(request)[0] = KvMakeStrData(-1, name);
    KvArrayDataAddr(request)[1] = KvCopyData(data);
    result = CallOnce(fd, 4, request, e);
  }
  e.HandOut(errCode, errText, errSource);
  return result;
}
