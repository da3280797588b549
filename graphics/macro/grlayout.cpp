// The macro functions of slide layouts and master objects: the current slide's layout
// and its four placeholder kinds by name or code, and whether a slide (or every slide)
// shows the master's objects.
#include <cstring>
#include <string>

#include "cvtpage.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "getextedit.h"
#include "grmacro.h"

namespace {

// The index is the code kept in layoutId[0], so the order must not change. Entry 1, "basic page",
// is also the fallback for unknown layouts.
constexpr const char* kLayoutNames[11] = {"title page",
                                          "basic page",
                                          "2 column page",
                                          "2 row page",
                                          "split column and column page",
                                          "column and split column page",
                                          "split row over row page",
                                          "row over split row page",
                                          "4 object page",
                                          "blank page",
                                          "big object page"};
// The placeholder kinds' names; the last three stand for kinds 12, 13 and 14.
constexpr const char* kPlaceholderNames[8] = {"other", "text",  "bulleted list", "clipart",
                                              "chart", "none", "table",         "numbered list"};
constexpr int kUndoPageLayout = 34;
// A set bit hides the objects, the reverse of what the macros pass and receive: their nonzero
// argument clears it, and the getters answer -1 for shown and 0 for hidden.
constexpr uint32_t kHideMasterObjects = 0x01;

// Null when curPage is outside the page array, so callers test it before use.
Page* currentPage(GE* ge) { return ge->curPage >= 0 && ge->curPage < ge->pageCount ? &ge->pages[ge->curPage] : nullptr; }

KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }

}  // namespace

// Names must match exactly, case included. A string is never read as a number: "3" matches no name
// and gives 1, whereas the number 3 gives code 3.
int extractLayoutStrFromKEL(KelData v) {
  if (KvIsNullWord(v)) return 1;
  if (KvIsString(v)) {
    const std::string s = KvStrPtrFromDataPtr(v);
    for (int i = 0; i < 11; i++)
      if (s == kLayoutNames[i]) return i;
    return 1;
  }
  const int n = KvIntFromDataPtr(v);
  return n >= 0 && n <= 10 ? n : 1;
}

int extractTemplateStrFromKEL(KelData v) {
  if (KvIsNullWord(v)) return 12;
  if (KvIsString(v)) {
    const std::string s = KvStrPtrFromDataPtr(v);
    // Indexes 0 to 4 are the kinds themselves, and the last three are shifted by 7: "table" at
    // index 6 becomes 13. Unknown names and numbers fall back to 12, "none".
    for (int i = 0; i < 8; i++)
      if (s == kPlaceholderNames[i]) return i < 5 ? i : i + 7;
    return 12;
  }
  const int n = KvIntFromDataPtr(v);
  return (n >= 0 && n <= 4) || n == 13 || n == 14 ? n : 12;
}

// The name of a placeholder kind into an array slot; other kinds leave it null.
void addTemplateStr(KelData array, int slot, int kind) {
  // The inverse of extractTemplateStrFromKEL: kind 13 takes name 6, "table". Kinds 5 to 11 have no
  // name.
  const char* name = kind >= 0 && kind <= 4 ? kPlaceholderNames[kind] : kind >= 12 && kind <= 14 ? kPlaceholderNames[kind - 7] : nullptr;
  if (name) KvAddDataToArray(array, slot, KvMakeStrData(int(std::strlen(name)), name));
}

char* grSetSlideLayout(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData layout = element(args, 0);
  if (!KvIsArray(layout) || KvArraySize(layout) < 1) return grOwnText(ge, "Bad Layout Data.");
  // Both refusals come before the undo record is opened, so a rejected call changes nothing.
  if (ge->presView != 1 && ge->presView != 3 && ge->presView != 7) return grOwnText(ge, "Not Supported in this Mode.");
  Page* page = currentPage(ge);
  if (!page) return nullptr;
  setUndo(ge, kUndoPageLayout, 1);
  // The old layout must be recorded before the codes below overwrite it.
  addPageLayoutToUndoList(ge, page);
  page->layoutId[0] = extractLayoutStrFromKEL(KvArrayElement(layout, 0));
  // A null or missing placeholder keeps its present kind, while a null layout resets the code to
  // 1. For "2 column page", null, "table" the page gets layout 2, keeps kind 1 as it was and sets
  // kind 2 to 13.
  for (int i = 1; i <= 4 && i < KvArraySize(layout); i++)
    if (!KvIsNullWord(KvArrayElement(layout, i))) page->layoutId[i] = extractTemplateStrFromKEL(KvArrayElement(layout, i));
  // Text editing and marks are ended before grCreateTemplateMasters works on the page, so neither
  // carries over into the new layout.
  terminateTextEdit(ge);
  doPoly(ge, 4);
  markPrim(ge, 0, 0);
  textMsg(ge, nullptr);
  if (ge->tmpl) ge->tmpl->changeFlags[0] = ge->tmpl->changeFlags[1] = 0;
  grCreateTemplateMasters(ge, ge->curPage, 1, 0);
  if (ge->shell) rePicture(ge, 1, ge->winRect);
  return nullptr;
}

char* grGetSlideLayout(GE* ge, KelData, KelData* result) {
  // The answer has five slots even without a current slide or in another kind of document; they
  // are then left unfilled.
  KelData a = KvMakeArray(5);
  const Page* page = ge->docKind == 2 ? currentPage(ge) : nullptr;
  if (page) {
    // A stored code out of range is reported as "basic page", but the page itself is not
    // corrected.
    const int code = page->layoutId[0] >= 0 && page->layoutId[0] <= 10 ? page->layoutId[0] : 1;
    KvAddDataToArray(a, 0, KvMakeStrData(int(std::strlen(kLayoutNames[code])), kLayoutNames[code]));
    for (int i = 1; i <= 4; i++) addTemplateStr(a, i, page->layoutId[i]);
  }
  *result = a;
  return nullptr;
}

char* grSetDisplaySlideObjs(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  Page* page = currentPage(ge);
  if (!page || KvIsNullWord(element(args, 0))) return nullptr;
  if (grIntArg(args, 0, 0))
    page->pageFlags &= ~kHideMasterObjects;
  else
    page->pageFlags |= kHideMasterObjects;
  // The flag is changed in any case; only the redraw depends on the mode bit and on there being a
  // shell.
  if (!(ge->modeFlags & 0x40) && ge->shell) drawScreen(ge);
  return nullptr;
}

char* grGetDisplaySlideObjs(GE* ge, KelData, KelData* result) {
  const Page* page = currentPage(ge);
  KelData a = KvMakeArray(1);
  if (page) KvAddDataToArray(a, 0, KvMakeIntData(page->pageFlags & kHideMasterObjects ? 0 : -1));
  *result = a;
  return nullptr;
}

char* grSetDisplayTemplateObjs(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (!ge->tmpl || KvIsNullWord(element(args, 0))) return nullptr;
  const bool show = grIntArg(args, 0, 0);
  // Overwrites the choice made for each single slide along with the master's. Without a template
  // the function has already returned, and the slides keep theirs.
  const auto apply = [show](Page& p) { p.pageFlags = show ? p.pageFlags & ~kHideMasterObjects : p.pageFlags | kHideMasterObjects; };
  apply(ge->tmpl->masters[0]);
  for (int i = 0; i < ge->pageCount; i++) apply(ge->pages[i]);
  if (!(ge->modeFlags & 0x40) && ge->shell) drawScreen(ge);
  return nullptr;
}

char* grGetDisplayTemplateObjs(GE* ge, KelData, KelData* result) {
  KelData a = KvMakeArray(1);
  // Reads the first master alone, so a slide changed later through grSetDisplaySlideObjs does not
  // alter this answer.
  if (ge->tmpl) KvAddDataToArray(a, 0, KvMakeIntData(ge->tmpl->masters[0].pageFlags & kHideMasterObjects ? 0 : -1));
  *result = a;
  return nullptr;
}
