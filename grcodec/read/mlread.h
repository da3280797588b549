// The reader of the graphics text document: the entry, the "*" lines (header,
// trailer, annotations, links, hooks, embedded documents), the old VERSION line, the
// defaults of sections a document leaves out and the finishing steps.
#pragma once

#include "cvtstate.h"

// The code when the input ended before the trailer line, an object could not be
// made or the trailer names another kind of document.
constexpr int kGrReadError = 23576;

// Reads a whole document from the state's file, or from buffer when fileName is null.
// A non-zero stop flag ends reading after the first PICTURE. 0 on success.
int grRead(GE* ge, CvtState* st, const char* buffer, int stop);
int cvtInitInputStream(GE* ge, CvtState* st, const char* buffer);
void cvtReadEmbedded(GE* ge, CvtState* st, const char* headerLine);
void mlInVersion(GE* ge, CvtState* st);
void mlInFinishUp(GE* ge, CvtState* st);

void mlInCheckCMaps(GE* ge, CvtState* st);
void mlInCheckFaces(GE* ge, CvtState* st);
void mlInCheckCBacks(GE* ge, CvtState* st);
void mlInCheckFills(GE* ge, CvtState* st);
void mlInCheckStyles(GE* ge, CvtState* st);
void mlInCheckSession(GE* ge, CvtState* st);
void mlInCheckParts(GE* ge, CvtState* st);
void mlInCheckTags(GE* ge, CvtState* st);
