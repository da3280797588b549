// The WordPerfect 6 writer as an output module of the output manager: one object
// whose callbacks write function codes into the body channel and prefix packets
// into theirs (wp6wprefix.cpp: start, end, packets and page; wp6wtext.cpp: text,
// fonts and attributes; wp6wpara.cpp: paragraph ends and spacing). The program
// towp6 runs the manager with it.
#pragma once

#include "omcallbacks.h"

class Towp6 : public OmCallbacks {
 public:
  void OmInitialize(long* units) override;
  void OmTerminate() override;
  void OmEndText() override;
  void OmProcessBS() override;
  void OmSaveState(int fresh) override;
  void OmRestoreState() override;
  int OmEndingCurrentPara(long sourcePos) override;
  int OmProcessProgBlk() override;
  void OmWriteHTMLTag(const char* tag) override;
  void OmWriteHideBlk(int value) override;
  void OmEndIC_Def() override;
  void OmEndDropCap() override;
  void OmStartDropCap() override;
  void OmProcTocMark() override;
  void OmEndTocMark() override;
  void OmWriteIndexTok(int level, const char* text) override;
  void OmWriteMerge(int kind) override;
  int OmStartPara(int phase) override;
  void OmEndPara(int character) override;
  long OmGetFtnLeftMarg() override;
  void OmWriteFtnoteNumber() override;
  void OmWritePageSize(long width, long height) override;
  void OmWriteMargins(long inner, long left, long outer, long right, long top, long bottom, int mask) override;
  void OmPageEndPending() override;
  void OmEndPage() override;
  void OmPageEndActivate() override;
  void OmWriteIndent(int kind, long value, OmParaFormat* format) override;
  void OmSetRightIndent(OmIndents* indents, OmPage* page) override;
  void OmEndIndent() override;
  void OmEndAlign() override;
  void OmWriteAlignType(int alignment) override;
  void OmWriteParaAlignment(int alignment, int leader) override;
  void OmWriteAlignChar(int value) override;
  void OmPutExtraSpace(long space, int flag) override;
  void OmWriteLineSizes(long lineSpacing, OmFont* font) override;
  void OmDefineTabs(OmParaFormat* format) override;
  long OmConvertTabVal(long value) override;
  int OmGetNextTabIndex(OmParaFormat* format, long position) override;
  long OmMakePositionAbsolute(long position) override;
  long OmAbsoluteToTabPos(long position, long margin) override;
  void OmTabToPosition(int kind, int fill, long position) override;
  void OmSetColumnTabs(OmParaFormat* format) override;
  void OmStartColumnDef(int alignment, int count) override;
  void OmEndColumnDef(int value) override;
  void OmSetColumnStartPos(long position) override;
  void OmSetColumnWidth(long width) override;
  void OmTurnOffColumns() override;
  void OmColumnBreak(int flag) override;
  void OmStartBorder() override;
  void OmEndBorder() override;
  void OmProcFootnote(int code, int value) override;
  void OmProcHofCode(int code, int kind) override;
  int OmSetUnderlineMode(int value) override;
  void OmTestFormatName(char* buffer, size_t size, const char* name) override;
  void OmWriteFormatCall(OmParaFormat* format, int changed) override;
  void OmStartingCharFmtDef(OmCharFormat* definition) override;
  void OmEndCharFmtDef(OmCharFormat* definition) override;
  void OmApplyCharFormat(OmCharFormat* definition) override;
  void OmCharFmtStart(OmCharFormat* definition) override;
  int OmCharFmtEnd(OmCharFormat* definition, int atParaEnd) override;
  // Final: the writer's own calls of these, at every character, are direct.
  void OmWriteTextChar(int byte) final;
  size_t OmWriteTextRun(const uint8_t* text, size_t length) override;
  void OmWriteVifExtChar(int byte, int variant) override;
  void OmWriteSpecialC(const char* name) override;
  void OmWriteSpecUni(int value) override;
  void OmWriteSpace() final;
  void OmWriteSoftRtn() final;
  void OmFontSize(int value) override;
  int OmSetFontAttr(int value, int code) override;
  void OmStartFontAttr(int value, int code) override;
  void OmEndFontAttr(int value, int code) override;
  void OmFontUpdate(int before) override;
  void OmFontChangePending() override;
  void OmWriteFontDef(OmFont* font) override;
  void OmWriteTextColor(OmFont* font) override;
  void OmWriteColor(uint32_t roles, OmColourEntry* entry) override;
  void OmgrSetFontFace(int family) override;
  void OmCreateXRef(OmXref* buffer, int value) override;
  void OmCreateHyper(OmHyper* buffer, int value) override;
  void OmProcANum(int code) override;
  void OmgrGetFileExt(OmGraphic* graphic) override;
  void OmgrInitGraphic() override;
  void OmgrStartGraphic(OmGraphic* graphic) override;
  void OmgrTerminateGraphic(int normal) override;
  void OmgrStartGroup(int kind) override;
  void OmgrEndGroup() override;
  void OmgrEndPolyGroup(OmPolyGroup* group) override;
  void OmgrDefineGroup(int kind, OmPolyGroup* group) override;
  void OmgrStartGrTextContent() override;
  void OmgrEndGrTextContent() override;
  void OmgrInitTextString() override;
  int OmgrInitMicrodoc() override;
  void OmgrWritePoly(int kind, int count) override;
  void OmgrWriteEllipse() override;
  void OmgrWriteIlArc() override;
  void OmgrWriteEllArc() override;
  void OmgrWriteRoundRect() override;
  void OmgrWritePie() override;
  void OmgrWriteChord() override;
  void OmgrWriteBezier(int kind, int count) override;
  void OmgrWriteSpline(int kind, int count) override;
  void OmgrWriteLineAttr(OmLineAttr* line) override;
  void OmgrWriteFillAttr(OmFillAttr* fill) override;
  void OmgrInitRaster() override;
  void OmgrInitEpsi() override;
  void OmgrProcessExtFile(OmExtFile* external) override;
  void OmgrInitLineCapVal() override;
  void OmgrWriteUnicodeStream() override;
  void OmgrWriteSpecUni(int value) override;
  void OmgrWriteSpecString(const char* name) override;
  void OmgrWriteMerge(int value) override;
  void OmgrTabToPosition(long position) override;
  int OmgrProcessRaster(OmRaster* raster) override;
  void OmgrWriteEpsi(OmRaster* raster) override;
  void OmInitializeTbl(OmTable* table, long sourcePos) override;
  void OmProcessTblEnd() override;
  void OmStartTblRow() override;
  void OmEndTblRow() override;
  void OmStartTblCell(int first) override;
  void OmEndTblCell(int first) override;
};

// The writer's module object.
Towp6& Towp6Module();
