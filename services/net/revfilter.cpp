// revfilter: the service that rewrites a spreadsheet dump into another revision.
// It is installed in the suite's filters directory under the names of the revisions
// it serves ("ss400311" writes revision 311) and started by the revision machinery
// as a KEL service: command 0 names the program, command 1 carries [input, output,
// temporary directory, suite directory, separator, host socket].
#include <cstdio>
#include <string>

#include "kvclient.h"
#include "kvstart.h"
#include "kvsvcmain.h"
#include "ssrevdump.h"

namespace {

RevFilterState state;
int failedCode = 0;
std::string failedText, failedSource;

// Runs the request with KvError turned into an exception, so that the files of the
// request are closed and a partial output removed before the error reply.
bool RunRequest(KelData data) {
  KvErrorCatcher catcher;
  try {
    ExecuteFilter(state, data);
    return true;
  } catch (const KvException& e) {
    AbandonOutput(state);
    failedCode = e.code;
    failedText = e.message;
    failedSource = e.source;
    return false;
  }
}

KelData Dispatch(int code, KelData data, int* status) {
  (void)status;
  if (code < 0) return KvDfltDispatch(code, data);
  std::fprintf(stderr, "funcID %d\n", code);
  if (code == 0) state.progName = KvStrFromArray(data, 0);
  else if (code == 1 && !RunRequest(data)) KvError(failedCode, failedText.c_str(), failedSource.c_str());
  return KV_NULL;
}

}  // namespace

int main(int argc, char** argv) {
  KvProgramStart();
  KvDispatch = Dispatch;
  kelmain(argc, argv);
}
