// Change bars: the comparison write, the reading of a difference listing and the
// change states it sets. The listing is outside input: lines are read whole up
// to 4,096 bytes (a longer line is passed over), numbers are digits only and
// bounded, and a line naming lines beyond the map ends the reading.
#include "wpcompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ofruntime.h"
#include "wpbead.h"
#include "wpcursor.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwrite.h"

namespace {

// Both searches yield 0 when no such bead exists; callers test the first result before they use
// the second.
int firstFlowStart(WPX* wp) { return EdTrySearchForBeadType(wp, 1, ED_FLOW_START, 0); }
int lastFlowEnd(WPX* wp) { return EdTrySearchBackForBeadType(wp, wp->numBeads - 1, ED_FLOW_END, 0); }

bool goodClass(int c) {
  return c == ED_TEXT || c == ED_PARAGRAPH || c == ED_BITMAP || c == ED_OBJECT || c == ED_EQUATION ||
         c == ED_GRAPHICS;
}

// The new state goes into a copy that edReplaceBead swaps in, not into the bead in place. A bead
// already in that state is left alone.
void setChangeState(WPX* wp, int bead, int state) {
  if ((wp->beads[bead]->flags & ED_CHANGE_MASK) >> ED_CHANGE_SHIFT == unsigned(state)) return;
  EdBead* copy = edCopyBead(wp, wp->beads[bead]);
  copy->flags = uint16_t((copy->flags & ~ED_CHANGE_MASK) | (unsigned(state) << ED_CHANGE_SHIFT));
  edReplaceBead(wp, bead, copy);
}

// A number of at most nine digits at *p; false without one.
bool readNumber(const char*& p, int* out) {
  if (*p < '0' || *p > '9') return false;
  int v = 0, n = 0;
  // Nine digits reach at most 999,999,999, which fits an int; a tenth makes the read fail with
  // *out unset.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (++n > 9) return false;
    else v = v * 10 + (*p - '0');
  *out = v;
  return true;
}

// "first[,last]"; last is first when absent.
bool readRange(const char*& p, int* first, int* last) {
  if (!readNumber(p, first)) return false;
  *last = *first;
  if (*p == ',') {
    ++p;
    if (!readNumber(p, last)) return false;
  }
  return true;
}

}  // namespace

void WpMergeSimilarTextBeads(WPX* wp) {
  const int first = firstFlowStart(wp);
  if (first) WpMergeSimilarTextBeadsIn(wp, first, lastFlowEnd(wp) - 1);
}

void WpMergeSimilarTextBeadsIn(WPX* wp, int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, wp->numBeads - 1);
  // After a merge i stays put, so a run of three like beads collapses into one, and last drops
  // with the deleted bead.
  for (int i = first; i < last;) {
    if (WpClassOf(wp, i) != ED_TEXT || WpClassOf(wp, i + 1) != ED_TEXT || !WpSameTextAttrs(wp, i, i + 1)) {
      ++i;
      continue;
    }
    auto* a = WpBead<EdTextBead>(wp, i);
    const std::string joined = std::string(EdBeadText(a)) + EdBeadText(WpBead<EdTextBead>(wp, i + 1));
    const int shift = int(std::strlen(EdBeadText(a)));
    edReplaceBead(wp, i, WpTextBeadLike(wp, a, joined.data(), joined.size()));
    // Places in the second bead must move before it is deleted. With "Hello " in the first bead,
    // shift is 6 and offset 2 becomes offset 8 of bead i.
    auto moveIn = [&](WpLoc* l) {
      if (l->bead == i + 1) *l = {i, l->offset + shift};
    };
    moveIn(&wp->selStart);
    moveIn(&wp->selEnd);
    for (WpNamedMark* m = wp->namedMarks; m; m = m->next) moveIn(&m->loc);
    edDeleteBead(wp, i + 1);
    --last;
  }
}

void WpBreakBeadsIntoPhrases(WPX* wp) {
  const int first = firstFlowStart(wp);
  if (!first) return;
  const char* mark = "$$ChangeBarFlowEnd$$";
  // Each split adds a bead and pushes the flow end back, so a named mark follows it and is looked
  // up on every pass.
  WpAddNamedMark(wp, mark, lastFlowEnd(wp), 0);
  for (int i = first; i < WpNamedMarkLoc(wp, mark, __LINE__).bead; ++i) {
    if (WpClassOf(wp, i) != ED_TEXT) continue;
    const char* text = EdBeadText(WpBead<EdTextBead>(wp, i));
    const size_t at = std::strcspn(text, WpPhrasePunctuation);
    if (!text[at]) continue;
    // The cut falls after the punctuation and one space: punctuation at offset 3 with a space
    // behind it gives 5. The remainder becomes the next bead and is searched in turn; a phrase
    // that ends the bead needs no cut.
    size_t split = at + 1;
    if (text[split] == ' ') ++split;
    if (!text[split]) continue;
    WpLoc loc{i, int(split)};
    edSplitBead(wp, &loc);
  }
  WpDeleteNamedMark(wp, mark);
}

int WpChangeBarsWrite(WPX* wp, const char* path, int mode, bool keepLineMap) {
  // Merging first makes the cuts depend on the text and its attributes, not on how earlier edits
  // had divided it. Both steps change the document itself.
  WpMergeSimilarTextBeads(wp);
  WpBreakBeadsIntoPhrases(wp);
  WpDocFile file;
  std::string message;
  return WpWritePassedDocChangeBars(wp, wp->beads, wp->numBeads, &file, path, mode, keepLineMap, &message);
}

bool wpChangeBarsGoodPlace(WPX* wp, int bead) {
  if (bead < 1 || bead >= wp->numBeads || !goodClass(WpClassOf(wp, bead))) return false;
  if (bead > wp->flowStart && bead < wp->flowEnd) return true;
  if (bead <= wp->flowEnd) return false;
  // Past the main flow, the nearest boundary ahead decides: an end met first means the bead lies
  // inside a header, footer or footnote, a start means it lies between them.
  for (int i = bead; i < wp->numBeads; ++i) {
    const int c = WpClassOf(wp, i);
    if (c == ED_HDRFTR_END || c == ED_FOOTNOTE_END) return true;
    if (c == ED_HDRFTR_START || c == ED_FOOTNOTE_START) return false;
  }
  return false;
}

int WpChangeBarsDisplay(WPX* wp, const char* path, int barKind) {
  const WpLineBeadTable* map = wp->lineBeadTable;
  if (!map) return 0;
  WpUndoStart(wp, "Display Change Bars");
  auto* start = static_cast<EdDocumentStartBead*>(edCopyBead(wp, wp->beads[1]));
  start->changeBarPos = barKind;
  edReplaceBead(wp, 1, start);
  std::FILE* in = std::fopen(path, "r");
  if (!in) {
    // errno is read before WpUndoEnd, which could overwrite it.
    const int status = WP_ERRNO_BASE + errno;
    WpUndoEnd(wp, "Display Change Bars");
    return status;
  }
  auto beadOf = [map](int line) { return line >= 0 && line < map->capacity ? map->lines[line] : 0; };
  char line[4096];
  while (std::fgets(line, sizeof line, in)) {
    // A last line without a newline is still processed, as end of file tells it from a cut-off
    // one.
    if (!std::strchr(line, '\n') && !std::feof(in)) {
      // Longer than a line may be: the rest of it goes unread.
      for (int c; (c = std::fgetc(in)) != EOF && c != '\n';) {
      }
      continue;
    }
    const char* p = line;
    int oldFirst, oldLast, first, last;
    if (!readRange(p, &oldFirst, &oldLast)) continue;
    const char command = *p ? *p++ : 0;
    if (!readRange(p, &first, &last)) continue;
    if (first > map->lastLine || last > map->lastLine) break;
    switch (command) {
      case 'a': case 'A': case 'c': case 'C': {
        const int state = command == 'a' || command == 'A' ? WP_CHANGE_INSERTED : WP_CHANGE_CHANGED;
        // Several lines may share a bead; repeats change nothing.
        for (int l = first; l <= last; ++l)
          if (int b = beadOf(l); b && wpChangeBarsGoodPlace(wp, b)) setChangeState(wp, b, state);
        break;
      }
      case 'd': case 'D': {
        const int from = beadOf(first);
        if (!from) break;
        // Deleted text has no bead of its own, so the mark goes to the next bead that can take the
        // cursor, or failing that to the nearest one going back from the line's own bead.
        int b = WpNextBeadInFlow(wp, from);
        while (b && !WpCursorCanBeInFrontOfBead(wp, b)) b = WpNextBeadInFlow(wp, b);
        if (!b)
          for (b = from; b && !WpCursorCanBeInFrontOfBead(wp, b);) b = WpPrevBeadInFlow(wp, b);
        if (b) setChangeState(wp, b, WP_CHANGE_DELETED);
        break;
      }
      default:
        break;
    }
  }
  std::fclose(in);
  // This frees the map, so map and beadOf are dead from here, and another display returns 0 until
  // a new map exists.
  WpInitialBeadOfLine(wp, false);
  WpUndoEnd(wp, "Display Change Bars");
  return 0;
}

void WpChangeBarsRemove(WPX* wp) {
  WpUndoStart(wp, "Remove Change Bars");
  for (int i = 1; i < wp->numBeads; ++i)
    if (wp->beads[i]->flags & ED_CHANGE_MASK) setChangeState(wp, i, 0);
  WpUndoEnd(wp, "Remove Change Bars");
}
