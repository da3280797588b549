// Round trips per second of a small request to a service, one client: over a Unix
// socket and over loopback TCP, served by the blocking loop ("direct") and by the
// channel layer, beside a bare socketpair ping-pong of the same request and reply
// bytes. Each server runs in a child process that the benchmark starts and kills.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kvclient.h"
#include "kvselect.h"
#include "rpcclient.h"
#include "rpcserver.h"

namespace {

KelData Echo(int, KelData data, int*) { return KvCopyData(data); }
KelData EchoMsg(KvIOChannel*, int, KelData data) { return KvCopyData(data); }

std::vector<char> FrameOf(KelData value) {
  char* buffer = nullptr;
  const int n = KvMemWrite(value, 0, &buffer);
  std::vector<char> out(buffer, buffer + n);
  KvFree(buffer);
  KvFreeData(value);
  return out;
}

KelData Request(bool withSequence) {
  KelData r = KvAddIntToArray(KvMakeArray(0), 0, 1);
  r = KvAddStrToArray(r, 1, "ping");
  return withSequence ? KvAddIntToArray(r, 2, 7) : r;
}

bool ReadExactly(int fd, char* buffer, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd, buffer + got, n - got);
    if (r <= 0) return false;
    got += size_t(r);
  }
  return true;
}

struct Server {
  pid_t pid = -1;
  ~Server() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Starts a child serving `where` (a socket path or a port number) and returns once
// a connection succeeds; the client's descriptor.
int StartServer(Server& server, const std::string& where, bool channelLayer) {
  std::fflush(nullptr);
  server.pid = fork();
  if (server.pid == 0) {
    KvDispatch = Echo;
    KvDispatchMsg = EchoMsg;
    const int fd = KvOpenServer(where.c_str(), 0);
    if (channelLayer) {
      KvIORegisterService(fd, KvIOKelSvrAccept);
      KvIOSelect(nullptr);
    } else {
      KvServerDualMainLoop(fd, 0, where[0] == '/', 1);
    }
    _exit(0);
  }
  const bool isPath = where[0] == '/';
  for (int i = 0; i < 500; ++i) {
    int err = 0;
    const int fd = KvClientConnect(isPath ? 0 : std::atoi(where.c_str()), isPath ? where.c_str() : "",
                                   "127.0.0.1", &err, nullptr, nullptr);
    if (fd >= 0) return fd;
    usleep(10000);
  }
  return -1;
}

std::string Where(bool tcp) {
  if (tcp) return std::to_string(KvChoosePort());
  return "/tmp/kvsocket-bench-" + std::to_string(getpid());
}

void SocketpairPingPong(benchmark::State& state) {
  const std::vector<char> request = FrameOf(Request(false));
  KelData reply = KvAddIntToArray(KvMakeArray(0), 0, 0);
  const std::vector<char> answer = FrameOf(KvAddStrToArray(reply, 1, "ping"));
  int fds[2];
  socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
  Server peer;
  peer.pid = fork();
  if (peer.pid == 0) {
    close(fds[0]);
    std::vector<char> in(request.size());
    while (ReadExactly(fds[1], in.data(), in.size())) KvWriteAll(fds[1], answer.data(), answer.size());
    _exit(0);
  }
  close(fds[1]);
  std::vector<char> in(answer.size());
  for (auto _ : state) {
    KvWriteAll(fds[0], request.data(), request.size());
    if (!ReadExactly(fds[0], in.data(), in.size())) state.SkipWithError("peer went away");
  }
  close(fds[0]);
  state.SetItemsProcessed(state.iterations());
}

// One client's round trips: the blocking request [1, "ping"] to the blocking loop,
// or the channel layer's [1, "ping", 7] to a service on the channel layer.
void RoundTrips(benchmark::State& state, bool tcp, bool channelLayer) {
  Server server;
  const std::string where = Where(tcp);
  const int fd = StartServer(server, where, channelLayer);
  if (fd < 0) {
    state.SkipWithError("no server");
    return;
  }
  for (auto _ : state) {
    int err = 0;
    if (channelLayer) {
      const std::vector<char> request = FrameOf(Request(true));
      KvWriteAll(fd, request.data(), request.size());
    } else {
      KvSendMessageToServer(fd, 1, KvMakeStrData(4, "ping"), &err, nullptr, nullptr);
    }
    KelData result = KvGetResponseFromServer(fd, &err, nullptr, nullptr);
    if (err) state.SkipWithError("call failed");
    KvFreeData(result);
  }
  KvClientDisConnect(fd);
  if (!tcp) unlink(where.c_str());
  state.SetItemsProcessed(state.iterations());
}

void UnixDirect(benchmark::State& state) { RoundTrips(state, false, false); }
void TcpDirect(benchmark::State& state) { RoundTrips(state, true, false); }
void UnixChannel(benchmark::State& state) { RoundTrips(state, false, true); }
void TcpChannel(benchmark::State& state) { RoundTrips(state, true, true); }

}  // namespace

BENCHMARK(SocketpairPingPong)->UseRealTime();
BENCHMARK(UnixDirect)->UseRealTime();
BENCHMARK(TcpDirect)->UseRealTime();
BENCHMARK(UnixChannel)->UseRealTime();
BENCHMARK(TcpChannel)->UseRealTime();
