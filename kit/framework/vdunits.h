// Units, colours and the graphic pre-scan of the kit. Stream values are in the
// units the stream head declares; output modules convert them into their own.
// The colour service splits stream colour values and converts RGB and CMYK; the
// pre-scan reads a graphic frame ahead to learn its extent before it is written.
#pragma once

#include "vif.h"

// Units per inch of each unit class (DEFUNITS..COLSUNIT and one more); all 1 until set.
inline constexpr int kVdUnitClasses = 11;
extern long srcUnits[kVdUnitClasses];
extern long dstUnits[kVdUnitClasses];

// class 0 sets all source entries; 1..4 and 6..9 their own; 5 and above 9 are
// ignored, as are unit codes above 13.
void VdSetSrcUnit(int unitClass, int unitCode);
// Target units per inch: font, line, page, tabs (also indents), graphic.
void VdSetDstUnits(long font, long line, long page, long tabs, long graphic);
// value * to / from, product first; 0 when either unit is 0.
long VdConvertValue(long value, long from, long to);

void IdentifyRgbColor(unsigned long value, int* red, int* green, int* blue);
void Rgb2Cmyk(int red, int green, int blue, int* cyan, int* magenta, int* yellow, int* black,
              int scale);
void Cmyk2Rgb(int* red, int* green, int* blue, int cyan, int magenta, int yellow, int black,
              int maximum);
int Rgb2Pattern(int red, int green, int blue);
int Pattern2XPattern(int pattern);

// Called right after the FRAMETYP record that opens a frame: reads ahead to the
// FRAMETYP 0 that closes it, measures its contents in target graphic units and
// moves the input back. width and height are in and out (non-zero: the size the
// frame asks for). count and count2 receive the objects counted.
void VdScanGraphic(long* width, long* height, long* xOffset, long* yOffset, int* count,
                   int* count2, int rewindOnly, int relative);
