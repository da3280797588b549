// The edits of a path's vertices, sides and control points on a working copy (a
// closed path repeats its first point last; side k runs from point k to point k + 1
// with controls 2k and 2k + 1).
#pragma once

#include <cstdint>
#include <vector>

#include "cvtutl2.h"

struct GePathCopy {
  std::vector<Point> pts;
  std::vector<Point> ctl;  // empty, or 2 (points - 1)
  bool closed() const { return pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y; }
};

GePathCopy gePathCopy(const path& p);
// Each edit returns false when it leaves the path alone. A split side appends the
// second part to `tail`.
bool geMoveVertex(GePathCopy& p, int vertex, Point to);
bool geAddVertex(GePathCopy& p, int side, Point at);
bool geDelVertex(GePathCopy& p, int vertex);
bool geMoveSeg(GePathCopy& p, int side, int32_t dx, int32_t dy);
bool geDelSeg(GePathCopy& p, int side, GePathCopy* tail);
bool geMoveCtl(GePathCopy& p, int control, Point to);
// The control a drag from a vertex moves once the path has controls (made straight
// when it had none).
int geAddCtl(GePathCopy& p, int vertex);
bool geDelCtl(GePathCopy& p, int control);
// Inserts a point at index with, when the path has controls, two controls equal to it.
void insertNode(GePathCopy& p, int index, Point at);
