// Beads and attribute records as macro values and back.
#pragma once

#include "kvvalue.h"
#include "wpdoc.h"

// Replaces the local tab stops of a paragraph or style record by those of an array
// of tab arrays ([kind, deleted, position, leader, decimal character] each); the
// record may move, so *record is updated. An empty array, or a record of another
// kind, changes nothing.
void WpPooledAttrsFromKelTabs(WPX* wp, KelData tabs, WpAttrsHeader** record);

// A bead of the document as its bead array (the class's elements, resolved
// attributes and the bead's own masks); an empty array for an index outside
// 1 .. numBeads - 1. The array is the caller's.
KelData WpBeadForKel(WPX* wp, int index);
// Attribute records as full arrays, and the Local forms with only the elements of the
// mask's bits; masks as flag arrays (12, 17 and 10 elements); a frame record; a stop.
KelData WpBeadForKelTattrs(WPX* wp, const WpTextAttrs* attrs);
KelData WpBeadForKelPattrs(WPX* wp, const WpParaAttrs* attrs);
KelData WpBeadForKelPattrsLocal(WPX* wp, const WpParaAttrs* attrs, uint32_t mask);
KelData WpBeadForKelBattrs(WPX* wp, const WpBorderAttrs* attrs);
KelData WpBeadForKelBattrsLocal(WPX* wp, const WpBorderAttrs* attrs, uint32_t mask);
KelData WpBeadForKelTflags(WPX* wp, uint32_t mask);
KelData WpBeadForKelPflags(WPX* wp, uint32_t mask);
KelData WpBeadForKelBflags(WPX* wp, uint32_t mask);
KelData WpBeadForKelFrame(WPX* wp, const WpFrameAttrs* frame);
KelData WpBeadForKelTabs(WPX* wp, const WpTabStop* stop);
