// Hit testing of a laid-out text: the character index under a pointer position
// (upright and turned text), the position of an index, the cursor's index and place,
// and the pairing of indices between a tracked edit's snapshot and the changed text.
// Points are mils in the space of the text's anchor.
#include <climits>

#include "fontlayer.h"
#include "kvtext.h"

namespace {

// Measures the text for a query; a failure drops its layout state.
bool measuredForQuery(Kvtext* text) {
  if (text->stateFlags & kMeasured) return true;
  if (char* err = kvtMeasuredText(text)) {
    freeErrString(err);
    text->stateFlags &= ~(kMeasured | kDisplayable);
    return false;
  }
  return true;
}

bool upright(const Kvtext* text) {
  if (text->fieldXform.angle != 0 || text->fieldXform.shear != 0) return false;
  for (int i = 0; i < text->runCount; i++)
    if (text->runs[i].charXform.angle != 0 || text->runs[i].charXform.shear != 0) return false;
  return true;
}

int vectorAngle(Point v) {
  const int len = kvtHypot(0, 0, v.x, v.y);
  if (len < 1) return 0;
  return kvtGetAngle(double(v.y) / len, double(v.x) / len);
}

}  // namespace

int kvtAcuteVectors(Point a, Point b) {
  int d = vectorAngle(a) - vectorAngle(b);
  if (d < 0) d = -d;
  return d < 900000 || d > 2700000;
}

int kvtNRindexAtPoint(Kvtext* text, Point p) {
  if (text->length == 0) return 0;
  int penX = text->pos.x, lineY = text->pos.y;
  int lineFirst = 0, lineStartX = penX;
  int lowest = INT_MIN;
  int candidate = 0, candidatePen = penX;
  for (int i = 0; i < text->length; i++) {
    const PerChar& r = text->perChars[i];
    penX += r.spacing.x + r.penShift.x;
    if (r.penShift.y != 0) {
      if (p.y < lowest) break;  // the point lies on the line before
      lineY += r.penShift.y;
      lineFirst = i;
      lineStartX = penX;
      lowest = INT_MIN;
    }
    if (lineY + r.corners[5] > lowest) lowest = lineY + r.corners[5];
    if (penX + r.corners[0] < p.x) {
      candidate = i;
      candidatePen = penX;
    }
    penX += r.advanceVector.x;
  }
  if (p.x < lineStartX) return lineFirst == 0 ? 0 : lineFirst + 1;
  const PerChar& c = text->perChars[candidate];
  if (p.x < candidatePen + (c.corners[0] + c.corners[2]) / 2) return candidate;
  return candidate + 1;
}

int indexAtPoint(Kvtext* text, Point p) {
  if (!text || !measuredForQuery(text)) return 0;
  if (upright(text)) return kvtNRindexAtPoint(text, p);
  Point pen = text->pos;
  int best = -1, bestDist = INT_MAX;
  Point bestCentre{0, 0};
  for (int i = 0; i < text->length; i++) {
    const PerChar& r = text->perChars[i];
    pen.x += r.penShift.x + r.spacing.x;
    pen.y += r.penShift.y + r.spacing.y;
    if (!(r.lineFlags & kOverflow)) {
      const Point centre{pen.x + r.offset.x + (r.corners[0] + r.corners[2] + r.corners[4] + r.corners[6]) / 4,
                         pen.y + r.offset.y + (r.corners[1] + r.corners[3] + r.corners[5] + r.corners[7]) / 4};
      const int d = kvtHypot(centre.x, centre.y, p.x, p.y);
      if (d < bestDist) {
        bestDist = d;
        best = i;
        bestCentre = centre;
      }
    }
    pen.x += r.advanceVector.x;
    pen.y += r.advanceVector.y;
  }
  if (best < 0) return 0;
  const Point toPoint{p.x - bestCentre.x, p.y - bestCentre.y};
  return best + kvtAcuteVectors(toPoint, text->perChars[best].advanceVector);
}

void pointAtIndex(Kvtext* text, int index, Point* out) {
  if (!text || !out) return;
  if (!measuredForQuery(text)) {
    *out = {0, 0};
    return;
  }
  if (text->length == 0) {
    kvtGetPos(text, out);
    return;
  }
  Point rel;
  getRelativeOffset(text, 0, index, &rel);
  *out = {text->pos.x + rel.x, text->pos.y + rel.y};
}

int getCursorIndexAndPos(Kvtext* text, int* index, Point* out) {
  if (!text || !index || !out || !(text->edit.editFlags & 8)) return 0;
  if (text->length == 0) {
    *index = 0;
    kvtGetPos(text, out);
    return 1;
  }
  *index = text->edit.cursorIndex;
  Point rel;
  getRelativeOffset(text, 0, *index, &rel);
  *out = {text->pos.x + rel.x, text->pos.y + rel.y};
  return 1;
}

// The snapshot holds the characters from editStart on. A surviving character is the
// n-th one that is neither deleted (in the snapshot) nor inserted (in the new text).
int getOldIndex(Kvtext* text, Kvtext* old, int index) {
  if (!text || !old || index < text->edit.editStart || index >= text->length) return -1;
  if (text->perChars[index].charFlags & kCharInserted) return -1;
  int n = -1;
  for (int i = text->edit.editStart; i <= index; i++)
    if (!(text->perChars[i].charFlags & kCharInserted)) n++;
  int seen = 0;
  for (int j = 0; j < old->length; j++) {
    if (!(old->perChars[j].charFlags & kCharDeleted)) seen++;
    if (seen == n + 1) return j;
  }
  return old->length - 1;
}

int getNewIndex(Kvtext* text, Kvtext* old, int index) {
  if (!text || !old || index < 0 || index >= old->length) return -1;
  if (old->perChars[index].charFlags & kCharDeleted) return -1;
  int n = -1;
  for (int j = 0; j <= index; j++)
    if (!(old->perChars[j].charFlags & kCharDeleted)) n++;
  int seen = 0;
  for (int i = text->edit.editStart; i < text->length; i++) {
    if (!(text->perChars[i].charFlags & kCharInserted)) seen++;
    if (seen == n + 1) return i;
  }
  return text->length - 1;
}
