// The editing commands as built-ins. Each is a thin layer over an editing or model
// operation: the frame has refused a view-only document already; a command that
// changes the document runs in one translated undo step, and those that move the
// cursor first drop the end-of-line cursor hint.
#include "wpkeledit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "eqnedit.h"
#include "kvtaskmem.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wpborder.h"
#include "wpcall.h"
#include "wpdebug.h"
#include "wpclip.h"
#include "wpdelete.h"
#include "wpgloss.h"
#include "wpinsert.h"
#include "wpkelbead.h"
#include "wpkelbeads.h"
#include "wpkelget.h"
#include "wpmain.h"
#include "wpmatch.h"
#include "wpnames.h"
#include "wpnotice.h"
#include "wppara.h"
#include "wpresolve.h"
#include "wpselect.h"
#include "wpstyles.h"
#include "wptop.h"
#include "wpundo.h"
#include "wputils.h"
#include "wpwords.h"
#include "xlt.h"

namespace {

// Each handler here takes its arguments from the array a, acts on the instance's current selection
// or a named style, and answers null, a truth value or an array. The shared paths are command and
// inStep, which put an operation between the start and end of an undo step, while handlers with
// special needs make those calls themselves. The handlers share the instance's selection, its
// cursor hint and its saved paragraph bead, so a selection one leaves behind is what the next
// works on. WpKelEditHandler at the end finds a handler by binary search in a table that has to
// stay sorted by code.
bool given(KelData v) { return !KvIsNullWord(v); }
// A missing argument reads as the empty string, so a handler that must tell the two apart has to
// test given itself. The result is a copy, which stays valid whatever later happens to the
// argument.
std::string text(KelData v) { return given(v) ? KvStrPtrFromDataPtr(v) : ""; }
// True is -1, all bits set, and false is 0; callers should test for nonzero, not for 1.
KelData truth(bool v) { return KvMakeIntData(v ? -1 : 0); }

void clearEol(WPX* wp) { wp->eolRequest = wp->eolShown = 0; }

// Runs the edit in one undo step under the translated label. A failing edit leaves
// the step open for the frame to close.
template <class F>
void inStep(WPX* wp, const char* label, F edit) {
  WpUndoStart(wp, XLT(label));
  edit();
  WpUndoEnd(wp, XLT(label));
}

// A command that is only the operation in its step, with or without the cursor hint
// reset first.
template <void (*Op)(WPX*), bool Eol>
KelData command(WPX* wp, const char* label) {
  if (Eol) clearEol(wp);
  // A null label means no step is opened at this level, as deleteChar and eraseBackward ask for.
  // Op is a template argument, so it must be a plain function taking only the instance.
  if (label) inStep(wp, label, [&] { Op(wp); });
  else Op(wp);
  return KV_NULL;
}

// ---- undo and redo ----------------------------------------------------------------------

// Nothing to undo (or redo) is an answer, any other failure the macro's error.
KelData undoResult(int status, int nothing) {
  if (status == 0) return truth(true);
  if (status == nothing) return truth(false);
  // WpKelAbort does not come back to its caller, which is why no value is returned after it. The
  // same holds for the other calls of it here.
  WpKelAbort(status, nullptr, nullptr);
}

KelData undo(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return undoResult(WpUndo(wp), WP_UNDO_NOTHING);
}

KelData redo(WPX* wp, int, const KelData*) {
  clearEol(wp);
  return undoResult(WpRedo(wp), WP_REDO_NOTHING);
}

// A macro's own steps keep their labels as given.
KelData undoStart(WPX* wp, int, const KelData* a) {
  const std::string label = text(a[0]);
  // The second argument is optional, so it is tested for null before it is read as a boolean.
  // Whichever start is chosen, the macro closes the step through undoEnd.
  if (given(a[1]) && KvBoolFromDataPtr(a[1])) WpUndoStartMerge(wp, label.c_str());
  else WpUndoStart(wp, label.c_str());
  return KV_NULL;
}

KelData undoEnd(WPX* wp, int, const KelData* a) {
  WpUndoEnd(wp, text(a[0]).c_str());
  return KV_NULL;
}

KelData undoClear(WPX* wp, int, const KelData*) {
  WpUndoClear(wp);
  return KV_NULL;
}

KelData undoActivate(WPX* wp, int, const KelData* a) {
  WpUndoActivate(wp, KvIntFromDataPtr(a[0]) != 0);
  return KV_NULL;
}

KelData undoStatus(WPX* wp, int, const KelData*) {
  int undoCount = 0, redoCount = 0, depth = 0;
  char* undoLabel = nullptr;
  char* redoLabel = nullptr;
  if (int status = WpUndoStatus(wp, &undoCount, &undoLabel, &redoCount, &redoLabel, &depth))
    WpKelAbort(status, nullptr, nullptr);
  // The answer has a fixed order: undo count, undo label, redo count, redo label, depth. A label
  // that is not there becomes an empty string, so the positions never shift. Each add returns the
  // array to go on with, hence the reassignments.
  KelData r = KvMakeArray(0);
  r = KvAddIntToArray(r, 0, undoCount);
  r = KvAddStrToArray(r, 1, undoLabel ? undoLabel : "");
  r = KvAddIntToArray(r, 2, redoCount);
  r = KvAddStrToArray(r, 3, redoLabel ? redoLabel : "");
  r = KvAddIntToArray(r, 4, depth);
  // The labels were handed to this call in task memory, so they are released here, and only after
  // the array has been filled from them.
  TaskFree(wp->task, undoLabel);
  TaskFree(wp->task, redoLabel);
  return r;
}

// ---- the clipboard ----------------------------------------------------------------------

KelData cut(WPX* wp, int, const KelData*) { return command<WpCut, true>(wp, "Cut"); }

// A copy changes nothing to undo: its step is joined to the one before, so the undo
// menu keeps naming the last edit.
KelData copy(WPX* wp, int, const KelData*) {
  clearEol(wp);
  // Both the start and the end call take the address of this object, so it has to live across the
  // copy between them.
  WpUndoHeldRedo held;
  WpUndoStartQuiet(wp, XLT("Copy"), &held);
  WpCopy(wp);
  WpUndoEndQuiet(wp, XLT("Copy"), &held);
  return KV_NULL;
}

KelData paste(WPX* wp, int, const KelData*) {
  clearEol(wp);
  WpAppState& s = WpAppOf(wp);
  // These two fields live in the application state and outlast a command. They are reset before
  // WpPaste so that values set earlier do not carry over into this paste.
  s.pasteOverwrite = false;
  s.pasteText.clear();
  WpPaste(wp);
  return KV_NULL;
}

// ---- deleting, splitting and joining ------------------------------------------------------

KelData deleteSelection(WPX* wp, int, const KelData*) { return command<WpDelete, true>(wp, "Delete"); }

// The command template accepts only functions of the form void(WPX*), so this wrapper and the next
// fix the extra argument at false.
void promote(WPX* wp) { WpPromoteParas(wp, false); }
void demote(WPX* wp) { WpDemoteParas(wp, false); }
KelData promoteParas(WPX* wp, int, const KelData*) { return command<promote, true>(wp, "Promote"); }
KelData demoteParas(WPX* wp, int, const KelData*) { return command<demote, true>(wp, "Demote"); }
KelData join(WPX* wp, int, const KelData*) { return command<WpJoin, true>(wp, "Join"); }
KelData deleteErrLines(WPX* wp, int, const KelData*) {
  return command<WpDeleteErrLines, true>(wp, "Delete Error Lines");
}
KelData splitParagraph(WPX* wp, int, const KelData*) {
  return command<WpInsertParagraph, true>(wp, "Split Paragraph");
}

// The view stays where it is while everything is selected.
KelData selectAll(WPX* wp, int, const KelData*) {
  clearEol(wp);
  WpAppOf(wp).loop.suppressNextScroll = true;
  WpSelectAll(wp);
  return KV_NULL;
}

// Without a selection the word around the cursor goes.
KelData deleteWord(WPX* wp, int, const KelData*) {
  clearEol(wp);
  if (!WpHaveSelection(wp)) {
    WpRange word{};
    EdGetRangeOfWord(wp, wp->selStart, true, true, true, &word);
    // WpDelete takes no range and works on the selection, so the word found is first made the
    // selection. An existing selection skips this block and is deleted as it stands.
    wp->selStart = word.start;
    wp->selEnd = word.end;
  }
  WpDelete(wp);
  return KV_NULL;
}

KelData notYet(WPX* wp, int code, const KelData*) {
  // Three codes share this handler, and code picks the name reported: 2096, 2103, or else 2106.
  // Only 2106 resets the cursor hint, and all three end in error 4135.
  if (code == 2106) clearEol(wp);
  const char* name = code == 2096 ? "WP_SELECTION_LARGER@" : code == 2103 ? "WP_SELECTION_SMALLER@" : "WP_TRANSPOSE_CHARS@";
  WpKelAbort(4135, name, XLT("Not yet implemented"));
}

// In an equation the Return key starts a new line of it; elsewhere a new paragraph.
KelData returnKey(WPX* wp, int, const KelData*) {
  clearEol(wp);
  const int b = wp->selStart.bead;
  // Bead indexes run from 1 to numBeads - 1, and the range is tested before WpClassOf looks the
  // bead up. Equation mode alone is not enough: the selection must also start on an equation bead,
  // otherwise the key splits the paragraph.
  if (wp->eqnMode && b >= 1 && b < wp->numBeads && WpClassOf(wp, b) == ED_EQUATION) {
    EqnInsertText(wp, "\n");
    return KV_NULL;
  }
  inStep(wp, "Return Key", [&] { WpInsertParagraph(wp); });
  return KV_NULL;
}

KelData lineBreak(WPX* wp, int, const KelData*) {
  clearEol(wp);
  inStep(wp, "Line break", [&] {
    // Character 10 is the line feed. The cursor is legalized after the insertion and inside the
    // same step, so both belong to one undo.
    WPInsertWCharAtCursor(wp, 10, false);
    WpLegalizeCursor(wp);
  });
  return KV_NULL;
}

KelData hardSpace(WPX* wp, int, const KelData*) {
  clearEol(wp);
  // Byte A0 is the no-break space of Latin-1.
  inStep(wp, "Hard space", [&] { WpInsertText(wp, "\xA0"); });
  return KV_NULL;
}

KelData deleteChar(WPX* wp, int, const KelData*) { return command<WpDeleteChar, true>(wp, nullptr); }
KelData eraseBackward(WPX* wp, int, const KelData*) { return command<WpEraseBackward, true>(wp, nullptr); }

// Typed text goes through the smart typing rules, which may give another text.
KelData type(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string typed = text(a[0]);
  char* replacement = nullptr;
  // A true answer means the rules have dealt with the text, so the typed text must not be inserted
  // as well. With no replacement given, nothing more is inserted here. The replacement is task
  // memory and is freed once it has been used.
  if (WpSmartTextInsert(wp, typed.c_str(), &replacement)) {
    if (replacement) WpInsertWTextAtCursor(wp, replacement, false, false);
    TaskFree(wp->task, replacement);
  } else {
    WpInsertWTextAtCursor(wp, typed.c_str(), false, false);
  }
  return KV_NULL;
}

// ---- text attributes --------------------------------------------------------------------

// The attribute goes on over the whole selection unless all of it has it already;
// only that attribute is applied.
KelData toggle(WPX* wp, int code, const KelData*) {
  uint32_t flags = 0;
  WpTextAttrs rec{};
  // A bit in flags says that the selection agrees on that attribute, and rec.textFlags then holds
  // its value. Both are needed to switch off. If half the selection is bold, the bold bit is
  // missing from flags and bold goes on everywhere; if all of it is bold, both tests hold and bold
  // is cleared.
  WpResolveSelectedTextAttrs(wp, &flags, &rec);
  uint32_t bit = WP_TM_BOLD;
  const char* label = "Bold Toggle";
  if (code == 2017) {
    bit = WP_TM_UNDERLINE;
    label = "Underline Toggle";
    const bool uniform = (flags & WP_TM_UNDERLINE) && (rec.textFlags & WP_TF_UNDERLINE);
    // Underline is cleared through its mask before 1 << 6, which is 64, is put in, so no earlier
    // underline bits stay beside the new value.
    rec.textFlags = uint16_t((rec.textFlags & ~WP_TF_UNDERLINE) | (uniform ? 0 : 1u << 6));
  } else {
    // The defaults set above are those of bold, code 2015, so only italic, code 2016, has to
    // replace the bit and the label.
    const uint16_t on = code == 2015 ? WP_TF_BOLD : WP_TF_ITALIC;
    if (code == 2016) {
      bit = WP_TM_ITALIC;
      label = "Italic Toggle";
    }
    if ((flags & bit) && (rec.textFlags & on)) rec.textFlags = uint16_t(rec.textFlags & ~on);
    else rec.textFlags = uint16_t(rec.textFlags | on);
  }
  // The tests above need the resolved flags, so they are reset only now. Adding the single bit
  // afterwards keeps WpApplyAttrs to this attribute, although rec still carries values for the
  // others.
  WpSetTextAttrFlags(wp, &flags, false);
  flags |= bit;
  inStep(wp, label, [&] { WpApplyAttrs(wp, flags, &rec); });
  return KV_NULL;
}

KelData textFace(WPX* wp, int, const KelData* a) {
  WpTextAttrs rec{};
  // The string built from the argument is gone at the end of this statement, so rec keeps the
  // pointer DsGetFontNamePtr returns and not one into that string. The rest of rec stays zero, and
  // the WP_TM_FACE flag names the face as the one thing to apply.
  rec.face = DsGetFontNamePtr(wp, text(a[0]).c_str());
  inStep(wp, "Text Face", [&] { WpApplyAttrs(wp, WP_TM_FACE, &rec); });
  return KV_NULL;
}

KelData textSize(WPX* wp, int, const KelData* a) {
  WpTextAttrs rec{};
  // The size field has 16 bits, so only values from -32768 to 32767 are kept as given.
  rec.size = int16_t(KvIntFromDataPtr(a[0]));
  inStep(wp, "Text Size", [&] { WpApplyAttrs(wp, WP_TM_SIZE, &rec); });
  return KV_NULL;
}

KelData typingAttrs(WPX* wp, int, const KelData*) {
  WpTextAttrs rec{};
  uint32_t flags = 0;
  WpCalculateTypingAttrs(wp, wp->selStart, &rec, &flags);
  return WpBeadForKelTattrsLocal(wp, &rec, flags);
}

KelData shiftCase(WPX* wp, int, const KelData* a) {
  std::vector<WpRange> ranges;
  // A given range replaces the selection altogether. Otherwise cookie and column carry the
  // position of the walk from call to call, until WpGetNextSelection answers false.
  if (given(a[0])) {
    WpRange r{};
    WpRangeFromKel(wp, a[0], &r);
    ranges.push_back(r);
  } else {
    int cookie = 0, column = 0;
    for (WpRange r{}; WpGetNextSelection(wp, &cookie, &column, &r);) ranges.push_back(r);
  }
  // The ranges are gathered before the first change, so the walk over the selection never runs on
  // text already altered. All of them share one step and are undone together.
  inStep(wp, "Shift Case", [&] {
    for (const WpRange& r : ranges) WpShiftCase(wp, r);
  });
  return KV_NULL;
}

// ---- paragraphs -------------------------------------------------------------------------

KelData justifyCenter(WPX* wp, int, const KelData*) {
  clearEol(wp);
  WpParaAttrs rec{};
  // The justification is a field starting at bit 3, and 2 in it means centred, which gives the
  // value 16. WP_PM_JUSTIFY limits the change to that field.
  rec.paraFlags = uint16_t(2u << 3);
  inStep(wp, "Center Justify", [&] { WpApplyParaAttrs(wp, WP_PM_JUSTIFY, &rec); });
  // With only a cursor, the attributes for text typed next are refreshed to follow the paragraph
  // just changed.
  if (!WpHaveSelection(wp)) WpUpdateTypingAttrs(wp, 1);
  return KV_NULL;
}

// The saved paragraph attributes: a copy of the cursor paragraph's bead, which new
// paragraphs take while the flag is on.
KelData saveParaAtts(WPX* wp, int, const KelData*) {
  const int para = WpFindSafeParaBeadOfPara(wp, wp->selStart.bead);
  if (!para) return KV_NULL;
  // Whether new paragraphs use the saved bead has to be worked out before that bead is freed.
  // Otherwise defaultParaBead would go on pointing at released memory; instead it is moved to the
  // new copy below.
  const bool inUse = wp->defaultParaBead && wp->defaultParaBead == wp->savedParaBead;
  if (wp->savedParaBead) EdFreeBead(wp, wp->savedParaBead);
  wp->savedParaBead = edCopyBead(wp, wp->beads[para]);
  if (inUse) wp->defaultParaBead = wp->savedParaBead;
  return KV_NULL;
}

KelData applySavedAtts(WPX* wp, int, const KelData*) {
  return command<WpApplySavedAtts, true>(wp, "Apply Paragraph Attributes");
}

KelData toggleSavedForNew(WPX* wp, int, const KelData*) {
  // The flag is the pointer itself: null means off, and otherwise it refers to the saved bead
  // without owning it. While nothing has been saved, the command has no effect.
  if (wp->savedParaBead) wp->defaultParaBead = wp->defaultParaBead ? nullptr : wp->savedParaBead;
  return KV_NULL;
}

KelData setSavedForNew(WPX* wp, int, const KelData* a) {
  // Unlike the toggle, this sets the state outright: nonzero turns it on, zero turns it off, and
  // repeating the call changes nothing.
  if (wp->savedParaBead) wp->defaultParaBead = KvIntFromDataPtr(a[0]) != 0 ? wp->savedParaBead : nullptr;
  return KV_NULL;
}

// The tab stops of the bead's paragraph, or of the style bead itself.
KelData paraTabs(WPX* wp, int, const KelData* a) {
  const int b = KvIntFromDataPtr(a[0]);
  KelData r = KvMakeArray(0);
  // An index outside the document gives an empty array and no error. With numBeads at 5, the
  // indexes 1 to 4 are accepted.
  if (b < 1 || b >= wp->numBeads) return r;
  const int para = WpClassOf(wp, b) == ED_STYLE ? b : WpFindSafeParaBeadOfPara(wp, b);
  if (!para) return r;
  WpTabStop stops[WP_MAX_TABS]{};
  const int n = WpResolveParaTabs(wp, stops, para);
  for (int i = 0; i < n; ++i) r = KvAddDataToArray(r, i, WpBeadForKelTabs(wp, &stops[i]));
  return r;
}

// ---- styles -----------------------------------------------------------------------------

KelData setStyle(WPX* wp, int, const KelData* a) {
  const std::string parent = text(a[1]);
  const bool noReformat = KvIntFromDataPtr(a[2]) != 0;
  EdBead* bead = WpBeadFromKel(wp, a[0]);
  // The bead was built from the argument and belongs to this handler until it is handed to
  // WpInsertStyle. One of the wrong class must therefore be freed before the abort, which leaves
  // the function.
  if (!bead || bead->beadClass != ED_STYLE) {
    if (bead) EdFreeBead(wp, bead);
    WpKelAbort(4135, "WP_SET_STYLE@", XLT("Passed bead not a style"));
  }
  inStep(wp, "Set Style", [&] {
    WpInsertStyle(wp, static_cast<EdStyleBead*>(bead), parent.empty() ? nullptr : parent.c_str(), noReformat, true);
  });
  return KV_NULL;
}

// The names of the styles of the style section, in document order.
KelData styleNames(WPX* wp, int, const KelData*) {
  KelData r = KvMakeArray(0);
  int n = 0;
  // The scan ends at the first style end bead, or at the last bead if there is none. Because n
  // grows only for style beads, the array has no gaps where other beads are skipped.
  for (int i = 1; i < wp->numBeads && WpClassOf(wp, i) != ED_STYLE_END; ++i) {
    if (WpClassOf(wp, i) != ED_STYLE) continue;
    const char* name = WpBead<EdStyleBead>(wp, i)->attrs->styleName;
    r = KvAddStrToArray(r, n++, name ? name : "");
  }
  return r;
}

KelData applyStyle(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string name = text(a[0]);
  const bool flag = KvIntFromDataPtr(a[1]) != 0;
  inStep(wp, "Apply Style", [&] { WpSetParaStyleFromName(wp, name.c_str(), flag); });
  return KV_NULL;
}

KelData replaceStyle(WPX* wp, int, const KelData* a) {
  const std::string name = text(a[0]);
  const std::string parent = text(a[1]);
  const bool ignored = KvIntFromDataPtr(a[2]) != 0;
  const int style = EdSeeIfStyleExists(wp, name.c_str());
  // Index 0 stands for no such style. The test comes before the step is opened, so a wrong name
  // leaves no step behind.
  if (!style) WpKelAbort(1, name.c_str(), XLT("Cannot replace non-existent style"));
  // This copy holds the style as it stood before the replacement. It belongs to the handler, and
  // the guard declared below frees it when the function is left.
  auto* previous = static_cast<EdStyleBead*>(edCopyBead(wp, wp->beads[style]));
  struct Free {
    WPX* wp;
    EdBead* bead;
    ~Free() { EdFreeBead(wp, bead); }
  } freeing{wp, previous};
  inStep(wp, "Replace Style", [&] { WpReplaceStyle(wp, previous, parent.c_str(), ignored, true); });
  return KV_NULL;
}

KelData deleteStyle(WPX* wp, int, const KelData* a) {
  clearEol(wp);
  const std::string asked = text(a[0]);
  const char* name = WpStyleName(wp, asked.c_str());
  // This compares pointers, not text. It relies on WpStyleName and WpGetTopStyleName giving the
  // same pointer for the same name, so passing the asked string instead would defeat the check.
  if (name == WpGetTopStyleName(wp)) WpKelAbort(1, asked.c_str(), XLT("Cannot delete top style"));
  const bool useParent = KvIntFromDataPtr(a[1]) != 0, noReformat = KvIntFromDataPtr(a[2]) != 0;
  inStep(wp, "Delete Style", [&] { WpDeleteStyle(wp, name, useParent, noReformat); });
  return KV_NULL;
}

KelData style(WPX* wp, int, const KelData* a) { return WpKelGetStyle(wp, a[0]); }
KelData styleOfSelected(WPX* wp, int, const KelData*) { return WpKelGetStyleOfSelected(wp); }

// ---- flagged attributes -----------------------------------------------------------------

KelData flaggedTextAttrs(WPX* wp, int, const KelData*) { return WpKelGetFlaggedTextAttrs(wp); }
KelData flaggedParaAttrs(WPX* wp, int, const KelData*) { return WpKelGetFlaggedParaAttrs(wp); }

KelData setFlaggedTextAttrs(WPX* wp, int, const KelData* a) {
  inStep(wp, "Set Text Attributes", [&] { WpKelSetFlaggedTextAttrs(wp, a[0]); });
  return KV_NULL;
}

KelData setFlaggedParaAttrs(WPX* wp, int, const KelData* a) {
  inStep(wp, "Set Paragraph Attributes", [&] { WpKelSetFlaggedParaAttrs(wp, a[0]); });
  if (!WpHaveSelection(wp)) WpUpdateTypingAttrs(wp, 1);
  return KV_NULL;
}

KelData deleteUnusedStyles(WPX* wp, int, const KelData*) {
  return command<WpDeleteUnusedStyles, true>(wp, "Delete Unused Styles");
}

struct Row {
  int code;
  WpKelHandler fn;
};
// Rows must stay in ascending order of code, with no code twice, or the binary search misses
// entries. A new command goes in at its sorted place, not at the end. One function may serve
// several codes, as toggle and notYet do, because the code is passed on to it.
const Row kRows[] = {
    {2004, undo},          {2005, redo},           {2006, cut},           {2007, copy},
    {2008, paste},         {2009, deleteSelection}, {2010, promoteParas}, {2011, demoteParas},
    {2012, join},          {2013, splitParagraph}, {2014, selectAll},     {2015, toggle},
    {2016, toggle},        {2017, toggle},         {2020, deleteErrLines}, {2023, setStyle},      {2024, style},
    {2025, styleNames},    {2026, applyStyle},     {2027, styleOfSelected}, {2028, textFace},
    {2029, replaceStyle},  {2030, textSize},
    {2062, hardSpace},     {2079, saveParaAtts},   {2080, applySavedAtts}, {2081, toggleSavedForNew},
    {2094, justifyCenter}, {2095, deleteWord},     {2096, notYet},        {2103, notYet},
    {2105, returnKey},     {2106, notYet},         {2112, lineBreak},     {2114, deleteChar},
    {2115, undoActivate},  {2116, typingAttrs},    {2117, eraseBackward}, {2142, undoStart},
    {2143, undoEnd},       {2144, undoClear},      {2169, paraTabs},      {2219, setSavedForNew},
    {2225, undoStatus},    {2226, deleteStyle},    {2234, shiftCase},     {2248, flaggedTextAttrs},
    {2249, setFlaggedTextAttrs}, {2250, flaggedParaAttrs}, {2251, setFlaggedParaAttrs},
    {2252, deleteUnusedStyles}, {2257, type},
};

}  // namespace

WpKelHandler WpKelEditHandler(int code) {
  // The search stops at the first row whose code is not below the one asked for, which need not be
  // a match. Code 2018 lands on the row of 2020, so the codes differ and the answer is null. A
  // code above the last row gives the end, which is tested before the row is read.
  const Row* r = std::lower_bound(std::begin(kRows), std::end(kRows), code,
                                  [](const Row& row, int c) { return row.code < c; });
  return r != std::end(kRows) && r->code == code ? r->fn : nullptr;
}
