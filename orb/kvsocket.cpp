// Endpoints. Failures throw a kvorb_exception (code 1) whose message carries the
// system's error text, what failed, and the peer's host and port; these texts are
// not translated.
#include "kvsocket.h"

#include <arpa/inet.h>
#include <algorithm>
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
  // A peer that takes no connection (a full queue, a host that drops the handshake)
  // is waited for no longer than a reply is.
  if (!KvIOMakeChannelNonBlocking(descriptor_)) throw_exception(kConnectFailure);
  int r = ::connect(descriptor_, reinterpret_cast<sockaddr*>(&own_), sizeof own_);
  if (r != 0 && (errno == EINPROGRESS || errno == EINTR)) {
    int err = 0;
    socklen_t length = sizeof err;
    if (!KvWaitWithin(descriptor_, POLLOUT, WaitMs())) err = errno;
    else if (getsockopt(descriptor_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
    r = err ? -1 : 0;
    errno = err;
  }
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

int kvsocket::transfer_descriptor(int direct) const { return direct ? io_descriptor() : KvSocketFd(channel_); }

std::chrono::steady_clock::time_point kvsocket::wait_deadline() {
  return std::chrono::steady_clock::now() + std::chrono::seconds(WaitSeconds());
}

// A peer that stops answering, or answers an octet at a time, must not hold the host
// for good: each transfer ends by its deadline, and running out of time is an error
// of its own.
int kvsocket::read(char* buffer, int n, int direct, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  bool timedOut = false;
  const int r = KvReadBytesWithin(transfer_descriptor(direct), buffer, n, std::max(0, int(left.count())), &timedOut);
  if (r < 0) throw_exception(kReadFailure);
  if (timedOut) {
    errno = ETIMEDOUT;
    throw_exception(kReadFailure);
  }
  return r;
}

int kvsocket::write(const char* buffer, int n, int direct) {
  if (KvWriteBytesWithin(transfer_descriptor(direct), buffer, n, WaitMs()) < 0)
    throw_exception("Communication Failure:write(): ");
  return n;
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
