// A remote display client for tests, written from the wire layout alone: it decodes
// and encodes the unpacked value encoding itself (4-byte big-endian type codes: 1
// integer, 2 string with its NUL, 3 binary, 4 array, 5 number text, 6 null) in
// messages of a 4-byte big-endian length and one value. It plays the machine's
// service daemon on a private socket (KVNETPIPE) that answers the question for the
// gateway's port with the port it listens on, on loopback; the host connects there.
// A reader thread collects every message the host sends.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "socklisten.h"

namespace remotetest {

struct Val {
  enum Kind { Null, Int, Str, Bin, List, Num } kind = Null;
  int32_t i = 0;
  std::string s;  // string, binary bytes or number text
  std::vector<Val> a;

  bool isInt() const { return kind == Int; }
  bool isList() const { return kind == List; }
  size_t size() const { return a.size(); }
  const Val& operator[](size_t k) const {
    static const Val none;
    return k < a.size() ? a[k] : none;
  }
};

inline Val I(int32_t v) {
  Val r;
  r.kind = Val::Int;
  r.i = v;
  return r;
}
inline Val S(const std::string& v) {
  Val r;
  r.kind = Val::Str;
  r.s = v;
  return r;
}
inline Val L(std::vector<Val> v) {
  Val r;
  r.kind = Val::List;
  r.a = std::move(v);
  return r;
}

inline void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift & 0xFF));
}
inline void encode(const Val& v, std::string& out) {
  switch (v.kind) {
    case Val::Null: put32(out, 6); break;
    case Val::Int: put32(out, 1), put32(out, uint32_t(v.i)); break;
    case Val::Str:
    case Val::Num:
      put32(out, v.kind == Val::Str ? 2 : 5), put32(out, uint32_t(v.s.size() + 1));
      out += v.s, out.push_back('\0');
      break;
    case Val::Bin: put32(out, 3), put32(out, uint32_t(v.s.size())), out += v.s; break;
    case Val::List:
      put32(out, 4), put32(out, uint32_t(v.a.size()));
      for (const Val& e : v.a) encode(e, out);
      break;
  }
}

// Decodes one value at pos; false for bytes that are not one.
inline bool decode(const std::string& in, size_t& pos, Val& v, int depth = 0) {
  auto get32 = [&](uint32_t& w) {
    if (pos + 4 > in.size()) return false;
    w = uint32_t(uint8_t(in[pos])) << 24 | uint32_t(uint8_t(in[pos + 1])) << 16 | uint32_t(uint8_t(in[pos + 2])) << 8 |
        uint8_t(in[pos + 3]);
    pos += 4;
    return true;
  };
  uint32_t code = 0, n = 0;
  if (depth > 200 || !get32(code)) return false;
  switch (code) {
    case 6: v.kind = Val::Null; return true;
    case 1:
      if (!get32(n)) return false;
      v.kind = Val::Int, v.i = int32_t(n);
      return true;
    case 2:
    case 5:
      if (!get32(n) || n == 0 || pos + n > in.size()) return false;
      v.kind = code == 2 ? Val::Str : Val::Num;
      v.s.assign(in, pos, n - 1);
      pos += n;
      return true;
    case 3:
      if (!get32(n) || pos + n > in.size()) return false;
      v.kind = Val::Bin, v.s.assign(in, pos, n);
      pos += n;
      return true;
    case 4:
      if (!get32(n) || n > in.size()) return false;
      v.kind = Val::List;
      v.a.resize(n);
      for (Val& e : v.a)
        if (!decode(in, pos, e, depth + 1)) return false;
      return true;
    default: return false;
  }
}

inline bool readAll(int fd, char* p, size_t n) {
  while (n) {
    const ssize_t got = read(fd, p, n);
    if (got <= 0) return false;
    p += got, n -= size_t(got);
  }
  return true;
}

inline bool readMessage(int fd, Val& v) {
  char head[4];
  if (!readAll(fd, head, 4)) return false;
  const uint32_t n = uint32_t(uint8_t(head[0])) << 24 | uint32_t(uint8_t(head[1])) << 16 |
                     uint32_t(uint8_t(head[2])) << 8 | uint8_t(head[3]);
  if (n == 0 || n > (64u << 20)) return false;
  std::string body(n, '\0');
  if (!readAll(fd, body.data(), n)) return false;
  size_t pos = 0;
  return decode(body, pos, v) && pos == body.size();
}

inline bool writeMessage(int fd, const Val& v) {
  std::string body;
  encode(v, body);
  std::string out;
  put32(out, uint32_t(body.size()));
  out += body;
  return send(fd, out.data(), out.size(), MSG_NOSIGNAL) == ssize_t(out.size());
}

// The gateway and the daemon that names it. Give the host env() before it starts.
class Gateway {
 public:
  Gateway() {
    char dir[] = "/tmp/kvremoteXXXXXX";
    dir_ = mkdtemp(dir) ? dir : "/tmp";
    pipe_ = dir_ + "/kvnet";
    daemon_ = ListenUnix(pipe_);
    listener_ = ListenLoopback(&port_);
    thread_ = std::thread([this] { run(); });
  }
  ~Gateway() {
    stop_ = true;
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);
    thread_.join();
    for (int fd : {daemon_, listener_, client_})
      if (fd >= 0) close(fd);
    unlink(pipe_.c_str());
    rmdir(dir_.c_str());
  }
  void env() const { setenv("KVNETPIPE", pipe_.c_str(), 1); }
  int port() const { return port_; }
  // The port the daemon names; set before the host asks.
  void namePort(int32_t port) { named_ = port; }
  // What the daemon was asked.
  std::vector<Val> daemonRequests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  bool connected() {
    std::lock_guard<std::mutex> lock(mutex_);
    return client_ >= 0;
  }
  bool closed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
  }
  // Every message the host sent so far.
  std::vector<Val> messages() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_;
  }
  // Waits up to the seconds for a message from index `from` on that the test likes;
  // its index, or -1.
  int waitFor(const std::function<bool(const Val&)>& like, size_t from = 0, int seconds = 20) {
    std::unique_lock<std::mutex> lock(mutex_);
    size_t seen = from;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      for (; seen < got_.size(); ++seen)
        if (like(got_[seen])) return int(seen);
      if (closed_ || cv_.wait_until(lock, end) == std::cv_status::timeout) {
        for (; seen < got_.size(); ++seen)
          if (like(got_[seen])) return int(seen);
        return -1;
      }
    }
  }
  // A notice [window, code, value] of that code, from index `from` on.
  int waitForNotice(int code, size_t from = 0, int seconds = 20) {
    return waitFor([code](const Val& m) { return m.size() == 3 && m[1].isInt() && m[1].i == code; }, from, seconds);
  }
  // The next reply [0 or 1, ...] from index `from` on.
  int waitForReply(size_t from, int seconds = 20) {
    return waitFor([](const Val& m) { return m.size() == 2 && m[0].isInt(); }, from, seconds);
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return got_.size();
  }
  // Sends a request [code, data].
  bool request(int32_t code, const Val& data) {
    int fd;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      fd = client_;
    }
    return fd >= 0 && writeMessage(fd, L({I(code), data}));
  }
  // Closes the client's side of the connection.
  void hangUp() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);
  }

 private:
  void run() {
    while (!stop_) {
      pollfd p[3] = {{daemon_, POLLIN, 0}, {listener_, POLLIN, 0}, {client_, POLLIN, 0}};
      if (poll(p, client_ >= 0 ? 3 : 2, 100) <= 0) continue;
      if (p[0].revents & POLLIN) answerDaemon();
      if (p[1].revents & POLLIN) {
        const int fd = accept(listener_, nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        if (client_ < 0) client_ = fd;
        else close(fd);
      }
      if (client_ >= 0 && (p[2].revents & (POLLIN | POLLHUP | POLLERR))) {
        Val v;
        const bool ok = readMessage(client_, v);
        std::lock_guard<std::mutex> lock(mutex_);
        if (ok) got_.push_back(std::move(v));
        else closed_ = true, close(client_), client_ = -1;
        cv_.notify_all();
        if (!ok) return;
      }
    }
  }
  // One request of the daemon's protocol, [code, data], answered [0, port].
  void answerDaemon() {
    const int fd = accept(daemon_, nullptr, nullptr);
    if (fd < 0) return;
    Val v;
    if (readMessage(fd, v)) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(v);
      }
      writeMessage(fd, L({I(0), I(named_ ? named_ : port_)}));
    }
    close(fd);
  }

  std::string dir_, pipe_;
  int daemon_ = -1, listener_ = -1, client_ = -1, port_ = 0;
  int32_t named_ = 0;
  std::atomic<bool> stop_{false};
  bool closed_ = false;
  std::vector<Val> got_, asked_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::thread thread_;
};

}  // namespace remotetest
