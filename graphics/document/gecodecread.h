// The graphics codec as documents are opened with it: the native text document read
// from an open file, or from text held in the file record.
#pragma once

#include <cstdio>

struct GE;
struct GeFileRec;

// Reads the whole native text document of the open file (from its start) into the
// document. 0 or the codec's error code.
int GEOpenFile(GE* ge, GeFileRec* rec, FILE* file, int passThrough);
// Reads the native text in rec->text (rec->textLen bytes) into the document.
int GCthimble(GE* ge, GeFileRec* rec, int, int, int);
