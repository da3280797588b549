// Macro getters and setters of document settings: the selection's text and paragraph
// attributes (with what agrees and what is inherited), styles, glossaries, series,
// fonts and targets, the header/footer, page setup and columns of sections, and
// frames. Values are macro arrays read and built by index; setters change the
// document through bead copies that undo restores.
#pragma once

#include <exception>

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpundo.h"
#include "xlt.h"

// An undo step open for a scope; when a macro error leaves the scope the frame of the
// built-ins closes it.
struct WpKelStep {
  WPX* wp;
  const char* label;
  WpKelStep(WPX* w, const char* l) : wp(w), label(XLT(l)) { WpUndoStart(wp, label); }
  ~WpKelStep() noexcept(false) {
    if (!std::uncaught_exceptions()) WpUndoEnd(wp, label);
  }
  WpKelStep(const WpKelStep&) = delete;
  WpKelStep& operator=(const WpKelStep&) = delete;
};

// [agreement flags, inheritance flags, attributes with only the agreed elements].
KelData WpKelGetFlaggedTextAttrs(WPX* wp);
KelData WpKelGetFlaggedParaAttrs(WPX* wp);
// Element 0 (restricted to the attributes element 2 gives) is applied, element 1
// made inherited; an attribute in both becomes inherited and its value is ignored.
// No undo step of their own.
void WpKelSetFlaggedTextAttrs(WPX* wp, KelData value);
void WpKelSetFlaggedParaAttrs(WPX* wp, KelData value);
// The attributes the selection defines, and setting those an array gives.
KelData WpKelGetSelelectedTextAttrs(WPX* wp);
void WpKelSetSelectedTextAttrs(WPX* wp, KelData attrs);
KelData WpKelGetParaSettings(WPX* wp);
void WpKelSetParaSettings(WPX* wp, KelData attrs);
// The paragraphs inherit the attributes of a paragraph flag array again.
void WpKelResetParaSettings(WPX* wp, KelData flags);
// The style the selected paragraphs share, "" when they differ; a style's bead array
// by name, null when there is none.
KelData WpKelGetStyleOfSelected(WPX* wp);
KelData WpKelGetStyle(WPX* wp, KelData name);

// Names of the glossaries of the style section; those the glossary fields of a range
// refer to, each once; the series values of the style section.
KelData WpKelListGlossary(WPX* wp);
KelData WpGetKelGlossaryRefs(WPX* wp, KelData range);
KelData WpKelListSeries(WPX* wp);
// The font families of the document's fonts and the host's; the names (a new
// task-heap list the caller frees with its names) and their count.
KelData WpListFontFamilies(WPX* wp);
int WpGetFontNames(WPX* wp, char*** names);
// The names of the hypertext targets and cross-reference sources after the flow start.
KelData WpKelGetHyperTargetNames(WPX* wp);
KelData WpKelGetXrefSourceNames(WPX* wp);

// Sections. The getters by index raise 4135 "Not a section" for an index that names
// no section; the current ones cover the sections from the selection's start to its
// end, an element present only where all agree, null without a section (also for a
// selection outside the main flow).
// The index a section index value names, or macro error 4135 "Not a section" with the
// index as its detail.
int WpKelSectionIndex(WPX* wp, KelData index);
KelData WpKelGetHdrFtrInfo(WPX* wp, KelData index);
void WpKelSetHdrFtrInfo(WPX* wp, KelData value);
KelData WpKelGetCurrentPageSetup(WPX* wp);
void WpKelSetCurrentPageSetup(WPX* wp, KelData setup);
KelData WpKelGetPageSetup(WPX* wp, KelData index);
void WpKelSetPageSetup(WPX* wp, KelData value);
KelData WpKelGetCurrentColumnInfo(WPX* wp);
void WpKelSetCurrentColumnInfo(WPX* wp, KelData columns, KelData gutter);
KelData WpKelGetColumnInfo(WPX* wp, KelData index);
void WpKelSetColumnInfo(WPX* wp, KelData index, KelData columns, KelData gutter);

// Frames: a new frame from a full frame array (error 1 for an empty one), new values
// for the frame at the cursor, its array (null outside a frame).
void WpKelInsertFrame(WPX* wp, KelData frame);
void WpKelFormatFrame(WPX* wp, KelData frame);
KelData WpKelGetFrameInfo(WPX* wp);
