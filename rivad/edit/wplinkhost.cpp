// The host's side of insets and links, installed when the module is loaded: the
// host's path merge, file recognition and program start, its deciphering of data
// read from files, its links records of
// other documents, the macros fields name through the host's registry, and this
// module as the reader the host asks for Dedir files' links. Only what runs with a
// host links this file, so the converters that link the editing code need none.
#include "kvfileinfo.h"
#include "kvlinks.h"
#include "kvregistry.h"
#include "wpevaluators.h"
#include "wpinset.h"
#include "wplink.h"
#include "wpobject.h"

namespace {

// A macro by name through the host's registry: the arguments as one array.
int callHost(WPX*, const char* name, const KelData* args, int count, KelData* result) {
  KelData array = KvMakeArray(0);
  for (int i = 0; i < count; ++i) array = KvAddDataToArray(array, i, KvCopyData(args[i]));
  uintptr_t answer = 0;
  const int status = KelCallByNameKelArgArray(name, &answer, array);
  KvFreeData(array);
  *result = KelData(answer);
  return status;
}

}  // namespace

void WpServeDocLinks() {
  WpLinkHost.mergePaths = KvMergePaths;
  WpLinkHost.recognizeFile = RecognizeFile;
  WpLinkHost.runProgram = ACpproc;
  WpLinkHost.getDocLinksInfo = KvGetDocLinksInfo;
  WpLinkHost.changeDocLinksInfo = KvChangeDocLinksInfo;
  WpLinkHost.localizeDocLinks = KvLocalizeDocLinks;
  WpLinkHost.docHasLinks = KvDocHasLinks;
  WpDecryptBufferHook = KvDecryptBuffer;
  if (!WpFieldMacroHook) WpFieldMacroHook = callHost;
  KvSetDocLinksService(WpDocLinksService());
}

namespace {
const bool gServed = (WpServeDocLinks(), true);
}  // namespace
