// The blocking request and reply: the client's send and receive, the service's
// one-request step (KvMessageTop), the rendezvous with the service daemon and the
// daemon commands clients use. Every length a peer announces is checked against
// KvMaxMessageBody and the plausibility of its first bytes before it is allocated.
#include "kvclient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "errcodes.h"
#include "kvbytes.h"
#include "kvprocrun.h"
#include "kvselect.h"
#include "rpcclient.h"
#include "rpcserver.h"
#include "sockstubs.h"

int KvTimeoutOnReads = 0;
int KvRPCNonBlockingIO = 0;
int KvPreventLowCodesFromClient = 0;
int KvnetNoResponse = 0;
std::string ExecFile;
int32_t KvMaxMessageBody = KV_DEFAULT_MAX_MESSAGE_BODY;

namespace {

KelData NoDispatch(int, KelData, int*) { return KV_NULL; }

// Times the daemon program is started while its socket still refuses connections.
constexpr int kDaemonStartAttempts = 3;

// Waits until the descriptor is readable or the deadline has passed: 1 readable, 0
// time up, -1 an error.
int WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    const int r = poll(&p, 1, int(std::clamp<int64_t>(left.count(), 0, INT_MAX)));
    if (r >= 0) return r > 0 ? 1 : 0;
    if (errno != EINTR) return -1;
  }
}

int ReadBytes(int fd, void* buffer, int count) {
  if (KvRPCNonBlockingIO) return KvFdTimedReadBytes(fd, static_cast<char*>(buffer), count, -1, 1);
  return KvReadSomeSocketData(fd, buffer, count);
}

// Reads exactly count bytes: count, 0 at end of file before all came, -1 on an error.
int ReadFully(int fd, void* buffer, int count) {
  int got = 0;
  while (got < count) {
    int n = ReadBytes(fd, static_cast<char*>(buffer) + got, count - got);
    if (n <= 0) return n;
    got += n;
  }
  return got;
}

long WriteBytes(int fd, const char* bytes, int count) {
  if (KvRPCNonBlockingIO) return KvFdSocketWriter(fd, bytes, count);
  return KvWriteAll(fd, bytes, size_t(count));
}

// Encodes and writes a request [head, data]; the data is consumed.
void SendRequest(int fd, KelData head, KelData data, int* errCode, const char** errText, const char** errSource) {
  KelData request = KvMakeArray(2);
  request = KvWriteArray(request, 0, head);
  request = KvWriteArray(request, 1, data);
  char* buffer = nullptr;
  int length = 0;
  try {
    KvErrorCatcher catcher;
    length = KvMemWriteMessage(request, 0, &buffer);
  } catch (const KvException& e) {
    KvFreeData(request);
    KvFreeTempData();
    KvSetClientError(e.code, e.message.c_str(), "KvSendMessageToServer", errCode, errText, errSource);
    return;
  }
  const long written = WriteBytes(fd, buffer, length);
  const int err = errno;
  KvFree(buffer);
  KvFreeData(request);
  KvFreeTempData();
  if (written < length) {
    errno = err;
    KvSetClientError(ErrnoErr(), std::strerror(err), "KvSendMessageToServer", errCode, errText, errSource);
    return;
  }
  if (errCode) *errCode = 0;
}

// Writes a reply, unpacked with its length word. 1 when written whole (or taken by
// the broken-pipe callback), 0 when the peer has gone, -1 on another write error.
int WriteReply(int fd, KelData* reply) {
  char* buffer = nullptr;
  const int length = KvEncodeReply(reply, -1, 0, &buffer);
  int result = 1;
  if (!KvnetNoResponse) {
    const long written = WriteBytes(fd, buffer, length);
    if (written < length) {
      if (errno == EPIPE && KvBrokenPipeCB) {
        KvBrokenPipeCB(fd);
      } else {
        result = errno == EPIPE || errno == ECONNRESET ? 0 : -1;
      }
    }
  }
  KvFree(buffer);
  return result;
}

}  // namespace

KvDispatchFn KvDispatch = NoDispatch;

KelData KvMakeErrorReply(int code, const char* text, const char* source, int sequence) {
  KelData triple = KvMakeArray(0);
  triple = KvAddIntToArray(triple, 0, code);
  triple = KvAddStrToArray(triple, 1, text);
  triple = KvAddStrToArray(triple, 2, source);
  KelData reply = KvMakeArray(0);
  reply = KvAddIntToArray(reply, 0, 1);
  reply = KvAddArrayToArray(reply, 1, triple);
  return sequence >= 0 ? KvAddIntToArray(reply, 2, sequence) : reply;
}

int KvEncodeReply(KelData* reply, int sequence, int packed, char** out) {
  try {
    KvErrorCatcher catcher;
    return KvMemWriteMessage(*reply, packed, out);
  } catch (const KvException& e) {
    KvFreeData(*reply);
    *reply = KvMakeErrorReply(e.code, e.message.c_str(), e.source.c_str(), sequence);
    return KvMemWriteMessage(*reply, packed, out);
  }
}

bool KvMessageBodyAcceptable(int32_t bodyLength, int available, const unsigned char* first) {
  if (bodyLength <= 0 || bodyLength > KvMaxMessageBody) return false;
  if (available < std::min<int32_t>(bodyLength, 4)) return false;
  return KvDataTypeIsSane(bodyLength, std::min(available, 4), first) != 0;
}

KelData KvDfltDispatch(int code, KelData) {
  if (code != -6 && code != -7) return KV_NULL;
  KelData answer = KvMakeArray(0);
  answer = KvAddIntToArray(answer, 0, code);
  return KvAddIntToArray(answer, 1, int(getpid()));
}

void KvSendMessageToServer(int fd, int code, KelData data, int* errCode, const char** errText,
                           const char** errSource) {
  SendRequest(fd, KvMakeIntData(code), data, errCode, errText, errSource);
}

void KvSendNamedMessageToServer(int fd, const char* name, KelData data, int* errCode, const char** errText,
                                const char** errSource) {
  const char* text = name ? name : "";
  SendRequest(fd, KvMakeStrData(int(std::strlen(text)), text), data, errCode, errText, errSource);
}

KelData KvGetResponseFromServer(int fd, int* errCode, const char** errText, const char** errSource) {
  auto readFailed = [&](int n) {
    if (n == 0)
      KvSetClientError(KV_ERR_CONNECTION_CLOSED, "connection closed", "server", errCode, errText, errSource);
    else
      KvSetClientError(ErrnoErr(), std::strerror(errno), "server", errCode, errText, errSource);
    return KV_NULL;
  };
  unsigned char word[4];
  int n = ReadFully(fd, word, 4);
  if (n != 4) return readFailed(n);
  const int32_t length = KvByteReader(word, sizeof word).sbe32();
  unsigned char first[4];
  const int head = std::clamp<int32_t>(length, 0, 4);
  if (head > 0 && (n = ReadFully(fd, first, head)) != head) return readFailed(n);
  if (!KvMessageBodyAcceptable(length, head, first)) {
    KvSetClientError(KV_ERR_MALFORMED, "malformed reply", "server", errCode, errText, errSource);
    return KV_NULL;
  }
  std::vector<unsigned char> body(static_cast<size_t>(length));
  std::memcpy(body.data(), first, size_t(head));
  if (length > head && (n = ReadFully(fd, body.data() + head, length - head)) != length - head)
    return readFailed(n);

  KelData reply = KV_NULL;
  bool tooDeep = false;
  if (KvReadMessageChecked(body.data(), body.size(), &reply, &tooDeep) != 0) {
    KvSetClientError(KV_ERR_MALFORMED, tooDeep ? KV_TOO_DEEP_TEXT : "malformed reply", "server", errCode, errText,
                     errSource);
    return KV_NULL;
  }
  try {
    KvErrorCatcher catcher;
    if (KvIntFromArray(reply, 0) != 0) {
      KelData triple = KvArrayElement(reply, 1);
      KvSetClientError(KvIntFromArray(triple, 0), KvStrPtrFromArray(triple, 1), KvStrPtrFromArray(triple, 2),
                       errCode, errText, errSource);
      KvFreeData(reply);
      return KV_NULL;
    }
    KelData result = KvArrayElement(reply, 1);
    if (result != KV_NULL) KvOverwriteArray(reply, 1, KV_NULL);
    KvFreeData(reply);
    if (errCode) *errCode = 0;
    if (errText) *errText = nullptr;
    if (errSource) *errSource = nullptr;
    return result;
  } catch (const KvException& e) {
    KvFreeData(reply);
    KvSetClientError(KV_ERR_MALFORMED, "malformed reply", "server", errCode, errText, errSource);
    return KV_NULL;
  }
}

int KvSecondsSetting(const char* name, int fallback) {
  const char* setting = std::getenv(name);
  if (!setting || !*setting || std::strspn(setting, "0123456789") != std::strlen(setting)) return fallback;
  // Any number of digits: a value past the bound (or past what strtoll reads) is the
  // bound, so that the wait can always be counted in milliseconds.
  errno = 0;
  const long long seconds = std::strtoll(setting, nullptr, 10);
  if (errno == ERANGE || seconds > KV_MAX_SECONDS_SETTING) return KV_MAX_SECONDS_SETTING;
  return seconds >= 1 ? int(seconds) : fallback;
}

int KvSockTop(int fd) { return KvMessageTop(fd, fd); }

int KvRefuseMalformed(int writeFd) {
  // The peer may already be gone: the answer is best effort and never reaches the
  // broken-pipe callback.
  KelData reply = KvMakeErrorReply(KV_ERR_MALFORMED, "malformed message", "KvMessageTop", -1);
  char* buffer = nullptr;
  const int size = KvMemWriteMessage(reply, 0, &buffer);
  WriteBytes(writeFd, buffer, size);
  KvFree(buffer);
  KvFreeData(reply);
  return KV_STATUS_GONE;
}

int KvMessageTop(int readFd, int writeFd) {
  // With KvTimeoutOnReads set, the whole request must come within that many seconds
  // of the start of the wait for it: a client that stays silent, or stops inside a
  // request, is dropped instead of holding up the service.
  const bool timed = KvTimeoutOnReads > 0 && readFd != -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timed ? KvTimeoutOnReads : 0);
  constexpr int kTimeUp = -2;
  // Reads exactly count bytes: count, 0 at end of file, -1 on an error, kTimeUp.
  auto readRequest = [&](void* buffer, int count) {
    int got = 0;
    while (got < count) {
      if (timed) {
        const int ready = WaitReadable(readFd, deadline);
        if (ready <= 0) return ready == 0 ? kTimeUp : -1;
      }
      const int n = ReadBytes(readFd, static_cast<char*>(buffer) + got, count - got);
      if (n <= 0) return n;
      got += n;
    }
    return got;
  };
  // End of file and time-outs end only this connection.
  auto lost = [&](int n) { return n == 0 || n == kTimeUp ? int(KV_STATUS_GONE) : int(KV_STATUS_FATAL); };

  unsigned char word[4];
  int n = readRequest(word, 4);
  if (n != 4) return lost(n);
  const int32_t length = KvByteReader(word, sizeof word).sbe32();
  // A peer that does not speak this protocol, or announces more than may be
  // allocated, is answered with an error and dropped: reading on would only
  // misframe the rest of its stream.
  if (length <= 0 || length > KvMaxMessageBody) return KvRefuseMalformed(writeFd);
  unsigned char first[4];
  const int head = std::min<int32_t>(length, 4);
  n = readRequest(first, head);
  if (n == kTimeUp) return KV_STATUS_GONE;
  // The first bytes may not have come (end of file): the peer is gone either way.
  if (n != head || !KvMessageBodyAcceptable(length, head, first)) return KvRefuseMalformed(writeFd);
  std::vector<unsigned char> body(static_cast<size_t>(length));
  std::memcpy(body.data(), first, size_t(head));
  if (length > head && (n = readRequest(body.data() + head, length - head)) != length - head) return lost(n);
  return KvServeRequestBody(body.data(), length, writeFd);
}

int KvServeRequestBody(const unsigned char* body, int32_t length, int writeFd) {
  KelData request = KV_NULL;
  bool tooDeep = false;
  if (KvReadMessageChecked(body, size_t(length), &request, &tooDeep) != 0 && !tooDeep)
    return KvRefuseMalformed(writeFd);

  int status = KV_STATUS_CONTINUE;
  KelData reply = KV_NULL;
  try {
    KvErrorCatcher catcher;
    // The request came whole, so the stream stays in step: only it is refused.
    if (tooDeep) KvError(KV_ERR_MALFORMED, KV_TOO_DEEP_TEXT, "KvMessageTop");
    const int code = KvIntFromArray(request, 0);
    KelData data = KvArrayElement(request, 1);
    if (code <= 0 && KvPreventLowCodesFromClient)
      KvError(1, "Client sending invalid cmdCode to KvDispatch", "");
    KelData result = KvDispatch(code, data, &status);
    if (result == KV_NULL && code < 0) result = KvDfltDispatch(code, data);
    reply = KvMakeArray(0);
    reply = KvAddIntToArray(reply, 0, 0);
    reply = KvAddDataToArray(reply, 1, result);
  } catch (const KvException& e) {
    KvFreeData(reply);
    reply = KvMakeErrorReply(e.code, e.message.c_str(), e.source.c_str(), -1);
  }
  const int written = WriteReply(writeFd, &reply);
  KvnetNoResponse = 0;
  KvFreeData(request);
  KvFreeData(reply);
  KvFreeTempData();
  if (written == 0) return KV_STATUS_GONE;
  return written > 0 ? status : int(KV_STATUS_FATAL);
}

// ---- rendezvous -------------------------------------------------------------------

namespace {

struct DaemonSettings {
  bool known = false;
  bool havePipe = false;
  std::string pipe;
  std::string portText;
};

std::string& ThisHostName() {
  static std::string name = [] {
    char buffer[256] = {};
    gethostname(buffer, sizeof buffer - 1);
    return std::string(buffer);
  }();
  return name;
}

int ConnectDaemon(DaemonSettings& settings, const char* host, int* errCode, const char** errText,
                  const char** errSource) {
  if (!settings.known) {
    const char* pipe = std::getenv("KVNETPIPE");
    settings.havePipe = pipe != nullptr;
    if (pipe) settings.pipe = pipe;
    settings.portText = std::to_string(KvServicePort("kvnet"));
    settings.known = true;
  }
  if (host && (!*host || ThisHostName() == host)) host = nullptr;
  std::string path;
  if (settings.havePipe)
    path = settings.pipe;
  else if (!host)
    path = "/tmp/.kvnetipc";
  int port = 0;
  if (path.empty()) {
    port = std::atoi(settings.portText.c_str());
    if (port == -1) {
      KvSetClientError(2, "not a tcp service in /etc/services", settings.portText.c_str(), errCode, errText,
                       errSource);
      return -1;
    }
  }
  for (int attempt = 0;; ++attempt) {
    int code = 0;
    int fd = KvClientConnect(port, path.c_str(), host, &code, errText, errSource);
    if (errCode) *errCode = code;
    if (fd >= 0) return fd;
    const bool absent = code == 10253 || code == 10254 || code == 10313 || code == 10334;
    if (!absent || ExecFile.empty() || host || attempt == kDaemonStartAttempts) return -1;
    const std::string target = path.empty() ? settings.portText : path;
    const char* argv[] = {ExecFile.c_str(), target.c_str(), "-fork", nullptr};
    const int started = KvRunProcess(getuid(), 3, const_cast<char**>(argv), nullptr, 1, 0, nullptr, nullptr);
    if (started != 0) {
      KvSetClientError(started, ErrnoTextFromUnix(started), ExecFile.c_str(), errCode, errText, errSource);
      return -1;
    }
  }
}

// Connects to the daemon, sends one command and reads the reply; the data is consumed.
KelData DaemonCommand(const char* host, int code, KelData data, int* errCode, const char** errText,
                      const char** errSource) {
  int fd = KvNetConnect(host, errCode, errText, errSource);
  if (fd < 0) {
    KvFreeData(data);
    return KV_NULL;
  }
  int err = 0;
  KvSendMessageToServer(fd, code, data, &err, errText, errSource);
  if (errCode) *errCode = err;
  KelData reply = err ? KV_NULL : KvGetResponseFromServer(fd, errCode, errText, errSource);
  KvClientDisConnect(fd);
  return reply;
}

}  // namespace

int KvNetConnect(const char* host, int* errCode, const char** errText, const char** errSource) {
  static DaemonSettings settings;
  return ConnectDaemon(settings, host, errCode, errText, errSource);
}

int xxKvNetConnect(const char* host, int* errCode, const char** errText, const char** errSource) {
  static DaemonSettings settings;
  return ConnectDaemon(settings, host, errCode, errText, errSource);
}

void KvNetSetServerPath(const char* path) { ExecFile = path ? path : ""; }

int KvServicePort(const char* name) {
  if (!name) return -1;
  // Only a name made wholly of digits is a port number; "80abc" is a service name.
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(name, &end, 10);
  if (std::isdigit(static_cast<unsigned char>(*name)) && *end == '\0' && errno == 0 && n > 0 && n <= INT_MAX)
    return int(n);
  servent* entry = getservbyname(name, "tcp");
  return entry ? int(ntohs(uint16_t(entry->s_port))) : -1;
}

KelData KvNetServices(const char* host, const char* text, int* errCode, const char** errText,
                      const char** errSource) {
  const char* t = text ? text : "";
  return DaemonCommand(host, 3, KvMakeStrData(int(std::strlen(t)), t), errCode, errText, errSource);
}

KelData KvNetDropServiceBySocket(int fd, const char* socketPath, int* errCode, const char** errText,
                                 const char** errSource) {
  const char* p = socketPath ? socketPath : "";
  int err = 0;
  KvSendMessageToServer(fd, 2, KvMakeStrData(int(std::strlen(p)), p), &err, errText, errSource);
  if (errCode) *errCode = err;
  return err ? KV_NULL : KvGetResponseFromServer(fd, errCode, errText, errSource);
}

KelData KvNetCall(const char* host, const char* serviceName, KelData data, int, int* errCode,
                  const char** errText, const char** errSource) {
  const bool named = host && *host;
  int fd = KvNetConnect(host, errCode, errText, errSource);
  if (fd < 0) {
    KvFreeData(data);
    return KV_NULL;
  }
  KelData query = KvMakeArray(0);
  query = KvAddStrToArray(query, 0, serviceName ? serviceName : "");
  query = KvAddIntToArray(query, 1, named ? 1 : 0);
  int err = 0;
  KvSendMessageToServer(fd, 1, query, &err, errText, errSource);
  KelData found = err ? KV_NULL : KvGetResponseFromServer(fd, &err, errText, errSource);
  if (err) {
    if (errCode) *errCode = err;
    KvClientDisConnect(fd);
    KvFreeData(data);
    return KV_NULL;
  }
  if (found != KV_NULL) {
    std::string path;
    try {
      KvErrorCatcher catcher;
      path = KvStrPtrFromArray(found, 0);
    } catch (const KvException&) {
      path.clear();
    }
    KvFreeData(found);
    KvClientDisConnect(fd);
    if (path.empty()) {
      KvSetClientError(KV_ERR_MALFORMED, "daemon answered with no socket path", serviceName, errCode, errText,
                       errSource);
      KvFreeData(data);
      return KV_NULL;
    }
    fd = KvClientConnect(0, path.c_str(), host, errCode, errText, errSource);
    if (fd < 0) {
      KvFreeData(data);
      return KV_NULL;
    }
  }
  KelData result = KvNetKelChannelCall(fd, serviceName, data, errCode, errText, errSource);
  KvClientDisConnect(fd);
  return result;
}

KelData KvNetProc(const char* host, KelData data, int* errCode, const char** errText, const char** errSource) {
  return DaemonCommand(host, 7, KvCopyData(data), errCode, errText, errSource);
}

int KvNetProcSlave(const char* host, KelData data, int* errCode, const char** errText, const char** errSource) {
  int fd = KvNetConnect(host, errCode, errText, errSource);
  if (fd < 0) return -1;
  int err = 0;
  KvSendMessageToServer(fd, 8, KvCopyData(data), &err, errText, errSource);
  if (!err) KvFreeData(KvGetResponseFromServer(fd, &err, errText, errSource));
  if (errCode) *errCode = err;
  if (err) {
    KvClientDisConnect(fd);
    return -1;
  }
  return fd;
}

int GetJavaNetPort(const char* host) {
  int err = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  int fd = KvNetConnect(host, &err, &text, &source);
  if (fd < 0) return -1;
  KvIOMakeChannelBlocking(fd);
  KelData query = KvMakeArray(0);
  query = KvAddStrToArray(query, 0, "vsgtwyport@");
  query = KvAddIntToArray(query, 1, 0);
  KvSendMessageToServer(fd, 1, query, &err, &text, &source);
  KelData reply = err ? KV_NULL : KvGetResponseFromServer(fd, &err, &text, &source);
  KvClientDisConnect(fd);
  int port = -1;
  if (!err && reply != KV_NULL) {
    try {
      KvErrorCatcher catcher;
      port = KvIsArray(reply) ? KvIntFromArray(reply, 0) : KvIntFromDataPtr(reply);
    } catch (const KvException&) {
      port = -1;
    }
  }
  // A number no TCP port has is no port: taken as it stands it would reach another.
  if (port < 1 || port > 65535) port = -1;
  KvFreeData(reply);
  return port;
}

int JavaNetConnect(const char* host, int* errCode, const char** errText, const char** errSource) {
  int port = GetJavaNetPort(host);
  if (port <= 0) {
    port = KvServicePort("vsgtwy");
    if (port < 0) {
      KvSetClientError(2, "not a tcp service in /etc/services", "vsgtwy", errCode, errText, errSource);
      return -1;
    }
  }
  return KvClientConnect(port, "", host, errCode, errText, errSource);
}

// ---- small helpers --------------------------------------------------------------

int KvSelectWithTimeout(int fd, int seconds) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, seconds < 0 ? -1 : seconds * 1000);
}

int KvReadSomeSocketData(int fd, void* buffer, int count) {
  for (;;) {
    ssize_t n = read(fd, buffer, size_t(count));
    if (n >= 0) return int(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking descriptor: wait until it has bytes instead of spinning.
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, -1);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == ECONNRESET || errno == ECONNABORTED) return 0;
    return -1;
  }
}

int KvDataIsSane(int fd, int32_t bodyLength, unsigned char first[4], int* count) {
  if (bodyLength <= 0 || bodyLength > KvMaxMessageBody) return 0;
  const int head = std::min<int32_t>(bodyLength, 4);
  if (ReadFully(fd, first, head) != head) return 0;
  if (!KvMessageBodyAcceptable(bodyLength, head, first)) return 0;
  if (count) *count = head;
  return 1;
}

const char* ErrnoTextFromUnix(int number) {
  static char beyond[300];
  if (const char* text = number >= 0 ? strerrordesc_np(number) : nullptr) return text;
  std::snprintf(beyond, sizeof beyond, "err %d", number);
  return beyond;
}

long KvWriteAll(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  size_t done = 0;
  bool socketFd = true;
  while (done < count) {
    ssize_t n = socketFd ? send(fd, p + done, count - done, MSG_NOSIGNAL) : write(fd, p + done, count - done);
    if (n < 0 && errno == ENOTSOCK && socketFd) {
      socketFd = false;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd w{fd, POLLOUT, 0};
      poll(&w, 1, -1);
      continue;
    }
    if (n <= 0) break;
    done += size_t(n);
  }
  return long(done);
}

void BadExit(int status) { std::exit(status); }
