// The socket channel layer over poll(2). Callbacks may close or note channels,
// so each pass collects the ready handles first and looks each one up again
// before calling it. Reads and writes never block in the system call itself, so
// a descriptor left blocking still honours the time-out.
#include "kvsockchan.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <map>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One noted descriptor and its reader. readUp arms a single callback: KvSockRunEvents lowers it
// before calling, and KvSockReadUp has to raise it again for the next one.
struct Channel {
  int fd;
  bool owned;
  bool readUp = false;
  KvSockReadCallBack callBack;
  void* info;
};

constexpr int kHandleBase = 100000;
// Handles count upwards from 100001 and a closed one is not given to the next channel, so a stale
// handle finds nothing in the map.
int nextHandle = kHandleBase;
std::map<int, Channel> channels;

// The pointer holds until that channel is erased; adding or closing other channels does not move
// map entries.
Channel* Find(int handle) {
  auto it = channels.find(handle);
  return it == channels.end() ? nullptr : &it->second;
}

// Waits for the descriptor until the deadline (none: for ever); false on time-out
// (errno ETIMEDOUT) or error.
bool Wait(int fd, short events, const std::optional<Clock::time_point>& deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    int timeoutMs = -1;
    if (deadline) {
      // The time left is worked out anew on each round, so signals that interrupt poll do not
      // lengthen the whole wait. A deadline already past becomes 0, which still checks the
      // descriptor once.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      timeoutMs = left > 0 ? int(std::min<long long>(left, INT_MAX)) : 0;
    }
    int r = poll(&p, 1, timeoutMs);
    // Ready can also mean an error or a hang-up; the caller's next recv or send finds out which.
    if (r > 0) return true;
    if (r == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

std::optional<Clock::time_point> DeadlineIn(int timeoutMs) {
  if (timeoutMs < 0) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

// Negative stays "for ever", and large values are capped before the product can overflow: 5 gives
// 5000, 3000000 gives INT_MAX.
int SecondsToMs(int seconds) { return seconds < 0 ? -1 : seconds > INT_MAX / 1000 ? INT_MAX : seconds * 1000; }

}  // namespace

int KvNoteSocket(int fd, KvSockReadCallBack callBack, void* callBackInfo, int owned) {
  if (fd < 0) return -1;
  int handle = ++nextHandle;
  channels[handle] = Channel{fd, owned != 0, false, callBack, callBackInfo};
  return handle;
}

int KvSockReadUp(int channel) {
  Channel* c = Find(channel);
  if (!c) return -1;
  c->readUp = true;
  return 0;
}

int KvSockNoReadUp(int channel) {
  Channel* c = Find(channel);
  if (!c) return -1;
  c->readUp = false;
  return 0;
}

int KvSocketSetReadCallBack(int channel, KvSockReadCallBack callBack) {
  Channel* c = Find(channel);
  if (!c) return -1;
  c->callBack = callBack;
  return 0;
}

int KvSocketSetCallBackInfo(int channel, void* info) {
  Channel* c = Find(channel);
  if (!c) return -1;
  c->info = info;
  return 0;
}

void* KvSocketGetCallBackInfo(int channel) {
  Channel* c = Find(channel);
  return c ? c->info : nullptr;
}

int KvSocketFd(int channel) {
  Channel* c = Find(channel);
  return c ? c->fd : -1;
}

int KvSocketWriter(int channel, const char* buffer, int n, int timeoutMs) {
  Channel* c = Find(channel);
  if (!c) return -1;
  return KvWriteBytesWithin(c->fd, buffer, n, timeoutMs);
}

// The time-out is in seconds here, while KvSocketWriter takes milliseconds.
int KvTimedReadBytes(int channel, char* buffer, int n, int timeout, int) {
  Channel* c = Find(channel);
  if (!c) return -1;
  return KvReadBytesWithin(c->fd, buffer, n, SecondsToMs(timeout));
}

// One deadline covers the whole read, not each piece. End of stream and an expired wait both
// return what has arrived: if 4 of 10 bytes come before the peer closes, the result is 4 with
// timedOut false, and if the time runs out instead, 4 with timedOut true.
int KvReadBytesWithin(int fd, char* buffer, int n, int timeoutMs, bool* timedOut) {
  if (timedOut) *timedOut = false;
  if (n < 0) return -1;
  const auto deadline = DeadlineIn(timeoutMs);
  int done = 0;
  while (done < n) {
    ssize_t r = recv(fd, buffer + done, size_t(n - done), MSG_DONTWAIT);
    if (r > 0) {
      done += int(r);
    } else if (r == 0) {
      break;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!Wait(fd, POLLIN, deadline)) {
        if (timedOut) *timedOut = true;
        break;
      }
    } else {
      return -1;
    }
  }
  return done;
}

// Returns n or -1, with no partial count: after -1 some of the bytes may already have been sent.
int KvWriteBytesWithin(int fd, const char* buffer, int n, int timeoutMs) {
  if (n < 0) return -1;
  const auto deadline = DeadlineIn(timeoutMs);
  int done = 0;
  while (done < n) {
    // MSG_NOSIGNAL makes a closed peer show up as an error return instead of a SIGPIPE that would
    // end the process.
    ssize_t w = send(fd, buffer + done, size_t(n - done), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      done += int(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (!Wait(fd, POLLOUT, deadline)) return -1;
    } else {
      return -1;
    }
  }
  return done;
}

bool KvWaitWithin(int fd, short events, int timeoutMs) { return Wait(fd, events, DeadlineIn(timeoutMs)); }

void KvSocketClose(int channel) {
  auto it = channels.find(channel);
  if (it == channels.end()) return;
  if (it->second.owned) close(it->second.fd);
  channels.erase(it);
}

int KvSockRunEvents(int timeoutMs) {
  std::vector<pollfd> watched;
  std::vector<int> handles;
  for (auto& [handle, c] : channels) {
    if (!c.readUp || !c.callBack) continue;
    watched.push_back({c.fd, POLLIN, 0});
    handles.push_back(handle);
  }
  // With nothing armed the call returns at once and does not sleep out the time-out.
  if (watched.empty()) return 0;
  int r = poll(watched.data(), watched.size(), timeoutMs);
  if (r <= 0) return 0;
  int called = 0;
  for (size_t i = 0; i < watched.size(); i++) {
    // Hang-ups and errors also reach the callback, so that its read can discover the end of the
    // stream.
    if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    Channel* c = Find(handles[i]);
    if (!c || !c->readUp || !c->callBack) continue;
    // Lowered before the call so that a callback can arm itself again; lowering it afterwards
    // would undo that.
    c->readUp = false;
    // After the call c may dangle, because the callback may have closed its own channel, so it is
    // not used again.
    KvSockReadCallBack callBack = c->callBack;
    callBack(handles[i]);
    called++;
  }
  return called;
}

// Counts by the same test that KvSockRunEvents uses to pick channels, so 0 means such a pass would
// have nothing to wait for.
int KvSockWatchedCount() {
  int n = 0;
  for (const auto& [handle, c] : channels) n += c.readUp && c.callBack ? 1 : 0;
  return n;
}
