// Pooled attribute records: one interned record per distinct content, shared by
// every bead that has it, looked up through per-kind hash tables of the instance.
// Records are immutable while pooled; a change is made on a private copy.
#pragma once

#include "wpdoc.h"

constexpr int WP_POOL_SLOTS = 38;
constexpr int WP_POOL_BUCKETS = 1010;

struct WpPoolNode {
  WpPoolNode* next;
  WpAttrsHeader* record;
};
constexpr int WP_POOL_RECENT = 4;
struct WpPools {
  WpPoolNode** slots[WP_POOL_SLOTS];  // bucket arrays for kinds 1, 2, 3, 9, 10
  // Per kind: the records pooled or found last, tried before the hash (a document
  // repeats a few records bead after bead), the next of them to replace, and a
  // record given back as a duplicate, kept for the next record to be created.
  WpAttrsHeader* recent[WP_POOL_SLOTS][WP_POOL_RECENT];
  int nextRecent[WP_POOL_SLOTS];
  WpAttrsHeader* spare[WP_POOL_SLOTS];
};

void EdInitPooledAttrs(WPX* wp);
WpAttrsHeader* EdCreatePooledAttrs(WPX* wp, int kind);
size_t EdPooledAttrsSize(WPX* wp, const WpAttrsHeader* rec);
WpAttrsHeader* EdAddPooledAttrs(WPX* wp, WpAttrsHeader* rec);
WpAttrsHeader* EdCopyPooledAttrs(WPX* wp, WpAttrsHeader* rec);
WpAttrsHeader* EdCopyPooledAttrsReally(WPX* wp, const WpAttrsHeader* rec);
void EdFreePooledAttrs(WPX* wp, WpAttrsHeader* rec);
WpParaRec* edNormalizePooledParaAttrsSize(WPX* wp, WpParaRec* rec, int n);
WpStyleRec* edNormalizePooledStyleAttrsSize(WPX* wp, WpStyleRec* rec, int n);
void EdTransferPooledAttrsToWP(WPX* target, WPX* source);

// The reader's entry points to the pools of the instance it reads.
inline WpAttrsHeader* EdReaderCreatePooledAttrs(WPX* reader, int kind) {
  return EdCreatePooledAttrs(reader, kind);
}
inline WpAttrsHeader* EdReaderAddPooledAttrs(WPX* reader, WpAttrsHeader* rec) {
  return EdAddPooledAttrs(reader, rec);
}
inline void EdReaderFreePooledAttrs(WPX* reader, WpAttrsHeader* rec) { EdFreePooledAttrs(reader, rec); }
void EdUpdatePooledAttrPtrs(WPX* wp, EdBead** array, const WpAttrsHeader* oldRec,
                            WpAttrsHeader* newRec);
void EdDeleteAllPooledAttrs(WPX* wp);
void WpCheckPooledAttrs(WPX* wp);
int WpBufHashVal(WPX* wp, const void* bytes, size_t length);
int WpStrHashVal(WPX* wp, const char* text);
bool WpSameBufQuick(WPX* wp, const void* a, const void* b, size_t length);

// The attribute record of a bead of class 1, 2, 3, 9 or 10, else none.
WpAttrsHeader* EdBeadAttrs(EdBead* bead);
void EdSetBeadAttrs(EdBead* bead, WpAttrsHeader* rec);

template <class R>
inline R* EdAddPooled(WPX* wp, R* rec) {
  return reinterpret_cast<R*>(EdAddPooledAttrs(wp, &rec->h));
}
template <class R>
inline R* EdCopyPooled(WPX* wp, R* rec) {
  return reinterpret_cast<R*>(EdCopyPooledAttrs(wp, &rec->h));
}
