// Coordinates, point lists and paths of objects in graphics text documents, the
// repair of repeated points, and the comment lines that become an object's tags.
#pragma once

#include "cvtstate.h"

// Modes of mlInCoord: SAME keeps a coordinate, numbers only, SAME ends the list.
enum : int { kCoordSame = 0, kCoordNumbers = 1, kCoordList = 2 };
// A coordinate that SAME leaves unchanged.
constexpr int32_t kCoordUnchanged = 0x7FFFFFFF;

// Refuses a number of the document that its words cannot hold: "Error: line n "
// and the text on standard error, then the reader unwinds with the bad-structure
// code.
[[noreturn]] void mlInOutOfRange(const CvtState* st, const char* what);
int mlInCoord(GE* ge, CvtState* st, int32_t* x, int32_t* y, int mode);
void mlInPnts(GE* ge, CvtState* st, path* p, int keepDuplicates);
void mlInCtls(GE* ge, CvtState* st, path* p);
void mlFillPolyType(GE* ge, CvtState* st, path* p, int keepDuplicates);
void mlInPath(GE* ge, CvtState* st, path** paths, int32_t* count, int keepDuplicates);
void cvtRepairPath(GE* ge, CvtState* st, thing* t);
void mlCopyTags(GE* ge, CvtState* st);
