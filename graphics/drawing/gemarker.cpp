// The decorations of a drawn path: a marker symbol at every vertex and arrowheads at
// its ends, drawn as small paths of their own through the point buffer.
#include <algorithm>
#include <vector>

#include "cvtutl2.h"
#include "gedevice.h"
#include "gedoc.h"

namespace {

// The thirteen marker symbols on their grid, each closed (first vertex repeated).
struct Symbol {
  // The number of entries of xy in use, the repeated first vertex included; the rest are zero and
  // must not be drawn.
  int count;
  int8_t xy[25][2];
};
// Coordinates run from -4 to 4 about the vertex being marked, and gMarker multiplies them by its
// unit sizes.
constexpr Symbol kMarkers[13] = {
    {5, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}}},
    {13, {{-1, -3}, {1, -3}, {1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}, {-1, 1}, {-3, 1}, {-3, -1}, {-1, -1},
          {-1, -3}}},
    {11, {{0, -4}, {1, -1}, {4, -1}, {2, 1}, {3, 4}, {0, 2}, {-3, 4}, {-2, 1}, {-4, -1}, {-1, -1}, {0, -4}}},
    {9, {{1, -3}, {3, -1}, {3, 1}, {1, 3}, {-1, 3}, {-3, 1}, {-3, -1}, {-1, -3}, {1, -3}}},
    {13, {{-3, -2}, {-2, -3}, {0, -1}, {2, -3}, {3, -2}, {1, 0}, {3, 2}, {2, 3}, {0, 1}, {-2, 3}, {-3, 2}, {-1, 0},
          {-3, -2}}},
    {5, {{-3, 0}, {0, -3}, {3, 0}, {0, 3}, {-3, 0}}},
    {4, {{-3, 3}, {3, 3}, {0, -3}, {-3, 3}}},
    {5, {{-4, -1}, {0, 2}, {3, -4}, {-1, 0}, {-4, -1}}},
    {4, {{-3, -3}, {3, -3}, {0, 3}, {-3, -3}}},
    {17, {{-4, -4}, {-1, -2}, {0, -4}, {1, -2}, {4, -4}, {2, -1}, {4, 0}, {2, 1}, {4, 4}, {1, 2}, {0, 4}, {-1, 2},
          {-4, 4}, {-2, 1}, {-4, 0}, {-2, -1}, {-4, -4}}},
    {25, {{-4, -2}, {-3, -4}, {-1, -2}, {-1, -4}, {1, -4}, {1, -2}, {3, -4}, {4, -2}, {2, -1}, {4, -1}, {4, 1},
          {2, 1}, {4, 2}, {3, 4}, {1, 2}, {1, 4}, {-1, 4}, {-1, 2}, {-3, 4}, {-4, 2}, {-2, 1}, {-4, 1}, {-4, -1},
          {-2, -1}, {-4, -2}}},
    {19, {{-3, -1}, {-2, -2}, {-1, -1}, {-1, -3}, {1, -3}, {1, -1}, {2, -2}, {3, -1}, {1, 0}, {3, 1}, {2, 2}, {1, 1},
          {1, 3}, {-1, 3}, {-1, 1}, {-2, 2}, {-3, 1}, {-1, 0}, {-3, -1}}},
    {21, {{-1, -1}, {-1, -2}, {-2, -3}, {2, -3}, {1, -2}, {1, -1}, {2, -1}, {3, -2}, {3, 2}, {2, 1}, {1, 1}, {1, 2},
          {2, 3}, {-2, 3}, {-1, 2}, {-1, 1}, {-2, 1}, {-3, 2}, {-3, -2}, {-2, -1}, {-1, -1}}},
};

// The arrow attributes of the device read as a thing's, as the arrowhead helpers take them.
thing deviceThing(const GE* ge) {
  // Only the attributes are filled in; the kind, paths and data stay zero, so this serves helpers
  // that read attributes alone.
  thing t{};
  t.attr = ge->devAttr;
  return t;
}

}  // namespace

// Replaces the buffered path by one symbol after another, then puts the path back for whatever
// draws it next.
void gMarker(GE* ge) {
  ThingAttr& dev = ge->devAttr;
  const int marker = dev.w[TA_MARKER];
  // The sign is dropped for the lookup, so 5 and -5 both use kMarkers[4]; the range test keeps
  // that index within the table.
  if (marker > 13 || marker == 0 || marker < -13) return;
  // These words are read before gsetSysAttrs and written back at the end.
  const int startArrow = dev.w[TA_L_ARROW], endArrow = dev.w[TA_R_ARROW];
  const int lineFg = dev.w[TA_LINE_FG], lineBg = dev.w[TA_LINE_BG], width = dev.w[TA_THICKNESS];
  int unitX = 0, unitY = 0;
  // The symbol grows with the line's thickness: a rez_line result of 100 passes 7 to mrkrSize, the
  // fraction being cut off.
  mrkrSize(ge, int(rez_line(ge, width) * 0.075), &unitX, &unitY);
  const Symbol& symbol = kMarkers[(marker < 0 ? -marker : marker) - 1];
  // The symbols are drawn in copy mode, outlined in the fill colour, with no
  // decorations of their own.
  ThingAttr& sys = ge->sysAttr;
  sys.w[TA_LINE_JOIN] = 3;
  sys.w[TA_FILL_PAT] = 1;
  sys.w[TA_LINE_FG] = dev.w[TA_FILL_FG];
  sys.w[TA_FILL_BG] = dev.w[TA_FILL_BG];
  sys.w[TA_MARKER] = sys.w[TA_L_ARROW] = sys.w[TA_R_ARROW] = 0;
  gsetSysAttrs(ge);
  const int used = std::min(ge->pointBufferUsed, ge->pointBufferSlots);
  // These entries merely borrow the buffer's arrays. The symbols go through that same buffer, so
  // copyPaths has to duplicate the points before the first gLine.
  std::vector<path> saved(static_cast<size_t>(used));
  for (int s = 0; s < used; s++)
    saved[size_t(s)] = {ge->pointBuffer[s].pointCount, ge->pointBuffer[s].controlCount, ge->pointBuffer[s].points,
                        ge->pointBuffer[s].controls};
  path* copies = used > 0 ? copyPaths(ge, used, saved.data()) : nullptr;
  ge->pointBufferUsed = 0;
  if (ge->pointBuffer) ge->pointBuffer[0].pointCount = ge->pointBuffer[0].controlCount = 0;
  for (int s = 0; copies && s < used; s++) {
    const path& p = copies[s];
    // An end that carries an arrowhead gets no marker, and just the first subpath can have
    // arrowheads. With five points and both arrows, i runs from 1 to 3.
    const int first = s == 0 && startArrow ? 1 : 0;
    const int last = s == 0 && endArrow ? p.npts - 2 : p.npts - 1;
    for (int i = first; i <= last; i++)
      for (int v = 0; v < symbol.count; v++)
        gLine(ge, 0, p.pts[i].x + unitX * symbol.xy[v][0], p.pts[i].y + unitY * symbol.xy[v][1],
              v == symbol.count - 1 ? 1 : 0);
  }
  // The path goes back into the buffer as it was.
  for (int s = 0; copies && s < used; s++) {
    const path& p = copies[s];
    // Room is asked for the larger of the two counts, as the points and controls are both copied
    // into this entry.
    GePathEntry* e = geSubPathRoom(ge, s, std::max(p.npts, p.nctl));
    if (!e) break;
    std::copy(p.pts, p.pts + p.npts, e->points);
    if (p.nctl > 0) std::copy(p.ctl, p.ctl + p.nctl, e->controls);
    e->pointCount = p.npts;
    e->controlCount = p.nctl;
  }
  // Set again because drawing the symbols used the buffer from its start.
  ge->pointBufferUsed = used;
  sys.w[TA_LINE_JOIN] = 6;
  sys.w[TA_FILL_PAT] = 0;
  sys.w[TA_FILL_BG] = 0;
  sys.w[TA_LINE_FG] = 1;
  // The marker stays off while the arrow words return, so gArrow can still find its arrowheads.
  dev.w[TA_MARKER] = 0;
  dev.w[TA_L_ARROW] = startArrow;
  dev.w[TA_R_ARROW] = endArrow;
  dev.w[TA_LINE_FG] = lineFg;
  dev.w[TA_LINE_BG] = lineBg;
  dev.w[TA_THICKNESS] = width;
  disposePaths(ge, used, copies);
}

// Returns 0 only for kind 0; other kinds return 1, even if no outline had enough points to draw.
int gDrawArrow(GE* ge, int kind, int sizeX, int sizeY, const ArrowRef* ref) {
  if (kind == 0) return 0;
  // Kinds 1 and 2 are solid, 3 and 4 are not; outside that range even kinds are solid, so 6 is and
  // 5 is not.
  const bool solid = kind >= 1 && kind <= 4 ? kind <= 2 : kind % 2 == 0;
  ge->devAttr.w[TA_FILL_PAT] = solid ? 5 : 1;
  ge->viewFlags |= kGePathAttrStale;
  // gCreateArrowPath writes into these fixed arrays: a new arrow shape must fit eight points with
  // controls for the head and two points for the stroke, which has no controls.
  Point main[8], mainControls[8], stroke[2];
  path outline[2] = {{0, 0, main, mainControls}, {0, 0, stroke, nullptr}};
  gCreateArrowPath(ge, ref, sizeX, sizeY, kind - 1, outline);
  // A head with control points is drawn as curves, and the stroke outline is then ignored.
  if (outline[0].nctl > 0) {
    if (outline[0].npts > 1) {
      for (int i = 0; i < outline[0].npts; i++)
        gCurve(ge, 0, main[i].x, main[i].y, mainControls[i].x, mainControls[i].y, 0);
      gLine(ge, 0, 0, 0, 2);
    }
    return 1;
  }
  bool added = false;
  // Both outlines are gathered as subpaths 0 and 1 and finished by a single closing call; one with
  // fewer than two points is left out.
  for (int k = 0; k < 2; k++) {
    if (outline[k].npts <= 1) continue;
    for (int i = 0; i < outline[k].npts; i++) gLine(ge, k, outline[k].pts[i].x, outline[k].pts[i].y, 0);
    added = true;
  }
  if (added) gLine(ge, 0, 0, 0, 2);
  return 1;
}

int gArrow(GE* ge) {
  if (!ge->pointBuffer || ge->pointBufferUsed < 1) return 0;
  const GePathEntry& e = ge->pointBuffer[0];
  // This path borrows the buffer's arrays, so both ends must be worked out before gDrawArrow puts
  // new points there.
  const path p{e.pointCount, e.controlCount, e.points, e.controls};
  const thing t = deviceThing(ge);
  ArrowRef start{}, end{};
  const int startKind = gCalcArrow1(ge, &p, &t, &start);
  const int endKind = gCalcArrow2(ge, &p, &t, &end);
  if (!startKind && !endKind) return 0;
  ThingAttr& dev = ge->devAttr;
  // The heads are drawn through the same routines as the line, so decorations are switched off to
  // keep them from getting their own.
  dev.w[TA_MARKER] = dev.w[TA_L_ARROW] = dev.w[TA_R_ARROW] = 0;
  // A head is filled in the colours of its line.
  dev.w[TA_FILL_FG] = dev.w[TA_LINE_FG];
  dev.w[TA_FILL_BG] = dev.w[TA_LINE_BG];
  dev.w[TA_STYLE] = 0;
  dev.w[TA_LINE_TYPE] = 0;
  dev.w[TA_LINE_PAT] = 5;
  dev.w[TA_FILL_TYPE] = 0;
  if (dev.w[TA_THICKNESS] <= 0) dev.w[TA_THICKNESS] = 1;
  const int size = gsetArrowSize(ge, dev.w[TA_THICKNESS]);
  // Each axis has its own zoom: size 20 at zooms 1500 and 1000 becomes 30 by 20.
  const int sizeX = int(int64_t(size) * ge->zoomX / 1000), sizeY = int(int64_t(size) * ge->zoomY / 1000);
  gResetCounter(ge);
  ge->renderFlags |= 0x20;
  // An end without an arrow has kind 0, for which this call returns at once.
  gDrawArrow(ge, startKind, sizeX, sizeY, &start);
  gDrawArrow(ge, endKind, sizeX, sizeY, &end);
  ge->renderFlags &= uint8_t(~0x20);
  return 1;
}
