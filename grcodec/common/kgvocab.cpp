// The object kind names and value words of the graphics text document.
#include "kgvocab.h"

#include <cstring>

// Holds the word lists of the graphics text document as plain arrays in which a word's position is
// its value, and converts between the two. kgWordIndex goes from word to position and kgWord from
// position to word, both through a KgWordTable that pairs an array with its length. The arrays are
// constant, so the lookups share no changing state and need no set-up call.
const char* const pnm[kKgKindNames] = {
    "EMPTY", "TEXTBOX", "IMAGE", "TEXT", "POLYLINE", "STROKE", "GROUP",
    "LINE", "RECTANGLE", "ELLIPSE", "REGULAR_POLY", "INSET", "TEMPLATE", "REGION",
};
const char* const pnm2[kKgKindNames] = {
    ".VOID", ".TXT", ".IMG", ".STR", ".POL", ".STK", ".GRP",
    ".LINE", ".RECT", ".ELL", ".RPOL", ".INS", ".TMP", ".RGN",
};

const char* const tst[2] = {"OFF", "ON"};
const char* const sts[2] = {"FALSE", "TRUE"};
const char* const jst[4] = {"LEFT", "CENTER", "RIGHT", "JUSTIFIED"};
const char* const vjst[4] = {"TOP", "BASELINE", "BOTTOM", "JUSTIFIED"};
const char* const und[4] = {"OFF", "ON", "DOUBLE", "THRU"};
const char* const cmp[3] = {"RAW", "RUN", "LZW"};
const char* const enc[2] = {"HEX", "BIT6"};
const char* const lst[4] = {"SOLID", "DASHED", "DOTTED", "DASH_DOT"};
// Positions 5 and 6 hold the same word, so kgWordIndex answers 5 for it and never 6.
const char* const lth[8] = {"VERY_THIN", "THIN", "MEDIUM", "THICK", "VERY_THICK", "(UNDEFINED)", "(UNDEFINED)", "NONE"};
const char* const aro[4] = {"LAST_END", "FIRST_END", "RESERVED", "BOTH_ENDS"};
const char* const art[4] = {"ARROW1", "ARROW2", "ARROW3", "ARROW4"};
const char* const mkr[5] = {"SQUARE", "PLUS", "STAR", "CIRCLE", "CROSS"};
const char* const ity[2] = {"LINEART", "HALFTONE"};
const char* const siz[8] = {"PT10", "PT12", "PT14", "PT18", "PT6", "PT8", "PT24", "PT36"};
const char* const siz1[4] = {"SMALL", "MEDIUM", "LARGE", "EXTRA_LARGE"};
const char* const fnt1[13] = {"SERIF1", "SANS1", "MONO1", "SYMBOL1", "SERIF2", "SANS2", "SYMBOL2",
                              "", "FACE8", "FACE9", "FACE10", "FACE11", "FACE12"};
const char* const fnt2[4] = {"REGULAR", "PLAIN", "MONOSPACE", "OTHER"};
const char* const chrtypes[6] = {"PERCENT", "CAT-VAL", "VAL-VAL", "HIST", "SPIDER", "STRATA"};
const char* const glab_types[4] = {"NONE", "VALUE", "PERCENT", "STRING"};

// The order matters where two tables share a word: MEDIUM is 2 in lth and 1 in siz1, so a search
// that stops at the first hit gets 2. Each count must match its array's length, as it bounds both
// lookups.
const KgWordTable kgValueTables[13] = {
    {lst, 4}, {aro, 4}, {art, 4}, {lth, 8}, {fnt1, 13}, {fnt2, 4}, {siz, 8},
    {siz1, 4}, {jst, 4}, {vjst, 4}, {und, 4}, {cmp, 3}, {enc, 2},
};

int kgWordIndex(const KgWordTable& table, const char* word) {
  for (int i = 0; i < table.count; i++)
    if (std::strcmp(table.words[i], word) == 0) return i;
  return -1;
}

const char* kgWord(const KgWordTable& table, int32_t value) {
  return value >= 0 && value < table.count ? table.words[value] : nullptr;
}
