// A small service program on kelmain for the tests: it echoes what it is sent, fails
// on request, reports its process id and stops when asked. Its start-up answers come
// from the environment: KVECHO_SOCKET (socket path), KVECHO_NAME (service name) and
// KVECHO_MULTI=1 (serve all clients at once).
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "kvclient.h"
#include "kvselect.h"
#include "kvsvcmain.h"

namespace {

enum : int { kEcho = 1, kFail = 2, kStop = 3, kPid = 4 };

KelData Answer(int code, KelData data, int* status) {
  switch (code) {
    case KV_MAIN_SOCKET_PATH:
      if (const char* path = std::getenv("KVECHO_SOCKET")) return KvMakeStrData(int(std::strlen(path)), path);
      return KV_NULL;
    case KV_MAIN_SERVICE_NAME: {
      const char* name = std::getenv("KVECHO_NAME");
      KelData answer = KvAddStrToArray(KvMakeArray(0), 0, name ? name : "");
      return KvAddIntToArray(answer, 1, 0);
    }
    case kEcho:
      return KvCopyData(data);
    case kFail:
      KvError(77, "asked to fail", "kvechosvc");
    case kStop:
      if (status) *status = KV_STATUS_STOP;
      if (KvMultiClient) KvIOWrapUp();
      return KvMakeIntData(1);
    case kPid:
      return KvMakeIntData(int(getpid()));
    default:
      return KV_NULL;
  }
}

KelData Dispatch(int code, KelData data, int* status) { return Answer(code, data, status); }
KelData DispatchMsg(KvIOChannel*, int code, KelData data) { return Answer(code, data, nullptr); }

}  // namespace

int main(int argc, char** argv) {
  const char* multi = std::getenv("KVECHO_MULTI");
  KvMultiClient = multi && std::strcmp(multi, "1") == 0;
  KvDispatch = Dispatch;
  KvDispatchMsg = DispatchMsg;
  kelmain(argc, argv);
}
