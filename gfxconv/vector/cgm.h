// Computer Graphics Metafiles in the binary encoding: the reader, which turns the
// first picture of a metafile into one group of things on the current page, and
// the writer, which writes the current page as a one-picture metafile of the
// drawing profile.
#pragma once

#include <cstddef>
#include <cstdint>

struct GE;
struct CvtState;

constexpr int kCgmCannotOpen = 25606;  // the input file cannot be opened
constexpr int kCgmShort = 25608;       // the file ends before END PICTURE, or a text fails
constexpr int kCgmNotCgm = 25610;      // the first element is not BEGIN METAFILE

int cgmRead(GE* ge, CvtState* st);
// 0 written, 1 when the generator cannot be set up.
int cgmWrite(GE* ge, CvtState* st);

// One element of a metafile as the reader frames it.
struct CgmElement {
  int cls, id;
  size_t length;  // parameter bytes, all partitions together
  size_t offset;  // of the command word in the file
};
// The elements of a metafile up to END METAFILE or the end of the file; false when
// the file cannot be read or ends inside an element.
bool cgmListElements(const char* path, void (*each)(const CgmElement& e, const uint8_t* params, void* user),
                     void* user);
