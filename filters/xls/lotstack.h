// The formula operand stack and the list of range names that the Excel filter's
// formula translation shares with the spreadsheet import program's Lotus decoding:
// operands are texts, the top first; names keep their two corners.
#pragma once

#include <string>

// Pushes a copy of the text. Returns 0.
int LotPushopd(const char* text);
// Pushes the text itself. Returns 0.
int LotPushopd(std::string text);
// Copies the operand at the depth (0 = top) into out; 14 when the stack is shorter.
int LotGetopd(std::string* out, int depth);
// Replaces the operand at the depth; 14 when the stack is shorter.
int LotSetopd(int depth, const char* text);
// Removes n operands; 14 when the stack runs empty first.
int LotPopopds(int n);
void LotResetstk();
int LotStackDepth();

struct LotCorner {
  int row, sheet, column;
};
struct LotName {
  std::string name;
  LotCorner first, second;
};
// Appends a copy of the name with its corners.
void LotAddlist(const char* name, const LotCorner& first, const LotCorner& second);
// The entry of the name, or null.
const LotName* LotNmscan(const char* name);
// The corners of the name; false when it is not in the list.
bool LotGetNameRng(const char* name, LotCorner* first, LotCorner* second);
// The name whose two corners are these, or null.
const LotName* LotScanlist(const LotCorner& first, const LotCorner& second);
void LotInitlist();
