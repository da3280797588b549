// Extrusion: a shape's outline cut into pieces that never fold against the
// extrusion direction, a side face for each piece, and the shape moved by the
// vector, all in one group; and the blend of two outlines in steps.
#pragma once

#include <cstdint>
#include <vector>

#include "cvtutl2.h"

struct GE;
struct thing;

// One piece of an outline: straight (both controls (0, 0)) or a cubic.
struct GeSegment {
  int32_t curved;
  Point start, c1, c2, end;
};

// Fits control `which` (1 or 2) of the cubic start, c1, c2, end to n samples.
void getNewControlPoint(GE* ge, Point* cubic, const Point* samples, int n, int which);
std::vector<GeSegment> segmentPath(GE* ge, const path* paths, int count, int32_t dx, int32_t dy);
// The group of faces and the moved thing, or null for a kind that cannot be extruded.
thing* extrudeThing(GE* ge, thing* t, int32_t dx, int32_t dy);
void extrudeSelected(GE* ge, int32_t dx, int32_t dy, int, int);

// The perspective variant: two copies of a thing's paths in space (at depths -250 and
// 250), turned by a and b tenths of a degree about the y and x axes, projected with c
// percent of perspective and joined by faces; the thing itself stays as it is.
int segmentPath2(GE* ge, const std::vector<path>& nearPaths, const std::vector<path>& farPaths,
                 std::vector<GeSegment>* nearOut, std::vector<GeSegment>* farOut);
thing* add_3D_to_thing(GE* ge, thing* t, int a, int b, int c, int);
void add_3d_to_selected(GE* ge, int a, int b, int c, int);

// The blend of two things in n steps (a group of first, the steps and second, from
// the thing with more points); nothing for a text box, an image or a group.
thing* lerp(GE* ge, int n, thing* first, thing* second);
// B's n points spread over `slots` slots as the blend takes them.
std::vector<Point> geSpreadPoints(const std::vector<Point>& b, int slots);

// The rotation and shear of the rotate and shear drags.
void checkRot(GE* ge, double tolerance);
void calcTransform(GE* ge, Point point, int a, int b, int32_t top, int32_t left, int32_t height, int32_t width,
                   int handles);
int getStrokeDistance(GE* ge);
void shearMarked(GE* ge, int mode);
