// Work items, the format stop bead and the line cache.
#include "fmwork.h"
#include "fmrefs.h"

#include <cstdlib>
#include <cstring>

#include "dsfonts.h"
#include "fmborder.h"
#include "fmutils.h"
#include "ofruntime.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpnav.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wptext.h"

namespace {

void removeAt(WPX* wp, int i) {
  std::memmove(wp->workItems + i, wp->workItems + i + 1, size_t(wp->numWorkItems - i - 1) * sizeof(FmWorkItem));
  if (--wp->numWorkItems == 0) {
    FmFree(wp, wp->workItems);
    wp->workItems = nullptr;
  }
}

template <class Pred>
void removeIf(WPX* wp, Pred drop) {
  for (int i = wp->numWorkItems - 1; i >= 0; --i)
    if (drop(wp->workItems[i])) removeAt(wp, i);
}

int findFirst(WPX* wp, int kind) {
  for (int i = 0; i < wp->numWorkItems; ++i)
    if (kind == 0 || wp->workItems[i].kind == kind) return i;
  return -1;
}

}  // namespace

void FmAddWorkItem(WPX* wp, const FmWorkItem* item) {
  FmReleaseLayoutHook = FmReleaseLayout;
  int at = wp->numWorkItems;
  for (int i = 0; i < wp->numWorkItems; ++i) {
    const FmWorkItem& w = wp->workItems[i];
    if (w.kind == item->kind && w.bead == item->bead) return;
  }
  for (int i = 0; i < wp->numWorkItems; ++i)
    if (wp->workItems[i].kind == item->kind && wp->workItems[i].bead > item->bead) {
      at = i;
      break;
    }
  wp->workItems = static_cast<FmWorkItem*>(FmResize(wp, wp->workItems, size_t(wp->numWorkItems + 1) * sizeof(FmWorkItem)));
  std::memmove(wp->workItems + at + 1, wp->workItems + at, size_t(wp->numWorkItems - at) * sizeof(FmWorkItem));
  wp->workItems[at] = *item;
  ++wp->numWorkItems;
}

int FmTestWorkItem(WPX* wp, FmWorkItem* out, int kind) {
  out->bead = 0;
  const int i = findFirst(wp, kind);
  if (i < 0) return 0;
  *out = wp->workItems[i];
  return 1;
}

int FmGetWorkItem(WPX* wp, FmWorkItem* out, int kind) {
  out->bead = 0;
  const int i = findFirst(wp, kind);
  if (i < 0) return 0;
  *out = wp->workItems[i];
  removeAt(wp, i);
  return 1;
}

int FmNextWorkItem(WPX* wp, FmWorkItem* out, int kind, int bead) {
  out->bead = 0;
  for (int i = 0; i < wp->numWorkItems; ++i)
    if (wp->workItems[i].kind == kind && wp->workItems[i].bead > bead) {
      *out = wp->workItems[i];
      return 1;
    }
  return 0;
}

void FmClearPageWorkItems(WPX* wp) {
  removeIf(wp, [](const FmWorkItem& w) { return w.kind >= 1 && w.kind <= 4; });
}

void FmClearFootnoteWorkItems(WPX* wp) {
  removeIf(wp, [](const FmWorkItem& w) { return w.kind == 4; });
}

void FmClearMainFlowFrameWorkItems(WPX* wp) {
  removeIf(wp, [wp](const FmWorkItem& w) { return w.kind == 1 && w.bead > wp->flowStart && w.bead < wp->flowEnd; });
}

void FmClearAllWorkItems(WPX* wp) {
  FmFree(wp, wp->workItems);
  wp->workItems = nullptr;
  wp->numWorkItems = 0;
}

void FmResetFormatStopBead(WPX* wp) { wp->formatStopBead = 0; }

void FmSetFormatStopBead(WPX* wp, int bead) {
  if (wp->formatStopBead != 0 && wp->formatStopBead < bead) return;
  wp->formatStopBead = bead;
}


// ---------------------------------------------------------------------------
// Line cache.

int readfromlinecache = 1;

namespace {

// Small blocks: a page's cache rarely holds more than a few dozen lines, and a
// block this size comes from the heap's free lists rather than fresh pages.
constexpr int kEntriesPerBlock = 64;

FmLineCache* cacheOf(WPX* wp) {
  if (!wp->lineCache) {
    FmReleaseLayoutHook = FmReleaseLayout;
    wp->lineCache = static_cast<FmLineCache*>(FmAlloc(wp, sizeof(FmLineCache)));
  }
  return wp->lineCache;
}

FmLineCacheEntry* poolAllocate(WPX* wp, FmLineCache* c) {
  if (c->blocksUsed == 0 || c->usedInBlock == kEntriesPerBlock) {
    if (c->blocksUsed == c->numBlocks) {
      c->blocks = static_cast<FmLineCacheEntry**>(FmResize(wp, c->blocks, size_t(c->numBlocks + 1) * sizeof(void*)));
      c->blocks[c->numBlocks++] =
          static_cast<FmLineCacheEntry*>(FmResize(wp, nullptr, kEntriesPerBlock * sizeof(FmLineCacheEntry)));
    }
    ++c->blocksUsed;
    c->usedInBlock = 0;
  }
  // Every field is written by the one caller, which fills the entry.
  return &c->blocks[c->blocksUsed - 1][c->usedInBlock++];
}

int textWidthOf(const FmURect* u) { return u->width - u->leftInset - u->rightInset; }

// The pieces of a split text after its gob (FmGob::piecesAfter) are of its kind:
// they are passed over.
template <class Test>
bool hasGobKind(const FmLine* l, Test test) {
  for (const FmGob *g = l->gobs, *end = g + l->numGobs; g < end; g += 1 + g->piecesAfter)
    if (test(g->kind)) return true;
  return false;
}

// A line's bucket is told by where it starts, bead and offset both: the lines of
// one paragraph start in few beads, and a bucket of its own for each keeps the
// chain a new line is checked against short.
int bucketOf(const FmLineCache* c, WpLoc start) {
  return int((uint32_t(start.bead) * 0x9E3779B1u + uint32_t(start.offset) * 0x85EBCA77u) >> 7) & (c->numBuckets - 1);
}

// A gob taken back from the cache keeps its misspellings only when it has marks;
// the display's state it never keeps.
void dropMisspellsAndDisplayState(WPX* wp, FmGob* gob) {
  if (gob->numMisspells <= 0 || !gob->misspells) {
    FmFree(wp, gob->misspells);
    gob->misspells = nullptr;
    gob->numMisspells = 0;
    gob->spellWord = 0;
  }
  FmFree(wp, gob->dsPtr);
  gob->dsWord = 0;
  gob->dsPtr = nullptr;
}

bool stopBeadWithin(WPX* wp, const FmLine* l) {
  return wp->formatStopBead && wp->formatStopBead >= l->start.bead && wp->formatStopBead <= l->end.bead;
}

// Empties the cache but leaves its on flag and stamp, and keeps its buckets and
// blocks for the next lines: every page laid out fills and empties it. Entries a
// line took back hold no gobs and have left their buckets, which only entries
// still kept can head: they are passed over.
void emptyCache(WPX* wp, FmLineCache* c) {
  for (int i = 0; i < c->blocksUsed; ++i) {
    const int n = i == c->blocksUsed - 1 ? c->usedInBlock : kEntriesPerBlock;
    for (FmLineCacheEntry* e = c->blocks[i]; e < c->blocks[i] + n; ++e) {
      if (!e->kept) continue;
      if (e->line.gobs) {
        for (int g = 0; g < e->line.numGobs; ++g) FmCleanGob(wp, &e->line.gobs[g]);
        FmReleaseGobArray(wp, &e->line);
      }
      e->line.numGobs = 0;
      c->buckets[bucketOf(c, e->line.start)] = nullptr;
    }
  }
  c->blocksUsed = c->usedInBlock = 0;
  c->entries = 0;
  c->lastAdded = c->likelyNext = nullptr;
}

// Gives back the cache's storage.
void freeCache(WPX* wp) {
  FmLineCache* c = wp->lineCache;
  emptyCache(wp, c);
  FmFree(wp, c->buckets);
  for (int i = 0; i < c->numBlocks; ++i) FmFree(wp, c->blocks[i]);
  FmFree(wp, c->blocks);
  FmFree(wp, c);
  wp->lineCache = nullptr;
}

void forgetTexts(FmLineCache* c) {
  for (FmLineCache::TextKept& k : c->textsKept) k.group = nullptr;
  c->textsKeptCount = 0;
}

// The last paragraph asked, whose bead may be another's in another state of the
// document.
void forgetLastParas(FmLineCache* c) {
  c->paraBead = 0;
  c->frameParaBead = c->frameParaBefore = 0;
}

// Forgets what was kept for paragraphs and texts once the document has changed
// since it was kept.
void forgetKeptOnChange(WPX* wp, FmLineCache* c) {
  if (c->keptChangeCount == wp->changeCount && c->keptBeadNum == wp->nextBeadNum &&
      c->keptStyleClears == wp->styleCacheClears)
    return;
  forgetLastParas(c);
  for (int i = 0; i < FmLineCache::kParasKept; ++i) c->parasKept[i].keyed = c->framesKept[i].keyed = false;
  forgetTexts(c);
  c->keptChangeCount = wp->changeCount;
  c->keptBeadNum = wp->nextBeadNum;
  c->keptStyleClears = wp->styleCacheClears;
}

// A paragraph bead's record; null for other beads.
const WpParaRec* paraRecOf(WPX* wp, int para) {
  return para >= 1 && para < wp->numBeads && WpClassOf(wp, para) == ED_PARAGRAPH
             ? WpBead<EdParagraphBead>(wp, para)->attrs
             : nullptr;
}

template <class T>
bool sameBytes(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

bool FmLineCacheOn(WPX* wp) { return wp->lineCache && wp->lineCache->on; }

using fmwork_detail::paraMemoUsable;
using fmwork_detail::urectMemoOn;

void FmActivateLineCache(WPX* wp) {
  FmLineCache* c = cacheOf(wp);
  c->on = true;
  c->stamp = wp->nextBeadNum;
  // Within a memo the document has not changed since the paragraph was looked up.
  if (urectMemoOn(wp, c)) return;
  forgetLastParas(c);
}

FmURectParaMemo::FmURectParaMemo(WPX* wp) : wp_(wp) {
  FmLineCache* c = cacheOf(wp);
  if (c->memoDepth++ > 0) return;
  c->memoStamp = wp->nextBeadNum;
  // What was kept before may come from another state of the document.
  forgetLastParas(c);
  c->runBead = 0;
  c->runText = nullptr;
  c->wrapSpaces = -1;
  c->wordBead = 0;
  c->wordText = nullptr;
  c->language = 0;
  c->paraFrom = 0;
  c->hyphBead = 0;
}

int fmwork_detail::textRunLength(WPX* wp, int bead, const char* text, int offset) {
  FmLineCache* c = wp->lineCache;
  const bool memo = urectMemoOn(wp, c);
  // The memo's answer was asked for inline (FmTextRunLength).
  const int n = int(std::strcspn(text, "\t\n"));
  if (memo) {
    c->runBead = bead;
    c->runText = text - offset;
    c->runStart = offset;
    c->runEnd = offset + n;
  }
  return n;
}

bool fmwork_detail::wrapSpacesSet(WPX* wp) {
  FmLineCache* c = wp->lineCache;
  const bool memo = urectMemoOn(wp, c);
  if (memo && c->wrapSpaces >= 0) return c->wrapSpaces != 0;
  const char* v = UPbyName("wpWrapSpaces");
  const bool set = v && std::atoi(v) != 0;
  if (memo) c->wrapSpaces = set ? 1 : 0;
  return set;
}

int fmwork_detail::visibleParaOf(WPX* wp, int bead) {
  FmLineCache* c = wp->lineCache;
  const bool memo = urectMemoOn(wp, c);
  if (memo && c->paraFrom == bead && bead != 0) return c->paraOfFrom;
  const int para = WpFindVerySafeVisibleParaBeadOfPara(wp, bead);
  if (memo) {
    c->paraFrom = bead;
    c->paraOfFrom = para;
  }
  return para;
}

FmParaHyphenation fmwork_detail::beadParaHyphenation(WPX* wp, int bead) {
  FmLineCache* c = wp->lineCache;
  const int para = WpFindParaBeadOfPara(wp, bead);
  FmParaHyphenation h{};
  // Most often the paragraph whose attributes the line holds.
  if (paraMemoUsable(wp, c) && para != 0 && c->paraBead == para) {
    h = {c->paraKeptAttrs->pa.hyphZone, c->paraKeptAttrs->pa.hyphMinFrag};
  } else {
    WpParaAttrs pa{};
    WpResolveParaAttrs(wp, &pa, para);
    h = {pa.hyphZone, pa.hyphMinFrag};
  }
  if (urectMemoOn(wp, c)) {
    c->hyphBead = bead;
    c->hyphPara = para ? para : bead;
    c->hyph = h;
  }
  return h;
}

int FmDocLanguage(WPX* wp) {
  FmLineCache* c = wp->lineCache;
  const bool memo = urectMemoOn(wp, c);
  if (memo && c->language != 0) return c->language;
  int language = 0;
  WpGetDictsAndLanguage(wp, nullptr, &language);
  if (memo) c->language = language;
  return language;
}

FmURectParaMemo::~FmURectParaMemo() {
  FmLineCache* c = wp_->lineCache;
  if (!c || c->memoDepth == 0) return;
  if (--c->memoDepth > 0 || (c->on && c->stamp == wp_->nextBeadNum)) return;
  forgetLastParas(c);
}

namespace {

void resolveInto(WPX* wp, int para, FmLineParaAttrs* out) {
  *out = FmLineParaAttrs{};
  WpResolveParaAttrs(wp, &out->pa, para);
  WpResolveBorderAttrs(wp, &out->ba, &out->flags, para);
  out->drawn = FmBorderDrawn(&out->ba, out->flags);
}

}  // namespace

namespace {

// The attributes of a paragraph other than the last asked: those kept for an equal
// paragraph, else resolved and kept.
[[gnu::noinline]] const FmLineParaAttrs* keptLineParaAttrs(WPX* wp, FmLineCache* c, int para) {
  forgetKeptOnChange(wp, c);
  const WpParaRec* rec = paraRecOf(wp, para);
  if (!rec) {
    resolveInto(wp, para, &c->paraAttrs);
    return &c->paraAttrs;
  }
  for (const FmLineCache::ParaKept& k : c->parasKept)
    if (k.keyed && (k.rec == rec || (k.style == rec->styleName && sameBytes(k.para, rec->para) &&
                                     sameBytes(k.border, rec->border))))
      return &k.attrs;
  FmLineCache::ParaKept& k = c->parasKept[c->nextParaKept];
  c->nextParaKept = (c->nextParaKept + 1) % FmLineCache::kParasKept;
  k = {true, rec->styleName, rec->para, rec->border, {}, rec};
  resolveInto(wp, para, &k.attrs);
  return &k.attrs;
}

[[gnu::noinline]] bool resolvedInFrame(WPX* wp, int para) {
  WpFrameAttrs fa;
  return WpResolveFrameAttrs(wp, &fa, para) != 0;
}

// Whether a paragraph other than the last asked lies in a frame: as kept for an
// equal paragraph, else resolved and kept.
[[gnu::noinline]] bool keptInFrame(WPX* wp, FmLineCache* c, int para) {
  forgetKeptOnChange(wp, c);
  const WpParaRec* rec = paraRecOf(wp, para);
  if (!rec) return resolvedInFrame(wp, para);
  for (const FmLineCache::FrameKept& k : c->framesKept)
    if (k.keyed && (k.rec == rec || (k.style == rec->styleName && sameBytes(k.frame, rec->frame)))) return k.in;
  const bool in = resolvedInFrame(wp, para);
  c->framesKept[c->nextFrameKept] = {true, in, rec->styleName, rec->frame, rec};
  c->nextFrameKept = (c->nextFrameKept + 1) % FmLineCache::kParasKept;
  return in;
}

}  // namespace

const FmLineParaAttrs* fmwork_detail::resolveLineParaAttrs(WPX* wp, int para, FmLineParaAttrs* own) {
  FmLineCache* c = wp->lineCache;
  if (!paraMemoUsable(wp, c)) {
    resolveInto(wp, para, own);
    return own;
  }
  if (c->paraBead != para) {
    c->paraKeptAttrs = keptLineParaAttrs(wp, c, para);
    c->paraBead = para;
  }
  return c->paraKeptAttrs;
}

bool fmwork_detail::lineParaInFrame(WPX* wp, int para) {
  FmLineCache* c = wp->lineCache;
  if (!paraMemoUsable(wp, c)) return resolvedInFrame(wp, para);
  if (c->frameParaBead == para) return c->frameParaIn;
  if (c->frameParaBefore == para) return c->frameParaBeforeIn;
  c->frameParaBefore = c->frameParaBead;
  c->frameParaBeforeIn = c->frameParaIn;
  c->frameParaIn = keptInFrame(wp, c, para);
  c->frameParaBead = para;
  return c->frameParaIn;
}

int FmResolveBeadTextAttrs(WPX* wp, int bead, WpTextAttrs* out) {
  FmLineCache* c = wp->lineCache;
  const EdBead* b = bead >= 1 && bead < wp->numBeads ? wp->beads[bead] : nullptr;
  const int cls = b ? b->beadClass : 0;
  if (!urectMemoOn(wp, c) || (cls != ED_TEXT && cls != ED_ERROR && cls != ED_PARAGRAPH)) {
    WpResolveTextAttrs(wp, out, bead);
    return WpFindAttsInTable(wp, out);
  }
  // The style the resolution takes: the paragraph's own, or that of the paragraph
  // the bead belongs to.
  const int para = cls == ED_PARAGRAPH ? bead : EdSearchForBeadType(wp, bead, ED_PARAGRAPH);
  const char* style = para ? WpBead<EdParagraphBead>(wp, para)->attrs->styleName : nullptr;
  const WpTextGroup* group = WpBeadTextGroup(b);
  forgetKeptOnChange(wp, c);
  const uint64_t key = (reinterpret_cast<uintptr_t>(group) ^ (reinterpret_cast<uintptr_t>(style) * 31)) *
                       0x9E3779B97F4A7C15ull;
  static_assert(FmLineCache::kTextsKept == 32, "the first slot is the key's top five bits");
  int i = int(key >> 59);
  for (; c->textsKept[i].group; i = (i + 1) % FmLineCache::kTextsKept) {
    const FmLineCache::TextKept& k = c->textsKept[i];
    if (k.group == group && k.style == style) {
      *out = k.attrs;
      return k.dex;
    }
  }
  WpResolveTextAttrs(wp, out, bead);
  const int dex = WpFindAttsInTable(wp, out);
  if (c->textsKeptCount >= FmLineCache::kTextsKept * 3 / 4) {
    forgetTexts(c);
    i = int(key >> 59);
  }
  c->textsKept[i] = {group, style, *out, dex};
  ++c->textsKeptCount;
  return dex;
}

void FmForgetTextAttrs(WPX* wp) {
  if (!wp->lineCache) return;
  forgetTexts(wp->lineCache);
}

void FmDeactivateLineCache(WPX* wp) {
  if (!wp->lineCache) return;
  wp->lineCache->on = false;
  emptyCache(wp, wp->lineCache);
}

void FmCleanLineCache(WPX* wp) {
  if (!wp->lineCache) return;
  if (wp->lineCache->on) emptyCache(wp, wp->lineCache);
  else freeCache(wp);
}

void FmAddLineToCache(WPX* wp, FmLine* line) {
  FmLineCache* c = wp->lineCache;
  if (!c || (line->flags & FM_LINE_DIRTY) || !line->start.bead || !line->end.bead) return;
  if (FmLineKindOf(line) != FM_TEXT_LINE || !line->urect || !line->urect->rect) return;
  if ((line->flags & FM_LINE_QUEUED) || stopBeadWithin(wp, line)) return;
  if (line->status == FM_STOP || line->status == FM_ROW_STRT) return;
  // Nor a line with borders; nor one that anchors a frame or refers to a note,
  // whose formatting queues their work, which a line from the cache would not; nor
  // one showing the count of pages, which may have changed since.
  if (hasGobKind(line, [](int k) { return FmGobIsBorderKind(k) || k == FM_FRAME_ANCH; })) return;
  for (int b = line->start.bead; b < line->end.bead && b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_FIELD_START &&
        (WpBead<EdFieldStartBead>(wp, b)->fieldType == 4 || WpBead<EdFieldStartBead>(wp, b)->fieldType == 20))
      return;
  if (c->stamp != wp->nextBeadNum) emptyCache(wp, c);
  // The first line after an empty sizes the buckets to the document.
  if (c->entries == 0) {
    int n = 1;
    while (n < (wp->numBeads - 1) / 10 + 1) n *= 2;
    if (n != c->numBuckets) {
      FmFree(wp, c->buckets);
      c->buckets = static_cast<FmLineCacheEntry**>(FmAlloc(wp, size_t(n) * sizeof(void*)));
      c->numBuckets = n;
    }
  }
  const int b = bucketOf(c, line->start);
  const FmURect* u = line->urect;
  const int width = textWidthOf(u), rk = FmRectKindOf(u->rect), uk = FmURectKindOf(u);
  for (FmLineCacheEntry* e = c->buckets[b]; e; e = e->next)
    if (e->line.start.bead == line->start.bead && e->line.start.offset == line->start.offset && e->textWidth == width &&
        e->rectKind == rk && e->urectKind == uk && ((e->line.flags ^ line->flags) & FM_LINE_NOHYPH) == 0)
      return;
  FmLineCacheEntry* e = poolAllocate(wp, c);
  ++c->entries;
  e->textWidth = width;
  e->rectKind = rk;
  e->urectKind = uk;
  e->urectFlag = u->flags & FM_URECT_HEADING;
  e->line = *line;
  e->line.urect = nullptr;
  e->next = c->buckets[b];
  e->prev = nullptr;
  if (e->next) e->next->prev = e;
  c->buckets[b] = e;
  e->added = nullptr;
  e->kept = true;
  if (c->lastAdded) c->lastAdded->added = e;
  c->lastAdded = e;
  line->numGobs = 0;
  line->gobs = nullptr;
  line->gobsInStore = 0;
}

int fmwork_detail::lineFromCache(WPX* wp, FmLine* line) {
  FmLineCache* c = wp->lineCache;
  if (!readfromlinecache || !c || !c->buckets || !line->start.bead || FmLineKindOf(line) != FM_TEXT_LINE ||
      !line->urect || !line->urect->rect)
    return 0;
  if (c->stamp != wp->nextBeadNum) {
    emptyCache(wp, c);
    return 0;
  }
  const int b = bucketOf(c, line->start);
  const FmURect* u = line->urect;
  const int width = textWidthOf(u), rk = FmRectKindOf(u->rect), uk = FmURectKindOf(u), uf = u->flags & FM_URECT_HEADING;
  // An entry's key (all but the heading flag and the stop bead) is never cached
  // twice, so at most one entry answers, wherever it is looked for.
  const auto answers = [&](const FmLineCacheEntry* e) {
    const FmLine& cached = e->line;
    return cached.start.bead == line->start.bead && cached.start.offset == line->start.offset &&
           e->textWidth == width && e->rectKind == rk && e->urectKind == uk && e->urectFlag == uf &&
           !((cached.flags ^ line->flags) & FM_LINE_NOHYPH) && !stopBeadWithin(wp, &cached);
  };
  FmLineCacheEntry* e = c->likelyNext;
  if (!e || !e->kept || !answers(e)) {
    e = c->buckets[b];
    while (e && !answers(e)) e = e->next;
  }
  if (!e) return 0;
  const FmLine& cached = e->line;
  // A picture's size depends on where its line stands.
  if (cached.y != line->y && hasGobKind(&cached, [](int k) { return k == FM_BITMAP; })) return 0;
  // The entry's gobs move into the line (as a copy would leave them) and the entry
  // leaves the cache; the line goes back into it when it is cleaned again.
  const int x = line->x, y = line->y;
  FmCleanLine(wp, line);
  FmURect* back = line->urect;
  *line = cached;
  line->urect = back;
  const int dx = x - cached.x, dy = y - cached.y;
  line->x = x;
  line->y = y;
  // The array's bounds held apart: a block freed in the loop leaves them as they are.
  for (FmGob *gob = line->gobs, *end = gob + line->numGobs; gob < end; ++gob) {
    gob->line = line;
    gob->x += dx;
    gob->y += dy;
    // One test for the two blocks most gobs lack.
    if (reinterpret_cast<uintptr_t>(gob->misspells) | reinterpret_cast<uintptr_t>(gob->dsPtr)) {
      dropMisspellsAndDisplayState(wp, gob);
    } else {
      gob->spellWord = 0;
      gob->numMisspells = 0;
      gob->dsWord = 0;
    }
    gob->gobFlags &= uint8_t(~FM_GOB_STRETCHABLE);
  }
  e->line.numGobs = 0;
  e->line.gobs = nullptr;
  if (e->prev) e->prev->next = e->next;
  else c->buckets[b] = e->next;
  if (e->next) e->next->prev = e->prev;
  e->kept = false;
  c->likelyNext = e->added;
  return 1;
}
