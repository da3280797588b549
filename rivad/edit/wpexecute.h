// Executing compiled fields: the evaluator of each kind makes a value list (a
// task-heap array of bead pointers ended by a null pointer) that takes the place of
// the field's value beads; failures become an error text shown as the value; the
// fields nested in a new value are evaluated; a field's text style and the tables
// of its value are applied again without evaluating. Also the rebuilding of style
// glossary fields.
#pragma once

#include <cstdint>

#include "wpdoc.h"
#include "wpfielderr.h"
#include "wpinsettypes.h"
#include "wpvalue.h"

// What link and local-inset evaluators answer to have their document-form value
// pasted, or for a failure they have reported already (an error value is made).
enum { WP_FLD_PASTE = -1, WP_FLD_REPORTED = -2 };

// An evaluator: 0 with the value list in *value (none: the empty value), or a code.
using WpFieldEvaluator = int (*)(WPX* wp, int fieldStart, EdBead*** value);
// The evaluator of a kind, or none (the kind is not evaluated: error 19456).
WpFieldEvaluator WpEvaluatorOfKind(int kind);

// The catalogue text of a code; the application installs the host's catalogue, and
// without it the text is "Error <code>".
extern const char* (*WpFieldMessageHook)(int code);
const char* WpFieldMessage(int code);
// Empties errorText and errorContext.
void WpClearError(WPX* wp);

// Sets or clears one of the fieldFlags bits of the FIELD_START at f, through a changed
// copy of the bead (undoable); nothing when the bit is as asked.
void WpSetFieldFlag(WPX* wp, int f, uint8_t bit, bool on);
// Rebuilds the field's value; the index of its FIELD_START afterwards.
int EdExecuteField(WPX* wp, int fieldStart);
// Evaluates the fields that start between bead first and bead last (compile and
// execute), with the skipping rules of the parent kind (6 link, 9 glossary).
void EdEvaluateFieldsInRange(WPX* wp, int first, int last, int parentType);
// Applies the field's text style (the flagged attributes of oldStyle, when given,
// erased first) and table shrinking to its current value; the index of its
// FIELD_START afterwards.
int WpReformatField(WPX* wp, int fieldStart, EdStyleBead* oldStyle);

// Deletes the value beads and pastes a document-form list (element 0 empty) in
// their place; the paste takes the beads over.
void WpPasteFieldValue(WPX* wp, int fieldStart, EdBead** value);

// Text attribute sets applied to every TEXT and PARAGRAPH bead of a list: set
// (where the bead has no local setting), force, erase; whether a bead was seen.
enum { WP_ATTRS_SET = 0, WP_ATTRS_FORCE = 1, WP_ATTRS_ERASE = 2 };
int wpEditFieldValueAttrs(WPX* wp, EdBead** value, const WpTextAttrs* attrs, uint32_t flags, int mode);
int WpSetFieldValueAttrs(WPX* wp, EdBead** value, const WpTextAttrs* attrs, uint32_t flags);
int WpForceFieldValueAttrs(WPX* wp, EdBead** value, const WpTextAttrs* attrs, uint32_t flags);
int WpEraseFieldValueAttrs(WPX* wp, EdBead** value, const WpTextAttrs* attrs, uint32_t flags);
// Merges the attributes of the field's "-textStyle" style into attrs and flags; 0,
// or 19472 when the option is last.
int WpGetFieldTextStyle(WPX* wp, int fieldStart, WpTextAttrs* attrs, uint32_t* flags);
// The attributes of error values: the style "FieldError", else bold.
void WpFieldErrorAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* attrs);
// The attribute edits of the current value against the kept value.
void WpGetFieldValueAttrs(WPX* wp, int fieldStart, WpTextAttrs* attrs, uint32_t* flags);
// When every paragraph mark of the old value has the same frame setting and some
// paragraph mark of the new value differs, every one of the new value takes it;
// whether the new value changed.
int WpRestoreFrameAttrs(WPX* wp, EdBead** oldValue, EdBead** newValue);
// Walks the rows and cells of the kept, old and new values side by side and gives
// the new value's rows, cells and their first text runs and paragraph marks what
// the user changed between the kept and the old value; whether anything changed.
int WpRestoreFieldAttrs(WPX* wp, EdBead** kept, EdBead** oldValue, EdBead** newValue);
// Drops the copy of the value the user's edits are measured against (kept by
// WpPreserveFieldAttrEdits); undo step "Clear Field Attrs".
void WpClearFieldAttrEdits(WPX* wp, int fieldStart);
// The same for the field holding each selected range's start and every field
// starting inside the range, or without a selection the field around the cursor;
// clearing then evaluates the selected fields again.
void WpPreserveSelectedFieldAttrEdits(WPX* wp);
void WpClearSelectedFieldAttrEdits(WPX* wp);

// The width of the layout rect holding a bead (0 before it is laid out: tables of
// values are then not shrunk) and whether it is a frame rect; the layout's by
// default.
extern int32_t (*WpFieldRectWidthHook)(WPX* wp, int bead, bool* frame);
// The width available at the cursor for content made from a macro array: its
// rect's width, 7500 mils when it has none yet.
int32_t WpCursorRectWidth(WPX* wp);
// Shrinks the rows of the list's tables to the width of the field's rect.
void WpFieldShrinkTable(WPX* wp, int fieldStart, EdBead** value, bool documentForm);
// Shrinks the row starting at value[rowIndex] to width (mils); the index of its last
// cell.
int WpFieldShrinkRow(WPX* wp, EdBead** value, int rowIndex, int32_t width, bool force);

// Applies the style of the next PARAGRAPH at or after the bead to it again.
void WpReapplyStyle(WPX* wp, int bead, bool inheritAll);
