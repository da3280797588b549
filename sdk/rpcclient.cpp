// Client connections: a stream socket to a Unix-domain path or to a TCP port on a
// host, closing it again, and reaching a KEL service by name through the daemon.
// Errors go to the caller's out-parameters; nothing here ends the process.
#include "rpcclient.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "errcodes.h"
#include "kvclient.h"
#include "rpcserver.h"
#include "sockstubs.h"

namespace {

// The texts of the last error; replaced by the next one.
std::string lastErrorText;
std::string lastErrorSource;

// Handles above this number are the non-blocking layer's, not descriptors.
constexpr int kSocketHandleBase = 100000;
// Host names are cut to this many characters before they are looked up.
constexpr size_t kMaxHostName = 100;

void SystemError(const char* source, int* errCode, const char** errText, const char** errSource) {
  const int err = errno;
  const int code = ErrnoErr();
  KvSetClientError(code, std::strerror(err), source, errCode, errText, errSource);
}

}  // namespace

void KvSetClientError(int code, const char* text, const char* source, int* errCode, const char** errText,
                      const char** errSource) {
  std::string t = text ? text : "";
  std::string s = source ? source : "";
  lastErrorText.swap(t);
  lastErrorSource.swap(s);
  if (errCode) *errCode = code;
  if (errText) *errText = lastErrorText.c_str();
  if (errSource) *errSource = lastErrorSource.c_str();
}

void NoteWinIPCUse() {}
void NoteWinIPCDone() {}

void ShutDownSocket(int fd) {
  shutdown(fd, SHUT_RDWR);
  close(fd);
}

int KvClientConnect(int port, const char* socketPath, const char* host, int* errCode, const char** errText,
                    const char** errSource) {
  if (errText) *errText = "";
  if (errSource) *errSource = "";
  const bool unixSocket = socketPath && *socketPath;
  if (!unixSocket) NoteWinIPCUse();
  const int fd = socket(unixSocket ? AF_UNIX : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SystemError("socket", errCode, errText, errSource);
    if (!unixSocket) NoteWinIPCDone();
    return -1;
  }
  auto fail = [&](const char* source) {
    SystemError(source, errCode, errText, errSource);
    close(fd);
    if (!unixSocket) NoteWinIPCDone();
    return -1;
  };

  if (unixSocket) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (std::strlen(socketPath) >= sizeof addr.sun_path) {
      errno = ENAMETOOLONG;
      return fail("connect");
    }
    std::strcpy(addr.sun_path, socketPath);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail("connect");
    // Whoever bound the path first answers on it: only a peer of this user's is
    // trusted with the messages meant for the service.
    if (!KvPeerIsOwner(fd)) {
      errno = EPERM;
      return fail("peer");
    }
  } else {
    std::string name;
    const bool given = host && *host;
    if (given) {
      name.assign(host, strnlen(host, kMaxHostName));
    } else {
      char self[256] = {};
      gethostname(self, sizeof self - 1);
      name = self;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
      KvSetClientError(-1, given ? name.c_str() : "current host", "gethostbyname", errCode, errText, errSource);
      close(fd);
      NoteWinIPCDone();
      return -1;
    }
    sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    // Cut to 16 bits, a number past the ports would connect to some other port.
    if (port < 1 || port > 65535) {
      errno = EINVAL;
      return fail("connect");
    }
    addr.sin_port = htons(uint16_t(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail("connect");
  }

  if (KvRPCNonBlockingIO && !KvSockMakeChannelNonBlocking(fd)) return fail("nonblocking");
  if (errCode) *errCode = 0;
  return fd;
}

void KvClientDisConnect(int fd) {
  if (KvRPCNonBlockingIO) {
    if (fd > kSocketHandleBase) {
      KvSocketClose(fd);
      return;
    }
    if (int handle = KvSockUidFromFd(fd)) {
      KvSocketClose(handle);
      return;
    }
  }
  ShutDownSocket(fd);
}

int KvNetKelServiceConnect(const char* host, const char* serviceName, int* errCode, const char** errText,
                           const char** errSource) {
  if (!host) host = "";
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  const int daemon = KvNetConnect(host, &code, &text, &source);
  if (daemon < 0) {
    KvSetClientError(code, text, source, errCode, errText, errSource);
    return -1;
  }
  KelData request = KvMakeArray(0);
  request = KvAddStrToArray(request, 0, serviceName ? serviceName : "");
  request = KvAddIntToArray(request, 1, *host ? 1 : 0);
  KvSendMessageToServer(daemon, 1, request, &code, &text, &source);
  KelData reply = code ? KV_NULL : KvGetResponseFromServer(daemon, &code, &text, &source);
  if (code) {
    KvSetClientError(code, text, source, errCode, errText, errSource);
    KvClientDisConnect(daemon);
    return -1;
  }
  if (reply == KV_NULL) {
    if (errCode) *errCode = 0;
    return daemon;
  }
  KvClientDisConnect(daemon);
  if (KvIsNumber(reply) && KvFloatFromDataPtr(reply) == 0) {
    KvFreeData(reply);
    KvSetClientError(1, "No such KEL service", serviceName, errCode, errText, errSource);
    return -1;
  }
  if (!KvIsString(reply)) {
    KvFreeData(reply);
    KvSetClientError(KV_ERR_MALFORMED, "daemon answered with no socket path", serviceName, errCode, errText,
                     errSource);
    return -1;
  }
  // Socket paths of services are at most 1023 characters.
  std::string path(KvStrPtrFromDataPtr(reply));
  if (path.size() > 1023) path.resize(1023);
  KvFreeData(reply);
  return KvClientConnect(0, path.c_str(), host, errCode, errText, errSource);
}

KelData KvNetKelChannelCall(int fd, const char* name, KelData data, int* errCode, const char** errText,
                            const char** errSource) {
  int code = 0;
  KvSendNamedMessageToServer(fd, name, data, &code, errText, errSource);
  if (errCode) *errCode = code;
  if (code) return KV_NULL;
  return KvGetResponseFromServer(fd, errCode, errText, errSource);
}
