// The evaluator's values: the reserved numbers that mark item kinds and error statuses
// on the value stack, their mapping to cell states and from the call frame's argument
// statuses, the value stack itself (a value and a style per slot) and the decoding of
// its items, and the text comparisons of the relational operators.
#pragma once

#include <cstdint>

#include "ssx.h"

// Numbers below this bound are reserved; any not listed counts as an error.
constexpr double sSPLBOUND = -1.000000001e306;
constexpr double sSPLFLAG = -2.000000001e306;
constexpr double sSPLKEL = -4.000000001e306;
constexpr double sSPLTEXT = -5.000000001e306;
constexpr double sSPLRANGE = -6.000000001e306;
constexpr double sSPLADDR = -7.000000001e306;
constexpr double sSPLERROR = -8.000000001e306;
constexpr double sSPLNA = -9.000000001e306;
constexpr double sSPLCIRC = -1.0000000001e307;
constexpr double sSPLPEND = -1.1000000001e307;
constexpr double sSPLEMPTY = -1.2000000001e307;
constexpr double sSPLOBSOLETE = -1.3000000001e307;
constexpr double sSPLARITH = -1.4000000001e307;
constexpr double sSPLBADARG = -1.6000000001e307;
constexpr double sSPLNUMERR = -1.8000000001e307;
constexpr double sSPLCIRCREF = -1.9000000001e307;
constexpr double sSPLNOTHING = -2.0000000001e307;
constexpr double sSPLDIVZERO = -2.1000000001e307;
constexpr double sSPLTYPEERR = -2.2000000001e307;
constexpr double sSPLREFERR = -2.3000000001e307;
constexpr double sSPLNAMEERR = -2.4000000001e307;
constexpr double sSPLARGSERR = -2.5000000001e307;
constexpr double sSPLFAILERR = -2.6000000001e307;
constexpr double sSPLDBERR1 = -2.7000000001e307;
constexpr double sSPLDBERR2 = -2.8000000001e307;
constexpr double sSPLDBERR3 = -2.9000000001e307;

// Cell states of computed formula cells.
enum : uint16_t {
  SS_STATE_ERROR = 104,
  SS_STATE_NA = 105,
  SS_STATE_PENDING = 106,
  SS_STATE_CIRCULAR = 107,
  SS_STATE_DIVZERO = 108,
  SS_STATE_NAME = 109,
  SS_STATE_NUM = 110,
  SS_STATE_TYPE = 111,
  SS_STATE_REF = 112,
  SS_STATE_ARGS = 113,
  SS_STATE_FAIL = 114,
  SS_STATE_DB1 = 115,
};

// Records the explanation kind and the coordinate concerned, once, when the cell is
// the one the cell help explains.
void HelpInfo(SSX* ctx, uint32_t cellId, int kind, int col, int row, int sheet);

int getCellStateFromErrorVal(SSX* ctx, double value);
double getErrorValFromArgError(SSX* ctx, int status);

// One decoded stack item.
enum : int32_t {
  CI_NUMBER = 1, CI_RANGE = 2, CI_ADDRESS = 3, CI_STRING = 4, CI_BLANK = 5, CI_ERROR = 6,
  CI_KEL = 7, CI_NA = 8, CI_CIRC = 9,
};
struct CalcItem {
  int32_t kind;
  double value;
  uint32_t str;
  Rng rng;
  Coord addr;
  uintptr_t kel;   // a KEL value handle
};

// The value stack of the document: slots addressed by SSDoc::valueTop (-1 when empty).
// A checked push turns a magnitude above 2.9000000001e307, or not a number, into
// invalid arithmetic and records it for the cell being computed.
void CalcDoPush(SSX* ctx, double value, int check, uintptr_t style);
void doCalcPop(SSX* ctx, double* value, uintptr_t* style);
void CalcPop(SSX* ctx, double* value, uintptr_t* style);
void ssCalcSetItem(SSX* ctx, CalcItem* item, int* state, uintptr_t* style);
int PopPair(SSX* ctx, CalcItem* left, CalcItem* right, int* state, uintptr_t* lstyle, uintptr_t* rstyle);
void PushStatus(SSX* ctx, double value);
void ssCalcPushItem(SSX* ctx, const CalcItem* item);
// A range operand: bracketed rows and columns.
void ssCalcPushRange(SSX* ctx, const Rng* range);
// The stack's slot count, 0 when empty.
int ssCalcDepthOfStack(SSX* ctx);

int ss_str_logical(SSX* ctx, const char* left, const char* right, int op);
int str_logical(SSX* ctx, uint32_t left, uint32_t right, int op);
int rngIsVector(SSX* ctx, const Rng* range);
