// Helpers for tests over real sockets: private temporary paths, child processes that
// are always killed and reaped, raw frames written and read byte by byte (without the
// SDK under test), and a canned peer that answers each connection with a fixed reply
// and reports the frame it received.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kvvalue.h"
#include "socklisten.h"

using Bytes = std::vector<uint8_t>;

// A private directory under /tmp, removed with everything in it.
class TempDir {
public:
  TempDir() {
    char pattern[] = "/tmp/kvsock-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempDir() {
    std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) std::perror("rm");
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// A child process, killed and reaped when the guard ends unless it was waited for.
class Child {
public:
  Child() = default;
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
  Child& operator=(Child&& other) noexcept {
    std::swap(pid_, other.pid_);
    return *this;
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Whether the child has ended, with its raw wait status; does not wait.
  bool Ended(int* status) {
    if (pid_ <= 0 || waitpid(pid_, status, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  // The raw wait status, waiting at most the seconds given; -1 when it did not end.
  int Wait(int seconds = 10) {
    for (int i = 0; i < seconds * 100; ++i) {
      int status = 0;
      if (Ended(&status)) return status;
      usleep(10000);
    }
    return -1;
  }

private:
  pid_t pid_ = -1;
};

// Runs fn in a child that ends with _exit(0) when fn returns.
template <class Fn>
Child Fork(Fn fn) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    fn();
    _exit(0);
  }
  return Child(pid);
}

// Runs fn in a child as the user "nobody"; the child's exit status is fn's result
// (5 when the user could not be switched).
template <class Fn>
Child AsOtherUser(Fn fn) {
  return Fork([&] { _exit(setuid(65534) != 0 ? 5 : fn()); });
}

inline int ConnectUnix(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Connects to the path, retrying for a few seconds while the server starts.
inline int ConnectUnixWhenReady(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    int fd = ConnectUnix(path);
    if (fd >= 0) return fd;
    usleep(10000);
  }
  return -1;
}

inline bool WriteBytes(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Reads exactly n bytes within the seconds given; fewer at end of file or time-out.
inline Bytes ReadBytes(int fd, size_t n, int seconds = 10) {
  Bytes out;
  uint8_t buffer[65536];
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) <= 0) break;
    ssize_t got = read(fd, buffer, std::min(sizeof buffer, n - out.size()));
    if (got <= 0) break;
    out.insert(out.end(), buffer, buffer + got);
  }
  return out;
}

// Whether the peer closed the connection (end of file) within the seconds given.
inline bool SeesEndOfFile(int fd, int seconds = 10) {
  uint8_t buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) <= 0) return false;
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
    if (got < 0) return false;
  }
}

inline uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

inline Bytes Frame(KelData value, bool packed = false) {
  char* buffer = nullptr;
  int n = KvMemWriteMessage(value, packed, &buffer);
  Bytes out(buffer, buffer + n);
  KvFree(buffer);
  return out;
}

// The frame made of a value, which is freed.
inline Bytes FrameOf(KelData value, bool packed = false) {
  Bytes out = Frame(value, packed);
  KvFreeData(value);
  return out;
}

// Reads one whole frame (length word and body); empty at end of file or time-out.
inline Bytes ReadFrame(int fd, int seconds = 10) {
  Bytes head = ReadBytes(fd, 4, seconds);
  if (head.size() != 4) return {};
  Bytes body = ReadBytes(fd, Be32(head.data()), seconds);
  if (body.size() != Be32(head.data())) return {};
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

// The value of a frame read from the descriptor; KV_NULL with a test failure when
// no frame came.
inline KelData ReadValue(int fd, int seconds = 10) {
  Bytes frame = ReadFrame(fd, seconds);
  EXPECT_GE(frame.size(), 4u) << "no reply";
  if (frame.size() < 4) return KV_NULL;
  KelData value = KV_NULL;
  EXPECT_EQ(KvReadMessageChecked(frame.data() + 4, frame.size() - 4, &value, nullptr), 0) << "malformed reply";
  return value;
}

// A peer that is not the SDK: for each canned reply in turn it accepts a connection
// on the path, reads one frame, writes that frame to the report pipe, answers with
// the reply and closes the connection.
struct CannedPeer {
  Child child;
  int report = -1;  // read end of the report pipe

  CannedPeer(const std::string& path, std::vector<Bytes> replies) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    const int listener = ListenUnix(path);
    child = Fork([&] {
      close(pipeFds[0]);
      for (const Bytes& reply : replies) {
        int fd = accept(listener, nullptr, nullptr);
        if (fd < 0) _exit(2);
        Bytes frame = ReadFrame(fd);
        if (frame.empty()) _exit(3);
        if (write(pipeFds[1], frame.data(), frame.size()) != ssize_t(frame.size())) _exit(4);
        WriteBytes(fd, reply);
        close(fd);
      }
    });
    close(listener);
    close(pipeFds[1]);
    report = pipeFds[0];
  }
  ~CannedPeer() {
    if (report >= 0) close(report);
  }
  // The next request the peer received, decoded; KV_NULL when none came.
  KelData NextRequest() { return ReadValue(report); }
};

// The blocking reply [0, result] as a frame; the result is consumed.
inline Bytes OkReply(KelData result) {
  KelData reply = KvMakeArray(0);
  reply = KvAddIntToArray(reply, 0, 0);
  reply = KvAddDataToArray(reply, 1, result);
  return FrameOf(reply);
}

// A value from a short description: an array of the values given.
template <class... T>
KelData List(T... items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  (..., (a = KvAddDataToArray(a, i++, items)));
  return a;
}
inline KelData Str(const char* s) { return KvMakeStrData(int(std::strlen(s)), s); }
inline KelData Int(int v) { return KvMakeIntData(v); }

// An array nested `levels` deep: [[...[]...]].
inline KelData Nest(int levels) {
  KelData d = KvMakeArray(0);
  for (int i = 1; i < levels; ++i) d = List(d);
  return d;
}

// A packed frame: the head bytes, then an array nested `levels` deep. Made by hand,
// as the SDK's encoder refuses what is nested beyond its bound.
inline Bytes NestedFrame(Bytes head, int levels) {
  Bytes body = std::move(head);
  body.insert(body.end(), size_t(levels - 1), 0x26);
  body.push_back(0x25);
  const uint32_t n = uint32_t(body.size());
  Bytes frame(4 + body.size());
  frame[0] = uint8_t(n >> 24);
  frame[1] = uint8_t(n >> 16);
  frame[2] = uint8_t(n >> 8);
  frame[3] = uint8_t(n);
  std::copy(body.begin(), body.end(), frame.begin() + 4);
  return frame;
}

// Compares two values (both freed) and prints them as frames when they differ.
inline void ExpectValue(KelData expected, KelData actual) {
  bool same = KvDataEqual(expected, actual);
  if (!same) {
    Bytes e = Frame(expected), a = actual == KV_NULL ? Bytes{} : Frame(actual);
    std::string es, as;
    char hex[4];
    for (uint8_t b : e) std::snprintf(hex, sizeof hex, "%02x ", b), es += hex;
    for (uint8_t b : a) std::snprintf(hex, sizeof hex, "%02x ", b), as += hex;
    ADD_FAILURE() << "expected " << es << "\n  actual " << as;
  }
  KvFreeData(expected);
  KvFreeData(actual);
}

// The daemon socket path of this test process: KVNETPIPE is set to it before any
// test runs, as the SDK reads that variable once, at its first daemon connection.
inline const std::string kDaemonPipe = [] {
  std::string path = "/tmp/kvsock-daemon-" + std::to_string(getpid());
  setenv("KVNETPIPE", path.c_str(), 1);
  return path;
}();
