// The service daemon: its start-up, log and signal handling, and the requests of
// its protocol. One request is served at a time; work that must outlive a request
// (a relay, a program on the client's connection) runs in a forked child, which
// never returns into the daemon's loop.
#include "kvnetd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <forward_list>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "errcodes.h"
#include "kvbytes.h"
#include "kvclient.h"
#include "kvnetcnf.h"
#include "kvprocrun.h"
#include "kvsvcmain.h"
#include "pathutil.h"
#include "rpcclient.h"
#include "rpcserver.h"
#include "shcmd.h"
#include "tracefile.h"

namespace {

// ---- process state ------------------------------------------------------------------

volatile sig_atomic_t loggingFlag = 0;
volatile sig_atomic_t logFd = -1;
int allowStart = 1;
bool allowTcpStart = false;
std::string exeDir;
std::string daemonArgv0;
int socketCounter = 0;
// The rendezvous socket file that SIGTERM removes, fixed at start-up.
char rendezvousPath[KV_PATH_BUF];
// The folder of another name made for the user's sockets when /tmp/.kvsc-<uid> was
// taken, which the daemon (and no child of it) removes when it ends.
char passedOverFolder[PATH_MAX];
pid_t daemonPid = 0;

// Removes the passed-over folder and the sockets handed out in it. The SIGTERM
// handler calls it, so it makes only calls a handler may make: the folder's
// entries are read by the system call into a buffer of its own, where opendir
// would allocate (and hang a daemon that the signal caught inside malloc).
void removePassedOverFolder() {
  if (!passedOverFolder[0] || getpid() != daemonPid) return;
  const int dir = open(passedOverFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    alignas(8) char entries[4096];
    long n;
    while ((n = syscall(SYS_getdents64, dir, entries, sizeof entries)) > 0)
      for (long at = 0; at < n;) {
        // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
        unsigned short length;
        std::memcpy(&length, entries + at + 16, sizeof length);
        const char* name = entries + at + 19;
        if (std::strncmp(name, "kvsc", 4) == 0) unlinkat(dir, name, 0);
        at += length ? length : n;
      }
    close(dir);
  }
  rmdir(passedOverFolder);
  passedOverFolder[0] = 0;
}

struct SpawnEntry {
  volatile sig_atomic_t pid;
  int32_t requester;
  int32_t configured;
};
SpawnEntry spawnTable[KVNET_SPAWN_SLOTS];

struct Service {
  std::string name;
  std::string path;
  // Registered by a TCP peer, whose user is unknown: only such an entry may a TCP
  // peer replace or drop, so that no other local user takes over a user's names.
  bool byTcp = false;
};
std::forward_list<Service> registry;  // newest first

// The service loop's status of the request being handled.
int* currentStatus = nullptr;

const char* kLogPath = "/tmp/kvnetlog";

// Opens the log at the first line. The file has a fixed name in a shared
// directory: it is never opened through a link, is readable by its owner only, and
// one another user made first is refused (it would read every program's arguments);
// it is emptied only once it is known to be this user's.
bool OpenLog() {
  if (logFd >= 0) return true;
  const int fd = KvOpenTraceFile(kLogPath);
  if (fd < 0) return false;
  if (ftruncate(fd, 0) != 0) {
    close(fd);
    return false;
  }
  logFd = fd;
  return true;
}

// ---- signal-safe logging -------------------------------------------------------------

void SafeAppend(char* buffer, size_t size, size_t& used, const char* text) {
  while (*text && used + 1 < size) buffer[used++] = *text++;
}

void SafeAppendNumber(char* buffer, size_t size, size_t& used, long value) {
  char digits[24];
  int n = 0;
  unsigned long v = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v);
  if (value < 0 && used + 1 < size) buffer[used++] = '-';
  while (n > 0 && used + 1 < size) buffer[used++] = digits[--n];
}

// A log line from a signal handler: text, number (when withNumber) and tail.
void SafeLog(const char* text, long number, bool withNumber, const char* tail) {
  if (!loggingFlag || !OpenLog()) return;
  char line[160];
  size_t used = 0;
  SafeAppend(line, sizeof line, used, text);
  if (withNumber) SafeAppendNumber(line, sizeof line, used, number);
  SafeAppend(line, sizeof line, used, tail);
  ssize_t ignored = write(logFd, line, used);
  (void)ignored;
}

// ---- spawn table --------------------------------------------------------------------

void addSpawn(pid_t pid, int requester, int configured) {
  for (SpawnEntry& e : spawnTable) {
    if (e.pid == 0) {
      e.requester = requester;
      e.configured = configured;
      e.pid = pid;
      return;
    }
  }
}

SpawnEntry* getSpawnItem(pid_t pid) {
  // pid 0 marks a free entry: it is no process of the table.
  if (pid <= 0) return nullptr;
  for (SpawnEntry& e : spawnTable)
    if (e.pid == pid) return &e;
  return nullptr;
}

void removeSpawn(pid_t pid) {
  for (SpawnEntry& e : spawnTable)
    if (e.pid == pid) e.pid = 0;
}

// ---- signal handlers ------------------------------------------------------------------

void kvnetChildTerminated(int) {
  int saved = errno;
  int status;
  pid_t pid;
  while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
    SafeLog("child, pid ", pid, true, " terminated\n");
    removeSpawn(pid);
  }
  errno = saved;
}

void kvnetToggleLogging(int) {
  int saved = errno;
  if (loggingFlag) {
    SafeLog("SIGHUP -- stop logging\n", 0, false, "");
    loggingFlag = 0;
  } else {
    loggingFlag = 1;
    SafeLog("SIGHUP -- start logging\n", 0, false, "");
  }
  errno = saved;
}

void kvnetGracefulTerminate(int) {
  SafeLog("SIGTERM -- graceful termination\n", 0, false, "");
  unlink(rendezvousPath);
  removePassedOverFolder();
  _exit(0);
}

void kvnetInterrupted(int) {
  int saved = errno;
  SafeLog("kvnet: received INTERRUPT\n", 0, false, "");
  errno = saved;
}

// Signals whose default action the daemon keeps: a fault must end the process
// rather than repeat for ever, and KILL and STOP cannot be changed.
bool KeepsDefault(int sig) {
  switch (sig) {
    case SIGKILL: case SIGSTOP: case SIGILL: case SIGTRAP: case SIGABRT:
    case SIGBUS: case SIGFPE: case SIGSEGV: case SIGSYS:
      return true;
    default:
      return false;
  }
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  // Restarted calls: a child ending must not break the accept or read under way.
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

// A started program gets the signal settings a program expects, not the daemon's.
void ResetSignalsForChild() {
  for (int sig = 1; sig < 32; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Holds SIGCHLD while the daemon itself waits for one child, so that the reaper
// does not take that child's status first.
class ChildSignalHold {
public:
  ChildSignalHold() {
    sigset_t chld;
    sigemptyset(&chld);
    sigaddset(&chld, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld, &old_);
  }
  ~ChildSignalHold() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  ChildSignalHold(const ChildSignalHold&) = delete;
  ChildSignalHold& operator=(const ChildSignalHold&) = delete;

private:
  sigset_t old_;
};

// ---- errors and replies --------------------------------------------------------------

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), size_t(n) + 1, format, args);
  va_end(args);
  return text;
}

[[noreturn]] void Fail(int code, const std::string& message, const std::string& source) {
  KvError(code, message.c_str(), source.c_str());
}

[[noreturn]] void FailErrno(int err, const std::string& source) { Fail(err, std::strerror(err), source); }

// The suite's number for an errno value.
int SuiteErrorOf(int err) {
  int saved = errno;
  errno = err;
  int code = ErrnoErr();
  errno = saved;
  return code;
}

// Writes one whole reply message; false when it could not be written whole.
bool WriteMessage(int fd, KelData value) {
  char* buffer = nullptr;
  int length = KvMemWriteMessage(value, 0, &buffer);
  bool whole = KvWriteAll(fd, buffer, size_t(length)) == long(length);
  KvFree(buffer);
  return whole;
}

bool WriteSuccessReply(int fd) {
  KelData reply = KvAddIntToArray(KvMakeArray(2), 0, 0);
  bool whole = WriteMessage(fd, reply);
  KvFreeData(reply);
  return whole;
}

void WriteErrorReply(int fd, const KvException& e) {
  KelData detail = KvMakeArray(3);
  detail = KvAddIntToArray(detail, 0, e.code);
  detail = KvAddStrToArray(detail, 1, e.message.c_str());
  detail = KvAddStrToArray(detail, 2, e.source.c_str());
  KelData reply = KvAddArrayToArray(KvAddIntToArray(KvMakeArray(2), 0, 1), 1, detail);
  WriteMessage(fd, reply);
  KvFreeData(reply);
}

// A forked child of a request closes the daemon's listeners and finishes its work
// here; an error it raises goes to the client as the error reply, and the child
// ends instead of returning into the daemon's loop.
template <typename Work>
[[noreturn]] void RunChild(int clientFd, Work work) {
  if (KvSvrSockFd > 0) close(KvSvrSockFd);
  if (KvSvrAltSockFd > 0) close(KvSvrAltSockFd);
  KvCloseOtherConnections(clientFd);
  int status = 0;
  try {
    KvErrorCatcher catcher;
    status = work();
  } catch (const KvException& e) {
    WriteErrorReply(clientFd, e);
    status = 1;
  }
  _exit(status);
}

// ---- the requesting user ---------------------------------------------------------------

// The id of a user name, or -1 when there is no such user.
int UidOfName(const char* name) {
  if (!name || !*name) return -1;
  struct passwd* pw = getpwnam(name);
  return pw ? int(pw->pw_uid) : -1;
}

bool ChannelIsTcp() {
  struct sockaddr_storage address {};
  socklen_t length = sizeof address;
  if (getsockname(KvChannel(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
  return address.ss_family == AF_INET || address.ss_family == AF_INET6;
}

// Refuses what a TCP peer may not do unless the setting allows it.
void RequireStartAllowedForPeer(const char* what) {
  if (ChannelIsTcp() && !allowTcpStart) Fail(99, Format("%s refused from a TCP peer", what), "kvnet");
}

// The user a request names must be the peer's own, unless the peer is the
// superuser. A TCP peer's user is unknown: such requests need the setting.
void CheckRequestingUser(int named, const char* what) {
  if (ChannelIsTcp()) {
    RequireStartAllowedForPeer(what);
    return;
  }
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (getsockopt(KvChannel(), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) FailErrno(errno, "SO_PEERCRED");
  if (cred.uid == 0 || int(cred.uid) == named) return;
  Fail(99, Format("User %d may not act as user %d", int(cred.uid), named), "kvnet");
}

// ---- registry -------------------------------------------------------------------------

const Service* kvnetLookupService(const std::string& name) {
  for (const Service& s : registry)
    if (s.name == name) return &s;
  return nullptr;
}

// A TCP peer may change only the entries a TCP peer registered: one registered on
// the user's own socket that the request would change is refused.
void RequireTcpEntries(const char* what, bool (*matches)(const Service&, const std::string&),
                       const std::string& key) {
  if (!ChannelIsTcp()) return;
  for (const Service& s : registry)
    if (!s.byTcp && matches(s, key))
      Fail(99, Format("%s of %s refused from a TCP peer", what, key.c_str()), "kvnet");
}

bool NameIs(const Service& s, const std::string& name) { return s.name == name; }
bool PathIs(const Service& s, const std::string& path) { return s.path == path; }

void kvnetDropService(const std::string& name) {
  RequireTcpEntries("UNREGISTER", NameIs, name);
  registry.remove_if([&](const Service& s) { return s.name == name; });
}

void kvnetDropSocket(const std::string& path) {
  RequireTcpEntries("DROP_SOCKET", PathIs, path);
  registry.remove_if([&](const Service& s) { return s.path == path; });
}

void kvnetAddService(const std::string& name, const std::string& path) {
  RequireTcpEntries("REGISTER", NameIs, name);
  registry.remove_if([&](const Service& s) { return s.name == name; });
  registry.push_front(Service{name, path, ChannelIsTcp()});
}

KelData kvnetListServices() {
  KelData names = KvMakeArray(0);
  int i = 0;
  for (const Service& s : registry) names = KvAddStrToArray(names, i++, s.name.c_str());
  return names;
}

// Whether the path is a directory of this user's that nobody else may enter.
bool FolderOfOwnerAlone(const std::string& dir) {
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The folder of the user's rendezvous sockets. /tmp itself is open to every user,
// who could bind a handed-out name first and so take the connection meant for the
// service: the folder is made for this user alone, in the user's runtime folder
// where there is one. In /tmp a folder of its name that another user made first (or
// that is no folder) is passed over for one of another name, kept while the daemon
// runs; the user's own folder opened to others is refused.
std::string rendezvousFolder() {
  static std::string instead;
  if (!instead.empty() && FolderOfOwnerAlone(instead)) return instead;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/' && FolderOfOwnerAlone(runtime)) {
    const std::string dir = std::string(runtime) + "/kvsc";
    if (mkdir(dir.c_str(), 0700) == 0 || FolderOfOwnerAlone(dir)) return dir;
  }
  const uid_t self = geteuid();
  const std::string dir = "/tmp/.kvsc-" + std::to_string(self);
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) FailErrno(errno, "kvnet: " + dir);
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) FailErrno(errno, "kvnet: " + dir);
  if (S_ISDIR(st.st_mode) && st.st_uid == self) {
    if ((st.st_mode & 077) != 0)
      Fail(SuiteErrorOf(EPERM), dir + " is not a folder of this user's alone; remove it and ask again", "kvnet");
    return dir;
  }
  std::string other = dir + "-XXXXXX";
  if (!mkdtemp(other.data())) FailErrno(errno, "kvnet: " + other);
  instead = other;
  if (instead.size() < sizeof passedOverFolder) std::strcpy(passedOverFolder, instead.c_str());
  return instead;
}

std::string kvnetNewSocketPath() {
  const std::string dir = rendezvousFolder();
  std::string path;
  for (int i = 0; i < 10000; ++i) {
    path = dir + "/kvsc" + std::to_string(++socketCounter);
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return path;
  }
  std::printf("Unable to create %s\n", path.c_str());
  std::fflush(stdout);
  std::exit(1);
}

// ---- relays ---------------------------------------------------------------------------

// Copies one message (length word and body) from one side to the other; false at
// end of input, on an error, or for a length beyond the message bound.
bool CopyMessage(int from, int to) {
  unsigned char word[4];
  size_t got = 0;
  while (got < 4) {
    ssize_t n = read(from, word + got, 4 - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  uint32_t length = KvByteReader(word, sizeof word).be32();
  if (length > uint32_t(KvMaxMessageBody)) return false;
  if (KvWriteAll(to, word, 4) != 4) return false;
  char chunk[65536];
  while (length > 0) {
    ssize_t n = read(from, chunk, std::min<size_t>(sizeof chunk, length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (KvWriteAll(to, chunk, size_t(n)) != n) return false;
    length -= uint32_t(n);
  }
  return true;
}

void RelayLoop(int client, int target) {
  for (;;) {
    struct pollfd fds[2] = {{client, POLLIN, 0}, {target, POLLIN, 0}};
    int r = poll(fds, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (fds[0].revents && !CopyMessage(client, target)) break;
    if (fds[1].revents && !CopyMessage(target, client)) break;
  }
  ShutDownSocket(client);
  ShutDownSocket(target);
}

struct RelayTarget {
  std::string serviceName;  // empty for a relay to another host
  std::string path;
  std::string host;
  int port = 0;
};

// Connects the relay child to its target; a stale registration (the service has
// gone) is dropped and the name looked up once more through the daemon.
int ConnectRelayTarget(const RelayTarget& t) {
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  int fd = KvClientConnect(t.port, t.path.c_str(), t.host.c_str(), &code, &text, &source);
  if (fd >= 0 || t.serviceName.empty()) {
    if (fd < 0) Fail(code, text ? text : "", "remote connection to service");
    return fd;
  }
  if (code != SuiteErrorOf(ECONNREFUSED) && code != SuiteErrorOf(ENOENT))
    Fail(code, text ? text : "", "remote connection to service");
  int daemon = KvNetConnect(nullptr, &code, &text, &source);
  if (daemon < 0) Fail(code, text ? text : "", source ? source : "");
  KvNetDropServiceBySocket(daemon, t.path.c_str(), &code, &text, &source);
  if (code) Fail(code, text ? text : "", source ? source : "");
  KelData request = KvAddStrToArray(KvMakeArray(1), 0, t.serviceName.c_str());
  KvSendMessageToServer(daemon, KVNET_FIND_SERVICE, request, &code, &text, &source);
  KelData found = code ? KV_NULL : KvGetResponseFromServer(daemon, &code, &text, &source);
  KvClientDisConnect(daemon);
  if (code) Fail(code, text ? text : "", source ? source : "");
  std::string path = KvIsString(found) ? KvStrPtrFromDataPtr(found) : "";
  KvFreeData(found);
  fd = KvClientConnect(0, path.c_str(), nullptr, &code, &text, &source);
  if (fd < 0) Fail(code, text ? text : "", "remote connection to service");
  return fd;
}

// The client's connection now belongs to a child: the daemon closes its copy,
// writes no reply on it and goes back to accepting.
void HandOffChannel() {
  KvCloseChannel();
  KvnetNoResponse = 1;
  if (currentStatus) *currentStatus = KV_STATUS_KEEP_OPEN;
}

// Hands the client's connection to a relay child.
void kvnetRelayToService(const RelayTarget& target) {
  int client = KvChannel();
  pid_t pid = fork();
  if (pid < 0) FailErrno(errno, "fork in kvnet");
  if (pid == 0) {
    RunChild(client, [&] {
      int fd = ConnectRelayTarget(target);
      if (WriteSuccessReply(client)) RelayLoop(client, fd);
      return 0;
    });
  }
  HandOffChannel();
}

void kvnetProxy(const std::string& hostPort) {
  size_t at = hostPort.find('@');
  if (hostPort.empty() || at == std::string::npos) Fail(99, "@proxy@" + hostPort, "badly formed proxy");
  RequireStartAllowedForPeer("A relay");
  KvNetLog("Establishing proxy connection to host <%s>\n", hostPort.substr(0, at).c_str());
  RelayTarget target;
  target.host = hostPort.substr(0, at);
  target.port = std::atoi(hostPort.c_str() + at + 1);
  kvnetRelayToService(target);
  KvNetLog("done proxy connection\n");
}

KelData kvnetFindService(KelData data) {
  std::string name = KvStrFromArray(data, 0);
  bool relay = KvBoolFromArray(data, 1) != 0;
  static const std::string proxy = "@proxy@";
  if (name.compare(0, proxy.size(), proxy) == 0) {
    kvnetProxy(name.substr(proxy.size()));
    return KV_NULL;
  }
  const Service* s = kvnetLookupService(name);
  if (!s) return KvMakeIntData(0);
  if (!relay) return KvMakeStrData(-1, s->path.c_str());
  RequireStartAllowedForPeer("A relay");
  RelayTarget target;
  target.serviceName = s->name;
  target.path = s->path;
  kvnetRelayToService(target);
  return KV_NULL;
}

// ---- starting programs -------------------------------------------------------------------

// The program name the settings file speaks of: no leading "*", from after the
// last "/" (or else the last backslash) on.
std::string execNameForConfig(const std::string& program) {
  std::string name = !program.empty() && program[0] == '*' ? program.substr(1) : program;
  size_t cut = name.rfind('/');
  if (cut == std::string::npos) cut = name.rfind('\\');
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The configured user id for the program when it differs from the requested one.
int configFileUID(const std::string& program, int requested) {
  if (!kvnetConfig) return 0;
  std::string name = execNameForConfig(program);
  int configured = 0;
  bool any = false;
  for (const KvNetConfigEntry& e : kvnetConfig->entries) {
    if (e.kind == KVNET_UID_FOR && e.hasName && e.hasValue && e.name == name) {
      configured = std::atoi(e.value.c_str());
      any = true;
    }
  }
  return any && configured != requested ? configured : 0;
}

void PrependLibraryPath(const std::string& directories) {
  const char* old = std::getenv("LD_LIBRARY_PATH");
  std::string value = old ? directories + ":" + old : directories;
  setenv("LD_LIBRARY_PATH", value.c_str(), 1);
}

void kvnetSetLib(const std::string& program) {
  char* dir = WhereAmI(program.c_str());
  std::string d = dir;
  std::free(dir);
  PrependLibraryPath(d + "/kvshlib:" + d);
}

// In the child of PROC_SLAVE: the settings of the program applied to its path,
// arguments, environment and user; the argument list is ended with a null entry.
void kvnetConfigForExec(int uid, std::string& program, std::vector<std::string>& args) {
  constexpr size_t kMaxArgs = 1000;
  std::string name = execNameForConfig(program);
  bool starred = !program.empty() && program[0] == '*';
  if (starred) {
    size_t slash = daemonArgv0.rfind('/');
    program = (slash == std::string::npos ? std::string(".") : daemonArgv0.substr(0, slash)) + "/" + name;
  }
  if (kvnetConfig) {
    for (const KvNetConfigEntry& e : kvnetConfig->entries) {
      if (!e.hasName || !e.hasValue || e.name != name) continue;
      switch (e.kind) {
        case KVNET_SETENV_FOR: {
          size_t eq = e.value.find('=');
          if (eq != std::string::npos) setenv(e.value.substr(0, eq).c_str(), e.value.c_str() + eq + 1, 1);
          break;
        }
        case KVNET_ARG_FOR:
          if (args.size() < kMaxArgs - 1) args.push_back(e.value);
          break;
        case KVNET_LIB_FOR:
          PrependLibraryPath(e.value);
          break;
        case KVNET_PATH_FOR: {
          struct stat st;
          if (!starred || stat(e.value.c_str(), &st) != 0) break;
          if (S_ISDIR(st.st_mode)) program = e.value + "/" + name;
          else if (S_ISREG(st.st_mode)) program = e.value;
          break;
        }
        case KVNET_UID_FOR:
          if (std::atoi(e.value.c_str()) > 0) uid = std::atoi(e.value.c_str());
          break;
      }
    }
  }
  args[0] = program;
  if (uid != int(getuid()) && setuid(uid_t(uid)) != 0) FailErrno(errno, Format("setuid to %d", uid));
  kvnetSetLib(program);
  if (loggingFlag) {
    KvNetLog("as user %d, exec %s with args:\n", uid, program.c_str());
    for (size_t i = 1; i < args.size(); ++i) KvNetLog("  %s\n", args[i].c_str());
  }
}

void LogArgs(const std::vector<std::string>& args) {
  for (const std::string& a : args) KvNetLog("   <%s>\n", a.c_str());
}

// [user id, [program, argument...], user name] of PROC and PROC_SLAVE, accepted
// only when starting is allowed and the named user is the peer's.
struct StartRequest {
  int uid;
  KelData argv;
  std::string userName;
};

StartRequest AcceptStartRequest(KelData data, const char* name) {
  if (!allowStart) {
    KvNetLog("    WILL NOT ALLOW %s\n", name);
    Fail(99, "Starting programs is not allowed", "kvnet");
  }
  StartRequest r{KvIntFromArray(data, 0), KvArrayElement(data, 1), KvStrFromArray(data, 2)};
  CheckRequestingUser(r.uid != -1 ? r.uid : UidOfName(r.userName.c_str()), "Starting a program");
  return r;
}

// Runs a program on the client's connection: no reply from the daemon, the
// program answers there itself.
void kvnetProcSlave(KelData data) {
  StartRequest request = AcceptStartRequest(data, "PROC_SLAVE");
  int requested = request.uid;
  KelData argv = request.argv;
  const std::string& userName = request.userName;
  if (KvArraySize(argv) < 1) Fail(99, "No program to start", "kvnet");
  kvnetGetConfig(daemonArgv0);
  std::string program = KvStrFromArray(argv, 0);
  int configured = configFileUID(program, requested);
  if (requested == -1 && configured == 0) {
    KvNetLog("Getting uid for user <%s>\n", userName.c_str());
    int named = UidOfName(userName.c_str());
    if (named >= 0) requested = named;
  }
  int client = KvChannel();
  std::vector<std::string> args{program, "-fork", "-service", "-channel", std::to_string(client)};
  for (int i = 1; i < KvArraySize(argv) && args.size() < 500; ++i) args.push_back(KvStrFromArray(argv, i));
  KvNetLog("Program args are:\n");
  LogArgs(args);
  KvNetLog("forking ...");
  pid_t pid = fork();
  if (pid < 0) FailErrno(errno, "fork in kvnet");
  if (pid == 0) {
    RunChild(client, [&] {
      ResetSignalsForChild();
      int flags = fcntl(client, F_GETFD);
      if (flags >= 0) fcntl(client, F_SETFD, flags & ~FD_CLOEXEC);
      kvnetConfigForExec(requested, program, args);
      KvNetLog("Child: program args after kvnetConfigForExec() are:\n");
      LogArgs(args);
      std::vector<char*> list;
      for (std::string& a : args) list.push_back(a.data());
      list.push_back(nullptr);
      execvp(list[0], list.data());
      int err = errno;
      KvNetLog("*** KVNET_PROC_SLAVE: child execvp fails: %s\n",
               Format("exec: %s: %s", list[0], std::strerror(err)).c_str());
      return err;
    });
  }
  if (configured != 0) addSpawn(pid, requested, configured);
  HandOffChannel();
}

// Starts a service program detached on a fresh socket and registers it there.
void kvnetProc(KelData data) {
  StartRequest request = AcceptStartRequest(data, "PROC");
  int uid = request.uid != -1 ? request.uid : UidOfName(request.userName.c_str());
  KelData argv = request.argv;
  if (KvArraySize(argv) < 2) Fail(99, "PROC needs a program and a service name", "kvnet");
  std::string program = KvStrFromArray(argv, 0);
  if (!program.empty() && program[0] == '*') {
    size_t cut = daemonArgv0.rfind('/');
    if (cut == std::string::npos) cut = daemonArgv0.rfind('\\');
    program = (cut == std::string::npos ? std::string() : daemonArgv0.substr(0, cut + 1)) + program.substr(1);
  }
  std::string service = KvStrFromArray(argv, 1);
  std::string path = kvnetNewSocketPath();
  // The program gets its arguments one by one; the command line they would make
  // is still bounded as before.
  std::vector<std::string> args{program, path, "-fork", "-service"};
  size_t lineLength = program.size() + 1 + path.size() + std::strlen(" -fork -service");
  for (int i = 2;; ++i) {
    // The bound holds for the program and socket alone too, not only once
    // further arguments are added.
    if (lineLength > size_t(KVNET_MAX_COMMAND_LINE)) Fail(99, "Command line too long", "");
    if (i >= KvArraySize(argv)) break;
    args.push_back(KvStrFromArray(argv, i));
    lineLength += 1 + args.back().size();
  }
  std::vector<char*> list;
  for (std::string& a : args) list.push_back(a.data());
  int result;
  {
    ChildSignalHold hold;
    result = KvRunProcess(uid_t(uid), int(list.size()), list.data(), nullptr, 1, 0, nullptr, ResetSignalsForChild);
  }
  if (result != 0) Fail(99, ErrnoTextFromUnix(result), program);
  kvnetAddService(service, path);
}

// ---- signals ------------------------------------------------------------------------------

int kvnetSignalAsUser(int sig, pid_t pid, int user) {
  KvNetLog("send signal %d to process %d as user %d\n", sig, int(pid), user);
  if (user == int(getuid())) {
    // Only the daemon's own children: the check leaves an ended child to the reaper.
    siginfo_t info {};
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return 1;
    return kill(pid, sig) == 0 ? 0 : errno;
  }
  int status = 0;
  int r = ShcmdForkAndWait(
      [&] {
        if (setuid(uid_t(user)) != 0) _exit(errno);
        _exit(kill(pid, sig) == 0 ? 0 : errno);
      },
      &status);
  if (r != 0) return r < 0 ? 1 : r;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void kvnetSignalProcess(KelData data) {
  pid_t pid = KvIntFromArray(data, 0);
  int sig = KvNetPortableSignal(KvIntFromArray(data, 1));
  if (sig == 0) Fail(99, "Attempt to send illegal signal", "");
  int user = KvIntFromArray(data, 2);
  if (user == -1) {
    int named = KvArraySize(data) > 3 ? UidOfName(KvStrFromArray(data, 3)) : -1;
    user = named >= 0 ? named : 0;
  }
  CheckRequestingUser(user, "Signalling a process");
  int asUser = user;
  if (SpawnEntry* e = getSpawnItem(pid)) {
    if (e->requester != user) Fail(99, Format("User %d can not signal pid %d", user, int(pid)), "");
    asUser = e->configured;
  }
  if (pid <= 1) Fail(99, Format("Will not deliver signal to pid %d", int(pid)), "");
  int r = kvnetSignalAsUser(sig, pid, asUser);
  if (r != 0)
    Fail(r, Format("Signal to pid %d as user %d failed: %s", int(pid), asUser, ErrnoTextFromUnix(r)), "");
}

// ---- ODBC ini files --------------------------------------------------------------------------

KelData KvNetRead_ODBC_INI(KelData data) {
  std::string userName = KvStrFromArray(data, 0);
  std::string file = KvStrFromArray(data, 1);
  bool sourcesOnly = KvBoolFromArray(data, 2) != 0;
  CheckRequestingUser(UidOfName(userName.c_str()), "Reading an ODBC ini file");
  int uid = 0;
  if (file.empty()) {
    const char* env = std::getenv("ODBCINI");
    if (env && *env) file = env;
    kvnetGetConfig(daemonArgv0);
    if (kvnetConfig) {
      for (const KvNetConfigEntry& e : kvnetConfig->entries) {
        if (!e.hasName || !e.hasValue || e.name != "kelodbc") continue;
        if (e.kind == KVNET_SETENV_FOR && e.value.compare(0, 7, "ODBCINI") == 0 &&
            e.value.find('=') != std::string::npos)
          file = e.value.substr(e.value.find('=') + 1);
        if (e.kind == KVNET_UID_FOR) uid = std::atoi(e.value.c_str());
      }
    }
  }
  if (file.empty()) {
    struct passwd* pw;
    if (uid >= 1) {
      pw = getpwuid(uid_t(uid));
      if (!pw) Fail(99, "No such uid", std::to_string(uid));
    } else {
      pw = getpwnam(userName.c_str());
      if (!pw) Fail(99, "No such user", userName);
    }
    file = std::string(pw->pw_dir) + "/.odbc.ini";
  }
  std::ifstream in(file);
  if (!in) {
    int err = errno ? errno : ENOENT;
    Fail(err, Format("Cannot read file \"%s\"", file.c_str()), "kvnet");
  }
  KelData lines = KvMakeArray(0);
  int n = 0;
  bool inSection = !sourcesOnly;
  std::string line;
  while (std::getline(in, line)) {
    if (sourcesOnly) {
      if (!inSection) {
        inSection = line == "[ODBC Data Sources]";
        continue;
      }
      if (!line.empty() && line[0] == '[') break;
      if (line.empty()) continue;
    }
    lines = KvAddStrToArray(lines, n++, line.c_str());
  }
  return lines;
}

// ---- start-up ----------------------------------------------------------------------------------

void clientPipeError(int fd) { KvNetLog("kvnet: write fd %d to client failed with EPIPE. continuing...\n", fd); }

KelData KvNetRendezvous() {
  struct servent* entry = getservbyname("kvnet", "tcp");
  if (!entry) {
    std::fprintf(stderr, "Error, 'kvnet' not a 'tcp' service in the '/etc/services' file.\n");
    std::exit(1);
  }
  const char* pipe = std::getenv("KVNETPIPE");
  // The service main reads both as texts: the port in decimal, then the path.
  KelData reply = KvMakeArray(2);
  reply = KvAddStrToArray(reply, 0, std::to_string(ntohs(uint16_t(entry->s_port))).c_str());
  return KvAddStrToArray(reply, 1, pipe && *pipe ? pipe : "/tmp/.kvnetipc");
}

void KvNetStart(KelData args) {
  KvPreventLowCodesFromClient = 1;
  loggingFlag = std::getenv("KVNETLOG") != nullptr;
  const char* pipe = std::getenv("KVNETPIPE");
  // A path too long to keep whole is left alone rather than cut to another name.
  const char* rendezvous = pipe && *pipe ? pipe : "/tmp/.kvnetipc";
  if (std::strlen(rendezvous) < sizeof rendezvousPath) std::strcpy(rendezvousPath, rendezvous);
  for (int sig = 1; sig < 32; ++sig)
    if (!KeepsDefault(sig)) signal(sig, SIG_IGN);
  Install(SIGCHLD, kvnetChildTerminated);
  Install(SIGHUP, kvnetToggleLogging);
  Install(SIGTERM, kvnetGracefulTerminate);
  Install(SIGINT, kvnetInterrupted);
  // The sockets' folder is settled here, once: the children that hand out socket
  // paths then share it, rather than each making a folder of its own, and the
  // daemon knows what to remove when it ends.
  daemonPid = getpid();
  std::atexit(removePassedOverFolder);
  try {
    rendezvousFolder();
  } catch (...) {
    // Said again to the first client that asks for a socket.
  }
  daemonArgv0 = KvStrFromArray(args, 0);
  KvNetLog("Determine executables dir ...");
  char* dir = WhereAmI(daemonArgv0.c_str());
  exeDir = dir;
  std::free(dir);
  KvNetLog(" <%s>\n", exeDir.c_str());
  KvSetBrokenPipeCB(clientPipeError);
  allowStart = 1;
  for (int i = 0; i < KvArraySize(args); ++i)
    if (std::strcmp(KvStrFromArray(args, i), "-restricted") == 0) allowStart = 0;
  const char* tcp = std::getenv(KVNET_TCP_START_SETTING);
  allowTcpStart = tcp && std::strcmp(tcp, "1") == 0;
  KvTimeoutOnReads = KvSecondsSetting(KVNET_REQUEST_WAIT_SETTING, KVNET_DEFAULT_REQUEST_WAIT);
}

const char* TraceName(int code) {
  switch (code) {
    case KVNET_FIND_SERVICE: return "FIND_SERVICE";
    case KVNET_DROP_SOCKET: return "DROP_SOCKET";
    case KVNET_LIST_SERVICES: return "LIST_SERVICES";
    case KVNET_GET_SOCKET: return "GET_SOCKET";
    case KVNET_REGISTER: return "REGISTER";
    case KVNET_UNREGISTER: return "UNREGISTER";
    case KVNET_PROC: return "PROC";
    case KVNET_PROC_SLAVE: return "PROC_SLAVE";
    case KVNET_SIGNAL_PROCESS: return "KVNET_SIGNAL_PROCESS";
    case KVNET_READ_ODBC_INI: return "KVNET_READ_ODBC_INI";
    default: return nullptr;
  }
}

KelData Handle(int code, KelData data) {
  if (const char* trace = TraceName(code)) KvNetLog("KvDispatch: %s\n", trace);
  switch (code) {
    case KV_MAIN_SOCKET_PATH: return KvNetRendezvous();
    case KV_MAIN_READY: KvNetStart(data); return KV_NULL;
    case KV_MAIN_STARTING: case KV_MAIN_SERVICE_NAME: return KV_NULL;
    case KVNET_FIND_SERVICE: return kvnetFindService(data);
    case KVNET_DROP_SOCKET: kvnetDropSocket(KvStrFromDataPtr(data)); return KV_NULL;
    case KVNET_LIST_SERVICES: return kvnetListServices();
    case KVNET_GET_SOCKET: return KvMakeStrData(-1, kvnetNewSocketPath().c_str());
    case KVNET_REGISTER:
      kvnetAddService(KvStrFromArray(data, 0), KvStrFromArray(data, 1));
      return KV_NULL;
    case KVNET_UNREGISTER: kvnetDropService(KvStrFromDataPtr(data)); return KV_NULL;
    case KVNET_PROC: kvnetProc(data); return KV_NULL;
    case KVNET_PROC_SLAVE: kvnetProcSlave(data); return KV_NULL;
    case KVNET_SIGNAL_PROCESS: kvnetSignalProcess(data); return KV_NULL;
    case KVNET_READ_ODBC_INI: return KvNetRead_ODBC_INI(data);
    default:
      KvNetLog("Unknown command code in KvDispatch: %d\n", code);
      return KV_NULL;
  }
}

}  // namespace

// The platform signals of the portable numbers 10001 to 10031; 0 marks the
// numbers that are illegal.
constexpr int kPortableSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, 0,       SIGFPE,  SIGKILL,   SIGBUS,  SIGSEGV,
    0,       SIGPIPE, SIGALRM, SIGTERM, SIGURG,  SIGSTOP, SIGTSTP, SIGCONT, SIGCHLD,   SIGTTIN, SIGTTOU,
    SIGIO,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGWINCH, 0,     SIGUSR1, SIGUSR2,
};

int KvNetPortableSignal(int portable) {
  int i = portable - 10001;
  if (i < 0 || i >= int(sizeof kPortableSignals / sizeof kPortableSignals[0])) return 0;
  return kPortableSignals[i];
}

void KvNetLog(const char* format, ...) {
  if (!loggingFlag || !OpenLog()) return;
  va_list args;
  va_start(args, format);
  char line[2048];
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n <= 0) return;
  ssize_t ignored = write(logFd, line, std::min<size_t>(size_t(n), sizeof line - 1));
  (void)ignored;
}

// Errors of a request leave through KvError, which the service loop turns into
// the error reply.
KelData KvNetDispatch(int code, KelData data, int* status) {
  currentStatus = status;
  return Handle(code, data);
}
