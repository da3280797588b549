// The lexical layer of the graphics text document reader: the current token of the
// conversion state (its kind, index and value list), the look-up of words among the
// object kind names, the keywords and the value words, the section skipper and the
// line-numbered diagnostic that every reading routine uses.
#pragma once

#include <cstdint>

#include "cvtstate.h"

// Kinds of token.
enum : int32_t {
  TK_NONE = 0,
  TK_KEYWORD = 1,
  TK_STRING = 2,
  TK_NUMBER = 3,
  TK_OBJECT = 4,
  TK_SWITCH = 5,
  TK_END = 6,
  TK_GROUP = 7,
  TK_VALUE = 8,
};

// Types of an entry of the value list.
enum : int32_t { TV_INT = 0, TV_REAL = 1, TV_STRING = 2 };

struct CvtTokVal {
  int32_t type;
  int32_t i;
  double d;
  int32_t len;     // of a string, in 16-bit code units
  uint16_t* text;  // of a string, terminated; owned by the list unless taken
};

// The object kind names, long and short (kinds 0 to 12 and the unrecognised region).
constexpr int kPnmCount = 14;
extern const char* const pnm[kPnmCount];
extern const char* const pnm2[kPnmCount];

// The value-word tables, in the order in which words are looked up.
struct CvtWordTable {
  const char* const* words;
  int count;
};
extern const char* const lst[4];
extern const char* const aro[4];
extern const char* const art[4];
extern const char* const lth[8];
extern const char* const fnt1[13];
extern const char* const fnt2[4];
extern const char* const siz[8];
extern const char* const siz1[4];
extern const char* const jst[4];
extern const char* const vjst[4];
extern const char* const und[4];
extern const char* const cmp[3];
extern const char* const enc[2];
extern const char* const tst[2];
extern const char* const sts[2];

int mlInTok(GE* ge, CvtState* st, int skip);
void cvtParseTok(GE* ge, CvtState* st);
void cvtReadToken(GE* ge, CvtState* st);
void cvtClearTokVals(GE* ge, CvtState* st);
void cvtTokToBuf(GE* ge, CvtState* st, int start);
void cvtReadTok(GE* ge, CvtState* st);
void cvtReadObj(GE* ge, CvtState* st);
void cvtReadNum(GE* ge, CvtState* st);
void cvtReadStr(GE* ge, CvtState* st);
void cvtReadGrp(GE* ge, CvtState* st);
void cvtReadNaN(GE* ge, CvtState* st);
void cvtObjTokSearch(GE* ge, CvtState* st);
int cvtTokTokSearch(GE* ge, CvtState* st);
void cvtAuxTokSearch(GE* ge, CvtState* st);
int32_t cvtTokToInt(CvtState* st);
double cvtTokToFlt(CvtState* st);
char* cvtGetStrFromTokVal(GE* ge, CvtState* st, int i);
char* cvtTokToStr(GE* ge, CvtState* st);
void cvtReadComment(GE* ge, CvtState* st);
void mlInTossSegment(GE* ge, CvtState* st);
int cvtSegmentTerminator(GE* ge, CvtState* st);
void mlInError(CvtState* st, int number);
int mlInName(GE* ge, CvtState* st);
// The index of a keyword in tok, or -1.
int cvtKeyword(const char* word);

// Supplied by the document reader: the line after a "*" (header, trailer, annotation,
// link, hook, embedded document). Leaves the token kind 0, or 6 after the trailer.
void cvtReadStandard(GE* ge, CvtState* st);
