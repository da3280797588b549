// The lexical layer of the graphics text document reader: the current token of the
// conversion state (its kind, index and value list), the look-up of words among the
// object kind names, the keywords and the value words, the section skipper and the
// line-numbered diagnostic that every reading routine uses.
#pragma once

#include <cstdint>

#include "cvtstate.h"
#include "kgvocab.h"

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
  int64_t whole;  // an integer as written, before i keeps its low 32 bits
  double d;
  int32_t len;     // of a string, in 16-bit code units
  uint16_t* text;  // of a string, terminated; owned by the list unless taken
};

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
// The current number as written, in 64 bits (a real truncated toward zero).
int64_t cvtTokToWhole(CvtState* st);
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
