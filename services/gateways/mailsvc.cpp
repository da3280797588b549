// mailsvc: the mail service program. The host asks it for its functions (code -4)
// and calls them by number with their argument array (code -5); a failed function
// is answered with its error.
#include <cstring>

#include "kvclient.h"
#include "kvstart.h"
#include "kvsvcmain.h"
#include "mailfuncs.h"

namespace {

char errorText[2048];

KelData Dispatch(int code, KelData data, int*) {
  int failed = 0;
  try {
    return MailDispatch(code, data);
  } catch (const MailError& e) {
    failed = e.code;
    std::strncpy(errorText, e.text.c_str(), sizeof errorText - 1);
  }
  // Raised once nothing of the failed function is left to unwind.
  KvError(failed, errorText, "");
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvDispatch = Dispatch;
  kelmain(argc, argv);
}
