// Field execution: evaluators, error values, replacing values, text styles and
// the shrinking of tables in values.
#include "wpexecute.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "fmlookup.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpattrs.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpcompile.h"
#include "wpevaluators.h"
#include "wpfield.h"
#include "wpmarks.h"
#include "wpmaterial.h"
#include "wpnames.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wppaste.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wpstyles.h"
#include "wpundo.h"
#include "xlt.h"

// Works out what a field shows and puts it into the document between the field's split and end
// beads, keeping the user's formatting. EdExecuteField drives it: it captures the edits on the old
// value, calls the evaluator for the kind, turns a failure into a message, inserts the value,
// evaluates the fields inside and puts the edits back. Edits are found by comparing the value in
// the document with savedValue, the copy on the field start bead of the value as it was made. Bead
// indexes shift whenever a value is replaced, so fields are found again through named marks. Value
// lists end with a null pointer; once their beads are in the document, only the array is freed.
const char* (*WpFieldMessageHook)(int code) = nullptr;
namespace {

// The width of the laid-out rect that holds the bead, 0 before it is laid out.
int32_t layoutRectWidth(WPX* wp, int bead, bool* frame) {
  *frame = false;
  // With no pages there is no layout to ask, so the bead counts as not laid out and the width is
  // 0.
  FmRect* r = wp->numPages > 0 ? FmRectFromLocation(wp, {bead, 0}) : nullptr;
  if (!r) return 0;
  *frame = FmRectKindOf(r) == FM_FRAME_RECT;
  return r->width;
}

}  // namespace

int32_t (*WpFieldRectWidthHook)(WPX* wp, int bead, bool* frame) = layoutRectWidth;

int32_t WpCursorRectWidth(WPX* wp) {
  bool frame = false;
  const int32_t width = WpFieldRectWidthHook ? WpFieldRectWidthHook(wp, wp->selStart.bead, &frame) : 0;
  // A width of 0 or less means the cursor's place is not laid out or the hook is null; callers
  // then get 7500 rather than a width they cannot use.
  return width > 0 ? width : 7500;
}

// Without a hook the text sits in one static buffer, "Error 19463" for code 19463, and the next
// call overwrites it. Copy it before asking for another message.
const char* WpFieldMessage(int code) {
  if (WpFieldMessageHook) return WpFieldMessageHook(code);
  static char text[32];
  std::snprintf(text, sizeof text, "Error %d", code);
  return text;
}

void WpClearError(WPX* wp) {
  wp->errorText[0] = 0;
  wp->errorContext[0] = 0;
}

// The bead is never changed in place: a copy with the new flags replaces it through edReplaceBead,
// so a pointer to the bead taken before the call no longer shows the document's state. When the
// flags would stay as they are, nothing is replaced.
void WpSetFieldFlag(WPX* wp, int f, uint8_t bit, bool on) {
  const uint8_t old = WpBead<EdFieldStartBead>(wp, f)->fieldFlags;
  const uint8_t now = on ? uint8_t(old | bit) : uint8_t(old & ~bit);
  if (now == old) return;
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
  copy->fieldFlags = now;
  edReplaceBead(wp, f, copy);
}

namespace {

bool isFieldStart(WPX* wp, int f) {
  // Index 0 fails the test, so the 0 that markBead gives for a lost mark can be passed straight
  // in.
  return f >= 1 && f < wp->numBeads && WpClassOf(wp, f) == ED_FIELD_START;
}

EdFieldStartBead* fieldAt(WPX* wp, int f) { return WpBead<EdFieldStartBead>(wp, f); }

// Answers 0 when the mark is gone, which callers take as the field having been deleted.
int markBead(WPX* wp, const char* name) {
  WpNamedMark* m = WpGetNamedMark(wp, name);
  return m ? m->loc.bead : 0;
}

// The bead's own attribute record, to change before the list is inserted.
WpAttrsHeader* ownAttrs(WPX* wp, EdBead* b) {
  WpAttrsHeader* rec = EdBeadAttrs(b);
  if (!rec) return nullptr;
  // The copy is made before the bead gives up its hold on the pooled record. Afterwards the bead
  // holds a private record, which the caller hands to EdAddPooledAttrs once it has been changed.
  WpAttrsHeader* own = EdCopyPooledAttrsReally(wp, rec);
  EdFreePooledAttrs(wp, rec);
  EdSetBeadAttrs(b, own);
  return own;
}

// The group returned lies inside the bead's private record, so writing to it affects no other
// bead. Call it for text and paragraph beads: the record is made private before the class is
// looked at.
WpTextGroup* textGroupOf(WPX* wp, EdBead* b) {
  WpAttrsHeader* rec = ownAttrs(wp, b);
  if (!rec) return nullptr;
  if (b->beadClass == ED_TEXT) return &reinterpret_cast<WpTextRec*>(rec)->text;
  if (b->beadClass == ED_PARAGRAPH) return &reinterpret_cast<WpParaRec*>(rec)->text;
  return nullptr;
}

// Expects a single mask bit. Bits without a field of their own are looked up by position in
// flagBits, so bit 1 << 1 copies WP_TF_ITALIC out of textFlags and leaves the other flags alone.
// The 0 entry marks a position that has no text flag.
void copyAttr(WpTextAttrs* to, const WpTextAttrs* from, uint32_t bit) {
  static const uint16_t flagBits[] = {WP_TF_BOLD, WP_TF_ITALIC, WP_TF_STRIKE, WP_TF_HIDDEN, WP_TF_CAPS,
                                      WP_TF_UNDERLINE, 0, WP_TF_HYPHENATE};
  switch (bit) {
    case WP_TM_POSITION: to->position = from->position; break;
    case WP_TM_COLOR: to->color = from->color; break;
    case WP_TM_FACE: to->face = from->face; break;
    case WP_TM_SIZE: to->size = from->size; break;
    case WP_TM_TAG: to->tag = from->tag; break;
    default:
      for (int k = 0; k < 8; ++k)
        if (bit == 1u << k && flagBits[k])
          to->textFlags = uint16_t((to->textFlags & ~flagBits[k]) | (from->textFlags & flagBits[k]));
  }
}

// Puts b's setting of one attribute into a copy of a; if the copy still equals a, the two agree on
// it. This way copyAttr alone knows where each attribute is stored.
bool sameAttr(const WpTextAttrs& a, const WpTextAttrs& b, uint32_t bit) {
  WpTextAttrs x = a;
  copyAttr(&x, &b, bit);
  return std::memcmp(&x, &a, sizeof x) == 0;
}

// The index of the bead of class at the list's nesting level after from, or -1.
int nextAtLevel(EdBead* const* list, int from, int beadClass, int level) {
  // Fields nested in the value have split and end beads of the same classes, so the level has to
  // match as well or an inner field's bead would be taken for the outer one's.
  for (int i = from + 1; list[i]; ++i)
    if (list[i]->beadClass == beadClass && EdFieldLevel(list[i]) == level) return i;
  return -1;
}

}  // namespace

void WpPasteFieldValue(WPX* wp, int f, EdBead** value) {
  int split, end;
  if (!WpFieldValueBounds(wp, f, &split, &end)) return;
  // Removes the beads strictly between split and end: with split 10 and end 14, beads 11 to 13,
  // three in all. An empty value has end equal to split + 1 and needs no deletion.
  if (end > split + 1) edDeleteSomeBeads(wp, split + 1, end - split - 1);
  // The list is in document form, so its length is measured from element 1 and one is added for
  // element 0, which is not looked at here.
  const int count = 1 + WpValueListLength(value + 1);
  WpPasteAtLoc(wp, value, count, {split + 1, 0}, nullptr, false);
}

// ---------------------------------------------------------------------------
// Attributes of values.

int wpEditFieldValueAttrs(WPX* wp, EdBead** value, const WpTextAttrs* attrs, uint32_t flags, int mode) {
  // Returns 1 when some text or paragraph bead had attributes to work on, even if their values
  // ended up the same. A caller that must know of a real change has to compare for itself, as
  // EdExecuteField does.
  if (!value || !(flags & WP_TM_ALL)) return 0;
  int seen = 0;
  // The edit of a shared record is the same for every bead holding it: made once.
  std::vector<std::pair<WpAttrsHeader*, WpAttrsHeader*>> made;
  for (int i = 0; value[i]; ++i) {
    EdBead* b = value[i];
    if (b->beadClass == ED_TEXT || b->beadClass == ED_PARAGRAPH) {
      WpAttrsHeader* shared = EdBeadAttrs(b);
      // Only a pooled record can belong to several beads, so a private one is not remembered for
      // reuse.
      if (shared && !(shared->poolFlags & WP_POOLED)) shared = nullptr;
      const auto known = std::find_if(made.begin(), made.end(), [&](const auto& m) { return m.first == shared; });
      if (shared && known != made.end()) {
        EdSetBeadAttrs(b, known->second);
        seen = 1;
        continue;
      }
      WpTextGroup* g = textGroupOf(wp, b);
      if (!g) continue;
      seen = 1;
      for (uint32_t bit = 1; bit <= WP_TM_TAG; bit <<= 1) {
        if (!(flags & bit)) continue;
        // Erasing clears only the mask bit, so the attribute counts as not set by the bead; the
        // value left in v no longer matters.
        if (mode == WP_ATTRS_ERASE) {
          g->textMask = uint16_t(g->textMask & ~bit);
          continue;
        }
        // WP_ATTRS_SET fills gaps: given bold and a size, a bead that already sets its own size
        // keeps it and takes only the bold. WP_ATTRS_FORCE overwrites both.
        if (mode == WP_ATTRS_FORCE || !(g->textMask & bit)) copyAttr(&g->v, attrs, bit);
        g->textMask = uint16_t(g->textMask | bit);
      }
      EdSetBeadAttrs(b, EdAddPooledAttrs(wp, EdBeadAttrs(b)));
      if (shared) made.emplace_back(shared, EdBeadAttrs(b));
    } else if (b->beadClass == ED_FIELD_START) {
      auto* fs = static_cast<EdFieldStartBead*>(b);
      const int level = EdFieldLevel(b);
      const int split = nextAtLevel(value, i, ED_FIELD_SPLIT, level);
      const int end = split < 0 ? -1 : nextAtLevel(value, split, ED_FIELD_END, level);
      // A nested field without a kept value gets one now, before the loop reaches the beads of its
      // value, so the copy holds their attributes as they were made. A missing split or end leaves
      // end at -1, which fails the test, as does an empty value.
      if (!fs->savedValue && end > split + 1) fs->savedValue = WpCopyBeadArray(wp, WpValueList(wp, value + split + 1, end - split - 1));
    }
  }
  return seen;
}

int WpSetFieldValueAttrs(WPX* wp, EdBead** v, const WpTextAttrs* a, uint32_t f) {
  return wpEditFieldValueAttrs(wp, v, a, f, WP_ATTRS_SET);
}
int WpForceFieldValueAttrs(WPX* wp, EdBead** v, const WpTextAttrs* a, uint32_t f) {
  return wpEditFieldValueAttrs(wp, v, a, f, WP_ATTRS_FORCE);
}
int WpEraseFieldValueAttrs(WPX* wp, EdBead** v, const WpTextAttrs* a, uint32_t f) {
  return wpEditFieldValueAttrs(wp, v, a, f, WP_ATTRS_ERASE);
}

// Lays the named style over what attrs and flags already hold: attributes the style sets replace
// those there, the others stay. An option without a name is an error, while a name with no such
// style is passed over and the search goes on.
int WpGetFieldTextStyle(WPX* wp, int f, WpTextAttrs* attrs, uint32_t* flags) {
  const EdFieldStartBead* fs = fieldAt(wp, f);
  for (int k = 1; k < fs->numArgs; ++k) {
    const char* a = EdFieldArg(fs, k);
    if (!a || std::strcmp(a, "-textStyle") != 0) continue;
    const char* name = EdFieldArg(fs, k + 1);
    if (!name) return WP_FLD_ERR_OPTION;
    if (const int style = EdSeeIfWideStyleExists(wp, name)) {
      const WpTextGroup& g = WpBead<EdStyleBead>(wp, style)->attrs->text;
      for (uint32_t bit = 1; bit <= WP_TM_TAG; bit <<= 1)
        if (g.textMask & bit) copyAttr(attrs, &g.v, bit);
      *flags |= g.textMask;
      return 0;
    }
  }
  return 0;
}

// Overwrites both outputs instead of adding to them. Note the order of the parameters: flags comes
// before attrs here, the reverse of the neighbouring functions.
void WpFieldErrorAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* attrs) {
  if (const int style = EdSeeIfWideStyleExists(wp, XLT2("Style name", "FieldError"))) {
    const WpTextGroup& g = WpBead<EdStyleBead>(wp, style)->attrs->text;
    *attrs = g.v;
    *flags = g.textMask;
    return;
  }
  *attrs = WpTextAttrs{};
  attrs->textFlags = WP_TF_BOLD;
  *flags = WP_TM_BOLD;
}

void WpGetFieldValueAttrs(WPX* wp, int f, WpTextAttrs* attrs, uint32_t* flags) {
  *attrs = WpTextAttrs{};
  *flags = 0;
  const EdFieldStartBead* fs = fieldAt(wp, f);
  int split, end;
  if (!WpFieldValueBounds(wp, f, &split, &end)) return;
  // The text of an error or of an empty value carries no edits worth keeping, so the typing
  // attributes at the field itself are taken instead.
  if ((fs->fieldFlags & ED_FLD_ERROR) || end == split + 1) {
    WpFieldTypingAttributes(wp, {f, 0}, attrs, flags);
    return;
  }
  // Without a kept value there is nothing to measure against, so no attribute is reported as an
  // edit.
  if (!fs->savedValue) return;
  // An attribute counts when every text bead of the value sets it alike and the
  // kept value's text differs from that setting.
  const WpTextGroup* first = nullptr;
  // Starts with all attributes and loses one at the first text bead that does not set it or sets
  // it differently. Two runs that are both bold but have sizes 10 and 12 leave bold in and drop
  // the size.
  uint32_t common = WP_TM_ALL;
  for (int i = split + 1; i < end; ++i) {
    if (WpClassOf(wp, i) != ED_TEXT) continue;
    const WpTextGroup& g = WpBead<EdTextBead>(wp, i)->attrs->text;
    common &= g.textMask;
    if (!first) first = &g;
    for (uint32_t bit = 1; bit <= WP_TM_TAG; bit <<= 1)
      if ((common & bit) && !sameAttr(first->v, g.v, bit)) common &= ~bit;
  }
  if (!first) return;
  const WpTextGroup* kept = nullptr;
  for (int i = 0; fs->savedValue[i]; ++i)
    if (fs->savedValue[i]->beadClass == ED_TEXT) {
      // The first text bead of the kept value stands for all of it.
      kept = &static_cast<EdTextBead*>(fs->savedValue[i])->attrs->text;
      break;
    }
  for (uint32_t bit = 1; bit <= WP_TM_TAG; bit <<= 1) {
    if (!(common & bit)) continue;
    // An attribute the evaluator itself gave is not an edit: a value made bold and still bold is
    // skipped here, while italic added since then is reported.
    if (kept && (kept->textMask & bit) && sameAttr(kept->v, first->v, bit)) continue;
    copyAttr(attrs, &first->v, bit);
    *flags |= bit;
  }
}

// Carries the frame of the old value's paragraphs over to the new ones, and answers 1 only if some
// new paragraph had a different frame.
int WpRestoreFrameAttrs(WPX* wp, EdBead** oldValue, EdBead** newValue) {
  if (!oldValue || !newValue) return 0;
  const WpFrameGroup* frame = nullptr;
  auto same = [](const WpFrameGroup& a, const WpFrameGroup& b) {
    // The details in v count only for frame type 2; for other types the same type is enough.
    return a.frameType == b.frameType && (a.frameType != 2 || std::memcmp(&a.v, &b.v, sizeof a.v) == 0);
  };
  for (int i = 0; oldValue[i]; ++i) {
    if (oldValue[i]->beadClass != ED_PARAGRAPH) continue;
    const WpFrameGroup& g = static_cast<EdParagraphBead*>(oldValue[i])->attrs->frame;
    // Old paragraphs with different frames give no single setting to carry over, so the new value
    // is left as it was made.
    if (frame && !same(*frame, g)) return 0;
    frame = &g;
  }
  if (!frame) return 0;
  bool differs = false;
  for (int i = 0; newValue[i]; ++i)
    if (newValue[i]->beadClass == ED_PARAGRAPH && !same(*frame, static_cast<EdParagraphBead*>(newValue[i])->attrs->frame))
      differs = true;
  if (!differs) return 0;
  const WpFrameGroup setting = *frame;
  for (int i = 0; newValue[i]; ++i) {
    if (newValue[i]->beadClass != ED_PARAGRAPH) continue;
    auto* rec = reinterpret_cast<WpParaRec*>(ownAttrs(wp, newValue[i]));
    rec->frame = setting;
    EdSetBeadAttrs(newValue[i], EdAddPooledAttrs(wp, &rec->h));
  }
  return 1;
}

// Drops the kept value through a replaced copy of the bead, so that undo can bring it back. The
// value in the document stays as it is; until a new value is kept, later comparisons find no edits
// in it.
void WpClearFieldAttrEdits(WPX* wp, int f) {
  if (!isFieldStart(wp, f) || !fieldAt(wp, f)->savedValue) return;
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
  WpFreeValueList(wp, copy->savedValue, true);
  copy->savedValue = nullptr;
  WpUndoStart(wp, "Clear Field Attrs");
  edReplaceBead(wp, f, copy);
  WpUndoEnd(wp, "Clear Field Attrs");
}

namespace {

// The fields the selected commands work on, as indexes from the last to the first
// (so that changing one leaves the others' indexes alone).
std::vector<int> selectedFields(WPX* wp) {
  std::vector<int> out;
  auto around = [&](WpLoc loc) {
    // The field start found by searching back counts only if its field ends at or after the
    // location; otherwise that field lies wholly before it.
    const int f = EdTrySearchBackForBeadType(wp, loc.bead, ED_FIELD_START, 1);
    if (f && EdSearchForFieldEnd(wp, f) >= loc.bead) out.push_back(f);
  };
  if (WpHaveSelection(wp)) {
    int cookie = 0, column = 0;
    WpRange r{};
    while (WpGetNextSelection(wp, &cookie, &column, &r)) {
      // A selection may begin inside a field whose start bead lies before the range, which the
      // loop over the range would miss.
      around(r.start);
      for (int i = r.start.bead + 1; i > 0 && i <= r.end.bead && i < wp->numBeads; ++i)
        if (WpClassOf(wp, i) == ED_FIELD_START) out.push_back(i);
    }
  } else {
    around(wp->selStart);
  }
  // Overlapping ranges can name a field twice, and std::unique drops only neighbours, so the sort
  // must come first: 12, 40, 12 becomes 40, 12.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

void WpPreserveSelectedFieldAttrEdits(WPX* wp) {
  for (int f : selectedFields(wp)) WpPreserveFieldAttrEdits(wp, f);
}

void WpClearSelectedFieldAttrEdits(WPX* wp) {
  // The edits have to go before the evaluation, which would otherwise capture them and put them
  // onto the new value again.
  for (int f : selectedFields(wp)) WpClearFieldAttrEdits(wp, f);
  WpEvalSelectedFields(wp);
}

// ---------------------------------------------------------------------------
// Tables in values.

int WpFieldShrinkRow(WPX* wp, EdBead** value, int row, int32_t width, bool force) {
  // Returns the index of the row's last cell end, or row itself if it has no cells, so the
  // caller's loop moves on either way.
  int last = row;
  double sumW = 0, sumM = 0;
  for (int i = row + 1; value[i] && value[i]->beadClass != ED_ROW_START; ++i) {
    if (value[i]->beadClass != ED_CELL_END) continue;
    const WpCellRec* c = static_cast<EdCellEndBead*>(value[i])->attrs;
    sumW += c->width;
    sumM += c->leftCellMargin + c->rightCellMargin;
    last = i;
    if (static_cast<EdCellEndBead*>(value[i])->cellFlags & ED_CELL_LASTINROW) break;
  }
  const int32_t avail = width - static_cast<EdRowStartBead*>(value[row])->leftIndent;
  // A row that fits is left alone unless force is set, in which case a narrow row is widened too.
  // Cells whose margins take up their whole width leave nothing to scale, and the last test also
  // keeps the divisor below above zero.
  if (last == row || (!force && sumW <= avail) || sumW <= sumM) return last;
  // Single precision, as the widths of earlier versions were computed.
  const float r = float(avail - sumM) / float(sumW - sumM);
  int32_t used = 0;
  for (int i = row + 1; i <= last; ++i) {
    if (value[i]->beadClass != ED_CELL_END) continue;
    auto* rec = reinterpret_cast<WpCellRec*>(ownAttrs(wp, value[i]));
    const int32_t margins = rec->leftCellMargin + rec->rightCellMargin;
    // The last cell takes what is left, so the fractions cut off the other cells do not make the
    // row miss the available width.
    rec->width = i == last ? avail - used : int32_t(float(margins) + float(rec->width - margins) * r);
    used += rec->width;
    EdSetBeadAttrs(value[i], EdAddPooledAttrs(wp, &rec->h));
  }
  return last;
}

void WpFieldShrinkTable(WPX* wp, int f, EdBead** value, bool documentForm) {
  if (!value || !WpFieldRectWidthHook) return;
  // A document-form list's element 0 is empty.
  int i = documentForm ? 1 : 0;
  if (documentForm)
    while (value[i] && value[i]->beadClass != ED_FLOW_START) ++i;
  int32_t width = 0;
  bool force = false, first = true;
  for (; value[i]; ++i) {
    if (value[i]->beadClass != ED_ROW_START) continue;
    if (first) {
      // The layout is asked once, and only when a row turns up, so values without tables cost no
      // lookup. The hook's frame flag becomes force.
      width = WpFieldRectWidthHook(wp, f, &force);
      first = false;
    }
    // Before the field's place is laid out its column's width is not known.
    if (width <= 0) return;
    // Continues from the row's last cell; the loop's own step then moves past it.
    i = WpFieldShrinkRow(wp, value, i, width, force);
  }
}

namespace {

// The first bead of the class in list from index from up to (not past) limit
// (-1 for the list's end), or -1.
int findIn(EdBead* const* list, int from, int limit, int cls) {
  for (int i = from; list[i] && (limit < 0 || i <= limit); ++i)
    if (list[i]->beadClass == cls) return i;
  return -1;
}

// The row's last cell: the first CELL_END marked last after the row start, or -1.
int lastCellOf(EdBead* const* list, int row) {
  for (int i = row + 1; list[i] && list[i]->beadClass != ED_ROW_START; ++i)
    if (list[i]->beadClass == ED_CELL_END && (static_cast<EdCellEndBead*>(list[i])->cellFlags & ED_CELL_LASTINROW))
      return i;
  return -1;
}

}  // namespace

// Walks the tables of the three lists in step, row by row and cell by cell, in the order kept,
// old, new. It ends as soon as one list has no further row or a row without a cell marked last, so
// extra rows of a longer new table stay as made.
int WpRestoreFieldAttrs(WPX* wp, EdBead** kept, EdBead** oldValue, EdBead** newValue) {
  if (!kept || !oldValue || !newValue) return 0;
  EdBead** lists[3] = {kept, oldValue, newValue};
  int from[3] = {0, 0, 0};
  bool changed = false;
  for (;;) {
    int row[3], last[3];
    for (int l = 0; l < 3; ++l) {
      row[l] = findIn(lists[l], from[l], -1, ED_ROW_START);
      if (row[l] < 0) return changed;
      last[l] = lastCellOf(lists[l], row[l]);
      if (last[l] < 0) return changed;
    }
    changed |= WpRestoreRowAttrs(wp, kept[row[0]], oldValue[row[1]], newValue[row[2]]) != 0;
    // The cells side by side, each with its first text run and paragraph mark.
    int start[3] = {row[0], row[1], row[2]};
    for (bool more = true; more;) {
      int cell[3];
      for (int l = 0; l < 3; ++l)
        if ((cell[l] = findIn(lists[l], start[l] + 1, last[l], ED_CELL_END)) < 0) more = false;
      // The list with the fewest cells ends the row: if the old row has three cells and the new
      // one five, the last two keep the settings they were made with.
      if (!more) break;
      changed |= WpRestoreCellAttrs(wp, kept[cell[0]], oldValue[cell[1]], newValue[cell[2]]) != 0;
      for (int cls : {ED_TEXT, ED_PARAGRAPH}) {
        int at[3];
        bool all = true;
        // The call stands before "&& all" so that it runs for each list. The search stops at this
        // cell's end, so a cell without text does not borrow the next cell's run.
        for (int l = 0; l < 3; ++l) all = (at[l] = findIn(lists[l], start[l] + 1, cell[l], cls)) >= 0 && all;
        if (!all) continue;
        auto restore = cls == ED_TEXT ? WpRestoreTextAttrs : WpRestoreParaAttrs;
        changed |= restore(wp, kept[at[0]], oldValue[at[1]], newValue[at[2]]) != 0;
      }
      for (int l = 0; l < 3; ++l) {
        if (cell[l] == last[l]) more = false;
        // The next cell is searched from just after this cell's end.
        start[l] = cell[l];
      }
    }
    for (int l = 0; l < 3; ++l) from[l] = last[l] + 1;
  }
}

// ---------------------------------------------------------------------------
// Execution.

namespace {

// The one test for fitting a value's tables to the column, shared by evaluating and reformatting
// so that both treat a field alike.
bool shrinks(WPX* wp, int f) {
  const EdFieldStartBead* fs = fieldAt(wp, f);
  return (fs->fieldType == 6 || fs->fieldType == 7) && f > wp->flowStart && (fs->fieldFlags2 & (1u << 2)) &&
         !(fs->fieldFlags2 & 1);
}

bool plainText(EdBead* const* list) {
  // An empty list counts as plain text, so it goes in without the check for insertion errors.
  for (int i = 0; list[i]; ++i)
    if (list[i]->beadClass != ED_TEXT) return false;
  return true;
}

// The bead gets no formatting here. The error look replaces the captured edits in attrs and flags,
// and EdExecuteField puts it on with the step that restores edits after the value has gone in.
EdBead** errorValue(WPX* wp, const char* message, WpTextAttrs* attrs, uint32_t* flags) {
  EdTextBead* t = EDBeadAllocMbText(wp, message);
  WpFieldErrorAttrs(wp, flags, attrs);
  EdBead* one = t;
  return WpValueList(wp, &one, 1);
}

// The depth of evaluations under way. A field inside a value is executed while the outer one is
// still running, and the number keeps their marks apart: "##EvaluateField##1" and
// "##EvaluateField##2".
int evalCounter = 0;

// Whether the field's value holds a bead of the class.
bool valueHolds(WPX* wp, int f, int cls) {
  int split, end;
  if (!WpFieldValueBounds(wp, f, &split, &end)) return false;
  for (int i = split + 1; i < end; ++i)
    if (WpClassOf(wp, i) == cls) return true;
  return false;
}

// Whether a value list holds a field, whose evaluation follows its insertion.
bool holdsFields(EdBead* const* value) {
  for (int i = 0; value && value[i]; ++i)
    if (value[i]->beadClass == ED_FIELD_START) return true;
  return false;
}

// True in the same cases in which wpEditFieldValueAttrs would answer 1 for the list, so it can
// stand in for an edit that would change nothing.
bool holdsText(EdBead* const* value) {
  for (int i = 0; value && value[i]; ++i)
    if ((value[i]->beadClass == ED_TEXT || value[i]->beadClass == ED_PARAGRAPH) && EdBeadAttrs(value[i])) return true;
  return false;
}

// Whether setting the attributes would change a text or paragraph bead of the
// list: one of them does not set them all itself.
bool lacksAttrs(EdBead* const* value, uint32_t flags) {
  for (int i = 0; value && value[i]; ++i) {
    EdBead* b = value[i];
    const WpAttrsHeader* rec = b->beadClass == ED_TEXT || b->beadClass == ED_PARAGRAPH ? EdBeadAttrs(b) : nullptr;
    if (!rec) continue;
    const WpTextGroup& g = b->beadClass == ED_TEXT ? reinterpret_cast<const WpTextRec*>(rec)->text
                                                   : reinterpret_cast<const WpParaRec*>(rec)->text;
    // The mask keeps the bits up to and including WP_TM_TAG, the same ones the editing loop goes
    // through; a higher bit would otherwise count as lacking for ever.
    const uint32_t set = flags & ((WP_TM_TAG << 1) - 1);
    if ((g.textMask & set) != set) return true;
  }
  return false;
}

// Spreadsheet and query tables of links and insets keep the settings the user
// gave their rows and cells, measured against the kept value.
bool keepsTableSettings(WPX* wp, int f) {
  const EdFieldStartBead* fs = fieldAt(wp, f);
  const int app = fs->block[WP_INSET_APP_TYPE];
  return (fs->fieldType == 6 || fs->fieldType == 7) && (app == 3 || app == 7) && fs->savedValue;
}

}  // namespace

// Applies the text style and the table fitting to the value already in the document without
// running the evaluator. Returns the field's index afterwards, or 0 if its mark was lost.
int WpReformatField(WPX* wp, int f, EdStyleBead* oldStyle) {
  if (!isFieldStart(wp, f)) return f;
  const EdFieldStartBead* fs = fieldAt(wp, f);
  if (fs->fieldFlags & ED_FLD_NO_EVAL) return f;
  bool styled = false;
  for (int k = 1; k < fs->numArgs && !styled; ++k) {
    const char* a = EdFieldArg(fs, k);
    const char* name = EdFieldArg(fs, k + 1);
    styled = a && std::strcmp(a, "-textStyle") == 0 && name && *name;
  }
  const bool shrink = shrinks(wp, f);
  // With nothing to apply, the document and the undo record are left untouched.
  if (!styled && !shrink) return f;
  EdBead** list = WpFieldValueToBeadArray(wp, f);
  if (!list) return f;
  WpAddNamedMark(wp, "$$ReformatField$$", f, 0);
  if (shrink) WpFieldShrinkTable(wp, f, list, false);
  if (styled) {
    // The old style's attributes come off first; otherwise a bold it set would linger when the new
    // style sets only a size.
    if (oldStyle) WpEraseFieldValueAttrs(wp, list, &oldStyle->attrs->text.v, oldStyle->attrs->text.textMask);
    WpTextAttrs attrs{};
    uint32_t flags = 0;
    WpGetFieldTextStyle(wp, f, &attrs, &flags);
    WpForceFieldValueAttrs(wp, list, &attrs, flags);
  }
  WpUndoStart(wp, "Reformat Field");
  WpReplaceFieldValue(wp, f, list);
  WpUndoEnd(wp, "Reformat Field");
  // The beads belong to the document now, so only the array is freed.
  WpFreeValueList(wp, list, false);
  f = markBead(wp, "$$ReformatField$$");
  WpDeleteNamedMark(wp, "$$ReformatField$$");
  return f;
}

int EdExecuteField(WPX* wp, int f) {
  if (!isFieldStart(wp, f)) return f;
  const int kind = fieldAt(wp, f)->fieldType;
  // These fields are not evaluated; clearing the flag keeps them from being taken as outdated
  // again.
  if (kind == 28 || (fieldAt(wp, f)->fieldFlags & ED_FLD_NO_EVAL)) {
    WpSetFieldFlag(wp, f, ED_FLD_OUTDATED, false);
    return f;
  }
  // The value of these fields is kept, and only its style and table widths are brought up to date.
  if ((fieldAt(wp, f)->word2 & ED_FLD_PRESERVE_VAL) || kind == 11 || kind == 26 || kind == 29) {
    WpUndoStart(wp, "Evaluate Field");
    f = WpReformatField(wp, f, nullptr);
    WpSetFieldFlag(wp, f, ED_FLD_OUTDATED, false);
    WpUndoEnd(wp, "Evaluate Field");
    return f;
  }
  WpUndoStart(wp, "Evaluate Field");
  char mark[32];
  std::snprintf(mark, sizeof mark, "%s%d", "##EvaluateField##", ++evalCounter);
  WpAddNamedMark(wp, mark, f, 0);
  int code = 0;
  EdBead** value = nullptr;
  EdBead** oldValue = nullptr;
  WpTextAttrs attrs{};
  uint32_t flags = 0;
  // A field marked as empty gets an empty list without its evaluator being run, and its error flag
  // is left as it was.
  const bool empty = fieldAt(wp, f)->fieldFlags & ED_FLD_EMPTY_VALUE;
  bool restore = false, paste = false, preset = false;
  EdBead** keptMade = nullptr;
  // A document-form list holds its beads from element 1.
  auto freeValue = [&](EdBead** list) {
    if (!list) return;
    for (int i = paste ? 1 : 0; list[i]; ++i) EdFreeBead(wp, list[i]);
    TaskFree(wp->task, list);
  };
  if (empty) {
    value = WpValueList(wp, nullptr, 0);
  } else {
    // Must come before the evaluator, while the old value is still in the document to be compared
    // with the kept one.
    WpGetFieldValueAttrs(wp, f, &attrs, &flags);
    WpFieldEvaluator eval = WpEvaluatorOfKind(kind);
    if (kind == 13)
      code = EdEvalMakeIndexField(wp, f, &value, mark);
    else
      code = eval ? eval(wp, f, &value) : WP_FLD_ERR_KIND;
    // Links and local insets ask for their document-form value to be pasted, or
    // tell of a failure they have reported already.
    if (code == WP_FLD_PASTE || code == 0xFFFF) {
      paste = true;
      code = 0;
    } else if (code == WP_FLD_REPORTED || code == 0xFFFE) {
      // From here on 0xFFFF means failure, although as an evaluator's answer it asked for a paste
      // just above. It only has to differ from 0 to take the error path.
      code = 0xFFFF;
    }
  }
  f = markBead(wp, mark);
  if (!isFieldStart(wp, f) || fieldAt(wp, f)->fieldType != kind) {
    // The mark stayed but its field went: the evaluation deleted it.
    if (f) WpErrorBox(wp, XLT("Field evaluation deleted field"));
    // The new value never reached the document, so its beads are freed with the list, and the
    // caller gets 0 for a field that is gone.
    freeValue(value);
    f = 0;
  } else {
    if (!empty) {
      // The style comes after the captured edits and wins where both set the same attribute.
      if (code == 0) code = WpGetFieldTextStyle(wp, f, &attrs, &flags);
      if (code != 0) {
        // The list has to be freed before paste is cleared, because freeValue uses that flag to
        // decide whether to skip element 0.
        freeValue(value);
        paste = false;
        // The context, if there is one, takes the place of the general prefix. With no context, no
        // text and no message hook, code 19463 reads "ERROR: Error 19463".
        std::string message = *wp->errorContext ? std::string(wp->errorContext) + ": " : std::string(XLT("ERROR: "));
        message += *wp->errorText ? wp->errorText : WpFieldMessage(code);
        value = errorValue(wp, message.c_str(), &attrs, &flags);
        // Otherwise this failure's text would show up in the message of a later one.
        WpClearError(wp);
      } else {
        if (!value) value = WpValueList(wp, nullptr, 0);
        if (paste || !plainText(value)) {
          if (char* why = WpInsertBeadsErrors(wp, value, {f, 0})) {
            freeValue(value);
            paste = false;
            value = errorValue(wp, why, &attrs, &flags);
            TaskFree(wp->task, why);
            // Any code other than 0 will do: it skips the steps for a good value and sets the
            // error flag at the end.
            code = 1;
          }
        }
        if (code == 0) {
          // The old value is wanted only for its frames and its tables' settings.
          if (valueHolds(wp, f, ED_PARAGRAPH) || keepsTableSettings(wp, f)) oldValue = WpFieldValueToBeadArray(wp, f);
          // Fitted before the copy for savedValue is taken, so that the reduced widths belong to
          // the value as made and are not mistaken for the user's settings.
          if (shrinks(wp, f)) WpFieldShrinkTable(wp, f, value, paste);
          // A value with no fields of its own to evaluate takes the kept edits and
          // the old frame before it goes in, so that it goes in once.
          if (!paste && !keepsTableSettings(wp, f) && !holdsFields(value)) {
            preset = true;
            // Copied before the edits go on, since the next evaluation finds edits by their
            // difference from this list.
            EdBead** made = WpCopyBeadArray(wp, value);
            // As after the value went in: kept edits count whenever the value has
            // text to carry them, and are set only where a bead lacks them.
            bool changed = flags && (lacksAttrs(value, flags) ? WpSetFieldValueAttrs(wp, value, &attrs, flags) != 0
                                                              : holdsText(value));
            if (WpRestoreFrameAttrs(wp, oldValue, value)) changed = true;
            // An unchanged value needs no kept copy, so the copy is freed together with its beads.
            if (changed) keptMade = made;
            else WpFreeValueList(wp, made, true);
          }
        }
      }
      restore = true;
    }
    if (paste)
      WpPasteFieldValue(wp, f, value);
    else
      WpReplaceFieldValue(wp, f, value);
    // The beads have moved into the document, whichever way they went in; only the array is left
    // to free.
    WpFreeValueList(wp, value, false);
    f = markBead(wp, mark);
    if (isFieldStart(wp, f)) {
      WpSetFieldFlag(wp, f, ED_FLD_OUTDATED, false);
      int split, end;
      // A field needs at least a start, a split and an end bead, so a value of fewer than three
      // beads is not searched: split 20 and end 24 hold 21 to 23 and pass, end 23 does not. The
      // kind is handed on because it decides which inner fields are skipped.
      if ((kind == 6 || kind == 7 || kind == 9 || kind == 10 || kind == 21 || kind == 22 || kind == 24) &&
          WpFieldValueBounds(wp, f, &split, &end) && end > split + 3)
        EdEvaluateFieldsInRange(wp, split + 1, end - 1, kind);
      f = markBead(wp, mark);
    }
    if (isFieldStart(wp, f) && keptMade) {
      // The value as made is kept to measure the next edits against.
      WpUndoStart(wp, "Preserve Edits");
      EdFieldStartBead* now = fieldAt(wp, f);
      EdBead** before = now->savedValue;
      now->savedValue = nullptr;  // the replaced bead keeps its own for undo
      auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, now));
      now->savedValue = before;
      copy->savedValue = keptMade;
      // The copy owns the list now; clearing the pointer keeps the clean-up at the end from
      // freeing it.
      keptMade = nullptr;
      edReplaceBead(wp, f, copy);
      WpUndoEnd(wp, "Preserve Edits");
      f = markBead(wp, mark);
    } else if (isFieldStart(wp, f) && restore && !preset && (flags || oldValue)) {
      // The user's edits captured before evaluation go onto the new value where
      // it sets nothing of its own, and the frame of the old value's paragraphs
      // onto the new ones; the value as made is kept to measure the next edits
      // against.
      EdBead** made = WpFieldValueToBeadArray(wp, f);
      // Two separate copies are needed: this one takes the edits, while the other stays as made
      // and becomes the new savedValue.
      EdBead** edited = WpFieldValueToBeadArray(wp, f);
      // Edits count as a change only where they gave a bead other attributes: a
      // value that already carries them is not put in again.
      std::vector<const WpAttrsHeader*> before;
      for (int i = 0; edited && edited[i]; ++i) before.push_back(EdBeadAttrs(edited[i]));
      bool changed = edited && flags && WpSetFieldValueAttrs(wp, edited, &attrs, flags);
      if (changed) {
        changed = false;
        for (size_t i = 0; i < before.size() && !changed; ++i) changed = EdBeadAttrs(edited[i]) != before[i];
      }
      if (edited && WpRestoreFrameAttrs(wp, oldValue, edited)) changed = true;
      // Spreadsheet and query tables keep the row, cell, text and paragraph
      // settings the user gave them.
      if (edited && keepsTableSettings(wp, f) && WpRestoreFieldAttrs(wp, fieldAt(wp, f)->savedValue, oldValue, edited))
        changed = true;
      if (changed) {
        WpUndoStart(wp, "Preserve Edits");
        WpReplaceFieldValue(wp, f, edited);
        f = markBead(wp, mark);
        auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
        // The copied bead brought its own copy of the former kept value, which is freed before the
        // new one takes its place.
        WpFreeValueList(wp, copy->savedValue, true);
        copy->savedValue = made;
        made = nullptr;
        edReplaceBead(wp, f, copy);
        WpUndoEnd(wp, "Preserve Edits");
        WpFreeValueList(wp, edited, false);
      } else {
        // Nothing was put in, so the beads of this list are still its own and are freed with it.
        WpFreeValueList(wp, edited, true);
      }
      WpFreeValueList(wp, made, true);
      f = markBead(wp, mark);
    }
    if (isFieldStart(wp, f) && !empty) WpSetFieldFlag(wp, f, ED_FLD_ERROR, code != 0);
    // The footnote's body shows the same number as the reference, so it is brought into line after
    // each evaluation.
    if (isFieldStart(wp, f) && kind == 4) wpUpdateFootnoteBodyNumber(wp, f);
    f = markBead(wp, mark);
  }
  WpFreeValueList(wp, oldValue, true);
  WpFreeValueList(wp, keptMade, true);
  WpDeleteNamedMark(wp, mark);
  --evalCounter;
  WpUndoEnd(wp, "Evaluate Field");
  return f;
}

void EdEvaluateFieldsInRange(WPX* wp, int first, int last, int parent) {
  char mark[32];
  std::snprintf(mark, sizeof mark, "$$EvalFieldRange$$-%d", int(wp->nextBeadNum));
  WpAddNamedMark(wp, mark, last, 0);
  // Evaluating a field can lengthen or shorten the range, so its end is looked up through the mark
  // each time round. If the mark is lost the lookup gives 0 and the loop ends.
  for (int i = first; i > 0 && i < markBead(wp, mark); ++i) {
    if (WpClassOf(wp, i) != ED_FIELD_START) continue;
    // A copied field may not have been compiled yet: its kind comes from its method.
    i = EdCompileField(wp, i);
    const EdFieldStartBead* fs = fieldAt(wp, i);
    const int k = fs->fieldType;
    bool skip = false;
    // Inside a value of kind 6, fields of kinds 1 and 2 run only when outdated; inside kind 9,
    // four kinds are left alone. Under other parents no field is skipped here.
    if (parent == 6) skip = (k == 1 || k == 2) && !(fs->fieldFlags & ED_FLD_OUTDATED);
    if (parent == 9) skip = k == 1 || k == 2 || k == 21 || k == 25;
    if (!skip) i = EdExecuteField(wp, i);
    // The field was deleted while being evaluated, so there is no position to go on from.
    if (i <= 0) break;
    // Jumps to the field's end, so fields nested in its value are not visited again by this loop;
    // for a skipped field they are passed over as well.
    i = EdGetMatchingMarker(wp, i);
  }
  WpDeleteNamedMark(wp, mark);
}

void WpReapplyStyle(WPX* wp, int bead, bool inheritAll) {
  // The style is found on the paragraph bead that closes the text, so the search runs forward from
  // the given bead. Without a paragraph or a style nothing is applied.
  int para = bead;
  while (para > 0 && para < wp->numBeads && WpClassOf(wp, para) != ED_PARAGRAPH) para = WpNextVisibleBead(wp, para);
  if (para <= 0 || para >= wp->numBeads) return;
  const int style = EdParaStyle(wp, para);
  if (!style) return;
  WpApplyStyleToPara(wp, para, style, WpBead<EdStyleBead>(wp, style), inheritAll, 0);
}
