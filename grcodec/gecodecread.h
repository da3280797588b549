// The graphics codec as documents are opened with it: the native text document read
// from an open file, or from text held in the file record.
#pragma once

#include <cstdint>
#include <cstdio>

#include "afileinfo.h"

struct GE;
struct GeFileRec;

// Reads the whole native text document of the open file (from its start) into the
// document. 0 or the codec's error code.
int GEOpenFile(GE* ge, GeFileRec* rec, FILE* file, int passThrough);
// A suite bitmap in its text form from the open file, whose header line (info) was
// read: the picture made the image thing of the page, the record's format code 4
// (a pixel-image document); fits says whether a picture of a size and depth may be
// made. 0 or the reader's code.
int GEOpenRaster(GE* ge, GeFileRec* rec, FILE* file, const AFileInfo& info,
                 bool (*fits)(int64_t width, int64_t height, int depth));
// The codec on a file record. Direction 1 writes the document (a pixel-image
// document, format code 4, whose page holds its picture, as a suite bitmap): to the
// record's path
// when its write-to-file bit is set, else into rec->text (rec->textLen bytes, a block
// of the document). Any other direction reads the native text in rec->text into the
// document. 0 or the codec's error code.
int GCthimble(GE* ge, GeFileRec* rec, int direction, int, int);
