// The reference flags of beads, shared by copies and the save's search for lost material.
#pragma once

#include <cstdint>

#include "wpdoc.h"

// The referenced flag (bit 12 of a bead's flag word) is scratch state of the
// flagging below; the don't-save flag (bit 13) tells the writer to leave a bead out.
constexpr uint16_t ED_REFERENCED = 1u << 12;
void EdClearReferenceFlags(WPX* wp);
void WpClearDontSaveFlags(WPX* wp);
// The skeleton every copy needs: DOCUMENT_START, the last bead, the style
// section's start, top style and end, and the main flow's start and end.
void EdSetCopyReferenceFlags(WPX* wp);
// Flags the beads of the range and what they refer to; a non-empty range ending
// at offset 0 stops at the bead before its end bead.
void EdFlagReferencesOfRange(WPX* wp, WpRange range);
void flagReferencesOfBeads(WPX* wp, int first, int last);
// Flags a bead not yet flagged (clearing its don't-save flag) and what it refers to.
void beadIsReferenced(WPX* wp, int bead);
void flagReferencesOfBead(WPX* wp, int bead);
