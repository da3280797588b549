// Services the editing operations share: stepping over MARKER beads, beads made
// like others, selection markers and tags that remember ranges across edits,
// session variables, the structure check of a document just read, joining
// paragraphs and applying paragraph styles.
#pragma once

#include <cstddef>
#include <string>

#include "kvvalue.h"
#include "wpsession.h"
#include "wpdoc.h"

// The first bead from `bead` on (itself when it is no MARKER) that is not a MARKER
// bead, stepping back down to bead 1 or forward up to the last bead; 0 when the
// walk reaches that limit on MARKER beads.
int WpSkipMarkers(WPX* wp, int bead, bool backward);
// A new TEXT bead of the first length bytes of text with the model's attributes.
EdTextBead* WpTextBeadLike(WPX* wp, const EdTextBead* model, const char* text, size_t length);
// A copy of document bead i with a private attribute record, which the edit
// primitive that installs the copy interns again.
EdBead* WpCopyBeadForChange(WPX* wp, int i);

// ---------------------------------------------------------------------------
// Selection markers and tags. A range is remembered under a base name as the
// names "<base>.=.S<index>" and "<base>.=.E<index>": as MARKER beads around it
// (kept out of saved files) or as named marks of the instance (tags).

void WpSetMarkers(WPX* wp, const char* name, int index, WpRange range);
void WpSetTags(WPX* wp, const char* name, int index, WpRange range);
// Every range of the selection (rowsFlag as for WpGetSelection), then, when asked,
// the footnote bodies and the headers and footers they use, numbered on.
void WpSetSelectionMarkers(WPX* wp, const char* name, int rowsFlag, int cellArg, bool footnotes, bool hdrFtrs);
void WpSetSelectionTags(WPX* wp, const char* name, int rowsFlag, int cellArg, bool footnotes, bool hdrFtrs);
// Whether both ends were found; the markers or tags go when remove is set.
bool WpGetSelectionMarkers(WPX* wp, const char* name, int index, WpRange* range);
bool WpGetSelectionMarkersEngine(WPX* wp, const char* name, int index, bool remove, WpRange* range);
bool WpGetSelectionTags(WPX* wp, const char* name, int index, bool remove, WpRange* range);
void WpPreserveCurrentSelection(WPX* wp, const char* name);
void WpRestoreCurrentSelection(WPX* wp, const char* name);
void WpTagCurrentSelection(WPX* wp, const char* name);
void WpRestoreTaggedSelection(WPX* wp, const char* name);
void WpDeleteSelectionMarkers(WPX* wp, const char* name);
void WpDeleteMarkers(WPX* wp, const char* name);
void WpDeleteSelectionTags(WPX* wp, const char* name);
void WpDeleteTags(WPX* wp, const char* name);
// The bodies of the footnotes referred to in the range, and the headers and
// footers of its sections, marked or tagged from firstIndex on; the number marked.
int WpMarkFootnotes(WPX* wp, WpRange range, const char* name, int firstIndex);
int WpTagFootnotes(WPX* wp, WpRange range, const char* name, int firstIndex);
int WpMarkHdrFtrs(WPX* wp, WpRange range, const char* name, int firstIndex);
int WpTagHdrFtrs(WPX* wp, WpRange range, const char* name, int firstIndex);
int wpMarkHdrFtr(WPX* wp, const char* name, int hdrFtrStart, int index);

// ---------------------------------------------------------------------------
// The structure check of a document just read: 0 when it was sound or every
// problem found was repaired (with repair set); otherwise the report goes to the
// error box (code 99, title "Verify"), and to report when given, and the result
// is 99.
constexpr int WP_VERIFY_FAILED = 99;
int WpVerifyDocumentStructure(WPX* wp, bool repair, std::string* report = nullptr);

// ---------------------------------------------------------------------------
// Joining paragraphs and paragraph styles.

// Joins the paragraphs of the selection: cell by cell in a cell selection, the
// text around and the cells of rows apart in a selection that holds rows.
void WpJoin(WPX* wp);
// Joins every paragraph of the range into one, with the first one's attributes;
// the white space at each seam goes and profile value 7418 spaces (1 when unset)
// stand between the joined texts; page and column breaks between them go.
void WpJoinRange(WPX* wp, WpRange range);
void WpJoinCellParas(WPX* wp, WpRange range);
// Trims the white space at the start (leading) or end of a TEXT bead; true when
// the whole bead was white space and was deleted.
bool WpDeleteWhitespace(WPX* wp, int textBead, bool leading);
// Applies the named style (empty or null: each paragraph's own) to the selected
// paragraphs, one undo step "Apply Style"; the New form uses the second style
// application and opens no step.
void WpSetParaStyleFromName(WPX* wp, const char* name, bool flag);
void WpNewSetParaStyleFromName(WPX* wp, const char* name);
// Deletes the styles that no paragraph, no used style's parent chain and no
// field's "-textStyle" option names; the top style stays.
void WpDeleteUnusedStyles(WPX* wp);
