// The suite bitmap's text form (document type word RASTER), in which the suite keeps
// its pictures: read after its header line into an image thing of the page, and an
// image thing written in it. The graphics converter reads and writes the form for its
// keyword "im"; the graphics editor keeps its pixel-image documents in it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "afileinfo.h"
#include "cvtstate.h"

struct GE;
struct ImageData;

// Reader results: 1 a command that is not the form's or comes before its image, -1
// the end of the file inside the form, kCvtNoPixels an image too large to hold.
constexpr int kImNotThis = 1, kImEof = -1;

struct ImHotspot {
  int32_t x = 0, y = 0;
};

// The form's commands up to "*END" from the file, whose header line (info) was read:
// the image thing made on the current page from the state (its depth out), a hotspot
// read into *hotspot. fits says whether an image of a size and depth may be made.
int imReadText(GE* ge, CvtState* st, FILE* f, const AFileInfo& info, int* depth, ImHotspot* hotspot,
               bool (*fits)(int64_t width, int64_t height, int depth));
// The image in the form to the state's output, which is open.
void imWriteTextBody(GE* ge, CvtState* st, const ImageData* im, const ImHotspot& hotspot);
// The image in the form to the state's output, opened here: the file the state names,
// or with buffer given a new memory block returned with its length. 1 when the
// output cannot be opened.
int imWriteText(GE* ge, CvtState* st, const ImageData* im, const ImHotspot& hotspot, uint8_t** buffer, int* length);
