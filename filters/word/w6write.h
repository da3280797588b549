// The conversion writer: the read Word document becomes a Dedir document, bead by
// bead in document order, in the state's document instance, which is then written
// to the output path. The driver and the bead list, the body walk (plain and by
// pieces), paragraphs and text runs.
#pragma once

#include <cstdint>

struct FilterGlobal;
struct EdBead;
struct EdDocumentStartBead;
struct W6Papx;
struct W6Chpx;
struct PieceEntry;
struct CHP;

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
void AddCurrentTextBeadToIndexList(FilterGlobal* g);
void DelTextBeadIndexList(FilterGlobal* g);
void WFOutDocAttr(FilterGlobal* g, EdDocumentStartBead* docStart);
// The style section: the colour table and the base style.
void OutStyleSheet(FilterGlobal* g);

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
