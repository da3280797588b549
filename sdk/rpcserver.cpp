// The server side: listeners, the blocking one-client-at-a-time loop, the byte proxy
// that relays raw bytes between descriptor pairs, registration with the daemon and
// detaching into the background. Unix sockets are made owner-only and refuse peers
// of another user; TCP listeners take the loopback address unless asked otherwise.
#include "rpcserver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "kvbytes.h"
#include "kvclient.h"
#include "kvselect.h"
#include "rpcclient.h"
#include "sockerrs.h"

int KvSvrSockFd = 0;
int KvSvrAltSockFd = 0;
int SvrSockChannel = -1;
int KvTcpListenAny = 0;
int KvServeSideBySide = 0;
KvBrokenPipeFn KvBrokenPipeCB = nullptr;

namespace {

constexpr int kBacklog = 50;

in_addr_t ListenAddress() { return htonl(KvTcpListenAny ? INADDR_ANY : INADDR_LOOPBACK); }

void SetReuseAddress(int fd) {
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

bool IsTcpSocket(int fd) {
  int domain = 0;
  socklen_t size = sizeof domain;
  return getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) == 0 && domain == AF_INET;
}

// A Unix-domain listener at the path, owner-only; the error text names the path's role.
// Only a socket an earlier run left there is taken away: any other file at the path
// is the user's, kept, and named in the error.
int OpenUnixListener(const char* path, const char* socketText, const char* bindText) {
  struct stat st;
  if (lstat(path, &st) == 0) {
    if (!S_ISSOCK(st.st_mode)) {
      errno = EEXIST;
      KvErrnoError(path);
    }
    unlink(path);
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) KvErrnoError(socketText);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    KvErrnoError(bindText);
  }
  std::strcpy(addr.sun_path, path);
  // The socket file is never reachable by other users, not even for a moment.
  const mode_t old = umask(077);
  const int bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  umask(old);
  if (bound != 0) KvErrnoError(bindText);
  chmod(path, 0600);
  return fd;
}

int OpenTcpListener(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) KvErrnoError("socket");
  SetReuseAddress(fd);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = ListenAddress();
  addr.sin_port = htons(uint16_t(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) KvErrnoError("bind");
  return fd;
}

// Binds a TCP socket to the port; the descriptor, or -1 (closed) when the bind fails.
int BindTcp(int port, in_addr_t address) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = address;
  addr.sin_port = htons(uint16_t(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// ---- the byte proxy ---------------------------------------------------------------

constexpr int kChunkBytes = 8192;
constexpr int kProxyGrowth = 2;
constexpr int kProxyMaxEntries = 9998;
constexpr int kProxyLimitReported = 10000;

struct Chunk {
  char data[kChunkBytes];
  int written = 0;
  int filled = 0;
};

struct Chain {
  std::vector<std::unique_ptr<Chunk>> chunks;
  bool empty() const { return chunks.empty() || (chunks.size() == 1 && chunks[0]->written == chunks[0]->filled); }
};

struct ProxyEntry {
  int second = 0;
  Chain towardSecond;
  int first = 0;
  Chain towardFirst;
  int cookie = 0;
  bool firstSet = false;
  bool inUse = false;
  // A side that reached end of file is no longer read; the entry is cleared once the
  // bytes it sent have been delivered to the other side, so that nothing is lost.
  bool firstEnded = false;
  bool secondEnded = false;
};

std::vector<ProxyEntry> ProxyList;
int ProxyListLast = 1;
bool Proxying = false;
int CookieUid = 0;

void ClearEntry(ProxyEntry& e) {
  if (e.first != 0) close(e.first);
  if (e.second != 0) close(e.second);
  e = ProxyEntry{};
}

enum class Io { Ok, Blocked, Failed };

// Reads what the descriptor has into the last chunk of the chain (a new one when it
// is full), until that chunk is full or the read would block.
Io ReadIntoChain(int fd, Chain& chain) {
  if (chain.chunks.empty() || chain.chunks.back()->filled == kChunkBytes)
    chain.chunks.push_back(std::make_unique<Chunk>());
  Chunk& c = *chain.chunks.back();
  while (c.filled < kChunkBytes) {
    ssize_t n = read(fd, c.data + c.filled, size_t(kChunkBytes - c.filled));
    if (n > 0) {
      c.filled += int(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::Blocked;
    return Io::Failed;
  }
  return Io::Ok;
}

// Sends the first chunk until it is sent or the write would block; frees it once it
// is full and completely sent.
Io WriteFromChain(int fd, Chain& chain) {
  while (!chain.empty()) {
    Chunk& c = *chain.chunks.front();
    while (c.written < c.filled) {
      ssize_t n = send(fd, c.data + c.written, size_t(c.filled - c.written), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && errno == ENOTSOCK) n = write(fd, c.data + c.written, size_t(c.filled - c.written));
      if (n > 0) {
        c.written += int(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Io::Blocked;
      std::perror("Proxy socket error");
      return Io::Failed;
    }
    if (c.filled < kChunkBytes) {
      // A partly filled last chunk stays for further reads.
      if (chain.chunks.size() == 1) {
        c.written = c.filled = 0;
        return Io::Ok;
      }
    }
    chain.chunks.erase(chain.chunks.begin());
  }
  return Io::Ok;
}

bool GrowProxyList() {
  if (int(ProxyList.size()) + kProxyGrowth > kProxyMaxEntries) {
    std::printf("Fatal error: exceeded sock proxy limit of %d items\n", kProxyLimitReported);
    std::fflush(stdout);
    return false;
  }
  ProxyList.resize(ProxyList.size() + kProxyGrowth);
  return true;
}

bool MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0) {
    std::perror("Error getting flags on channel");
    return false;
  }
  return fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Adds the poll entries of the live relays; index i of `owners` names the entry of
// pollfd i.
void AddRelayPolls(std::vector<pollfd>& polls, std::vector<int>& owners) {
  for (int i = 0; i < int(ProxyList.size()); ++i) {
    ProxyEntry& e = ProxyList[size_t(i)];
    if (!e.inUse) continue;
    short firstEvents = short((e.firstEnded ? 0 : POLLIN) | (e.towardFirst.empty() ? 0 : POLLOUT));
    short secondEvents = short((e.secondEnded ? 0 : POLLIN) | (e.towardSecond.empty() ? 0 : POLLOUT));
    polls.push_back({e.first, firstEvents, 0});
    owners.push_back(i);
    polls.push_back({e.second, secondEvents, 0});
    owners.push_back(i);
  }
}

// KvProxyMain: serves every relay with the readiness poll found; the polls come in
// pairs (first descriptor, second descriptor) as AddRelayPolls made them.
void ServeRelays(const pollfd* polls, const int* owners, size_t count) {
  for (size_t k = 0; k + 1 < count; k += 2) {
    ProxyEntry& e = ProxyList[size_t(owners[k])];
    if (!e.inUse) continue;
    const short a = polls[k].revents;
    const short b = polls[k + 1].revents;
    const short readable = POLLIN | POLLHUP | POLLERR;
    bool failed = (a | b) & POLLNVAL;
    if (!failed && (a & readable) && !e.firstEnded && ReadIntoChain(e.first, e.towardSecond) == Io::Failed)
      e.firstEnded = true;
    if (!failed && (b & readable) && !e.secondEnded && ReadIntoChain(e.second, e.towardFirst) == Io::Failed)
      e.secondEnded = true;
    if (!failed && !e.towardFirst.empty()) failed = WriteFromChain(e.first, e.towardFirst) == Io::Failed;
    if (!failed && !e.towardSecond.empty()) failed = WriteFromChain(e.second, e.towardSecond) == Io::Failed;
    const bool drained = (!e.firstEnded || e.towardSecond.empty()) && (!e.secondEnded || e.towardFirst.empty());
    if (failed || ((e.firstEnded || e.secondEnded) && drained)) ClearEntry(e);
  }
}

[[noreturn]] void SelectFailed(int err) {
  std::fprintf(stderr, "rpc_svr - select failed, errno %d\n", err);
  std::exit(1);
}

void CloseListeners(int mainFd, int secondFd) {
  ShutDownSocket(mainFd);
  if (secondFd > 0) ShutDownSocket(secondFd);
}

// Accepts one connection on the listener: its descriptor, or -1 when there is none
// to serve (a peer of another user is shut out at once).
int AcceptPeer(int listener, bool isPath) {
  sockaddr_storage peer{};
  socklen_t size = isPath ? socklen_t(sizeof(sockaddr_un)) : socklen_t(sizeof(sockaddr_in));
  const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == EINTR || err == EAGAIN || err == EWOULDBLOCK) return -1;
    std::fprintf(stderr, "rpc_svr - accept failed, sockfd=%d, errno %d\n", listener, err);
    if (err == EBADF) std::exit(1);
    return -1;
  }
  if (!KvPeerIsOwner(fd)) {
    ShutDownSocket(fd);
    return -1;
  }
  return fd;
}

// ---- connections read side by side ----------------------------------------------

using Clock = std::chrono::steady_clock;

// A connection of the side-by-side loop and the request it is sending.
struct Waiting {
  int fd = -1;
  std::vector<unsigned char> bytes;  // the length word and as much of the body as came
  Clock::time_point deadline;        // when its wait for the whole request ends
  bool timed = false;
};

std::vector<Waiting> waiting;

void StartWait(Waiting& w) {
  w.bytes.clear();
  w.timed = KvTimeoutOnReads > 0;
  w.deadline = Clock::now() + std::chrono::seconds(w.timed ? KvTimeoutOnReads : 0);
}

int32_t AnnouncedLength(const Waiting& w) {
  return KvByteReader(w.bytes.data(), w.bytes.size()).sbe32();
}

// How many more bytes to read before the request can next be judged: the length
// word, then the first bytes of the body, then the rest.
size_t BytesWanted(const Waiting& w) {
  if (w.bytes.size() < 4) return 4 - w.bytes.size();
  const size_t total = 4 + size_t(AnnouncedLength(w));
  const size_t head = 4 + std::min<size_t>(total - 4, 4);
  return w.bytes.size() < head ? head - w.bytes.size() : total - w.bytes.size();
}

enum class Progress { More, Whole, Gone, Malformed };

// Reads what the connection has of its request, never past it (a started program
// may take the connection over with the bytes after it).
Progress ReadSome(Waiting& w) {
  unsigned char chunk[65536];
  const size_t want = std::min(BytesWanted(w), sizeof chunk);
  const ssize_t n = recv(w.fd, chunk, want, MSG_DONTWAIT);
  if (n == 0) return Progress::Gone;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Progress::More : Progress::Gone;
  w.bytes.insert(w.bytes.end(), chunk, chunk + n);
  if (w.bytes.size() < 4) return Progress::More;
  const int32_t length = AnnouncedLength(w);
  if (length <= 0 || length > KvMaxMessageBody) return Progress::Malformed;
  const size_t head = std::min<size_t>(size_t(length), 4);
  if (w.bytes.size() < 4 + head) return Progress::More;
  if (!KvMessageBodyAcceptable(length, int(head), w.bytes.data() + 4)) return Progress::Malformed;
  return w.bytes.size() == 4 + size_t(length) ? Progress::Whole : Progress::More;
}

// Milliseconds to the nearest deadline, -1 when none.
int NextDeadlineMs() {
  bool any = false;
  Clock::time_point nearest{};
  for (const Waiting& w : waiting) {
    if (!w.timed) continue;
    if (!any || w.deadline < nearest) nearest = w.deadline;
    any = true;
  }
  if (!any) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(nearest - Clock::now());
  return int(std::clamp<int64_t>(left.count(), 0, INT_MAX));
}

void CloseWaiting() {
  for (const Waiting& w : waiting) ShutDownSocket(w.fd);
  waiting.clear();
}

// Serves the whole request of connection i; false when the loop must end.
bool ServeWhole(size_t i, bool keepRunning, int mainFd, int secondFd) {
  SvrSockChannel = waiting[i].fd;
  const std::vector<unsigned char> body(waiting[i].bytes.begin() + 4, waiting[i].bytes.end());
  const int status = KvServeRequestBody(body.data(), int32_t(body.size()), SvrSockChannel);
  KvProxySelect();
  if (status == KV_STATUS_FATAL) std::exit(1);
  // The connection may have been handed on (and closed here) while it was served.
  const bool handedOn = status == KV_STATUS_KEEP_OPEN || SvrSockChannel == -1;
  if (status == KV_STATUS_CONTINUE && !handedOn) {
    StartWait(waiting[i]);
  } else {
    if (!handedOn) ShutDownSocket(waiting[i].fd);
    waiting.erase(waiting.begin() + long(i));
  }
  SvrSockChannel = -1;
  if (status == KV_STATUS_STOP || (status == KV_STATUS_GONE && !keepRunning && waiting.empty())) {
    CloseWaiting();
    CloseListeners(mainFd, secondFd);
    return false;
  }
  return true;
}

void SideBySideLoop(int mainFd, int secondFd, int isPath, int keepRunning) {
  // Readiness may be gone by the time of the accept: the listeners never block.
  for (int fd : {mainFd, secondFd})
    if (fd > 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  for (;;) {
    std::vector<pollfd> polls{{mainFd, POLLIN, 0}, {secondFd > 0 ? secondFd : -1, POLLIN, 0}};
    for (const Waiting& w : waiting) polls.push_back({w.fd, POLLIN, 0});
    const size_t relays = polls.size();
    std::vector<int> owners(relays, -1);
    AddRelayPolls(polls, owners);
    if (poll(polls.data(), polls.size(), NextDeadlineMs()) < 0) {
      if (errno != EINTR) SelectFailed(errno);
      continue;
    }
    if ((polls[0].revents | polls[1].revents) & POLLNVAL) SelectFailed(EBADF);
    ServeRelays(polls.data() + relays, owners.data() + relays, polls.size() - relays);
    // Requests first, in the order their connections came, each served once whole.
    const size_t known = relays - 2;
    bool clientLeft = false;
    for (size_t k = 0, i = 0; k < known; ++k) {
      Waiting& w = waiting[i];
      const short ready = polls[2 + k].revents;
      if (ready & POLLNVAL) {
        // Closed behind the loop's back: the descriptor is no longer the loop's.
        waiting.erase(waiting.begin() + long(i));
        clientLeft = true;
        continue;
      }
      Progress p = ready & (POLLIN | POLLHUP | POLLERR) ? ReadSome(w) : Progress::More;
      if (p == Progress::More && w.timed && Clock::now() >= w.deadline) p = Progress::Gone;
      if (p == Progress::Malformed) p = (KvRefuseMalformed(w.fd), Progress::Gone);
      if (p == Progress::Gone) {
        ShutDownSocket(w.fd);
        waiting.erase(waiting.begin() + long(i));
        clientLeft = true;
        continue;
      }
      if (p == Progress::Whole) {
        const size_t before = waiting.size();
        if (!ServeWhole(i, keepRunning, mainFd, secondFd)) return;
        if (waiting.size() < before) continue;
      }
      ++i;
    }
    if (clientLeft && !keepRunning && waiting.empty()) {
      CloseListeners(mainFd, secondFd);
      return;
    }
    for (int at : {0, 1}) {
      if (!(polls[size_t(at)].revents & POLLIN)) continue;
      const int fd = AcceptPeer(polls[size_t(at)].fd, isPath);
      if (fd < 0) continue;
      waiting.push_back(Waiting{fd, {}, {}, false});
      StartWait(waiting.back());
    }
  }
}

}  // namespace

void KvCloseOtherConnections(int keepFd) {
  for (const Waiting& w : waiting)
    if (w.fd != keepFd) close(w.fd);
  waiting.clear();
}

// ---- listeners ----------------------------------------------------------------

int KvOpenDualServer(const char* path, const char* secondPath, int forkFlag, int* mainFd, int* secondFd,
                     int signalParent) {
  const bool isPath = path && path[0] == '/';
  int fd = mainFd ? *mainFd : 0;
  if (fd == 0) fd = isPath ? OpenUnixListener(path, "socket", "bind") : OpenTcpListener(std::atoi(path ? path : ""));
  if (IsTcpSocket(fd)) SetReuseAddress(fd);
  int result = listen(fd, kBacklog);
  if (result != 0) KvErrnoError("listen");
  if (mainFd) *mainFd = fd;
  KvSvrSockFd = fd;
  if (secondPath && *secondPath) {
    const int alt = OpenUnixListener(secondPath, secondPath, secondPath);
    SetReuseAddress(alt);
    result = listen(alt, kBacklog);
    if (result != 0) KvErrnoError(secondPath);
    if (secondFd) *secondFd = alt;
    KvSvrAltSockFd = alt;
  } else if (secondFd) {
    *secondFd = 0;
  }
  if (forkFlag || signalParent) result = ForkOurselvesOrSignalParent(signalParent);
  return result;
}

int KvOpenServer(const char* path, int forkFlag) {
  int fd = 0;
  KvOpenDualServer(path, nullptr, forkFlag, &fd, nullptr, 0);
  return fd;
}

int KvOpenServerAndSignalParent(const char* path) {
  int fd = 0;
  KvOpenDualServer(path, nullptr, 0, &fd, nullptr, 1);
  return fd;
}

int KvOpenServerWithHandle(const char* path, int fd, int forkFlag) {
  int given = fd;
  KvOpenDualServer(path, nullptr, forkFlag, &given, nullptr, 0);
  return given;
}

int KvChoosePort() {
  const int fd = BindTcp(0, ListenAddress());
  if (fd < 0) return -1;
  sockaddr_in addr{};
  socklen_t size = sizeof addr;
  const int got = getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  close(fd);
  return got == 0 ? int(ntohs(addr.sin_port)) : -1;
}

int KvOpenBasicServer(int port) {
  const int fd = BindTcp(port, ListenAddress());
  if (fd < 0) return -1;
  SetReuseAddress(fd);
  listen(fd, kBacklog);
  return fd;
}

int KvTryOpenBasicServer(int port) { return KvOpenBasicServer(port); }

int VSTryOpenBasicServer(int port) {
  const int fd = BindTcp(port, ListenAddress());
  if (fd < 0) return 0;
  ShutDownSocket(fd);
  return 1;
}

bool KvPeerIsOwner(int fd) {
  int domain = 0;
  socklen_t size = sizeof domain;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0) return false;
  if (domain != AF_UNIX) return true;
  ucred peer{};
  size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == geteuid();
}

// ---- the blocking server loop ------------------------------------------------

void KvSetBrokenPipeCB(KvBrokenPipeFn fn) { KvBrokenPipeCB = fn; }

void KvDfltBrokenPipeCB(int fd) {
  ShutDownSocket(fd);
  std::exit(1);
}

void KvServerMainLoop(int fd, int isPath, int keepRunning) {
  KvSetBrokenPipeCB(KvDfltBrokenPipeCB);
  KvServerDualMainLoop(fd, 0, isPath, keepRunning);
}

void KvServerDualMainLoop(int mainFd, int secondFd, int isPath, int keepRunning) {
  if (ProxyList.empty()) ProxyList.resize(kProxyGrowth);
  if (KvServeSideBySide) return SideBySideLoop(mainFd, secondFd, isPath, keepRunning);
  for (;;) {
    int listener = mainFd;
    if (KvProxyGetSvrCount() > 0 || secondFd > 0) {
      std::vector<pollfd> polls{{mainFd, POLLIN, 0}};
      std::vector<int> owners{-1};
      if (secondFd > 0) {
        polls.push_back({secondFd, POLLIN, 0});
        owners.push_back(-1);
      }
      const size_t relays = polls.size();
      AddRelayPolls(polls, owners);
      if (poll(polls.data(), polls.size(), -1) < 0) {
        if (errno != EINTR) SelectFailed(errno);
        continue;
      }
      if ((polls[0].revents | (secondFd > 0 ? polls[1].revents : 0)) & POLLNVAL)
        SelectFailed(EBADF);
      const bool mainReady = polls[0].revents & POLLIN;
      const bool secondReady = secondFd > 0 && (polls[1].revents & POLLIN);
      if (!mainReady && !secondReady) {
        ServeRelays(polls.data() + relays, owners.data() + relays, polls.size() - relays);
        continue;
      }
      listener = secondReady ? secondFd : mainFd;
    }
    SvrSockChannel = AcceptPeer(listener, isPath);
    if (SvrSockChannel < 0) continue;
    int status;
    do {
      status = KvSockTop(SvrSockChannel);
      KvProxySelect();
    } while (status == KV_STATUS_CONTINUE);
    if (status == KV_STATUS_KEEP_OPEN) continue;
    if (SvrSockChannel != -1) {
      ShutDownSocket(SvrSockChannel);
      SvrSockChannel = -1;
    }
    if (status == KV_STATUS_FATAL) std::exit(1);
    if (status == KV_STATUS_STOP || (status == KV_STATUS_GONE && !keepRunning)) {
      CloseListeners(mainFd, secondFd);
      return;
    }
  }
}

int KvChannel() { return SvrSockChannel; }

void KvCloseChannel() {
  if (SvrSockChannel != -1) close(SvrSockChannel);
  SvrSockChannel = -1;
}

void KvInvalidateChannel() { SvrSockChannel = -1; }

int KvIsSvrChannel(int fd) { return fd == SvrSockChannel; }

// ---- the byte proxy -----------------------------------------------------------

int KvProxyAddFD(int firstFd, int secondFd) {
  if (ProxyList.empty()) ProxyList.resize(kProxyGrowth);
  size_t slot = 0;
  while (slot < ProxyList.size() && ProxyList[slot].inUse) ++slot;
  if (slot == ProxyList.size() && !GrowProxyList()) return 0;
  if ((firstFd != 0 && !MakeNonBlocking(firstFd)) || !MakeNonBlocking(secondFd)) {
    std::printf("Fatal error: unable to make sock non-blocking\n");
    std::fflush(stdout);
    return 0;
  }
  ProxyEntry& e = ProxyList[slot];
  e = ProxyEntry{};
  e.first = firstFd;
  e.second = secondFd;
  e.firstSet = firstFd != 0;
  e.inUse = true;
  e.cookie = ++CookieUid;
  Proxying = true;
  ProxyListLast = std::max(ProxyListLast, int(slot) + 1);
  return e.cookie;
}

void KvAddMessageForProxy(int cookie, KelData binary) {
  for (ProxyEntry& e : ProxyList) {
    if (!e.inUse || e.cookie != cookie) continue;
    unsigned char* bytes = nullptr;
    int n = KvBinaryFromDataPtr(binary, &bytes);
    for (int done = 0; done < n;) {
      if (e.towardFirst.chunks.empty() || e.towardFirst.chunks.back()->filled == kChunkBytes)
        e.towardFirst.chunks.push_back(std::make_unique<Chunk>());
      Chunk& c = *e.towardFirst.chunks.back();
      const int take = std::min(n - done, kChunkBytes - c.filled);
      std::memcpy(c.data + c.filled, bytes + done, size_t(take));
      c.filled += take;
      done += take;
    }
    return;
  }
}

void KvProxySelect() {
  if (!Proxying) return;
  std::vector<pollfd> polls;
  std::vector<int> owners;
  AddRelayPolls(polls, owners);
  if (polls.empty()) return;
  if (poll(polls.data(), polls.size(), 0) > 0) ServeRelays(polls.data(), owners.data(), polls.size());
}

int KvProxyGetSvrCount() {
  int n = 0;
  for (const ProxyEntry& e : ProxyList) n += e.inUse;
  return n;
}

int KvProxyGetLocalSvrCount() {
  int n = 0;
  for (const ProxyEntry& e : ProxyList) n += e.inUse && !e.firstSet;
  return n;
}

// ---- registration -----------------------------------------------------------------

void KvNetDoRegisterService(int fd, const char* socketPath, const char* serviceName, int flag, const char* text,
                            int* errCode, const char** errText, const char** errSource) {
  KelData entry = KvMakeArray(0);
  entry = KvAddStrToArray(entry, 0, serviceName ? serviceName : "");
  entry = KvAddStrToArray(entry, 1, socketPath ? socketPath : "");
  entry = KvAddIntToArray(entry, 2, flag);
  entry = KvAddStrToArray(entry, 3, text ? text : "");
  int err = 0;
  KvSendMessageToServer(fd, 5, entry, &err, errText, errSource);
  if (!err) KvFreeData(KvGetResponseFromServer(fd, &err, errText, errSource));
  if (errCode) *errCode = err;
}

void KvNetRegisterService(const char* socketPath, const char* serviceName, int flag, const char* text,
                          int* errCode, const char** errText, const char** errSource) {
  const int fd = KvNetConnect(nullptr, errCode, errText, errSource);
  if (fd < 0) return;
  KvNetDoRegisterService(fd, socketPath, serviceName, flag, text, errCode, errText, errSource);
  KvClientDisConnect(fd);
}

void KvNetUnRegisterService(const char* serviceName, int* errCode, const char** errText, const char** errSource) {
  const int fd = KvNetConnect(nullptr, errCode, errText, errSource);
  if (fd < 0) return;
  const char* name = serviceName ? serviceName : "";
  int err = 0;
  KvSendMessageToServer(fd, 6, KvMakeStrData(int(std::strlen(name)), name), &err, errText, errSource);
  if (!err) KvFreeData(KvGetResponseFromServer(fd, &err, errText, errSource));
  if (errCode) *errCode = err;
  KvClientDisConnect(fd);
}

// ---- detaching -------------------------------------------------------------------

int ForkOurselves() { return ForkOurselvesOrSignalParent(0); }

int ForkOurselvesOrSignalParent(int signalParent) {
  std::signal(SIGTTOU, SIG_IGN);
  std::signal(SIGTTIN, SIG_IGN);
  std::signal(SIGTSTP, SIG_IGN);
  if (signalParent) {
    kill(getppid(), SIGUSR1);
  } else {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    // The parent's exit tells whoever started it that the listeners are open.
    if (child > 0) _exit(0);
  }
  if (setsid() < 0) setpgid(0, 0);
  std::signal(SIGHUP, SIG_IGN);
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty >= 0) {
    ioctl(tty, TIOCNOTTY, 0);
    close(tty);
  }
  KvDebugWaitWhileFileExists("/tmp/ForkOurselves");
  return 0;
}

void BadError(const char* text) {
  errno = -1;
  KvErrnoError(text);
}

void KvDebugWaitWhileFileExists(const char* path) {
  const char* wanted = std::getenv("KV_DEBUG_WAIT");
  if (!wanted || !*wanted) return;
  while (access(path, F_OK) == 0) sleep(2);
}
