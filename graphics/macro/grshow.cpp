// The macro functions of a presentation's show: slide transitions by name, the show's
// page range, screen and end action, the run-macro name kept with the document, and
// which view a presentation is in. Transitions are stored as the index of their name
// in one fixed table, so a name always reads back as itself.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gecmds.h"
#include "gedoc.h"
#include "geedit.h"
#include "gepage.h"
#include "gedraw.h"
#include "gejava.h"
#include "getmplcheck.h"
#include "geshell.h"
#include "getemplate.h"
#include "geview.h"
#include "grmacro.h"

namespace {

// Effects, and effects with their directions, in the order the show's dialogs list
// them; a transition's code is its place here.
constexpr const char* kTransitions[] = {
    "none", "fade", "explode", "implode", "meltdown", "spread in", "spread out", "blinds left", "blinds right",
    "blinds up", "blinds down", "split vertical in", "split vertical out", "split horizontal in",
    "split horizontal out", "checkers left", "checkers right", "checkers up", "checkers down", "checkers left up",
    "checkers right up", "checkers left down", "checkers right down", "slide left", "slide right", "slide up",
    "slide down", "slide right up", "slide right down", "slide left up", "slide left down", "uncover left",
    "uncover right", "uncover up", "uncover down", "uncover right up", "uncover right down", "uncover left up",
    "uncover left down", "wipe left", "wipe right", "wipe up", "wipe down", "wipe right up", "wipe right down",
    "wipe left up", "wipe left down"};
constexpr int kTransitionCount = int(sizeof kTransitions / sizeof kTransitions[0]);
constexpr const char* kEndActions[3] = {"wait", "restart", "exit"};
constexpr uint32_t kEnableBuilds = 0x20, kHideSlide = 0x40;
constexpr uint32_t kFullScreen = 0x01, kAllPages = 0x02;
constexpr int kPokeShowOptions = 10222;

KelData element(KelData a, int i) { return KvIsArray(a) && i < KvArraySize(a) ? KvArrayElement(a, i) : KV_NULL; }
bool present(KelData a, int i) { return !KvIsNullWord(element(a, i)); }
KelData text(const char* s) { return KvMakeStrData(int(std::strlen(s)), s); }
KelData boolean(bool b) { return KvMakeIntData(b ? -1 : 0); }

Page* pageArg(GE* ge, KelData args, int i) {
  if (ge->pageCount <= 0) return nullptr;
  const int n = grIntArg(args, i, ge->curPage + 1);
  return &ge->pages[std::clamp(n, 1, ge->pageCount) - 1];
}

void markModified(GE* ge) { ge->modified = 1; }

}  // namespace

int extractTransFromKEL(KelData value, int* code) {
  if (KvIsString(value)) {
    const std::string s = KvStrPtrFromDataPtr(value);
    for (int i = 0; i < kTransitionCount; i++)
      if (s == kTransitions[i]) return *code = i, 0;
    return 1;
  }
  if (KvIsNullWord(value) || KvIsArray(value)) return 1;
  const int n = KvIntFromDataPtr(value);
  if (n < 0 || n >= kTransitionCount) return 1;
  *code = n;
  return 0;
}

KelData createTransForKEL(int code) { return text(code >= 0 && code < kTransitionCount ? kTransitions[code] : "none"); }

int extractEndOptionFromKEL(KelData value, int* code) {
  if (KvIsNullWord(value) || KvIsArray(value)) return 1;
  if (KvIsString(value)) {
    const std::string s = KvStrPtrFromDataPtr(value);
    for (int i = 0; i < 3; i++)
      if (s == kEndActions[i]) return *code = i, 0;
    return 1;
  }
  const int n = KvIntFromDataPtr(value);
  if (n < 0 || n > 2) return 1;
  *code = n;
  return 0;
}

KelData createEndOptionForKEL(int code) { return text(code == 1 || code == 2 ? kEndActions[code] : "wait"); }

std::vector<const char*> grTransitionNames() { return {std::begin(kTransitions), std::end(kTransitions)}; }

char* grSetSlideTransition(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData show = element(args, 0);
  Page* page = pageArg(ge, args, 1);
  if (!KvIsArray(show) || !page) return nullptr;
  int code = 0;
  if (present(show, 0) && extractTransFromKEL(KvArrayElement(show, 0), &code) == 0) page->slideStyle[0] = code;
  if (present(show, 1)) page->slideStyle[1] = KvIntFromDataPtr(KvArrayElement(show, 1));
  if (present(show, 2))
    page->pageFlags = KvIntFromDataPtr(KvArrayElement(show, 2)) ? page->pageFlags | kEnableBuilds : page->pageFlags & ~kEnableBuilds;
  if (present(show, 6)) {
    const int throttle = KvIntFromDataPtr(KvArrayElement(show, 6));
    page->slideStyle[2] = throttle >= 0 && throttle <= 100 ? throttle : 1;
  }
  // The hidden bit is taken only from an integer.
  if (present(show, 7) && !KvIsString(KvArrayElement(show, 7)) && !KvIsArray(KvArrayElement(show, 7)))
    page->pageFlags = KvIntFromDataPtr(KvArrayElement(show, 7)) ? page->pageFlags | kHideSlide : page->pageFlags & ~kHideSlide;
  markModified(ge);
  return nullptr;
}

char* grGetSlideTransition(GE* ge, KelData args, KelData* result) {
  const Page* page = pageArg(ge, args, 0);
  KelData a = KvMakeArray(8);
  if (page) {
    KvAddDataToArray(a, 0, createTransForKEL(page->slideStyle[0]));
    KvAddDataToArray(a, 1, KvMakeIntData(page->slideStyle[1]));
    KvAddDataToArray(a, 2, boolean(page->pageFlags & kEnableBuilds));
    KvAddDataToArray(a, 6, KvMakeIntData(page->slideStyle[2]));
    KvAddDataToArray(a, 7, boolean(page->pageFlags & kHideSlide));
  }
  *result = a;
  return nullptr;
}

char* grSetSlideShowInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  const KelData o = element(args, 0);
  if (!KvIsArray(o)) return nullptr;
  const int n = grGetPageCount(ge);
  uint32_t& flags = ge->cvt.slideShowFlags;
  int32_t* v = ge->cvt.slideShowValues;  // first, last, end action
  if (present(o, 0)) flags = KvIntFromDataPtr(KvArrayElement(o, 0)) ? flags | kFullScreen : flags & ~kFullScreen;
  if (present(o, 1)) flags = KvIntFromDataPtr(KvArrayElement(o, 1)) ? flags | kAllPages : flags & ~kAllPages;
  if (present(o, 2)) v[0] = std::clamp(KvIntFromDataPtr(KvArrayElement(o, 2)), 0, n);
  if (present(o, 3)) v[1] = std::min(KvIntFromDataPtr(KvArrayElement(o, 3)), n);
  int action = 0;
  if (present(o, 4) && extractEndOptionFromKEL(KvArrayElement(o, 4), &action) == 0) v[2] = action;
  if (flags & kAllPages) {
    v[0] = 0;
    v[1] = n;
  } else if (v[1] < v[0]) {
    v[1] = v[0];
  }
  markModified(ge);
  gePokeDialogs(ge, kPokeShowOptions, nullptr);
  return nullptr;
}

char* grGetSlideShowInfo(GE* ge, KelData, KelData* result) {
  const uint32_t flags = ge->cvt.slideShowFlags;
  const int32_t* v = ge->cvt.slideShowValues;
  const bool all = flags & kAllPages;
  KelData a = KvMakeArray(5);
  KvAddDataToArray(a, 0, boolean(flags & kFullScreen));
  KvAddDataToArray(a, 1, boolean(all));
  KvAddDataToArray(a, 2, KvMakeIntData(all ? 0 : v[0]));
  KvAddDataToArray(a, 3, KvMakeIntData(all ? grGetPageCount(ge) - 1 : v[1]));
  KvAddDataToArray(a, 4, createEndOptionForKEL(v[2]));
  *result = a;
  return nullptr;
}

char* grSetRunMacroInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  gfree(ge, ge->session.macro);
  ge->session.macro = nullptr;
  ge->session.macroLength = 0;
  const char* name = grTextArg(args, 0);
  if (!name) return nullptr;
  const size_t n = std::strlen(name);
  auto* chars = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (n + 1)));
  if (!chars) return nullptr;
  for (size_t i = 0; i < n; i++) chars[i] = static_cast<unsigned char>(name[i]);
  chars[n] = 0;
  ge->session.macro = chars;
  ge->session.macroLength = int32_t(n);
  return nullptr;
}

char* grGetRunMacroInfo(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (!ge->session.macro || ge->session.macroLength <= 0) return nullptr;
  std::string name;
  for (int i = 0; i < ge->session.macroLength; i++) name += char(ge->session.macro[i] & 0xFF);
  // The name comes with the document and the show runs it: a built-in that starts
  // programs is never handed out as the show's macro.
  if (geIsProgramStarter(name.c_str())) return nullptr;
  *result = KvMakeStrData(int(name.size()), name.c_str());
  return nullptr;
}

char* grInPresentationMode(GE* ge, KelData, KelData* result) {
  *result = KvMakeIntData(ge->docKind == 2 ? ge->presView : 0);
  return nullptr;
}

char* grSetPresentationMode(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (ge->docKind == 1 || (ge->modeFlags & 0x40)) {
    // The pixel editor keeps the views as they are until the image is done.
    geInactiveButtonBar(ge);
    return nullptr;
  }
  const int view = grIntArg(args, 0, ge->presView);
  bool made = false;
  // Only a drawing that becomes a presentation is changed: another view of the same
  // pages is not an edit, and the document stays as saved. A document with slides is
  // a presentation however it was opened.
  const bool becomes = ge->docKind != 2 && !ge->tmpl;
  if (ge->docKind != 2) {
    ge->docKind = 2;
    if (!ge->tmpl && ge->pageCount > 0) {
      // A drawing turned presentation opens on a title page.
      ge->pages[0].layoutId[0] = 0;
      ge->pages[0].layoutId[1] = 1;
      const int suppressed = ge->drawingSuppressed;
      ge->drawingSuppressed = 1;
      grCreateTemplate(ge);
      ge->drawingSuppressed = suppressed;
      ge->prevView = 0;
      made = true;
      if (ge->shell) grZoomToFit(ge, 0, 0);
    }
  }
  setUndo(ge, 0, becomes ? 1 : 0);
  grSwitchPresentationMode(ge, view);
  if (made && ge->shell) grZoomToFit(ge, 0, 0);
  textMsg(ge, nullptr);
  gePokeDialogs(ge, 10221, nullptr);
  gePokeDialogs(ge, 10225, nullptr);
  // A remote client shows the view too: it is told the mode, and the outline's state
  // when the outline is shown.
  gePackageModeForJava(ge);
  if (ge->presView == 5) geJavaOutlineInfo(ge);
  return nullptr;
}

char* grStripOrvaneInfo(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (ge->docKind != 2) return nullptr;
  gUnmarkPage(ge);
  setUndo(ge, 0, 1);
  if (ge->presView != 1) grSwitchPresentationMode(ge, 1);
  ge->presView = 0;
  ge->docKind = 0;
  grDeleteTemplateInfo(ge);
  loadColormapIntoRibbon(ge);
  if (ge->shell) setPalette(ge, 0);
  gr_set_doc_modify_flag(ge);
  gePackageModeForJava(ge);
  geJavaSelectionChange(ge);
  return nullptr;
}

char* grGetNotesInfo(GE* ge, KelData, KelData* result) {
  *result = KV_NULL;
  if (ge->docKind != 2 || ge->presView != 7) return grOwnText(ge, "Not in Notes Editor Mode.");
  int has5 = 0, has6 = 0;
  gCheckNotesPlaceholders(ge, &has5, &has6);
  KelData a = KvMakeArray(2);
  KvAddDataToArray(a, 0, boolean(has5));
  KvAddDataToArray(a, 1, boolean(has6));
  *result = a;
  return nullptr;
}

char* grSetNotesInfo(GE* ge, KelData args, KelData* result) {
  *result = KV_NULL;
  if (ge->docKind != 2 || ge->presView != 7) return grOwnText(ge, "Not in Notes Editor Mode.");
  gSetNotesPlaceholders(ge, grIntArg(args, 0, 0), grIntArg(args, 1, 0), grIntArg(args, 2, 0));
  if (ge->shell) drawScreen(ge);
  return nullptr;
}
