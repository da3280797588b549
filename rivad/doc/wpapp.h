// What the document model asks of the Dedir application: creating an instance,
// the module's instance table and the instances macro values name, the instance
// cache, whether there is a selection, the attributes that typing would take, and
// marks for the ruler and the graphics assertion hook.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// A zero-filled instance with the magic word, owned by the task. With the flag it
// is its task's main instance and is listed in the module's table, which gives it
// the next unique id (from 1, never reused); otherwise its id stays -1.
WPX* WpAllocGlobalStuct(int task, int registerFlag);
// Frees an unlisted instance with its document, its undo log and what the edit
// layer and the application keep beside it.
void WpFreeGlobalStruct(WPX* wp);
// Set by the copy commands once an instance offers a selection: the offers of a
// freed instance forget it.
extern void (*WpForgetSelectionsHook)(WPX* wp);
// Frees an instance's display state; set by the display when it makes one (so that
// what links no display frees none).
extern void (*WpFreeDisplayHook)(WPX* wp);
// Frees the application's state of an instance; set when the first is made.
extern void (*WpFreeAppHook)(WPX* wp);
// Lists an instance in the module's table with the next unique id; the id.
int32_t WpAddWPX(WPX* wp);
// Takes an instance out of the table (it is not freed).
void WpUnlistWPX(WPX* wp);
int WpNumWPX();
WPX* WpFetchWPX(int index);
// The listed instance whose unique id the macro value holds; null when none has it.
WPX* KvWPXFromData(KelData data);

// Application kinds of the instances in an instance cache.
enum : int32_t {
  WP_CACHE_WP = 1,
  WP_CACHE_GE = 2,
  WP_CACHE_SS = 3,
  WP_CACHE_ME = 4,
  WP_CACHE_HTML = 14,
};

// An entry of an instance's cache of other applications' instances. A reference
// count of 0 marks a free slot, whose other fields mean nothing.
struct WpInstanceCacheEntry {
  int32_t cacheId;
  int32_t lastUsed;   // when it was last used (host time)
  int32_t refCnt;
  int32_t handleUid;  // the instance's handle in its own application
  int32_t appKind;    // WP_CACHE_*
  const char* name;   // none allowed
  bool isObject;      // held as an embedded object rather than a link
};

// The graphics module's functions that the Dedir module imports, bound by name
// from the module's export table (a {name, function} list ended by a null pair).
// Until it is bound the imports answer as when the module cannot be loaded.
struct GE;
struct WpExportEntry {
  const char* name;
  void (*func)();
};
// Binds the imports from the table (none unbinds); 1 when the table has them all.
int WpBindGraphicsExports(const WpExportEntry* table);
// The graphics instance a macro value names; null when none, or while unbound.
GE* KvGFXFromData(KelData data);

int WpHaveSelection(WPX* wp);
// Makes the offset lie inside the location's bead: a negative offset becomes 0 and
// a location at or past its bead's end becomes the start of the next bead. The
// bead must be one of the document's (an assertion failure otherwise).
void WpLegalizeLoc(WPX* wp, WpLoc* loc);
// The display's share: moves each selection end forward to a place where a cursor
// can stand (inside a flow, not in a part of a field that is not shown, inside its
// bead), or back from the document's end when nothing lies ahead.
void WpLegalizeCursor(WPX* wp);
// The same, looking first forward (as WpLegalizeCursor) or first back from each end.
void WpLegalizeCursorForwards(WPX* wp);
void WpLegalizeCursorBackwards(WPX* wp);
// The attributes typing at a location would take (the text it continues, or the
// paragraph's); the bead that gave them, 0 when the last fallback did (flags 0).
void WpCalculateTypingAttrs(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags);
int WpCalculateTypingAttrsBead(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* flags);
// With a selection, the first text or paragraph bead in it gives them.
void WpCalculateTypingAttrsOfSelection(WPX* wp, WpRange sel, WpTextAttrs* out, uint32_t* flags);
// 1 a text bead, -1 one in a symbol face, -2 the search stops, 0 it goes on; a
// field passed over moves *bead to its far end.
int WpTypingAttrsEligible(WPX* wp, int* bead, int forward, WpTextAttrs* attrs);
// Whether a face has the standard encoding (the task installs the font layer's
// answer; without it every face counts as standard).
extern int (*WpFaceIsStandardHook)(WPX* wp, const char* face);
// Whether the stored typing attributes belong to the current selection and change
// count; marking them as belonging (so that nothing recomputes them).
bool WpAreTypingAttrsCurrent(WPX* wp);
void WpDontUpdateTypingAttrs(WPX* wp);
// The display's share: remove the painted cursor (the unary one, or any). The
// display installs the hook that erases it when it makes an instance's state.
void DsUnDrawUnaryCursor(WPX* wp);
void DsUnPaintCursor(WPX* wp);
extern void (*WpUnPaintCursorHook)(WPX* wp);
void WpNeedNewStylesOnRuler(WPX* wp);
void badAssert(const char* file, int line);
// Sets the cursor and the other selection end to the location; with legalize the
// location is first made one where a cursor can stand.
void WpSetUnaryCursor(WPX* wp, int bead, int offset, bool legalize);
// Selects the whole frame holding the bead and marks the frame as selected.
void WpSelectFrame(WPX* wp, int bead);

// A conversion the Dedir task was started for: kind 1 the graphics document, kind
// 2 the ASCII-layout text, written to path.
struct WpConversionRequest {
  int kind;
  const char* path;
};
// Switches undo off, lays the document out and runs the export; its error code, 0
// for other kinds.
int16_t WpProcessConversion(WPX* wp, const WpConversionRequest* request);
