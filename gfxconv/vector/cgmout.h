// The CGM writer's object output: each thing of the page as CGM primitives with
// its attributes, in the writer's frame (a document point (x, y) becomes the VDC
// point (x - ox, H - (y - oy))).
#pragma once

#include <cstdio>
#include <vector>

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
  int nearestUses = 0;  // uses of colours the table holds only as a nearest entry
  // For a document map of more colours than a table holds: the map's entries the
  // table holds, chosen over all of them, and each entry's place in the table.
  std::vector<int> table;
  std::vector<int> tableOf;
  int tableOff = 0;  // the most a colour's entry is off it, in levels of 255
};

// Chooses the table for a document map of more than 256 colours: the entries 0 and
// 1 (which the writer sends as they are), then each time the colour farthest from
// all chosen so far, so that every colour's nearest entry is near it.
void cgmChooseTable(CgmWriter* w);
// The table index of a colour of the document's map.
int cgmTableIndex(CgmWriter* w, int index);


// A colour table of the document's colour map: CMYK entries as RGB.
void cgmWriteColorTable(CgmWriter* w, int map);
// One thing by its kind; a text box the line breaker splits is replaced in its slot.
void cgmOutThing(CgmWriter* w, thing*& slot);
