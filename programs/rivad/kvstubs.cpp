// The stand-alone layer of the Dedir conversion programs.
#include "kvstubs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "errcodes.h"
#include "kvsafefile.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpmarks.h"
#include "wpput.h"
#include "wpundo.h"
#include "xlt.h"

namespace {
int rev2Stop(WPX*, WpReadInfo*, const char*, std::string*) { KvStubCalled("WpConvertRev2File"); }
}  // namespace

void KvInstallStandaloneStubs() {
  WpRev2Converter = rev2Stop;
  // The programs' profile: the "key: value" file that KV_STANDALONE_PROFILE names.
  if (const char* path = std::getenv(kStandaloneProfileVariable); path && *path) standaloneReadProfile(path);
  UPbyNameFromStandaloneProfile(true);
}

WPX* KvStandaloneInstance() {
  WPX* wp = WpAllocGlobalStuct(0, 0);
  EdInitPooledAttrs(wp);
  return wp;
}

void KvFreeStandaloneInstance(WPX* wp) {
  WpFreeGlobalStruct(wp);
}

const char* KvSystemReason(int status) {
  const int reason = KvErrnoOfErr(status);
  return reason > 0 ? std::strerror(reason) : nullptr;
}

int KvExitStatus(int status) { return status >= 1 && status <= 255 ? status : status ? 1 : 0; }

void KvReadInputDocument(const char* program, const char* path, WPX* wp, WpReadInfo* info) {
  errno = 0;
  const int status = WpReadDocFile(path, wp, info);
  // A fault the read mended is said and the program goes on.
  if (!status && !info->errorText.empty())
    std::fprintf(stderr, "%s: %s: %s\n", program, path, info->errorText.c_str());
  // The reader takes any file that is not a document as text; one with bytes no
  // text holds (a picture, a program) is no input to convert.
  if (!status && info->file.docFormat == 2 && !info->file.notTextFile.empty()) {
    std::fprintf(stderr, "%s: %s: %s\n", program, path, kWpNotDocumentNorText);
    std::exit(1);
  }
  if (!status) return;
  // A file that did not open leaves its reason in errno.
  const int reason = errno;
  std::string text = info->errorText;
  if (text.empty()) text = reason ? std::strerror(reason) : XLT("The document could not be read.");
  const std::string file = std::string(path) + ": ";
  if (text.compare(0, file.size(), file) != 0) text = file + text;
  std::fprintf(stderr, "%s: %s\n", program, text.c_str());
  std::exit(KvExitStatus(status == ENOENT ? status : 1));
}

namespace {
KvSafeWriter gOutput;
bool gOutputOpen = false;

}  // namespace

void KvAbandonOutput() {
  if (!gOutputOpen) return;
  gOutputOpen = false;
  KvSafeAbort(&gOutput);
}

FILE* KvBeginOutput(const std::string& path) {
  static const bool registered = std::atexit(KvAbandonOutput) == 0;
  (void)registered;
  KvAbandonOutput();
  KvReplaceResult r = KvSafeBegin(path, KvTargetMode(path), &gOutput, false);
  if (r.stage != KV_REPLACE_OK) {
    errno = r.err ? r.err : EIO;
    return nullptr;
  }
  gOutputOpen = true;
  return gOutput.stream;
}

int KvCommitOutput() {
  if (!gOutputOpen) return EBADF;
  gOutputOpen = false;
  KvReplaceResult r = KvSafeCommit(&gOutput);
  return r.stage == KV_REPLACE_OK ? 0 : r.err ? r.err : EIO;
}

int KvCountHeadersFooters(WPX* wp) {
  int count = 0;
  bool open = false, text = false;
  for (int i = 1; i < wp->numBeads; ++i) {
    if (!wp->beads[i]) continue;
    switch (wp->beads[i]->beadClass) {
      case ED_HDRFTR_START: open = true, text = false; break;
      case ED_TEXT: text = text || open; break;
      case ED_HDRFTR_END:
        if (open && text) ++count;
        open = false;
        break;
      default: break;
    }
  }
  return count;
}

void KvNoteLosses(const char* program, std::initializer_list<std::pair<int, const char*>> lost) {
  for (auto [count, what] : lost)
    if (count > 0) std::fprintf(stderr, "%s: %s %d %s\n", program, XLT("Not converted:"), count, XLT(what));
}
