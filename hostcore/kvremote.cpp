// The remote display client's connection: made through the gateway's port, watched
// by the task's waits, and the route of each request into the task.
#include "kvremote.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kvbuiltins.h"
#include "kvbytes.h"
#include "kvclient.h"
#include "kvgrsvc.h"
#include "kvhostmain.h"
#include "kvmsgq.h"
#include "kvmodules.h"
#include "kvregistry.h"
#include "kvsched.h"
#include "kvsockchan.h"
#include "kvtasks.h"
#include "rpcclient.h"

namespace {

constexpr int32_t kMesKelTalk = 163, kMesKelAsync = 203;
constexpr int32_t kFlushRequest = 3002;
constexpr int kFetchPage = 2510, kLineOfLocation = 2511;
constexpr int kFirstSheetCommand = 3000, kLastSheetCommand = 3022, kFirstDedirRequest = 2499, kLastDedirRequest = 2520;
// A request carries a key, a range text or a few numbers: a longer one is no
// request of a client and is refused before anything is allocated.
constexpr int32_t kMaxRequestBody = 1 << 20;
// A client that began a message finishes it within this time, and takes what the
// host writes within it, or is cut off.
constexpr int kReadSeconds = 10, kWriteSeconds = 10;

struct Link {
  int fd = -1;
  int channel = -1;
  int task = -1;
  int32_t appKind = 0;
  bool cutOff = false;
} gLink;

void closeLink() {
  if (gLink.channel >= 0) KvSocketClose(gLink.channel);
  gLink.channel = -1;
  gLink.fd = -1;
  gLink.cutOff = false;
}

// Writes all the bytes; false when the connection failed or the client did not take
// them all within kWriteSeconds (a client that stopped reading, or reads a little at a
// time, would hold the task for ever).
bool sendAll(int fd, const std::string& bytes) {
  return KvWriteBytesWithin(fd, bytes.data(), int(bytes.size()), kWriteSeconds * 1000) == int(bytes.size());
}

bool writeMessage(KelData message) {
  if (gLink.fd < 0 || gLink.cutOff) return false;
  const std::string bytes = KvMessageBytes(message);
  if (bytes.empty()) return false;
  if (sendAll(gLink.fd, bytes)) return true;
  // The client is cut off: the task's next wait sees the connection end, and the task
  // ends there, as when the client hangs up.
  shutdown(gLink.fd, SHUT_RDWR);
  gLink.cutOff = true;
  return false;
}

// The SDK's reply to a request that has a result.
void reply(bool ok, KelData result, const KelCallError& error) {
  KelData r = KvAddIntToArray(KvMakeArray(0), 0, ok ? 0 : 1);
  if (ok) {
    // The result stays the caller's: the reply's array takes it only to be written.
    r = KvAddDataToArray(r, 1, result);
    writeMessage(r);
    KvOverwriteArray(r, 1, KV_NULL);
  } else {
    KelData e = KvAddIntToArray(KvMakeArray(0), 0, error.code);
    e = KvAddStrToArray(e, 1, error.text.c_str());
    e = KvAddStrToArray(e, 2, error.path.c_str());
    r = KvAddDataToArray(r, 1, e);
    writeMessage(r);
  }
  KvFreeData(r);
}

// A request that has a result runs at once through the module's macro entry, whose
// call array is the head (taken over) followed by the request's arguments (the data's
// elements, at most four, or the data itself), and is answered.
void answerThroughEntry(const char* entryName, KelData call, KelData data) {
  const int first = KvArraySize(call);
  const bool list = KvIsArray(data);
  const int n = list ? std::min(KvArraySize(data), 4) : (data ? 1 : 0);
  for (int i = 0; i < n; ++i) call = KvAddDataToArray(call, first + i, KvCopyData(list ? KvArrayElement(data, i) : data));
  KelData result = KV_NULL;
  KelCallError error;
  bool ok = false;
  if (const KelBuiltin* entry = KelFindBuiltin(entryName)) {
    ok = KelCallBuiltin(*entry, call, &result, &error);
  } else if (const KelPackageMacro* macro = KelFindPackageMacro(entryName)) {
    // A module's package function (Dedir's call of its task): its error comes back
    // whole, text and detail, as a built-in's does.
    ok = KelCallPackageMacro(*macro, call, &result, &error);
  } else {
    // A macro package's function: a failure hands its text back as the result.
    uintptr_t r = 0;
    error.code = KelCallByNameKelArgArray(entryName, &r, call);
    ok = error.code == 0;
    result = KelData(r);
    if (!ok) {
      const char* why = KvIsArray(result) && KvArraySize(result) > 0 ? KvStrPtrFromArray(result, 0) : nullptr;
      error.text = why ? why : "";
      error.path = entryName;
    }
  }
  reply(ok, result, error);
  KvFreeData(result);
  KvFreeData(call);
}

// A spreadsheet command: [context (null: the task's own), task uid, code, arguments].
void sheetCommand(int code, KelData data) {
  const KvTask* t = TaskInfo(gLink.task);
  KelData call = KvAddDataToArray(KvMakeArray(0), 0, KV_NULL);
  call = KvAddIntToArray(call, 1, t ? t->uid : 0);
  answerThroughEntry("KelbSSCall", KvAddIntToArray(call, 2, code), data);
  // What the command changed goes out with the task's next flush; the flush request
  // (a macro message of its own) has the task's loop make it now.
  const int32_t flush = kFlushRequest;
  KvSendMes(gLink.task, kMesKelTalk, &flush, sizeof flush);
}

// Dedir's two built-ins the client calls for a value (a page, a line's place),
// through the module's call of its task: [task uid, code, arguments].
bool dedirBuiltin(int code, KelData data) {
  if (code != kFetchPage && code != kLineOfLocation) return false;
  const KvTask* t = TaskInfo(gLink.task);
  KelData call = KvAddIntToArray(KvMakeArray(0), 0, t ? t->uid : 0);
  answerThroughEntry("WP_CALL$", KvAddIntToArray(call, 1, code), data);
  return true;
}

// A client sends only its own requests: the spreadsheet's commands (any other code
// is answered as refused) and Dedir's requests (any other is dropped: the task's
// other macro messages, such as ending the task, are not the client's to send); the
// graphics module admits no code but its built-ins itself.
void route(int code, KelData data) {
  if (gLink.appKind == KV_APP_SS) {
    if (code >= kFirstSheetCommand && code <= kLastSheetCommand) return sheetCommand(code, data);
    KelCallError refused;
    refused.code = 4135;
    refused.text = "Invalid command code";
    refused.path = std::to_string(code);
    return reply(false, KV_NULL, refused);
  }
  if (gLink.appKind == KV_APP_WP && (code < kFirstDedirRequest || code > kLastDedirRequest || dedirBuiltin(code, data)))
    return;
  const std::string message = KvAsyncKelMessage(code, data);
  if (message.size() <= KV_MES_MAX) KvSendMes(gLink.task, kMesKelAsync, message.data(), message.size());
}

void clientGone() {
  closeLink();
  // The task has nobody to show it to: it ends as a window that was killed does.
  if (KvInTaskContext()) THIMexit(0);
  std::exit(0);
}

void onReadable(int channel) {
  unsigned char head[4];
  const int got = KvTimedReadBytes(channel, reinterpret_cast<char*>(head), 4, kReadSeconds, 0);
  if (got != 4) return clientGone();
  const int32_t length = KvByteReader(head, sizeof head).sbe32();
  if (length <= 0 || length > kMaxRequestBody) return clientGone();
  std::string body(size_t(length), '\0');
  if (KvTimedReadBytes(channel, body.data(), length, kReadSeconds, 0) != length) return clientGone();
  KelData request = KV_NULL;
  // A value that does not decode, or is no [code, data], is dropped: the stream stays
  // framed by its length words.
  if (KvReadMessageChecked(body.data(), body.size(), &request, nullptr) == 0 && KvIsArray(request) &&
      KvArraySize(request) == 2 && KvIsInt(KvArrayElement(request, 0))) {
    route(KvIntFromArray(request, 0), KvArrayElement(request, 1));
  }
  KvFreeData(request);
  if (gLink.channel == channel) KvSockReadUp(channel);
}

bool loopbackPeer(int fd) {
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return false;
  if (peer.ss_family != AF_INET) return false;
  const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
  return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
}

}  // namespace

int KvRemoteConnect(int task, int32_t appKind, std::string* error) {
  closeLink();
  int code = 0;
  const char* text = nullptr;
  const char* source = nullptr;
  // The gateway of this machine, on loopback: the host serves no client elsewhere.
  const int fd = JavaNetConnect("localhost", &code, &text, &source);
  if (fd < 0) {
    *error = std::string("the remote display gateway cannot be reached: ") + (text ? text : "") + " (" +
             (source ? source : "") + ")";
    return -1;
  }
  if (!loopbackPeer(fd)) {
    KvClientDisConnect(fd);
    *error = "the remote display gateway is not on this machine";
    return -1;
  }
  gLink.fd = fd;
  gLink.task = task;
  gLink.appKind = appKind;
  gLink.channel = KvNoteSocket(fd, onReadable, nullptr, 1);
  KvSockReadUp(gLink.channel);
  return 0;
}

bool KvRemoteConnected() { return gLink.fd >= 0; }

bool KvRemoteSend(int32_t window, int code, KelData value) {
  if (gLink.fd < 0) return false;
  KelData message = KvAddIntToArray(KvMakeArray(0), 0, window);
  message = KvAddIntToArray(message, 1, code);
  // The value stays the caller's: the message's array takes it only to be written.
  message = KvAddDataToArray(message, 2, value);
  const bool ok = writeMessage(message);
  KvOverwriteArray(message, 2, KV_NULL);
  KvFreeData(message);
  return ok;
}
