// Character storage and editing: the three growable item arrays of a text (its
// characters, runs and per-character records), insertion and deletion with the run
// bookkeeping and the marks of a tracked edit, read-out, word and line ranges; and
// the copies, snapshots and edit state, and the release of a whole text.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "imgpath.h"
#include "kvtdisplay.h"
#include "kvtext.h"
#include "kvutils.h"
#include "kvtscreenhooks.h"

namespace {

// Byte size of one element; any kind other than characters and runs is taken as a per-character
// record.
long itemSize(int kind) {
  switch (kind) {
    case kItemChar: return sizeof(uint16_t);
    case kItemRun: return sizeof(TxAttr);
    default: return sizeof(PerChar);
  }
}

// Releases what an item points to, not the item itself. Characters own nothing, so they fall
// through.
void tossItem(int kind, void* item) {
  if (kind == kItemRun) tossTxAttr(static_cast<TxAttr*>(item));
  else if (kind == kItemPerChar) tossPerChar(static_cast<PerChar*>(item));
}

char* itemAt(void* array, int kind, int i) { return static_cast<char*>(array) + itemSize(kind) * i; }

void markAll(Kvtext* text, uint8_t flag) {
  for (int i = 0; i < text->length && text->perChars; i++) text->perChars[i].charFlags |= flag;
}

// Hyphen, underscore, digits, letters and everything from 128 up count as word characters, so
// "well-known" is one word. Other codes below 48, such as the apostrophe (39) and the space, do
// not.
bool isWordChar(unsigned c) {
  if (c == 45) return true;
  if (c < 48) return false;
  if (c >= 58 && c <= 64) return false;
  if (c >= 91 && c <= 96 && c != 95) return false;
  if (c >= 124 && c <= 127) return false;
  return true;
}

bool isBlank(unsigned c) { return c == 32 || c == 9 || c == 10 || c == 13; }
bool isControl(unsigned c) { return c == 9 || c == 10 || c == 13; }

}  // namespace

// Releases the two blocks a record owns, each with the call matching its allocation in
// copyPerChar: the transform comes from txloc, the name from kvStrdup. Nulling them lets the
// record be tossed or copied over again.
void tossPerChar(PerChar* rec) {
  txfree(rec->letterformXform);
  std::free(rec->letterformName);
  rec->letterformXform = nullptr;
  rec->letterformName = nullptr;
}

// Opens a gap at index and copies the items in byte for byte, so pointers inside them then belong
// to the array. The caller still has to raise its own count of used items. On failure the array
// and its capacity are as before.
int insertItems(int kind, int index, const void* items, int count, void** array, int used, int32_t* capacity,
                void* context) {
  if (index < 0 || index > used) return 0;
  // Growing leaves five spare slots: with 10 used and 1 inserted the capacity becomes 16, and the
  // next few single insertions need no allocation.
  if (used + count >= *capacity || !*array) {
    const int slots = used + count + 5;
    void* grown = retxloc(context, *array, itemSize(kind) * slots);
    if (!grown) return 0;
    *array = grown;
    *capacity = slots;
  }
  std::memmove(itemAt(*array, kind, index + count), itemAt(*array, kind, index),
               size_t(itemSize(kind) * (used - index)));
  std::memcpy(itemAt(*array, kind, index), items, size_t(itemSize(kind) * count));
  return 1;
}

// Every deleted item is released (also when the tail is shorter than the range)
// before the tail moves down over them.
int deleteItems(int kind, int index, int count, void** array, int used, int32_t* capacity, void* context) {
  // A missing array has nothing to delete and counts as success; a range outside the used items
  // fails before anything is released.
  if (!*array) return 1;
  if (index < 0 || index + count > used) return 0;
  const int n = used - count;
  for (int p = index; p < index + count; p++) tossItem(kind, itemAt(*array, kind, p));
  std::memmove(itemAt(*array, kind, index), itemAt(*array, kind, index + count),
               size_t(itemSize(kind) * (used - index - count)));
  if (count == used) {
    txfree(*array);
    *array = nullptr;
  } else if (n >= 1 && count >= 6) {
    // Small deletions keep the block, and a failed shrink keeps the old one. The capacity recorded
    // below is the remaining count either way, so it may understate the block but does not
    // overstate it, and the next insertion reallocates.
    if (void* shrunk = retxloc(context, *array, itemSize(kind) * n)) *array = shrunk;
  }
  *capacity = n;
  return 1;
}

// Inserts characters and keeps four things in step: characters, per-character records, the count
// of the run they join, and the length. Returns 0 for an index before editStart, because the
// snapshot holds nothing in front of it.
int insChars(Kvtext* text, const uint16_t* chars, int index, int count) {
  if (!text || count <= 0 || index < 0 || index > text->length || index < text->edit.editStart) return 0;
  // The snapshot has to be taken before anything changes, since it is what the edited text is
  // later compared with. A single tab passes position 0 instead of the insertion index.
  if (text->edit.trackEdits && !text->oldText) kvtSnapshotText(text, (count == 1 && chars[0] == 9) ? 0 : index);
  if (!(text->stateFlags & kAttrsReady)) kvtDefaultText(text);
  if (text->runCount < 1) return 0;
  // The record array must have one entry per character before a gap is opened in it; zeroed
  // records carry no flags and own no blocks.
  if (!text->perChars && text->length > 0) {
    text->perChars = static_cast<PerChar*>(txloc(text->heap, sizeof(PerChar) * text->length));
    if (!text->perChars) return 0;
    std::memset(text->perChars, 0, sizeof(PerChar) * size_t(text->length));
    text->perCharCapacity = text->length;
  }
  void* cs = text->chars;
  // insertItems may move the block, so the array goes in through a local pointer and is stored
  // back only on success.
  if (!insertItems(kItemChar, index, chars, count, &cs, text->length, &text->charCapacity, text->heap)) return 0;
  text->chars = static_cast<uint16_t*>(cs);
  auto* recs = static_cast<PerChar*>(txloc(text->heap, sizeof(PerChar) * count));
  void* pcs = text->perChars;
  // Zeroed flags mark the new characters as not measured and without a letterform.
  if (recs) std::memset(recs, 0, sizeof(PerChar) * size_t(count));
  if (!recs || !insertItems(kItemPerChar, index, recs, count, &pcs, text->length, &text->perCharCapacity,
                            text->heap)) {
    txfree(recs);
    // Closes the gap already opened among the characters, so that they match the unchanged records
    // and length. The larger block and its capacity stay.
    std::memmove(text->chars + index, text->chars + index + count, sizeof(uint16_t) * size_t(text->length - index));
    return 0;
  }
  // Frees only the temporary array; its records were copied and their pointers are null.
  txfree(recs);
  text->perChars = static_cast<PerChar*>(pcs);
  if (text->edit.trackEdits)
    for (int i = index; i < index + count; i++) text->perChars[i].charFlags |= kCharInserted;
  // The new characters take the attributes of the run that inheritedAttr picks, so no run is
  // added. The look-up comes before the length changes, while the run counts still describe the
  // old text.
  TxAttr* grown = inheritedAttr(text, index);
  grown->count += count;
  // No run changes its index, but those after the grown one start count characters later, so a
  // remembered look-up is shifted rather than dropped.
  kvtMoveRunHint(text, text->runs, int(grown - text->runs), 0, count);
  text->length += count;
  text->edit.cursorIndex += count;
  if (text->edit.cursorIndex > text->length) text->edit.cursorIndex = text->length;
  // Positions and display data are stale now; clearing the flags makes the next user of the layout
  // measure again.
  text->stateFlags &= ~(kMeasured | kDisplayable);
  return 1;
}

// Removes a range from the characters and their records, then takes it out of the run counts.
// During a tracked edit the matching characters of the snapshot are flagged as deleted first,
// while the indices still agree.
int delChars(Kvtext* text, int index, int count) {
  if (!text || count <= 0 || index < 0 || index + count > text->length || index < text->edit.editStart ||
      !text->perChars)
    return 0;
  if (text->edit.trackEdits && !text->oldText) {
    kvtSnapshotText(text, index);
    Kvtext* old = text->oldText;
    // The snapshot begins at editStart, so indices shift by it: with editStart 4, deleting
    // characters 6 and 7 marks 2 and 3 in the old text.
    for (int p = index - text->edit.editStart; old && p < index + count - text->edit.editStart; p++)
      if (p >= 0 && p < old->length) old->perChars[p].charFlags |= kCharDeleted;
  } else if (text->edit.trackEdits && text->oldText && text->oldText->perChars) {
    // The snapshot's characters that the deleted ones stood for: marked on the way,
    // then, between the first and the last found, each marked one is deleted.
    // A deleted character that was inserted during the edit stands for none; the
    // range runs from the first to the last one found, so no mark stays behind.
    Kvtext* old = text->oldText;
    // These starting values make an empty range, so the loop below does nothing when no old
    // character was found.
    int first = old->length, last = -1;
    for (int p = index; p < index + count; p++) {
      const int o = getOldIndex(text, old, p);
      if (o < 0 || o >= old->length) continue;
      old->perChars[o].lineFlags |= kOldMark;
      first = std::min(first, o);
      last = std::max(last, o);
    }
    for (int q = first; q <= last; q++)
      if (old->perChars[q].lineFlags & kOldMark) {
        old->perChars[q].lineFlags &= uint8_t(~kOldMark);
        old->perChars[q].charFlags |= kCharDeleted;
      }
  }
  if (!(text->stateFlags & kAttrsReady)) kvtDefaultText(text);
  void* cs = text->chars;
  void* pcs = text->perChars;
  if (!deleteItems(kItemChar, index, count, &cs, text->length, &text->charCapacity, text->heap)) return 0;
  text->chars = static_cast<uint16_t*>(cs);
  if (!deleteItems(kItemPerChar, index, count, &pcs, text->length, &text->perCharCapacity, text->heap)) return 0;
  text->perChars = static_cast<PerChar*>(pcs);
  int off = 0;
  // The run counts have not been reduced yet, so index still finds the run in which the deletion
  // began, and off is the number of that run's characters in front of it.
  TxAttr* run = attrSegAtPos(text, index, &off);
  int remaining = count;
  // Counts change below, so the remembered start of a run would be wrong.
  kvtForgetRunHint(text);
  // Takes the deleted characters out of successive runs; only the first run has an offset. Runs of
  // 5, 4 and 6 with 8 deleted at index 3 become 3, 0 and 4, which add up to the new length of 7.
  for (int i = run ? int(run - text->runs) : text->runCount; i < text->runCount && remaining > 0; i++, off = 0) {
    TxAttr& r = text->runs[i];
    if (r.count - off >= remaining) {
      r.count -= remaining;
      remaining = 0;
    } else {
      remaining -= r.count - off;
      r.count = off;
    }
  }
  text->length -= count;
  text->edit.cursorIndex -= count;
  if (text->edit.cursorIndex < 0) text->edit.cursorIndex = 0;
  // Called once counts and length agree again, for the place where the deletion brought two runs
  // together or left one empty.
  checkJoin(text, index - 1, 2);
  text->stateFlags &= ~(kMeasured | kDisplayable);
  return 1;
}

// Gives a copy that the caller releases with txfree. An empty text succeeds with a null pointer
// and a count of 0.
int getText(Kvtext* text, uint16_t** out, int* count) {
  if (!text || !out || !count) return 0;
  *out = nullptr;
  *count = text->length;
  if (text->length > 0) {
    *out = static_cast<uint16_t*>(txloc(text->heap, sizeof(uint16_t) * text->length));
    if (!*out) return 0;
    std::memcpy(*out, text->chars, sizeof(uint16_t) * size_t(text->length));
  }
  return 1;
}

// Copies part of the text into a block the caller releases with txfree. A start out of range
// becomes 0, and a negative or too large count means the rest: of 10 characters, start 8 and count
// 5 gives two. The length copied is not reported. A count of 0 fails, while a start at the very
// end succeeds with null.
int getTextFromIndex(Kvtext* text, uint16_t** out, int start, int count) {
  if (!out) return 0;
  *out = nullptr;
  if (!text || count == 0) return 0;
  if (start < 0 || start > text->length) start = 0;
  if (count < 1 || start + count > text->length) count = text->length - start;
  if (count <= 0) return 1;
  *out = static_cast<uint16_t*>(txloc(text->heap, sizeof(uint16_t) * count));
  if (!*out) return 0;
  std::memcpy(*out, text->chars + start, sizeof(uint16_t) * size_t(count));
  return 1;
}

// Finds the word and the line around pos, with both ends inclusive. The word is the stretch of
// characters of the same class as the one at pos, so in "ab, cd" position 2 gives the comma and
// the space, 2 to 3. Lines come from the pen shifts of the last layout; nothing is measured here.
int getWordIndices(Kvtext* text, int pos, int* wordStart, int* wordEnd, int* lineStart, int* lineEnd) {
  *wordStart = *wordEnd = *lineStart = *lineEnd = 0;
  if (!text || !text->perChars || text->length == 0) return 0;
  const int n = text->length;
  if (pos > n - 1) pos = n - 1;
  if (pos < 0) pos = 0;
  const bool word = isWordChar(text->chars[pos]);
  int i = pos;
  while (i > 0 && isWordChar(text->chars[i - 1]) == word) i--;
  *wordStart = i;
  *lineStart = 0;
  // A vertical pen shift marks a character that begins a new line; without one in front of pos the
  // line start stays 0.
  for (int k = pos - 1; k >= 1; k--)
    if (text->perChars[k].penShift.y != 0) {
      *lineStart = k;
      break;
    }
  i = pos;
  while (i < n - 1 && isWordChar(text->chars[i + 1]) == word) i++;
  *wordEnd = i;
  *lineEnd = n - 1;
  for (int j = pos; j < n; j++)
    if (text->perChars[j].penShift.y != 0) {
      *lineEnd = j == *lineStart ? j : j - 1;
      break;
    }
  return 1;
}

// Strips blanks from both ends of a range and returns 1 if it changed. The end is exclusive here,
// unlike the one getWordIndices gives. A range of blanks only collapses to its start.
int kvtTrimWordIndices(Kvtext* text, int* start, int* end) {
  if (!text || text->length == 0 || !text->perChars || *start == *end) return 0;
  const int s0 = *start, e0 = *end;
  while (*end > *start && isBlank(text->chars[*end - 1])) (*end)--;
  while (*start < *end && isBlank(text->chars[*start])) (*start)++;
  return *start != s0 || *end != e0;
}

// Strips tabs and line ends, but not spaces, from both ends of a range given by start and count.
// If nothing remains, start is put on the last character given: two newlines from index 3 give
// start 4 and count 0.
void kvtTrimText(Kvtext* text, int* start, int* count) {
  const int lastGiven = *start + *count - 1;
  while (*count > 0 && isControl(text->chars[*start])) {
    (*start)++;
    (*count)--;
  }
  while (*count > 0 && isControl(text->chars[*start + *count - 1])) (*count)--;
  if (*count <= 0) {
    *start = lastGiven;
    *count = 0;
  }
}


// Makes the wrapped line breaks of the layout permanent by inserting a newline before each
// character that begins a line. insChars clears the measured flag but existing records keep their
// pen shifts, so the loop goes on reading the old layout.
void kvtLineBreaksToNewlines(Kvtext* text) {
  if (!kvtEnsureMeasured(text)) return;
  const uint16_t nl = 10;
  for (int i = 0; i < text->length; i++) {
    if (text->chars[i] != 10 && text->perChars[i].penShift.y != 0) {
      // Steps over the character just moved to i + 1. It still has its pen shift, so meeting it
      // again would insert another newline, without end.
      if (insChars(text, &nl, i, 1)) i++;
    }
  }
}

// Deletes the first unbroken stretch of characters that the layout flagged as overflowing; a later
// separate stretch stays.
void kvtDeleteHiddenChars(Kvtext* text) {
  if (!kvtEnsureMeasured(text)) return;
  int i = 0;
  while (i < text->length && !(text->perChars[i].lineFlags & kOverflow)) i++;
  int j = i;
  while (j < text->length && (text->perChars[j].lineFlags & kOverflow)) j++;
  if (j > i) delChars(text, i, j - i);
}

void kvtMoveItems(Kvtext* text) {
  if (text->edit.trackEdits) markAll(text, kCharMoved);
}

// --- Copies and snapshots ----------------------------------------------------------

void copyPerChar(PerChar* dst, const PerChar* src, void* context) {
  // Releases what dst holds, so dst must be a valid or zeroed record and not src itself.
  tossPerChar(dst);
  *dst = *src;
  // Cleared before the deep copies, so that a failed allocation leaves null and not a pointer that
  // src would also free.
  dst->letterformXform = nullptr;
  dst->letterformName = nullptr;
  if (src->letterformXform) {
    dst->letterformXform = static_cast<Sxrt*>(txloc(context, sizeof(Sxrt)));
    if (dst->letterformXform) *dst->letterformXform = *src->letterformXform;
  }
  if (src->letterformName) dst->letterformName = kvStrdup(src->letterformName);
}

// Copies the text from editStart to its end into *dst, allocating it when null and otherwise
// emptying it for reuse. Default attributes, display rectangle and old text are not copied. Null
// comes back only if the text record itself cannot be allocated; later failures leave parts of the
// copy null.
Kvtext* copyKvtext(Kvtext** dst, Kvtext* src) {
  Kvtext* d = *dst;
  if (!d) {
    d = static_cast<Kvtext*>(txloc(src->heap, sizeof(Kvtext)));
    if (!d) return nullptr;
    std::memset(d, 0, sizeof *d);
    *dst = d;
  } else {
    dkvtext(d);
  }
  d->heap = src->heap;
  d->ownerWord = src->ownerWord;
  // Copies the members from fieldFlags to viewContext as one block, so their order in Kvtext
  // matters. A pointer to an owned block in that range must be reset and copied separately, as the
  // tab stops and the bounder are; otherwise both texts would free it.
  const char* from = reinterpret_cast<const char*>(&src->fieldFlags);
  const char* to = reinterpret_cast<const char*>(&src->viewContext + 1);
  std::memcpy(&d->fieldFlags, from, size_t(to - from));
  d->chars = nullptr;
  d->tabStops = nullptr;
  d->bounder = {};
  if (src->tabStops && src->tabCount > 0) {
    d->tabStops = static_cast<int32_t*>(txloc(d->heap, sizeof(int32_t) * src->tabCount));
    if (d->tabStops) std::memcpy(d->tabStops, src->tabStops, sizeof(int32_t) * size_t(src->tabCount));
  }
  // Only a fixed-width field keeps a bounder in the copy: the first five points of its first path.
  // Any other copy has none.
  if (kvtFixedWidth(src) && src->bounder.pathCount > 0 && src->bounder.paths[0].pointCount >= 5) {
    d->bounder.paths = static_cast<BounderPath*>(txloc(d->heap, sizeof(BounderPath)));
    Point* pts = static_cast<Point*>(txloc(d->heap, sizeof(Point) * 5));
    if (d->bounder.paths && pts) {
      std::memcpy(pts, src->bounder.paths[0].points, sizeof(Point) * 5);
      d->bounder.paths[0] = {5, 0, pts, nullptr};
      d->bounder.pathCount = 1;
      d->bounder.bounderFlags = src->bounder.bounderFlags;
    } else {
      txfree(d->bounder.paths);
      txfree(pts);
      d->bounder = {};
    }
  }
  const int start = src->edit.editStart;
  d->length = src->length - start;
  kvtForgetRunHint(d);
  if (d->length > 0) {
    d->chars = static_cast<uint16_t*>(txloc(d->heap, sizeof(uint16_t) * d->length));
    if (d->chars) std::memcpy(d->chars, src->chars + start, sizeof(uint16_t) * size_t(d->length));
    d->charCapacity = d->length;
    int off = 0, offLast = 0;
    TxAttr* first = attrSegAtPos(src, start, &off);
    TxAttr* last = attrSegAtPos(src, src->length - 1, &offLast);
    // The runs from the one holding editStart to the one holding the last character; this relies
    // on both lying in the same array.
    const int n = int(last - first) + 1;
    d->runs = static_cast<TxAttr*>(txloc(d->heap, sizeof(TxAttr) * n));
    if (d->runs) {
      std::memset(d->runs, 0, sizeof(TxAttr) * size_t(n));
      for (int i = 0; i < n; i++) copyTxAttr(&d->runs[i], &first[i], d->heap);
      // The first run loses the characters in front of editStart: with runs of 3 and 7 and
      // editStart 4, the copy has one run of 6.
      d->runs[0].count -= off;
      d->runCount = d->runCapacity = n;
    }
    if (src->perChars) {
      d->perChars = static_cast<PerChar*>(txloc(d->heap, sizeof(PerChar) * d->length));
      if (d->perChars) {
        std::memset(d->perChars, 0, sizeof(PerChar) * size_t(d->length));
        for (int i = 0; i < d->length; i++) {
          copyPerChar(&d->perChars[i], &src->perChars[start + i], d->heap);
          // Keeps the flags for finished letterforms and measurements and drops the marks of an
          // edit, so the copy starts unmarked.
          d->perChars[i].charFlags &= kLetterformReady | kScreenMeasured | kTargetMeasured;
        }
        d->perCharCapacity = d->length;
        Point rel;
        getRelativeOffset(src, 0, start, &rel);
        // The first copied character takes up the whole distance from the start of the source
        // text, less its own offset, so the shorter copy keeps its place on the page.
        d->perChars[0].penShift = {rel.x - src->perChars[start].offset.x, rel.y - src->perChars[start].offset.y};
      }
    }
  } else if (src->runs && src->runCount > 0) {
    // An empty copy keeps one run with count 0, so the attributes are not lost with the
    // characters.
    d->runs = static_cast<TxAttr*>(txloc(d->heap, sizeof(TxAttr)));
    if (d->runs) {
      std::memset(d->runs, 0, sizeof(TxAttr));
      copyTxAttr(d->runs, src->runs, d->heap);
      d->runs[0].count = 0;
      d->runCount = d->runCapacity = 1;
    }
  }
  std::memset(&d->edit, 0, sizeof d->edit);
  // The pixmap handle is shared with the source and not duplicated; dkvtext does not free it.
  // Tracking, editStart and the cursor start at zero.
  d->edit.liftPixmap = src->edit.liftPixmap;
  d->edit.liftPixel = src->edit.liftPixel;
  d->edit.liftRgb = src->edit.liftRgb;
  std::memcpy(d->edit.liftRect, src->edit.liftRect, sizeof d->edit.liftRect);
  std::memcpy(d->edit.damageRect, src->edit.damageRect, sizeof d->edit.damageRect);
  d->stateFlags = src->stateFlags & (kAttrsReady | kMeasured | kDisplayable);
  return d;
}

// Returns a new text, or null for an empty one. The caller releases it with dkvtext and then
// txfree, because dkvtext leaves the record itself allocated.
Kvtext* kvtCopy(Kvtext* text) {
  if (!text || text->length == 0) return nullptr;
  Kvtext* copy = nullptr;
  return copyKvtext(&copy, text);
}

void kvtSnapshotText(Kvtext* text, int pos) {
  // Set first, because copyKvtext copies from editStart onward.
  text->edit.editStart = kvtEditPos(text, pos);
  copyKvtext(&text->oldText, text);
}

// Stores what is needed to erase old text: a background pixmap, its rectangle and a plain colour.
// Bit 3 of editFlags marks the edit as started, and a further call does nothing while it is set.
void kvtStartEdit(Kvtext* text, void* pixmap, const int32_t* rect, const NamedColor* color) {
  if (!text || (text->edit.editFlags & 8)) return;
  text->edit.cursorOn = 1;
  text->edit.editFlags |= 2;
  text->edit.liftPixmap = pixmap;
  if (rect) std::memcpy(text->edit.liftRect, rect, sizeof text->edit.liftRect);
  if (color && !(color->key & 0x80000000u)) {
    KvGetRealPixel(2, color->cyan, color->magenta, color->yellow, color->black, 255, &text->edit.liftPixel);
    // Black is added to each ink and the sum held at 255 before inverting: cyan 100 with black 50
    // gives red 105, and cyan 200 with black 100 gives 0.
    auto part = [&](int v) { return uint32_t(255 - (v + color->black > 255 ? 255 : v + color->black)); };
    text->edit.liftRgb = 0xFF000000u + part(color->cyan) * 65536 + part(color->magenta) * 256 + part(color->yellow);
  } else {
    text->edit.liftPixel = uint32_t(WidgetWhitepixel);
    text->edit.liftRgb = 0xFFFFFFFFu;
  }
  text->edit.editFlags |= 8;
}

namespace {

void releaseOldText(Kvtext* text) {
  if (text->oldText) {
    dkvtext(text->oldText);
    txfree(text->oldText);
    text->oldText = nullptr;
  }
}

}  // namespace

// Ends tracking and empties the damage rectangle by its zero width, but only for a started edit.
// editStart stays, so insChars and delChars still refuse positions before it; kvtClearOldText
// resets it but keeps the damage.
void kvtTextEditCleared(Kvtext* text) {
  if (!text || !(text->edit.editFlags & 8)) return;
  releaseOldText(text);
  text->edit.editFlags &= ~1u;
  text->edit.trackEdits = 0;
  text->edit.damageRect[2] = 0;
}

void kvtClearOldText(Kvtext* text) {
  if (!text) return;
  releaseOldText(text);
  text->edit.editFlags &= ~1u;
  text->edit.trackEdits = 0;
  text->edit.editStart = 0;
}

// Only forgets the lift pixmap; resetEditState also frees it.
void kvtClearEditState(Kvtext* text) { std::memset(&text->edit, 0, sizeof text->edit); }

void resetEditState(KvtEditState* state) {
  if (state->liftPixmap) kvtScreen().freePixmap(Dpy, static_cast<GdkPixmap*>(state->liftPixmap));
  std::memset(state, 0, sizeof *state);
}

void resetPerChars(Kvtext* text) {
  for (int i = text->edit.editStart; i < text->length && text->perChars; i++)
    text->perChars[i].charFlags &= kLetterformReady | kScreenMeasured | kTargetMeasured;
}

// Gives the pixel rectangle covering the text from editStart on, joined with any damage already
// recorded. On an error out is left untouched.
void kvtSnapshotFieldBounder(Kvtext* text, int32_t out[4]) {
  int32_t r[4] = {};
  if (char* err = getOverallBounder(text, text->edit.editStart, -1, r)) {
    freeErrString(err);
    return;
  }
  Point at = text->pos;
  // When the edit begins inside the text, the bounds are placed from the first character of the
  // snapshot, whose pen shift holds the distance from the text's start.
  if (text->oldText && text->edit.editStart != 0) {
    at = text->oldText->pos;
    if (text->oldText->perChars && text->oldText->length > 0) {
      const PerChar& f = text->oldText->perChars[0];
      at.x += f.spacing.x + f.penShift.x;
      at.y += f.spacing.y + f.penShift.y;
    }
  }
  r[0] = milsToPix(r[0] + at.x, ScreenRes);
  r[1] = milsToPix(r[1] + at.y, ScreenRes);
  r[2] = milsToPix(r[2], ScreenRes);
  r[3] = milsToPix(r[3], ScreenRes);
  // A margin of one pixel on every side: 10, 20, 30, 8 becomes 9, 19, 32, 10. Zero width means
  // empty and must stay zero.
  if (r[2] != 0) {
    r[0]--;
    r[1]--;
    r[2] += 2;
    r[3] += 2;
  }
  if (text->edit.damageRect[2] == 0) std::memcpy(out, r, sizeof r);
  else unionRectangle(text->edit.damageRect, r, out);
}

// The damage rectangle converted to mils, or all zeros when there is none or no view to convert
// with.
void kvtGetFieldBounder(Kvtext* text, int32_t out[4]) {
  const int32_t* d = text->edit.damageRect;
  if (d[2] == 0 || !text->viewContext) {
    out[0] = out[1] = out[2] = out[3] = 0;
    return;
  }
  cvtConvPixToMils(text->viewContext, d[0], d[1], &out[0], &out[1]);
  cvtConvPixToMils(text->viewContext, d[2], d[3], &out[2], &out[3]);
}

// --- Release --------------------------------------------------------------------------

void dkvtext(Kvtext* text) {
  // Releases everything the text owns and zeroes the record, but does not free the record, which
  // lets copyKvtext fill it again.
  if (!text) return;
  const int runsUsed = text->runCount;
  for (int i = 0; i < runsUsed; i++) {
    std::free(text->runs[i].screenFontName);
    // Nulled so that tossTxAttr, called for the same run below, does not meet a freed name.
    text->runs[i].screenFontName = nullptr;
  }
  // The records must give up their own blocks before the array holding them is freed.
  for (int i = 0; i < text->length && text->perChars; i++) tossPerChar(&text->perChars[i]);
  releaseOldText(text);
  text->stateFlags &= ~kDisplayable;
  freeBounder(&text->bounder);
  txfree(text->perChars);
  text->perChars = nullptr;
  text->perCharCapacity = 0;
  text->stateFlags &= ~kMeasured;
  for (int i = 0; i < runsUsed; i++) tossTxAttr(&text->runs[i]);
  txfree(text->runs);
  kvtForgetRunHint(text);
  txfree(text->chars);
  if (text->defaultAttr) {
    tossTxAttr(text->defaultAttr);
    txfree(text->defaultAttr);
  }
  txfree(text->tabStops);
  std::memset(text, 0, sizeof *text);
}
