// The instance's pools of attribute records: creation with defaults, interning by
// hash and byte comparison, copy on write, tab-stop resizing, the move of a whole
// pool into another instance, and deletion. Records hold interned name pointers, so
// equal content is equal bytes; records are zero-filled and carry no padding.
#include "wpattrs.h"

#include <cstdio>
#include <cstring>

#include "ofruntime.h"
#include "wpstyle.h"

namespace {

bool hasBuckets(int kind) {
  return kind == ED_TEXT || kind == ED_PARAGRAPH || kind == ED_STYLE || kind == ED_ERROR ||
         kind == ED_CELL_END;
}

size_t fixedSize(int kind) {
  switch (kind) {
    case ED_TEXT:
    case ED_ERROR:
      return sizeof(WpTextRec);
    case ED_PARAGRAPH:
      return sizeof(WpParaRec);
    case ED_STYLE:
      return sizeof(WpStyleRec);
    case ED_CELL_END:
      return sizeof(WpCellRec);
    default:
      return 0;
  }
}

int hashBytes(const unsigned char* p, size_t n) {
  unsigned h = 0;
  for (size_t i = 0; i < n; ++i) {
    h = 2 * h + p[i];
    while (h > 1008) h -= 1009;
  }
  return int(h);
}

WpAttrsHeader* privateCopy(WPX* wp, const WpAttrsHeader* rec) {
  size_t size = EdPooledAttrsSize(wp, rec);
  auto* copy = static_cast<WpAttrsHeader*>(TaskAlloc(wp->task, size));
  std::memcpy(copy, rec, size);
  copy->poolFlags &= uint8_t(~WP_POOLED);
  return copy;
}

// Repoints the beads of an array of known length (the document array has no
// terminator) and the saved field values they hold.
void repointBeads(WPX* wp, EdBead** beads, int n, const WpAttrsHeader* oldRec,
                  WpAttrsHeader* newRec) {
  for (int i = 0; i < n; ++i) {
    EdBead* b = beads[i];
    if (!b) continue;
    if (EdBeadAttrs(b) == oldRec) EdSetBeadAttrs(b, newRec);
    if (b->beadClass == ED_FIELD_START)
      EdUpdatePooledAttrPtrs(wp, static_cast<EdFieldStartBead*>(b)->savedValue, oldRec, newRec);
  }
}

template <class R>
R* resizeTabs(WPX* wp, R* rec, int n) {
  int old = rec->numTabs < 0 ? 0 : rec->numTabs;
  if (n < 0) n = 0;
  auto* r = static_cast<R*>(TaskRealloc(wp->task, rec, sizeof(R) + size_t(n) * sizeof(WpTabStop)));
  if (n > old) std::memset(WpRecTabs(r) + old, 0, size_t(n - old) * sizeof(WpTabStop));
  r->numTabs = int16_t(n);
  return r;
}

}  // namespace

WpAttrsHeader* EdBeadAttrs(EdBead* b) {
  switch (b->beadClass) {
    case ED_TEXT:
      return reinterpret_cast<WpAttrsHeader*>(static_cast<EdTextBead*>(b)->attrs);
    case ED_PARAGRAPH:
      return reinterpret_cast<WpAttrsHeader*>(static_cast<EdParagraphBead*>(b)->attrs);
    case ED_STYLE:
      return reinterpret_cast<WpAttrsHeader*>(static_cast<EdStyleBead*>(b)->attrs);
    case ED_ERROR:
      return reinterpret_cast<WpAttrsHeader*>(static_cast<EdErrorBead*>(b)->attrs);
    case ED_CELL_END:
      return reinterpret_cast<WpAttrsHeader*>(static_cast<EdCellEndBead*>(b)->attrs);
    default:
      return nullptr;
  }
}

void EdSetBeadAttrs(EdBead* b, WpAttrsHeader* rec) {
  switch (b->beadClass) {
    case ED_TEXT:
      static_cast<EdTextBead*>(b)->attrs = reinterpret_cast<WpTextRec*>(rec);
      break;
    case ED_PARAGRAPH:
      static_cast<EdParagraphBead*>(b)->attrs = reinterpret_cast<WpParaRec*>(rec);
      break;
    case ED_STYLE:
      static_cast<EdStyleBead*>(b)->attrs = reinterpret_cast<WpStyleRec*>(rec);
      break;
    case ED_ERROR:
      static_cast<EdErrorBead*>(b)->attrs = reinterpret_cast<WpTextRec*>(rec);
      break;
    case ED_CELL_END:
      static_cast<EdCellEndBead*>(b)->attrs = reinterpret_cast<WpCellRec*>(rec);
      break;
    default:
      break;
  }
}

int WpBufHashVal(WPX*, const void* bytes, size_t length) {
  return hashBytes(static_cast<const unsigned char*>(bytes), length);
}

int WpStrHashVal(WPX*, const char* text) {
  return hashBytes(reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

bool WpSameBufQuick(WPX*, const void* a, const void* b, size_t length) {
  return std::memcmp(a, b, length / 4 * 4) == 0;
}

void EdInitPooledAttrs(WPX* wp) {
  auto* pools = static_cast<WpPools*>(TaskCalloc(wp->task, 1, sizeof(WpPools)));
  for (int k = 0; k < WP_POOL_SLOTS; ++k)
    if (hasBuckets(k))
      pools->slots[k] =
          static_cast<WpPoolNode**>(TaskCalloc(wp->task, WP_POOL_BUCKETS, sizeof(WpPoolNode*)));
  wp->pools = pools;
}

WpAttrsHeader* EdCreatePooledAttrs(WPX* wp, int kind) {
  size_t size = fixedSize(kind);
  if (!size) return nullptr;
  auto* rec = static_cast<WpAttrsHeader*>(TaskCalloc(wp->task, 1, size));
  rec->kind = uint16_t(kind);
  if (kind == ED_PARAGRAPH) {
    reinterpret_cast<WpParaRec*>(rec)->styleName = WpGetTopStyleName(wp);
  } else if (kind == ED_ERROR) {
    auto* t = reinterpret_cast<WpTextRec*>(rec);
    t->text.v.textFlags = WP_TF_BOLD;
    t->text.textMask = WP_TM_BOLD;
  }
  return rec;
}

size_t EdPooledAttrsSize(WPX*, const WpAttrsHeader* rec) {
  switch (rec->kind) {
    case ED_PARAGRAPH: {
      int n = reinterpret_cast<const WpParaRec*>(rec)->numTabs;
      return sizeof(WpParaRec) + size_t(n < 0 ? 0 : n) * sizeof(WpTabStop);
    }
    case ED_STYLE: {
      int n = reinterpret_cast<const WpStyleRec*>(rec)->numTabs;
      return sizeof(WpStyleRec) + size_t(n < 0 ? 0 : n) * sizeof(WpTabStop);
    }
    default:
      return fixedSize(rec->kind);
  }
}

WpAttrsHeader* EdAddPooledAttrs(WPX* wp, WpAttrsHeader* rec) {
  if (!rec) return nullptr;
  if (rec->poolFlags & WP_POOLED) return rec;
  if (!wp->pools || rec->kind >= WP_POOL_SLOTS || !wp->pools->slots[rec->kind]) return rec;
  rec->poolFlags |= WP_POOLED;
  size_t size = EdPooledAttrsSize(wp, rec);
  WpPoolNode*& head = wp->pools->slots[rec->kind][WpBufHashVal(wp, rec, size)];
  for (WpPoolNode* n = head; n; n = n->next) {
    // Sizes are compared first so that a record with fewer tab stops is never read
    // past its end.
    if (EdPooledAttrsSize(wp, n->record) == size && WpSameBufQuick(wp, n->record, rec, size)) {
      TaskFree(wp->task, rec);
      return n->record;
    }
  }
  auto* node = static_cast<WpPoolNode*>(TaskAlloc(wp->task, sizeof(WpPoolNode)));
  node->record = rec;
  node->next = head;
  head = node;
  return rec;
}

WpAttrsHeader* EdCopyPooledAttrs(WPX* wp, WpAttrsHeader* rec) {
  if (!rec || !(rec->poolFlags & WP_POOLED)) return rec;
  return privateCopy(wp, rec);
}

WpAttrsHeader* EdCopyPooledAttrsReally(WPX* wp, const WpAttrsHeader* rec) {
  return rec ? privateCopy(wp, rec) : nullptr;
}

void EdFreePooledAttrs(WPX* wp, WpAttrsHeader* rec) {
  if (rec && !(rec->poolFlags & WP_POOLED)) TaskFree(wp->task, rec);
}

WpParaRec* edNormalizePooledParaAttrsSize(WPX* wp, WpParaRec* rec, int n) {
  return resizeTabs(wp, rec, n);
}

WpStyleRec* edNormalizePooledStyleAttrsSize(WPX* wp, WpStyleRec* rec, int n) {
  return resizeTabs(wp, rec, n);
}

void EdUpdatePooledAttrPtrs(WPX* wp, EdBead** array, const WpAttrsHeader* oldRec,
                            WpAttrsHeader* newRec) {
  if (!array || oldRec == newRec) return;
  int n = 0;
  while (array[n]) ++n;
  repointBeads(wp, array, n, oldRec, newRec);
}

namespace {

// Takes every chain node of the pools apart: fn gets each record, then the node,
// the bucket arrays and the table are freed and the instance is left without pools.
template <class Fn>
void dismantlePools(WPX* wp, Fn fn) {
  WpPools* pools = wp->pools;
  if (!pools) return;
  for (int k = 0; k < WP_POOL_SLOTS; ++k) {
    WpPoolNode** buckets = pools->slots[k];
    if (!buckets) continue;
    for (int h = 0; h < WP_POOL_BUCKETS; ++h) {
      for (WpPoolNode* n = buckets[h]; n;) {
        WpPoolNode* next = n->next;
        fn(n->record);
        TaskFree(wp->task, n);
        n = next;
      }
    }
    TaskFree(wp->task, buckets);
  }
  TaskFree(wp->task, pools);
  wp->pools = nullptr;
}

}  // namespace

void EdTransferPooledAttrsToWP(WPX* target, WPX* source) {
  dismantlePools(source, [target, source](WpAttrsHeader* rec) {
    rec->poolFlags &= uint8_t(~WP_POOLED);
    WpAttrsHeader* kept = EdAddPooledAttrs(target, rec);
    if (kept == rec) return;
    if (source->numBeads > 1)
      repointBeads(source, source->beads + 1, source->numBeads - 1, rec, kept);
    if (source->numClipBeads > 1)
      repointBeads(source, source->clipBeads + 1, source->numClipBeads - 1, rec, kept);
    if (source->numAuxBeads > 1)
      repointBeads(source, source->auxBeads + 1, source->numAuxBeads - 1, rec, kept);
  });
}

void EdDeleteAllPooledAttrs(WPX* wp) {
  dismantlePools(wp, [wp](WpAttrsHeader* rec) { TaskFree(wp->task, rec); });
}

void WpCheckPooledAttrs(WPX* wp) {
  if (!wp->pools) return;
  for (int k = 0; k < WP_POOL_SLOTS; ++k) {
    WpPoolNode** buckets = wp->pools->slots[k];
    if (!buckets) continue;
    for (int h = 0; h < WP_POOL_BUCKETS; ++h)
      for (WpPoolNode* n = buckets[h]; n; n = n->next)
        if (n->record->kind != k) {
          char msg[100];
          std::snprintf(msg, sizeof msg, "WpCheckPooledAttrs: In class %d pool, saw class of %d", k,
                        n->record->kind);
          taskAbort(msg);
        }
  }
}
