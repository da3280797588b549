// The graphics codec as documents are opened with it: the native text document read
// from an open file, or from text held in the file record.
#pragma once

#include <cstdio>

struct GE;
struct GeFileRec;

// Reads the whole native text document of the open file (from its start) into the
// document. 0 or the codec's error code.
int GEOpenFile(GE* ge, GeFileRec* rec, FILE* file, int passThrough);
// The codec on a file record. Direction 1 writes the document: to the record's path
// when its write-to-file bit is set, else into rec->text (rec->textLen bytes, a block
// of the document). Any other direction reads the native text in rec->text into the
// document. 0 or the codec's error code.
int GCthimble(GE* ge, GeFileRec* rec, int direction, int, int);
