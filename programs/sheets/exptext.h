// The export program's reading of the spreadsheet dump: logical lines joined from
// their folded physical lines, the small text scanners that the record and cell
// parsers share, the cell style parser, and the lists and helpers (shared formulas,
// named ranges, hidden columns) that its readers and writers share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "xlsref.h"

namespace expo {

// ---- logical lines --------------------------------------------------------------

// Reads one logical line into the buffer: a physical line of lineLength or more
// characters continues on the next one, whose first character (the blank the
// writers put there) is dropped; a line beginning "View Page Breaks: " never
// continues. 1 for a line, 0 at the end of the file, also when the file ends inside
// a continued line. Lines may be of any length.
int filt_xfgets(std::string& buffer, FILE* stream, int lineLength);
// filt_xfgets reads its file ahead a block at a time: only it may read a file it is
// given, from where the file stood. filtLinesStart begins a file again after it was
// opened or moved (one at the same address as a file closed before leaves nothing
// of that one).
void filtLinesStart(FILE* stream);
// Decodes the dump's 7-bit escapes of the line.
std::string DecodeDumpLine(const std::string& line);
// Whether the line holds nothing to decode (no escape and no NUL): it reads as itself.
bool DumpLineIsPlain(const std::string& line);
// Whether the decoded line is to be read: its first character is neither the end
// nor a blank.
bool IsSignificant(const std::string& line);
// The next significant decoded line with line length 80; 1, or 0 at the end. Each
// logical line read, significant or not, counts in linecount.
int NextDumpLine(FILE* stream, std::string& buffer);
// 1 when a "(" occurs among the first five characters.
int IsCellLine(const char* line);

// ---- text scanners ------------------------------------------------------------------

// Copies src into dst up to a newline, the end, or (outside double quotes) a stop
// character; a backslash takes the next character as escaped (an escaped stop still
// stops) and is dropped. Returns the position where the copy stopped.
const char* copyText(std::string& dst, const char* src, const char* stops);
// src at an opening double quote: the content (a backslash takes the next character
// literally) into dst; the position after the closing quote, or null without one.
const char* getStrVal(const char* src, std::string& dst);
// A star bar: the count of leading "*" and the position after them; else the first
// word read as a number (format preset 0x0202) and the unchanged position.
const char* countStars(const char* text, double* number, int* format);
// A formula of the dump without its note: the formula ends at the comment character
// ";" that opens the note, which no target's formula can carry. A ";" inside a
// quoted text, or parting the rows of an array constant, belongs to the formula.
// Blanks before the note go with it.
std::string formulaWithoutNote(const std::string& formula);
// ParseNum with the reported format shifted into the number-style bits (<< 8).
int ParseNumForFilter(int mode, const char* text, int* format, int* extra, double* number);
// Sheet number of sheet letters ("A" 0, "Z" 25, "AA" 26, "IV" 255); -1 when the
// first character is not an upper-case letter.
int Str2SheetNum(const char* text);
// 1 when the byte c is in the list. Inline: the scanners ask it of every character.
inline int char_in_list(const char* list, int c) {
  for (const char* p = list; *p; ++p)
    if ((unsigned char)*p == (unsigned char)c) return 1;
  return 0;
}

// ---- cell styles ------------------------------------------------------------------------

constexpr int STYLE_KIND_LABEL = 201;

struct BorderLine {
  uint8_t style = 0, thickness = 0, color = 0;
};
struct ExpStyle {
  int kind = 0;         // 201: a text (label) style; set by the caller otherwise
  int style = -1;       // number style in 0x0F00, digits in 0x000F; -1 none
  int align = -1;       // 0x10 left, 0x20 right, 0x30 centre, 0x40 fill
  uint32_t attrs = 0;   // bold 0x1, underline 0x4, double 0x20, italic 0x40,
                        // typeface 0xF000000, colour 0xF0000000, size 0xF80000
  int flags = -1;       // wrap setting (1 on, 0 off, 3 not given); -1 no keywords
  int fontColor = -1;
  int valign = -1;      // 1 top, 2 centre, 3 bottom
  BorderLine borders[4];  // top, bottom, left, right
  uint8_t shading[3] = {};  // pattern, foreground, background
};
// The attribute word of the last parse.
extern uint32_t sP_attrs;

// Parses the style text after "("; *end gets the position of the closing ")" or of
// the end of the text. Returns the style code.
int filtParseStyle(const char* text, const char** end, ExpStyle* out);
// The same, the last few styles kept with their texts: the cells of a dump share a
// few styles. filtForgetStyles empties what is kept (a new dump may name other
// typefaces).
int filtParseStyleKept(const char* text, const char** end, ExpStyle* out);
void filtForgetStyles();
// The border and shading part; the position where it ends (the next ")" or "|", or
// the end); text unchanged when it begins with none of "T", "B", "L", "R", "S", "H".
const char* filtGetBorders(const char* text, BorderLine borders[4], uint8_t shading[3]);
// The attribute word of an attribute keyword text (the font part of a style).
uint32_t AttrWordFromKeywords(const std::string& keywords, int* fontColor, int* wrap);
int SSGetFontSizeIndexFromVal(int pointSize);

// ---- shared formulas, named ranges and helpers --------------------------------

struct ShForm {
  int32_t number;
  std::string text;
  int16_t row, col, sheet;
};
struct NamedRange {
  std::string name;
  RangeRecord range;
};
extern std::vector<ShForm> HeadShFormList;
extern std::vector<NamedRange> NamedRanges;
// The state a formula's last value stands for. A PENDING formula waits on the error
// of a cell it reads: it is that error (a formula over a #DIV/0! cell is #DIV/0!, as
// Excel shows it), the first such cell among its references that came before it, else
// PENDING. Each formula's error state is kept for the formulas after it, and given
// again when the same cell is read a second time.
std::string ErrorStateOfFormula(int sheet, int row, int col, const std::string& state, const char* formula);
void ForgetErrorStates();
// The dump's graphic objects (charts, pictures, drawings), which no target holds: a
// line that starts one gives its name, its top corner names it in the run's report
// (line of the dump). True when the line was one of the two.
bool ObjectLeftOut(const std::string& line, int lineNumber);
// The names a target of one sheet leaves out, in capitals: each stands for cells of a
// later sheet.
extern std::vector<std::string> LaterSheetNames;
void PutShForm(int number, const char* text, const RangeCorner& cell);
// The first record with the number, or null.
const ShForm* GetShForm(int number);
void AddToNameList(const char* name, const RangeRecord& range);
// The columns below limit not among the first count visible ones, ascending.
int GetHidFromVis(const int* visible, unsigned char* hidden, int count, int limit);
void MakeAbs(RangeRecord* range);
int get_BorderThickness(int code);
int IntCompare(const void* a, const void* b);
// The record buffer of the binary writers.
extern unsigned char buf[10000];
void clear_buf();

}  // namespace expo
