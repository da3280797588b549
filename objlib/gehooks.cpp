// The hook table of the editor's operations, with the behaviour of a document that has
// no editor behind it.
#include "gehooks.h"

#include "cmaps.h"
#include "gedoc.h"
#include "kvvalue.h"

namespace {

// Keeps one table of function pointers for the whole program, which starts as a copy of the
// defaults defined here. Callers fetch it with geHooks() and call an entry without a null test,
// because geInstallHooks puts the default wherever it is given null.
void noRibbon(GE*) {}
void noDialogs(GE*, int, void*) {}
void noViewSwitch(GE*, int) {}

// The data is released here, so the caller's pointer must not be used afterwards.
void freeInsetData(GE*, void* insetData) {
  if (insetData) KvFreeData(reinterpret_cast<KelData>(insetData));
}

int noPixelZoom(GE*, void*) { return 1000; }
int noPixelColour(GE*, void*) { return 0; }
void noFlash(GE*, const int32_t*) {}
char* noWindowText(GE*, Kvtext*, const int32_t*) { return nullptr; }
int noChartMerge(GE*, GE*, thing*) { return 0; }
// Without an editor no text is being edited to take a merged text.
void noTextDiversion(GE*, GE*) {}
int noInsetLoad(GE*, InsetData*) { return 0; }
thing* noTemplate(GE*, thing*) { return nullptr; }
int documentLineWidth(GE*, int width) { return width; }

void markModified(GE* ge) {
  ge->fileRec.modFlags |= kGeModified;
  ge->modified = 1;
}

// Filled by position, so the order must follow the fields of GeEditorHooks. noPixelZoom and
// noPixelColour have the same signature, and swapping them would still compile.
constexpr GeEditorHooks kNoEditor{noRibbon,    loadCmapEntry, noDialogs, noViewSwitch, freeInsetData,
                                  noPixelZoom, noPixelColour, noFlash,   markModified, noWindowText,
                                  noChartMerge, noTextDiversion, noInsetLoad, noTemplate, documentLineWidth};

GeEditorHooks installed = kNoEditor;

template <typename F>
void take(F& slot, F given, F fallback) {
  slot = given ? given : fallback;
}

}  // namespace

// A reference to the live table: a later geInstallHooks shows through it.
const GeEditorHooks& geHooks() { return installed; }

const GeEditorHooks& geNoEditorHooks() { return kNoEditor; }

// Each call replaces the whole table and merges nothing from an earlier one: installing a table
// with just rez_line set returns the other fourteen entries to their defaults. A new hook needs
// its own line here, or the installed function is never taken.
void geInstallHooks(const GeEditorHooks& h) {
  take(installed.loadColormapIntoRibbon, h.loadColormapIntoRibbon, kNoEditor.loadColormapIntoRibbon);
  take(installed.geAddColorToCmap, h.geAddColorToCmap, kNoEditor.geAddColorToCmap);
  take(installed.gePokeDialogs, h.gePokeDialogs, kNoEditor.gePokeDialogs);
  take(installed.grSwitchPresentationMode, h.grSwitchPresentationMode, kNoEditor.grSwitchPresentationMode);
  take(installed.grDestroyInsetData, h.grDestroyInsetData, kNoEditor.grDestroyInsetData);
  take(installed.pxGetRez, h.pxGetRez, kNoEditor.pxGetRez);
  take(installed.pxGetColinfo, h.pxGetColinfo, kNoEditor.pxGetColinfo);
  take(installed.grFlashArea, h.grFlashArea, kNoEditor.grFlashArea);
  take(installed.gr_set_doc_modify_flag, h.gr_set_doc_modify_flag, kNoEditor.gr_set_doc_modify_flag);
  take(installed.geDrawText, h.geDrawText, kNoEditor.geDrawText);
  take(installed.mergeChart, h.mergeChart, kNoEditor.mergeChart);
  take(installed.geXferInDivertText, h.geXferInDivertText, kNoEditor.geXferInDivertText);
  take(installed.grValidateInset, h.grValidateInset, kNoEditor.grValidateInset);
  take(installed.tGetTextTemplate, h.tGetTextTemplate, kNoEditor.tGetTextTemplate);
  take(installed.rez_line, h.rez_line, kNoEditor.rez_line);
}
