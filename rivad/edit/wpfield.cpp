// Field insertion and evaluation.
#include "wpfield.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "fmrefs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "ofruntime.h"
#include "wpcompile.h"
#include "wpdelete.h"
#include "wpgloss.h"
#include "wpmarks.h"
#include "wpnames.h"
#include "wppara.h"
#include "wpexecute.h"
#include "wpinsert.h"
#include "wpmacrofield.h"
#include "wpnav.h"
#include "wpput.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wptable.h"
#include "wpundo.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

// Field text falls back to the inherited face when its own face is not of the
// standard encoding.
void dropForeignFace(WPX* wp, const WpTextAttrs* out, uint32_t* mask) {
  // The face stays in out and its mask bit alone goes, so callers have to read out through the
  // mask.
  if ((*mask & WP_TM_FACE) && out->face && !WpFontIsStandardEncoding(wp, out->face)) *mask &= ~uint32_t(WP_TM_FACE);
}

}  // namespace

int WpFieldTypingAttributes(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* mask) {
  WpCalculateTypingAttrs(wp, loc, out, mask);
  dropForeignFace(wp, out, mask);
  return 1;
}

void WpFieldTypingAttributesCurrent(WPX* wp, WpTextAttrs* out, uint32_t* mask) {
  WpCalculateTypingAttrs(wp, wp->selStart, out, mask);
  // What was given for typing at the cursor wins over what the place gives.
  WpMergeAttrs(wp, out, ~wp->cursorTypingFlags, &wp->cursorTypingAttrs);
  *mask |= wp->cursorTypingFlags;
  // Tested after the merge, so a face given for typing at the cursor is dropped by the same rule
  // as one taken from the place.
  dropForeignFace(wp, out, mask);
}

int EdEvaluateField(WPX* wp, int fieldStart) {
  return EdExecuteField(wp, EdCompileField(wp, fieldStart));
}

int EdInsertField(WPX* wp, int index, const char* method) {
  WpTextAttrs attrs{};
  uint32_t mask = 0;
  // Asked before the insertion, since the new beads could change the answer that the end of the
  // function needs.
  const bool typingCurrent = WpAreTypingAttrsCurrent(wp);
  if (index == wp->selStart.bead)
    WpFieldTypingAttributesCurrent(wp, &attrs, &mask);
  else
    WpFieldTypingAttributes(wp, {index, 0}, &attrs, &mask);
  WpUndoStart(wp, "Field");
  auto* start = static_cast<EdFieldStartBead*>(EDBeadAlloc(wp, ED_FIELD_START));
  start->fieldFlags &= uint8_t(~ED_FLD_EDITABLE);
  EdTextBead* placeholder = EDBeadAllocMbText(wp, XLT("--field--"));
  // textMask holds 16 bits, so the higher bits of mask are left out here. savedValue gets a copy
  // of the placeholder before the attributes go on: the two then differ by exactly these
  // attributes, and setting them first would make both alike.
  if (mask & 0xFFFFu) {
    EdBead* plain[2] = {placeholder, nullptr};
    start->savedValue = WpCopyBeadArray(wp, plain);
    placeholder->attrs->text.v = attrs;
    placeholder->attrs->text.textMask = uint16_t(mask);
  }
  // An empty method has no text bead: the document holds no empty text.
  EdBead* methodText = method && *method ? EDBeadAllocMbText(wp, method) : nullptr;
  EdBead* withMethod[] = {start, methodText, EDBeadAlloc(wp, ED_FIELD_SPLIT), placeholder,
                          EDBeadAlloc(wp, ED_FIELD_END), nullptr};
  // Reuses the split and end beads made above. A null methodText inside the first list would end
  // it right after the FIELD_START, so this case needs a list of its own.
  EdBead* withoutMethod[] = {start, withMethod[2], placeholder, withMethod[4], nullptr};
  edInsertSomeBeads(wp, index, methodText ? withMethod : withoutMethod);
  int f = EdEvaluateField(wp, index);
  const int type = WpBead<EdFieldStartBead>(wp, f)->fieldType;
  if (type == 11 || type == 26) {
    // A bead in the document is changed by putting an edited copy in its place, which is what
    // makes the change undoable.
    auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
    copy->fieldFlags |= ED_FLD_EDITABLE;
    edReplaceBead(wp, f, copy);
  }
  if (type == 26 || type == 28) {
    // The value lies strictly between split and end: with split at 12 and end at 15, beads 13 and
    // 14 go. When end follows split directly there is nothing to delete. Type 26 comes through
    // both this step and the one above.
    const int split = EdSearchForFieldSplit(wp, f), end = EdSearchForFieldEnd(wp, f);
    if (end > split + 1) edDeleteSomeBeads(wp, split + 1, end - split - 1);
  }
  WpUndoEnd(wp, "Field");
  // The typing attributes still belong to the cursor: the new beads and bead
  // numbers do not make them be taken again.
  if (typingCurrent) WpDontUpdateTypingAttrs(wp);
  return f;
}

namespace {

int fieldEnd(WPX* wp, int f) { return EdSearchForFieldEnd(wp, f); }

// The FIELD_START before which a footnote body goes: DOCVARS_START searched back
// from the last bead (not past FLOW_END), else the last bead.
int footnoteBodyPlace(WPX* wp) {
  for (int i = wp->numBeads - 1; i > 0; --i) {
    const int cls = WpClassOf(wp, i);
    if (cls == ED_DOCVARS_START) return i;
    if (cls == ED_FLOW_END) break;
  }
  return wp->numBeads - 1;
}

bool hasArg(const EdFieldStartBead* f, const char* arg) {
  for (int k = 1; k < f->numArgs; ++k)
    if (const char* a = EdFieldArg(f, k); a && std::strcmp(a, arg) == 0) return true;
  return false;
}

template <typename Fn>
void forEachFrameBead(WPX* wp, Fn fn) {
  // The bounds are read once, so fn may replace beads but must not insert or delete any; outside a
  // frame fn is not called.
  int first = 0, last = 0;
  if (!EdGetFrameBounds(wp, wp->selStart.bead, &first, &last)) return;
  for (int i = first; i <= last && i < wp->numBeads; ++i) fn(i);
}

}  // namespace

int WpInsertField(WPX* wp, const char* method) {
  WpUndoStart(wp, "Field");
  if (WpHaveSelection(wp)) WpDelete(wp);
  WpLoc at = wp->selStart;
  // A field goes between beads, so an offset inside text needs a split. With a text end of 5,
  // offset 3 splits the bead, offset 5 means before the next bead, and offset 0 inserts before
  // this one.
  if (at.offset > 0 && WpClassOf(wp, at.bead) == ED_TEXT && at.offset < edBeadEnd(wp, at.bead))
    edSplitBead(wp, &at);
  else if (at.offset > 0)
    at = {at.bead + 1, 0};
  // EdInsertField compares its index with selStart.bead; setting the cursor first makes it take
  // the cursor's own typing attributes.
  wp->selStart = wp->selEnd = at;
  const int f = EdInsertField(wp, at.bead, method);
  WpUndoEnd(wp, "Field");
  return f;
}

void WpEvalSelectedFields(WPX* wp) {
  WpUndoStart(wp, "Field");
  if (WpHaveSelection(wp)) {
    WpRange r{wp->selStart, wp->selEnd};
    if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
    // Evaluation can change the number of beads, so the end of the range is held by a mark and
    // looked up again on each round. Going on from the field's end keeps the fields nested in it
    // from being evaluated a second time.
    WpAddNamedMark(wp, "$$EvalSelFlds$$", r.end.bead, r.end.offset);
    for (int i = r.start.bead; i > 0 && i <= WpNamedMarkLoc(wp, "$$EvalSelFlds$$", 600).bead; ++i)
      if (WpClassOf(wp, i) == ED_FIELD_START) i = fieldEnd(wp, EdEvaluateField(wp, i));
    WpDeleteNamedMark(wp, "$$EvalSelFlds$$");
  } else {
    const int f = EdTrySearchBackForBeadType(wp, wp->selStart.bead, ED_FIELD_START, 1);
    if (f && wp->selStart.bead <= fieldEnd(wp, f)) EdEvaluateField(wp, f);
  }
  WpLegalizeCursor(wp);
  WpUndoEnd(wp, "Field");
}

void WpEvalAllFields(WPX* wp) {
  WpUndoStart(wp, "Field");
  // Go on after the field's end; a field that went, or one without an end, is
  // passed over where it stood, so that the walk never starts again.
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_FIELD_START) {
      const int f = EdEvaluateField(wp, i);
      // A field at 10 whose end is at 18 after evaluation lets the walk go on at 19; an answer of
      // 0 leaves i at 10, and the walk goes on at 11.
      i = std::max(i, f ? fieldEnd(wp, f) : 0);
    }
  WpUndoEnd(wp, "Field");
}

int WpExecuteMacroField(WPX* wp) {
  int f = 0;
  if (WpHaveSelection(wp)) {
    int cookie = 0, column = 0;
    WpRange r{};
    while (!f && WpGetNextSelection(wp, &cookie, &column, &r))
      for (int i = r.start.bead; i > 0 && i <= r.end.bead && i < wp->numBeads; ++i)
        if (WpIsMacroField(wp, i)) {
          f = i;
          break;
        }
  }
  if (!f) f = WpCursorInMacroField(wp);
  if (!f) return 0;
  WpMacroField(wp, f);
  return 1;
}

int WpGetMatchingFootnoteBody(WPX* wp, int f) {
  if (f < 1 || f >= wp->numBeads || WpClassOf(wp, f) != ED_FIELD_START) return 0;
  auto* field = WpBead<EdFieldStartBead>(wp, f);
  if (field->fieldType != 4 || !field->footnoteName[0]) return 0;
  // Bodies are looked for after the main flow and are tied to their reference by name alone; of
  // two bodies with one name the first is found.
  for (int i = wp->flowEnd + 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_FOOTNOTE_START &&
        std::strcmp(WpBead<EdNamedStartBead>(wp, i)->name, field->footnoteName) == 0)
      return i;
  return 0;
}

void WpVerifyFootnoteBody(WPX* wp, int f) {
  // A reference that already finds its body is left alone, so a repeated call adds no second body.
  if (WpClassOf(wp, f) != ED_FIELD_START || WpBead<EdFieldStartBead>(wp, f)->fieldType != 4 ||
      WpGetMatchingFootnoteBody(wp, f))
    return;
  WpUndoStart(wp, "Insert Footnote Body");
  auto* copy = static_cast<EdFieldStartBead*>(edCopyBead(wp, wp->beads[f]));
  const bool endDoc = hasArg(copy, "-endDoc");
  // The number is raised before use: with lastFootnoteNum at 4, the new body and its reference are
  // both named 5.
  ++wp->lastFootnoteNum;
  char name[32];
  std::snprintf(name, sizeof name, "%d", int(wp->lastFootnoteNum));
  copy->footnoteKind = endDoc ? 1 : 0;
  std::snprintf(copy->footnoteName, sizeof copy->footnoteName, "%s", name);
  // The reference carries its new name before it is compiled. The place of the body is looked up
  // after that, as compiling may shift bead numbers.
  edReplaceBead(wp, f, copy);
  EdCompileField(wp, f);
  const int at = footnoteBodyPlace(wp);
  auto* start = static_cast<EdNamedStartBead*>(EDBeadAlloc(wp, ED_FOOTNOTE_START));
  std::snprintf(start->name, sizeof start->name, "%s", name);
  auto* para = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  if (int s = EdSeeIfStyleExists(wp, XLT2("Style name", "Footnote")))
    para->attrs->styleName = WpBead<EdStyleBead>(wp, s)->attrs->styleName;
  EdBead* body[] = {start, para, EDBeadAlloc(wp, ED_FOOTNOTE_END), nullptr};
  edInsertSomeBeads(wp, at, body);
  // at holds the FOOTNOTE_START and at + 1 the paragraph mark, so the field lands inside the body,
  // before the mark that ends its paragraph.
  EdInsertField(wp, at + 1, "footnote_body");
  WpUndoEnd(wp, "Insert Footnote Body");
}

void WpInsertFootnote(WPX* wp, const char* method) {
  if (WpStartOfFlow(wp, wp->selStart.bead) != wp->flowStart) return;
  WpUndoStart(wp, "Insert Footnote");
  WpLoc at = wp->selStart;
  if (at.offset > 0 && WpClassOf(wp, at.bead) == ED_TEXT && at.offset < edBeadEnd(wp, at.bead)) edSplitBead(wp, &at);
  wp->selStart = wp->selEnd = at;
  const int f = EdInsertField(wp, at.bead, method);
  if (const char* series = WpBead<EdFieldStartBead>(wp, f)->seriesName; series[0]) {
    // A copy, because running the series can replace the bead that holds the name.
    const std::string name = series;
    EdExecuteSeries(wp, name.c_str());
  }
  if (const int body = WpGetMatchingFootnoteBody(wp, f)) {
    // The cursor goes to the last paragraph mark before the body's end marker, with the search
    // stopping at the body's start. When no body matches, this step leaves the cursor alone.
    const int end = EdGetMatchingMarker(wp, body);
    const int last = EdTrySearchBackForBeadType(wp, end, ED_PARAGRAPH, body);
    if (last) WpSetUnaryCursor(wp, last, 0, false);
  }
  WpUndoEnd(wp, "Insert Footnote");
}

void WpFormatFrame(WPX* wp, const WpFrameAttrs* values) {
  WpFrameAttrs current{};
  if (!WpFrameAttrsAtCursor(wp, &current)) return;
  int first = 0, last = 0;
  if (!EdGetFrameBounds(wp, wp->selStart.bead, &first, &last)) return;
  FmBeadsChanged(wp, first, last);
  WpUndoStart(wp, "Format Frame");
  // first and last stay right through the loop, as beads are replaced one for one.
  forEachFrameBead(wp, [&](int i) {
    const int cls = WpClassOf(wp, i);
    if (cls == ED_PARAGRAPH) {
      auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[i]));
      p->attrs->frame.frameType = values ? 2 : 1;
      p->attrs->frame.v = values ? *values : WpFrameAttrs{};
      edReplaceBead(wp, i, p);
    } else if (cls == ED_BITMAP ||
               (cls == ED_CELL_END && (WpBead<EdCellEndBead>(wp, i)->cellFlags & ED_CELL_TRANSIENT))) {
      // A fresh bead number makes the display draw it again.
      edReplaceBead(wp, i, edCopyBead(wp, wp->beads[i]));
    }
  });
  WpUndoEnd(wp, "Format Frame");
  if (values)
    WpSelectFrame(wp, wp->selStart.bead);
  else
    DsUnPaintCursor(wp);
}

void WpSetFrameX(WPX* wp, int placement, int reference, int32_t position) {
  WpFrameAttrs v{};
  if (!WpFrameAttrsAtCursor(wp, &v)) return;
  // placement takes bits 2 to 4 and reference bits 5 and 6; the other bits stay. Placement 3 with
  // reference 1 gives 12 + 32 = 44.
  v.frameBits = (v.frameBits & ~(0x1Fu << 2)) | (uint32_t(placement & 7) << 2) | (uint32_t(reference & 3) << 5);
  v.xpos = position;
  WpFormatFrame(wp, &v);
}

void WpSetFrameWidth(WPX* wp, int32_t width) {
  WpFrameAttrs v{};
  if (!WpFrameAttrsAtCursor(wp, &v)) return;
  v.frameBits |= 1u << 11;
  v.width = width;
  WpFormatFrame(wp, &v);
}

namespace {

constexpr uint32_t kLineBits = (1u << WP_BORDER_LEFT) | (1u << WP_BORDER_RIGHT) | (1u << WP_BORDER_TOP) |
                               (1u << WP_BORDER_BOTTOM);
// The display's scale numbers, as long as no display sets others.
constexpr int kScaleNum = 4000, kScaleDen = 300;

// The frame's first and last beads for a selection, splitting or closing it into
// paragraphs as needed.
bool frameRangeOfSelection(WPX* wp, int* first, int* last) {
  WpRange r{wp->selStart, wp->selEnd};
  if (WpLocLessThanLoc(wp, r.end, r.start)) std::swap(r.start, r.end);
  // Widened to whole rows: the start goes back to the first bead of its row, the end forward to
  // the last bead of the unbroken run of table beads, which takes in rows below the selection too.
  if (WpBeadInRow(wp, r.start.bead)) r.start = {WpRowOfBead(wp, r.start.bead), 0};
  if (WpBeadInRow(wp, r.end.bead)) {
    int e = r.end.bead;
    while (e + 1 < wp->numBeads && EdInTable(wp->beads[e + 1])) ++e;
    r.end = {e, 1};
  }
  bool holdsPara = false;
  for (int i = r.start.bead; i <= r.end.bead && !holdsPara; ++i) holdsPara = WpClassOf(wp, i) == ED_PARAGRAPH;
  if (!holdsPara) {
    edSplitStartAndEndBeads(wp, &r);
    int next = r.end.bead + 1;
    while (next < wp->numBeads && WpClassOf(wp, next) != ED_PARAGRAPH) ++next;
    if (next >= wp->numBeads) return false;
    // Copies of the paragraph's own mark close the selected text and the text before it. The first
    // insertion pushes that mark from next to next + 1. With the selection in beads 5 to 6 and the
    // mark at 8, the copies land at 7 and then at 5; the selected text is now at 6 and 7 with its
    // mark at 8, so first is 5 + 1 and last is 6 + 2.
    edInsertBead(wp, r.end.bead + 1, edCopyBead(wp, wp->beads[next]));
    edInsertBead(wp, r.start.bead, edCopyBead(wp, wp->beads[next + 1]));
    *first = r.start.bead + 1;
    *last = r.end.bead + 2;
    wp->selStart = {*first, 0};
    wp->selEnd = {*last, 1};
    return true;
  }
  *first = WpFindFirstBeadOfPara(wp, r.start.bead);
  *last = WpFindLastParaInRange(wp, r);
  return *first && *last;
}

// A flow keeps a paragraph outside its frames: when the frame would take every
// paragraph of its flow, a new one follows it, in the style of the flow's kind.
void keepParagraphOutsideFrame(WPX* wp, int first, int last) {
  const int after = WpNextVisibleBead(wp, last), before = WpPrevVisibleBead(wp, first);
  if ((after && EdTrySearchForVisibleBead(wp, after, ED_PARAGRAPH, 0, 0)) ||
      (before && EdTrySearchBackForVisibleBead(wp, before, ED_PARAGRAPH, 1, 0)))
    return;
  const int flow = WpStartOfFlow(wp, first);
  const int kind = flow ? WpClassOf(wp, flow) : 0;
  auto* para = static_cast<EdParagraphBead*>(EDBeadAlloc(wp, ED_PARAGRAPH));
  const char* style = kind == ED_HDRFTR_START ? "HdrFtr" : kind == ED_FOOTNOTE_START ? "Footnote" : nullptr;
  if (int s = style ? EdSeeIfStyleExists(wp, XLT2("Style name", style)) : 0)
    para->attrs->styleName = WpBead<EdStyleBead>(wp, s)->attrs->styleName;
  // Placed after last, so the caller's first and last stay valid.
  edInsertBead(wp, last + 1, para);
}

}  // namespace

void WpInsertFrame(WPX* wp, const WpFrameAttrs* values) {
  if (!values) return;
  WpUndoStart(wp, "Insert Frame");
  // Kept now, because the steps below move the selection and the last step depends on whether
  // there was one at the start.
  const bool selection = WpHaveSelection(wp);
  int first = 0, last = 0;
  if (!selection) {
    if (WpBeadInRow(wp, wp->selStart.bead)) {
      const int row = WpRowOfBead(wp, wp->selStart.bead);
      // In a table the frame is made from a new paragraph before the row, which takes the row's
      // old index.
      edInsertBead(wp, row, EDBeadAlloc(wp, ED_PARAGRAPH));
      first = last = row;
    } else {
      const int para = WpFindParaBeadOfPara(wp, wp->selStart.bead);
      if (!para) {
        WpUndoEnd(wp, "Insert Frame");
        wp->layoutChanged = true;
        return;
      }
      const int start = WpFindFirstBeadOfPara(wp, para);
      EdInsertParagraph(wp, {start, 0}, nullptr);
      first = last = start;
      WpReapplyStyle(wp, start, true);
    }
    wp->selStart = wp->selEnd = {first, 0};
  } else if (!frameRangeOfSelection(wp, &first, &last)) {
    WpUndoEnd(wp, "Insert Frame");
    wp->layoutChanged = true;
    return;
  } else {
    keepParagraphOutsideFrame(wp, first, last);
  }
  WpLegalizeCursor(wp);
  FmBeadsChanged(wp, first, last);
  // One decision for the whole range: a single paragraph with a side or HORIZ line, or one in a
  // table row, keeps the added border from every paragraph.
  bool bordered = false;
  for (int i = first; i <= last; ++i)
    if (WpClassOf(wp, i) == ED_PARAGRAPH)
      bordered |= (WpBead<EdParagraphBead>(wp, i)->attrs->border.borderMask & (kLineBits | 1u << WP_BORDER_HORIZ)) ||
                  WpBeadInRow(wp, i);
  const bool addBorder = UPnumVal(7357) != 0 && !bordered;
  for (int i = first; i <= last; ++i) {
    if (WpClassOf(wp, i) != ED_PARAGRAPH) continue;
    auto* p = static_cast<EdParagraphBead*>(edCopyBead(wp, wp->beads[i]));
    p->attrs->frame.frameType = 2;
    p->attrs->frame.v = *values;
    if (addBorder) {
      // Lines other than the four sides are cleared too, while borderMask gains the four side bits
      // and keeps those it had.
      p->attrs->border.v = {};
      for (int k : {WP_BORDER_LEFT, WP_BORDER_RIGHT, WP_BORDER_TOP, WP_BORDER_BOTTOM}) {
        // Rounded up: 4000 / 300 is 13.3, and (4000 + 299) / 300 gives 14.
        p->attrs->border.v.lines[k].width = int16_t((kScaleNum + kScaleDen - 1) / kScaleDen);
        p->attrs->border.v.lines[k].color = WpColorName(wp, XLT("Black"));
      }
      p->attrs->border.borderMask |= kLineBits;
    }
    edReplaceBead(wp, i, p);
  }
  if (selection)
    WpSelectFrame(wp, first);
  else
    DsUnPaintCursor(wp);
  WpUndoEnd(wp, "Insert Frame");
  wp->layoutChanged = true;
}
