// The callbacks through which the output manager hands the document to an output
// module, and the entry by which a module's program runs the manager. A module
// implements every callback (they are pure virtual); it reads and sets the state
// record `om` (om.h) where a callback's description says so. Values are in the
// target units that OmInitialize put into dstUnits.
#pragma once

#include "om.h"

class OmCallbacks {
 public:
  virtual ~OmCallbacks() = default;

  // ---- Run ------------------------------------------------------------------
  // Once, at the first run, before any record. Fill units (dstUnits, one entry per
  // value class) and set the defaults of om: defaultFormat, defaultFont, page,
  // the tab stops of defaultFormat, charUnit and the switches fontLock,
  // tabsAtIndents, endsParaFirst, cellBreaks. The target's prologue may be written.
  virtual void OmInitialize(long* units) = 0;
  // Once, at the end of the outermost run, after OmEndText: complete the target.
  virtual void OmTerminate() = 0;
  // At the end of every run, nested ones included.
  virtual void OmEndText() = 0;
  // A backspace byte between records.
  virtual void OmProcessBS() = 0;
  // After the manager pushed its state (fresh: 1) / after it popped it: keep the
  // module's own state in step.
  virtual void OmSaveState(int fresh) = 0;
  virtual void OmRestoreState() = 0;
  // Before a paragraph-property record while endsParaFirst and frameEnded are set
  // and no frame is open. sourcePos is the record's position. Return 100 after
  // ending the paragraph and moving the source back to sourcePos (the record is
  // then read again); any other value lets the manager go on.
  virtual int OmEndingCurrentPara(long sourcePos) = 0;
  // PROGBLK: non-zero leaves the block to be read, 0 skips it.
  virtual int OmProcessProgBlk() = 0;
  // HTML_TAG with its text.
  virtual void OmWriteHTMLTag(const char* tag) = 0;
  // HIDE_BLK outside a table's definition part, with its value; may skip the block.
  virtual void OmWriteHideBlk(int value) = 0;
  // INT_CTRL 0, 100, 101.
  virtual void OmEndIC_Def() = 0;
  virtual void OmEndDropCap() = 0;
  virtual void OmStartDropCap() = 0;
  // TOC_MARK with bit 7 (om.tocMark holds level, kind and switches; may skip the
  // mark) and TOC_MARK 0.
  virtual void OmProcTocMark() = 0;
  virtual void OmEndTocMark() = 0;
  // INDEXTOK: level byte and the entry's text.
  virtual void OmWriteIndexTok(int level, const char* text) = 0;
  // MERGTYPE: a field (page number, date, time, merge field) of that kind; the
  // paragraph is open. om.mergeFormats hold the date and time formats.
  virtual void OmWriteMerge(int kind) = 0;

  // ---- Paragraphs and page ----------------------------------------------------
  // Twice per paragraph start: phase 1 before the set-up (return 0 to continue the
  // text without a new paragraph: the manager then only marks it open), phase 0
  // after the format, indents and tabs were written (result unused).
  virtual int OmStartPara(int phase) = 0;
  // A paragraph end (0x0D) or a line break (0x0A).
  virtual void OmEndPara(int character) = 0;
  // First paragraph of a footnote: the left margin of footnote text.
  virtual long OmGetFtnLeftMarg() = 0;
  // First paragraph of a footnote, after its start: write the footnote's number.
  virtual void OmWriteFtnoteNumber() = 0;
  // The page size changed (also at a page break).
  virtual void OmWritePageSize(long width, long height) = 0;
  // Margins changed; mask: 1 left, 2 right, 4 top, 8 bottom, 16 inner, 32 outer.
  virtual void OmWriteMargins(long inner, long left, long outer, long right, long top,
                              long bottom, int mask) = 0;
  // Around a page break (PAGBREAK) or a change from portrait to landscape after
  // body text: pending, end, then activate after the new size.
  virtual void OmPageEndPending() = 0;
  virtual void OmEndPage() = 0;
  virtual void OmPageEndActivate() = 0;
  // Indents to be written, in the order 1 right, 2 left, 3 first-line. Set
  // om.position and om.tabStart to the left margin plus the first-line indent
  // (plus the left indent while a paragraph is open).
  virtual void OmWriteIndent(int kind, long value, OmParaFormat* format) = 0;
  // A positive right block indent: set indents->rightEff.
  virtual void OmSetRightIndent(OmIndents* indents, OmPage* page) = 0;
  // At a paragraph end with a temporary indent open (clear status bit 17) / an
  // alignment region open; OmEndAlign also at the end of a right, centre or
  // decimal tab field.
  virtual void OmEndIndent() = 0;
  virtual void OmEndAlign() = 0;
  // ALIGNTYP 0 to 3 (also inside graphic text).
  virtual void OmWriteAlignType(int alignment) = 0;
  // Format writes, line breaks and immediate alignments (7, or 1 in an open
  // paragraph: a right-aligned tail with the leader character).
  virtual void OmWriteParaAlignment(int alignment, int leader) = 0;
  // TABCHAR with its value.
  virtual void OmWriteAlignChar(int value) = 0;
  // Space before or after a paragraph, immediate vertical moves (line units).
  virtual void OmPutExtraSpace(long space, int flag) = 0;
  // Line spacing changed (line units), with the font in force.
  virtual void OmWriteLineSizes(long lineSpacing, OmFont* font) = 0;
  // The tab stops of the format must be written.
  virtual void OmDefineTabs(OmParaFormat* format) = 0;
  // Every tab and indent value (target tab units) -> a position relative to the
  // left margin (the module applies columnUnit and the column starts).
  virtual long OmConvertTabVal(long value) = 0;
  // Storing a tab stop: index of the first stop at or right of position - tabSlack
  // (0 for an empty table).
  virtual int OmGetNextTabIndex(OmParaFormat* format, long position) = 0;
  // Relative position -> absolute (adds the written left margin).
  virtual long OmMakePositionAbsolute(long position) = 0;
  // Absolute position -> tab position: position - margin, or 0 when not right of it.
  virtual long OmAbsoluteToTabPos(long position, long margin) = 0;
  // A tab field starts: kind (low byte 'p','q','r','t'), fill character, absolute
  // position. Write the tab and set om.position.
  virtual void OmTabToPosition(int kind, int fill, long position) = 0;
  // Paragraph start with page columns changed or active.
  virtual void OmSetColumnTabs(OmParaFormat* format) = 0;
  // Column records: COLDEF non-zero (alignment, count); COLDEF closing a definition
  // (value of the record); COLPOSIT; COLWIDTH; columns off at a paragraph start;
  // a column break at a paragraph start (1).
  virtual void OmStartColumnDef(int alignment, int count) = 0;
  virtual void OmEndColumnDef(int value) = 0;
  virtual void OmSetColumnStartPos(long position) = 0;
  virtual void OmSetColumnWidth(long width) = 0;
  virtual void OmTurnOffColumns() = 0;
  virtual void OmColumnBreak(int flag) = 0;
  // OBJ_BORD 1 and 0 (om.border holds the border).
  virtual void OmStartBorder() = 0;
  virtual void OmEndBorder() = 0;
  // FTNCONT start (code 0x91, its value) and end (value 0): the manager has pushed
  // a fresh state; the module writes the footnote and may read its records ahead.
  virtual void OmProcFootnote(int code, int value) = 0;
  // HOFCONT start (code 0xA1, kind 1 to 8) and end (kind 0), in a fresh state.
  virtual void OmProcHofCode(int code, int kind) = 0;
  // PAGEPROP 23 to 26; the result is kept.
  virtual int OmSetUnderlineMode(int value) = 0;

  // ---- Format definitions and character formats --------------------------------
  // A format is stored: write into buffer (size bytes) its name in the target.
  virtual void OmTestFormatName(char* buffer, size_t size, const char* name) = 0;
  // Every paragraph start: the use of the named format; changed is status bit 7.
  // May store the format when none of that name exists; clears status bit 10.
  virtual void OmWriteFormatCall(OmParaFormat* format, int changed) = 0;
  // A new character format is defined (its font is still the one in force).
  virtual void OmStartingCharFmtDef(OmCharFormat* definition) = 0;
  // The definition ends: its font holds the attributes set inside it,
  // om.requestedFont the font in force at its start, completed from currentFont.
  virtual void OmEndCharFmtDef(OmCharFormat* definition) = 0;
  // A character format is called (CFMTCALL).
  virtual void OmApplyCharFormat(OmCharFormat* definition) = 0;
  // The first text after the call.
  virtual void OmCharFmtStart(OmCharFormat* definition) = 0;
  // The run ends: atParaEnd 1 at a paragraph end, 0 at CFMTCALL 0. Non-zero: closed.
  virtual int OmCharFmtEnd(OmCharFormat* definition, int atParaEnd) = 0;

  // ---- Text, fonts, colours, links, autonumbers ---------------------------------
  // A text character 0x21 to 0x7E (and '-' for hyphens, '?' for unknown symbols).
  virtual void OmWriteTextChar(int byte) = 0;
  // A run of such characters (the quote and the hyphen excepted) that the
  // manager would pass to OmWriteTextChar one by one, with nothing else between
  // them: the module may write a leading part of it at once, exactly as those
  // calls would, and returns how many it wrote (0: none, the characters come one
  // by one). Most of a document's text passes here.
  virtual size_t OmWriteTextRun(const uint8_t*, size_t) { return 0; }
  // True when the module's blank and soft line end both write the text character
  // ' ' as OmWriteTextChar would and then add *extra to om.position: the runs of
  // OmWriteTextRun may then hold the blanks between words (the manager moves the
  // position over each as it would for OmWriteSpace or OmWriteSoftRtn).
  virtual bool OmBlanksAsText(int32_t* /*extra*/) { return false; }
  // Text bytes 01, 02, 03, 04, 0B, 0C, 1D, 1F; variant for 04: 1 opening, 0 closing.
  virtual void OmWriteVifExtChar(int byte, int variant) = 0;
  // SPECIALC and named Unicode characters.
  virtual void OmWriteSpecialC(const char* name) = 0;
  // SPEC_UNI 256 to 1023 (symbol fonts).
  virtual void OmWriteSpecUni(int value) = 0;
  // A blank; a soft line end.
  virtual void OmWriteSpace() = 0;
  virtual void OmWriteSoftRtn() = 0;
  // FONTSIZE (source font units): set om.requestedFont.size (and om.tabSlack).
  virtual void OmFontSize(int value) = 0;
  // Attribute records (code 10 attribute, 30 script, B0 underline, B1 strike-out,
  // D3/D4 revision marks): the value to keep.
  virtual int OmSetFontAttr(int value, int code) = 0;
  // Start or end an attribute in the text run (codes as above).
  virtual void OmStartFontAttr(int value, int code) = 0;
  virtual void OmEndFontAttr(int value, int code) = 0;
  // Around a font change: 1 before, 0 after.
  virtual void OmFontUpdate(int before) = 0;
  // The fonts differ but nothing is to be written yet.
  virtual void OmFontChangePending() = 0;
  // A font definition is due: write name and size, keep om.charUnit in step.
  virtual void OmWriteFontDef(OmFont* font) = 0;
  // A colour change of the text.
  virtual void OmWriteTextColor(OmFont* font) = 0;
  // COLOR outside a border: role bits (top byte of the value) and the table entry.
  virtual void OmWriteColor(uint32_t roles, OmColourEntry* entry) = 0;
  // FONTNAME inside graphic text: the family.
  virtual void OmgrSetFontFace(int family) = 0;
  // Cross-reference / hyperlink events: 0 end (the buffer is freed afterwards),
  // 1 content start, other values content end.
  virtual void OmCreateXRef(OmXref* buffer, int value) = 0;
  virtual void OmCreateHyper(OmHyper* buffer, int value) = 0;
  // Autonumber records ANUMDEF 0 (definition complete), ANUMBER, ANUMVAL, ANUMREF
  // at start and end: write from om.anumDef.
  virtual void OmProcANum(int code) = 0;

  // ---- Graphic frames ----------------------------------------------------------
  // A new frame: write the side-file extension into graphic->ext (empty: none).
  virtual void OmgrGetFileExt(OmGraphic* graphic) = 0;
  // After the side file was opened on channel 1.
  virtual void OmgrInitGraphic() = 0;
  // The first group of a non-empty frame: begin the picture.
  virtual void OmgrStartGraphic(OmGraphic* graphic) = 0;
  // The frame ends: 1 normally, 0 at the end of the source or an error.
  virtual void OmgrTerminateGraphic(int normal) = 0;
  virtual void OmgrStartGroup(int kind) = 0;
  virtual void OmgrEndGroup() = 0;
  virtual void OmgrEndPolyGroup(OmPolyGroup* group) = 0;
  // A due group definition: (2, the open polygon group) or (1, none).
  virtual void OmgrDefineGroup(int kind, OmPolyGroup* group) = 0;
  // The text of a call-out or text block begins / ends (the text arrives through
  // the text callbacks with status bit 28 or 29 set).
  virtual void OmgrStartGrTextContent() = 0;
  virtual void OmgrEndGrTextContent() = 0;
  // A call-out begins.
  virtual void OmgrInitTextString() = 0;
  // A text block begins: non-zero to write it, 0 to skip it.
  virtual int OmgrInitMicrodoc() = 0;
  // Objects; they read graphic->points (pointIndex in use) and graphic->sizes.
  virtual void OmgrWritePoly(int kind, int count) = 0;
  virtual void OmgrWriteEllipse() = 0;
  virtual void OmgrWriteIlArc() = 0;
  virtual void OmgrWriteEllArc() = 0;
  virtual void OmgrWriteRoundRect() = 0;
  virtual void OmgrWritePie() = 0;
  virtual void OmgrWriteChord() = 0;
  virtual void OmgrWriteBezier(int kind, int count) = 0;
  virtual void OmgrWriteSpline(int kind, int count) = 0;
  // Attributes that changed since last written.
  virtual void OmgrWriteLineAttr(OmLineAttr* line) = 0;
  virtual void OmgrWriteFillAttr(OmFillAttr* fill) = 0;
  virtual void OmgrInitRaster() = 0;
  virtual void OmgrInitEpsi() = 0;
  // An object that links an external file.
  virtual void OmgrProcessExtFile(OmExtFile* external) = 0;
  // Extended LCAP_VAL 1.
  virtual void OmgrInitLineCapVal() = 0;
  // VDUNICOD (the run is open for GetUnicode), SPEC_UNI, SPECIALC, MERGTYPE in a frame.
  virtual void OmgrWriteUnicodeStream() = 0;
  virtual void OmgrWriteSpecUni(int value) = 0;
  virtual void OmgrWriteSpecString(const char* name) = 0;
  virtual void OmgrWriteMerge(int value) = 0;
  // A tab inside a text block's open paragraph.
  virtual void OmgrTabToPosition(long position) = 0;
  // A raster object with its side file open and header read: non-zero when
  // written (0 lets the manager try the linked external file).
  virtual int OmgrProcessRaster(OmRaster* raster) = 0;
  // An EPSI image with its preview's width, height and depth.
  virtual void OmgrWriteEpsi(OmRaster* raster) = 0;

  // ---- Tables --------------------------------------------------------------------
  // After the definition part was read: the table, the source position just after
  // the TBLOBJ record.
  virtual void OmInitializeTbl(OmTable* table, long sourcePos) = 0;
  // TBLOBJ 0.
  virtual void OmProcessTblEnd() = 0;
  virtual void OmStartTblRow() = 0;
  virtual void OmEndTblRow() = 0;
  // first: 1 for a cell that begins a straddle or stands alone, 0 for a further
  // cell of a horizontal straddle.
  virtual void OmStartTblCell(int first) = 0;
  virtual void OmEndTblCell(int first) = 0;
};

// The manager's entry: runs the manager over the open source and target with the
// module's callbacks (ReadInput of the module's program). Returns the error code.
int OmReadInput(OmCallbacks& module);

// The main of an output module's program: the kit skeleton with initTran and the
// manager over module. Returns the exit status.
int OmMain(int argc, char** argv, void (*initTran)(), OmCallbacks& module);
