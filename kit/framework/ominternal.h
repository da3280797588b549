// Operations that the output manager's own files share and the modules do not
// call: the dispatcher, the paragraph, format, text, graphic and table handlers of
// the stream's records, and the module pointer that the run holds.
#pragma once

#include "omcallbacks.h"
#include "vdio.h"
#include "vif.h"
#include "vifrec.h"

extern OmCallbacks* omModule;  // the module of the run

inline OmCallbacks& M() { return *omModule; }

// A value of a unit class converted into the target's unit of that class.
inline long omConv(int unitClass, long value) {
  return Om_ConvertValue(value, srcUnits[unitClass], dstUnits[unitClass]);
}
inline bool omStatus(uint32_t bits) { return (om.status & bits) != 0; }
inline bool omMode(uint32_t bits) { return (om.modeFlags & bits) != 0; }

// Copies a text into a fixed buffer, cut to fit and always terminated.
void omCopy(char* dst, size_t size, const char* src);
template <size_t N>
inline void omCopy(char (&dst)[N], const char* src) { omCopy(dst, N, src); }

// Core.
void Om_ParseControl();
void Om_ProcessControl();
int Om_ReadInputLoop();

// Paragraphs, page, indents, tabs, columns, borders (ompara.cpp).
bool Om_ParaControl();    // true when the current record was handled
void Om_WriteHR(int character);
void Om_SetIndents(OmParaFormat* format);
void Om_SetTab(int code, long position);
void Om_StoreTabDef(int code, long position);
void Om_ClearTabDef();
void Om_ScanParaForTabs();
void Om_SetTabsAtIndents();
void Om_InitializeBorder();
void Om_BorderColour(uint32_t value);

// Formats (omformat.cpp).
void Om_BeginFormatDef(const char* name);
void Om_EndFormatDef();
void Om_UtilizeFormat(const char* name);
void Om_WriteFormatContent(OmParaFormat* format);
void Om_WriteFormatChanges();
void Om_CharFormatCall(bool on);
void Om_ApplyCharFmt(const OmFont* source, OmFont* target);
void Om_ValidateCharFmt(OmFont* font, const OmFont* base);
void Om_FormatsReset();
void Om_DoCharFmtDefs();
bool IsFontRgbValid(const uint8_t* colour);

// Text, fonts, colours, links, autonumbers (omtext.cpp).
void Om_ProcessText();
void Om_ProcUnicode();
void Om_WriteSpecUni(int value);
void Om_SpecialChar(const char* name);
void Om_SetFontAttr(int value, int code);
void Om_FontFace(const char* name);
void Om_ClearFontAttrs();
int Om_InitColorMap(OmColourEntry* table);
void Om_ColorRecord(uint32_t value);
void Om_ProcXref(const char* text, int value, bool content);
void Om_ProcHyper(const char* text, int value, bool content);
void Om_AnumRecord(int code);
void Om_TextReset();
int omCharWidth(int c);

// Graphic frames (omgraphic.cpp) and rasters (omgeom.cpp).
void Omgr_ProcessGraphic(int flags);
// Ends a text box's text left open when its frame's end record is met inside it;
// false when no such text is being read.
bool Omgr_EndFrameInText();
void Omgr_FreeGraphic();
void Omgr_ProcessRaster();
void Omgr_ReadPoint(OmPoint* point);
void Omgr_ReadRasterPt(OmPoint* point);
void Omgr_ReadRasterSize(OmSize* size);
void Omgr_ReadRasFilename();
void Omgr_ReadRasterID();
void Omgr_ProcessEpsi(const char* name);
void Omgr_SetRasOrientation();

// Tables (omtable.cpp).
bool Om_TableControl();  // true when the current record was handled
void Om_FreeTable();
// Ends the open table as its closing record does (also when the source ends inside it).
void Om_EndTable();
// Ends the writing of a frame's table as text (at the frame's end).
void Om_EndTableAsText();
