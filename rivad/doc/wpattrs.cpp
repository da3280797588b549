// The instance's pools of attribute records: creation with defaults, interning by
// hash and byte comparison, copy on write, tab-stop resizing, the move of a whole
// pool into another instance, and deletion. Records hold interned name pointers, so
// equal content is equal bytes; records are zero-filled and carry no padding.
#include "wpattrs.h"

#include <cstdint>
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

// h becomes 2h + b for each byte, kept below 1009 by subtracting 1009. Since h
// stays below 1009 that is 2h + b modulo 1009, so a block of bytes adds up at once:
// over a block of C bytes h becomes h * 2^C plus each byte times 2 to the power of
// the bytes after it in the block, all modulo 1009. Records are hashed each time
// they are pooled, so the sum is kept to a form the compiler can vectorise.
constexpr size_t HASH_BLOCK = 1024;
struct HashWeights {
  int16_t w[HASH_BLOCK];  // w[k] = 2^(HASH_BLOCK - 1 - k) mod 1009
  uint32_t blockShift;    // 2^HASH_BLOCK mod 1009
};
constexpr HashWeights hashWeights() {
  HashWeights t{};
  uint32_t p = 1;
  for (size_t k = HASH_BLOCK; k-- > 0;) {
    t.w[k] = int16_t(p);
    p = p * 2 % 1009;
  }
  t.blockShift = p;
  return t;
}
constexpr HashWeights kHashWeights = hashWeights();

// The bytes times their weights; a block's sum stays below 2^10 * 2^8 * 2^10.
uint32_t weightedSum(const unsigned char* p, const int16_t* w, size_t n) {
  uint32_t sum = 0;
  for (size_t k = 0; k < n; ++k) sum += uint32_t(p[k]) * uint32_t(w[k]);
  return sum;
}

int hashBytes(const unsigned char* p, size_t n) {
  // Short texts (keywords, names): 2h + b without reduction stays below 2^8 * 2^32
  // over 32 bytes, so one reduction at the end gives the same value.
  if (n <= 32) {
    uint64_t h = 0;
    for (size_t i = 0; i < n; ++i) h = 2 * h + p[i];
    return int(h % 1009);
  }
  uint32_t h = 0;
  size_t i = 0;
  for (; i + HASH_BLOCK <= n; i += HASH_BLOCK)
    h = (h * kHashWeights.blockShift + weightedSum(p + i, kHashWeights.w, HASH_BLOCK) % 1009) % 1009;
  size_t t = n - i;
  if (t) {
    // The last t bytes take the weights of the end of a block; h moves up by 2^t.
    uint32_t shift = uint32_t(kHashWeights.w[HASH_BLOCK - 1 - t]);
    h = (h * shift + weightedSum(p + i, kHashWeights.w + (HASH_BLOCK - t), t) % 1009) % 1009;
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
  WpAttrsHeader* rec = nullptr;
  if (WpPools* pools = wp->pools; pools && pools->spare[kind]) {
    rec = pools->spare[kind];
    pools->spare[kind] = nullptr;
    std::memset(rec, 0, size);
  } else {
    rec = static_cast<WpAttrsHeader*>(TaskCalloc(wp->task, 1, size));
  }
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

namespace {
// The size of a record with its tab stops; inlined where records are pooled.
[[gnu::always_inline]] inline size_t recordSize(const WpAttrsHeader* rec) {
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
}  // namespace

size_t EdPooledAttrsSize(WPX*, const WpAttrsHeader* rec) { return recordSize(rec); }

WpAttrsHeader* EdAddPooledAttrs(WPX* wp, WpAttrsHeader* rec) {
  if (!rec) return nullptr;
  if (rec->poolFlags & WP_POOLED) return rec;
  if (!wp->pools || rec->kind >= WP_POOL_SLOTS || !wp->pools->slots[rec->kind]) return rec;
  WpPools* pools = wp->pools;
  int kind = rec->kind;
  rec->poolFlags |= WP_POOLED;
  size_t size = recordSize(rec);
  // Sizes are compared first so that a record with fewer tab stops is never read
  // past its end. Pooled records differ in their bytes, so a recent record equal
  // to this one is the one the hash would find. Whole words are compared, as
  // WpSameBufQuick does.
  auto same = [&](const WpAttrsHeader* kept) {
    return recordSize(kept) == size && std::memcmp(kept, rec, size / 4 * 4) == 0;
  };
  auto duplicate = [&](WpAttrsHeader* kept) {
    if (pools->spare[kind]) TaskFree(wp->task, pools->spare[kind]);
    pools->spare[kind] = rec;
    return kept;
  };
  WpAttrsHeader** recent = pools->recent[kind];
  for (int i = 0; i < WP_POOL_RECENT; ++i)
    if (recent[i] && same(recent[i])) return duplicate(recent[i]);
  auto remember = [&](WpAttrsHeader* kept) {
    recent[pools->nextRecent[kind]] = kept;
    pools->nextRecent[kind] = (pools->nextRecent[kind] + 1) % WP_POOL_RECENT;
    return kept;
  };
  WpPoolNode*& head = pools->slots[kind][WpBufHashVal(wp, rec, size)];
  for (WpPoolNode* n = head; n; n = n->next)
    if (same(n->record)) return remember(duplicate(n->record));
  auto* node = static_cast<WpPoolNode*>(TaskAlloc(wp->task, sizeof(WpPoolNode)));
  node->record = rec;
  node->next = head;
  head = node;
  return remember(rec);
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
    TaskFree(wp->task, pools->spare[k]);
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
    if (source->numPrimBeads > 1)
      repointBeads(source, source->primBeads + 1, source->numPrimBeads - 1, rec, kept);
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
