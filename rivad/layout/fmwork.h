// Three mechanisms the page, urect and line formatters share: the work-item queue
// of things met while laying out lines (frames, footnotes, section and page
// breaks), the format stop bead that a partial reformat stops at, and the line
// cache that gives back the lines of a page formatted again from scratch.
#pragma once

#include "fmtypes.h"

void FmAddWorkItem(WPX* wp, const FmWorkItem* item);
int FmGetWorkItem(WPX* wp, FmWorkItem* out, int kind);
int FmTestWorkItem(WPX* wp, FmWorkItem* out, int kind);
int FmNextWorkItem(WPX* wp, FmWorkItem* out, int kind, int bead);
void FmClearPageWorkItems(WPX* wp);
void FmClearFootnoteWorkItems(WPX* wp);
void FmClearMainFlowFrameWorkItems(WPX* wp);
void FmClearAllWorkItems(WPX* wp);

void FmResetFormatStopBead(WPX* wp);
void FmSetFormatStopBead(WPX* wp, int bead);
inline int FmBeadIsFormatStopBead(WPX* wp, int bead);

// Whether lines are read back from the cache (on by default).
extern int readfromlinecache;
void FmActivateLineCache(WPX* wp);
void FmDeactivateLineCache(WPX* wp);
void FmCleanLineCache(WPX* wp);
bool FmLineCacheOn(WPX* wp);
void FmAddLineToCache(WPX* wp, FmLine* line);
inline int FmLineFromCache(WPX* wp, FmLine* line);
// A paragraph's attributes and border attributes as its lines use them; drawn is
// whether any border side or shading of them is drawn (FmBorderDrawn).
struct FmLineParaAttrs {
  WpParaAttrs pa;
  WpBorderAttrs ba;
  uint32_t flags;
  bool drawn;
};
// The paragraph's attributes, resolved once per paragraph while the cache is on or
// a urect is being laid out: the answer is the kept copy, valid until the next
// call; otherwise they are resolved into own, which is answered.
inline const FmLineParaAttrs* FmResolveLineParaAttrs(WPX* wp, int para, FmLineParaAttrs* own);
// Whether the paragraph lies in a frame (WpResolveFrameAttrs), asked of every line;
// kept for the last paragraph as its attributes are.
inline bool FmLineParaInFrame(WPX* wp, int para);
// A text, error or paragraph bead's resolved text attributes (WpResolveTextAttrs)
// and their index in the font table (WpFindAttsInTable): kept while a urect is
// laid out for the beads that share a record and a paragraph style.
int FmResolveBeadTextAttrs(WPX* wp, int bead, WpTextAttrs* out);
// Forgets the kept text attributes (their indexes leave with the font table).
void FmForgetTextAttrs(WPX* wp);
// The length of the text from a text bead's offset to its next tab, new line or
// end, and whether "wpWrapSpaces" is set: while a urect is laid out each is found
// once (a bead's run once for all its lines).
inline int FmTextRunLength(WPX* wp, int bead, const char* text, int offset);
inline bool FmWrapSpacesSet(WPX* wp);
// WpFindVerySafeVisibleParaBeadOfPara, asked once for the lines of a bead while a
// urect is laid out; a paragraph that the forward search for a visible paragraph
// bead found from a bead (which is then the answer) can be told it beforehand.
inline int FmVisibleParaOf(WPX* wp, int bead);
inline void FmFoundVisiblePara(WPX* wp, int bead, int para);
// The document's language for hyphenation, read once while a urect is laid out.
int FmDocLanguage(WPX* wp);
// The hyphenation zone and least fragment of the paragraph a text bead lies in
// (WpFindParaBeadOfPara), asked at a line's end: found once for the lines of a bead
// while a urect is laid out.
struct FmParaHyphenation {
  int32_t zone, minFrag;
};
inline FmParaHyphenation FmBeadParaHyphenation(WPX* wp, int bead);
// The word of a text bead last found holding offset, kept while a urect is laid
// out: false when none is known; the word found within one bead is remembered.
inline bool FmKnownWord(WPX* wp, int bead, const char* text, int offset, int* start, int* end);
inline void FmRememberWord(WPX* wp, int bead, const char* text, int start, int end);
// Whether the bead's text is known to go on past offset from the last run measured
// (false when that is not known, not when it does not).
inline bool FmTextKnownPast(WPX* wp, int bead, const char* text, int offset);
// Held by the urect formatter while it lays out lines: the document does not
// change meanwhile, so the lines of a paragraph share its resolved attributes
// whether or not the cache is on.
class FmURectParaMemo {
 public:
  explicit FmURectParaMemo(WPX* wp);
  ~FmURectParaMemo();
  FmURectParaMemo(const FmURectParaMemo&) = delete;
  FmURectParaMemo& operator=(const FmURectParaMemo&) = delete;

 private:
  WPX* wp_;
};

// The cache's inside, for its dump.
struct FmLineCacheEntry {
  FmLineCacheEntry* next;
  FmLineCacheEntry* prev;   // in the bucket; null for its first entry
  FmLineCacheEntry* added;  // the entry added next, taken back or not
  bool kept;                // not yet taken back by a line
  int32_t textWidth;
  int32_t rectKind;
  int32_t urectKind;
  int32_t urectFlag;
  FmLine line;
};
// Made when first turned on; emptied when turned off, its storage kept for the
// next page until the layout is released.
struct FmLineCache {
  bool on;
  uint32_t stamp;
  int32_t numBuckets;  // a power of two
  FmLineCacheEntry** buckets;
  FmLineCacheEntry** blocks;  // the pool's blocks of entries, kept while the layout lasts
  int32_t numBlocks;
  int32_t blocksUsed;  // the blocks holding entries, the last one usedInBlock of them
  int32_t usedInBlock;
  int32_t entries;  // lines added since the cache was last emptied
  // Lines mostly come back in the order they went in: the entry added after the
  // one a line last took is tried before its bucket is searched.
  FmLineCacheEntry* lastAdded;
  FmLineCacheEntry* likelyNext;
  // The last paragraph's resolved attributes, shared by its lines while the
  // document stays as it was when the cache was turned on.
  // A paragraph bead's attributes come from its record's groups and its style
  // chain alone, so other paragraph beads whose groups and style are the same
  // share them too: the last few kept with what they were resolved from (keyed
  // false until used). Those kept, and the text attributes below, outlive a urect
  // and a layout while the document's edit count and bead stamp stay what they were
  // when they were kept and the style cache is not cleared: an edit of a bead's
  // looks counts, a change of a style clears the cache, and the pooled records and
  // names their keys point to live until one of them happens.
  // Each kept with the record it was first kept for: pooled records are shared by
  // the paragraphs whose looks are equal, so that one is found without comparing
  // the groups.
  struct ParaKept {
    bool keyed;
    const char* style;
    WpParaGroup para;
    WpBorderGroup border;
    FmLineParaAttrs attrs;
    const WpParaRec* rec;
  };
  struct FrameKept {
    bool keyed;
    bool in;
    const char* style;
    WpFrameGroup frame;
    const WpParaRec* rec;
  };
  static constexpr int kParasKept = 4;
  int32_t paraBead;
  const FmLineParaAttrs* paraKeptAttrs;  // paraBead's: in parasKept, or paraAttrs
  FmLineParaAttrs paraAttrs;             // those of a bead without a paragraph record
  ParaKept parasKept[kParasKept];
  int32_t nextParaKept;
  // The last two paragraphs asked whether they lie in a frame, the last first: a
  // paragraph's first line asks for the one before it too.
  int32_t frameParaBead, frameParaBefore;
  bool frameParaIn, frameParaBeforeIn;
  FrameKept framesKept[kParasKept];
  int32_t nextFrameKept;
  // A bead's text attributes come from its record's text group and its paragraph's
  // style alone: those resolved, with their font table index, while urects are laid
  // out, open-addressed by the group and the style (group null when unused), and
  // all forgotten when three quarters are used. A page alternates among more pairs
  // than paragraphs (a few styles times a few looks).
  struct TextKept {
    const WpTextGroup* group;
    const char* style;
    WpTextAttrs attrs;
    int32_t dex;
  };
  static constexpr int kTextsKept = 32;
  TextKept textsKept[kTextsKept];
  int32_t textsKeptCount;
  // The document's counts when the paragraphs and texts kept were first kept.
  uint32_t keptChangeCount, keptBeadNum, keptStyleClears;
  // Urect formatters under way, and the document's stamp when the first began.
  int32_t memoDepth;
  uint32_t memoStamp;
  // The last text run measured: its bead, its text's start, the offset it was
  // measured from and where it ends; and "wpWrapSpaces" (-1 until read).
  int32_t runBead;
  const char* runText;
  int32_t runStart, runEnd;
  int32_t wrapSpaces;
  // The last word found within one text bead: its bead, the bead's text and the
  // word's offsets; and the document's language (0 until read).
  int32_t wordBead;
  const char* wordText;
  int32_t wordStart, wordEnd;
  int32_t language;
  // The last bead whose visible paragraph bead was looked for, and that bead.
  int32_t paraFrom, paraOfFrom;
  // The last text bead whose paragraph's hyphenation was asked, the paragraph bead
  // found from it (the bead itself when none was) and the hyphenation: every bead
  // from the one to the other finds the same paragraph.
  int32_t hyphBead, hyphPara;
  FmParaHyphenation hyph;
};

// The memos' fast paths, inline: the line formatter asks them for every line and
// gob, the slow paths (Fm...Lookup) resolve and keep.
namespace fmwork_detail {
inline bool urectMemoOn(const WPX* wp, const FmLineCache* c) {
  return c && c->memoDepth > 0 && c->memoStamp == wp->nextBeadNum;
}
inline bool paraMemoUsable(const WPX* wp, const FmLineCache* c) {
  return c && ((c->on && c->stamp == wp->nextBeadNum) || (c->memoDepth > 0 && c->memoStamp == wp->nextBeadNum));
}
const FmLineParaAttrs* resolveLineParaAttrs(WPX* wp, int para, FmLineParaAttrs* own);
bool lineParaInFrame(WPX* wp, int para);
int lineFromCache(WPX* wp, FmLine* line);
int textRunLength(WPX* wp, int bead, const char* text, int offset);
bool wrapSpacesSet(WPX* wp);
int visibleParaOf(WPX* wp, int bead);
FmParaHyphenation beadParaHyphenation(WPX* wp, int bead);
}  // namespace fmwork_detail

inline int FmBeadIsFormatStopBead(WPX* wp, int bead) { return bead != 0 && bead == wp->formatStopBead; }

// An empty cache has nothing to give or to empty (most lines of a page are laid
// before any goes into it).
inline int FmLineFromCache(WPX* wp, FmLine* line) {
  const FmLineCache* c = wp->lineCache;
  return c && c->entries != 0 ? fmwork_detail::lineFromCache(wp, line) : 0;
}

inline const FmLineParaAttrs* FmResolveLineParaAttrs(WPX* wp, int para, FmLineParaAttrs* own) {
  const FmLineCache* c = wp->lineCache;
  if (fmwork_detail::paraMemoUsable(wp, c) && c->paraBead == para) return c->paraKeptAttrs;
  return fmwork_detail::resolveLineParaAttrs(wp, para, own);
}

inline bool FmLineParaInFrame(WPX* wp, int para) {
  const FmLineCache* c = wp->lineCache;
  if (fmwork_detail::paraMemoUsable(wp, c) && c->frameParaBead == para) return c->frameParaIn;
  if (fmwork_detail::paraMemoUsable(wp, c) && c->frameParaBefore == para) return c->frameParaBeforeIn;
  return fmwork_detail::lineParaInFrame(wp, para);
}

inline int FmTextRunLength(WPX* wp, int bead, const char* text, int offset) {
  const FmLineCache* c = wp->lineCache;
  // No tab or new line lies between the offset the run was measured from and its
  // end; an offset before it may stand before a new line.
  if (fmwork_detail::urectMemoOn(wp, c) && c->runBead == bead && c->runText == text - offset &&
      c->runStart <= offset && offset <= c->runEnd)
    return c->runEnd - offset;
  return fmwork_detail::textRunLength(wp, bead, text, offset);
}

inline bool FmTextKnownPast(WPX* wp, int bead, const char* text, int offset) {
  const FmLineCache* c = wp->lineCache;
  return fmwork_detail::urectMemoOn(wp, c) && c->runBead == bead && c->runText == text && offset >= 0 &&
         offset < c->runEnd;
}

inline bool FmWrapSpacesSet(WPX* wp) {
  const FmLineCache* c = wp->lineCache;
  if (fmwork_detail::urectMemoOn(wp, c) && c->wrapSpaces >= 0) return c->wrapSpaces != 0;
  return fmwork_detail::wrapSpacesSet(wp);
}

inline int FmVisibleParaOf(WPX* wp, int bead) {
  const FmLineCache* c = wp->lineCache;
  if (fmwork_detail::urectMemoOn(wp, c) && c->paraFrom == bead && bead != 0) return c->paraOfFrom;
  return fmwork_detail::visibleParaOf(wp, bead);
}

inline FmParaHyphenation FmBeadParaHyphenation(WPX* wp, int bead) {
  const FmLineCache* c = wp->lineCache;
  if (fmwork_detail::urectMemoOn(wp, c) && bead >= c->hyphBead && bead <= c->hyphPara && c->hyphBead != 0)
    return c->hyph;
  return fmwork_detail::beadParaHyphenation(wp, bead);
}
inline void FmFoundVisiblePara(WPX* wp, int bead, int para) {
  FmLineCache* c = wp->lineCache;
  if (!fmwork_detail::urectMemoOn(wp, c) || bead == 0 || para == 0) return;
  c->paraFrom = bead;
  c->paraOfFrom = para;
}
inline bool FmKnownWord(WPX* wp, int bead, const char* text, int offset, int* start, int* end) {
  const FmLineCache* c = wp->lineCache;
  if (!fmwork_detail::urectMemoOn(wp, c) || c->wordBead != bead || c->wordText != text || offset < c->wordStart ||
      offset >= c->wordEnd)
    return false;
  *start = c->wordStart;
  *end = c->wordEnd;
  return true;
}

inline void FmRememberWord(WPX* wp, int bead, const char* text, int start, int end) {
  FmLineCache* c = wp->lineCache;
  if (!fmwork_detail::urectMemoOn(wp, c)) return;
  c->wordBead = bead;
  c->wordText = text;
  c->wordStart = start;
  c->wordEnd = end;
}

