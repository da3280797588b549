// The user's name and macro-object method calls for the CORBA module.
#include "kvorbhost.h"

#include "kvcorbahost.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::vector<KelMethodCall> KelMethodCalls;
KelData KelMethodCallResult = 0;

KelData KvfUserName() {
  const char* name = std::getenv("LOGNAME");
  // An empty LOGNAME counts as unset; the password entry of the real user id is then asked, and
  // null results when that has no name either.
  if (!name || !*name) {
    const passwd* pw = getpwuid(getuid());
    name = pw ? pw->pw_name : nullptr;
  }
  return name && *name ? KvMakeStrData(-1, name) : 0;
}

KelData kelCallMethodOnObject(int dex, int uid, const char* operation, KelData) {
  KelMethodCalls.push_back({dex, uid, operation ? operation : ""});
  if (!KelMethodCallResult) return 0;
  // The stored answer is copied, so a caller freeing its result leaves KelMethodCallResult usable
  // for the next call.
  return KvIsObject(KelMethodCallResult) ? KvCopyMacroObject(KelMethodCallResult) : KvCopyData(KelMethodCallResult);
}
