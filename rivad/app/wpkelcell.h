// Macro getters and setters of borders, table cells and form entry fields, the
// print request, pictures and inset fields. Each setter opens its own undo step.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "wpdoc.h"

struct WpPrintRequest;

// Borders of the selection: an element of the array is present only where the
// selection defines the attribute and agrees on it.
KelData WpKelGetCurrentBorderAttrs(WPX* wp);
KelData WpBorderAttrsForKel(WPX* wp, const WpBorderAttrs* attrs, uint32_t defined, uint32_t conflicts);
// Applies the present elements of a border array to the selection.
void WpKelSetCurrentBorderAttrs(WPX* wp, KelData attrs);
// The record and mask of a border array: a line or the shading counts when it is an
// array of at least one element, a margin or the drop shadow when not null.
void WpBorderAttrsFromKel(WPX* wp, KelData attrs, WpBorderAttrs* out, uint32_t* mask);

// The 18-element cell attribute value of the selected cells (or, in field mode, of
// the selected entry fields) that pass the locked and unlocked filters; an element
// is null where the visited cells differ.
KelData WpKelGetCellAttrs(WPX* wp, bool includeLocked, bool includeUnlocked, bool fieldMode);
// Stores the present elements 0 to 16 on every selected cell that passes the
// filters (undo step "Set Cell Attrs").
void WpKelSetCellAttrs(WPX* wp, KelData attrs, bool includeLocked, bool includeUnlocked);
// Edits the option lists of the selected entry fields that pass the filters and
// compiles them again (undo step "Set Entry Field Attrs").
void WpKelSetEntryFieldAttrs(WPX* wp, KelData attrs, bool includeLocked, bool includeUnlocked);
// [locked count, unlocked count, ids, double-click macros, enter macros, exit
// macros, next ids] of the selected cells or entry fields.
KelData WpKelGetFormInfo(WPX* wp, bool fieldMode);

// The 14-element print request value as the print record; an empty device type
// takes the setup name. The options array is copied into the record.
void WpKelPrintRequestFromKel(WPX* wp, KelData value, WpPrintRequest* request);
// Prints the document as the value asks; a failure is raised as a macro error
// with the print's message.
KelData WpKelPrint(WPX* wp, KelData value);

// The selected picture of the type (null: any) as [display handle, application
// type, bead, source, format]; null when there is none or it is not shown.
KelData WpKelGetPictureFormat(WPX* wp, KelData pictureType);
// Gives the picture its new source, scales and fit mode (undo step "Format
// Picture"); 0.
KelData WpKelFormatPicture(WPX* wp, KelData value);
// The 10-element properties of the inset field at the bead (null: the selected
// inset); null when there is none.
KelData WpKelGetInsetProperties(WPX* wp, KelData bead);
// Changes the selected inset's properties and rebuilds its method (undo step
// "Update Object"); 0, or 1 when nothing was changed.
KelData WpKelSetInsetProperties(WPX* wp, KelData value);
