// Style operations: inserting, replacing and deleting styles, applying a style to
// a paragraph, and the style glossary fields of a paragraph.
#pragma once

#include "wpdoc.h"
#include "wpstyle.h"

// The index at which a style of that (non-empty) name is inserted: after the top
// style, the others in ascending byte order of their names.
int wpGetPosForStyle(WPX* wp, const char* name);
// Adds the style of the model bead (renamed to newName when one is given), or
// replaces the style of the same name; one undo step "insert style".
void WpInsertStyle(WPX* wp, EdStyleBead* model, const char* newName, bool noReformat, bool reapply);
// After a style changed from previous: renames references to its old name and, with
// reapply, applies it again to the paragraphs that had it.
void WpReplaceStyle(WPX* wp, EdStyleBead* previous, const char* name, bool ignored, bool reapply);
// Deletes the style; its paragraphs and children go to its parent (useParent) or the top style.
void WpDeleteStyle(WPX* wp, const char* name, bool useParent, bool noReformat);
// Gives the paragraph the style, dropping local attributes that equal the style's.
void WpApplyStyleToPara(WPX* wp, int para, int style, EdStyleBead* previous, bool inheritAll, int keepFrame);
void WpNewApplyStyleToPara(WPX* wp, int para, int style, EdStyleBead* previous);
// The style glossary field of the style (none: the paragraph's) in the paragraph, or 0.
int WpFindStyleGlossInPara(WPX* wp, int para, EdStyleBead* style);
int WpDeleteStyleGlossInPara(WPX* wp, int para, EdStyleBead* style);
// Drops the local attributes of first..last; a local symbol face stays.
void WpInheritAllAttrs(WPX* wp, int first, int last, int keepFrame);
void WpNewInheritAllAttrs(WPX* wp, int first, int last);
