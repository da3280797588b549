// The device table, the path attributes built for it and the fills of device
// rectangles.
#include "gedevice.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "cmaps.h"
#include "gedoc.h"
#include "kvtext.h"

namespace {

GeDevice installed{};

}  // namespace

const GeDevice& geDevice() { return installed; }

void geInstallDevice(const GeDevice& device) { installed = device; }

GeClipBox geClipBox(const int32_t* r) { return {r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1}; }

namespace {

// Everything the path attributes are made from: the device attributes, the colours
// of map 0 they name, the named fills and gradients of their two slots, the line
// scale and the drawing modes. Equal inputs make an equal record, so the records
// last made are kept and taken again instead of made anew for each thing drawn.
struct PathAttrInputs {
  int32_t words[TA_WORD_COUNT];
  int32_t deviceFactor;
  uint8_t override, arrows;
  NamedColor colours[5];
  uint32_t nameHashes[5];
  GeGradient gradients[2];
  GeNamedFill fills[2];
  const cmap* fillMaps[2];
};

uint32_t hashOf(const char* s) {
  uint32_t h = 2166136261u;
  for (; s && *s; s++) h = (h ^ uint8_t(*s)) * 16777619u;
  return h;
}

void inputsOf(const GE* ge, PathAttrInputs* in) {
  std::memset(in, 0, sizeof *in);
  std::copy(ge->devAttr.w, ge->devAttr.w + TA_WORD_COUNT, in->words);
  in->deviceFactor = ge->deviceFactor;
  in->override = ge->drawMode & 0x04;
  in->arrows = ge->renderFlags & 0x20;
  const int colourWords[5] = {TA_FILL_FG, TA_FILL_BG, TA_LINE_FG, TA_LINE_BG, TA_SHADOW_COLOR};
  const cmap* map0 = ge->cmapCount > 0 && ge->cmaps ? &ge->cmaps[0] : nullptr;
  for (int i = 0; i < 5; i++) {
    const int e = ge->devAttr.w[colourWords[i]];
    if (!map0 || e < 0 || e >= map0->count) continue;
    std::memcpy(&in->colours[i], &map0->entries[e], sizeof(NamedColor));
    in->nameHashes[i] = hashOf(in->colours[i].name);
  }
  for (int slot = 0; slot < 2; slot++) {
    const int type = ge->devAttr.w[slot == 0 ? TA_FILL_TYPE : TA_LINE_TYPE];
    const int pattern = ge->devAttr.w[slot == 0 ? TA_FILL_PAT : TA_LINE_PAT];
    if (type == 6 && pattern >= 0 && pattern < ge->gradCount && ge->grads)
      std::memcpy(&in->gradients[slot], &ge->grads[pattern], sizeof(GeGradient));
    const int fill = int(unsigned(pattern) - 1u);
    if (type == 1 && fill >= 0 && fill < ge->fillCount && ge->fills) {
      std::memcpy(&in->fills[slot], &ge->fills[fill], sizeof(GeNamedFill));
      const int m = ge->fills[fill].cmapNumber;
      if (m >= 0 && m < ge->cmapCount) in->fillMaps[slot] = &ge->cmaps[m];
    }
  }
}

// The records a graphic's drawing made last, the one in use among them.
struct MadeRecords {
  const GE* ge;
  FillPattern* current;
  std::vector<std::pair<PathAttrInputs, FillPattern*>> made;
};
constexpr size_t kKeptRecords = 8;

std::vector<MadeRecords>& madeRecords() {
  static std::vector<MadeRecords> all;
  return all;
}

MadeRecords& recordsOf(const GE* ge) {
  for (MadeRecords& r : madeRecords())
    if (r.ge == ge) return r;
  madeRecords().push_back(MadeRecords{ge, nullptr, {}});
  return madeRecords().back();
}

// A record's pictures are the row lists of the document's named fills, which the
// record only points at: the document frees them with its fill table, the record
// goes without them.
void freeRecord(FillPattern* record) {
  if (!record) return;
  record->fill.bitmap = record->line.bitmap = nullptr;
  kvtFreeFillPattern(record);
}

}  // namespace

void geForgetPathAttr(GE* ge) {
  auto& all = madeRecords();
  bool kept = false;
  for (size_t i = 0; i < all.size(); i++) {
    if (all[i].ge != ge) continue;
    for (auto& [inputs, record] : all[i].made) {
      kept |= record == ge->pathAttr;
      freeRecord(record);
    }
    all[i] = std::move(all.back());
    all.pop_back();
    break;
  }
  if (!kept) freeRecord(ge->pathAttr);
  ge->pathAttr = nullptr;
}

void gsetWin(GE* ge) {
  MadeRecords& m = recordsOf(ge);
  if (ge->pathAttr != m.current) {
    // The record in use was let go of or replaced elsewhere: it is no longer one of
    // ours, and the others go.
    for (auto& [inputs, record] : m.made)
      if (record != m.current) freeRecord(record);
    m.made.clear();
    m.current = nullptr;
  }
  PathAttrInputs now;
  inputsOf(ge, &now);
  for (auto& [inputs, record] : m.made)
    if (std::memcmp(&inputs, &now, sizeof now) == 0) {
      ge->pathAttr = m.current = record;
      ge->viewFlags &= uint8_t(~kGePathAttrStale);
      return;
    }
  // The colours of a record own their names: a record goes with them.
  FillPattern* fresh = kvtNewFillPattern(nullptr);
  if (!fresh) return;
  gsetPathAttrFromAttr(ge, &ge->devAttr, fresh);
  if (ge->renderFlags & 0x20) fresh->fillFlags |= 0x01;  // arrowheads being drawn
  if (m.made.size() >= kKeptRecords) {
    freeRecord(m.made.front().second);
    m.made.erase(m.made.begin());
  }
  m.made.emplace_back(now, fresh);
  ge->pathAttr = m.current = fresh;
  ge->viewFlags &= uint8_t(~kGePathAttrStale);
}

namespace {

// The part of a rectangle inside the view, false when none is.
bool insideView(const GE* ge, const int32_t* rect, int32_t* out) {
  const int32_t* v = ge->viewRect;
  if (rect[0] > v[2] || rect[2] < v[0] || rect[3] < v[1] || rect[1] > v[3]) return false;
  out[0] = std::max(rect[0], v[0]);
  out[1] = std::max(rect[1], v[1]);
  out[2] = std::min(rect[2], v[2]);
  out[3] = std::min(rect[3], v[3]);
  return true;
}

void fill(GE* ge, const int32_t* r, int function, int pattern, int originX, int originY, const int32_t* clipRect) {
  const GeClipBox clip = geClipBox(clipRect);
  GrFillRect(ge, 1, r[0], r[1], r[2] - r[0] + 1, r[3] - r[1] + 1, function, pattern, ge->cmaps,
             ge->devAttr.w[TA_FILL_FG], ge->devAttr.w[TA_FILL_BG], originX, originY, &clip);
}

}  // namespace

void GrFillRect(GE* ge, int deviceUnits, int x, int y, int width, int height, int function, int pattern,
                const cmap* maps, int foreground, int background, int originX, int originY, const GeClipBox* clip) {
  if (geDevice().fillRect)
    geDevice().fillRect(ge, getDrawableFromGEWorkWindow(ge), deviceUnits, x, y, width, height, function, pattern, maps,
                        foreground, background, originX, originY, clip);
}

void geFillArea(GE* ge, int function, const int32_t* rect, int pattern, int originX, int originY) {
  int32_t r[4];
  if (!ge->shell || !insideView(ge, rect, r)) return;
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  fill(ge, r, function, pattern, originX, originY, ge->workRect);
}

void grFlashArea(GE* ge, const int32_t* rect) {
  int32_t r[4];
  if (!ge->shell || !insideView(ge, rect, r)) return;
  std::copy(ge->winRect, ge->winRect + 4, ge->workRect);
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  constexpr int kInvert = 10;
  for (int i = 0; i < 2; i++) fill(ge, r, kInvert, 0, ge->viewX, ge->viewY, ge->winRect);
}

// ---- clip, point buffer and path rendering ----------------------------------------

void gsetClip(GE* ge, const int32_t* rect) {
  std::copy(rect, rect + 4, ge->workRect);
  ge->viewFlags |= kGePathAttrStale;
}

int zipClip(GE* ge) { return ge->workRect[0] >= ge->workRect[2] || ge->workRect[1] >= ge->workRect[3]; }

void gResetClipPath(GE* ge) {
  if (!ge->clipPaths) return;
  disposePaths(ge, ge->clipPaths->npaths, ge->clipPaths->paths);
  gfree(ge, ge->clipPaths);
  ge->clipPaths = nullptr;
}

namespace {

constexpr int kGrowth = 256;

// The sub-path entry of an index, the entry array grown (and the new entries
// cleared) to hold it; null when memory ran out.
GePathEntry* subPath(GE* ge, int index) {
  if (index < 0) return nullptr;
  if (index >= ge->pointBufferSlots) {
    auto* grown = static_cast<GePathEntry*>(regloc(ge, ge->pointBuffer, sizeof(GePathEntry) * size_t(index + 1)));
    if (!grown) return nullptr;
    for (int i = ge->pointBufferSlots; i <= index; i++) grown[i] = GePathEntry{};
    ge->pointBuffer = grown;
    ge->pointBufferSlots = index + 1;
  }
  if (index >= ge->pointBufferUsed) ge->pointBufferUsed = index + 1;
  return &ge->pointBuffer[index];
}

// Room for one more point in an array: grown by 256 points once count + 1 reaches
// the capacity.
bool room(GE* ge, Point*& array, int32_t& capacity, int32_t count) {
  if (count + 1 < capacity) return true;
  auto* grown = static_cast<Point*>(regloc(ge, array, sizeof(Point) * size_t(capacity + kGrowth)));
  if (!grown) return false;
  array = grown;
  capacity += kGrowth;
  return true;
}

// A negative coordinate moves out by one pixel less one device unit.
Point onDevice(const GE* ge, int32_t x, int32_t y) {
  return {x < 0 ? x + 1 - ge->pixelSizeX : x, y < 0 ? y + 1 - ge->pixelSizeY : y};
}

void addPoint(GE* ge, int index, int32_t x, int32_t y, const Point* control) {
  GePathEntry* e = subPath(ge, index);
  if (!e || !room(ge, e->points, e->pointCapacity, e->pointCount)) return;
  if (control && !room(ge, e->controls, e->controlCapacity, e->controlCount)) return;
  e->points[e->pointCount++] = onDevice(ge, x, y);
  if (control) e->controls[e->controlCount++] = onDevice(ge, control->x, control->y);
}

// Fills sub-path 0 from a path maker that writes into caller-supplied arrays.
template <class Make>
GePathEntry* makeSubPath0(GE* ge, int need, Make make) {
  GePathEntry* e = geSubPathRoom(ge, 0, need);
  if (!e) return nullptr;
  path p{0, 0, e->points, e->controls};
  make(&p);
  e->pointCount = p.npts;
  e->controlCount = p.nctl;
  return e;
}

GePolyRecord recordOf(const GePathEntry& e) { return {e.pointCount, e.controlCount, e.points, e.controls}; }

}  // namespace

GePathEntry* geSubPathRoom(GE* ge, int index, int need) {
  GePathEntry* e = subPath(ge, index);
  if (!e) return nullptr;
  e->pointCount = e->controlCount = 0;
  while (e->pointCapacity < need && room(ge, e->points, e->pointCapacity, e->pointCapacity)) {}
  while (e->controlCapacity < need && room(ge, e->controls, e->controlCapacity, e->controlCapacity)) {}
  return e->pointCapacity >= need && e->controlCapacity >= need ? e : nullptr;
}

void gLine(GE* ge, int index, int32_t x, int32_t y, int drawCode) {
  if (drawCode != 2) addPoint(ge, index, x, y, nullptr);
  if (drawCode != 0) gDrawPath(ge, 0);
}

void gCurve(GE* ge, int index, int32_t x, int32_t y, int32_t cx, int32_t cy, int drawCode) {
  const Point control{cx, cy};
  if (drawCode != 2) addPoint(ge, index, x, y, &control);
  if (drawCode != 0) gDrawPath(ge, 0);
}

void drawBezier(GE* ge, int index, int, int, const Point* bezier, int drawCode) {
  if (drawCode != 2) {
    gCurve(ge, index, bezier[0].x, bezier[0].y, bezier[1].x, bezier[1].y, 0);
    gCurve(ge, index, bezier[3].x, bezier[3].y, bezier[2].x, bezier[2].y, 0);
  }
  if (drawCode != 0) gCurve(ge, index, 0, 0, 0, 0, 2);
}

void gRect(GE* ge, const Point* corners, int cornerWidth, int cornerHeight) {
  if (makeSubPath0(ge, 16, [&](path* p) { rectToPath(ge, corners, cornerWidth, cornerHeight, p); }))
    gDrawPath(ge, 0);
}

void gArc(GE* ge, const Point* corners, int startAngle, int endAngle, int close) {
  const GePathEntry* e = makeSubPath0(ge, 14, [&](path* p) { ellToPath(ge, corners, startAngle, endAngle, close, p); });
  if (e && e->pointCount > 0) gDrawPath(ge, 0);
}

void gRPoly(GE* ge, const Point* corners, int startAngle, int sides) {
  const GePathEntry* e =
      makeSubPath0(ge, std::max(sides, 0) + 1, [&](path* p) { rpolyToPath(ge, corners, startAngle, sides, p); });
  if (e && e->pointCount > 0) gDrawPath(ge, 0);
}

void GrPolyline(GE* ge, int count, const FillPattern* attr, const GePolyRecord* records, const GeClipBox* clip,
                const GeClipOutline* outline) {
  if (geDevice().polyline)
    geDevice().polyline(ge, getDrawableFromGEWorkWindow(ge), count, attr, records, clip, outline);
}

void gRenderPath(GE* ge, int segmentMode) {
  if (!ge->shell && !(geDevice().recording && geDevice().recording())) return;
  if (ge->viewFlags & kGePathAttrStale) gsetWin(ge);
  const GeClipBox clip = geClipBox(ge->workRect);
  const int used = std::min(ge->pointBufferUsed, ge->pointBufferSlots);
  if (segmentMode) {
    if (!geDevice().segment) return;
    void* drawable = getDrawableFromGEWorkWindow(ge);
    for (int s = 0; s < used; s++) {
      const GePathEntry& e = ge->pointBuffer[s];
      if (e.controlCount > 0) {
        for (int i = 0; i + 1 < e.pointCount && i + 1 < e.controlCount; i += 2) {
          const GePolyRecord r{2, 2, e.points + i, e.controls + i};
          geDevice().segment(ge, drawable, ge->pathAttr, &r, &clip);
        }
      } else {
        for (int i = 1; i < e.pointCount; i++) {
          const GePolyRecord r{2, 0, e.points + i - 1, nullptr};
          geDevice().segment(ge, drawable, ge->pathAttr, &r, &clip);
        }
      }
    }
    return;
  }
  std::vector<GePolyRecord> records;
  records.reserve(size_t(used));
  for (int s = 0; s < used; s++) records.push_back(recordOf(ge->pointBuffer[s]));
  // The clip outline takes the points of each clip path, no control points.
  std::vector<GePolyRecord> outlineRecords;
  GeClipOutline outline{nullptr, 0};
  if (const ClipPath* c = ge->clipPaths) {
    for (int i = 0; i < c->npaths; i++) outlineRecords.push_back({c->paths[i].npts, 0, c->paths[i].pts, nullptr});
    outline = {outlineRecords.data(), int32_t(outlineRecords.size())};
  }
  GrPolyline(ge, used, ge->pathAttr, records.data(), &clip, ge->clipPaths ? &outline : nullptr);
  // The decorations read the path, which stays in the buffer: the markers first.
  const int largest = std::accumulate(records.begin(), records.end(), 0,
                                      [](int m, const GePolyRecord& r) { return std::max(m, r.pointCount); });
  if (largest <= 0) return;
  if (ge->devAttr.w[TA_MARKER] != 0) gMarker(ge);
  if (ge->pointBuffer[0].pointCount > 1 && (ge->devAttr.w[TA_L_ARROW] || ge->devAttr.w[TA_R_ARROW])) gArrow(ge);
}

void gDrawPath(GE* ge, int segmentMode) {
  gRenderPath(ge, segmentMode);
  gResetCounter(ge);
}

void vectToVp(GE* ge, int32_t* rect) {
  for (int i = 0; i < 4; i += 2) {
    rect[i] = int32_t((int64_t(rect[i]) - ge->viewX) * ge->zoomX / 1000 + ge->winRect[0]);
    rect[i + 1] = int32_t((int64_t(rect[i + 1]) - ge->viewY) * ge->zoomY / 1000 + ge->winRect[1]);
  }
}

void vectToWin(GE* ge, int32_t* rect) {
  for (int i = 0; i < 4; i += 2) {
    rect[i] = int32_t((int64_t(rect[i]) - ge->winRect[0]) * 1000 / (ge->zoomX ? ge->zoomX : 1000) + ge->viewX);
    rect[i + 1] = int32_t((int64_t(rect[i + 1]) - ge->winRect[1]) * 1000 / (ge->zoomY ? ge->zoomY : 1000) + ge->viewY);
  }
}

void* getDrawableFromGEWorkWindow(GE* ge) { return ge->shell ? ge->workWidget : nullptr; }

int loadCmap(GE* ge, cmap* map) { return addCmap(ge, map); }
