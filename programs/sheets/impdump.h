// The dump writer of the import program: the file's opening and closing, the global
// lines (symbols, calculation, default styles, bounds, names, views, window), the
// cell line of the SYLK and DIF cells with its attribute text, the queue of lines
// that come after the globals, the graph file's chart lines, and the parsers of the
// SYLK format codes that feed the style words.
//
// Style word: bits 0-3 precision (15 the default), 4-6 alignment (1 left, 2 right,
// 3 centre, 4 repeat), 8-11 number style (an index into the style letters), 13
// protection.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "imputil.h"

struct KvSafeWriter;

namespace imp {

extern FILE* OutFP;
extern const char* const ZUSAstlStrings[20];

// Range record: 0-based corners.
struct ImpRange {
  int16_t col1 = 0, row1 = 0, sheet1 = 0, col2 = 0, row2 = 0, sheet2 = 0;
};

// The row and column format tables of the SYLK and DIF readers. The row tables reach
// as far as the last row given a format; the rows past them have none.
struct FormatTables {
  std::vector<uint16_t> rowStyle, colStyle;
  std::vector<std::array<unsigned char, 16>> rowBorder, colBorder;
};
extern FormatTables formats;
void AllocFormatTables();

bool Aopenfile(const char* path);
// Ends the dump and puts it in place; one that cannot be (a full disk) ends the run
// through EXIT with the dump's name and the system's reason.
void Aclosefile();
// Closes a dump left open by a fatal end, without its closing lines; a failure to put
// it in place ends the run as Aclosefile's does.
void ImpCloseOutput();
// The dump of a run that failed: the new file is dropped and the target left as it was
// (a dump written in place keeps what reached it).
void ImpAbandonOutput();
// The closed dump that waits beside its target to take its place with the side
// files, or null (none, or one written in place).
::KvSafeWriter* ImpFinishedDump();
// The dump's frame (its header, the lines written before the input is read) ends
// here; ImpDumpBegun tells whether anything of the input was written after it.
void ImpMarkDumpFrame();
bool ImpDumpBegun();
void Asymbols(int a, int b, int c, int d, int e, const char* text);
void Acalcmode(int flag);
void Aboundsrec(int sheet1, int col1, int row1, int sheet2, int col2, int row2);
void Arangerec(const ImpRange& range, const char* name);
void A3Drangerec(const char* rangeText, const char* name);
void Ashadowrec(const char* spreadsheet, const char* name, const ImpRange& range);
void AdefLabelstyle(char c);
void Adefstyle(uint16_t style);
void AdefNumstyle(uint16_t style);
void Asavecolwidth(int first, int last, int width, int mode);
void Avisrow(const char* text);
void Aviscol(const char* text);
void Astartview(const char* name);
void Aendview(const char* name);
void Avisrow3(const char* text);
void Aviscol3(const char* text);
void Astartview3(const char* name);
void Aendview3(const char* name);
void Adefcolwidth(int width);
void Adefcolwidth3(int width);
void AWindowXpos(int v);
void AWindowYpos(int v);
void AWindowWidth(int v);
void AWindowHeight(int v);
// With held given, a formula whose translation has a report to make writes
// nothing: *held is set, and the cell is left for a later call without it.
void Adumpcell(const ImpCellView& cell, int row, int column, bool* held = nullptr);
// The line of a cell that has a value (a label's text, or not) and nothing else of
// its own (no style, protection, font, borders or formula), as Adumpcell writes it;
// plain tells that every character of the value stands for itself in a dump line.
void AdumpValue(const char* value, size_t length, bool plain, bool label, int row, int column);
// Between AbeginCells and AendCells the cell lines are gathered and written a
// block at a time (not when every line is to be written at once); only cell lines
// may be written in between. AflushCells writes what is gathered.
void AbeginCells();
void AflushCells();
void AendCells();
// Forgets the cell lines gathered and not yet written, and ends the gathering.
void AdropCells();
// From now until AendCells the cell lines gathered are held, with the text given
// before them, and written only then.
void AholdCells(const std::string& before);
void XAddLine(const char* text);
void XAcalcmode(int flag);
void XAcalcorder(int kind, int count);
void XAsymbols(int a, int b, int c, int d, int e, const char* text);
void XAdefNumStyle(const char* style);
void XAdefLabStyle(const char* style);
void XArangerec(const ImpRange& range, const char* name);
// A name whose definition has relative parts: the twelve fields of the line.
struct RelRange {
  int16_t tCol, tRow, tSheet, bCol, bRow, bSheet;
  int16_t tColAbs, tRowAbs, tSheetAbs, bColAbs, bRowAbs, bSheetAbs;
};
void XRelRangeRec(const char* name, const RelRange& range);
// Formats a line, escapes its 8-bit characters with backslashes and writes it folded
// at 80 columns.
void fdump(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Aflushlinebuf();
void Achartline(const char* label, const char* text, FILE* graph);
void Achartgroupline(const char* label, int number, const char* text, FILE* graph);
// The symbols line of the SYLK and DIF readers; attr is the DIF attribute byte.
void lastrec(int difAttr);

// SYLK format codes: the position after the code and its style word.
const char* getStyle(const char* text, uint16_t* style);
// SYLK attribute letters up to ";": D 0x01, I 0x40 and the four border sides.
const char* getAttrs(const char* text, uint32_t* flags, unsigned char border[16]);

// The attribute text of a cell ("(" style, alignment, fonts "|" borders ") ").
void ImpExpStr(std::string* out, int styleType, int decimals, int alignment, int isProtected, int hidden,
               uint32_t font, const unsigned char border[16], const char* shading, int vertical);
void make_attr_str(std::string* out, uint32_t font);

}  // namespace imp
