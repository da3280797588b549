// The WordPerfect graphics reader (version 1 records): lines, polylines,
// rectangles, polygons, ellipses, text and bitmaps of the file become one GROUP
// thing on the current page, with the file's palette as a colour map.
#pragma once

struct GE;
struct CvtState;

// The next byte of an embedded picture, or -1 at its end.
using WpgByteSource = int (*)(GE* ge, CvtState* st);

// Statuses of a refused file, as the converter's other readers give them; the
// message is on standard error.
constexpr int kWpgShort = 25608;         // a record longer than the file or cut inside its fields
constexpr int kWpgNoMemory = 25609;      // a picture beyond memory
constexpr int kWpgBadStructure = 25610;  // not a graphics file of this kind, encrypted, an unknown sub-record

// 0 with the drawing made; 1 when there is no input path or it cannot be opened;
// else the refusal's status. With a byte source, records are read from it and no header is read;
// otherwise the state's input path is opened and its header tested.
int wpgRead(GE* ge, CvtState* st, WpgByteSource source);
