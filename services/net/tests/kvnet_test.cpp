// The service daemon over real sockets: kvnet runs on a private Unix socket path
// (KVNETPIPE) or a free loopback port, the test service registers with it and is
// found and called by name, started by the daemon detached or on the client's
// connection, and signalled through it; hand-made frames get their exact replies,
// malformed ones are refused while the daemon keeps serving; 50 clients call
// through it at once. Every process started here is stopped in the teardown.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <set>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

#include "kvclient.h"
#include "kvnetd.h"
#include "kvvalue.h"
#include "nettesting.h"
#include "rpcclient.h"

namespace {

using namespace std::chrono_literals;

std::string TestBin(const std::string& name) { return std::string(KV_TEST_BIN_DIR) + "/" + name; }

std::string UserName() {
  struct passwd* pw = getpwuid(getuid());
  return pw ? pw->pw_name : "";
}

// One private directory per test process: the SDK remembers KVNETPIPE at its first
// use, so every daemon of this process listens on the same private path.
const TempDir& ProcessDir() {
  static TempDir dir;
  return dir;
}
const std::string& PipePath() {
  static std::string path = ProcessDir() / "pipe";
  return path;
}

// A reply, or the error of an error reply.
struct Reply {
  KelData value = KV_NULL;
  int code = 0;
  std::string text, source;
  ~Reply() { KvFreeData(value); }
};

// One request on an open connection; the data is consumed.
void Call(int fd, int code, KelData data, Reply& r) {
  const char* text = nullptr;
  const char* source = nullptr;
  KvSendMessageToServer(fd, code, data, &r.code, &text, &source);
  if (!r.code) r.value = KvGetResponseFromServer(fd, &r.code, &text, &source);
  r.text = text && r.code ? text : "";
  r.source = source && r.code ? source : "";
}

int ConnectPath(const std::string& path) {
  return KvClientConnect(0, path.c_str(), nullptr, nullptr, nullptr, nullptr);
}

KelData Strings(std::initializer_list<std::string> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (const std::string& s : items) a = KvAddStrToArray(a, i++, s.c_str());
  return a;
}

std::vector<std::string> TextsOf(KelData array) {
  std::vector<std::string> out;
  for (int i = 0; i < KvArraySize(array); ++i) out.push_back(KvStrFromArray(array, i));
  return out;
}

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return ready();
}

bool Alive(pid_t pid) { return kill(pid, 0) == 0; }

// Runs the client in n processes at once (client(c) is the exit status of client c);
// the number that exited with 0 within the time limit. Late ones are killed.
int ClientsServed(int n, std::chrono::milliseconds limit, const std::function<int(int)>& client) {
  std::vector<pid_t> clients;
  for (int c = 0; c < n; ++c) {
    pid_t pid = fork();
    if (pid == 0) _exit(client(c));
    clients.push_back(pid);
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int served = 0;
  for (pid_t pid : clients) {
    int status = 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, std::max(left, 0ms))) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) ++served;
  }
  return served;
}

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> kids;
  DIR* d = opendir("/proc");
  while (struct dirent* e = readdir(d)) {
    pid_t p = std::atoi(e->d_name);
    if (p <= 0) continue;
    // A process may end while it is looked at; its file then reads as empty.
    std::string stat;
    if (int fd = open(("/proc/" + std::string(e->d_name) + "/stat").c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
      char buf[512];
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) stat.assign(buf, size_t(n));
      close(fd);
    }
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    int ppid = 0;
    char state;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == pid && state != 'Z')
      kids.push_back(p);
  }
  closedir(d);
  return kids;
}

size_t OpenDescriptors(pid_t pid) {
  size_t n = 0;
  DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
  if (!d) return 0;
  while (struct dirent* e = readdir(d))
    if (e->d_name[0] != '.') ++n;
  closedir(d);
  return n;
}

// Whether a server takes a connection on the Unix path or the loopback port; the
// connection is closed at once.
bool Accepts(const std::string& socket) {
  int fd = socket[0] == '/' ? ConnectPath(socket)
                            : KvClientConnect(std::atoi(socket.c_str()), "", "127.0.0.1", nullptr, nullptr, nullptr);
  if (fd < 0) return false;
  KvClientDisConnect(fd);
  return true;
}

int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  close(fd);
  return ntohs(a.sin_port);
}

class KvNet : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("KVNETPIPE", PipePath().c_str(), 1);
    // The daemons of parallel tests hand out paths from the same "/tmp/.kvsc"
    // counter: one daemon test at a time on this machine.
    lockFd_ = open("/tmp/kvnet-daemon-tests.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    flock(lockFd_, LOCK_EX);
    // The daemon's program directory holds its settings file and the "*" programs.
    symlink(Program("kvnet").c_str(), (dir_ / "kvnet").c_str());
    symlink(TestBin("kvtestsvc").c_str(), (dir_ / "kvtestsvc").c_str());
  }

  void TearDown() override {
    for (pid_t p : detached_) kill(p, SIGKILL);
    for (pid_t p : children_) {
      kill(p, SIGTERM);
      int status;
      for (int i = 0; i < 100 && waitpid(p, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(20ms);
      kill(p, SIGKILL);
      waitpid(p, &status, 0);
    }
    for (pid_t p : detached_) WaitFor([&] { return !Alive(p); }, 2s);
    for (const std::string& path : sockets_) unlink(path.c_str());
    unlink(PipePath().c_str());
    flock(lockFd_, LOCK_UN);
    close(lockFd_);
  }

  // Starts a process with extra environment settings; it is stopped in the teardown.
  pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
    pid_t pid = fork();
    if (pid == 0) {
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      std::vector<char*> list;
      for (const std::string& a : argv) list.push_back(const_cast<char*>(a.c_str()));
      list.push_back(nullptr);
      execv(list[0], list.data());
      _exit(126);
    }
    children_.push_back(pid);
    return pid;
  }

  // kvnet from the test's program directory on the socket argument.
  pid_t StartDaemon(const std::string& socket, std::vector<std::string> options = {},
                    const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv{dir_ / "kvnet", socket};
    argv.insert(argv.end(), options.begin(), options.end());
    daemon_ = Start(argv, env);
    EXPECT_TRUE(WaitFor([&] { return Accepts(socket); }));
    return daemon_;
  }

  // One request on a fresh connection to the daemon on the Unix path.
  void Ask(int code, KelData data, Reply& r) {
    int fd = ConnectPath(PipePath());
    ASSERT_GE(fd, 0);
    Call(fd, code, data, r);
    KvClientDisConnect(fd);
  }

  std::vector<std::string> Services() {
    Reply r;
    Ask(KVNET_LIST_SERVICES, KV_NULL, r);
    return TextsOf(r.value);
  }

  void Register(const std::string& name, const std::string& path) {
    Reply r;
    Ask(KVNET_REGISTER, KvAddIntToArray(Strings({name, path}), 2, 0), r);
    EXPECT_EQ(r.code, 0) << r.text;
  }

  // The test service, registering under the name through the daemon. It registers
  // before it opens its socket, so it is ready once the path it registered takes a
  // connection.
  pid_t StartService(const std::string& name) {
    pid_t pid = Start({TestBin("kvtestsvc")}, {"KVTESTSVC_NAME=" + name});
    EXPECT_TRUE(WaitFor([&] {
      std::vector<std::string> names = Services();
      return std::find(names.begin(), names.end(), name) != names.end();
    }));
    const std::string path = Find(name);
    // A service stopped by a signal leaves its socket file: the teardown removes it.
    sockets_.push_back(path);
    EXPECT_TRUE(WaitFor([&] { return Accepts(path); })) << name << " never listened on " << path;
    return pid;
  }

  std::string Find(const std::string& name) {
    Reply r;
    Ask(KVNET_FIND_SERVICE, KvAddIntToArray(Strings({name}), 1, 0), r);
    return KvIsString(r.value) ? KvStrPtrFromDataPtr(r.value) : "<" + std::to_string(KvIntFromDataPtr(r.value)) + ">";
  }

  // A request naming this process's user: [uid, argv, user name] for PROC and PROC_SLAVE.
  KelData StartRequest(KelData argv) {
    KelData r = KvAddIntToArray(KvMakeArray(0), 0, int(getuid()));
    r = KvAddArrayToArray(r, 1, argv);
    return KvAddStrToArray(r, 2, UserName().c_str());
  }

  // PROC_SLAVE of the test service with the arguments: the connection to it, or -1
  // with *code and *text set.
  int ProcSlave(std::vector<std::string> args, int* code = nullptr, std::string* text = nullptr) {
    int c = 0;
    const char* t = nullptr;
    const char* source = nullptr;
    KelData argv = Strings({"*kvtestsvc"});
    for (const std::string& a : args) argv = KvAddStrToArray(argv, KvArraySize(argv), a.c_str());
    KelData request = StartRequest(argv);
    int fd = KvNetProcSlave(nullptr, request, &c, &t, &source);
    KvFreeData(request);
    if (code) *code = c;
    if (text) *text = t && c ? t : "";
    return fd;
  }

  // [process id, parent id] of the service on the connection.
  std::pair<pid_t, pid_t> Pids(int fd) {
    Reply r;
    Call(fd, 2, KV_NULL, r);
    return {KvIntFromArray(r.value, 0), KvIntFromArray(r.value, 1)};
  }

  TempDir dir_;
  pid_t daemon_ = -1;
  std::vector<pid_t> children_;
  std::vector<pid_t> detached_;
  std::vector<std::string> sockets_;
  int lockFd_ = -1;
};

TEST_F(KvNet, RegistryRequests) {
  StartDaemon(PipePath());
  EXPECT_TRUE(Services().empty());
  Register("a", "/tmp/p1");
  Register("b", "/tmp/p2");
  Register("a", "/tmp/p3");
  EXPECT_EQ(Services(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Find("a"), "/tmp/p3");
  EXPECT_EQ(Find("unknown"), "<0>");
  {
    Reply r;
    Ask(KVNET_FIND_SERVICE, KvAddIntToArray(Strings({"unknown"}), 1, 1), r);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(KvIsInt(r.value) && KvIntFromDataPtr(r.value) == 0);
  }
  // A path shared by two names: dropping it removes both.
  Register("c", "/tmp/p2");
  Reply drop;
  Ask(KVNET_DROP_SOCKET, KvMakeStrData(-1, "/tmp/p2"), drop);
  EXPECT_EQ(drop.code, 0);
  EXPECT_EQ(Services(), (std::vector<std::string>{"a"}));
  Reply unregister, again;
  Ask(KVNET_UNREGISTER, KvMakeStrData(-1, "a"), unregister);
  Ask(KVNET_UNREGISTER, KvMakeStrData(-1, "a"), again);
  EXPECT_EQ(again.code, 0);
  EXPECT_TRUE(Services().empty());

  Reply unknown;
  Ask(12345, KV_NULL, unknown);
  EXPECT_EQ(unknown.code, 0);
  EXPECT_EQ(unknown.value, KV_NULL);
  for (int code : {0, -3, -11}) {
    Reply low;
    Ask(code, KV_NULL, low);
    EXPECT_EQ(low.code, 1);
    EXPECT_EQ(low.text, "Client sending invalid cmdCode to KvDispatch");
  }
  for (const char* name : {"@proxy@", "@proxy@hostonly"}) {
    Reply bad;
    Ask(KVNET_FIND_SERVICE, Strings({name}), bad);
    EXPECT_EQ(bad.code, 99);
    EXPECT_EQ(bad.text, name);
    EXPECT_EQ(bad.source, "badly formed proxy");
  }
}

// The remote-client gateway registers its port under "vsgtwyport@"; a host finds it
// through the daemon as a number. Before the gateway registers, the daemon's 0 for an
// unknown name is no port.
TEST_F(KvNet, TheRemoteClientGatewaysPortIsFoundThroughTheDaemon) {
  StartDaemon(PipePath());
  EXPECT_EQ(GetJavaNetPort(nullptr), -1);
  Register("vsgtwyport@", "4242");
  EXPECT_EQ(GetJavaNetPort(nullptr), 4242);
  Register("vsgtwyport@", "70000");
  EXPECT_EQ(GetJavaNetPort(nullptr), -1) << "no TCP port has that number";
}

// The rendezvous paths lie in a folder of the user's alone, made 0700; the user's
// folder of that name opened to others is refused, not used.
TEST_F(KvNet, FreshSocketPathsAreTheUsersAlone) {
  StartDaemon(PipePath());
  const std::string folder = "/tmp/.kvsc-" + std::to_string(geteuid()) + "/";
  std::set<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    Reply r;
    Ask(KVNET_GET_SOCKET, KV_NULL, r);
    ASSERT_EQ(r.code, 0) << r.text;
    std::string path = KvStrFromDataPtr(r.value);
    ASSERT_EQ(path.rfind(folder + "kvsc", 0), 0u) << path;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(seen.insert(path).second);
    if (i == 0) {
      struct stat st;
      ASSERT_EQ(lstat(folder.c_str(), &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_EQ(st.st_uid, geteuid());
      // A path that exists already is skipped.
      const int n = std::atoi(path.c_str() + folder.size() + 4);
      const std::string next = folder + "kvsc" + std::to_string(n + 1);
      const bool made = access(next.c_str(), F_OK) != 0;
      if (made) WriteFile(next, "");
      Reply skip;
      Ask(KVNET_GET_SOCKET, KV_NULL, skip);
      const std::string skipped = KvStrFromDataPtr(skip.value);
      ASSERT_EQ(skipped.rfind(folder + "kvsc", 0), 0u);
      EXPECT_GT(std::atoi(skipped.c_str() + folder.size() + 4), n + 1);
      if (made) unlink(next.c_str());
    }
  }
  // Opened to others (the tests of this machine take turns, so the folder is this
  // test's for the while): refused with the reason, and no path is handed out.
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  Reply opened;
  Ask(KVNET_GET_SOCKET, KV_NULL, opened);
  chmod(folder.c_str(), 0700);
  EXPECT_NE(opened.code, 0);
  EXPECT_NE(opened.text.find("is not a folder of this user's alone"), std::string::npos) << opened.text;
  EXPECT_EQ(opened.value, KV_NULL);
}

// Another user who makes /tmp/.kvsc-<uid> first stops nobody's services: the daemon
// hands out paths in a folder of another name, or in the user's runtime folder where
// there is one. The daemon and the service run as a user of their own here.
TEST_F(KvNet, ASquattedSocketFolderIsPassedOver) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs the superuser";
  const std::string user = std::to_string(40000 + getpid() % 20000);
  const std::string squatted = "/tmp/.kvsc-" + user;
  const std::string runtime = dir_ / "run";
  // The daemon's socket where its user may make it.
  const std::string pipe = dir_ / "their-pipe";
  const std::string pipeSetting = "KVNETPIPE=" + pipe;
  auto cleanUp = [&] {
    std::filesystem::remove_all(squatted);
    for (const auto& e : std::filesystem::directory_iterator("/tmp"))
      if (e.path().string().rfind(squatted + "-", 0) == 0) std::filesystem::remove_all(e.path());
  };
  cleanUp();
  ASSERT_EQ(mkdir(squatted.c_str(), 0755), 0);  // the superuser's: not the daemon user's
  chmod(dir_.path.c_str(), 0777);
  const std::vector<std::string> as{"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups"};
  auto started = [&](std::vector<std::string> argv, const std::vector<std::string>& env) {
    argv.insert(argv.begin(), as.begin(), as.end());
    return Start(argv, env);
  };
  auto isSocket = [](const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
  };
  // A socket in a folder of the user's alone whose path starts with the prefix.
  auto servedIn = [&](const std::string& prefix) {
    std::error_code ec;
    for (const auto& folder : std::filesystem::directory_iterator(std::filesystem::path(prefix).parent_path(), ec)) {
      struct stat st;
      if (folder.path().string().rfind(prefix, 0) != 0 || lstat(folder.path().c_str(), &st) != 0 ||
          st.st_uid != uid_t(std::stoul(user)) || (st.st_mode & 077) != 0)
        continue;
      for (const auto& e : std::filesystem::directory_iterator(folder.path(), ec))
        if (isSocket(e.path())) return true;
    }
    return false;
  };

  pid_t daemon = started({dir_ / "kvnet", pipe}, {pipeSetting});
  ASSERT_TRUE(WaitFor([&] { return isSocket(pipe); }));
  pid_t service = started({TestBin("kvtestsvc")}, {pipeSetting, "KVTESTSVC_NAME=squatted"});
  EXPECT_TRUE(WaitFor([&] { return servedIn(squatted + "-"); }));
  EXPECT_TRUE(Alive(service));
  EXPECT_TRUE(std::filesystem::is_empty(squatted));
  kill(service, SIGKILL);
  kill(daemon, SIGTERM);
  waitpid(service, nullptr, 0);
  waitpid(daemon, nullptr, 0);
  // The daemon that ends removes the folder it made for itself, and makes one only.
  int passedOver = 0;
  for (const auto& e : std::filesystem::directory_iterator("/tmp"))
    if (e.path().string().rfind(squatted + "-", 0) == 0) ++passedOver;
  EXPECT_EQ(passedOver, 0);

  ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
  ASSERT_EQ(chown(runtime.c_str(), uid_t(std::stoul(user)), gid_t(std::stoul(user))), 0);
  unlink(pipe.c_str());
  daemon = started({dir_ / "kvnet", pipe}, {pipeSetting, "XDG_RUNTIME_DIR=" + runtime});
  ASSERT_TRUE(WaitFor([&] { return isSocket(pipe); }));
  service = started({TestBin("kvtestsvc")}, {pipeSetting, "KVTESTSVC_NAME=runtime"});
  EXPECT_TRUE(WaitFor([&] { return servedIn(runtime + "/kvsc"); }));
  kill(service, SIGKILL);
  kill(daemon, SIGKILL);
  waitpid(service, nullptr, 0);
  waitpid(daemon, nullptr, 0);
  cleanUp();
}

// A client trusts a Unix-domain socket only when its peer is the same user: one that
// another user bound is refused before any message is sent on it.
TEST_F(KvNet, AClientRefusesASocketOfAnotherUser) {
  if (geteuid() != 0) GTEST_SKIP() << "binding as another user needs the superuser";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  chmod(dir_.path.c_str(), 0777);
  const std::string path = dir_ / "theirs";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 4) != 0) _exit(3);
    chmod(path.c_str(), 0777);
    if (write(ready[1], "x", 1) != 1) _exit(4);
    const int peer = accept(fd, nullptr, nullptr);
    char c;
    while (peer >= 0 && read(peer, &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  EXPECT_EQ(KvClientConnect(0, path.c_str(), nullptr, &code, &text, &source), -1);
  EXPECT_NE(code, 0);
  EXPECT_STREQ(source, "peer");
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A service program takes the place of a socket an earlier run left at its socket
// name, and of nothing else: a file there is kept, named, and the program ends.
TEST_F(KvNet, AServiceReplacesOnlyASocketAtItsSocketName) {
  const std::string file = dir_ / "notes.txt";
  WriteFile(file, "keep me\n");
  RunResult r = RunProgram({"/usr/bin/timeout", "20", TestBin("kvtestsvc"), file});
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.status, 124) << "the program served on the file's name";
  EXPECT_EQ(r.out, file + ": File exists\n");
  EXPECT_EQ(ReadAll(file), "keep me\n");

  const std::string stale = dir_ / "stale";
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::snprintf(a.sun_path, sizeof a.sun_path, "%s", stale.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  close(fd);
  Start({TestBin("kvtestsvc"), stale});
  EXPECT_TRUE(WaitFor([&] { return Accepts(stale); }));
}

TEST_F(KvNet, ServiceRegistersAndIsFoundAndCalledByName) {
  StartDaemon(PipePath());
  const std::string name = "kvtestsvc-" + std::to_string(getpid());
  StartService(name);
  std::string path = Find(name);
  ASSERT_EQ(path.rfind("/tmp/.kvsc", 0), 0u);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "the service's socket is its owner's only";

  int fd = ConnectPath(path);
  ASSERT_GE(fd, 0);
  KelData data = KvAddFloatToArray(KvAddStrToArray(KvAddIntToArray(KvMakeArray(0), 0, 1), 1, "two"), 2, 3.5);
  KelData expected = KvCopyData(data);
  Reply echo;
  Call(fd, 1, data, echo);
  KvClientDisConnect(fd);
  EXPECT_EQ(echo.code, 0) << echo.text;
  EXPECT_TRUE(KvDataEqual(echo.value, expected));

  // Through a relay: the daemon connection itself leads to the service.
  int relay = ConnectPath(PipePath());
  Reply found;
  Call(relay, KVNET_FIND_SERVICE, KvAddIntToArray(Strings({name}), 1, 1), found);
  EXPECT_EQ(found.code, 0) << found.text;
  EXPECT_EQ(found.value, KV_NULL);
  Reply viaRelay;
  Call(relay, 1, KvCopyData(expected), viaRelay);
  EXPECT_TRUE(KvDataEqual(viaRelay.value, expected));
  KvClientDisConnect(relay);

  // The SDK's own call by name.
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  int svc = KvNetKelServiceConnect(nullptr, name.c_str(), &code, &text, &source);
  ASSERT_GE(svc, 0) << (text ? text : "");
  Reply sdk;
  Call(svc, 1, KvMakeStrData(-1, "hello"), sdk);
  EXPECT_STREQ(KvStrFromDataPtr(sdk.value), "hello");
  KvClientDisConnect(svc);
  KvFreeData(expected);
}

TEST_F(KvNet, ARelayToAServiceThatHasGoneIsAnError) {
  StartDaemon(PipePath());
  Register("gone", dir_ / "no-such-socket");
  int fd = ConnectPath(PipePath());
  Reply r;
  Call(fd, KVNET_FIND_SERVICE, KvAddIntToArray(Strings({"gone"}), 1, 1), r);
  KvClientDisConnect(fd);
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(r.source, "remote connection to service");
  // The stale registration was dropped by the relay.
  EXPECT_TRUE(WaitFor([&] { return Services().empty(); }));
}

TEST_F(KvNet, ProcStartsAServiceDetachedAndRegistersIt) {
  StartDaemon(PipePath());
  Reply r;
  Ask(KVNET_PROC, StartRequest(Strings({"*kvtestsvc", "procsvc", "an arg"})), r);
  ASSERT_EQ(r.code, 0) << r.text << " " << r.source;
  std::string path = Find("procsvc");
  ASSERT_EQ(path.rfind("/tmp/.kvsc", 0), 0u);
  int fd = ConnectPath(path);
  ASSERT_GE(fd, 0);
  detached_.push_back(Pids(fd).first);
  sockets_.push_back(path);
  Reply args, stop;
  Call(fd, 3, KV_NULL, args);
  Call(fd, 5, KV_NULL, stop);
  KvClientDisConnect(fd);
  EXPECT_EQ(TextsOf(args.value), (std::vector<std::string>{dir_ / "kvtestsvc", path, "-fork", "-service", "an arg"}));
  // Told to stop, the service removes its socket file.
  EXPECT_TRUE(WaitFor([&] { return access(path.c_str(), F_OK) != 0; }));

  Reply missing;
  Ask(KVNET_PROC, StartRequest(Strings({dir_ / "no-such-program", "nosvc"})), missing);
  EXPECT_EQ(missing.code, 99);
  EXPECT_EQ(missing.text, std::strerror(ENOENT));
  EXPECT_EQ(missing.source, dir_ / "no-such-program");

  Reply tooLong;
  Ask(KVNET_PROC, StartRequest(Strings({"*kvtestsvc", "longsvc", std::string(4900, 'x')})), tooLong);
  EXPECT_EQ(tooLong.code, 99);
  EXPECT_EQ(tooLong.text, "Command line too long");
  // A program name alone past the bound is refused too, before anything runs.
  Reply longProgram;
  Ask(KVNET_PROC, StartRequest(Strings({"*" + std::string(4900, 'p'), "longsvc"})), longProgram);
  EXPECT_EQ(longProgram.code, 99);
  EXPECT_EQ(longProgram.text, "Command line too long");
  EXPECT_EQ(Services(), (std::vector<std::string>{"procsvc"}));
}

TEST_F(KvNet, ProcSlaveServesTheClientOnItsConnectionWithTheSettings) {
  WriteFile(dir_ / "kvnet.cnf",
            "# settings of the test\n"
            "\n"
            "argFor kvtestsvc  two blanks\n"
            "ArgFor kvtestsvc wrong case\n"
            "setenvFor kvtestsvc KVT_X=a b\n"
            "libFor kvtestsvc /kvlib\n"
            "argFor otherprog never\n"
            "argFor\n");
  StartDaemon(PipePath());
  auto slave = [&](const std::string& arg) {
    std::string text;
    int fd = ProcSlave({arg}, nullptr, &text);
    EXPECT_GE(fd, 0) << text;
    return fd;
  };
  int fd = slave("a1");
  ASSERT_GE(fd, 0);
  Reply args, env, lib;
  Call(fd, 3, KV_NULL, args);
  std::vector<std::string> got = TextsOf(args.value);
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], dir_ / "kvtestsvc");
  EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 4),
            (std::vector<std::string>{"-fork", "-service", "-channel"}));
  EXPECT_EQ(got[5], "a1");
  EXPECT_EQ(got[6], " two blanks");
  Call(fd, 4, KvMakeStrData(-1, "KVT_X"), env);
  EXPECT_STREQ(KvStrFromDataPtr(env.value), "a b");
  Call(fd, 4, KvMakeStrData(-1, "LD_LIBRARY_PATH"), lib);
  std::string programDir = std::filesystem::canonical(TestBin("kvtestsvc")).parent_path().string();
  EXPECT_EQ(std::string(KvStrFromDataPtr(lib.value)).rfind(programDir + "/kvshlib:" + programDir + ":/kvlib", 0), 0u)
      << KvStrFromDataPtr(lib.value);
  EXPECT_EQ(Pids(fd).second, daemon_);
  KvClientDisConnect(fd);

  // A new modification time makes the next start read the file again; a removed
  // file leaves the last table in force.
  WriteFile(dir_ / "kvnet.cnf", "argFor kvtestsvc changed\n");
  struct timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 5, 0}};
  utimensat(AT_FDCWD, (dir_ / "kvnet.cnf").c_str(), later, 0);
  for (bool removed : {false, true}) {
    if (removed) unlink((dir_ / "kvnet.cnf").c_str());
    int again = slave("a2");
    Reply changed;
    Call(again, 3, KV_NULL, changed);
    std::vector<std::string> now = TextsOf(changed.value);
    EXPECT_EQ(now.back(), "changed");
    KvClientDisConnect(again);
  }
}

TEST_F(KvNet, SignalsGoOnlyToProcessesTheDaemonStarted) {
  StartDaemon(PipePath());
  int fd = ProcSlave({});
  ASSERT_GE(fd, 0);
  pid_t started = Pids(fd).first;

  // A process of the test, not of the daemon: refused, and it lives on.
  pid_t stranger = Start({"/bin/sleep", "30"});
  auto signal = [&](pid_t pid, int portable, Reply& r) {
    KelData d = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, pid), 1, portable);
    d = KvAddStrToArray(KvAddIntToArray(d, 2, int(getuid())), 3, UserName().c_str());
    Ask(KVNET_SIGNAL_PROCESS, d, r);
  };
  struct {
    pid_t pid;
    int portable;
    std::string text;
  } refused[] = {
      {stranger, 10015, "Signal to pid " + std::to_string(stranger) + " as user " + std::to_string(getuid()) +
                            " failed: " + std::strerror(EPERM)},
      {1, 10015, "Will not deliver signal to pid 1"},
      {started, 10007, "Attempt to send illegal signal"},
      {started, 10029, "Attempt to send illegal signal"},
      {started, 10032, "Attempt to send illegal signal"},
  };
  for (const auto& c : refused) {
    Reply r;
    signal(c.pid, c.portable, r);
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(r.text, c.text);
  }
  EXPECT_TRUE(Alive(stranger));
  EXPECT_TRUE(Alive(started));

  Reply ok;
  signal(started, 10015, ok);
  EXPECT_EQ(ok.code, 0) << ok.text;
  EXPECT_TRUE(WaitFor([&] { return !Alive(started); }));
  // The daemon reaped it: no child is left behind.
  EXPECT_TRUE(WaitFor([&] { return ChildrenOf(daemon_).empty(); }));
  KvClientDisConnect(fd);
}

TEST_F(KvNet, AProgramUnderAConfiguredUserIsSignalledOnlyForItsRequester) {
  if (getuid() != 0) GTEST_SKIP() << "switching users needs the superuser";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const int other = int(nobody->pw_uid);
  WriteFile(dir_ / "kvnet.cnf", "uidFor kvtestsvc " + std::to_string(other) + "\n");
  // The other user reaches the program through the daemon's directory.
  chmod(dir_.path.c_str(), 0755);
  StartDaemon(PipePath());
  std::string text;
  int fd = ProcSlave({}, nullptr, &text);
  ASSERT_GE(fd, 0) << text;
  pid_t started = Pids(fd).first;
  std::string status = ReadAll("/proc/" + std::to_string(started) + "/status");
  EXPECT_NE(status.find("Uid:\t" + std::to_string(other) + "\t"), std::string::npos);

  auto signal = [&](int user, Reply& r) {
    KelData d = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, started), 1, 10015);
    Ask(KVNET_SIGNAL_PROCESS, KvAddIntToArray(d, 2, user), r);
  };
  Reply stranger, requester;
  signal(other, stranger);
  EXPECT_EQ(stranger.text, "User " + std::to_string(other) + " can not signal pid " + std::to_string(started));
  EXPECT_TRUE(Alive(started));
  signal(0, requester);
  EXPECT_EQ(requester.code, 0) << requester.text;
  EXPECT_TRUE(WaitFor([&] { return ChildrenOf(daemon_).empty(); }));
  // Reaped, the entry is free: the pid is nobody's the daemon knows now.
  Reply after;
  signal(other, after);
  EXPECT_EQ(after.text.rfind("Signal to pid " + std::to_string(started), 0), 0u) << after.text;
  // A free entry (pid 0) stands for no process: pid 0 is refused as such.
  Reply zero;
  KelData d = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 0), 1, 10015);
  Ask(KVNET_SIGNAL_PROCESS, KvAddIntToArray(d, 2, other), zero);
  EXPECT_EQ(zero.text, "Will not deliver signal to pid 0");
  KvClientDisConnect(fd);
}

TEST_F(KvNet, RestrictedModeRefusesToStartPrograms) {
  StartDaemon(PipePath(), {"-restricted"});
  Reply proc;
  Ask(KVNET_PROC, StartRequest(Strings({"*kvtestsvc", "r"})), proc);
  EXPECT_EQ(proc.code, 99);
  int code = 0;
  EXPECT_EQ(ProcSlave({}, &code), -1);
  EXPECT_EQ(code, 99);
  EXPECT_TRUE(Services().empty());
}

TEST_F(KvNet, TcpPeersMayNotStartProgramsOrOpenRelays) {
  StartDaemon(PipePath());
  int port = FreePort();
  pid_t unixDaemon = daemon_;
  // A second daemon on the loopback port, sharing nothing with the first.
  StartDaemon(std::to_string(port));
  auto tcp = [&](int code, KelData data, Reply& r) {
    int fd = KvClientConnect(port, "", "127.0.0.1", nullptr, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    Call(fd, code, data, r);
    KvClientDisConnect(fd);
  };
  Reply reg, list;
  tcp(KVNET_REGISTER, Strings({"svc", "/tmp/x"}), reg);
  tcp(KVNET_LIST_SERVICES, KV_NULL, list);
  EXPECT_EQ(TextsOf(list.value), std::vector<std::string>{"svc"});
  Reply proc, relay, proxy, signal;
  tcp(KVNET_PROC, StartRequest(Strings({"*kvtestsvc", "t"})), proc);
  tcp(KVNET_FIND_SERVICE, KvAddIntToArray(Strings({"svc"}), 1, 1), relay);
  tcp(KVNET_FIND_SERVICE, Strings({"@proxy@127.0.0.1@" + std::to_string(port)}), proxy);
  tcp(KVNET_SIGNAL_PROCESS, KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, 2), 1, 10015), signal);
  for (Reply* r : {&proc, &relay, &proxy, &signal}) {
    EXPECT_EQ(r->code, 99);
    EXPECT_NE(r->text.find("refused from a TCP peer"), std::string::npos) << r->text;
  }
  // A relay to another host, asked for on the Unix socket, leads to the TCP daemon.
  int viaProxy = ConnectPath(PipePath());
  Reply opened, remote;
  Call(viaProxy, KVNET_FIND_SERVICE, Strings({"@proxy@127.0.0.1@" + std::to_string(port)}), opened);
  EXPECT_EQ(opened.code, 0) << opened.text;
  Call(viaProxy, KVNET_LIST_SERVICES, KV_NULL, remote);
  EXPECT_EQ(TextsOf(remote.value), std::vector<std::string>{"svc"});
  KvClientDisConnect(viaProxy);
  // The listener is on the loopback address only.
  std::string table = ReadAll("/proc/net/tcp");
  char local[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", port);
  EXPECT_NE(table.find(local), std::string::npos);
  EXPECT_TRUE(Alive(unixDaemon));
}

// One daemon on the user's socket and on its TCP port (the services entry, in a
// mount namespace of the daemon's own): a TCP peer, who may be any local user, may
// not replace, unregister or drop what was registered on the user's socket, only
// what a TCP peer registered.
TEST_F(KvNet, TcpPeersChangeOnlyTheRegistrationsTcpPeersMade) {
  if (geteuid() != 0) GTEST_SKIP() << "a services entry of the daemon's own needs the superuser";
  if (RunProgram({"/usr/bin/unshare", "-m", "/bin/true"}).status != 0) GTEST_SKIP() << "no mount namespace here";
  const int port = FreePort();
  WriteFile(dir_ / "services", "kvnet " + std::to_string(port) + "/tcp\n");
  const std::string start = "mount --bind " + (dir_ / "services") + " /etc/services && exec " + (dir_ / "kvnet") + " ''";
  daemon_ = Start({"/usr/bin/unshare", "-m", "/bin/sh", "-c", start});
  ASSERT_TRUE(WaitFor([&] { return Accepts(PipePath()) && Accepts(std::to_string(port)); }));
  auto tcp = [&](int code, KelData data, Reply& r) {
    int fd = KvClientConnect(port, "", "127.0.0.1", nullptr, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    Call(fd, code, data, r);
    KvClientDisConnect(fd);
  };
  Register("mine", "/tmp/mine");
  Reply replace, unregister, drop;
  tcp(KVNET_REGISTER, Strings({"mine", "/tmp/theirs"}), replace);
  tcp(KVNET_UNREGISTER, KvMakeStrData(-1, "mine"), unregister);
  tcp(KVNET_DROP_SOCKET, KvMakeStrData(-1, "/tmp/mine"), drop);
  EXPECT_EQ(replace.text, "REGISTER of mine refused from a TCP peer");
  EXPECT_EQ(unregister.text, "UNREGISTER of mine refused from a TCP peer");
  EXPECT_EQ(drop.text, "DROP_SOCKET of /tmp/mine refused from a TCP peer");
  for (Reply* r : {&replace, &unregister, &drop}) EXPECT_EQ(r->code, 99);
  EXPECT_EQ(Find("mine"), "/tmp/mine");

  // What a TCP peer registered, a TCP peer may change; the user's socket may too.
  Reply first, again, gone, dropped;
  tcp(KVNET_REGISTER, Strings({"tcpsvc", "/tmp/t1"}), first);
  tcp(KVNET_REGISTER, Strings({"tcpsvc", "/tmp/t2"}), again);
  EXPECT_EQ(again.code, 0) << again.text;
  EXPECT_EQ(Find("tcpsvc"), "/tmp/t2");
  tcp(KVNET_DROP_SOCKET, KvMakeStrData(-1, "/tmp/t2"), dropped);
  EXPECT_EQ(dropped.code, 0) << dropped.text;
  tcp(KVNET_REGISTER, Strings({"tcpsvc", "/tmp/t3"}), first);
  tcp(KVNET_UNREGISTER, KvMakeStrData(-1, "tcpsvc"), gone);
  EXPECT_EQ(gone.code, 0) << gone.text;
  EXPECT_EQ(Services(), std::vector<std::string>{"mine"});
  Register("mine", "/tmp/mine2");
  EXPECT_EQ(Find("mine"), "/tmp/mine2");
}

// [3, null] unpacked: LIST_SERVICES.
const std::string kListRequest("\0\0\0\x14" "\0\0\0\x04" "\0\0\0\x02" "\0\0\0\x01" "\0\0\0\x03" "\0\0\0\x06", 24);

TEST_F(KvNet, HandMadeFramesGetExactRepliesAndBadOnesAreRefused) {
  StartDaemon(PipePath());
  Register("ab", "/tmp/p");
  auto raw = [&]() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", PipePath().c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    return fd;
  };
  auto readAll = [](int fd) {
    std::string got;
    char buffer[4096];
    ssize_t n;
    struct timeval tv {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    while ((n = read(fd, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
    return got;
  };
  // [3, null]: LIST_SERVICES, every item code a 32-bit word.
  const std::string& list = kListRequest;
  // [0, ["ab"]]: the string with its length counting the NUL.
  const std::string reply("\0\0\0\x23" "\0\0\0\x04" "\0\0\0\x02" "\0\0\0\x01" "\0\0\0\x00"
                          "\0\0\0\x04" "\0\0\0\x01" "\0\0\0\x02" "\0\0\0\x03" "ab\0", 39);
  int fd = raw();
  ASSERT_EQ(write(fd, list.data(), list.size()), ssize_t(list.size()));
  shutdown(fd, SHUT_WR);
  EXPECT_EQ(readAll(fd), reply);
  close(fd);

  const std::string bad[] = {
      std::string("GET / HTTP/1.0\r\n\r\n"),                // not this protocol: an implausible first word
      std::string("\x80\0\0\0" "\0\0\0\x04", 8),             // 2 GB announced
      std::string("\x7f\xff\xff\xff" "\0\0\0\x04", 8),       // just under 2 GB
      std::string("\0\0\0\x64" "\0\0\0\x04" "\0\0\0\x02", 12),  // a body cut short
      std::string("\0\0\0\x08" "\0\0\0\x63" "\0\0\0\0", 12),    // an unknown item code
  };
  for (const std::string& frame : bad) {
    SCOPED_TRACE(frame.substr(0, 4));
    int b = raw();
    ASSERT_EQ(write(b, frame.data(), frame.size()), ssize_t(frame.size()));
    shutdown(b, SHUT_WR);
    std::string answer = readAll(b);
    close(b);
    // Either an error reply [1, [...]] or nothing, and the connection closed.
    if (!answer.empty()) {
      ASSERT_GE(answer.size(), 20u);
      EXPECT_EQ(answer.substr(12, 8), std::string("\0\0\0\x01" "\0\0\0\x01", 8));
    }
    // The daemon goes on serving.
    EXPECT_EQ(Services(), std::vector<std::string>{"ab"});
  }
  // socat as a foreign peer sends the same bytes and gets the same reply.
  RunResult socat = RunProgram({"/usr/bin/socat", "-t5", "-", "UNIX-CONNECT:" + PipePath()}, list);
  EXPECT_EQ(socat.status, 0) << socat.err;
  EXPECT_EQ(socat.out, reply);
}

TEST_F(KvNet, FiftyClientsCallThroughTheDaemonAtOnce) {
  StartDaemon(PipePath());
  StartService("loadsvc");
  std::this_thread::sleep_for(200ms);
  size_t descriptorsBefore = OpenDescriptors(daemon_);
  constexpr int kClients = 50, kCalls = 200;
  int answered = ClientsServed(kClients, 120s, [](int c) {
    int fd = ConnectPath(PipePath());
    Reply found;
    Call(fd, KVNET_FIND_SERVICE, KvAddIntToArray(Strings({"loadsvc"}), 1, 1), found);
    if (fd < 0 || found.code) return 2;
    for (int i = 0; i < kCalls; ++i) {
      KelData d = KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, c), 1, i);
      Reply r;
      Call(fd, 1, d, r);
      if (r.code || KvIntFromArray(r.value, 0) != c || KvIntFromArray(r.value, 1) != i) return 3;
    }
    KvClientDisConnect(fd);
    return 0;
  });
  EXPECT_EQ(answered, kClients);
  // Every relay has ended and the daemon holds what it held before.
  EXPECT_TRUE(WaitFor([&] { return ChildrenOf(daemon_).empty(); }));
  EXPECT_EQ(OpenDescriptors(daemon_), descriptorsBefore);
  EXPECT_EQ(Services(), std::vector<std::string>{"loadsvc"});
}

// Connections that send the first 0, 2 or 6 bytes of a request and then nothing.
std::vector<int> StalledConnections(int n) {
  std::vector<int> stalled;
  const size_t sent[] = {0, 2, 6};
  for (int i = 0; i < n; ++i) {
    int fd = ConnectPath(PipePath());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, kListRequest.data(), sent[i % 3]), ssize_t(sent[i % 3]));
    stalled.push_back(fd);
  }
  return stalled;
}

// Connections are read side by side: clients that send nothing, or stop inside a
// request, hold up nobody, and a request that comes in pieces is served once whole.
TEST_F(KvNet, ClientsThatStallHoldUpNobody) {
  // A wait far beyond the test's limits: a client served behind a stalled one would
  // not be answered in time.
  StartDaemon(PipePath(), {}, {std::string(KVNET_REQUEST_WAIT_SETTING) + "=3600"});
  Register("ab", "/tmp/p");
  std::vector<int> stalled = StalledConnections(25);
  constexpr int kClients = 25;
  int answered = ClientsServed(kClients, 30s, [](int) {
    int fd = ConnectPath(PipePath());
    Reply r;
    Call(fd, KVNET_LIST_SERVICES, KV_NULL, r);
    return fd >= 0 && !r.code && TextsOf(r.value) == std::vector<std::string>{"ab"} ? 0 : 3;
  });
  EXPECT_EQ(answered, kClients);
  for (int fd : stalled) {
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "a stalled connection is kept for its wait";
  }
  // The rest of a stalled request, sent now, is answered at once.
  const int late = stalled[2];
  ASSERT_EQ(write(late, kListRequest.data() + 6, kListRequest.size() - 6), ssize_t(kListRequest.size() - 6));
  const char* text = nullptr;
  int code = 0;
  struct timeval limit {20, 0};
  setsockopt(late, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  KelData reply = KvGetResponseFromServer(late, &code, &text, nullptr);
  EXPECT_EQ(code, 0) << (text ? text : "");
  EXPECT_EQ(TextsOf(reply), std::vector<std::string>{"ab"});
  KvFreeData(reply);
  for (int fd : stalled) close(fd);
}

// Each stalled connection is closed without a reply once its own wait has passed.
TEST_F(KvNet, StalledConnectionsAreClosedAfterTheRequestWait) {
  StartDaemon(PipePath(), {}, {std::string(KVNET_REQUEST_WAIT_SETTING) + "=1"});
  Register("ab", "/tmp/p");
  for (int fd : StalledConnections(3)) {
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 20000), 1);
    char byte;
    EXPECT_EQ(read(fd, &byte, 1), 0) << "the daemon closes a stalled connection without a reply";
    close(fd);
  }
  EXPECT_EQ(Services(), std::vector<std::string>{"ab"});
}

// Logging follows the setting and SIGHUP, and never writes a log file of another user.
TEST_F(KvNet, LoggingFollowsTheSettingAndSighup) {
  unlink("/tmp/kvnetlog");
  StartDaemon(PipePath(), {}, {"KVNETLOG="});
  Services();
  kill(daemon_, SIGHUP);
  ASSERT_TRUE(WaitFor([] { return ReadAll("/tmp/kvnetlog").find("SIGHUP -- stop logging\n") != std::string::npos; }));
  Services();
  kill(daemon_, SIGHUP);
  ASSERT_TRUE(WaitFor([] { return ReadAll("/tmp/kvnetlog").find("SIGHUP -- start logging\n") != std::string::npos; }));
  Register("x", "/tmp/y");
  ASSERT_TRUE(WaitFor([] { return ReadAll("/tmp/kvnetlog").find("KvDispatch: REGISTER\n") != std::string::npos; }));
  std::string log = ReadAll("/tmp/kvnetlog");
  // The executables directory is where the program's links lead.
  std::string exeDir = std::filesystem::canonical(Program("kvnet")).parent_path().string();
  std::string expected = "Determine executables dir ... <" + exeDir + ">\n" + "KvDispatch: LIST_SERVICES\n" +
                         "SIGHUP -- stop logging\n" + "SIGHUP -- start logging\n";
  EXPECT_EQ(log.substr(0, expected.size()), expected);
  struct stat st;
  ASSERT_EQ(lstat("/tmp/kvnetlog", &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u);

  // SIGINT does not stop the daemon.
  kill(daemon_, SIGINT);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(Alive(daemon_));
  EXPECT_EQ(Services(), std::vector<std::string>{"x"});
  unlink("/tmp/kvnetlog");
  kill(daemon_, SIGTERM);
  waitpid(daemon_, nullptr, 0);

  // A log file another user made first (open to all) is never written: it would read
  // every started program's arguments. The daemon logs nothing and serves on. (Here,
  // not in a test of its own, since both use the one fixed name.)
  if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs the superuser";
  struct passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  WriteFile("/tmp/kvnetlog", "theirs\n");
  ASSERT_EQ(chown("/tmp/kvnetlog", nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(chmod("/tmp/kvnetlog", 0666), 0);
  StartDaemon(PipePath(), {}, {"KVNETLOG="});
  Register("z", "/tmp/y");
  kill(daemon_, SIGHUP);
  kill(daemon_, SIGHUP);
  EXPECT_EQ(Services(), std::vector<std::string>{"z"});
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(ReadAll("/tmp/kvnetlog"), "theirs\n");
  ASSERT_EQ(lstat("/tmp/kvnetlog", &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_TRUE(Alive(daemon_));
  unlink("/tmp/kvnetlog");
}

TEST_F(KvNet, SigtermRemovesTheRendezvousSocketFile) {
  // Started on another socket, the daemon still removes the KVNETPIPE file.
  WriteFile(PipePath(), "");
  pid_t pid = StartDaemon(dir_ / "other");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  children_.clear();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_NE(access(PipePath().c_str(), F_OK), 0);
}

TEST_F(KvNet, StandardRendezvousNeedsTheServicesEntry) {
  if (getservbyname("kvnet", "tcp")) GTEST_SKIP() << "this machine has a kvnet services entry";
  RunResult r = RunProgram({Program("kvnet"), ""});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error, 'kvnet' not a 'tcp' service in the '/etc/services' file.\n");
}

TEST_F(KvNet, OdbcIniLines) {
  StartDaemon(PipePath());
  WriteFile(dir_ / "odbc.ini", "[ODBC Data Sources]\nfirst = x\n\nsecond = y\n[first]\nDriver = z\n");
  WriteFile(dir_ / "plain.ini", "[other]\na\n\nb\n");
  auto read = [&](const std::string& file, int sourcesOnly, Reply& r) {
    KelData d = KvAddIntToArray(Strings({UserName(), file}), 2, sourcesOnly);
    Ask(KVNET_READ_ODBC_INI, d, r);
  };
  Reply all, sources, none, missing;
  read(dir_ / "odbc.ini", 0, all);
  read(dir_ / "odbc.ini", 1, sources);
  read(dir_ / "plain.ini", 1, none);
  read(dir_ / "absent.ini", 0, missing);
  EXPECT_EQ(TextsOf(all.value),
            (std::vector<std::string>{"[ODBC Data Sources]", "first = x", "", "second = y", "[first]", "Driver = z"}));
  EXPECT_EQ(TextsOf(sources.value), (std::vector<std::string>{"first = x", "second = y"}));
  EXPECT_TRUE(KvIsArray(none.value));
  EXPECT_EQ(KvArraySize(none.value), 0);
  EXPECT_EQ(missing.code, ENOENT);
  EXPECT_EQ(missing.text, "Cannot read file \"" + (dir_ / "absent.ini") + "\"");
  EXPECT_EQ(missing.source, "kvnet");
}

}  // namespace
