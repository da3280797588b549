// The omniORB peers of the broker's tests, started on loopback on free ports and
// stopped again: the Echo test server, and the omniORB client that calls back.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kvsockchan.h"
#include "rpcserver.h"
#include "tcpprobe.h"

extern char** environ;

// A child process with its standard output on a pipe.
class PeerProcess {
public:
  explicit PeerProcess(std::vector<std::string> args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fds[0];
  }
  ~PeerProcess() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The next line of output (without its newline); empty at end of output or after
  // 10 seconds.
  std::string line() {
    std::string text;
    char c;
    while (wait_readable(10000) && read(out_, &c, 1) == 1) {
      if (c == '\n') return text;
      text += c;
    }
    return text;
  }
  // Whether the process has ended; its output so far is kept.
  bool exited() {
    if (exited_) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    return exited_;
  }
  int status() const { return status_; }
  std::string rest() {
    std::string text;
    char buffer[256];
    ssize_t n;
    while (wait_readable(0) && (n = read(out_, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
    return text;
  }

private:
  bool wait_readable(int ms) {
    pollfd p{out_, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }
  pid_t pid_ = -1;
  int out_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

inline std::string PeerPath(const char* name) { return std::string(KV_BIN_DIR) + "/../tests/" + name; }

// Starts `make(port)` on a port chosen free, and again on another when `up` says
// it is not serving. Between choosing a port and the server binding it another
// process can take the port (any connection made on the machine may be given it
// as its own end), so a server that could not bind is started anew.
template <class Make, class Up>
std::unique_ptr<PeerProcess> StartOnFreePort(int& port, Make make, Up up) {
  for (int attempt = 0; attempt < 5; attempt++) {
    port = KvChoosePort();
    auto process = std::make_unique<PeerProcess>(make(port));
    if (up(*process)) return process;
  }
  return nullptr;
}

// Reads a server's output up to its READY line, handing each line before it to
// `take`; whether READY came.
template <class Take>
bool ReadUntilReady(PeerProcess& process, Take take) {
  for (std::string l = process.line(); !l.empty(); l = process.line()) {
    if (l == "READY") return true;
    take(l);
  }
  return false;
}

// The Echo server: its Echo reference, and with a forward target the reference
// that forwards there; with a name service, the root context it bound in.
struct EchoServer {
  explicit EchoServer(const std::string& forward = "", const std::string& ir = "", const std::string& names = "",
                      const std::string& iorFile = "") {
    process = StartOnFreePort(
        port, [&](int p) { return Args(p, forward, ir, names, iorFile); },
        [&](PeerProcess& server) {
          return ReadUntilReady(server, [&](const std::string& l) {
            if (l.rfind("ECHO ", 0) == 0) echo = l.substr(5);
            if (l.rfind("MOVED ", 0) == 0) moved = l.substr(6);
            if (l.rfind("NAMES ", 0) == 0) root = l.substr(6);
          });
        });
  }
  static std::vector<std::string> Args(int port, const std::string& forward, const std::string& ir,
                                       const std::string& names, const std::string& iorFile) {
    std::vector<std::string> a{PeerPath("orb_echoserver"), std::to_string(port)};
    if (!forward.empty()) a.insert(a.end(), {"-forward", forward});
    if (!ir.empty()) a.insert(a.end(), {"-ir", ir});
    if (!names.empty()) a.insert(a.end(), {"-ns", names});
    if (!iorFile.empty()) a.insert(a.end(), {"-iorfile", iorFile});
    return a;
  }
  int port = 0;
  std::unique_ptr<PeerProcess> process;
  std::string echo;
  std::string moved;
  std::string root;
};

// The interface repository server describing the test IDL (with `all`, also
// describing the objects' interfaces when they are asked of the objects).
struct IrServer {
  explicit IrServer(bool all = false) {
    process = StartOnFreePort(
        port,
        [&](int p) {
          std::vector<std::string> a{PeerPath("orb_irserver"), std::to_string(p)};
          if (all) a.push_back("-all");
          return a;
        },
        [&](PeerProcess& server) {
          return ReadUntilReady(server, [&](const std::string& l) {
            if (l.rfind("REPOSITORY ", 0) == 0) repository = l.substr(11);
          });
        });
  }
  int port = 0;
  std::unique_ptr<PeerProcess> process;
  std::string repository;
};

// omniNames on loopback with its log in `dir`. It says nothing when it is ready:
// it is serving once a connection is taken, and it ends when its port is taken.
struct NameServer {
  explicit NameServer(const std::string& dir, std::vector<std::string> extra = {}) {
    process = StartOnFreePort(
        port,
        [&](int p) {
          std::vector<std::string> a{"/usr/bin/omniNames", "-start", std::to_string(p), "-logdir", dir,
                                     "-ORBendPoint", "giop:tcp:127.0.0.1:" + std::to_string(p)};
          a.insert(a.end(), extra.begin(), extra.end());
          return a;
        },
        [&](PeerProcess& server) {
          for (int i = 0; i < 200 && !server.exited(); i++) {
            if (TcpPortAnswers(port)) return true;
            usleep(25000);
          }
          return false;
        });
  }
  std::string corbaloc() const { return "corbaloc::127.0.0.1:" + std::to_string(port) + "/NameService"; }
  int port = 0;
  std::unique_ptr<PeerProcess> process;
};

// Runs the host's event loop until the process ends (at most 15 seconds); returns
// its output.
inline std::string RunEventsUntilExit(PeerProcess& p) {
  for (int i = 0; i < 1500 && !p.exited(); i++) KvSockRunEvents(10);
  std::string out = p.rest();
  return out;
}
