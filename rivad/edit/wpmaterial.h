// Whether material may go in at a place: a bead array summarised into material
// properties, a location into a byte of location properties, and the two turned
// into the reasons an insert is refused (sections in footnotes, cells in cells...).
#pragma once

#include <cstdint>

#include "wpdoc.h"

struct WpMaterialProps {
  int32_t rows;
  int32_t cells;
  int32_t insetDocType;  // non-zero for exactly one embedded-object or link field
  uint8_t flags;
  uint8_t flags2;
};

enum : uint8_t { WP_MAT_IRREGULAR = 1, WP_MAT_SECTION = 2, WP_MAT_FRAME = 4, WP_MAT_ILLEGAL = 8,
                 WP_MAT_FOOTNOTE = 16, WP_MAT_BREAK = 32, WP_MAT_UNBALANCED = 64, WP_MAT_PADDED = 128 };
enum : uint8_t { WP_MAT2_DOCUMENT = 1, WP_MAT2_ENDS_IN_PARA = 2 };
enum : uint8_t { WP_LOC_CELL = 1, WP_LOC_FOOTNOTE = 2, WP_LOC_HDRFTR = 4, WP_LOC_METHOD = 8,
                 WP_LOC_VALUE = 16, WP_LOC_GLOSSARY = 32, WP_LOC_FRAME = 64, WP_LOC_BORDER = 128 };

// count beads of the array (element 0 none: document form, from element 1).
void WpMaterialProperties(WPX* wp, EdBead* const* beads, int count, WpMaterialProps* out);
// The same for the document's beads of the range, start and end beads included.
void WpDocMaterialProperties(WPX* wp, WpRange range, WpMaterialProps* out);
void WpLocationProperties(WPX* wp, WpLoc loc, uint8_t* out);
// Every reason, "\n" between them, as a task-heap text the caller frees; none when
// the insert is legal. With paste set frames and cells in cells are allowed.
char* WpInsertErrorString(WPX* wp, uint8_t location, const WpMaterialProps* material, bool paste);
// The paste's check: the reasons go to the error box; 1 when the insert is legal.
int WpInsertOk(WPX* wp, uint8_t location, const WpMaterialProps* material);
// The check of a null-terminated list (one whose first entry is null is read from
// its second) to be inserted at loc.
char* WpInsertBeadsErrors(WPX* wp, EdBead* const* list, WpLoc loc);
// The check of a range of the document as material for a table cell.
char* WpInsertIntoTableErrorString(WPX* wp, WpRange range);
// The error box of the host (window, catalogue message, title, text); the
// application installs it, and without it the refusal is not shown.
extern void (*WpInsertErrorBoxHook)(WPX* wp, int message, const char* title, const char* text);
