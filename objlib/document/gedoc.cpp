// The document's memory, the status line and the look-ups of its current page.
// Every block of a graphic comes from the heap of the task that owns it (`pid`);
// blocks the document adopted from other tasks keep their owner until they are
// grown or the document is handed over.
#include "gedoc.h"
#include "gelayers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "gehooks.h"
#include "kvgrhost.h"
#include "kvtaskmem.h"
#include "ofruntime.h"
#include "xlt.h"

void* gloc(GE* ge, size_t size) { return TaskAlloc(ge->pid, size); }

void* regloc(GE* ge, void* block, size_t size) {
  if (!block) return gloc(ge, size);
  const int owner = KvOwnerOfThisMemory(block);
  const int me = ge->pid ? ge->pid : kvRunningTask;
  if (owner == 0) {
    KvReallocToAnotherTask(block, me);
  } else if (owner != me) {
    // The other task's block stays as it is; the document goes on with a copy.
    block = TaskCopy(ge->pid, block);
    if (!block) return nullptr;
  }
  return TaskRealloc(ge->pid, block, size);
}

void gfree(GE* ge, void* block) {
  // A block of another task is left alone: it goes with its task.
  KvFreeUnlessOwnedByAnother(ge->pid, block);
}

int grGetGraphicPid(GE* ge) { return ge->pid; }

// ---- status line -------------------------------------------------------------------

namespace {

std::string formatted(const char* format, int a, int b) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, XLT(format), a, b);
  return buffer;
}

const char* modeName(int editMode, const char* add, const char* del, const char* select) {
  return XLT(editMode == 1 ? add : editMode == 2 ? del : select);
}

// The zoom and snapping text of the current view.
std::string viewText(const GE* ge) {
  const bool grid = ge->stateFlags & 0x40, sticky = ge->stateFlags & 0x80;
  const int z = ge->zoomX;
  const char* shortSuffix = grid && sticky ? ": GS and SP On." : grid ? ": GS On." : sticky ? ": SP On." : "";
  const char* longSuffix = grid && sticky ? ": GS and SP On" : grid ? ": GridSnap(GS) On" : sticky ? ": StickyPoints(SP) On" : "";
  const char* named = nullptr;
  if (ge->docKind == 2) {
    switch (ge->presView) {
      case 2: named = "?tSlide Master (%d.%d%%)"; break;
      case 3: named = "?tSlide Sorter (%d.%d%%)"; break;
      case 4: named = "?tHandouts (%d.%d%%)"; break;
      case 5: return std::string(XLT("?tOutliner")) + (*longSuffix ? XLT(longSuffix) : "") + ".";
      case 6: named = "?tOutline Master (%d.%d%%)"; break;
      case 7: named = "?tNotes Editor (%d.%d%%)"; break;
      case 8: named = "?tNotes Master (%d.%d%%)"; break;
      default: break;
    }
  }
  if (named) return formatted(named, z / 10, z % 10) + (*shortSuffix ? XLT(shortSuffix) : "");
  return formatted("?t%d.%d%% zoom", z / 10, z % 10) + (*longSuffix ? XLT(longSuffix) : "") + ".";
}

// Whether a text box is bounded: it has frame paths.
bool bounded(const thing* t) {
  if (!t || !t->data || (t->kind != TEXTBOX && t->kind != STXTBOX)) return false;
  return static_cast<const TextboxData*>(t->data)->bounder.npts > 0;
}

}  // namespace

int textMsg(GE* ge, const char* text) {
  if (!ge->shell) return 0;
  ge->viewFlags |= kGeViewCallerText;
  std::string shown;
  if (text) {
    shown = text;
  } else if (ge->modeFlags & kGeModePixels) {
    const int z = geHooks().pxGetRez(ge, ge->pxState);
    shown = formatted(geHooks().pxGetColinfo(ge, ge->pxState) ? "?tEditing Pixels (color): %d.%d%% zoom."
                                                   : "?tEditing Pixels (mono): %d.%d%% zoom.",
                      z / 10, z % 10);
  } else {
    ge->viewFlags &= uint8_t(~kGeViewCallerText);
    if (ge->aidFlags & 0x20) {
      shown = XLT("?tDrag to move slowly.");
    } else if (ge->modeFlags & kGeModePath) {
      shown = ge->markedEllipses > 0 ? XLT("?tEditing Arc")
                                     : std::string(XLT("?tEditing Path: ")) +
                                           modeName(ge->editMode, "Add Mode.", "Delete Mode.", "Selection Mode.");
    } else if (ge->activeText) {
      shown = std::string(XLT("?tEditing Text")) +
              (bounded(ge->activeText) ? modeName(ge->editMode, ": Add Mode.", ": Delete Mode.", ": Selection Mode.")
                                       : ".");
    } else if (ge->statusText) {
      shown = ge->statusText;
    } else {
      shown = viewText(ge);
    }
  }
  KvDirectInfoMessage(WindowIdFromShellWidget(ge->shell), shown.c_str());
  return 0;
}

int statMsg(GE* ge, int code, int beep) {
  if (!ge->shell) return 0;
  if (code == 0) {
    gfree(ge, ge->statusText);
    ge->statusText = nullptr;
    return textMsg(ge, nullptr);
  }
  KvDirectInfoCode(WindowIdFromShellWidget(ge->shell), code & 0xFFFF);
  if (beep) doBeep(ge);
  ge->viewFlags |= kGeViewCallerText;
  return 0;
}

int doBeep(GE* ge) {
  if (ge->shell) geHooks().grFlashArea(ge, ge->winRect);
  return 0;
}

// ---- current page and paint-list index ---------------------------------------------

Page* geCurrentPage(GE* ge) {
  if (!ge->pages || ge->curPage < 0 || ge->curPage >= ge->pageCount) return nullptr;
  return &ge->pages[ge->curPage];
}

// The scheme the current page's colours come from: a presentation's own page scheme
// (Page::pageFlags 0x08), else its master's; none outside a presentation or in the pixel editor.
ColorScheme* getColorScheme(GE* ge) {
  constexpr uint32_t kOwnScheme = 0x08;
  Template* tm = ge->tmpl;
  if (ge->docKind != 2 || (ge->modeFlags & kGeModePixels) || !tm) return nullptr;
  if (tm->pageCount > 0) return &tm->masters[0].scheme;
  Page* page = geCurrentPage(ge);
  if (page && (page->pageFlags & kOwnScheme)) return &page->scheme;
  if (tm->extraPage && page && page->layoutId[0] == 0) return &tm->extraPage->scheme;
  return &tm->masters[0].scheme;
}

int tNotSelectable(GE* ge, thing* t) { return tHidden(ge, t) || lockedLayer(ge, t); }

namespace {

// The attributes the device takes: all but 24 to 27 and 43 to 46, which no drawing reads.
constexpr bool deviceAttribute(int k) { return k <= 23 || (k >= 28 && k <= 42) || (k >= 47 && k < TA_WORD_COUNT); }

// The same as a mask of bits, one an attribute.
constexpr uint64_t deviceMask() {
  uint64_t m = 0;
  for (int k = 0; k < TA_WORD_COUNT; k++)
    if (deviceAttribute(k)) m |= uint64_t(1) << k;
  return m;
}

// The attributes a record holds, one bit each.
uint64_t presentBits(const ThingAttr* attr) {
  static_assert(TA_WORD_COUNT <= 64 && sizeof attr->set * 8 >= TA_WORD_COUNT);
  uint64_t present = 0;
  for (size_t i = 0; i < sizeof attr->set; i++) present |= uint64_t(attr->set[i]) << (8 * i);
  return present;
}

}  // namespace

void gsetAttrs(GE* ge, const ThingAttr* attr, int useStyle, int styleIndex) {
  const ThingAttr* style =
      useStyle && styleIndex >= 0 && styleIndex < ge->styleCount && ge->styles ? &ge->styles[styleIndex] : nullptr;
  // A device attribute the record differs in takes the record's value when it holds
  // one, else the style's; without a style only those the record holds change. This
  // runs for each thing drawn: the words that differ are found first, then only
  // they are written.
  uint64_t differ = 0;
  constexpr int kBlock = 16;  // words compared at once; most blocks are equal
  for (int first = 0; first < TA_WORD_COUNT; first += kBlock) {
    const int n = std::min(kBlock, TA_WORD_COUNT - first);
    if (std::memcmp(attr->w + first, ge->devAttr.w + first, sizeof(int32_t) * size_t(n)) == 0) continue;
    for (int k = first; k < first + n; k++) differ |= uint64_t(attr->w[k] != ge->devAttr.w[k]) << k;
  }
  const uint64_t present = presentBits(attr);
  differ &= deviceMask() & (style ? ~uint64_t(0) : present);
  while (differ) {
    const int k = __builtin_ctzll(differ);
    differ &= differ - 1;
    ge->devAttr.w[k] = (present >> k) & 1 ? attr->w[k] : style->w[k];
  }
  ge->viewFlags |= kGePathAttrStale;
}

void gsetSysAttrs(GE* ge) { gsetAttrs(ge, &ge->sysAttr, 0, 0); }

void gResetCounter(GE* ge) {
  for (int i = 0; ge->pointBuffer && i < ge->pointBufferUsed && i < ge->pointBufferSlots; i++)
    ge->pointBuffer[i].pointCount = ge->pointBuffer[i].controlCount = 0;
  ge->pointBufferUsed = 0;
}

void gSetHourglass(GE* ge) {
  if (ge && !(ge->prefFlags & kGeNoHourglass)) XmPutHourglass();
}

