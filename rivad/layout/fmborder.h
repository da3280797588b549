// Paragraph borders, shading and change bars: which border gobs a line needs, their
// horizontal geometry, merged boxes of neighbouring paragraphs, the border line of
// a table cell and the change bar of a line.
#pragma once

#include "fmtypes.h"

// Whether the line at loc needs the gob (bead: its paragraph or cell-end bead).
int FmLineNeedsShadingGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmLineNeedsLeftBorderGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmLineNeedsRightBorderGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmLineNeedsTopBorderGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmLineNeedsBottomBorderGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmLineNeedsHorizontalBorderGob(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
// The gob with its horizontal geometry; pa none for a table cell.
FmGob* FmFormatShadingGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                          uint32_t flags);
FmGob* FmFormatLeftBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                             uint32_t flags);
FmGob* FmFormatRightBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                              uint32_t flags);
FmGob* FmFormatTopBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                            uint32_t flags);
FmGob* FmFormatBottomBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                               uint32_t flags);
FmGob* FmFormatHorizontalBorderGob(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba,
                                   uint32_t flags);
// Whether the border attributes draw any side or shading: without, no border gob
// and no border margin is made.
bool FmBorderDrawn(const WpBorderAttrs* ba, uint32_t flags);
int FmLineNeedsTopBorderMargin(WPX* wp, FmLine* line, const WpBorderAttrs* ba, uint32_t flags);
int FmMergeBorderWithPrevPara(WPX* wp, int para, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmMergeBorderWithNextPara(WPX* wp, int para, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmFormatCellBorders(WPX* wp, FmLine* line, int cellEnd, const WpBorderAttrs* ba, uint32_t flags);
// Whether a gob of the line stands for a bead marked as changed: only such a line
// takes a change bar.
bool FmLineHasChangedGob(WPX* wp, const FmLine* line);
void FmFormatChangeBars(WPX* wp, FmLine* line);
