// The byte streams of a conversion (a C file or a memory buffer, in each
// direction), the two 7-bit text encodings in which image rows and fill patterns
// travel inside graphics text documents (BIT6: six bits a character; HEX), 8-bit
// and 16-bit text, and the keyword index of the graphics text format.
//
// Readers never test which stream they have: they call the state's getcFn,
// ungetcFn and fgetsFn. Every input function that meets the end of input throws
// CvtEndOfInput (code 23576); the line functions return null instead.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cvtstate.h"

// Input.
int cgetc(GE* ge, CvtState* st);
void cungetc(GE* ge, CvtState* st, int byte);
char* cfgets(GE* ge, CvtState* st, char* buffer, int size);
int bgetc(GE* ge, CvtState* st);  // a signed character: -128 to 127
int bgetcNoSize(GE* ge, CvtState* st);
void bungetc(GE* ge, CvtState* st, int byte);
char* bfgets(GE* ge, CvtState* st, char* buffer, int size);
int mailInBit6(GE* ge, CvtState* st);  // a byte, or -1 at the row end marker
int mailInHex(GE* ge, CvtState* st);

// Output. A failed growth of the memory output is reported: cvtInitOutputStream
// gives 1, CvtBuffputs gives 1 and appends nothing, cprintf and cputc give -1.
int cvtInitOutputStream(GE* ge, CvtState* st, int toMemory);
FILE* cvtGetFP(GE* ge, const char* name, const char* mode);
void cvtCloseFile(GE* ge, CvtState* st);
// Ends a writer's output: standard output is flushed, a file closed. 0, or 1 with
// errno the reason of a write that failed (a full disk, the file-size limit).
int cvtEndOutput(FILE* f);
int cprintf(GE* ge, CvtState* st, const char* format, ...) __attribute__((format(printf, 3, 4)));
int cputc(GE* ge, CvtState* st, int byte);
int CvtBuffputs(GE* ge, CvtState* st, int n);
// Text as it stands (no formatting, the scratch buffer untouched): n, or -1.
int cvtPutText(GE* ge, CvtState* st, const char* text, size_t n);
// The text encoders: the number of data characters written.
int mailOutBit6(GE* ge, int byte, int column, CvtState* st);
int mailOutHex(GE* ge, int byte, int column, CvtState* st);
using CvtEncodeFn = int (*)(GE*, int, int, CvtState*);
using CvtDecodeFn = int (*)(GE*, CvtState*);

// 8-bit and 16-bit text.
int CvtMbToWStr(GE* ge, const char* text, uint16_t* out);
int MultiToWideStr(GE* ge, const char* text, uint16_t* out);
void CvtWStrToMb(GE* ge, const uint16_t* text, char* out);
void WideToMultiStr(GE* ge, const uint16_t* text, char* out);
uint16_t* tx_ch(uint16_t* out, const char* text);  // widens with the byte's sign
int tx_strlen(const uint16_t* text);
int tx_strcmp(const uint16_t* a, const uint16_t* b);
int tx_strncmp(const uint16_t* a, const uint16_t* b, int n);
int tx_strneq(GE* ge, const uint16_t* a, const uint16_t* b, int n);
uint16_t* tx_strcpy(uint16_t* out, const uint16_t* source);
uint16_t* tx_strncpy(uint16_t* out, const uint16_t* source, int n);
uint16_t* tx_strcat(uint16_t* out, const uint16_t* source);
uint16_t* tx_strncat(uint16_t* out, const uint16_t* source, int n);

// The keyword table of the graphics text format, ended by a null entry, and the
// index of the first keyword of each initial letter (-1 for none).
constexpr int kTokCount = 376;
extern char* tok[kTokCount + 1];
extern int TokPointers[26];
void InitTokens();
// Whether the stored keyword carried the mark of a keyword without a handler.
bool tokMarked(int index);
