// The channel layer: non-blocking channels with input and output buffers, one
// readiness loop that serves the first channel with activity per pass, and the KEL
// framing on top (decode a request, dispatch, queue the reply). Readiness comes from
// poll, so descriptors of any number can be watched; the order of service is the
// list order. A frame that is too long, implausible or undecodable closes only its
// own channel, after an error reply.
#include "kvselect.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "kvbytes.h"
#include "kvclient.h"
#include "rpcserver.h"

KvIOChannel* AllChannels = nullptr;
int WrappingUp = 0;

namespace {

KelData NoChannelDispatch(KvIOChannel*, int, KelData) { return KV_NULL; }

// The input buffer always keeps more than this many bytes free before a read.
constexpr int kMinFreeInput = 8191;
constexpr int kInputGrowth = 16384;
constexpr int kMinOutput = 8192;

bool InList(const KvIOChannel* channel) {
  for (KvIOChannel* c = AllChannels; c; c = c->next)
    if (c == channel) return true;
  return false;
}

void StopWatching(KvIOChannel* c) {
  c->watchInput = false;
  c->watchOutput = false;
  c->listening = false;
}

void MarkClosing(KvIOChannel* c) {
  c->closing = true;
  StopWatching(c);
}

// ShutDownConnection.
void ShutDown(KvIOChannel* channel) {
  if (!InList(channel)) return;
  if (channel->connSocket != -1) {
    shutdown(channel->connSocket, SHUT_RDWR);
    close(channel->connSocket);
    channel->connSocket = -1;
  }
  if (channel->closeFunc) channel->closeFunc(channel);
  KvIOChannel** link = &AllChannels;
  while (*link != channel) link = &(*link)->next;
  *link = channel->next;
  std::free(channel->inBuf);
  std::free(channel->outBuf);
  std::free(channel);
}

// Shuts down every channel marked closing.
void ShutDownClosing() {
  for (KvIOChannel* c = AllChannels; c;) {
    KvIOChannel* next = c->next;
    if (c->closing) ShutDown(c);
    c = next;
  }
}

// The largest input buffer a channel may need: one whole message of the largest
// allowed body, plus the free space kept for reads.
int64_t InputCap() { return int64_t(KvMaxMessageBody) + 4 + kInputGrowth + kMinFreeInput; }

// Offers the unconsumed input to the read callback until it stops using bytes.
void Deliver(KvIOChannel* c) {
  while (c->readFunc && c->inFilled > c->inConsumed) {
    const int count = c->inFilled - c->inConsumed;
    int used = c->readFunc(c, c->inBuf + c->inConsumed, count);
    if (!InList(c)) return;  // the callback shut its own channel down
    if (used < 0 || used > count) used = count;
    if (used == count) {
      c->inFilled = c->inConsumed = 0;
      return;
    }
    if (used == 0) return;
    c->inConsumed += used;
  }
}

// ReadSomeFromChannel.
void ReadSome(KvIOChannel* c) {
  if (!c->closing) {
    bool readAny = false;
    for (;;) {
      int free = c->inCapacity - c->inFilled;
      if (free <= kMinFreeInput && c->inConsumed > 0) {
        // Bytes already consumed are given back before the buffer grows.
        std::memmove(c->inBuf, c->inBuf + c->inConsumed, size_t(c->inFilled - c->inConsumed));
        c->inFilled -= c->inConsumed;
        c->inConsumed = 0;
        free = c->inCapacity - c->inFilled;
      }
      if (free <= kMinFreeInput) {
        const int64_t wanted = std::min<int64_t>(int64_t(c->inCapacity) * 2 + kInputGrowth, InputCap());
        if (wanted > c->inCapacity) {
          if (char* grown = static_cast<char*>(std::realloc(c->inBuf, size_t(wanted)))) {
            c->inBuf = grown;
            c->inCapacity = int(wanted);
          }
        }
        free = c->inCapacity - c->inFilled;
        if (free == 0) {
          // No message can be this long: the peer is not speaking the protocol.
          if (int64_t(c->inCapacity) >= InputCap()) MarkClosing(c);
          break;
        }
      }
      ssize_t n = read(c->connSocket, c->inBuf + c->inFilled, size_t(free));
      if (n < 0) {
        if (errno == ECONNRESET || errno == ECONNABORTED || errno == EBADF) {
          c->closing = true;
          break;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (errno == EINTR) continue;
        break;  // another error: the next pass tries again
      }
      if (n == 0) {
        if (!readAny) c->closing = true;
        break;
      }
      readAny = true;
      c->inFilled += int(n);
      if (n < free) break;
    }
  }
  Deliver(c);
  if (InList(c) && c->closing) StopWatching(c);
}

// WriteSomeToChannel.
void WriteSome(KvIOChannel* c) {
  for (;;) {
    bool emptied = false;
    if (!c->closing && c->outPending > 0) {
      for (;;) {
        ssize_t n = send(c->connSocket, c->outBuf + c->outStart, size_t(c->outPending), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == ENOTSOCK) n = write(c->connSocket, c->outBuf + c->outStart, size_t(c->outPending));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) {
          c->closing = true;
          break;
        }
        if (n < c->outPending) {
          c->outStart += int(n);
          c->outPending -= int(n);
        } else {
          c->outStart = c->outPending = 0;
          emptied = true;
        }
        break;
      }
    }
    if (c->writeFunc) {
      c->writeFunc(c, c->clientInfo, c->outPending);
      if (!InList(c)) return;
    }
    if (emptied && c->outPending > 0 && !c->closing) continue;
    break;
  }
  if (c->closeAfterWrite && c->outPending == 0) c->closing = true;
  if (c->closing) StopWatching(c);
}

// AcceptConnection.
void Accept(KvIOChannel* listener) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  const int fd = accept4(listener->listenSocket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (fd == -1) return;
  if (!KvPeerIsOwner(fd)) {
    close(fd);
    return;
  }
  KvIOMakeChannelNonBlocking(fd);
  listener->connSocket = fd;
  if (listener->acceptFunc) listener->acceptFunc(listener, reinterpret_cast<sockaddr*>(&peer));
  // The accepted descriptor now belongs to the channel the callback made for it;
  // the listener must not close it when it is shut down itself.
  if (InList(listener)) listener->connSocket = -1;
}

bool HasPendingOutput() {
  for (KvIOChannel* c = AllChannels; c; c = c->next)
    if (c->watchOutput && c->outPending > 0) return true;
  return false;
}

int TimeoutMs(const timeval* timeout) {
  if (!timeout) return -1;
  const int64_t ms = int64_t(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
  return int(std::clamp<int64_t>(ms, 0, INT_MAX));
}

KelData OkReply(KelData result, int sequence) {
  KelData reply = KvMakeArray(0);
  reply = KvAddIntToArray(reply, 0, 0);
  reply = KvAddDataToArray(reply, 1, result);
  return KvAddIntToArray(reply, 2, sequence);
}

// Encodes and queues a reply unless KvnetNoResponse is set; then clears that flag and
// frees the reply and the temporary texts.
void QueueReply(KvIOChannel* channel, KelData reply, int sequence) {
  if (!KvnetNoResponse) {
    char* buffer = nullptr;
    const int n = KvEncodeReply(&reply, sequence, channel->options & KV_IO_PACKED, &buffer);
    KvIOAddToWriteBuffer(channel, buffer, n, 0);
    KvFree(buffer);
  }
  KvnetNoResponse = 0;
  KvFreeData(reply);
  KvFreeTempData();
}

// Answers a malformed frame with an error reply and closes the channel after it.
int RefuseFrame(KvIOChannel* c, int count, const char* why) {
  KelData reply = KvMakeErrorReply(KV_ERR_MALFORMED, why, "KvIOKelReadFromClient", 0);
  char* buffer = nullptr;
  const int n = KvMemWriteMessage(reply, c->options & KV_IO_PACKED, &buffer);
  KvFreeData(reply);
  KvIOAddToWriteBuffer(c, buffer, n, 1);
  KvFree(buffer);
  c->watchInput = false;
  return count;
}

}  // namespace

KvDispatchMsgFn KvDispatchMsg = NoChannelDispatch;

KelData KvDfltDispatchMsg(KvIOChannel* channel, int code, KelData data) {
  if (code == -10) {
    if (channel) channel->options |= KV_IO_PACKED;
    return KvMakeIntData(1);
  }
  return KvDfltDispatch(code, data);
}

// ---- making channels -------------------------------------------------------------

KvIOChannel* KvIOAddConnectionInfo() {
  auto* c = static_cast<KvIOChannel*>(std::calloc(1, sizeof(KvIOChannel)));
  if (!c) return nullptr;
  c->listenSocket = -1;
  c->connSocket = -1;
  c->next = AllChannels;
  AllChannels = c;
  return c;
}

KvIOChannel* KvIORegisterService(int listenFd, KvIOAcceptFn accept) {
  KvIOChannel* c = KvIOAddConnectionInfo();
  if (!c) return nullptr;
  // A client that gives up between readiness and accept must not block the loop.
  KvIOMakeChannelNonBlocking(listenFd);
  c->listenSocket = listenFd;
  c->listening = true;
  c->acceptFunc = accept;
  return c;
}

void KvIOKelSvrAccept(KvIOChannel* listener, const struct sockaddr*) {
  KvIOAcceptClient(listener, KvIOKelReadFromClient, nullptr, nullptr);
}

namespace {

// A connection channel for the descriptor, watching input and output.
KvIOChannel* NewConnection(int fd, KvIOReadFn read, KvIOWriteFn write, KvIOCloseFn close) {
  KvIOChannel* c = KvIOAddConnectionInfo();
  if (!c) return nullptr;
  c->connSocket = fd;
  c->readFunc = read;
  c->writeFunc = write;
  c->closeFunc = close;
  c->watchInput = true;
  c->watchOutput = true;
  return c;
}

}  // namespace

KvIOChannel* KvIOAcceptClient(KvIOChannel* listener, KvIOReadFn read, KvIOWriteFn write, KvIOCloseFn close) {
  if (!listener || !listener->listening || listener->connSocket < 0) return nullptr;
  return NewConnection(listener->connSocket, read, write, close);
}

KvIOChannel* KvIOAddDuplexChannel(int fd, KvIOReadFn read, KvIOWriteFn write, KvIOCloseFn close) {
  if (fd < 0) return nullptr;
  KvIOMakeChannelNonBlocking(fd);
  return NewConnection(fd, read, write, close);
}

void KvIOSetAcceptFunc(KvIOChannel* channel, KvIOAcceptFn accept) { channel->acceptFunc = accept; }
void KvIOSetWriteFunc(KvIOChannel* channel, KvIOWriteFn write) { channel->writeFunc = write; }
void KvIOSetClientInfo(KvIOChannel* channel, uintptr_t info) { channel->clientInfo = info; }
uintptr_t KvIOGetClientInfo(KvIOChannel* channel) { return channel->clientInfo; }
int KvIOIsClosing(KvIOChannel* channel) { return channel->closing; }

// ---- framing and messages ----------------------------------------------------------

int KvIOIsKelMsgComplete(const char* bytes, int count) {
  if (count < 4) return 0;
  const int32_t length = KvByteReader(bytes, size_t(count)).sbe32();
  if (length < 0 || int64_t(length) > int64_t(count) - 4) return 0;
  return length + 4;
}

int KvIOIsDataComplete(const char* bytes, int count) {
  if (count <= 0) return 0;
  int at = 0;
  while (at < count) {
    const int size = KvIOIsKelMsgComplete(bytes + at, count - at);
    if (size == 0) return 0;
    at += size;
  }
  return count;
}

int KvIOKelReadFromClient(KvIOChannel* channel, const char* bytes, int count) {
  if (count < 4) return 0;
  const int32_t length = KvByteReader(bytes, size_t(count)).sbe32();
  if (length <= 0 || length > KvMaxMessageBody) return RefuseFrame(channel, count, "message length out of range");
  const int have = count - 4;
  if (have < std::min<int32_t>(length, 4)) return 0;
  if (!KvMessageBodyAcceptable(length, have, reinterpret_cast<const unsigned char*>(bytes) + 4))
    return RefuseFrame(channel, count, "malformed message");
  if (have < length) return 0;
  KelData request = KV_NULL;
  bool tooDeep = false;
  if (KvReadMessageChecked(bytes + 4, size_t(length), &request, &tooDeep) != 0)
    return RefuseFrame(channel, count, tooDeep ? KV_TOO_DEEP_TEXT : "malformed message");
  KvIODispatchKelMsg(channel, request);
  KvFreeData(request);
  return length + 4;
}

void KvIODispatchKelMsg(KvIOChannel* channel, KelData request) {
  int sequence = 0;
  KelData reply = KV_NULL;
  try {
    KvErrorCatcher catcher;
    const int code = KvIntFromArray(request, 0);
    KelData data = KvArrayElement(request, 1);
    sequence = KvIntFromArray(request, 2);
    if (code <= 0 && KvPreventLowCodesFromClient)
      KvError(1, "Client sending invalid cmdCode to KvDispatch", "");
    KelData result = KvDispatchMsg(channel, code, data);
    if (result == KV_NULL && code < 0) result = KvDfltDispatchMsg(channel, code, data);
    reply = OkReply(result, sequence);
  } catch (const KvException& e) {
    KvFreeData(reply);
    reply = KvMakeErrorReply(e.code, e.message.c_str(), e.source.c_str(), sequence);
  }
  QueueReply(channel, reply, sequence);
}

void KvIOSendKelMsg(KvIOChannel* channel, KelData value) { QueueReply(channel, value, 0); }

void KvIOAddToWriteBuffer(KvIOChannel* channel, const char* bytes, int count, int closeAfter) {
  if (!InList(channel)) return;
  channel->closeAfterWrite = closeAfter != 0;
  if (count > 0) {
    if (!channel->outBuf) {
      const int size = std::max(count, kMinOutput);
      channel->outBuf = static_cast<char*>(std::malloc(size_t(size)));
      if (!channel->outBuf) {
        MarkClosing(channel);
        return;
      }
      channel->outCapacity = size;
      channel->outStart = channel->outPending = 0;
    }
    if (channel->outStart > 0 && channel->outCapacity - channel->outStart - channel->outPending < count) {
      std::memmove(channel->outBuf, channel->outBuf + channel->outStart, size_t(channel->outPending));
      channel->outStart = 0;
    }
    if (channel->outCapacity - channel->outPending < count) {
      const int64_t wanted = 2 * (int64_t(count) + channel->outCapacity);
      char* grown = wanted <= INT_MAX ? static_cast<char*>(std::realloc(channel->outBuf, size_t(wanted))) : nullptr;
      if (!grown) {
        // Output that cannot be held is lost: the peer is told so by the close.
        MarkClosing(channel);
        return;
      }
      channel->outBuf = grown;
      channel->outCapacity = int(wanted);
    }
    std::memcpy(channel->outBuf + channel->outStart + channel->outPending, bytes, size_t(count));
    channel->outPending += count;
  } else if (closeAfter && channel->outPending == 0) {
    MarkClosing(channel);
  }
}

void KvIORejectClient(KvIOChannel* channel, const char* text, int count) {
  if (!channel || !channel->listening || channel->connSocket < 0) return;
  // The text goes to the connection just accepted, which is then closed; the
  // listener itself goes on accepting.
  if (count > 0) send(channel->connSocket, text, size_t(count), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(channel->connSocket, SHUT_RDWR);
  close(channel->connSocket);
  channel->connSocket = -1;
}

// ---- the loop and closing ---------------------------------------------------------

void KvIOSelect(struct timeval* timeout) {
  while (KvIOSelectOne(timeout) != 0) {
  }
}

int KvIOSelectOne(struct timeval* timeout) {
  ShutDownClosing();
  if (WrappingUp && !HasPendingOutput()) return 0;

  struct Watch {
    KvIOChannel* channel;
    int listenAt = -1;  // index in polls, -1 when not watched
    int connAt = -1;
  };
  std::vector<pollfd> polls;
  std::vector<Watch> watches;
  for (KvIOChannel* c = AllChannels; c; c = c->next) {
    Watch w{c};
    if (c->listening && !WrappingUp && c->listenSocket >= 0) {
      w.listenAt = int(polls.size());
      polls.push_back({c->listenSocket, POLLIN, 0});
    }
    short events = 0;
    if (c->watchInput && c->connSocket >= 0) events |= POLLIN;
    if (c->watchOutput && c->outPending > 0 && c->connSocket > 0) events |= POLLOUT;
    if (events) {
      w.connAt = int(polls.size());
      polls.push_back({c->connSocket, events, 0});
    }
    watches.push_back(w);
  }
  const int ready = poll(polls.data(), polls.size(), TimeoutMs(timeout));
  if (ready == 0) return 0;
  if (ready < 0) return -1;

  // The list is walked from its head; the records were taken before any callback
  // could change it, and the walk ends at the first channel served.
  for (const Watch& w : watches) {
    KvIOChannel* c = w.channel;
    if (!InList(c)) continue;
    const short listenEvents = w.listenAt >= 0 ? polls[size_t(w.listenAt)].revents : 0;
    const short connEvents = w.connAt >= 0 ? polls[size_t(w.connAt)].revents : 0;
    if ((listenEvents | connEvents) & POLLNVAL) {
      // A descriptor closed behind the layer's back: that channel is dropped.
      ShutDown(c);
      return -1;
    }
    bool served = false;
    if (listenEvents & POLLIN) {
      Accept(c);
      served = true;
    }
    if (InList(c) && c->watchInput && (connEvents & (POLLIN | POLLHUP | POLLERR))) {
      ReadSome(c);
      served = true;
    }
    if (InList(c) && c->watchOutput && c->outPending > 0 && (connEvents & (POLLOUT | POLLERR))) {
      WriteSome(c);
      served = true;
    }
    if (InList(c) && c->closing) ShutDown(c);
    if (served) break;
  }
  ShutDownClosing();
  return ready;
}

void KvIOWriteSome() {
  for (;;) {
    std::vector<pollfd> polls;
    std::vector<KvIOChannel*> owners;
    for (KvIOChannel* c = AllChannels; c; c = c->next) {
      if (c->watchOutput && c->outPending > 0 && c->connSocket >= 0) {
        polls.push_back({c->connSocket, POLLOUT, 0});
        owners.push_back(c);
      }
    }
    if (polls.empty() || poll(polls.data(), polls.size(), 0) <= 0) return;
    bool any = false;
    for (size_t i = 0; i < polls.size(); ++i) {
      KvIOChannel* c = owners[i];
      if (!polls[i].revents || !InList(c)) continue;
      if (polls[i].revents & POLLNVAL) {
        ShutDown(c);
        continue;
      }
      any = true;
      WriteSome(c);
      if (InList(c) && c->closing) ShutDown(c);
    }
    if (!any) return;
  }
}

void KvIOWrapUp() { WrappingUp = 1; }

void KvIOCloseChannel(KvIOChannel* channel) { MarkClosing(channel); }

void KvIOSoftCloseChannel(KvIOChannel* channel) {
  if (channel->connSocket != -1) close(channel->connSocket);
  channel->connSocket = -1;
  KvIOCloseChannel(channel);
}

void KvIOHackShutdownForEntsvr(KvIOChannel* channel) {
  if (channel->connSocket > 0) ShutDown(channel);
}

void FlushChannel(KvIOChannel* channel) { WriteSome(channel); }

void KvIOProcessDeferred(KvIOChannel* channel) { Deliver(channel); }

int KvIOMakeChannelNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

int KvIOMakeChannelBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}
