// The object, inset, link and picture built-ins: the document's embedded objects
// listed, added, renamed, converted, saved and deleted; local insets inserted and
// opened in their applications; the linked files listed, changed and made local;
// whether the document is itself another document's child; and the format of the
// selected picture read and changed.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"
#include "wpkeldoc.h"

// The handler of a code of this family, null for another code.
WpKelHandler WpKelObjectHandler(int code);

// The selected picture's 16 format elements; null when no picture is selected or
// the selection is of another class.
KelData WpKelGetBitmapFormat(WPX* wp);
// Stores elements 0 to 11 of the array into the selected picture (one undo step
// "Format Graphic"); 4135 "No graphic selected" when none is selected.
void WpKelSetBitmapFormat(WPX* wp, KelData format);

// The links record of the document as a macro value: [links, objects], each link
// [name, document type, application type, conversion, application, view, nested],
// each object [name, document type, application type, conversion, application,
// allow unreferenced, nested]; nested is the linked or embedded document's own
// record, or null.
KelData WpDocLinksInfoToKel(const struct WpDocLinksInfo* info);
