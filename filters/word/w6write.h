// The conversion writer: the read Word document becomes a Dedir document, bead by
// bead in document order, in the state's document instance, which is then written
// to the output path. The driver and the bead list, the body walk (plain and by
// pieces), paragraphs and text runs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct FilterGlobal;
struct EdBead;
struct EdDocumentStartBead;
struct W6Papx;
struct W6Chpx;
struct PieceEntry;
struct CHP;
struct PAP;
struct SEP;
struct EdSectionBead;

// The DOP's facing-pages flag.
constexpr uint16_t kDopFacingPages = 0x0001;

// Builds and writes the document: 0, or the Dedir writer's status in 16 bits.
int16_t WriteOutputFile(FilterGlobal* g);
void WriteDocument(FilterGlobal* g);

// The bead array: slot 0 is null, a null terminator follows the last slot.
EdBead* AddBeadP(FilterGlobal* g, EdBead* bead);
EdBead* AddBeadType(FilterGlobal* g, int beadClass);
EdBead* GetBeadP(FilterGlobal* g, int index);
void DelBeadP(FilterGlobal* g, int index);
// Puts a bead in at a slot, moving the later ones on.
void InsertBeadP(FilterGlobal* g, int index, EdBead* bead);
// Moves the beads from slot from to the last in front of slot index, in order.
void MoveBeadsBefore(FilterGlobal* g, int index, int from);
void AddCurrentTextBeadToIndexList(FilterGlobal* g);
void DelTextBeadIndexList(FilterGlobal* g);
void WFOutDocAttr(FilterGlobal* g, EdDocumentStartBead* docStart);
// The style section: the colour table, the styles sorted after their bases, the
// footnote separator glossaries.
void OutStyleSheet(FilterGlobal* g);
void OutColorTable(FilterGlobal* g);
std::vector<int> SortStyleSheet(FilterGlobal* g);
// One style; usNames gives built-in styles their US names.
void OutStyle(FilterGlobal* g, int istd, bool usNames);
const char* NextRealStyleName(FilterGlobal* g, int sti);
int GetDefaultFontSize();
int UseUSStyleNames(FilterGlobal* g);
void OutGlossaries(FilterGlobal* g);

// The main text.
void OutDocument(FilterGlobal* g, EdDocumentStartBead* docStart);
void OutSection(FilterGlobal* g, int32_t fc, int32_t fcEnd);
void OutComplexDoc(FilterGlobal* g, EdDocumentStartBead* docStart);

// A paragraph from fc to fcEnd; last 1 ends a section or story, 2 is text-box text
// (no paragraph bead). The pieces are null for a directly walked document.
void OutPara(FilterGlobal* g, int32_t fc, int32_t fcEnd, const W6Papx* paraHolder, int last,
             const PieceEntry* startPiece, const PieceEntry* endPiece);

// Run ending modes.
constexpr int W6_RUN_INNER = 0, W6_RUN_PARA = 1, W6_RUN_CELL = 2, W6_RUN_SECTION = 3, W6_RUN_ROW = 4;
// A run's text: 1 when it ended a table cell, else 0.
int OutText(FilterGlobal* g, int32_t fc, int32_t fcEnd, const CHP* chp, const W6Chpx* chpx, int mode,
            int isUnicode, const CHP* styleChp, int collect);

// Footnotes and endnotes: the reference field written in place of the mark, and
// after the main flow every note's body, then every header and footer body.
struct NotesTable;
bool GetFootnoteReference(FilterGlobal* g, int32_t cp, NotesTable** table, bool* isEndnote, int* index);
// The first note reference mark at cp or after it, of footnotes or endnotes;
// INT32_MAX when there is none.
int32_t NextNoteReference(FilterGlobal* g, int32_t cp);
bool IsCustomFootnoteReference(FilterGlobal* g, int32_t cp);
// markText is the custom mark's text, or null; symbolFont names a symbol run's font.
void InsertFootnoteReference(FilterGlobal* g, int32_t cp, const CHP* chp, const W6Chpx* chpx, const char* markText,
                             const char* symbolFont = nullptr);
void GenerateFootnoteName(FilterGlobal* g, NotesTable* table, int index, const CHP* chp, const W6Chpx* chpx,
                          const char* name, bool isEndnote);
void OutFootnotes(FilterGlobal* g);
// The name of header or footer story i of the header plex, recorded for output.
const char* GenerateHdrFtrName(FilterGlobal* g, int storyIndex);
void OutHdrFtrs(FilterGlobal* g);
void W6OutHdrFtrs(FilterGlobal* g);
void W8OutHdrFtrs(FilterGlobal* g);
// The paragraphs of a story from cpStart to cpEnd; skip characters are left out at
// its start, and a last paragraph of no more than closingMark positions (0: none)
// is the story's closing mark and is left out.
// Text-box text: every paragraph is written with last 2 (no paragraph bead), and
// then handed to the callback with its properties.
struct W6StoryParagraphs {
  int last = 2;
  std::function<void(const W6Papx& holder)> after;
};
void OutStory(FilterGlobal* g, int32_t cpStart, int32_t cpEnd, int32_t skip, int closingMark, const char* what,
              const W6StoryParagraphs* paragraphs = nullptr);
// The same walk, handing each paragraph's file range, properties holder, first and
// last pieces (null for a file not walked by pieces) and whether it is the last.
using W6ParagraphVisit = std::function<void(int32_t fc, int32_t fcEnd, const W6Papx& holder,
                                            const PieceEntry* startPiece, const PieceEntry* endPiece, bool last)>;
void W6EachStoryParagraph(FilterGlobal* g, int32_t cpStart, int32_t cpEnd, int32_t skip, int closingMark,
                          const char* what, const W6ParagraphVisit& visit);
// The character properties of the run that starts at from (over the paragraph
// style's, through a character style when the run names one); the run's end,
// at most to.
int32_t W6RunProperties(FilterGlobal* g, int32_t from, int32_t to, const PieceEntry* piece, const CHP* styleChp,
                        CHP* chp, W6Chpx* holder);
// The characters of fc..fcEnd of the current stream, two bytes each when wide.
std::vector<unsigned> W6RunChars(FilterGlobal* g, int32_t fc, int32_t fcEnd, bool wide);
// One character in the suite's 8-bit form, as the text writer puts it.
void W6ConvertChar(FilterGlobal* g, unsigned c, bool caps, std::string& out);

// The finished document's style section in name order ("Normal" stays in place, a
// repeated name is dropped), and every field compiled from its method text.
void SortStyleByName(FilterGlobal* g);
void PostProcess(FilterGlobal* g);

// Section attributes from a section's properties.
void OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* section);
void W6OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* section);
void W8OutSectAttr(FilterGlobal* g, SEP* sep, EdSectionBead* section);

// Table rows: the row opens before its first cell, each cell end is recorded, and
// the row-end paragraph fills the row and cell attributes.
void W6TableRowStart(FilterGlobal* g);
void W6TableCellEnd(FilterGlobal* g);
void W6TableRowEnd(FilterGlobal* g, const PAP* pap);
// Ends the open row, if any, where no row may go on (a section's end inside it in a
// damaged file): the text since its last cell is a cell of its own, and the cells
// take the last row's sizes. True when a row was open.
bool W6CloseOpenRow(FilterGlobal* g);
void W6ProcessTableCells(FilterGlobal* g, const PAP* pap, int numCells);
int W6skipCells(int cell, int numCells, int32_t* rightEdge, const PAP* pap);
int W6DeleteCellEndBeads(FilterGlobal* g, int fromSlot, int n, int count);
