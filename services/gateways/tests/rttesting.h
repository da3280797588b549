// Helpers of the real-time engine tests: an engine program started on a private
// socket, and a client that plays the spreadsheet: it sends requests on the command
// connection and listens on the private Unix socket that it names in OPEN_CHANNEL,
// where the engine connects and sends its updates and messages.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kvclient.h"
#include "kvdump.h"
#include "rpcclient.h"
#include "socktesting.h"

inline KelData RtList(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(0);
  int i = 0;
  for (KelData v : items) a = KvAddDataToArray(a, i++, v);
  return a;
}
inline KelData RtStr(const std::string& s) { return KvMakeStrData(int(s.size()), s.data()); }
inline KelData RtInt(int v) { return KvMakeIntData(v); }
inline KelData RtTexts(const std::vector<std::string>& lines) {
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < lines.size(); ++i) a = KvAddStrToArray(a, int(i), lines[i].c_str());
  return a;
}

// Joins service, record and field names with the byte 30.
inline std::string RtSpec(const std::vector<std::string>& parts) {
  std::string s;
  for (size_t i = 0; i < parts.size(); ++i) s += (i ? "\x1e" : "") + parts[i];
  return s;
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Starts a program with the arguments; its standard output and error go to the file
// (none: /dev/null).
inline Child StartProgram(const std::vector<std::string>& argv, const std::string& output = "/dev/null") {
  return Fork([&] {
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> list;
    for (const std::string& a : argv) list.push_back(const_cast<char*>(a.c_str()));
    list.push_back(nullptr);
    execv(list[0], list.data());
    _exit(127);
  });
}

struct RtReply {
  int code = 0;  // 0, or the error code of an error reply
  std::string text;
  KelData value = KV_NULL;
  RtReply() = default;
  RtReply(const RtReply&) = delete;
  RtReply(RtReply&& o) noexcept : code(o.code), text(std::move(o.text)), value(o.value) { o.value = KV_NULL; }
  ~RtReply() { KvFreeData(value); }
};

// The spreadsheet side of one engine connection.
class RtClient {
public:
  // The client on an open command connection; the data channel listens at the path.
  RtClient(int commandFd, std::string channelPath) : fd_(commandFd), channelPath_(std::move(channelPath)) {
    listen_ = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, channelPath_.c_str(), sizeof addr.sun_path - 1);
    unlink(channelPath_.c_str());
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 5) != 0)
      ADD_FAILURE() << "data channel listener";
  }
  ~RtClient() {
    for (KelData m : seen_) KvFreeData(m);
    if (data_ >= 0) close(data_);
    if (fd_ >= 0) close(fd_);
    close(listen_);
    unlink(channelPath_.c_str());
  }
  int fd() const { return fd_; }
  const std::string& channelPath() const { return channelPath_; }

  // A request and its reply; the data is consumed.
  RtReply Call(int code, KelData data = KV_NULL) {
    Send(code, data);
    return Receive();
  }
  void Send(int code, KelData data = KV_NULL) {
    int err = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    KvSendMessageToServer(fd_, code, data, &err, &text, &source);
  }
  RtReply Receive() {
    RtReply r;
    int err = 0;
    const char* text = nullptr;
    const char* source = nullptr;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) {
      r.code = -1;
      r.text = "no reply";
      return r;
    }
    r.value = KvGetResponseFromServer(fd_, &err, &text, &source);
    r.code = err;
    r.text = text ? text : "";
    return r;
  }
  // Whether a reply waits on the command connection within the milliseconds.
  bool ReplyWaiting(int ms) {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, ms) > 0;
  }

  // OPEN_CHANNEL for the reader, then the engine's connection to the listener.
  void OpenChannel(const std::string& reader) {
    RtReply r = Call(3, RtList({RtStr(channelPath_), RtStr(reader), RtInt(0), RtStr("")}));
    ASSERT_EQ(r.code, 0) << r.text;
    pollfd p{listen_, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 10000), 0) << "the engine did not connect its data channel";
    data_ = accept(listen_, nullptr, nullptr);
    ASSERT_GE(data_, 0);
  }
  int dataFd() const { return data_; }

  // The next data-channel message within the milliseconds; null when none came (and
  // *ended set when the channel closed).
  KelData NextMessage(int ms, bool* ended = nullptr) {
    if (ended) *ended = false;
    pollfd p{data_, POLLIN, 0};
    if (data_ < 0 || poll(&p, 1, ms) <= 0) return KV_NULL;
    Bytes head = ReadBytes(data_, 4, 5);
    if (head.size() != 4) {
      if (ended) *ended = true;
      return KV_NULL;
    }
    const uint32_t n = uint32_t(head[0]) << 24 | uint32_t(head[1]) << 16 | uint32_t(head[2]) << 8 | head[3];
    Bytes body = ReadBytes(data_, n, 5);
    if (body.size() != n) return KV_NULL;
    return KvRPCRead(body.data(), int32_t(n));
  }
  // Reads messages until one satisfies the test (returned, owned by the caller), at
  // most for the milliseconds; the others are kept in seen().
  KelData WaitFor(const std::function<bool(KelData)>& test, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) return KV_NULL;
      bool ended = false;
      KelData m = NextMessage(left, &ended);
      if (ended) return KV_NULL;
      if (m == KV_NULL) continue;
      if (test(m)) return m;
      seen_.push_back(m);
    }
  }
  RtClient(const RtClient&) = delete;
  RtClient& operator=(const RtClient&) = delete;

  std::vector<KelData>& seen() { return seen_; }

private:
  int fd_ = -1;
  std::string channelPath_;
  int listen_ = -1;
  int data_ = -1;
  std::vector<KelData> seen_;
};

// [1, [severity, text, service]] with the text.
inline std::function<bool(KelData)> IsMessage(const std::string& text) {
  return [text](KelData m) {
    return KvIntFromArray(m, 0) == 1 && KvStrFromArray(KvArrayElement(m, 1), 1) == text;
  };
}
// [0, [update...]] with an update for the destination.
inline std::function<bool(KelData)> IsUpdateFor(int dest) {
  return [dest](KelData m) {
    if (KvIntFromArray(m, 0) != 0 || !KvIsArray(KvArrayElement(m, 1))) return false;
    KelData batch = KvArrayElement(m, 1);
    for (int i = 0; i < KvArraySize(batch); ++i)
      if (KvIntFromArray(KvArrayElement(batch, i), 2) == dest) return true;
    return false;
  };
}
// The updates of a batch message for the destination, in order.
inline std::vector<KelData> UpdatesFor(KelData message, int dest) {
  std::vector<KelData> out;
  KelData batch = KvArrayElement(message, 1);
  for (int i = 0; i < KvArraySize(batch); ++i)
    if (KvIntFromArray(KvArrayElement(batch, i), 2) == dest) out.push_back(KvArrayElement(batch, i));
  return out;
}
