/*
 * Turns the text placeholders of the slides into one continuous outline text and keeps the mapping
 * between the two. gCreateSegs builds the template's segment table with all ranges at zero, and
 * gCreateTxSegs then walks it to set each start and end, so ranges mean nothing until both have
 * run in that order. Cursor state lives twice: as segment and offset in the template, which
 * survives a rebuild, and as a character index in textCursor, which is derived from it. Moving a
 * list hands its runs to another placeholder's text box and then lays the segments out again.
 */
#include "geoutline.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cvt_text.h"
#include "cvtutl2.h"
#include "getextedit.h"

namespace {

constexpr uint32_t kSegBreak = 0x01, kSegFolded = 0x02, kSegEmpty = 0x08, kSegDead = 0x10;
// Tested in Page::pageFlags, not in a segment's flags; a click on a fold control toggles this bit.
constexpr uint32_t kPageTitlesOnly = 0x10;
constexpr int kTitle = 0, kSubtitle = 1, kList = 2;

// The segment kind a placeholder gives, or -1 for one the outline does not show.
int segmentKind(const thing* t) {
  const TemplateData* td = gePlaceholder(t);
  if (!td) return -1;
  // Values 0 and 1 are titles, 2 and up subtitles.
  if (td->placeholderKind == 1) return td->value < 2 ? kTitle : kSubtitle;
  if (td->placeholderKind == 2 || td->placeholderKind == 14) return kList;
  return -1;
}

// Null also when the placeholder has no text box yet, which the layout treats as an empty segment.
TextboxData* boxOf(const thing* placeholder) {
  const TemplateData* td = gePlaceholder(placeholder);
  const thing* box = td ? td->part : nullptr;
  return box && box->kind == TEXTBOX ? static_cast<TextboxData*>(box->data) : nullptr;
}

const TextData* runText(const thing* run) {
  return run && run->kind == TEXT ? static_cast<const TextData*>(run->data) : nullptr;
}

int runLength(const thing* run) {
  const TextData* d = runText(run);
  return d && d->chars ? d->length : 0;
}

}  // namespace

void gResetOutlineInfo(GE* ge) {
  Template* tm = ge->tmpl;
  if (!tm) return;
  gfree(ge, tm->segments);
  tm->segments = nullptr;
  tm->segmentCount = 0;
  tm->outlineText = nullptr;
  gReleaseOutlineRecord(ge);
}

// Every slide yields at least a title and one body segment; a missing one is added with a null
// placeholder, so users of the table must test that pointer. The old table is freed here, so
// references into it do not survive the call.
void gCreateSegs(GE* ge, Page* pages, int count) {
  if (!ge->tmpl) return;
  std::vector<OutlineSegment> table;
  for (int p = 0; p < count; p++) {
    const uint32_t folded = pages[p].pageFlags & kPageTitlesOnly ? kSegFolded : 0;
    const size_t first = table.size();
    bool title = false, body = false;
    const GroupData* g = geMembers(&pages[p].group);
    for (int i = 0; g && i < g->count; i++) {
      const int kind = segmentKind(g->members[i]);
      if (kind < 0) continue;
      // A body met before any title gets a placeholder-less title put before it, so a slide's
      // first segment is a title whatever the member order.
      if (kind != kTitle && !title) {
        table.push_back(OutlineSegment{0, kTitle, p, 0, 0, 0, 0, nullptr, nullptr});
        title = true;
      }
      table.push_back(OutlineSegment{kind == kTitle ? 0 : folded, kind, p, 0, 0, 0, 0, g->members[i], nullptr});
      title = title || kind == kTitle;
      body = body || kind != kTitle;
    }
    if (!title) table.insert(table.begin() + long(first), OutlineSegment{0, kTitle, p, 0, 0, 0, 0, nullptr, nullptr});
    if (!body) table.push_back(OutlineSegment{folded, kSubtitle, p, 0, 0, 0, 0, nullptr, nullptr});
  }
  gfree(ge, ge->tmpl->segments);
  ge->tmpl->segments = nullptr;
  ge->tmpl->segmentCount = 0;
  // No pages or a failed allocation leaves the template with a null table and a count of 0, never
  // a stale one.
  if (table.empty()) return;
  auto* segs = static_cast<OutlineSegment*>(gloc(ge, sizeof(OutlineSegment) * table.size()));
  if (!segs) return;
  std::copy(table.begin(), table.end(), segs);
  ge->tmpl->segments = segs;
  ge->tmpl->segmentCount = int32_t(table.size());
}

// An offset on the boundary of two runs belongs to the later one: with runs of 3 and 4 characters,
// offset 3 gives the second run and an end of 7. Members that are not text runs are skipped.
const thing* gOutlineRunAt(const thing* placeholder, int offset, int* end) {
  const TextboxData* box = boxOf(placeholder);
  const thing* found = nullptr;
  int at = 0;
  for (int i = 0; box && i < box->childCount; i++) {
    if (!runText(box->children[i])) continue;
    found = box->children[i];
    at += runLength(found);
    if (offset < at) break;
  }
  if (found && end) *end = at;
  return found;
}

int tGetNewLineCount(GE*, const thing* box) {
  const auto* d = box && box->kind == TEXTBOX ? static_cast<const TextboxData*>(box->data) : nullptr;
  if (!d || d->childCount <= 0) return 0;
  int lines = 1;
  for (int i = 0; i < d->childCount; i++)
    if (const TextData* t = runText(d->children[i]))
      lines += int(std::count(t->chars, t->chars + runLength(d->children[i]), uint16_t(10)));
  return lines;
}

// Only the tabs at the very start count, so a line break, two tabs and a letter give 2.
int tGetTabCount(GE*, const thing* run) {
  const TextData* d = runText(run);
  const int n = runLength(run);
  if (!d || n == 0) return 0;
  int i = d->chars[0] == 10 ? 1 : 0;
  if (i == 1 && (n == 1 || d->chars[1] == 10)) return 0;
  int tabs = 0;
  while (i < n && d->chars[i] == 9) i++, tabs++;
  return tabs;
}

int gCreateTxSegs(GE* ge, uint16_t** text) {
  Template* tm = ge->tmpl;
  std::vector<uint16_t> out;
  if (!tm) return 0;
  bool needBreak = false;
  for (int s = 0; s < tm->segmentCount; s++) {
    OutlineSegment& seg = tm->segments[s];
    seg.flags &= ~0x04u;
    const TextboxData* box = boxOf(seg.placeholder);
    const bool folded = seg.kind != kTitle && (seg.flags & kSegFolded);
    // A folded body adds no characters: its empty range sits at the end of the text before it, and
    // lookups that take the first matching segment find that earlier one.
    if (folded) {
      seg.flags &= ~(kSegBreak | 0x04u | kSegEmpty);
      seg.start = seg.end = int32_t(out.size());
    } else if (box && box->childCount > 0) {
      seg.flags &= ~(kSegBreak | 0x04u | kSegEmpty);
      seg.start = int32_t(out.size());
      seg.lineCount = tGetNewLineCount(ge, gePlaceholder(seg.placeholder)->part);
      int own = 0;
      for (int i = 0; i < box->childCount; i++) {
        const TextData* d = runText(box->children[i]);
        const int n = runLength(box->children[i]);
        // The break between segments belongs to neither range. A title "AB" and a list "CD" give
        // 0..2 and 3..5 with the break at index 2; gOutlineDelete relies on this to tell joining
        // segments from deleting text.
        if (i == 0 && needBreak) {
          out.push_back(10);
          seg.start++;
        }
        for (int c = 0; c < n; c++) {
          uint16_t ch = d->chars[c];
          // A list whose text starts with a line break shows a space there, on the
          // slide too, so that its first paragraph keeps its place.
          if (i == 0 && c == 0 && ch == 10 && seg.kind == kList) ch = d->chars[0] = 32;
          out.push_back(ch);
        }
        own += n;
      }
      seg.end = int32_t(out.size());
      seg.ownLength = own;
    } else {
      seg.flags = (seg.flags & ~(kSegBreak | 0x04u)) | kSegEmpty;
      seg.start = int32_t(out.size());
      // An empty title is always a line of its own; an empty body only breaks the line.
      if (seg.kind == kTitle || needBreak) out.push_back(10);
      // After "AB" an empty segment gets start and end 3, past its break. An empty title at the
      // very top has no break before it and keeps 0..1, its range covering its own line.
      if (needBreak) seg.start++;
      seg.end = int32_t(out.size());
      seg.ownLength = 0;
      if (seg.kind == kTitle) seg.lineCount = 1;
    }
    needBreak = true;
  }
  if (tm->segmentCount > 0) {
    // The cursor is worked out from segment and offset and held inside the segment: offset 9 in
    // the range 3..5 gives 5. Both ends are set alike, so a selection collapses here; a caller
    // that wants to keep it must save and restore it.
    tm->curSegment = std::clamp(tm->curSegment, 0, tm->segmentCount - 1);
    const OutlineSegment& cur = tm->segments[tm->curSegment];
    ge->textCursor[2] = std::min(cur.start + std::max(tm->curOffset, 0), cur.end);
    ge->textCursor[3] = ge->textCursor[2];
    ge->textCursor[4] = 0;
  }
  if (text) {
    *text = static_cast<uint16_t*>(gloc(ge, sizeof(uint16_t) * (out.size() + 1)));
    // A failed allocation leaves *text null while the length is still returned, so callers must
    // check the pointer and not the result.
    if (*text) {
      std::copy(out.begin(), out.end(), *text);
      (*text)[out.size()] = 0;
    }
  }
  return int(out.size());
}

void gCreateSegInfo(GE* ge, Page* pages, int count) {
  gCreateSegs(ge, pages, count);
  gCreateTxSegs(ge, nullptr);
}

void geOutlineUpdateCursorInfo(GE* ge, int index) {
  Template* tm = ge->tmpl;
  for (int s = 0; tm && s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    if (seg.end < index) continue;
    if (index < seg.start) return;
    // A segment without a placeholder cannot hold the cursor. If the next one starts beyond the
    // index, the search ends with curSegment and curOffset unchanged.
    if (!seg.placeholder) continue;
    tm->curSegment = s;
    tm->curOffset = index - seg.start;
    return;
  }
}

int gOutlinePointSize(GE* ge, int index) {
  const Template* tm = ge->tmpl;
  for (int s = 0; tm && s < tm->segmentCount; s++) {
    const OutlineSegment& seg = tm->segments[s];
    // Starts never decrease along the table, so no later segment can hold the index.
    if (seg.start > index) break;
    if (seg.placeholder && index <= seg.end) return seg.kind == kList ? 320000 : 440000;
  }
  return 440000;
}

namespace {

// Folding is not tested, so a folded list can still be moved or receive text.
bool liveBody(const OutlineSegment& s) { return s.kind != kTitle && s.placeholder && !(s.flags & kSegDead); }

// Puts all runs of `from`'s text box in front of `to`'s (made when missing): the
// moved text starts without a line break and the runs it now stands before get one.
bool mergeInFront(GE* ge, OutlineSegment& from, OutlineSegment& to) {
  TemplateData* src = gePlaceholder(from.placeholder);
  TextboxData* a = boxOf(from.placeholder);
  if (!src || !a || a->childCount == 0) return false;
  if (!boxOf(to.placeholder)) tGetTemplateText(ge, to.placeholder, 1);
  TextboxData* b = boxOf(to.placeholder);
  if (!b) return false;
  const int total = a->childCount + b->childCount;
  auto* runs = static_cast<thing**>(gloc(ge, sizeof(thing*) * size_t(total)));
  // Neither run list has been changed yet, so giving up here loses no text.
  if (!runs) return false;
  std::copy(a->children, a->children + a->childCount, runs);
  std::copy(b->children, b->children + b->childCount, runs + a->childCount);
  if (b->childCount > 0) geInsertNewline(ge, runs[a->childCount], 1);
  if (TextData* d = runText(runs[0]) ? static_cast<TextData*>(runs[0]->data) : nullptr;
      d && d->length > 0 && d->chars[0] == 10) {
    // Moving length units shifts the remaining characters and the closing zero together: a break
    // followed by "AB" has length 3, and "A", "B" and the zero move down.
    std::memmove(d->chars, d->chars + 1, sizeof(uint16_t) * size_t(d->length));
    d->length--;
  }
  // Only the pointer array is freed; the runs themselves live on in the joined one.
  gfree(ge, b->children);
  b->children = runs;
  b->childCount = total;
  calcExtents(ge, gePlaceholder(to.placeholder)->part);
  // The emptied box goes: the placeholder shows its prompt again.
  gfree(ge, a->children);
  // The source must let go of its runs before its box is disposed of, since they now belong to the
  // target.
  a->children = nullptr;
  a->childCount = 0;
  disposeThing(ge, src->part, 1);
  src->part = nullptr;
  return true;
}

bool live(const OutlineSegment& s) { return s.placeholder && !(s.flags & kSegDead); }

int moveList(GE* ge, int step) {
  Template* tm = ge->tmpl;
  if (!tm || tm->segmentCount == 0) return 0;
  const int cur = std::clamp(tm->curSegment, 0, tm->segmentCount - 1);
  OutlineSegment& seg = tm->segments[cur];
  if (seg.kind == kTitle && live(seg)) return gOutlineMoveTitle(ge, cur, step);
  // A result of -1 means the selection is not a part of one list, and the whole list moves below.
  // The table has not been rebuilt in that case, so seg is still valid.
  if (const int moved = gOutlineMoveParagraphs(ge, step); moved >= 0) return moved;
  if (!liveBody(seg)) return 0;
  // Titles and bodies without a placeholder are stepped over: from a list at 1, with a title at 2
  // and a list at 3, a step of 1 ends at 3.
  int to = cur + step;
  while (to >= 0 && to < tm->segmentCount && !liveBody(tm->segments[to])) to += step;
  if (to < 0 || to >= tm->segmentCount) return 0;
  if (!mergeInFront(ge, seg, tm->segments[to])) return 0;
  tm->curSegment = to;
  tm->curOffset = 1;
  // Segments and placeholders are the same as before, only their text changed, so a new layout is
  // enough and the table need not be rebuilt.
  gCreateTxSegs(ge, nullptr);
  return 1;
}

}  // namespace

int geOutlineTextMoveDown(GE* ge) { return moveList(ge, 1); }
int geOutlineTextMoveUp(GE* ge) { return moveList(ge, -1); }
