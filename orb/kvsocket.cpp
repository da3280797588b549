// Endpoints. Failures throw a kvorb_exception (code 1) whose message carries the
// system's error text, what failed, and the peer's host and port; these texts are
// not translated.
#include "kvsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ior.h"
#include "kvclient.h"
#include "kvorbexc.h"
#include "kvselect.h"
#include "kvsockchan.h"
#include "rpcserver.h"

namespace {

constexpr const char* kConnectFailure = "Communication Failure:connect(): ";
constexpr const char* kReadFailure = "Communication Failure:read(): ";

std::string ThisHostName() {
  char name[101] = {};
  gethostname(name, 100);
  return name;
}

int WaitSeconds() { return KvSecondsSetting(KVORB_REPLY_WAIT_SETTING, KVORB_DEFAULT_REPLY_WAIT); }
int WaitMs() { return WaitSeconds() * 1000; }

void NoLinger(int fd) {
  linger l{0, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

}  // namespace

kvsocket::kvsocket(uint16_t port, const char* host)
    : host_(host ? host : ThisHostName()), port_(port ? port : kDefaultIiopPort) {
  get_socket();
}

kvsocket::kvsocket() : host_(kvorb_callback_address()) { get_socket(); }

kvsocket::kvsocket(kvsocket* listener)
    : host_(listener->host_), connected_(1), port_(listener->listener_port()), accepted_(listener->accepted_),
      ownsAccepted_(true), peer_(listener->peer_) {
  listener->accepted_ = -1;
}

kvsocket::~kvsocket() { close(); }

void kvsocket::throw_exception(const char* text, const char* reason) const {
  std::string message = reason ? reason : std::strerror(errno);
  message += ": ";
  message += text;
  message += ": Host = " + host_ + ": Port = " + std::to_string(port_);
  throw kvorb_exception(message, 1);
}

void kvsocket::get_socket() {
  descriptor_ = socket(AF_INET, SOCK_STREAM, 0);
  if (descriptor_ < 0) throw_exception("Socket Error");
  NoLinger(descriptor_);
  int on = 1;
  setsockopt(descriptor_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void kvsocket::reset_socket(uint16_t port, const char* host) {
  if (port) port_ = port;
  if (host) host_ = host;
  if ((port || host) && connected_) {
    close();
    get_socket();
  }
  connected_ = 0;
}

int kvsocket::connect(uint16_t port, const char* host) {
  if (port || host) reset_socket(port, host);
  if (connected_) return 1;
  if (descriptor_ < 0) get_socket();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // A host name that does not resolve is told as such, not as a route that is missing.
  const int resolved = getaddrinfo(host_.c_str(), nullptr, &hints, &found);
  if (resolved != 0 || !found) {
    if (resolved == EAI_SYSTEM) throw_exception(kConnectFailure);
    throw_exception(kConnectFailure, resolved ? gai_strerror(resolved) : gai_strerror(EAI_NONAME));
  }
  own_ = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  own_.sin_port = htons(port_);
  int r;
  do {
    r = ::connect(descriptor_, reinterpret_cast<sockaddr*>(&own_), sizeof own_);
  } while (r != 0 && (errno == EAGAIN || errno == EINTR));
  if (r != 0) {
    // A socket whose connect failed cannot be connected again: the next send
    // starts from a fresh one.
    int err = errno;
    ::close(descriptor_);
    get_socket();
    errno = err;
    throw_exception(kConnectFailure);
  }
  connected_ = 1;
  if (!KvIOMakeChannelNonBlocking(descriptor_)) throw_exception(kConnectFailure);
  if (!channel_) channel_ = KvNoteSocket(descriptor_, nullptr, nullptr, 1);
  if (KvSockReadUp(channel_) < 0) throw_exception(kConnectFailure);
  return 1;
}

uint16_t kvsocket::callback_init() {
  own_ = sockaddr_in{};
  own_.sin_family = AF_INET;
  // Callbacks are served on loopback unless the process serves every address.
  own_.sin_addr.s_addr = htonl(KvTcpListenAny ? INADDR_ANY : INADDR_LOOPBACK);
  // With no port given the system picks a free one as it binds, so no other process
  // can take it between choosing and binding.
  own_.sin_port = htons(uint16_t(port_));
  if (bind(descriptor_, reinterpret_cast<sockaddr*>(&own_), sizeof own_) != 0) throw_exception("Bind Error");
  if (listen(descriptor_, 5) != 0) throw_exception("Bind Error");
  socklen_t length = sizeof own_;
  getsockname(descriptor_, reinterpret_cast<sockaddr*>(&own_), &length);
  port_ = ntohs(own_.sin_port);
  if (!channel_) channel_ = KvNoteSocket(descriptor_, nullptr, nullptr, 1);
  if (KvSockReadUp(channel_) < 0) throw_exception("Callback Socket Error");
  return port_;
}

void kvsocket::accept_connection(int channel) {
  socklen_t length = sizeof peer_;
  int fd = accept(descriptor_, reinterpret_cast<sockaddr*>(&peer_), &length);
  if (fd < 0) throw_exception("Accept Error");
  if (accepted_ >= 0 && ownsAccepted_) ::close(accepted_);
  accepted_ = fd;
  ownsAccepted_ = true;
  if (!KvIOMakeChannelNonBlocking(fd)) throw_exception("Cannot make socket non-blocking");
  linger l{0, 0};
  if (setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) throw_exception("Communication Failure:setsockopt(): ");
  if (KvSockReadUp(channel) < 0) throw_exception("Callback Socket Error");
}

int kvsocket::read(char* buffer, int n, int direct) {
  // A peer that stops answering must not hold the host for good: every wait for its
  // octets is bounded, and running out of time is an error of its own.
  const int wait = WaitSeconds();
  auto timedOut = [this]() {
    errno = ETIMEDOUT;
    throw_exception(kReadFailure);
  };
  if (!direct) {
    int done = 0;
    for (;;) {
      int r = KvTimedReadBytes(channel_, buffer + done, n - done, wait, 0);
      if (r < 0) throw_exception(kReadFailure);
      done += r;
      if (done >= n) return done;
      // Short: either the peer closed, or the wait ran out.
      char next;
      ssize_t peek = ::recv(KvSocketFd(channel_), &next, 1, MSG_PEEK | MSG_DONTWAIT);
      if (peek == 0) return done;
      if (peek < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) timedOut();
      if (peek < 0 && errno != EINTR) throw_exception(kReadFailure);
    }
  }
  int fd = io_descriptor();
  int done = 0;
  while (done < n) {
    ssize_t r = ::recv(fd, buffer + done, size_t(n - done), 0);
    if (r > 0) {
      done += int(r);
    } else if (r == 0) {
      break;
    } else if (errno == EAGAIN || errno == EINTR) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, WaitMs()) == 0) timedOut();
    } else {
      throw_exception(kReadFailure);
    }
  }
  return done;
}

int kvsocket::write(const char* buffer, int n, int direct) {
  if (!direct) {
    int r = KvSocketWriter(channel_, buffer, n);
    if (r < 0) throw_exception("Communication Failure:write(): ");
    return r;
  }
  int fd = io_descriptor();
  int done = 0;
  while (done < n) {
    ssize_t w = ::send(fd, buffer + done, size_t(n - done), MSG_NOSIGNAL);
    if (w == 0) break;
    if (w < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, WaitMs()) == 0) {
          errno = ETIMEDOUT;
          throw_exception("Communication Failure:write(): ");
        }
        continue;
      }
      throw_exception("Communication Failure:write(): ");
    }
    done += int(w);
  }
  return done;
}

void kvsocket::close() {
  // The channel owns the descriptor it was noted for.
  int channelFd = channel_ ? KvSocketFd(channel_) : -1;
  if (channel_) KvSocketClose(channel_);
  if (descriptor_ >= 0 && descriptor_ != channelFd) ::close(descriptor_);
  if (accepted_ >= 0 && ownsAccepted_ && accepted_ != channelFd) ::close(accepted_);
  descriptor_ = -1;
  accepted_ = -1;
  channel_ = 0;
  connected_ = 0;
}

void kvsocket::drop_accepted() {
  if (accepted_ >= 0 && ownsAccepted_) ::close(accepted_);
  accepted_ = -1;
}

void kvsocket::register_with(void (*callBack)(int), const char* failure) {
  if (!channel_) channel_ = KvNoteSocket(io_descriptor(), nullptr, nullptr, 1);
  if (KvSocketSetReadCallBack(channel_, callBack) < 0 || KvSocketSetCallBackInfo(channel_, this) < 0 ||
      KvSockReadUp(channel_) < 0)
    throw_exception(failure);
}

void kvsocket::register_me(void (*callBack)(int)) { register_with(callBack, "Channel Registration Error"); }

void kvsocket::register_listener(void (*callBack)(int)) {
  if (channel_) {
    if (KvSockReadUp(channel_) < 0) throw_exception(kConnectFailure);
    return;
  }
  register_with(callBack, kConnectFailure);
}

void kvsocket::unregister_me() {
  if (KvSocketSetReadCallBack(channel_, nullptr) < 0 || KvSocketSetCallBackInfo(channel_, nullptr) < 0 ||
      KvSockNoReadUp(channel_) < 0)
    throw_exception(kConnectFailure);
}

int kvsocket::is_same_port_host(uint16_t port, const char* host) const {
  return port == port_ && host && host_ == host ? 0 : -1;
}
