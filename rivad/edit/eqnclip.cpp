// Copying and pasting equations through the host's clipboard, as an equations
// document in a temporary file: created exclusively and owner-only beside the
// document (in the temporary directory for a document without one), and removed
// on every path.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "eqnedit.h"
#include "kvselection.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpbead.h"
#include "wpclip.h"
#include "wpput.h"
#include "wpread.h"
#include "wpreadint.h"
#include "wptempfile.h"
#include "wpundo.h"
#include "wpwrite.h"
#include "xlt.h"

namespace {

// The document type code of an equations document on the clipboard.
constexpr int kEqnDocType = 207;

// Beside the document, or in the temporary directory for a document without one.
std::string clipDir(const WPX* wp) {
  if (!wp->name) return "";
  const char* slash = std::strrchr(wp->name, '/');
  return slash ? std::string(wp->name, size_t(slash - wp->name)) : "";
}

// A temporary instance that a document is read into, freed when it goes.
struct TempDoc {
  int task;
  WPX* wp;
  explicit TempDoc(int t) : task(t), wp(WpAllocGlobalStuct(t, 0)) { EdInitPooledAttrs(wp); }
  ~TempDoc() {
    WpFreeGlobalStruct(wp);
  }
  TempDoc(const TempDoc&) = delete;
  TempDoc& operator=(const TempDoc&) = delete;
};

}  // namespace

int EqnCopy(WPX* wp, int clipboard, const WpRange* range) {
  if (!range || range->start.bead != range->end.bead || !EqnBeadAt(wp, range->start.bead)) return 0;
  // Only whole templates leave the equation, so the copy is an equation itself.
  WpRange r = *range;
  EqnLegalizeRange(wp, &r);
  const WpTempFile file(clipDir(wp));
  if (file.path.empty()) return 0;
  const int n = std::max(0, r.end.offset - r.start.offset);
  auto* b = static_cast<EdEquationBead*>(EDBeadAlloc(wp, ED_EQUATION));
  b->numToks = n + 2;
  b = EqnLoadDefaults(wp, edNormalizeEquationBeadSize(wp, b));
  EqnToken* t = EdEqnTokens(b);
  std::memset(static_cast<void*>(t), 0, size_t(n + 2) * sizeof(EqnToken));
  t[0].kind = EQN_BEGIN;
  std::memcpy(static_cast<void*>(t + 1), EdEqnTokens(EqnBeadAt(wp, r.start.bead)) + r.start.offset,
              size_t(n) * sizeof(EqnToken));
  t[n + 1].kind = EQN_END;
  WpDocFile doc;
  std::string message;
  EdBead* array[1] = {b};
  const int status = WpWritePassedEqnDoc(wp, array, 1, &doc, file.path.c_str(), &message);
  EdFreeBead(wp, b);
  struct stat st;
  if (status != 0 || stat(file.path.c_str(), &st) != 0) return 0;
  return KvClipboardFromFile(WpSelectionWindow(wp), clipboard, file.path.c_str(), kEqnDocType) ? int(st.st_size) : 0;
}

int EqnPaste(WPX* wp, int clipboard, WpLoc loc) {
  EdEquationBead* target = EqnBeadAt(wp, loc.bead);
  if (!target) return 0;
  const WpTempFile file(clipDir(wp));
  if (file.path.empty()) return 0;
  if (KvSelectionInit() != 1 || KvClipboardToFile(WpSelectionWindow(wp), clipboard, KvXA_EQN_FILE, file.path.c_str()) != 0)
    return 0;
  return EqnPasteFile(wp, file.path.c_str(), loc);
}

int EqnPasteFile(WPX* wp, const char* path, WpLoc loc) {
  EdEquationBead* target = EqnBeadAt(wp, loc.bead);
  if (!target) return 0;
  TempDoc src(wp->task);
  WpReadInfo info;
  const int status = WpReadDocFile(path, src.wp, &info);
  if (info.fileLocked) WpUnlockFile(src.wp, &info);
  if (status != 0) return 0;
  EdTransferPooledAttrsToWP(wp, src.wp);
  EdEquationBead* from = nullptr;
  for (int i = 1; i < src.wp->numBeads && !from; ++i) from = EqnBeadAt(src.wp, i);
  if (!from) return 0;
  const char* label = XLT(kEqnPasteLabel);
  WpUndoStart(wp, label);
  EdEquationBead* copy;
  if (target->numToks > 1 && from->numToks >= 2) {
    int at = std::clamp(loc.offset, 1, target->numToks - 1);
    if (EdEqnTokens(target)[at].kind == EQN_BEGIN) ++at;
    copy = eqnCopyInserting(wp, loc.bead, at, EdEqnTokens(from) + 1, from->numToks - 2);
  } else {
    copy = static_cast<EdEquationBead*>(edCopyBead(wp, from));
  }
  edReplaceBead(wp, loc.bead, copy);
  WpUndoEnd(wp, label);
  return 1;
}
