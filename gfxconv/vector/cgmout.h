// The CGM writer's object output: each thing of the page as CGM primitives with
// its attributes, in the writer's frame (a document point (x, y) becomes the VDC
// point (x - ox, H - (y - oy))).
#pragma once

#include <cstdio>

#include "cvtutl2.h"

struct GE;
struct CvtState;
struct CgmGen;

// The text attributes last sent; the height and expansion give the wrapping width
// of shaped text lines.
struct CgmTextAtts {
  int height = 0;
  float expansion = 1.0f;
  float spacing = 0.0f;
  int font = 0, precision = 0, colour = 1, path = 0;
};

struct CgmWriter {
  GE* ge = nullptr;
  CvtState* st = nullptr;
  CgmGen* gen = nullptr;
  FILE* file = nullptr;
  int ox = 0, oy = 0, W = 0, H = 0;
  CgmTextAtts txt;
  int clip[4] = {};  // the clip rectangle in force: two corners in VDC
  int nearestUses = 0;  // colours past the table written as the nearest in it
};


// A colour table of the document's colour map: CMYK entries as RGB.
void cgmWriteColorTable(CgmWriter* w, int map);
// One thing by its kind; a text box the line breaker splits is replaced in its slot.
void cgmOutThing(CgmWriter* w, thing*& slot);
