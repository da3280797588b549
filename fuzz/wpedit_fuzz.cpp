// Fuzz target of the Dedir editing core: every document the reader accepts takes
// a fixed series of edits (typing, Enter, Backspace, Delete, a selection deleted,
// everything deleted and typed over) with undo on; undoing them all must give the
// bytes the document was written as before the edits, and redoing them all those
// after. An internal error found in a document ends its operation, as in the
// task, and the comparison is left out.
// Built as a libFuzzer target with KV_FUZZ, and otherwise linked with the replay
// program over the reader's fixtures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ofruntime.h"
#include "wpapp.h"
#include "wpassert.h"
#include "wpdelete.h"
#include "wphost.h"
#include "wpmarks.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpread.h"
#include "wptop.h"
#include "wpundo.h"
#include "wpwrite.h"

namespace {

void edits(WPX* wp) {
  WpSetUnaryCursor(wp, wp->flowStart + 1, 0, true);
  WpInsertWTextAtCursor(wp, "ab \"c\".  d", false, false);
  WpInsertParagraph(wp);
  WpEraseBackward(wp);
  WpEraseBackward(wp);
  WpDeleteChar(wp);
  int mid = wp->flowStart + (wp->flowEnd - wp->flowStart) / 2;
  wp->selStart = {wp->flowStart + 1, 0};
  wp->selEnd = {mid, 0};
  WpLegalizeCursor(wp);
  WpDelete(wp);
  WpSelectAll(wp);
  WpDelete(wp);
  WpInsertWTextAtCursor(wp, "x", false, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KvServeHostTempFiles();
  WPX* wp = WpAllocGlobalStuct(0, 0);
  WpReadInfo info;
  if (WpReadDocBuffer(wp, &info, std::string(reinterpret_cast<const char*>(data), size).c_str()) == 0) {
    std::string before, after, undone, redone;
    WpWriteDocToBuffer(wp, &info.file, &before, false);
    wp->smartTyping = 3;
    WpUndoActivate(wp, true);
    bool whole = true;
    try {
      edits(wp);
    } catch (const WpAssertion&) {
      whole = false;
    }
    edUndoEndTypingEdit(wp);
    if (whole && wp->undoFileHandle) {
      WpWriteDocToBuffer(wp, &info.file, &after, false);
      while (WpUndo(wp) == 0) {
      }
      WpWriteDocToBuffer(wp, &info.file, &undone, false);
      while (WpRedo(wp) == 0) {
      }
      WpWriteDocToBuffer(wp, &info.file, &redone, false);
      if (undone != before || redone != after) {
        std::fprintf(stderr, "%s differs:\n%s\n----\n%s\n", undone != before ? "undo all" : "redo all",
                     (undone != before ? before : after).c_str(), (undone != before ? undone : redone).c_str());
        std::abort();
      }
    }
  }
  WpFreeGlobalStruct(wp);
  return 0;
}
