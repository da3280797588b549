// The constructors with which filters, picture readers and the graphics text
// reader build converted documents: each makes one thing with the state's current
// attributes, places it in document coordinates (the coordinates given are taken
// from the document's "PAGEZEROS" origin), appends it to the current page's paint
// list and remembers it as the state's curPart. Also the font table and text runs
// of converted text, fill patterns as percentages, the transparent colour, marker
// outlines and the polygons of ellipses and arcs.
#pragma once

#include <cstdint>

#include "cvtstate.h"

struct GE;

// Things and the paint list.
thing* CvtPartGenesis2(GE* ge, CvtState* st, int kind, const ThingAttr* attr);
thing* CvtPrim(GE* ge, CvtState* st, int kind, int add);
thing* makePrim(GE* ge, int kind);
// Inserts at a position 0..count or appends for a negative one; 0 when refused.
int cvtAddToPaintList(GE* ge, thing* t, int position);
int tAddToPaintList(GE* ge, thing* t, int position);
void cvt_remove_from_plist(GE* ge, int index);
void CalcBounds(GE* ge, thing* t);
void primFix(GE* ge, thing* t, int kind);

// Shapes. Those returning int give 0, or 1 when no thing could be made; the three
// returning a thing only make it (null when none could be made).
int CvtLine(GE* ge, CvtState* st, int x1, int y1, int x2, int y2);
thing* CvtCreatePoly(GE* ge, CvtState* st, const Point* points, int n);
int CvtPoly(GE* ge, CvtState* st, const Point* points, int n);
int CvtSpline(GE* ge, CvtState* st, int n, const Point* points, int m, const Point* controls);
int CvtCircle(GE* ge, CvtState* st, Point centre, int radius);
thing* CvtCreateEllipse(GE* ge, CvtState* st, Point centre, int width, int height, int startAngle, int endAngle);
int CvtEllipse(GE* ge, CvtState* st, Point centre, int width, int height, int startAngle, int endAngle);
thing* CvtRectOrg(GE* ge, CvtState* st, int x1, int y1, int x2, int y2);
int CvtRect(GE* ge, CvtState* st, int x1, int y1, int x2, int y2);
int CvtRoundRect(GE* ge, CvtState* st, int x1, int y1, int x2, int y2, int rx, int ry);
thing* CvtMarker(GE* ge, const thing* t);
// Degrees counter-clockwise from 3 o'clock to tenths of a degree clockwise from 12.
void CvtAngles(int* start, int* end);

// Fonts, text, fills and colours.
int CvtAddFont(GE* ge, void* unused, const char* name);
int CvtGetIndexToKvFonts(GE* ge, CvtState* st, const char* name);
int GetKvFontSize(GE* ge, int points);
thing* CvtAddText(GE* ge, CvtState* st, thing* textBox, const char* font, int size, int bold, int italic, int n,
                  const char* text);
// Text boxes made by the document readers from 8-bit text (a negative count: up to
// the terminating zero); null for no text.
thing* CvtCreateTextObject(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count,
                           const char* text, int noPaintList, int fieldWidth);
thing* CvtTextWithPntSize(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count,
                          const char* text, int noPaintList, int fieldWidth);
thing* CvtAttrText(GE* ge, CvtState* state, Point position, const ThingAttr* attr, int count, const char* text,
                   int noPaintList, int fieldWidth);
// 1 when no thing was made.
int CvtText(GE* ge, CvtState* state, Point position, const char* font, int size, int bold, int italic,
            int vertAlign, int horAlign, int count, const char* text);
int CvtGetPercentFill(GE* ge, int pattern);
int CvtGetPatnFromPercent(void* unused, int percent);
// keyword: an index into tok of one of the colour keywords.
void SetToTransparent(GE* ge, CvtState* st, ThingAttr* attr, int keyword);

// Ellipse polygons. Angles in tenths of a degree from 12 o'clock, clockwise.
int KvEndArc(int angle, int* minusCosine, int* sine, int* step);
// Writes at most 63 points (61 for a full ellipse) into points.
constexpr int kEllipseMaxPoints = 63;
int ellipse(const int box[4], int startAngle, int extent, Point* points);
