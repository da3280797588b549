// The DXF writer: the current page's drawing as entities of a release-12 drawing in
// inches (lines and polylines of every outline, curves and ellipses flattened, texts
// line by line), each in the nearest of the standard colour numbers. DXF holds
// neither pictures nor fills here: what is left out is counted and named.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cvtcmap.h"
#include "cvtstream.h"
#include "dxf.h"
#include "gedoc.h"
#include "imgpath.h"
#include "mfcore.h"
#include "sshape.h"

namespace {

// The standard colour numbers 1 to 9 and their colours (7 is black on paper).
constexpr int kAci[9][3] = {{255, 0, 0},   {255, 255, 0}, {0, 255, 0},     {0, 255, 255},  {0, 0, 255},
                            {255, 0, 255}, {0, 0, 0},     {128, 128, 128}, {192, 192, 192}};

struct DxfWriter {
  GE* ge;
  CvtState* st;
  int64_t bottom = 0;  // the drawing's lowest point: DXF's y grows upwards
  int pictures = 0, fills = 0, others = 0;

  double x(int64_t mils) const { return double(mils - ge->pageOriginX) / 1000; }
  double y(int64_t mils) const { return double(bottom - mils) / 1000; }
  void group(int code, const std::string& value) { cprintf(ge, st, "%3d\n%s\n", code, value.c_str()); }
  void group(int code, double value) { cprintf(ge, st, "%3d\n%.4f\n", code, value); }
  void group(int code, int value) { cprintf(ge, st, "%3d\n%d\n", code, value); }
};

int aciOf(GE* ge, int colour) {
  int r = 0, g = 0, b = 0;
  if (ge->cmapCount > 0) ExtractRGBCmapEntry(ge, nullptr, 0, colour, &r, &g, &b);
  int best = 7, distance = 3 * 255 + 1;
  for (int i = 0; i < 9; i++) {
    const int d = std::abs(r - kAci[i][0]) + std::abs(g - kAci[i][1]) + std::abs(b - kAci[i][2]);
    if (d < distance) best = i + 1, distance = d;
  }
  return best;
}

// An entity drawn in a colour of the document's map (a line's or a text's own).
void entity(DxfWriter& w, const char* kind, int colour) {
  w.group(0, std::string(kind));
  w.group(8, std::string("0"));
  w.group(62, aciOf(w.ge, colour));
}
void entity(DxfWriter& w, const char* kind, const thing* t) { entity(w, kind, t->attr.w[TA_LINE_FG]); }

void polyline(DxfWriter& w, const thing* t, const Point* p, int n) {
  if (n < 2) return;
  if (n == 2) {
    entity(w, "LINE", t);
    w.group(10, w.x(p[0].x)), w.group(20, w.y(p[0].y)), w.group(30, 0.0);
    w.group(11, w.x(p[1].x)), w.group(21, w.y(p[1].y)), w.group(31, 0.0);
    return;
  }
  entity(w, "POLYLINE", t);
  w.group(66, 1);
  w.group(10, 0.0), w.group(20, 0.0), w.group(30, 0.0);
  for (int i = 0; i < n; i++) {
    w.group(0, std::string("VERTEX"));
    w.group(8, std::string("0"));
    w.group(10, w.x(p[i].x)), w.group(20, w.y(p[i].y)), w.group(30, 0.0);
  }
  w.group(0, std::string("SEQEND"));
  w.group(8, std::string("0"));
}

// A path of the thing, its curves flattened.
void outline(DxfWriter& w, const thing* t, const path& p) {
  if (p.nctl == 0 || !p.ctl) {
    polyline(w, t, p.pts, p.npts);
    return;
  }
  path bezier{};
  convertPath(w.ge, &p, &bezier);
  int count = 0;
  Point* flat = nullptr;
  convertPols(1, &bezier, &count, &flat);
  polyline(w, t, flat, count);
  std::free(flat);
  gfree(w.ge, bezier.pts);
  gfree(w.ge, bezier.ctl);
}

void outlines(DxfWriter& w, const thing* t) {
  for (int i = 0; i < t->npaths && t->paths; i++) outline(w, t, t->paths[i]);
}

// A text box line by line from where its first line starts (the text's left and
// its offset below the box's top, a framed text's first baseline being a line
// lower), each line as high as its largest run and in the colour of its first run.
// A TEXT's height is its capitals', 1/1.4 of the point size. A turned box turns its
// lines about the first one's start (group 50, degrees counter-clockwise).
void texts(DxfWriter& w, const thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  if (!box) return;
  const int64_t left = int64_t(t->extent.left) + box->textOffsetX;
  std::string line;
  int size = 0, colour = -1;
  int64_t baseline = int64_t(t->extent.top) + box->textOffsetY;
  bool first = true;
  const double degrees = t->attr.w[TA_ANGLE] / 10000.0, turn = degrees * M_PI / 180;
  double startX = 0, startY = 0;
  auto flush = [&]() {
    // Sizes are ten-thousandths of a point.
    const double inches = (size > 0 ? size : 120000) / 10000.0 / 72;
    if (!first || t->npaths > 0) baseline += std::llround(inches * 1000);
    double x = w.x(left), y = w.y(baseline);
    if (first) startX = x, startY = y;
    first = false;
    if (!line.empty()) {
      entity(w, "TEXT", colour >= 0 ? colour : t->attr.w[TA_FILL_FG]);
      if (degrees != 0) {
        const double dx = x - startX, dy = y - startY;
        x = startX + dx * std::cos(turn) - dy * std::sin(turn);
        y = startY + dx * std::sin(turn) + dy * std::cos(turn);
      }
      w.group(10, x), w.group(20, y), w.group(30, 0.0);
      w.group(40, inches / 1.4);
      w.group(1, line);
      if (degrees != 0) w.group(50, degrees);
    }
    baseline += std::llround(inches * 200);
    line.clear();
    size = 0;
    colour = -1;
  };
  for (int r = 0; r < box->childCount; r++) {
    const thing* run = box->children[r];
    const auto* text = run && run->kind == TEXT ? static_cast<const TextData*>(run->data) : nullptr;
    if (!text) continue;
    size = std::max(size, int(run->attr.w[TA_SIZE]));
    if (colour < 0) colour = run->attr.w[TA_FILL_FG];
    for (int i = 0; i < text->length; i++) {
      const unsigned c = text->chars[i] & 0xFF;
      // Characters past ASCII as the \U+ escapes every reader takes whatever its
      // code page (LibreOffice reads the bytes of a release-12 file as code page 437).
      if (c == 10 || c == 13) {
        flush();
      } else if (c >= 128) {
        char escape[12];
        std::snprintf(escape, sizeof escape, "\\U+%04X", unsigned(MfUnicodeOf(static_cast<unsigned char>(c))));
        line += MfUnicodeOf(static_cast<unsigned char>(c)) ? escape : "?";
      } else {
        line += char(c < 32 ? ' ' : c);
      }
      if (c == 10 || c == 13) size = int(run->attr.w[TA_SIZE]);
    }
  }
  flush();
}

bool filled(GE* ge, const thing* t) {
  return t->kind != LINE && t->kind != STROKE && isFilled(ge, t->attr.w[TA_FILL_TYPE], t->attr.w[TA_FILL_PAT] - 1);
}

void part(DxfWriter& w, const thing* t) {
  if (!t) return;
  switch (t->kind) {
    case GROUP: {
      const auto* g = static_cast<const GroupData*>(t->data);
      for (int i = 0; g && i < g->count; i++) part(w, g->members[i]);
      return;
    }
    case TEXTBOX:
    case STXTBOX: texts(w, t); return;
    case IMAGE: w.pictures++; return;
    case LINE:
    case POLYLINE:
    case STROKE:
    case RECTANGLE:
    case REGULAR_POLY: outlines(w, t); break;
    case ELLIPSE: {
      // The polyline an ellipse makes, taken from the ellipse itself so that one
      // carrying a text has its outline too.
      path p{};
      if (extractPath(w.ge, t, &p)) outline(w, t, p);
      gfree(w.ge, p.pts);
      gfree(w.ge, p.ctl);
      break;
    }
    default: w.others++; return;
  }
  if (filled(w.ge, t)) w.fills++;
  // A shape's text where the window places it.
  if (const thing* text = t->kind == RECTANGLE || t->kind == ELLIPSE ? placeShapeText(w.ge, const_cast<thing*>(t)) : nullptr)
    texts(w, text);
}

}  // namespace

int dxfWrite(GE* ge, CvtState* st) {
  FILE* f = cvtGetFP(ge, st->fileName, "w+");
  if (!f) return 1;
  st->file = f;
  DxfWriter w{ge, st};
  thing* list = ge->paintList;
  if (list) {
    calcExtents(ge, list);
    w.bottom = list->extent.bottom;
  }
  w.group(0, std::string("SECTION"));
  w.group(2, std::string("HEADER"));
  w.group(9, std::string("$ACADVER"));
  w.group(1, std::string("AC1009"));
  // The drawing's unit is the inch, so that a reader can give it its real size.
  w.group(9, std::string("$INSUNITS"));
  w.group(70, 1);
  // The code page of the texts' bytes; what lies past ASCII is written as \U+
  // escapes besides, which a reader that takes another code page reads too.
  w.group(9, std::string("$DWGCODEPAGE"));
  w.group(3, std::string("ANSI_1252"));
  // The drawing's extents: a reader without them shows a view of its own guess,
  // LibreOffice one that leaves most texts out.
  if (list) {
    w.group(9, std::string("$EXTMIN"));
    w.group(10, w.x(list->extent.left)), w.group(20, w.y(list->extent.bottom)), w.group(30, 0.0);
    w.group(9, std::string("$EXTMAX"));
    w.group(10, w.x(list->extent.right)), w.group(20, w.y(list->extent.top)), w.group(30, 0.0);
  }
  w.group(0, std::string("ENDSEC"));
  w.group(0, std::string("SECTION"));
  w.group(2, std::string("ENTITIES"));
  part(w, list);
  w.group(0, std::string("ENDSEC"));
  w.group(0, std::string("EOF"));
  const bool ok = f == stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
  st->file = nullptr;
  if (w.pictures || w.fills || w.others)
    std::fprintf(stderr, "Warning: DXF output holds the outlines and texts; left out: %d pictures, %d fills, %d other things\n",
                 w.pictures, w.fills, w.others);
  return ok ? 0 : 1;
}
