// HP-GL plotter files: the reader, which turns a plot into lines, polylines,
// rectangles, ellipses and text of the drawing, and the writer, which writes the
// drawing's things as pen moves, polygons, circles and labels.
#pragma once

#include "cvtstate.h"

struct GE;

// The reader's codes: 0 read, 6 the input cannot be opened, 9 out of memory, 78
// after 30 failing instructions in a row.
constexpr int kHpCannotOpen = 6, kHpNoMemory = 9, kHpTooManyErrors = 78;

int hpRead(GE* ge, CvtState* st);
// The pen colours of ~/.hpprefs into the colour-map indexes of pens 1 to 8: 0, or
// 25602 without a home directory, 25606 when the file cannot be opened.
int hpGetPrefs(GE* ge, CvtState* st, int remap[8]);
// The writer: 0, or 1 when the output cannot be opened.
int hpglWrite(GE* ge, CvtState* st);

// The character size of a font at a text size (1/10000 point): width and height
// in centimetres. With query set nothing is written, else "SI%3f,%3f;".
struct HpFont {
  const char* name;
  int size;
  int bold, italic;
};
void HPGLOutTextSize(const HpFont* font, CvtState* st, GE* ge, int query, double* height);
