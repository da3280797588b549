// The WordPerfect graphics reader (version 1 records): lines, polylines,
// rectangles, polygons, ellipses, text and bitmaps of the file become one GROUP
// thing on the current page, with the file's palette as a colour map.
#pragma once

struct GE;
struct CvtState;

// The next byte of an embedded picture, or -1 at its end.
using WpgByteSource = int (*)(GE* ge, CvtState* st);

// Status of a refused file (bad header, encryption, a short or lying record): its
// message is on standard error.
constexpr int kWpgRefused = 255;

// 0 with the drawing made; 1 when there is no input path or it cannot be opened;
// kWpgRefused. With a byte source, records are read from it and no header is read;
// otherwise the state's input path is opened and its header tested.
int wpgRead(GE* ge, CvtState* st, WpgByteSource source);
