// Drawing shapes of slides and masters: the shape record, its anchor and its
// property table drive the shared Office-drawing converter, which makes the
// shape's things on the current page when the shape container ends.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "cvtprim.h"
#include "cvtxform.h"
#include "escher.h"
#include "kvbytes.h"
#include "pptstate.h"

namespace {

// Shape record flags.
constexpr uint32_t kSpGroup = 0x01, kSpPatriarch = 0x04, kSpFlipH = 0x40, kSpFlipV = 0x80, kSpBackground = 0x400;
// The text-box shape type: its text is its content.
constexpr int32_t kTextBoxShape = 202;
// The fill and line flag properties, and their "filled" and "lined" bits with the
// bits that say they are set.
constexpr int kFillFlags = 447, kLineFlags = 511;
constexpr uint32_t kFilledSet = 0x100010, kLinedSet = 0x80008;

// Complex properties: their data follow the fixed entries.
bool isComplex(int id) { return id == 192 || id == 197 || id == 261 || id == 325 || id == 326 || id == 391; }

// The low bytes of 16-bit characters.
std::string lowBytes(const char* data, int length) {
  std::string s;
  for (int i = 0; i + 1 < length; i += 2) s.push_back(data[i]);
  return s;
}

}  // namespace

EscherState* pptEscher(CvtState* st) {
  if (!ppt->escher) {
    ppt->escher = new EscherState{};
    ppt->escher->hooks.readBlip = pptReadBlip;
    ppt->escher->hooks.readFillBlip = pptReadFillBlip;
    ppt->escher->hooks.schemeColor = pptSchemeColour;
  }
  if (!ppt->opt) ppt->opt = new EscherOptRecord{};
  ppt->escher->opt = ppt->opt;
  st->escher.state = ppt->escher;
  return ppt->escher;
}

void pptShapeBegin(GE*, CvtState* st) {
  pptEscher(st);
  *ppt->opt = EscherOptRecord{};
  st->escher.lastShape = nullptr;
  st->escher.flags = uint8_t(st->escher.flags & ~(kEscShapePending | kEscAnchorSet));
  pptScratch& s = ppt->scratch;
  s.shapeKind = s.shapeId = 0;
  s.shapeFlags = 0;
  s.shapePending = s.shapeHasText = false;
  s.shapeText = s.shapeTextGroup = nullptr;
  ppt->optBuffer.clear();
}

void doDRAWSp(GE*, CvtState*, int32_t type, int32_t id, uint32_t flags) {
  pptScratch& s = ppt->scratch;
  if (!(s.slideMode || s.mainMasterMode)) return;
  s.shapeKind = type;
  s.shapeId = id;
  s.shapeFlags = flags;
  if (!ppt->escher || !ppt->opt) return;
  ppt->escher->shapeType = type;
  ppt->escher->shapeId = id;
  ppt->opt->flipBits = ((flags & kSpFlipH) ? kFlipH : 0) | ((flags & kSpFlipV) ? kFlipV : 0);
}

bool pptShapeOptValue(int id, uint32_t* value) {
  const auto& b = ppt->optBuffer;
  KvByteReader in(b.data(), b.size());
  int previous = 0;
  while (in.remaining() >= 6) {
    const uint16_t word = in.le16();
    const uint32_t v = in.le32();
    const int pid = word & 0x3FFF;
    if (!escher_validate_opt_pid(pid, previous)) return false;
    if (pid == id) {
      *value = v;
      return true;
    }
    previous = pid;
  }
  return false;
}

int pptShapeTurn() {
  uint32_t turn = 0;
  if (!pptShapeOptValue(kShapeRotation, &turn)) return 0;
  return ((int16_t(uint16_t(turn >> 16)) % 360) + 360) % 360;
}

namespace {

// A free-form's outline from its vertices and its segments (the kind in the top
// three bits: 0 lines, 1 curves of three vertices each, 2 a move, 3 a close, 4 the
// end; the count in the others): with curves, nodes with two controls between each
// two, so that the Bézier pieces are drawn as curves, not through their control
// points as corners; without, the vertices themselves.
void addFreeFormPath(GE* ge, CvtState* st, const std::vector<Point>& v, const std::vector<uint16_t>& segments) {
  bool curved = false;
  for (uint16_t s : segments) curved = curved || (s >> 13) == 1;
  if (!curved || v.empty()) {
    EscherAddShapePath(ge, st, v.data(), int32_t(v.size()));
    return;
  }
  std::vector<Point> nodes, controls;
  size_t at = 0;
  auto straightTo = [&](Point p) {
    controls.push_back(nodes.back());
    controls.push_back(p);
    nodes.push_back(p);
  };
  for (uint16_t s : segments) {
    const int kind = s >> 13, count = std::max(1, s & 0x1FFF);
    if (kind == 4) break;
    if (kind == 2) {
      // A second figure is joined to the first by a straight piece.
      if (at < v.size()) {
        if (nodes.empty()) nodes.push_back(v[at]);
        else straightTo(v[at]);
      }
      at++;
      continue;
    }
    if (nodes.empty()) {
      if (at >= v.size()) break;
      nodes.push_back(v[at++]);
    }
    for (int k = 0; k < count; k++) {
      if (kind == 0) {
        if (at >= v.size()) break;
        straightTo(v[at++]);
      } else if (kind == 1) {
        if (at + 3 > v.size()) break;
        controls.push_back(v[at]);
        controls.push_back(v[at + 1]);
        nodes.push_back(v[at + 2]);
        at += 3;
      } else if (kind == 3) {
        straightTo(nodes.front());
        break;
      }
    }
  }
  if (nodes.size() < 2) {
    EscherAddShapePath(ge, st, v.data(), int32_t(v.size()));
    return;
  }
  EscherAddShapeCurve(ge, st, nodes.data(), int32_t(nodes.size()), controls.data());
}

}  // namespace

void processOPTBuf(GE* ge, CvtState* st, const char* body, int length) {
  KvByteReader in(body, size_t(std::max(length, 0)));
  int end = length, previous = 0, fixedEnd = 0;
  std::vector<std::pair<int, uint32_t>> complex;
  while (end - int(in.tell()) >= 6) {
    const uint16_t word = in.le16();
    const uint32_t value = in.le32();
    const int id = word & 0x3FFF;
    if (!escher_validate_opt_pid(id, previous)) break;
    if (isComplex(id) && (word & 0x8000)) {
      // The data's length comes off the end of the fixed part; one that does not
      // fit ends the table.
      if (int32_t(value) < 0 || value > uint32_t(end - int(in.tell()))) break;
      complex.emplace_back(id, value);
      end -= int(value);
    }
    EscherProcessOPT(ge, st, id, value, (word >> 14) & 1, word >> 15);
    previous = id;
    fixedEnd = int(in.tell());
  }
  // The data follow the fixed entries in their order.
  int at = fixedEnd;
  std::vector<Point> vertices;
  std::vector<uint16_t> segments;
  bool haveVertices = false;
  for (const auto& [id, size] : complex) {
    const char* data = body + at;
    int n = int(size);
    // LibreOffice gives an array of vertices or segments the length of its elements
    // without their 6-byte header: the header says how long the array is.
    if ((id == 325 || id == 326) && n >= 6 && length - at >= n + 6) {
      KvByteReader h(data, 6);
      const int count = h.le16();
      h.le16();
      const int element = h.le16();
      if (int64_t(count) * (element == 0xFFF0 ? 4 : element) == n) n += 6;
    }
    if (n > length - at) break;
    at += n;
    switch (id) {
      case 192: {
        const std::string text = lowBytes(data, n);
        escher_add_gtext_bytes(ge, st, text.c_str(), int32_t(text.size()));
        break;
      }
      case 197: escher_add_gtext_font(ge, st, lowBytes(data, n).c_str()); break;
      case 261:
      case 391: escher_add_fill_name(ge, st, lowBytes(data, n).c_str()); break;
      case 325: {
        if (n < 6 || ppt->scratch.shapeKind == 19) break;
        KvByteReader v(data, size_t(n));
        const int count = v.le16(), allocated = v.le16();
        v.le16();
        if (count != allocated) break;
        for (int i = 0; i < count && v.remaining() >= 4; ++i) {
          const int32_t x = v.sle16(), y = v.sle16();
          vertices.push_back({ppt_convert_coord(ge, st, x), ppt_convert_coord(ge, st, y)});
        }
        haveVertices = true;
        break;
      }
      case 326: {
        if (n < 6) break;
        KvByteReader v(data, size_t(n));
        const int count = v.le16();
        v.le16();
        if (v.le16() != 2) break;
        for (int i = 0; i < count && v.remaining() >= 2; ++i) segments.push_back(v.le16());
        break;
      }
      default: break;
    }
  }
  if (haveVertices) addFreeFormPath(ge, st, vertices, segments);
}

void pptShapeRelease(pptInfo* info) {
  if (!info->escher) return;
  GE* ge = info->geState;
  if (ge && info->cvtState) escher_clear_pending(ge, info->cvtState);
  if (ge) gfree(ge, info->escher->shapes);
  // The converter's picture table goes with it.
  for (int32_t i = 0; ge && info->escher->blips && i < info->escher->blipCount; ++i) gfree(ge, info->escher->blips[i]);
  if (ge) gfree(ge, info->escher->blips);
  for (PptBlipStoreEntry& e : info->blipStore)
    if (e.converted && ge) disposeThing(ge, e.converted, 1);
  info->blipStore.clear();
  info->groups.clear();
  if (info->cvtState) info->cvtState->escher.state = nullptr;
  delete info->escher;
  delete info->opt;
  info->escher = nullptr;
  info->opt = nullptr;
}

namespace {

// Whether the shape's properties fill it or draw its line, as set in the file.
bool framed() {
  uint32_t fill = 0, line = 0;
  return (pptShapeOptValue(kFillFlags, &fill) && (fill & kFilledSet) == kFilledSet) ||
         (pptShapeOptValue(kLineFlags, &line) && (line & kLinedSet) == kLinedSet);
}

// Takes the thing out of the group, without disposing of it; false if it is not there.
bool detach(thing* group, thing* t) {
  auto* g = group ? static_cast<GroupData*>(group->data) : nullptr;
  if (!g || !t) return false;
  for (int i = g->count - 1; i >= 0; --i)
    if (g->members[i] == t) {
      std::copy(g->members + i + 1, g->members + g->count, g->members + i);
      --g->count;
      return true;
    }
  return false;
}

}  // namespace

namespace {

// A turned shape's text turns with it about the shape's middle (PowerPoint turns
// clockwise, a text's angle is counter-clockwise in ten-thousandths of a degree),
// where it stood level. A text is never drawn mirrored, as LibreOffice draws it.
void turnWithShape(GE* ge, thing* text, const thing* shape) {
  const EscherOptRecord* o = ppt->opt;
  if (!text || !shape || text->kind != TEXTBOX || !o) return;
  // The shape turns, then flips: a flip across turns the text the other way, one
  // upside down half round more.
  const bool across = ppt->scratch.shapeFlags & kSpFlipH, down = ppt->scratch.shapeFlags & kSpFlipV;
  const int turn = (o->xform.flags & kRotationPending) ? o->xform.angle : 0;
  const int degrees = ((((across != down ? -turn : turn) + (down ? 180 : 0)) % 360) + 360) % 360;
  if (degrees == 0) return;
  const int32_t angle = (360 - degrees) * 10000;
  text->attr.w[TA_ANGLE] = angle;
  auto* d = static_cast<TextboxData*>(text->data);
  for (int i = 0; d && d->children && i < d->childCount; ++i)
    if (d->children[i]) d->children[i]->attr.w[TA_ANGLE] = angle;
  // The text turns about its anchor point (its first line's origin): that point
  // goes where the turn takes it about the shape's middle.
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double sx = (double(shape->extent.left) + shape->extent.right) / 2,
               sy = (double(shape->extent.top) + shape->extent.bottom) / 2;
  const double tx = double(text->extent.left) + (d ? d->textOffsetX : 0) - sx,
               ty = double(text->extent.top) + (d ? d->textOffsetY : 0) - sy;
  shiftThing(ge, text, int(std::lround(tx * c - ty * s - tx)), int(std::lround(ty * c + tx * s - ty)));
  calcExtents(ge, text);
}

}  // namespace

void pptShapeEnd(GE* ge, CvtState* st) {
  pptScratch& s = ppt->scratch;
  // A text box's text is its content, unless the file fills or lines its frame.
  const bool make = ppt->escher && s.shapePending && (s.slideMode || s.mainMasterMode) && s.placeholderId < 0 &&
                    !(s.shapeFlags & (kSpGroup | kSpPatriarch)) &&
                    !(s.shapeKind == kTextBoxShape && s.shapeHasText && !framed()) &&
                    (st->escher.flags & kEscAnchorSet) && ge->paintList;
  if (make) {
    if (!ppt->optBuffer.empty()) processOPTBuf(ge, st, ppt->optBuffer.data(), int(ppt->optBuffer.size()));
    Extent anchor = st->escher.anchor;
    // The shape's text came first (its text box ends before the shape does): it
    // goes back after the shape's things.
    const bool moved = s.shapeTextGroup == ge->paintList && detach(s.shapeTextGroup, s.shapeText);
    st->escher.flags |= kEscShapePending;
    pptAddPaintObject(ge, st, s.shapeKind, &anchor);
    st->escher.flags = uint8_t(st->escher.flags & ~kEscShapePending);
    if (moved && !tAddToGroup(ge, s.shapeTextGroup, s.shapeText, -1)) disposeThing(ge, s.shapeText, 1);
    else if (moved) turnWithShape(ge, s.shapeText, st->escher.lastShape);
  }
  s.shapeText = s.shapeTextGroup = nullptr;
  doRecolorInfoAtom(ge, st, nullptr, 1, make ? st->escher.lastShape : nullptr);
  if ((s.shapeFlags & kSpBackground) && ppt->escher && (s.slideMode || s.mainMasterMode || s.titleMasterMode)) {
    if (!ppt->optBuffer.empty()) processOPTBuf(ge, st, ppt->optBuffer.data(), int(ppt->optBuffer.size()));
    pptSetBackground(ge, st);
  }
  escher_clear_pending(ge, st);
  s.shapePending = false;
  ppt->optBuffer.clear();
}

// --- Groups ---------------------------------------------------------------------------

namespace {

PptGroupFrame* innermost() { return ppt->groups.empty() ? nullptr : &ppt->groups.back(); }

Extent converted(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return {ppt_convert_coord(ge, st, left), ppt_convert_coord(ge, st, top), ppt_convert_coord(ge, st, right),
          ppt_convert_coord(ge, st, bottom)};
}

int32_t mapped(int64_t v, int64_t origin, int64_t from, int64_t fromSize, int64_t to, int64_t toSize) {
  const double r = double(to) + double(v - origin - from) * double(toSize) / double(fromSize) + double(origin);
  return escher_clamp_coord(int64_t(std::llround(std::clamp(r, -1e12, 1e12))));
}

}  // namespace

namespace {

// Opens a group; with `make` a GROUP thing takes the shapes that follow.
void pushGroup(GE* ge, CvtState* st, bool make) {
  PptGroupFrame f;
  if (make && ge->paintList) {
    f.group = CvtPartGenesis2(ge, st, GROUP, &st->curAttrs);
    if (f.group) {
      f.previous = ge->paintList;
      ge->paintList = f.group;
    }
  }
  ppt->groups.push_back(f);
}

}  // namespace

void pptStartSpgrContainer(GE* ge, CvtState* st) {
  const pptScratch& s = ppt->scratch;
  // The drawing's outermost group is the page itself.
  pushGroup(ge, st, !ppt->groups.empty() && (s.slideMode || s.mainMasterMode));
}

bool pptGroupAnchor(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom, bool child) {
  PptGroupFrame* f = innermost();
  if (ppt->scratch.shapeFlags & kSpGroup) {
    if (f && f->group) {
      f->anchor = converted(ge, st, left, top, right, bottom);
      f->haveAnchor = true;
      // The group's turn and flips are its own, applied when it closes; they
      // belong to none of its shapes.
      if (EscherOptRecord* o = ppt->opt) {
        // The turn is in the group shape's property table, which is read when the
        // shape ends, after its anchor.
        const int turn = pptShapeTurn();
        f->rotated = turn != 0 || ((o->xform.flags & kRotationPending) && o->xform.angle % 360 != 0);
        f->angle = turn != 0 ? turn : o->xform.angle;
        f->flips = o->flipBits & (kFlipH | kFlipV);
        o->xform.flags &= ~kRotationPending;
        o->xform.angle = 0;
        o->flipBits &= ~(kFlipH | kFlipV);
      }
    }
    return true;
  }
  return child && !(f && f->group);
}

void doDRAWSpgr(GE* ge, CvtState* st, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  PptGroupFrame* f = innermost();
  if (!f || !f->group) return;
  f->child = converted(ge, st, left, top, right, bottom);
  f->haveChild = true;
}

namespace {

// Closes the innermost group: its paint list gives way to the one before, and a
// group without members is disposed. The frame's group is null when nothing is
// left of it; else its extents are computed.
PptGroupFrame popGroup(GE* ge) {
  if (ppt->groups.empty()) return {};
  PptGroupFrame f = ppt->groups.back();
  ppt->groups.pop_back();
  if (!f.group) return f;
  ge->paintList = f.previous;
  const auto* members = static_cast<const GroupData*>(f.group->data);
  if (!members || members->count == 0) {
    disposeThing(ge, f.group, 1);
    f.group = nullptr;
    return f;
  }
  calcExtents(ge, f.group);
  return f;
}

}  // namespace

void pptEndSpgrContainer(GE* ge, CvtState* st) {
  const PptGroupFrame f = popGroup(ge);
  if (!f.group) return;
  // A group turned by about a quarter turn stores its anchor turned with it (width
  // and height swapped), as any shape does: its space goes into the box it has
  // before the turn, which then turns about the same middle, where its shapes were
  // squeezed into the turned box.
  Extent anchor = f.anchor;
  if (f.rotated) {
    const ShapeRotation turn{kRotationPending, ((f.angle % 360) + 360) % 360};
    escher_rotate_extent(ge, &turn, &f.anchor, &anchor);
  }
  const int64_t cw = int64_t(f.child.right) - f.child.left, ch = int64_t(f.child.bottom) - f.child.top;
  const int64_t aw = int64_t(anchor.right) - anchor.left, ah = int64_t(anchor.bottom) - anchor.top;
  if (f.haveAnchor && f.haveChild && cw >= 1 && ch >= 1 && aw > 0 && ah > 0) {
    // The members' extent, carried from the group's space into its anchor.
    const Extent e = f.group->extent;
    const Extent target = {mapped(e.left, ge->pageOriginX, f.child.left, cw, anchor.left, aw),
                           mapped(e.top, ge->pageOriginY, f.child.top, ch, anchor.top, ah),
                           mapped(e.right, ge->pageOriginX, f.child.left, cw, anchor.left, aw),
                           mapped(e.bottom, ge->pageOriginY, f.child.top, ch, anchor.top, ah)};
    escher_place_into(ge, st, f.group, target, 0);
    // Then the group turns and flips as a whole, about its centre.
    const Extent& e2 = f.group->extent;
    const Point centre{int32_t((int64_t(e2.left) + e2.right) / 2), int32_t((int64_t(e2.top) + e2.bottom) / 2)};
    if (f.rotated) {
      ppt_apply_angle_to_text(ge, st, f.group, f.angle);
      escher_rotate_about(ge, f.group, 360 - f.angle, centre);
      calcExtents(ge, f.group);
    }
    if (f.flips && ppt->opt) {
      const Point relative{int32_t(int64_t(centre.x) - ge->pageOriginX), int32_t(int64_t(centre.y) - ge->pageOriginY)};
      ppt->opt->flipBits |= f.flips;
      escher_do_flip(ge, st, f.group, &relative);
      ppt->opt->flipBits &= ~(kFlipH | kFlipV);
      calcExtents(ge, f.group);
    }
  }
  // A group of one shape, or of no size of its own, is not kept: its shapes go
  // where it would have gone.
  auto* g = static_cast<GroupData*>(f.group->data);
  if (g->count == 1 || cw < 1 || ch < 1) {
    std::vector<thing*> shapes(g->members, g->members + g->count);
    g->count = 0;
    disposeThing(ge, f.group, 1);
    for (thing* t : shapes)
      if (!cvtAddToPaintList(ge, t, -1)) disposeThing(ge, t, 1);
    return;
  }
  if (!cvtAddToPaintList(ge, f.group, -1)) disposeThing(ge, f.group, 1);
}

// --- PowerPoint 95 drawing objects ----------------------------------------------------

namespace {

// The single atom's styles for the shape converter, which takes them once.
void give95Styles(GE* ge, CvtState* st) {
  pptScratch& s = ppt->scratch;
  EscherState* es = pptEscher(st);
  if (!s.haveSingle95 || es->style95) return;
  auto* style = static_cast<Ppt95Style*>(gloc(ge, sizeof(Ppt95Style)));
  if (!style) return;
  const int32_t* m = s.single95;
  *style = Ppt95Style{m[0], m[1], m[2], m[3], uint32_t(m[4]), uint32_t(m[5]), m[6], m[7], uint32_t(m[8]), m[9],
                      uint32_t(m[10]), uint32_t(m[11])};
  es->style95 = style;
}

bool drawing95() {
  const pptScratch& s = ppt->scratch;
  return s.slideMode || s.mainMasterMode || s.titleMasterMode;
}

// The page origin plus the middle of a PowerPoint 95 slide.
Point centre95(GE* ge) { return {ge->pageOriginX + 5000, ge->pageOriginY + 3750}; }

}  // namespace

void pptStartOEShape(GE* ge, CvtState* st, uint32_t instance) {
  pptShapeBegin(ge, st);
  ppt->scratch.background95 = instance == 28;
}

void doOESingleAtom(GE*, CvtState*, const int32_t (&members)[21]) {
  pptScratch& s = ppt->scratch;
  std::copy(members, members + 21, s.single95);
  s.haveSingle95 = true;
}

void doOEShapeAtom(GE*, CvtState* st, uint32_t parent, int32_t kind, const Extent& rect) {
  pptScratch& s = ppt->scratch;
  if (!drawing95()) return;
  s.shapeKind = kind;
  s.anchor = rect;
  s.haveAnchor = true;
  // A placeholder's shape is its placeholder's, made by the template.
  s.shapePending = parent != kPptOEPlaceholder;
  if (s.shapePending) st->escher.flags |= kEscAnchorSet;
}

void pptEndOEShape(GE* ge, CvtState* st) {
  pptScratch& s = ppt->scratch;
  if (s.background95 && drawing95()) {
    // The page's background from the styles: the template's fill and colour, or
    // the slide's fill and both colours.
    give95Styles(ge, st);
    ppt_set_current_attrs95(ge, st);
    const ThingAttr& a = st->curAttrs;
    int32_t first = a.w[TA_FILL_FG], second = a.w[TA_FILL_BG];
    if (s.mainMasterMode && ge->tmpl) {
      if (a.w[TA_FILL_TYPE] == 6) std::swap(first, second);
      int32_t* w = ge->tmpl->masters[0].backgroundWords;
      w[0] = a.w[TA_FILL_PAT];
      w[1] = a.w[TA_FILL_TYPE];
      w[3] = first;
    } else if (s.slideMode && ge->pages && ge->curPage >= 0 && ge->curPage < ge->pageCount) {
      Page& page = ge->pages[ge->curPage];
      page.backgroundWords[0] = a.w[TA_FILL_PAT];
      page.backgroundWords[1] = a.w[TA_FILL_TYPE];
      page.backgroundWords[2] = first;
      page.backgroundWords[3] = second;
      page.pageFlags |= 0x04;
    }
  }
  if (s.shapePending && drawing95() && ge->paintList && !s.background95) {
    give95Styles(ge, st);
    Extent anchor = s.anchor;
    st->escher.flags |= kEscShapePending;
    pptAddPaintObject95(ge, st, s.shapeKind, &anchor);
    st->escher.flags = uint8_t(st->escher.flags & ~kEscShapePending);
  }
  s.shapePending = false;
  s.background95 = false;
  st->escher.flags = uint8_t(st->escher.flags & ~kEscAnchorSet);
}

void pptStartOEGroup(GE* ge, CvtState* st) { pushGroup(ge, st, drawing95()); }

void pptEndOEGroup(GE* ge, CvtState*) {
  const PptGroupFrame f = popGroup(ge);
  if (f.group && !cvtAddToPaintList(ge, f.group, -1)) disposeThing(ge, f.group, 1);
}

void doOEPolyAtom(GE* ge, CvtState* st, const Extent& rect, uint32_t parent) {
  if (parent != kPptOEPolygon) return;
  const Point c = centre95(ge);
  ppt->scratch.polyAnchor95 = {ppt_convert_coord(ge, st, rect.left) + c.x, ppt_convert_coord(ge, st, rect.top) + c.y,
                               ppt_convert_coord(ge, st, rect.right) + c.x, ppt_convert_coord(ge, st, rect.bottom) + c.y};
}

void doGPointArray(GE* ge, CvtState* st, const std::vector<Point>& points, uint32_t parent) {
  pptScratch& s = ppt->scratch;
  if (points.empty() || !drawing95() || !ge->paintList) return;
  // PowerPoint 95 points count from the slide's middle; the path takes the page
  // origin on top.
  std::vector<Point> moved(points);
  for (Point& p : moved) p = {escher_clamp_coord(int64_t(p.x) + 5000), escher_clamp_coord(int64_t(p.y) + 3750)};
  EscherAddShapePath(ge, st, moved.data(), int32_t(moved.size()));
  if (parent != kPptOEPolygon || !st->escher.pendingPath) return;
  give95Styles(ge, st);
  ppt_set_current_attrs95(ge, st);
  thing* t = CvtPartGenesis2(ge, st, POLYLINE, &st->curAttrs);
  if (!t) return;
  t->paths = std::exchange(st->escher.pendingPath, nullptr);
  t->npaths = 1;
  calcExtents(ge, t);
  const Extent a = std::exchange(s.polyAnchor95, Extent{});
  if (a.right > a.left || a.bottom > a.top) shiftThing(ge, t, a.left - t->extent.left, a.top - t->extent.top);
  if (!cvtAddToPaintList(ge, t, -1)) {
    disposeThing(ge, t, 1);
    return;
  }
  st->escher.lastShape = t;
}
