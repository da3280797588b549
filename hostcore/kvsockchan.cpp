// The socket channel layer over poll(2). Callbacks may close or note channels,
// so each pass collects the ready handles first and looks each one up again
// before calling it. Reads and writes never block in the system call itself, so
// a descriptor left blocking still honours the time-out.
#include "kvsockchan.h"

#include <cerrno>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

struct Channel {
  int fd;
  bool owned;
  bool readUp = false;
  KvSockReadCallBack callBack;
  void* info;
};

constexpr int kHandleBase = 100000;
int nextHandle = kHandleBase;
std::map<int, Channel> channels;

Channel* Find(int handle) {
  auto it = channels.find(handle);
  return it == channels.end() ? nullptr : &it->second;
}

// Waits for the descriptor; false on time-out or error.
bool Wait(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, timeoutMs);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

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

int KvSocketWriter(int channel, const char* buffer, int n) {
  Channel* c = Find(channel);
  if (!c || n < 0) return -1;
  int done = 0;
  while (done < n) {
    ssize_t w = send(c->fd, buffer + done, size_t(n - done), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w > 0) {
      done += int(w);
    } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!Wait(c->fd, POLLOUT, -1)) return -1;
    } else {
      return -1;
    }
  }
  return done;
}

int KvTimedReadBytes(int channel, char* buffer, int n, int timeout, int) {
  Channel* c = Find(channel);
  if (!c || n < 0) return -1;
  int done = 0;
  while (done < n) {
    ssize_t r = recv(c->fd, buffer + done, size_t(n - done), MSG_DONTWAIT);
    if (r > 0) {
      done += int(r);
    } else if (r == 0) {
      break;
    } else if (errno == EAGAIN || errno == EINTR) {
      if (!Wait(c->fd, POLLIN, timeout < 0 ? -1 : timeout * 1000)) break;
    } else {
      return -1;
    }
  }
  return done;
}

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
  if (watched.empty()) return 0;
  int r = poll(watched.data(), watched.size(), timeoutMs);
  if (r <= 0) return 0;
  int called = 0;
  for (size_t i = 0; i < watched.size(); i++) {
    if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    Channel* c = Find(handles[i]);
    if (!c || !c->readUp || !c->callBack) continue;
    c->readUp = false;
    KvSockReadCallBack callBack = c->callBack;
    callBack(handles[i]);
    called++;
  }
  return called;
}

int KvSockWatchedCount() {
  int n = 0;
  for (const auto& [handle, c] : channels) n += c.readUp && c.callBack ? 1 : 0;
  return n;
}
