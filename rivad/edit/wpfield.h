// Inserting fields and bringing them up to date: the text attributes a new field's
// text takes, the five beads of a new field, and the evaluation of one field.
#pragma once

#include "wpdoc.h"
#include "wpnames.h"

// The attributes typing would take at the location, less a face outside the
// standard encoding (field text then falls back to the inherited face); result 1.
int WpFieldTypingAttributes(WPX* wp, WpLoc loc, WpTextAttrs* out, uint32_t* mask);
// The same at the cursor, where the attributes given for typing there win.
void WpFieldTypingAttributesCurrent(WPX* wp, WpTextAttrs* out, uint32_t* mask);
// Inserts a new field with the method text before the bead and evaluates it, as
// one undo step "Field"; the index of its FIELD_START.
int EdInsertField(WPX* wp, int index, const char* method);
// Compiles and executes the field; the index of its FIELD_START afterwards.
int EdEvaluateField(WPX* wp, int fieldStart);

// Replaces the selection by a new field at the cursor; one undo step "Field".
int WpInsertField(WPX* wp, const char* method);
// Evaluates the fields of the selection, or the field around the cursor; "Field".
void WpEvalSelectedFields(WPX* wp);
// Evaluates every field of the document; "Field".
void WpEvalAllFields(WPX* wp);
// Runs the first macro field of the selection, else the one holding the cursor;
// 1 when one ran.
int WpExecuteMacroField(WPX* wp);

// Footnotes: a reference field at the cursor of the main flow, its body after the
// main flow, and the body a reference names.
void WpInsertFootnote(WPX* wp, const char* method);
void WpVerifyFootnoteBody(WPX* wp, int fieldStart);
int WpGetMatchingFootnoteBody(WPX* wp, int fieldStart);

// The frame at the cursor: new values, or (none) no frame; its horizontal place;
// its fixed width.
void WpFormatFrame(WPX* wp, const WpFrameAttrs* values);
void WpSetFrameX(WPX* wp, int placement, int reference, int32_t position);
void WpSetFrameWidth(WPX* wp, int32_t width);
// Frames the selected paragraphs (the selected text made a paragraph of its own
// when it holds no paragraph end), or a new empty paragraph at the cursor; "Insert Frame".
void WpInsertFrame(WPX* wp, const WpFrameAttrs* values);
