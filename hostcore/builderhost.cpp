// The builder-service stand-in: two listeners served by the SDK's channel layer,
// a read callback that frames whole messages, and the answers to the daemon lookup
// and to the builder requests.
#include "builderhost.h"

#include <cstring>
#include <string>
#include <unistd.h>

#include "builderobj.h"
#include "kvbytes.h"
#include "kvclient.h"
#include "kvselect.h"
#include "rpcserver.h"

namespace {

constexpr int builderErrorCode = 77;

// The channel callbacks get no host argument, so they find the host here. BldrHostServe sets it
// before it registers the listeners; Log and Lookup dereference it without a test.
BldrHost* serving = nullptr;
uintptr_t connections = 0;

// The reply array takes over result, so a caller neither frees nor reuses it afterwards.
KelData Reply(int status, KelData result) {
  KelData reply = KvMakeArray(2);
  KvArrayDataAddr(reply)[0] = KvMakeIntData(status);
  KvArrayDataAddr(reply)[1] = result;
  return reply;
}

void Log(const std::string& line) {
  if (serving->logFd < 0) return;
  const std::string text = line + "\n";
  if (write(serving->logFd, text.data(), text.size()) < 0) return;
}

// Daemon command 1: where the named service listens.
KelData Lookup(uintptr_t connection, KelData data) {
  const std::string wanted = KvStrPtrFromArray(data, 0);
  Log(std::to_string(connection) + " lookup " + wanted);
  // An unknown name still gets status 0: the lookup itself worked, and the integer 0 in place of a
  // path is the negative answer.
  if (wanted != BldrUserServiceName()) return Reply(0, KvMakeIntData(0));
  return Reply(0, KvMakeStrData(-1, serving->servicePath.c_str()));
}

KelData BuilderRequest(uintptr_t connection, KelData data) {
  const std::string method = KvStrPtrFromArray(data, 0);
  const std::string type = KvStrPtrFromArray(data, 1);
  Log(std::to_string(connection) + " " + method + " " + type);
  // With start position 0, rfind matches only a prefix: "failNow" counts, "unfail" does not.
  if (method.rfind("fail", 0) == 0) {
    KelData triple = KvMakeArray(3);
    KvArrayDataAddr(triple)[0] = KvMakeIntData(builderErrorCode);
    KvArrayDataAddr(triple)[1] = KvMakeStrData(-1, "method failed");
    KvArrayDataAddr(triple)[2] = KvMakeStrData(-1, type.c_str());
    return Reply(1, triple);
  }
  KelData echo = KvMakeArray(4);
  KvArrayDataAddr(echo)[0] = KvMakeIntData(int(connection));
  KvArrayDataAddr(echo)[1] = KvMakeStrData(-1, method.c_str());
  KvArrayDataAddr(echo)[2] = KvMakeStrData(-1, type.c_str());
  // The element belongs to the request, which ReadRequest frees, so the echo needs its own copy.
  KvArrayDataAddr(echo)[3] = KvCopyData(KvArrayElement(data, 2));
  return Reply(0, echo);
}

KelData Answer(KvIOChannel* channel, KelData request) {
  const KelData head = KvArrayElement(request, 0);
  const KelData data = KvArrayElement(request, 1);
  if (KvIsString(head) && std::strcmp(KvStrPtrFromDataPtr(head), BldrCorbaSrvcMacro) == 0)
    return BuilderRequest(KvIOGetClientInfo(channel), data);
  if (KvIsNumber(head) && KvIntFromDataPtr(head) == 1) return Lookup(KvIOGetClientInfo(channel), data);
  return Reply(1, KvMakeArray(0));
}

// Takes one whole message at a time; a frame that could not be a message of ours
// closes the connection.
int ReadRequest(KvIOChannel* channel, const char* bytes, int count) {
  // Returning 0 consumes nothing; the bytes are looked at again when more have come.
  if (count < 4) return 0;
  KvByteReader reader(bytes, size_t(count));
  const int32_t length = reader.sbe32();
  const int have = count - 4;
  const auto* body = reinterpret_cast<const unsigned char*>(bytes) + 4;
  // The frame is judged on its first four body bytes, or on the whole body if that is shorter.
  // Length 100 with 2 bytes waits; length 2 with 2 bytes goes on.
  if (length > 0 && have < 4 && have < length) return 0;
  // This check runs before the body is complete, so a bad frame is refused without waiting for the
  // rest of its announced length.
  if (!KvMessageBodyAcceptable(length, have, body)) {
    KvIOCloseChannel(channel);
    return count;
  }
  if (have < length) return 0;
  KelData request = KV_NULL;
  if (KvReadMessageChecked(body, size_t(length), &request, nullptr) != 0) {
    KvIOCloseChannel(channel);
    return count;
  }
  // A request that makes Answer throw costs only its own connection; the request is still freed
  // below.
  try {
    KvErrorCatcher catcher;
    KvIOSendKelMsg(channel, Answer(channel, request));
  } catch (const KvException&) {
    KvIOCloseChannel(channel);
  }
  KvFreeData(request);
  // Only this message is consumed: length 20 takes 24 bytes and leaves a following message in
  // place.
  return length + 4;
}

void Accept(KvIOChannel* listener, const sockaddr*) {
  // A failed accept uses up no connection number.
  if (KvIOChannel* c = KvIOAcceptClient(listener, ReadRequest, nullptr, nullptr)) KvIOSetClientInfo(c, ++connections);
}

}  // namespace

void BldrHostOpen(BldrHost& host, const char* lookupPath, const char* servicePath, int logFd) {
  host.lookupFd = KvOpenServer(lookupPath, 0);
  host.serviceFd = KvOpenServer(servicePath, 0);
  host.servicePath = servicePath;
  host.logFd = logFd;
}

void BldrHostServe(BldrHost& host) {
  serving = &host;
  KvIORegisterService(host.lookupFd, Accept);
  KvIORegisterService(host.serviceFd, Accept);
  for (;;) KvIOSelect(nullptr);
}
