// Field compilation: the method text of a field is split into its arguments, the
// keyword gives the field's kind, and the general and per-kind options are stored
// in the FIELD_START bead, which evaluation reads instead of the method text.
#pragma once

#include <string>

#include "wpdoc.h"
#include "wptable.h"
#include "wpwords.h"

// fieldFlags bits beyond the editable and out-of-date bits.
constexpr uint8_t ED_FLD_ERROR = 1u << 2, ED_FLD_PRINT_EVAL = 1u << 4, ED_FLD_SAVE_EVAL = 1u << 5,
                  ED_FLD_NO_EVAL = 1u << 6, ED_FLD_EMPTY_VALUE = 1u << 7;
// word2 bit 0: the value is kept as it stands and only reformatted.
constexpr uint32_t ED_FLD_PRESERVE_VAL = 1u << 0;
// The in-use flag of an inset field (fieldFlags2).
constexpr uint8_t ED_FLD2_IN_USE = 1u << 1;
// Flags of an entry field's FIELD_END: the end of an entry field; its word holds the
// minimum width in mils.
constexpr uint16_t ED_ENTRY_FIELD_END = 1u << 14;

// Slots of the kind block: xref pageBased, xref_source live and merge column share
// slot 0 with an entry's maxChars; the macro kinds' double-click flag; an entry's
// flags word.
enum { WP_FLD_PAGE_BASED = 0, WP_FLD_LIVE = 0, WP_FLD_MERGE_COLUMN = 0, WP_FLD_MAX_CHARS = 0,
       WP_FLD_DOUBLE_CLICK = 11 };
enum { WP_INSET_DATE = 0, WP_INSET_DOC_TYPE = 1, WP_INSET_APP_TYPE = 2 };
// An inset of the graphics application holds a picture, as compiling its method
// finds: a reader marks it so that a field written again unevaluated keeps its
// value (the picture).
inline void WpMarkPictureInset(EdFieldStartBead* f) {
  if ((f->fieldType == 6 || f->fieldType == 7) && f->block[WP_INSET_APP_TYPE] == 2) f->fieldFlags2 |= ED_FLD2_PICTURE;
}
// insetFlags bits.
constexpr uint8_t WP_INSET_PROPORTIONAL = 1u << 0, WP_INSET_XOFFSET = 1u << 1, WP_INSET_YOFFSET = 1u << 2,
                  WP_INSET_SRC_WIDTH = 1u << 3, WP_INSET_SRC_HEIGHT = 1u << 4, WP_INSET_LAST_SECTION = 1u << 5,
                  WP_INSET_HELP_DISPLAY = 1u << 6, WP_INSET_HTML_IMG = 1u << 7;

int EdFieldTypeFromName(WPX* wp, const char* name);
int EdFieldTypeFromWName(WPX* wp, const char* name);

// Compiles one field as the undo step "Compile Field"; answers the index of its
// FIELD_START afterwards.
int EdCompileField(WPX* wp, int fieldStart);
// Parses the method text (with one face code per character) and replaces the
// FIELD_START with a newly built one.
void EdCompileWFieldStr(WPX* wp, int fieldStart, const char* text, const unsigned char* faces);
// Appends first..last as the next argument, moves *offset past it and its null and
// answers the (resized) bead; *symbolFlag tells whether it was "-dtext" or "-stext".
EdFieldStartBead* EdCompileFieldWStrAdd(WPX* wp, EdFieldStartBead* bead, const char* first, const char* last,
                                        int* offset, int* symbolFlag);
// Every field of the document, as the undo step "Compile All Fields".
void WpCompileAllFields(WPX* wp);
// The inset options of a link or local-inset field being compiled.
void WpProcessInsetFieldArgs(WPX* wp, EdFieldStartBead* bead);

