// The formula compiler: the lexer and the passes that turn a formula text into a
// shared compiled formula (a postfix token stream followed by the tokens kept only
// for printing), and the printer that turns a compiled formula back into its text.
// A syntax error ends a compilation with a message number and a character position.
#pragma once

#include <csetjmp>
#include <cstdint>

#include "kvvalue.h"
#include "ssx.h"

// Limits of one compilation: token allocations, token storage, names.
constexpr int PARSE_MAX_TOKENS = 999;
constexpr int PARSE_ARENA = 16000;
constexpr int PARSE_NAME_MAX = 30;
constexpr int PARSE_WORK = 1024;   // a text, array text or number literal is read in this
// Message reported when a floating-point trap ends a compilation.
constexpr int PARSE_FP_MSG = 20609;

// Syntax-error message numbers.
enum : int {
  FERR_OPERAND_AFTER_OPERAND = 20515,
  FERR_CLOSE_AFTER_OPERATOR = 20516,
  FERR_SEPARATOR = 20517,
  FERR_NO_LEFT_OPERAND = 20518,
  FERR_FUNC_AFTER_OPERAND = 20519,
  FERR_PARENS = 20520,
  FERR_MISSING_OPERAND = 20521,
  FERR_TWO_DECIMALS = 20523,
  FERR_BAD_NUMBER = 20524,
  FERR_NAME_TOO_LONG = 20526,
  FERR_ROW_RANGE = 20528,
  FERR_NO_ROW = 20529,
  FERR_AFTER_REF = 20530,
  FERR_TOO_MANY_TOKENS = 20532,
  FERR_PREDICT_ARGS = 20533,
  FERR_ISNA_ARG = 20569,
  FERR_NUMBER_TOO_BIG = 20609,
  FERR_GOAL_FIRST = 20639,
  FERR_GOAL_THIRD = 20640,
  FERR_GOAL_CELL = 20641,
  FERR_ROW_EMPTY = 27688,
  FERR_ISBLANK_ARG = 27698,
  FERR_EXPONENT = 27704,
  FERR_FIT_ARG = 27720,
  FERR_CONSTANT = 27724,
  FWARN_UNDEFINED_NAME = 20481,
};

// The state of one compilation. It holds no object with a destructor: syntax errors
// and floating-point traps leave the passes by a long jump to jmp.
struct ParseState {
  int32_t errMsg;
  jmp_buf jmp;
  unsigned char* list[PARSE_MAX_TOKENS + 1];    // tokens, later the postfix list
  unsigned char* aside[PARSE_MAX_TOKENS + 2];   // taken out of evaluation, kept for printing
  unsigned char* made[PARSE_MAX_TOKENS + 1];    // every token cut, for the release on error
  char* cur;
  char* start;
  int16_t opExpected;
  int16_t nMade;
  int16_t nList;
  int16_t nAside;
  int16_t baseCol;
  int32_t baseRow;
  int16_t baseSheet;
  int16_t nextIndex;
  int32_t arenaUsed;
  int16_t errPos;
  int16_t pos[PARSE_MAX_TOKENS + 3];            // start position of each token, by index
  int16_t nullPos[PARSE_MAX_TOKENS + 1];        // positions of empty arguments
  int16_t nNull;
  int16_t macro;
  // An array constant being read: its rows and the elements of the row being read.
  KelData* rows;
  int32_t nRows, roomRows;
  KelData* elems;
  int32_t nElems, roomElems;
  ParseState* outer;
  alignas(8) unsigned char arena[PARSE_ARENA];
};

uint32_t GetExp(SSX* ctx, char* text, int col, int row, int sheet, int* msg, int* pos);
// Runs the lexer over the text the parse state points at; the number of tokens.
int GetToks(SSX* ctx);
int PstrcmpNC(const char* text, const char* word);
int char_inlist(SSX* ctx, const char* set, int c);
int xchar_inlist(SSX* ctx, const char* set, int c);

// The formula's text at a cell: tokens in index order, references relative to the
// base cell. out receives at most size - 1 characters; printing stops once more than
// 1,095 characters are written. Returns the length written.
constexpr int FORM_TEXT_MAX = 1096;
struct FormTextOptions {
  bool lettersOnly = false;   // sheet prefixes by their letters, never their names
  bool dumpPunct = false;     // the file's punctuation and English function names
  bool entryNumbers = false;  // numbers as they were typed rather than in general style
};
// The no-argument-list mark of a function token (word 3): the function was stored without
// its parentheses and is written with "()". The six words that may be typed without
// parentheses carry 1 instead and print back as typed.
constexpr int FUNC_NO_ARGLIST = 2;
int xGetDspForm(SSX* ctx, uint32_t formId, char* out, int size, int col, int row, int sheet,
                FormTextOptions opt);
// Display form, edit form (the text that enters again as the same formula) and file
// form (sheet letters, English names); out holds 1,097 bytes.
int GetDspForm(SSX* ctx, uint32_t formId, char* out, int col, int row, int sheet);
int eGetDspForm(SSX* ctx, uint32_t formId, char* out, int col, int row, int sheet);
int dGetDspForm(SSX* ctx, uint32_t formId, char* out, int col, int row, int sheet);
