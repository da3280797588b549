// A finished graphic object becomes records: polyline, polygon, line, rounded
// rectangle or one of the curve writers; filled shapes get their default outline;
// polygon groups join their objects into one polygon; an EPSI picture is drawn as
// a labelled box. Also the conversion of the stream's thousandths of an inch.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "vdio.h"
#include "wmf.h"

// Takes 64 bits so that callers can do their sums wide and narrow them once here; a value past
// either limit becomes that limit instead of wrapping.
int32_t Omf6ClampCoordinate(int64_t v) {
  return int32_t(std::clamp(v, -int64_t(kOmfCoordinateLimit), int64_t(kOmfCoordinateLimit)));
}

// Within the coordinate range (far beyond any page), so that the sums of a few
// coordinates and offsets stay within 32 bits.
int32_t Omf6ConvertToTwips(int32_t v) { return Omf6ClampCoordinate((int64_t(v) * 144 + 50) / 100); }

// The size given to Omf1Record counts 16-bit words, three of them the record header, so two
// coordinates make 5. The metafile stores y before x.
void Omf6WriteMoveTo(int32_t x, int32_t y) {
  Omf1Record(5, 0x0214);
  Omf1WriteUShort(uint32_t(y));
  Omf1WriteUShort(uint32_t(x));
}

void Omf6SetBackroundMode(int mode) {
  Omf1Record(4, 0x0102);
  Omf1WriteUShort(uint32_t(mode));
}

void Omf6InitializeObject() {
  OmfImage& g = *currentImage;
  g.ftDrawing = true;
  g.topology = 0;
  g.smooth = g.spline = false;
  g.firstPointPending = true;
  g.linkFile[0] = 0;
  // With a polygon group open, the points gathered so far must survive, because the next object of
  // the group appends to them.
  if (!g.polyGroupOpen) {
    g.sizeCount = g.pointCount = 0;
    g.fillFlags &= ~2u;
  }
}

static void writePen() {
  OmfImage& g = *currentImage;
  Omf2WriteLineAttributes(g.lineStyle, g.borderColorCode, g.lineThick, g.lineColor);
}

void Omf6WriteLine() {
  OmfImage& g = *currentImage;
  writePen();
  Omf1Record(5, 0x0214);
  Omf1WriteYXPoint(g.points[0].x, g.points[0].y);
  Omf1Record(5, 0x0213);
  Omf1WriteYXPoint(g.points[1].x, g.points[1].y);
  g.pointCount = 0;
}

void Omf6WritePoly(bool closed, bool keep) {
  OmfImage& g = *currentImage;
  // Without a fill, a closed shape goes out as an open polyline: the pen still draws it, but no
  // fill attributes are written.
  if (closed && ((g.fillFlags & 2) || g.fillPattern == 0 || g.xFillPattern == 13)) closed = false;
  int n = g.pointCount;
  if (n <= 1) {
    if (!keep) g.pointCount = 0;
    return;
  }
  if (n == 2) {
    Omf6WriteLine();
    // Omf6WriteLine has just cleared the count, and a polygon group still needs both points.
    if (keep) g.pointCount = 2;
    return;
  }
  writePen();
  if (closed) {
    g.fillFlags &= ~1u;
    Omf2WriteFillAttributes(g.fillFlags);
  }
  // Three header words, the count and two words per point: a triangle gives 2 * 3 + 4 = 10.
  Omf1Record(uint32_t(2 * n + 4), closed ? 0x0324 : 0x0325);
  Omf1WriteUShort(uint32_t(n));
  for (int i = 0; i < n; ++i) Omf1WriteXYPoint(g.points[i].x, g.points[i].y);
  if (!keep) g.pointCount = 0;
}

void Omf6WriteRoundRect() {
  OmfImage& g = *currentImage;
  // The record can only describe an upright rectangle, so a rotated one writes nothing; its points
  // and sizes are dropped either way.
  if (g.rotation == 0) {
    writePen();
    g.fillFlags &= ~1u;
    Omf2WriteFillAttributes(g.fillFlags);
    Omf1Record(9, 0x061C);
    const OmfPoint &p = g.points[0], &s0 = g.sizes[0], &s1 = g.sizes[1];
    // The parameters go out last to first. The record wants the full height and width of the
    // corner ellipse, hence the doubled radii.
    Omf1WriteUShort(uint32_t(2 * s1.y));
    Omf1WriteUShort(uint32_t(2 * s1.x));
    Omf1WriteUShort(uint32_t(p.y + s0.y));
    Omf1WriteUShort(uint32_t(p.x + s0.x));
    Omf1WriteUShort(uint32_t(p.y));
    Omf1WriteUShort(uint32_t(p.x));
  }
  g.pointCount = g.sizeCount = 0;
}

void Omf6EndGroup() {
  if (currentImage->pointCount > 0) Omf6WritePoly(false, false);
}

void Omf6EndPolyGroup() {
  OmfImage& g = *currentImage;
  if (g.pointCount > 0) Omf6WritePoly(true, false);
  g.polyGroupOpen = false;
  // A set prevPolyGrp is used up here and leaves the group state open, so the objects that follow
  // still join their points.
  if (prevPolyGrp) {
    prevPolyGrp = false;
    g.polyGroupOpen = true;
  }
  g.fillColor = 0xFFFFFF;
  g.fillPattern = 0;
  if (g.support & 0x08) g.xFillPattern = 13;
}

void Omf6WriteObject() {
  OmfImage& g = *currentImage;
  if (g.xLinePattern == 13) g.lineStyle = 0;
  if (!g.ftEpsi && !g.ftBitmap) {
    if (g.linkKind) return;  // objects of linked frames are not drawn, and keep their points
    g.hasContent = true;
    if (g.spline) {
      Omf3WriteSpline();
    } else if (g.smooth) {
      switch (g.topology) {
        case 0: Omf3WriteBSpline(0); break;
        case 1: Omf3WriteEllipse(); break;
        case 3: case 5: case 6: Omf3WriteArcObject(g.topology); break;
        case 4: Omf6WriteRoundRect(); break;
        case 7: case 8: Omf3WriteBezier(g.topology); break;
        default: break;
      }
    } else {
      uint8_t saved = g.topology;
      bool group = g.polyGroupOpen;
      // In a group the points decide: if the last equals the first, the outline is closed and
      // written as a polygon, which empties the list. Otherwise it is drawn open and its points
      // stay for the next object.
      if (group) {
        const OmfPoint &first = g.points[0], &last = g.points[g.pointCount > 0 ? g.pointCount - 1 : 0];
        g.topology = g.pointCount > 0 && first.x == last.x && first.y == last.y ? 1 : 0;
      }
      bool filled = g.fillFlags == 0 && ((g.support & 0x08) ? g.xFillPattern != 13 : g.fillPattern != 0);
      if (filled) {
        // Zero thickness becomes 4 and white becomes black; the colour test ignores the top byte.
        if (g.lineThick == 0) g.lineThick = 4;
        if ((g.lineColor & 0xFFFFFF) == 0xFFFFFF) g.lineColor = 0;
      }
      if (g.topology == 0)
        Omf6WritePoly(false, group);
      else if (g.topology == 1)
        Omf6WritePoly(true, false);
      // Leaves before the common reset below, which would drop the points the group still needs.
      if (group) {
        g.topology = saved;
        return;
      }
    }
  }
  g.rotation = 0;
  g.sizeCount = g.pointCount = 0;
}

void Omf6ConsumeSideFile(const char* name) {
  VdConsumeSideFile(name);
}

void Omf6ProcessEpsi(const char* name) {
  OmfImage& g = *currentImage;
  OmfPoint p0 = g.points[0], p1 = g.points[1], p2 = g.points[2];
  // The fourth corner completes the parallelogram: (0,0), (1000,0) and (0,500) give (1000,500).
  OmfPoint p3 = {p1.x + p2.x - p0.x, p1.y + p2.y - p0.y};
  g.points[3] = p3;
  char path[kVdPathMax];
  snprintf(path, sizeof path, "%s", name);
  // Opened only to learn whether the picture exists; nothing is read from it. A missing one is
  // counted and draws no box.
  FILE* f = VdFileOpen(path, "r");
  if (!f) {
    ++omfLostPictures;
    return;
  }
  g.lineStyle = 8;
  g.borderColorCode = 17;
  g.lineThick = 18;
  g.lineColor = 0;
  writePen();
  g.fillColor = 0xDDDDDD;
  g.xFillPattern = 0;
  g.fillFlags = 0;
  Omf2WriteFillAttributes(0);
  Omf1Record(14, 0x0324);
  Omf1WriteUShort(5);
  // p3 comes before p2 so that the outline runs round the edge instead of crossing itself.
  for (const OmfPoint& p : {p0, p1, p3, p2, p0}) Omf1WriteXYPoint(p.x, p.y);
  g.pointCount = 0;
  grContents = 1;
  g.hasContent = true;
  Omf5DefineTextAttrib(24);
  Omf5SetTextColor(0);
  g.rotation = 0;
  Omf5CreateFontIndirect(0);
  // The text alignment set above includes the update-position bit, so the label starts at the
  // current position and this move is what places it.
  Omf6WriteMoveTo(p0.x + 200, p0.y + 200);
  Omf1Record(8, 0x0521);
  Omf1WriteUShort(4);
  Omf1WriteBlock(4, "EPS ");
  Omf1WriteUShort(uint32_t(p0.y + 200));
  Omf1WriteUShort(uint32_t(p0.x + 200));
  Omf6SetBackroundMode(2);
  fclose(f);
  Omf6ConsumeSideFile(path);
}
