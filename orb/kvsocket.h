// One TCP endpoint of the broker: an outgoing connection shared by every object
// reference that names the same host text and port, the one listening socket for
// callbacks, or a connection accepted on it. Reads and writes go through the host's
// socket channel layer, or straight to the descriptor where a caller asks.
#pragma once

#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <string>

// Environment setting: the seconds within which a peer's whole message (a reply) must
// arrive, and within which it must take the whole of one the broker sends, before
// the call fails; a whole number from 1 up.
constexpr const char* KVORB_REPLY_WAIT_SETTING = "KV_ORB_REPLY_WAIT";
constexpr int KVORB_DEFAULT_REPLY_WAIT = 60;

class kvsocket {
public:
  // An outgoing endpoint, not yet connected (null host: this machine; port 0: 1717).
  kvsocket(uint16_t port, const char* host);
  // The listening endpoint.
  kvsocket();
  // The connection just accepted on the listener; it now owns that descriptor.
  explicit kvsocket(kvsocket* listener);
  ~kvsocket();
  kvsocket(const kvsocket&) = delete;
  kvsocket& operator=(const kvsocket&) = delete;

  void reset_socket(uint16_t port, const char* host);
  // 1 once connected; connects on first use.
  int connect(uint16_t port, const char* host);
  // Binds and listens; returns the listening port.
  uint16_t callback_init();
  void accept_connection(int channel);
  // The end of a reply wait that starts now.
  static std::chrono::steady_clock::time_point wait_deadline();
  // The octets moved; reads go on until n octets or end of file. A read that is not
  // done by the deadline (by default the reply wait from now), or a write that is not
  // done within the reply wait, throws (ETIMEDOUT): the deadline bounds the whole
  // transfer, however the peer spreads its octets.
  int read(char* buffer, int n, int direct) { return read(buffer, n, direct, wait_deadline()); }
  int read(char* buffer, int n, int direct, std::chrono::steady_clock::time_point deadline);
  int write(const char* buffer, int n, int direct);
  void close();
  // Closes the last accepted connection, which no endpoint took over.
  void drop_accepted();

  void register_me(void (*callBack)(int));
  void register_listener(void (*callBack)(int));
  void unregister_me();

  int is_same_port_host(uint16_t port, const char* host) const;
  int inc_reference() { return ++references_; }
  int dec_reference() { return --references_; }
  uint16_t listener_port() const { return ntohs(peer_.sin_port); }
  const char* listener_host() const { return host_.c_str(); }
  int is_connected() const { return connected_; }
  uint16_t port() const { return port_; }
  const char* host() const { return host_.c_str(); }
  int channel() const { return channel_; }

private:
  void get_socket();
  void register_with(void (*callBack)(int), const char* failure);
  // The reason (the system's text for errno when none), the text, host and port.
  [[noreturn]] void throw_exception(const char* text, const char* reason = nullptr) const;
  // The descriptor reads and writes use: the accepted connection, else the socket.
  int io_descriptor() const { return accepted_ >= 0 ? accepted_ : descriptor_; }
  // The descriptor a transfer uses: the one above when direct, else the channel's.
  int transfer_descriptor(int direct) const;

  std::string host_;
  int channel_ = 0;
  int references_ = 0;
  int connected_ = 0;
  uint16_t port_ = 0;
  int descriptor_ = -1;
  int accepted_ = -1;
  // A listener hands each accepted descriptor on to the endpoint made for it.
  bool ownsAccepted_ = false;
  sockaddr_in peer_{};
  sockaddr_in own_{};
};
