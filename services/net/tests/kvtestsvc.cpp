// kvtestsvc: a small KEL service for the daemon tests. With KVTESTSVC_NAME set and
// no socket argument it registers under that name through the daemon. Commands:
// 1 echoes its data, 2 gives [process id, parent id], 3 the argument array it was
// started with, 4 the value of the environment variable named by the data, 5 ends
// the service.
#include <cstdlib>
#include <unistd.h>

#include "kvclient.h"
#include "kvsvcmain.h"

namespace {

KelData startArgs = KV_NULL;

KelData Dispatch(int code, KelData data, int* status) {
  switch (code) {
    case KV_MAIN_STARTING:
      startArgs = KvCopyData(data);
      return KV_NULL;
    case KV_MAIN_SERVICE_NAME: {
      const char* name = std::getenv("KVTESTSVC_NAME");
      if (!name || !*name) return KV_NULL;
      return KvAddIntToArray(KvAddStrToArray(KvMakeArray(2), 0, name), 1, 0);
    }
    case 1:
      return KvCopyData(data);
    case 2:
      return KvAddIntToArray(KvAddIntToArray(KvMakeArray(2), 0, getpid()), 1, getppid());
    case 3:
      return KvCopyData(startArgs);
    case 4: {
      const char* value = std::getenv(KvStrFromDataPtr(data));
      return value ? KvMakeStrData(-1, value) : KV_NULL;
    }
    case 5:
      *status = KV_STATUS_STOP;
      return KV_NULL;
    default:
      return code < 0 ? KvDfltDispatch(code, data) : KV_NULL;
  }
}

}  // namespace

int main(int argc, char** argv) {
  KvDispatch = Dispatch;
  kelmain(argc, argv);
}
