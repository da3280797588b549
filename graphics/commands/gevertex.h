// Reshaping a path by the mouse: the edits of its vertices, sides and control points
// on a working copy (a closed path repeats its first point last; side k runs from
// point k to point k + 1 with controls 2k and 2k + 1), and the interactive modes that
// put a selection into reshape, rotation and text editing.
#pragma once

#include <cstdint>
#include <vector>

#include "cvtutl2.h"

struct GE;
struct thing;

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

// Interactive modes: rotate (nothing selected: 1 after noObjs), outline (1) or
// ellipse (0) reshape with the mark count as result, and editing the text of the
// first marked text box, placeholder or shape.
int setRot(GE* ge);
int subShape(GE* ge, int outline);
int polyShape(GE* ge);
int ellShape(GE* ge);
void textboxEdit(GE* ge, int create);
// Fits a shape's attached text box into the shape's text rectangle, placed by the
// text's vertical alignment and justification.
void modify_text_extent_from_parent(GE* ge, thing* shape, thing* box);
