// Paragraph borders, shading and change bars: which border gobs a line needs, their
// horizontal geometry, merged boxes of neighbouring paragraphs, the border line of
// a table cell and the change bar of a line.
#pragma once

#include "fmtypes.h"

#define FM_NEEDS(name) int name(WPX* wp, WpLoc loc, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags)
#define FM_FORMAT(name) FmGob* name(WPX* wp, FmLine* line, int bead, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags)
FM_NEEDS(FmLineNeedsShadingGob);
FM_NEEDS(FmLineNeedsLeftBorderGob);
FM_NEEDS(FmLineNeedsRightBorderGob);
FM_NEEDS(FmLineNeedsTopBorderGob);
FM_NEEDS(FmLineNeedsBottomBorderGob);
FM_NEEDS(FmLineNeedsHorizontalBorderGob);
FM_FORMAT(FmFormatShadingGob);
FM_FORMAT(FmFormatLeftBorderGob);
FM_FORMAT(FmFormatRightBorderGob);
FM_FORMAT(FmFormatTopBorderGob);
FM_FORMAT(FmFormatBottomBorderGob);
FM_FORMAT(FmFormatHorizontalBorderGob);
#undef FM_NEEDS
#undef FM_FORMAT
int FmLineNeedsTopBorderMargin(WPX* wp, FmLine* line, const WpBorderAttrs* ba, uint32_t flags);
int FmMergeBorderWithPrevPara(WPX* wp, int para, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmMergeBorderWithNextPara(WPX* wp, int para, const WpParaAttrs* pa, const WpBorderAttrs* ba, uint32_t flags);
int FmFormatCellBorders(WPX* wp, FmLine* line, int cellEnd, const WpBorderAttrs* ba, uint32_t flags);
void FmFormatChangeBars(WPX* wp, FmLine* line);
