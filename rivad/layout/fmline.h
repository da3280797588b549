// The line formatter: one line of a urect filled with gobs from its start
// location, with its height, baseline, alignment and change bars, and the end
// state that tells the urect and rect formatters what ended it.
#pragma once

#include "fmtypes.h"

int FmFormatLine(WPX* wp, FmLine* line);
int FmSetLineStart(WPX* wp, FmLine* line);
// Inline: every line laid is marked clean.
inline void FmDirtyLine(WPX*, FmLine* line, int on) {
  if (on) line->flags |= FM_LINE_DIRTY;
  else line->flags &= uint8_t(~FM_LINE_DIRTY);
}
inline int FmLineIsDirty(WPX*, const FmLine* line) { return line->flags & FM_LINE_DIRTY ? 1 : 0; }
void FmAddFootnoteWorkItem(WPX* wp, FmLine* line, int fieldBead);
void FmAddFrameWorkItem(WPX* wp, FmLine* line, int paraBead);
void FmFormatBreakGob(WPX* wp, FmGob* gob, int bead, int width);
FmGob* FmFormatFrameAnchorGob(WPX* wp, FmLine* line, int paraBead, int x);
void FmRemoveTrailingGobs(WPX* wp, FmLine* line, int kind);
int FmGobIsFirstInLine(WPX* wp, const FmGob* gob);
int FmGobIsLastInLine(WPX* wp, const FmGob* gob);
inline bool FmGobIsFormatChar(int kind) {
  return kind == FM_PILCRO || kind == FM_PAGE_BRK || kind == FM_SECT_BRK || kind == FM_COLUMN_BRK || kind == FM_NEWLINE;
}
inline bool FmGobIsFieldChar(int kind) { return kind >= FM_FLD_STRT && kind <= FM_FLD_END; }
// Borders, shading, frame anchors and field marks: gobs that give a line no
// material of its own. One bit of a mask, so a walk over a line's gobs takes no
// branch on which of them a gob is.
inline bool FmGobIsMarkOnly(int kind) {
  constexpr uint32_t kMarks = ((1u << (FM_SHADING + 1)) - (1u << FM_LEFT_BRDR)) | (1u << FM_FRAME_ANCH) |
                              ((1u << (FM_FLD_END + 1)) - (1u << FM_FLD_STRT));
  return unsigned(kind) < 32 && ((kMarks >> kind) & 1u);
}
inline bool FmGobIsTab(int kind) { return kind >= FM_LEFT_TAB && kind <= FM_DECIMAL_TAB; }
int FmLineHasHyphenation(WPX* wp, const FmLine* line);
int FmBeadIsFirstOfParaForAnchor(WPX* wp, int bead);
