// The SYLK writer of sheetexp, called by the conversion loop as the dump's records
// and cells go by; formulas of the first sheet's cells become SYLK expressions.
#pragma once

#include <cstdint>
#include <cstdio>

#include "exptext.h"
#include "xlsref.h"

namespace expo {

extern FILE* SYfile;
// The 1-based extent the "B" record gave.
extern int SYLastR, SYLastC;

// Opens the SYLK target and writes "ID;PMP" (28678 when it cannot be made).
void SYoutID();
void SYputExtent(const RangeRecord& range);
void SYdumprange(const char* name, const RangeRecord& range);
void SYextrange(const char* spreadsheet, const char* name, const char* alias, const RangeRecord& range);
void SYdefform(int numberStyle, int labelStyle, int columnWidth, int align, uint32_t attrs);
void SYcolW(int first, int last, int width);
// The width of the first recorded entry holding the column, else the default width.
int SYgetcolwd(int column);
void SYoutstyle(int style, int align, uint32_t attrs, const BorderLine borders[4], const RangeCorner& cell);
void SYputval(double number, const RangeCorner& cell, int style, bool prot, bool plain);
void SYputtext(const char* text, const RangeCorner& cell, bool prot, bool quoted);
// Appends the cell's formula; references are made relative to the cell.
// False when the formula reaches past the first sheet (BeyondFirstSheet): nothing is
// written, and the cell keeps its value.
bool SYcopyexpr(const char* formula, const RangeCorner& cell, const RangeRecord* array = nullptr);
void SYouttree(uint16_t root, int16_t* error);
int SyDataBaseFunc(uint16_t call, int16_t* status);
void SYendcell();
// Writes the window and end records and closes the file (28680 on a failed write).
void SYoutE();
// Closes the file on a fatal end.
void SYclose();

}  // namespace expo
