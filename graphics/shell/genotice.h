// Notices of other tasks about files this document uses: a file was modified (4),
// closed (6) or opened (18). Links, embedded objects and clip art that use the file
// are marked, and the objects that show them on the pages follow.
#pragma once

#include <cstdint>
#include <string>

struct GE;
struct thing;

// The body of a notice message (types 1 and 101): the operation and the path.
struct GeFileNotice {
  int32_t operation;
  char path[1026];
};

// An embedded or linked object's data: bit 9 the file is open elsewhere, bit 10 the
// object shows a picture of the file.
constexpr int32_t kInsetOpen = 0x200, kInsetPicture = 0x400;

// A path relative to the document's directory made absolute (the name given with -N
// when there is one, else the document path).
std::string gExpandPath(GE* ge, const char* path);
void doSCAC(GE* ge, const GeFileNotice* notice);
// The walks of the notices over an object with the pending pairs (list kind 1 link,
// 2 embedded object, 7 clip art; and the index); each returns the pairs it used.
int tOpenInset(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw);
int tModInset(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw);
int tCloseInset(GE* ge, thing* t, int count, int* kinds, int* indexes, int redraw);
