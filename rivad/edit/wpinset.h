// Inset and link fields: documents of other applications shown in a Dedir
// document, either as an object stored inside it (local_inset, kind 7) or as a
// file or web address (link, kind 6). Their settings, the method text rebuilt from
// them, their evaluation into a picture or converted content, the guard against
// links that include themselves, and the application and document type tables.
#pragma once

#include <cstddef>
#include <string>

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpinsettypes.h"


// The method text of an inset field rebuilt from its settings (task heap, the
// caller frees it), none when the bead is no FIELD_START or the kind is neither 6
// nor 7 (kind 0 takes the field's own). Every name is written in quotes with
// backslashes before quotes and backslashes, so that no name can add options.
char* WpMethodForInset(WPX* wp, int fieldStart, int kind, const char* newName);
std::string WpQuoteFieldArg(const char* text);
// Replaces the method beads with the rebuilt method; undo step "Update Method".
// The index of the FIELD_START afterwards.
int WpUpdateInsetFieldMethod(WPX* wp, int fieldStart, const char* newName);
// The same as a local inset of the object newName, with no undo step of its own.
int WpLocalizeLinkMethod(WPX* wp, int fieldStart, const char* newName);

// Evaluators of kinds 7 and 6 (wpexecute.h's form).
int EdEvalLocalInsetField(WPX* wp, int fieldStart, EdBead*** value);
int EdEvalLinkFileField(WPX* wp, int fieldStart, EdBead*** value);
// 1 when the path is the parent document or the file of a link field enclosing
// the field.
int wpEvalLinkFileFieldCircular(WPX* wp, int fieldStart, const char* path);
// The picture an inset shows: the bitmap of the interned name.
EdBitmapBead* WpInsetPicture(WPX* wp, int fieldStart, const char* name, int docType);
// Carries the display settings of the field's current picture over to the new one.
void WpRestoreFieldBitmapSource(WPX* wp, int fieldStart, EdBitmapBead* picture);

// Spreadsheet object descriptions: [view, object, range] by mode (2 view, 1 range,
// other object); decoding answers 1 with the first name found.
KelData WpEncodeSSobject(WPX* wp, const char* name, int mode);
int WpDecodeSSobject(WPX* wp, KelData array, std::string* name, int* mode);

// 1 when the field probably shows a document of the application type.
int wpIsProbablyThisApptype(WPX* wp, int fieldStart, int appType);
// The FIELD_START of the innermost inset or link field holding the bead, or 0.
int WpInsetOfBead(WPX* wp, int bead);
int WpCursorInInset(WPX* wp);
// The FIELD_START whose inset or link field shows this bitmap, or whose nearest
// field is a macro field.
int wpBitmapInGoodField(WPX* wp, int bitmap);


// The upgrade of documents read from older revisions; 0 or an error code.
int WpFixInsetsAndObjects(WPX* wp, int revision);

// Reads a linked picture again into its display picture; the display installs the
// reader (picture handle, application id, document type, converter, path → 1 when
// read). 1 when the picture was read again.
extern int (*WpRereadPictureHook)(WPX* wp, int32_t picture, int appId, int docType, const char* cvt,
                                  const char* path);
int WpRereadLinkedPicture(WPX* wp, int fieldStart);
