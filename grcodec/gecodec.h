// The graphics codec on the suite's file records: its one entry as the host calls it,
// and the opening and saving halves that entry dispatches to.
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
// Reads the native text held in rec->text (rec->textLen bytes) into the document.
// 0 or the codec's error code.
int GEOpenRecord(GE* ge, GeFileRec* rec);
// Writes the document (a pixel-image document, format code 4, whose page holds its
// picture, as a suite bitmap): to the record's path when its write-to-file bit is
// set, else into rec->text (rec->textLen bytes, a block of the document), which the
// caller then owns. 0 or the codec's error code.
int GESaveRecord(GE* ge, GeFileRec* rec);
// The codec on a file record. Direction 1 saves the document (GESaveRecord), any
// other opens the text the record holds (GEOpenRecord).
int GCthimble(GE* ge, GeFileRec* rec, int direction, int, int);
