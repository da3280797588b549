// The graphics editor's operations that the object library and the codec reach upward:
// refilling the window's colour ribbon, adding a colour through the shell, telling the
// open dialogs of a change, switching a presentation's view and letting the macro layer
// release an inset's data. The editor installs its functions when it starts; until then
// (a converter, a filter, a test) each hook does what a document without a window needs.
#pragma once

#include <cstdint>

struct GE;
struct cmap;
struct Kvtext;
struct thing;
struct InsetData;

struct GeEditorHooks {
  void (*loadColormapIntoRibbon)(GE* ge);
  int (*geAddColorToCmap)(GE* ge, cmap* map, const char* name, int transparent, uint32_t value, int c, int m,
                          int y, int k);
  void (*gePokeDialogs)(GE* ge, int code, void* data);
  void (*grSwitchPresentationMode)(GE* ge, int viewMode);
  void (*grDestroyInsetData)(GE* ge, void* insetData);
  // The pixel editor's zoom (tenths of a percent) and whether its image has colour.
  int (*pxGetRez)(GE* ge, void* pxState);
  int (*pxGetColinfo)(GE* ge, void* pxState);
  // Flashes a device rectangle of the document's window (the visual beep).
  void (*grFlashArea)(GE* ge, const int32_t* rect);
  // Marks the document modified.
  void (*gr_set_doc_modify_flag)(GE* ge);
  // Draws a laid-out text into the document's window within a device clip (x, y,
  // width, height); an error text of the caller's to free, or null.
  char* (*geDrawText)(GE* ge, Kvtext* text, const int32_t* clip);
  // The chart of a merged thing of the source appended to the target's charts: the
  // number the thing takes in the target (0: none).
  int (*mergeChart)(GE* source, GE* target, thing* t);
  // The texts of a merged document typed into the target's text being edited.
  void (*geXferInDivertText)(GE* target, GE* source);
  // An INSET thing's entry brought up to date (its data loaded again when missing or
  // stale): its show-as-icon flag.
  int (*grValidateInset)(GE* ge, InsetData* inset);
  // The placeholder whose content a templated thing is, or null. Without the editor
  // there is none: a placeholder's text in a picture scaled into a box scales with it,
  // as the editor's window zooms it.
  thing* (*tGetTextTemplate)(GE* ge, thing* t);
  // The device line width. The editor draws at the document's zoom ("REZ"); without it
  // the document is drawn at its own size and a line keeps its width.
  int (*rez_line)(GE* ge, int width);
};

// Code 10211 to the open dialogs: colour map 0 changed.
constexpr int kPokeColormapChanged = 10211;

// The hooks in force: the editor's once installed, else the window-less ones.
const GeEditorHooks& geHooks();
// What a document without an editor gets: no ribbon, no dialogs and no view to switch;
// a colour goes straight into the map; inset data, which no macro layer owns, is freed;
// no pixel editor (zoom 100 %, no colour) and no window to flash or draw text into; modifying only sets
// the document's modified bits; a merged thing keeps no chart, since no chart engine is there to copy it,
// and no text is being edited to take a merged text; an inset's entry, which no macro layer loads,
// stays as it is; no placeholder is found for a templated thing, and a line keeps its width.
const GeEditorHooks& geNoEditorHooks();
// Installs a table; a null entry keeps the window-less behaviour for that operation.
void geInstallHooks(const GeEditorHooks& hooks);
