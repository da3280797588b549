// Beads: allocation with class defaults and fresh bead numbers, sizes, copies,
// normalization after a variable part was rewritten, freeing, section geometry
// repair, and copies of a range into a free-standing bead array.
#pragma once

#include <cstring>

#include "wpdoc.h"

EdBead* EDBeadAlloc(WPX* wp, int beadClass);
EdTextBead* EDBeadAllocMbText(WPX* wp, const char* text);
EdTextBead* EDBeadAllocText(WPX* wp, const char* text);
EdTextBead* EDBeadAllocWText(WPX* wp, const char* text);
// A text bead of the first length bytes of text, which hold no NUL.
EdTextBead* EDBeadAllocTextOfLength(WPX* wp, const char* text, size_t length);

// The document reader's allocators: the beads of a document it reads come from the
// slab (wpslab.h) where they fit, else from the heap as above. Every bead, wherever
// it came from, is freed with EdFreeBead and resized by the edNormalize functions.
EdBead* EDReaderBeadAlloc(WPX* reader, int beadClass);
EdTextBead* EDReaderBeadAllocTextOfLength(WPX* reader, const char* text, size_t length);
inline EdTextBead* EDReaderBeadAllocMbText(WPX* reader, const char* text) {
  return EDReaderBeadAllocTextOfLength(reader, text, std::strlen(text));
}
inline EdTextBead* EDReaderBeadAllocText(WPX* reader, const char* text) {
  return EDReaderBeadAllocMbText(reader, text);
}
inline EdTextBead* EDReaderBeadAllocWText(WPX* reader, const char* text) {
  return EDReaderBeadAllocMbText(reader, text);
}

size_t edSizeFromClass(int beadClass);
size_t EdTrueBeadSize(const EdBead* bead);
bool edBeadIsPooled(int beadClass);

void WpVerifySection(WPX* wp, EdSectionBead* section);

void EdFreeBead(WPX* wp, EdBead* bead);
inline void EdReaderFreeBead(WPX* reader, EdBead* bead) { EdFreeBead(reader, bead); }
EdBead* edCopyBead(WPX* wp, const EdBead* bead);
EdBead* edCopyBeadSpecial(WPX* wp, const EdBead* bead);
// A new zero-terminated array of copies of the beads of a zero-terminated array.
EdBead** WpCopyBeadArray(WPX* wp, EdBead* const* array);

// Each reallocates the bead to the size its variable part needs and gives it a new
// number; the old pointer is no longer valid.
EdTextBead* edNormalizeTextBeadSize(WPX* wp, EdTextBead* bead);
EdFieldStartBead* edNormalizeFieldBeadSize(WPX* wp, EdFieldStartBead* bead);
EdGraphicsBead* edNormalizeGraphicsBeadSize(WPX* wp, EdGraphicsBead* bead);
EdObjectBead* edNormalizeObjectBeadSize(WPX* wp, EdObjectBead* bead);
EdEquationBead* edNormalizeEquationBeadSize(WPX* wp, EdEquationBead* bead);
EdDocVarBead* edNormalizeDocVarBeadSize(WPX* wp, EdDocVarBead* bead);

EdBead** WpGenericRangeToBeadArray(WPX* wp, WpRange range);
EdBead** WpRangeToBeadArray(WPX* wp, WpRange range);

// Typed view of bead i of the instance (no check of the class).
template <class B = EdBead>
inline B* WpBead(const WPX* wp, int i) {
  return static_cast<B*>(wp->beads[i]);
}
inline int WpClassOf(const WPX* wp, int i) { return wp->beads[i]->beadClass; }
