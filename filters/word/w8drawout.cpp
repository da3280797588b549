// The shape anchored at a text position, converted through the Office-drawing
// shape converter into a graphics document and written as a framed picture.
#include "w8drawout.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cvtcmap.h"
#include "cvtpage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "cvtxform.h"
#include "escher.h"
#include "escherrec.h"
#include "gedoc.h"
#include "kgwrite.h"
#include "w6attr.h"
#include "w6global.h"
#include "w6pap.h"
#include "w6pic.h"
#include "w6sep.h"
#include "w6picout.h"
#include "w6write.h"
#include "wpbead.h"

namespace {

constexpr int kMaxGroupDepth = 64;

// Mils of the drawing stay within +-2^30, so that the page's origin and the
// sizes of things can be added to them; a damaged anchor saturates.
int32_t drawingMils(double v) {
  constexpr double kLimit = 1 << 30;
  return v != v ? 0 : static_cast<int32_t>(std::clamp(v, -kLimit, kLimit));
}

// The width and height of a rectangle whose sides may be anywhere in 32 bits.
int64_t widthOf(const Extent& e) { return int64_t{e.right} - e.left; }
int64_t heightOf(const Extent& e) { return int64_t{e.bottom} - e.top; }

// A linear map from a group's own coordinates to mils of the drawing.
struct Mapping {
  double sx = 1, sy = 1, ox = 0, oy = 0;
  Extent apply(const Extent& e) const {
    return {drawingMils(ox + e.left * sx), drawingMils(oy + e.top * sy), drawingMils(ox + e.right * sx),
            drawingMils(oy + e.bottom * sy)};
  }
};

Mapping mapInto(const Extent& from, const Extent& to) {
  Mapping m;
  const double w = static_cast<double>(widthOf(from)), h = static_cast<double>(heightOf(from));
  m.sx = w > 0 ? static_cast<double>(widthOf(to)) / w : 1;
  m.sy = h > 0 ? static_cast<double>(heightOf(to)) / h : 1;
  m.ox = to.left - from.left * m.sx;
  m.oy = to.top - from.top * m.sy;
  return m;
}

// A property table's six-byte entries applied to the converter's record, while
// they fit the record and the converter accepts their numbers; complex data
// follows them and is not needed here. The picture's store index through pib.
void applyOptions(GE* ge, CvtState* st, KvByteReader rec, const EscherRecordHeader& h, int32_t* pib) {
  int previous = 0;
  const size_t n = std::min<size_t>(h.instance, h.length / 6);
  for (size_t k = 0; k < n; ++k) {
    const uint16_t word = rec.le16();
    const uint32_t value = rec.le32();
    const int id = word & 0x3FFF;
    if (!escher_validate_opt_pid(id, previous)) break;
    if (id == 260 && (word & 0x4000) && pib) *pib = static_cast<int32_t>(value);
    EscherProcessOPT(ge, st, id, value, 0, 0);
    previous = id;
  }
}

Extent rect(const KvByteReader& rec) {
  return {static_cast<int32_t>(rec.le32At(0)), static_cast<int32_t>(rec.le32At(4)),
          static_cast<int32_t>(rec.le32At(8)), static_cast<int32_t>(rec.le32At(12))};
}

// The border that a shape's line gives the frame of its picture or text box:
// eighths of a point from the width in EMU (6 when not given, none without a
// line) in the Word colour of the line; with shading, the solid fill of a filled
// shape in its fill colours (white when not given).
void W8ShapeBorder(FilterGlobal* g, const EscherOptRecord& o, bool shading, WpBorderGroup* set) {
  BRC brc{};
  if (!(o.lineFlags & kLineFlagNoLine)) {
    const int64_t eighths = (o.lineBits & kLineWidth) ? int64_t{o.lineWidth} * 8 / 12700 : 6;
    brc.width = static_cast<uint8_t>(std::clamp<int64_t>(eighths, 0, 255));
    brc.type = 1;
    brc.ico = static_cast<uint8_t>((o.lineBits & kLineColor) ? W8GetColorIndex(g, static_cast<uint32_t>(o.lineColor)) : 0);
  }
  OutBorders(g, W6_BM_TOP | W6_BM_LEFT | W6_BM_RIGHT | W6_BM_BOTTOM, &brc, &brc, &brc, &brc, nullptr, nullptr, nullptr,
             set);
  const bool filled = (o.fillBits & kFillFilled) ? (o.fillFlags & 1) != 0 : (o.fillBits & kFillColor) != 0;
  if (!shading || !filled) return;
  auto colour = [&](uint64_t bit, int32_t rgb) {
    return W8GetColorIndex(g, (o.fillBits & bit) ? static_cast<uint32_t>(rgb) : 0xFFFFFFu);
  };
  // The colours are named whole: a table grown by the drawings' colours passes
  // the five bits of a shading word.
  int pattern;
  get_shading_value(1, &pattern);
  set->borderMask |= WP_BM_SHADING;
  set->v.fgColor = WpGetColor(g, colour(kFillColor, o.fillColor));
  set->v.bgColor = WpGetColor(g, colour(kFillBackColor, o.fillBackColor));
  set->v.shadingStyle = pattern;
}

struct DrawingReader {
  FilterGlobal* g;
  GE* ge;
  CvtState* st;
  EscherState* es;
  const std::vector<uint8_t>& bytes;
  // The line and fill of the last shape that drew a picture of the store.
  std::optional<EscherOptRecord> pictureLook;

  int paintCount() const {
    return ge->paintList && ge->paintList->data ? static_cast<GroupData*>(ge->paintList->data)->count : 0;
  }

  // The blip of store entry pib (from 1): in the drawing group, or in the
  // WordDocument stream at the entry's delay offset. Its record bytes.
  std::vector<uint8_t> storeBlip(int32_t pib) {
    std::vector<uint8_t> out;
    const std::vector<W8StoreEntry>& store = g->drawing.store;
    if (pib < 1 || static_cast<size_t>(pib) > store.size()) return out;
    const W8StoreEntry& s = store[static_cast<size_t>(pib) - 1];
    if (s.blipLength) return {bytes.begin() + static_cast<long>(s.blipOffset),
                              bytes.begin() + static_cast<long>(s.blipOffset + s.blipLength)};
    if (!g->wordStream) return out;
    OleHandle* was = g->curStream;
    g->curStream = g->wordStream;
    const uint32_t size = WFStreamSize(g), at = s.delayOffset();
    if (at < size && size - at >= kEscherHeaderSize) {
      uint8_t header[kEscherHeaderSize];
      WFSeek(g, static_cast<long>(at), SEEK_SET);
      WFRead(g, header, sizeof header);
      const uint32_t length = KvByteReader(header, sizeof header).le32At(4);
      if (length <= size - at - kEscherHeaderSize) {
        out.assign(header, header + sizeof header);
        out.resize(kEscherHeaderSize + length);
        WFRead(g, out.data() + kEscherHeaderSize, length);
      }
    }
    g->curStream = was;
    return out;
  }

  // Draws the store's picture into the anchor; true when the page got it.
  bool picture(int32_t pib, const Extent& anchor) {
    const std::vector<uint8_t> record = storeBlip(pib);
    W8Blip blip;
    if (record.empty() || !ReadEscherBlipInfo(record.data(), record.size(), &blip)) return false;
    const int before = paintCount();
    st->picRect[0] = anchor.left;
    st->picRect[1] = anchor.top;
    st->picRect[2] = anchor.right;
    st->picRect[3] = anchor.bottom;
    W8DrawBlip(ge, st, record.data() + blip.offset, blip.length, blip);
    const int after = paintCount();
    if (after <= before) return false;
    st->escher.lastShape = static_cast<GroupData*>(ge->paintList->data)->members[after - 1];
    // The shape's crop cuts the picture placed in its anchor.
    escher_crop_placed_picture(ge, st, st->escher.lastShape);
    return true;
  }

  // One shape container: its type, properties and anchor; made at the anchor the
  // mapping gives (the whole drawing for the shape of the anchor itself).
  void shape(size_t body, size_t end, const Mapping& map, const Extent& whole, bool child) {
    *es->opt = EscherOptRecord{};
    es->shapeType = 0;
    uint32_t flags = 0;
    Extent anchor = whole;
    bool anchored = !child;
    int32_t pib = 0;
    EscherRecordHeader h;
    for (size_t pos = body; EscherReadHeader(bytes.data(), end, pos, &h); pos += kEscherHeaderSize + h.length) {
      const KvByteReader rec(bytes.data() + pos + kEscherHeaderSize, h.length);
      if (h.type == 0xF00A && h.length >= 8) {
        es->shapeType = static_cast<int32_t>(h.instance);
        es->shapeId = static_cast<int32_t>(rec.le32At(0));
        flags = rec.le32At(4);
      } else if (h.type == 0xF00B) {
        applyOptions(ge, st, rec, h, &pib);
      } else if (h.type == 0xF00F && h.length >= 16 && child) {
        anchor = map.apply(rect(rec));
        anchored = true;
      }
    }
    es->opt->flipBits = ((flags & 0x40) ? kFlipH : 0) | ((flags & 0x80) ? kFlipV : 0);
    if (!anchored || (flags & 0x5)) return;  // group and top shapes make nothing
    if (pib && picture(pib, anchor)) {
      pictureLook = *es->opt;
    } else {
      st->escher.flags |= kEscShapePending;
      Extent a = anchor;
      pptAddPaintObject(ge, st, es->shapeType, &a);
      st->escher.flags &= static_cast<uint8_t>(~kEscShapePending);
    }
    text(anchor);
  }

  // The shape's own text: the range of the text-box story that an entry of the
  // main text's table, else of the headers' table, names by the shape's id,
  // as a text box over the shape, as wide as it.
  void text(const Extent& anchor) {
    for (const bool header : {false, true}) {
      const TextBoxTable& t = header ? g->headerTextBoxes : g->textBoxes;
      for (size_t j = 0; j < t.boxes.size() && j + 1 < t.cps.size(); ++j) {
        if (t.boxes[j].lid != es->shapeId) continue;
        thing* box = W8CreateGraphicTextbox(g, ge, st, header, t.cps[j], t.cps[j + 1]);
        if (!box) return;
        Extent a = anchor;
        escher_add_origin(ge, &a);
        box->extent.left = a.left;
        box->extent.top = a.top;
        static_cast<TextboxData*>(box->data)->fieldWidth = static_cast<int32_t>(std::clamp<int64_t>(widthOf(a), 0, INT32_MAX));
        calcExtents(ge, box);
        if (!cvtAddToPaintList(ge, box, -1)) disposeThing(ge, box, 1);
        return;
      }
    }
  }

  // A group container: its first shape holds the group's own rectangle, which the
  // children's anchors are given in, and the group's turn and flips. A group of
  // two or more children with a rectangle of its own turns and flips as a whole
  // about its centre; one of a single child, or of an empty rectangle, hands its
  // children on as they are.
  void group(size_t body, size_t end, const Mapping& map, const Extent& into, int depth) {
    EscherRecordHeader h;
    Mapping inner = map;
    bool first = true, haveChild = false;
    Extent child{};
    uint32_t flips = 0;
    int32_t angle = 0;
    int children = 0;
    const int before = paintCount();
    for (size_t pos = body; EscherReadHeader(bytes.data(), end, pos, &h); pos += kEscherHeaderSize + h.length) {
      const size_t b = pos + kEscherHeaderSize, e = b + h.length;
      if (h.type == 0xF004 && first) {
        first = false;
        EscherRecordHeader r;
        Extent anchor = into;
        *es->opt = EscherOptRecord{};
        for (size_t q = b; EscherReadHeader(bytes.data(), e, q, &r); q += kEscherHeaderSize + r.length) {
          const KvByteReader rec(bytes.data() + q + kEscherHeaderSize, r.length);
          if (r.type == 0xF009 && r.length >= 16) child = rect(rec), haveChild = true;
          if (r.type == 0xF00F && r.length >= 16 && depth > 1) anchor = map.apply(rect(rec));
          if (r.type == 0xF00A && r.length >= 8) {
            const uint32_t f = rec.le32At(4);
            flips = ((f & 0x40) ? kFlipH : 0) | ((f & 0x80) ? kFlipV : 0);
          }
          if (r.type == 0xF00B) applyOptions(ge, st, rec, r, nullptr);
        }
        if (es->opt->xform.flags & kRotationPending) angle = es->opt->xform.angle % 360;
        if (haveChild) inner = mapInto(child, anchor);
      } else if (h.type == 0xF004) {
        ++children;
        shape(b, e, inner, into, true);
      } else if (h.type == 0xF003 && depth < kMaxGroupDepth) {
        ++children;
        group(b, e, inner, into, depth + 1);
      }
    }
    const int after = paintCount();
    if (children < 2 || !haveChild || widthOf(child) < 1 || heightOf(child) < 1 ||
        (!angle && !flips) || after <= before)
      return;
    thing** members = static_cast<GroupData*>(ge->paintList->data)->members;
    Extent all = members[before]->extent;
    for (int k = before + 1; k < after; ++k) {
      const Extent& x = members[k]->extent;
      all = {std::min(all.left, x.left), std::min(all.top, x.top), std::max(all.right, x.right),
             std::max(all.bottom, x.bottom)};
    }
    const Point centre{static_cast<int32_t>((int64_t{all.left} + all.right) / 2),
                       static_cast<int32_t>((int64_t{all.top} + all.bottom) / 2)};
    const Point relative{static_cast<int32_t>(int64_t{centre.x} - ge->pageOriginX),
                         static_cast<int32_t>(int64_t{centre.y} - ge->pageOriginY)};
    for (int k = before; k < after; ++k) {
      thing* t = members[k];
      if (angle) {
        ppt_apply_angle_to_text(ge, st, t, angle);
        escher_rotate_about(ge, t, 360 - angle, centre);
      }
      if (flips) {
        es->opt->flipBits = flips;
        escher_do_flip(ge, st, t, &relative);
        es->opt->flipBits = 0;
      }
      calcExtents(ge, t);
    }
  }
};

}  // namespace

namespace {

// The shape list of a drawing's conversion goes with it, also when a damaged
// drawing ends the conversion midway.
struct ShapeListScope {
  GE* ge;
  EscherState& es;
  ~ShapeListScope() {
    gfree(ge, es.shapes);
    es.shapes = nullptr;
  }
};

}  // namespace

bool W8ConvertShape(FilterGlobal* g, const W8ShapeEntry& entry, int32_t width, int32_t height,
                    W6ConvertedPicture* out, WpBorderGroup* border) {
  const std::vector<uint8_t>& bytes = g->drawing.bytes;
  if (entry.offset > bytes.size() || entry.length > bytes.size() - entry.offset || width <= 0 || height <= 0)
    return false;
  W6Conversion c;
  EscherState es{};
  EscherOptRecord opt{};
  es.opt = &opt;
  ShapeListScope shapes{&c.ge, es};
  bool ok = false;
  if (cvtAppendPage(&c.ge, c.st.get(), &c.ge.defAttr)) {
    mlKvColormap(&c.ge);
    c.st->escher.state = &es;
    DrawingReader r{g, &c.ge, c.st.get(), &es, bytes, std::nullopt};
    const Extent whole{0, 0, width, height};
    EscherRecordHeader h;
    if (EscherReadHeader(bytes.data(), entry.offset + entry.length, entry.offset, &h)) {
      const size_t body = entry.offset + kEscherHeaderSize, end = body + h.length;
      if (h.type == 0xF003)
        r.group(body, end, Mapping{}, whole, 1);
      else
        r.shape(body, end, Mapping{}, whole, false);
    }
    escher_clear_pending(&c.ge, c.st.get());
    ok = c.objects() > 0 && W8WriteGraphics(&c.ge, c.st.get(), out);
    if (ok && border && r.pictureLook) W8ShapeBorder(g, *r.pictureLook, false, border);
    c.st->escher.state = nullptr;
  }
  return ok;
}

void ReadEscherForTextbox(FilterGlobal* g, const W8ShapeEntry& entry, WpBorderGroup* border) {
  const std::vector<uint8_t>& bytes = g->drawing.bytes;
  if (entry.offset > bytes.size() || entry.length > bytes.size() - entry.offset) return;
  W6Conversion c;
  EscherState es{};
  EscherOptRecord opt{};
  es.opt = &opt;
  ShapeListScope shapes{&c.ge, es};
  c.st->escher.state = &es;
  EscherRecordHeader h, r;
  if (EscherReadHeader(bytes.data(), entry.offset + entry.length, entry.offset, &h) && h.type == 0xF004) {
    const size_t body = entry.offset + kEscherHeaderSize, end = body + h.length;
    for (size_t q = body; EscherReadHeader(bytes.data(), end, q, &r); q += kEscherHeaderSize + r.length)
      if (r.type == 0xF00B)
        applyOptions(&c.ge, c.st.get(), KvByteReader(bytes.data() + q + kEscherHeaderSize, r.length), r, nullptr);
    W8ShapeBorder(g, opt, true, border);
  }
  c.st->escher.state = nullptr;
}

namespace {

// The anchor record with the position references the shape's own options give
// (posrelh and posrelv, in its primary or tertiary options), which Word reads over
// the record's bx and by: LibreOffice leaves those at "text" for a shape placed on
// the page. A character or line reference is the column's or the paragraph's.
// Calls each (id, value) of the simple options of a shape's primary and tertiary
// option tables.
template <typename Each>
void eachShapeOption(const FilterGlobal* g, const W8ShapeEntry* e, Each each) {
  const std::vector<uint8_t>& bytes = g->drawing.bytes;
  if (!e || e->offset > bytes.size() || e->length > bytes.size() - e->offset) return;
  const size_t end = e->offset + e->length;
  EscherRecordHeader sp, r;
  if (!EscherReadHeader(bytes.data(), end, e->offset, &sp) || sp.type != 0xF004) return;
  const size_t body = e->offset + kEscherHeaderSize, stop = body + sp.length;
  for (size_t q = body; EscherReadHeader(bytes.data(), stop, q, &r); q += kEscherHeaderSize + r.length) {
    if (r.type != 0xF00B && r.type != 0xF122) continue;
    const KvByteReader in(bytes.data() + q + kEscherHeaderSize, r.length);
    for (size_t k = 0; k < r.instance && 6 * k + 6 <= r.length; ++k)
      each(in.le16At(6 * k) & 0x3FFFu, in.le32At(6 * k + 2));
  }
}

FSPA withShapeReferences(const FilterGlobal* g, const FSPA& anchor, const W8ShapeEntry* e) {
  FSPA s = anchor;
  eachShapeOption(g, e, [&](unsigned id, uint32_t value) {
    if (id == 0x0390) s.bx = static_cast<uint8_t>(value <= 2 ? value : 2);
    if (id == 0x0392) s.by = static_cast<uint8_t>(value <= 2 ? value : 2);
  });
  return s;
}

// Where a drawing in a table cell stands across the cell, for the paragraph that
// holds it: its horizontal alignment (posh: left, centred, right, inside and
// outside, the last two as on an odd page), else its offset from the cell's left
// edge when that is what it is placed from.
void placeInCell(FilterGlobal* g, const FSPA& shape, const W8ShapeEntry* e) {
  uint32_t posh = 0;
  eachShapeOption(g, e, [&](unsigned id, uint32_t value) {
    if (id == 0x038F) posh = value;
  });
  static constexpr int kJc[] = {-1, 0, 1, 2, 0, 2};
  g->cellDrawing.jc = posh < 6 ? kJc[posh] : -1;
  g->cellDrawing.indent = g->cellDrawing.jc < 0 && shape.bx == 2 ? std::max(shape.xaLeft, 0) : -1;
}

}  // namespace

int WhichOfficeArtObj(FilterGlobal* g, int32_t cp, const FSPA** shape, const W8ShapeEntry** entry, int* textBox) {
  const bool header = cp >= static_cast<int32_t>(g->fib.ccpText);
  const FspaTable& t = header ? g->fspaHeader : g->fspaMain;
  const int32_t start = header ? static_cast<int32_t>(g->fib.ccpText + g->fib.ccpFtn) : 0;
  for (size_t i = 0; i < t.shapes.size() && i + 1 < t.cps.size(); ++i) {
    if (cp < start + t.cps[i] || cp >= start + t.cps[i + 1]) continue;
    *shape = &t.shapes[i];
    *entry = W8FindShape(g->drawing, (*shape)->spid);
    // A shape with an entry of the story's text-box table holds text.
    const TextBoxTable& boxes = header ? g->headerTextBoxes : g->textBoxes;
    for (size_t j = 0; j < boxes.boxes.size() && j + 1 < boxes.cps.size(); ++j)
      if (boxes.boxes[j].lid == (*shape)->spid) {
        *textBox = static_cast<int>(j);
        return 0;
      }
    if (!*entry) return -1;
    return 2;
  }
  return -1;
}

namespace {

// The frame margins (mils) that keep the text off the side of a shape that Word
// leaves empty: a square or tight wrap (wr 2 or 4) on the left only, the right
// only or the larger side only (wrk 1, 2, 3), in the column of the anchor's
// section that holds the shape. The margin reaches the column's edge, a point
// past it so that no sliver is left to take text. Sides within a point of each
// other count as equal, and the text then runs on the left, as LibreOffice prints
// it.
void wrapSideMargins(FilterGlobal* g, const FSPA& s, int32_t cp, int32_t* left, int32_t* right) {
  *left = *right = 0;
  if ((s.wr != 2 && s.wr != 4) || s.wrk < 1 || s.wrk > 3 || cp < 0 || cp >= static_cast<int32_t>(g->fib.ccpText))
    return;
  const W6SedTable& t = g->sedTable;
  int k = 0;
  while (k + 1 < t.count && static_cast<size_t>(k) + 1 < t.cps.size() && t.cps[static_cast<size_t>(k) + 1] <= cp) ++k;
  SEP sep;
  W6ConstructSep(g, &sep, k < t.count ? &t.entries[static_cast<size_t>(k)] : nullptr, nullptr);
  const int64_t columns = int64_t{sep.ccolM1} + 1, gap = sep.dxaColumns;
  const int64_t area = int64_t{sep.xaPage} - sep.dxaLeft - sep.dxaRight - sep.dzaGutter;
  const int64_t width = (area - (columns - 1) * gap) / columns;
  if (width <= 0) return;
  // The shape's sides from the left of the text area (a column reference is its own
  // column's), and the column they lie in.
  const int64_t shift = s.bx == 1 ? -(int64_t{sep.dxaLeft} + sep.dzaGutter) : 0;
  const int64_t x0 = s.xaLeft + shift, x1 = s.xaRight + shift;
  const int64_t column = s.bx == 2 ? 0 : std::clamp<int64_t>((x0 + x1) / 2 / (width + gap), 0, columns - 1);
  const int64_t columnLeft = column * (width + gap);
  const int64_t leftSide = x0 - columnLeft, rightSide = columnLeft + width - x1;
  constexpr int64_t kPoint = 20;
  const bool textLeft = s.wrk == 1 || (s.wrk == 3 && leftSide + kPoint >= rightSide);
  const int64_t empty = std::max<int64_t>(textLeft ? rightSide : leftSide, 0) + kPoint;
  (textLeft ? *right : *left) = W6Mils(static_cast<int32_t>(std::min<int64_t>(empty, INT32_MAX)));
}

}  // namespace

void AddFramePara(FilterGlobal* g, const FSPA& s, const W6ConvertedPicture* picture, const W6Papx* holder,
                  const WpBorderGroup* border, int32_t cp) {
  auto* para = static_cast<EdParagraphBead*>(EDBeadAlloc(g->doc, ED_PARAGRAPH));
  if (holder) {
    PAP pap;
    W6ConstructPap(g, &pap, holder, nullptr);
    OutParaAttr(g, &pap, nullptr, &para->attrs, nullptr);
  }
  if (border && border->borderMask) para->attrs->border = *border;
  WpFrameGroup& fr = para->attrs->frame;
  fr.frameType = 2;
  uint32_t bits = 0;
  bits |= 1u << 11;  // width given
  // A drawing keeps its exact height; a text box's paragraphs (those given their
  // properties) grow it to their text, as its lines may be taller here than Word's.
  bits |= (holder ? 2u : 1u) << 12;
  bits |= static_cast<uint32_t>(s.bx == 0 ? 1 : s.bx == 1 ? 0 : 2) << 5;
  bits |= static_cast<uint32_t>(s.by == 0 ? 1 : s.by == 1 ? 0 : 2) << 9;
  bits |= static_cast<uint32_t>(s.wr == 1 ? 1 : s.wr == 3 || s.wr == 5 ? 2 : 0);
  fr.v.frameBits = bits;
  fr.v.width = W6Mils(s.xaRight - s.xaLeft);
  fr.v.height = W6Mils(s.yaBottom - s.yaTop);
  if (picture && !fr.v.width) fr.v.width = picture->width;
  if (picture && !fr.v.height) fr.v.height = picture->height;
  fr.v.xpos = W6Mils(s.xaLeft);
  fr.v.ypos = W6Mils(s.yaTop);
  int32_t left = 0, right = 0;
  wrapSideMargins(g, s, cp, &left, &right);
  fr.v.leftFrameMargin = std::max(fr.v.leftFrameMargin, left);
  fr.v.rightFrameMargin = std::max(fr.v.rightFrameMargin, right);
  AddBeadP(g, para);
}

int doTextBox(FilterGlobal* g, bool header, const FSPA& shape, int index, const W8ShapeEntry* entry, int32_t cp) {
  const TextBoxTable& boxes = header ? g->headerTextBoxes : g->textBoxes;
  const W6Fib& f = g->fib;
  int32_t p = boxes.cps[static_cast<size_t>(index)], q = boxes.cps[static_cast<size_t>(index) + 1];
  if (header) p += static_cast<int32_t>(f.ccpTxbx), q += static_cast<int32_t>(f.ccpTxbx);
  const int32_t base = static_cast<int32_t>(f.ccpText + f.ccpFtn + f.ccpHdd + f.ccpAtn + f.ccpEdn);
  // The text must lie in the file's pieces.
  const W6Complex& clx = g->clx;
  if (q <= p || p < 0 || clx.pieceCount < 1 || clx.pieceCps.size() < static_cast<size_t>(clx.pieceCount) + 1 ||
      base + p < clx.pieceCps.front() || base + q > clx.pieceCps[static_cast<size_t>(clx.pieceCount)])
    return 1;
  // Each paragraph of the box, outside a table, is followed by a paragraph with
  // the shape's frame and the paragraph's own properties.
  WpBorderGroup border{};
  if (entry) ReadEscherForTextbox(g, *entry, &border);
  W6StoryParagraphs paragraphs;
  paragraphs.last = 2;
  if (!g->rows.rowStarted)
    paragraphs.after = [&](const W6Papx& holder) { AddFramePara(g, shape, nullptr, &holder, &border, cp); };
  // The box's text closes with a mark of its own after its last paragraph's: the
  // one position left there gives no paragraph (a last paragraph of one letter is
  // still the box's), unless it is all the box holds, whose frame is still drawn.
  OutStory(g, base + p, base + q, 0, q - p > 1 ? 1 : 0, "doTextBox : piece number exceeds limit", &paragraphs);
  return 0;
}

namespace {

// A frame anchored amid a paragraph's text: its beads go in front of the
// paragraph's first bead, where the frame of an anchor that starts the paragraph
// stands, so that the text before the anchor stays in its paragraph and the frame
// is anchored at the paragraph's first line. The paragraph's text beads and list
// number, which the frame's own paragraphs forget, are its own again after it.
class FrameInParagraph {
 public:
  explicit FrameInParagraph(FilterGlobal* g)
      : g_(g), at_(g->paraFirstSlot), from_(g->doc->numBeads), texts_(g->textBeadIndexes), list_(g->listBeadIndex) {}

  void written() {
    const int32_t moved = g_->doc->numBeads - from_;
    if (at_ >= 1 && at_ < from_ && moved > 0) {
      MoveBeadsBefore(g_, at_, from_);
      for (int32_t& i : texts_)
        if (i >= at_) i += moved;
      if (list_ >= at_) list_ += moved;
      g_->paraFirstSlot = at_ + moved;
    }
    g_->textBeadIndexes = std::move(texts_);
    g_->listBeadIndex = list_;
  }

 private:
  FilterGlobal* g_;
  int32_t at_, from_;
  std::vector<int32_t> texts_;
  int32_t list_;
};

}  // namespace

int InsertOfficeArt(FilterGlobal* g, int32_t cp) {
  // In a SHAPE field's result the drawing stands in the line, as a character does.
  W6FieldEntry* inLine = W6ShapeResult(g);
  if (inLine) inLine->shapeAnchored = true;
  const FSPA* s = nullptr;
  const W8ShapeEntry* e = nullptr;
  int box = -1;
  const int which = WhichOfficeArtObj(g, cp, &s, &e, &box);
  if (which == 0) {
    // Inside a table the box's text stays in the cell, unframed.
    const bool framed = !g->rows.rowStarted;
    // A box standing in the line takes its room there: text never runs under it,
    // whatever wrapping its anchor record gives.
    FSPA shape = withShapeReferences(g, *s, e);
    if (inLine) shape.wr = 2;
    FrameInParagraph frame(g);
    if (doTextBox(g, cp >= static_cast<int32_t>(g->fib.ccpText), shape, box, e, cp))
      InsertUnhandledMessage(g, "  - Unhandled OfficeArt Text Box -   ");
    else if (framed)
      frame.written();
    return 0;
  }
  W6ConvertedPicture converted;
  const int32_t w = W6Mils(s ? s->xaRight - s->xaLeft : 0), h = W6Mils(s ? s->yaBottom - s->yaTop : 0);
  WpBorderGroup border{};
  if (which != 2 || !W8ConvertShape(g, *e, w, h, &converted, &border)) {
    InsertUnhandledMessage(g, "  - Unhandled OfficeArt -   ");
    return 0;
  }
  // Outside a table and a line the drawing stands in a frame of its own.
  const bool framed = !g->rows.rowStarted && !inLine;
  if (!framed) {
    if (!inLine) placeInCell(g, withShapeReferences(g, *s, e), e);
    W6InsertConvertedPicture(g, std::move(converted), w, h);
    return 0;
  }
  FrameInParagraph frame(g);
  ++g->frameDepth;
  W6InsertConvertedPicture(g, std::move(converted), w, h);
  AddFramePara(g, withShapeReferences(g, *s, e), nullptr, nullptr, &border, cp);
  --g->frameDepth;
  frame.written();
  return 0;
}
