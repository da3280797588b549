// Positions in a Word file's text: character positions (CPs) to file positions
// (FCs) and back through the piece table, and the ends of character runs and
// paragraphs from the formatted disk pages.
#pragma once

#include <cstdint>

struct FilterGlobal;
struct W6Chpx;
struct W6Papx;
struct PieceEntry;

// True when the text is walked piece by piece: a fast-saved file, or one with a
// piece table.
bool W6WalkedByPieces(FilterGlobal* g);

// The character run containing fc: its end, and its group copied into holder.
int32_t FindTfc(FilterGlobal* g, int32_t fc, int32_t* runEnd, W6Chpx* holder);
// The paragraph starting at (or, as the version allows, containing) fc.
int32_t FindPfc(FilterGlobal* g, int32_t fc, int32_t* paraEnd, W6Papx* holder, int* pieceCursor);
// The end of the paragraph from fc found by its CR in the text, from the cursor's
// piece on; -1 when no piece holds one.
void FindParaEnd(FilterGlobal* g, int* pieceCursor, int32_t fc, int32_t* paraEnd);
const uint8_t* W6StringChr(const uint8_t* bytes, int c, int n);

int32_t GetFc(FilterGlobal* g, int32_t cp);
int32_t GetCp(FilterGlobal* g, int32_t fc);
const PieceEntry* GetCpPiece(FilterGlobal* g, int32_t cp);
