// sheetexp's conversion of a revision-3 spreadsheet document into a revision-2 one:
// the fixed first line, a section table and three sections (the sheet's dump lines
// converted one by one, the document information, the headers and footers).
#pragma once

#include <cstdio>
#include <string>

namespace expo {

// Logical lines hold at most this many characters; longer ones are cut.
constexpr int REV2_LINE = 599;

// The whole conversion; ends the run through EXIT_Errno.
[[noreturn]] void Rev3ToRev2(const char* document, const char* target);
// The next logical line of the input into line: false at the end.
bool exfgets(std::string& line, FILE* in);
// Writes a logical line in 70-column physical lines: the bytes written.
int exfputs(const std::string& line, FILE* out);
// Whether the line (possibly rewritten) goes to the output.
bool ConvertLine(std::string& line);
const char* R3ToR2TypefaceCode(int n);
const char* R3ToR2ColorCode(int n);
const char* RGBToR2Color(int r, int g, int b);
// The operand text without the sheet prefixes of its corners.
std::string RemovePlanarRefsFromString(const std::string& text);
// Resets the conversion state (for tests).
void ResetRev2();

}  // namespace expo
