// The macro functions of pages: going to, adding, deleting and duplicating pages, the
// page count and the first empty page, the point-editing mode, how the editing task
// was started and its session parent. Page numbers are 1-based and clamped.
#include <algorithm>
#include <cstring>

#include "gecmds.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gepage.h"
#include "geshell.h"
#include "geview.h"
#include "grmacro.h"
#include "kvgrsvc.h"
#include "kvtasks.h"
#include "xlt.h"

namespace {

// While this bit is set, grSetPage and grDuplicatePage do nothing; adding and deleting pages do
// not look at it.
bool pixelEditing(const GE* ge) { return ge->modeFlags & 0x40; }

// The default, missing, is a 0-based index, so one is added before it stands in for the 1-based
// argument. In a document of 5 pages, argument 9 gives index 8 and is held at 4, and argument 0
// gives -1 and becomes 0. The inner max keeps the upper bound at 0 when there are no pages, since
// std::clamp needs its bounds in order.
int pageIndexArg(GE* ge, KelData args, int i, int missing) {
  const int index = grIntArg(args, i, missing + 1) - 1;
  return std::clamp(index, 0, std::max(0, ge->pageCount - 1));
}

}  // namespace

// Translates the text and copies it into gloc memory. n counts the ending zero, so the copy is a
// complete C string; the answer is null when gloc gives no memory.
char* grOwnText(GE* ge, const char* text) {
  const char* shown = XLT(text);
  const size_t n = std::strlen(shown) + 1;
  auto* out = static_cast<char*>(gloc(ge, n));
  if (out) std::memcpy(out, shown, n);
  return out;
}

char* grGetPage(GE* ge, KelData, KelData* result) {
  *result = KvMakeIntData(grIsMultiPage(ge) ? ge->curPage + 1 : 1);
  return nullptr;
}

char* grGetNPages(GE* ge, KelData, KelData* result) {
  *result = KvMakeIntData(grIsMultiPage(ge) ? ge->pageCount : 1);
  return nullptr;
}

char* grSetPage(GE* ge, KelData args, KelData*) {
  if (!grIsMultiPage(ge) || pixelEditing(ge)) return nullptr;
  gSetPage(ge, pageIndexArg(ge, args, 0, 0));
  return nullptr;
}

char* grAddPage(GE* ge, KelData args, KelData*) {
  if (!grIsMultiPage(ge)) return nullptr;
  if (grIntArg(args, 0, 0))
    gInsertPage(ge, ge->curPage, 1, 1);
  else
    gAppendPage(ge);
  return nullptr;
}

char* grDeletePage(GE* ge, KelData args, KelData*) {
  if (!grIsMultiPage(ge)) return nullptr;
  // Without an argument the current page is the one to delete.
  const int index = pageIndexArg(ge, args, 0, ge->curPage);
  // An answer of 1 from gDeletePage becomes the message for the user; its other answers pass
  // without one. The second argument is handed on as it came, 0 when missing.
  if (gDeletePage(ge, index, grIntArg(args, 1, 0), 1, 1) == 1) return grOwnText(ge, "Cannot delete non-empty page.");
  return nullptr;
}

char* grNextPage(GE* ge, KelData args, KelData*) {
  // This one view of a presentation may step through pages even where grIsMultiPage says no.
  const bool sorter = ge->docKind == 2 && ge->presView == 3;
  if (!grIsMultiPage(ge) && !sorter) return nullptr;
  if (grIntArg(args, 0, 0))
    gInsertNextPage(ge);
  else
    gNextPage(ge);
  return nullptr;
}

char* grPreviousPage(GE* ge, KelData, KelData*) {
  if (grIsMultiPage(ge)) gPrevPage(ge);
  return nullptr;
}

char* grDuplicatePage(GE* ge, KelData, KelData*) {
  if (!pixelEditing(ge)) gDuplicatePage(ge, ge->curPage);
  return nullptr;
}

// The first empty page wins. When none is found a page is appended, so this query can change the
// document. Both ways turn a 0-based index into a 1-based page number.
char* grGetEmptyPageIndex(GE* ge, KelData, KelData* result) {
  for (int i = 0; i < ge->pageCount; i++)
    if (is_empty_page(ge, &ge->pages[i])) {
      *result = KvMakeIntData(i + 1);
      return nullptr;
    }
  const int index = gAppendPage(ge);
  *result = KvMakeIntData(index + 1);
  return nullptr;
}

char* grSetEditMode(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  // A missing or null mode leaves the present mode and the message line alone, unlike a mode of 0.
  if (!KvIsArray(args) || KvArraySize(args) < 1 || KvIsNullWord(KvArrayElement(args, 0))) return nullptr;
  const int mode = grIntArg(args, 0, 0);
  // Modes other than 1 and 2 fall back to 0, so an argument of 7 ends the special modes.
  ge->editMode = mode == 1 || mode == 2 ? mode : 0;
  textMsg(ge, nullptr);
  return nullptr;
}

char* grInChildMode(GE* ge, KelData, KelData* result) {
  const uint8_t f = ge->fileRec.flags;
  int mode = 0;
  // The first match wins. The 0x04 flag counts only while the document has charts: flags 0x06 give
  // 1 with a chart and 2 without.
  if ((f & 0x04) && ge->chartCount > 0) mode = 1;
  else if (f & 0x02) mode = 2;
  else if (f & 0x10) mode = 3;
  *result = KvMakeIntData(mode);
  return nullptr;
}

char* grGetSessionParent(GE*, KelData, KelData* result) {
  // A negative id means no session parent was found and is answered as null.
  const int uid = RuveUIDPid(RuveGetHostTask(RuveTopPidFromPid(THIMpid())));
  *result = uid >= 0 ? KvMakeIntData(uid) : KV_NULL;
  return nullptr;
}

char* grZoomPageToWindow(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  // The fit comes first, so that the window, scroll bars and drawing below use the new scale.
  // grSetPrintInfo reads zoomToFit to fit again after a page change.
  grZoomToFit(ge, 0, 0);
  geModifyWin(ge);
  newScrollBars(ge, 1, 1);
  drawScreen(ge);
  // Fitted from now on: a new window or page size fits the page again.
  ge->zoomToFit = 1;
  geSetRulerInfo(ge);
  setPalette(ge, 0);
  gePokeDialogs(ge, 10022, nullptr);
  geJavaZoomInfo(ge);
  return nullptr;
}
