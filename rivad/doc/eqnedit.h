// Editing inside an equation: typing, templates, deletion, widening a selection to
// whole templates, styles, text attributes, nudges, pile alignment, the matrix at
// the cursor, and copying and pasting equations through the clipboard. The
// cursor's offsets inside an EQUATION bead count its tokens.
#pragma once

#include "eqne.h"

void EqnInsertText(WPX* wp, const char* text);
void EqnInsertTemplate(WPX* wp, int type, int subtype, int value, int cols, int rowAlign, int colAlign,
                       int equalRows, int equalCols);
// Inserts tokens at the cursor in one undo step; the insertion index.
int eqnInsertToks(WPX* wp, const EqnToken* toks, int n);
// A copy of the bead with n tokens inserted at the index, to be put in place.
EdEquationBead* eqnCopyInserting(WPX* wp, int bead, int at, const EqnToken* toks, int n);
// Deletes a legal range (an illegal one is only widened, written back, and nothing
// is deleted); with out, the deleted tokens are handed out in a new task-heap array
// and their count returned.
int EqnDeleteToks(WPX* wp, WpRange* range, EqnToken** out);
void EqnLegalizeRange(WPX* wp, WpRange* range);

const char* EqnGetStyle(WPX* wp);
void EqnSetStyle(WPX* wp, const char* name, const WpTextAttrs* attrs, uint32_t flags);
void EqnResolveSelectedTextAttrs(WPX* wp, uint32_t* flags, WpTextAttrs* attrs);
void EqnApplyAttrs(WPX* wp, uint32_t flags, const WpTextAttrs* attrs);
// The bead was changed in place, outside undo: a new change number, its layout
// redone and the document modified.
void EqnBeadChangedInPlace(WPX* wp, int bead);
void EqnApplyNudge(WPX* wp, int dx, int dy);
void EqnSetNudge(WPX* wp, int x, int y);
int EqnGetPileAlignType(WPX* wp);
int EqnSetPileAlignType(WPX* wp, int align);
EqnToken* EqnGetMatrixTokofCursor(WPX* wp);

// Copy and paste through the clipboard (1 CLIPBOARD, 0 PRIMARY) as an equations
// document of the target "_KV_EQN_FILE".
int EqnCopy(WPX* wp, int clipboard, const WpRange* range);
int EqnPaste(WPX* wp, int clipboard, WpLoc loc);
// Pastes the equation of an equations document file into the equation at loc; 1
// when pasted, 0 when loc is in no equation or the file holds none.
int EqnPasteFile(WPX* wp, const char* path, WpLoc loc);

// The undo labels of typing and of pasting.
extern const char* const kEqnTypingLabel;
extern const char* const kEqnPasteLabel;
