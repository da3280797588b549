// Macro values as document content: the beads of a plain macro array (texts and
// rows of texts), one bead from its macro-array form, and text attributes as a
// macro value, for the fields whose values macros make.
#pragma once

#include <cstdint>

#include "kvvalue.h"
#include "wpdoc.h"

// The beads of a plain array value as a new zero-terminated list: a text element
// gives a TEXT (when not empty) and a PARAGRAPH, an array element a table row
// whose cells share the available width (at least 1000 mils each); a value that
// is not an array gives one TEXT and no paragraph. Paragraphs copy the template
// when one is given. The number of beads.
int WpBeadsFromKELArray(WPX* wp, KelData value, int32_t width, const EdParagraphBead* templatePara,
                        EdBead*** list);

// A new bead of the class in element 0 of a bead array, not inserted; none for a
// value that is not an array or names no bead class.
EdBead* WpBeadFromKel(WPX* wp, KelData bead);

// The twelve-element text attribute array with only the elements flagged.
KelData WpBeadForKelTattrsLocal(WPX* wp, const WpTextAttrs* attrs, uint32_t flags);
// Fills attrs from the elements present in a text attribute array; their flags.
uint32_t WpBeadFromKelTattrsLocal(WPX* wp, KelData array, WpTextAttrs* attrs);
// Fills attrs from the elements present in a paragraph attribute array; their mask bits.
uint32_t WpBeadFromKelPattrsLocal(WPX* wp, KelData array, WpParaAttrs* attrs);
// A flag array as a mask (a paragraph's elements 14 to 16 stand for bits 16 to 18).
uint32_t WpBeadFromKelFlags(KelData flags, bool para);
// A frame record from its fifteen-element array.
void WpBeadFromKelFrame(WPX* wp, KelData frame, WpFrameAttrs* attrs);
// The border record of a border array: the lines, shading, margins and drop shadow
// that are not null (the record is cleared first).
void WpBorderFromKelArray(WPX* wp, KelData array, WpBorderAttrs* attrs);
