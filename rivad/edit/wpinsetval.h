// Inset values from objects and files: a Dedir, macro or equation document read
// into beads whose main flow becomes the field's value, a spreadsheet converted by
// the host's conversion program first, a sound inset's picture and comment, the
// built-in picture of an object without data, and the picture settings carried
// from the old value to the new one.
#pragma once

#include <string>

#include "wpdoc.h"

// Each answers -1 with a value list in *list (a null-terminated task-heap array,
// the caller takes it over), 0 with the default picture list, or an error code.
// The main flow of a Dedir file; its last SECTION is dropped unless kept. 4109 for
// an empty file, 10252 plus the system error for one that cannot be examined (the
// path then in errorContext), the reader's status when it refuses the file.
int WpReadDocToBeads(WPX* wp, const char* path, bool keepLastSection, EdBead*** list);
int WpBeadsFromWPDoc(WPX* wp, const char* path, EdBead*** list, bool keepLastSection);
int WpBeadsFromMEDoc(WPX* wp, const char* path, EdBead*** list);
int WpBeadsFromEQNDoc(WPX* wp, const char* path, EdBead*** list);
int WpBeadsFromWPObject(WPX* wp, int object, int fieldStart, EdBead*** list);
int WpBeadsFromMEObject(WPX* wp, int object, int fieldStart, EdBead*** list);
int WpBeadsFromEQNObject(WPX* wp, int object, int fieldStart, EdBead*** list);
int WpBeadsFromBuilderObject(WPX* wp, int object, int fieldStart, EdBead*** list);
int WpBeadsFromSSObject(WPX* wp, int object, int fieldStart, const char* view, EdBead*** list);
int WpBeadsFromSSDoc(WPX* wp, const char* path, const char* view, EdBead*** list, const char* option);
// Runs the host's spreadsheet conversion (program 112) from an argument vector
// ("-vSHEET", "-wDOC", "-VVIEW" when a view is named, the option) and waits for it:
// its exit status; 20647 names the view in errorContext.
int WpConvertSSToBeads(WPX* wp, const char* ssPath, const char* wpPath, const char* view, const char* option);
int WpBeadsForAudioField(WPX* wp, int fieldStart, EdBead*** list);
// A BITMAP showing the built-in picture of the document type.
EdBitmapBead* WpAllocDefaultObjectBitmapBead(WPX* wp, int fieldStart, int docType);
// Carries the old value's picture settings into the first BITMAP of the list
// (searched from element 1 when fromOne); fileSource -1 keeps the old picture's.
void WpRestoreFieldBitmapAttrs(WPX* wp, int fieldStart, EdBead** list, bool fromOne, int fileSource);
// The object's data written as a native document into a new temporary file with
// the suffix of the document type; 0 with its path, or a code.
int WpObjectToTempDoc(WPX* wp, int object, int docType, std::string* path);
