// The equation model: the EQUATION bead's token array, the tree of piles, lines
// and template entries built from it, the equation styles, the legal cursor offsets
// inside an equation and the queries that find which line holds a token.
#pragma once

#include <vector>

#include "fmtypes.h"

// Template types of a tmpl token.
enum : int {
  EQN_SYMBOL = 1, EQN_FENCE = 2, EQN_FRACTION = 4, EQN_ROOT = 5, EQN_SCRIPT = 6, EQN_LARGEOP = 7,
  EQN_ARROW = 8, EQN_MATRIX = 9, EQN_BREAK = 11,
};
// Symbol subtypes that the tree and the layout tell apart.
enum : int {
  EQN_SYM_ORDINARY = 0, EQN_SYM_EQUALS = 1, EQN_SYM_RELATION = 2, EQN_SYM_SPACE = 4, EQN_SYM_BINARY = 5,
  EQN_SYM_GREEK = 10, EQN_SYM_WORD = 13,
};
// Pile and column alignments; row alignments.
enum : int { EQN_ALIGN_LEFT, EQN_ALIGN_CENTER, EQN_ALIGN_RIGHT, EQN_ALIGN_EQUALS, EQN_ALIGN_MARKER, EQN_ALIGN_DECIMAL };
enum : int { EQN_ROW_TOP, EQN_ROW_CENTER, EQN_ROW_BOTTOM, EQN_ROW_BASELINE };
// Matrix flags (the third byte of a matrix token's aligns).
constexpr int EQN_EQUAL_ROWS = 1, EQN_EQUAL_COLS = 2;

struct EqnLine;

// One entry of a line: a template with its slots, a symbol, or a marker made from a
// begin, end or line-break token (type 0; subtype 1 when what it closes is empty).
struct EqnTemplate {
  int32_t type, subtype;
  EqnToken* firstTok;
  int32_t xnudge, ynudge;
  const char* style;
  WpTextAttrs attrs;
  uint32_t attrFlags;
  int32_t x, y, width, height, axis, baseline;
  int32_t numGobs;
  FmGob* gobs;
  EqnLine* slotA;
  EqnLine* slotB;
  EqnLine* slotC;
  char text[16];  // a symbol's characters, or a space's four width bytes
  // A matrix: its size, alignments and flags, and rows × cols cell piles.
  int32_t rows, cols;
  uint8_t rowAlign, colAlign, equalRows, equalCols;
  EqnLine*** cells;
};

// A line of a pile; the lines of a pile are chained by next and prev.
struct EqnLine {
  int32_t pileAlign;
  EqnLine* next;
  EqnLine* prev;
  int32_t x, y, width, height, axis, baseline;
  uint32_t layoutStamp;
  int32_t numGobs;
  FmGob* gobs;
  int32_t numTemplates;
  EqnTemplate* templates;
};

// The bead at an index when it is an EQUATION bead, else none.
EdEquationBead* EqnBeadAt(WPX* wp, int bead);
// Tokens of the bracketed sub-equation at tok (0 when tok is no begin token); end
// bounds the walk.
int eqnNumToks(WPX* wp, const EqnToken* tok, const EqnToken* end);
int eqnNumSubEquations(WPX* wp, const EqnToken* tok);
// The class of an ordinary symbol from its text.
int eqnSymbolSubtype(WPX* wp, const char* text);
// Length of the function name starting at tok, 0 when none.
int eqnIsFunctionName(WPX* wp, const EqnToken* tok, const EqnToken* end);
// Whether the array follows the grammar (one bracketed sub-equation of n tokens,
// each template with its slots, nesting within bounds).
bool eqnTokensWellFormed(const EqnToken* toks, int n);
// The tokens of an equation whose templates have fewer sub-equations than they
// take, given empty ones for the missing (and a sub-equation no template takes laid
// among the items around it), so that every part it has is laid out; *mended counts
// the parts and groups set right, and *lacking (when given) holds the templates of
// toks that were given parts, in their order.
std::vector<EqnToken> EqnFillMissingParts(const EqnToken* toks, int n, int* mended,
                                          std::vector<const EqnToken*>* lacking = nullptr);

// Builds the pile of the bracketed sub-equation at first (count -1: counted).
EqnLine* EqnConstructFromToks(WPX* wp, EqnToken* first, int count);
void EqnDestroyEquation(WPX* wp, EqnLine* pile);
// The bead's tree, built when missing or stale; none for an ill-formed array.
EqnLine* EqnBeadTree(WPX* wp, int bead);
// Frees a bead's tree and its gobs (the bead is being freed or changed).
void eqnDestroyBeadTree(WPX* wp, EdEquationBead* bead);
void EqnDestroyBead(WPX* wp, int bead);
EdEquationBead* EqnAddEmptyEquation(WPX* wp, EdEquationBead* bead);

// Styles. The table searched is the document's first EQUATION bead's.
const char* EqnDefineStyle(WPX* wp, EdEquationBead* bead, const char* name, const WpTextAttrs* attrs,
                           uint32_t flags);
const char* EqnStyleName(WPX* wp, const char* name);
const EqnStyle* EqnGetStyleEntry(WPX* wp, const char* name, int* index);
// Whether a token's style is "Math" (none counts as "Math").
bool eqnIsMathStyle(WPX* wp, const char* style);

// Locating tokens in a tree.
EqnLine* eqnEquationOfTok(WPX* wp, EqnLine* pile, const EqnToken* tok);
EqnLine* eqnEquationOfTemplate(WPX* wp, EqnLine* line, EqnTemplate* entry, const EqnToken* tok);
EqnLine* eqnSubEquationOfTemplate(WPX* wp, EqnLine* line, EqnTemplate* entry, const EqnToken* tok);
int eqnTokInsidePile(WPX* wp, EqnLine* pile, const EqnToken* tok);
// The entry of the line that holds tok: the one it starts, or the one before the
// first entry starting after it.
int eqnEntryOfTok(const EqnLine* line, const EqnToken* tok);
EqnLine* EqnEquationOfGob(WPX* wp, const FmGob* gob, int* x, int* y);

// Legal cursor offsets inside the bead.
int EqnLegalizeOffset(WPX* wp, int bead, int offset);
int EqnPrevLegalOffset(WPX* wp, int bead, int offset);
int EqnNextLegalOffset(WPX* wp, int bead, int offset);
int EqnPrevTmplOffset(WPX* wp, int bead, int offset);
void EqnGetRangeOfEquation(WPX* wp, WpRange* range);

// A token's offset in its bead.
inline int eqnTokOffset(EdEquationBead* bead, const EqnToken* tok) { return int(tok - EdEqnTokens(bead)); }

// Frees a gob array with its texts.
void eqnFreeGobs(WPX* wp, FmGob** gobs, int32_t* count);
