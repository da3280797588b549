// The HPGL writer: the drawing's things as pen moves, polygons, circles and
// labels, each colour on the nearest of eight pens, and the character sizes that
// the reader calibrates its heights with.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cvtcmap.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "hpgl.h"
#include "imgpath.h"
#include "kvtext.h"

namespace {

// Turns a drawing's tree of things into HPGL text. The entry point opens the output, fixes the
// origin and bottom edge for all coordinates, writes a header, then walks the top group. Each part
// gets its pen, line style and width first, then its geometry or labels, and filled closed shapes
// finish with edge and fill instructions. One writer object goes through the whole walk and
// remembers what was last sent, so that unchanged values are not written again. Code that changes
// the line type behind that memory must mark the style as forgotten.
constexpr double kPi = 3.14159265358979323846;
constexpr int kPenColors[9][3] = {{255, 255, 255}, {0, 0, 0},     {0, 0, 255},   {0, 255, 0},  {255, 0, 0},
                                  {128, 0, 255},   {195, 125, 5}, {255, 128, 0}, {255, 255, 0}};

// What the writer wrote last; an instruction is written only when a value changes.
struct HpWriter {
  GE* ge;
  CvtState* st;
  int64_t x0 = 0, y0 = 0, yBase = 0;
  int currentPen = 1, currentKvColor = 1;
  int lineStyle = 0, lineWidth = 0, fillPattern = 0, fillKind = 0, textSize = 0, bold = 0, italic = 0,
      rotation = 0;
  // Set when an LT went out that lineStyle does not describe. The next writeLineStyleIfChanged
  // then writes the style even if its number is the same.
  bool styleForgotten = false;

  void out(const char* text) { cprintf(ge, st, "%s", text); }
  // A distance of 1000 from the origin becomes 1016 plotter units, of which an inch has 1016. The
  // 64-bit argument keeps the multiplication from overflowing before the division.
  int px(int64_t x) const { return int((x - x0) * 1016 / 1000); }
  // HPGL's y grows upwards while the drawing's grows downwards, so the scaled distance is taken
  // from yBase. The bottom edge of the list lands on 0.
  int py(int64_t y) const { return int(yBase - (y - y0) * 1016 / 1000); }
};

int HpGetClosestColor(GE* ge, int c) {
  int r = 0, g = 0, b = 0;
  if (ge->cmapCount > 0) ExtractRGBCmapEntry(ge, nullptr, 0, c, &r, &g, &b);
  // The search starts with the distance from black, which pen 1 always equals, so the result is 1
  // to 8. On a tie the later pen wins. Grey 128,128,128 goes to pen 6, at 67 + 3 + 123 = 193.
  int best = 0, distance = r + g + b;
  for (int pen = 1; pen <= 8; pen++) {
    const int d = std::abs(r - kPenColors[pen][0]) + std::abs(g - kPenColors[pen][1]) + std::abs(b - kPenColors[pen][2]);
    if (d <= distance) best = pen, distance = d;
  }
  return best;
}

void hpOutColor(HpWriter* w, int c) {
  // The colour index is stored even when the pen stays the same, so that the callers' comparison
  // skips the search for the next thing of this colour.
  w->currentKvColor = c;
  const int pen = HpGetClosestColor(w->ge, c);
  if (pen == w->currentPen) return;
  w->currentPen = pen;
  cprintf(w->ge, w->st, "SP%d;", pen);
}

void hpOutLineStyle(HpWriter* w, int style) {
  static const char* const kStyles[] = {"LT;", "LT3,1.5;", "LT1,1;", "LT5,3;", "LT1,1;", "LT5,3;", "LT3,1.5;"};
  // A style outside 1 to 6 is drawn solid, but its own number is remembered, so it is not written
  // again for each following thing.
  w->out(style >= 1 && style <= 6 ? kStyles[style] : kStyles[0]);
  w->lineStyle = style;
  w->styleForgotten = false;
}

void writeLineStyleIfChanged(HpWriter* w, int style) {
  if (w->styleForgotten || style != w->lineStyle) hpOutLineStyle(w, style);
}

void writePenWidth(HpWriter* w, int width) {
  if (width == 1) {
    w->out("PT0.3;");
    return;
  }
  // Widths are in mils and PT takes millimetres, held between 0.1 and 5. A width of 13 gives
  // 0.330, and 300 would give 7.62 and is written as 5.000.
  cprintf(w->ge, w->st, "PT%0.3f;", std::fmin(std::fmax(width * 0.0254, 0.1), 5.0));
}

void hpOutPreAttrs(HpWriter* w, const thing* t) {
  const ThingAttr& a = t->attr;
  if (a.w[TA_LINE_FG] != w->currentKvColor) hpOutColor(w, a.w[TA_LINE_FG]);
  writeLineStyleIfChanged(w, a.w[TA_STYLE]);
  if (a.w[TA_THICKNESS] != w->lineWidth) {
    // Widths below 1 are stored as 0, the value at which HPGLpoly writes nothing. This must
    // therefore run before the geometry of the part.
    w->lineWidth = a.w[TA_THICKNESS] < 1 ? 0 : a.w[TA_THICKNESS];
    writePenWidth(w, a.w[TA_THICKNESS]);
  }
}

bool HPGLNeedFill(const thing* t) {
  const ThingAttr& a = t->attr;
  const int color = a.w[TA_FILL_FG], kind = a.w[TA_FILL_TYPE], pattern = a.w[TA_FILL_PAT];
  if (color == 0 || color == 2 || !taIsSet(a, TA_FILL_PAT)) return false;
  if (kind == 0 && pattern == 0) return false;
  // For kind 5 the pattern is a shade up to 1000, and only the darker half counts as a fill: 500
  // gives no fill, 501 does. HpOutFillPattern uses the same limit.
  if (kind == 5 && pattern <= 500) return false;
  return true;
}

// Writes one point list in plot coordinates. A filled list is only stored in the plotter's polygon
// buffer, and hpOutPostAttrs draws it later with EP and FP. An unfilled list is drawn at once, and
// a single point becomes a dot.
void HPGLpoly(HpWriter* w, const Point* pp, int n, bool fill) {
  if (n < 1 || w->lineWidth == 0) return;
  GE* ge = w->ge;
  CvtState* st = w->st;
  cprintf(ge, st, "PU;PA%d,%d;", w->px(pp[0].x), w->py(pp[0].y));
  if (n == 1) {
    w->out("PD;PU;");
  } else if (fill) {
    w->out("PM0;PD");
    // The middle points end in a comma and the last one in a semicolon, because all of them are
    // parameters of the one PD. With two points the loop does not run.
    for (int i = 1; i < n - 1; i++) cprintf(ge, st, "%d,%d,", w->px(pp[i].x), w->py(pp[i].y));
    cprintf(ge, st, "%d,%d;PM2;", w->px(pp[n - 1].x), w->py(pp[n - 1].y));
  } else {
    w->out("PD;");
    for (int i = 1; i < n; i++) {
      cprintf(ge, st, "PA%d,%d;", w->px(pp[i].x), w->py(pp[i].y));
      if (i % 10 == 0) w->out("\n");
    }
    // The closing LT sets the plotter back to solid whatever the thing's style was, hence the flag
    // on the next line.
    w->out("PU;LT;\n");
    w->styleForgotten = true;
  }
}

void hpOutPoly(HpWriter* w, const thing* t) {
  const bool fill = HPGLNeedFill(t);
  for (int i = 0; i < t->npaths && t->paths; i++) {
    const path& p = t->paths[i];
    if (p.nctl == 0 || !p.ctl) {
      HPGLpoly(w, p.pts, p.npts, fill);
      continue;
    }
    // Curved paths go through two steps, first to Bezier form and then to a plain point list. The
    // two results have different owners: the flat list is released with free, the path's arrays
    // with gfree.
    path bezier{};
    convertPath(w->ge, &p, &bezier);
    int count = 0;
    Point* flat = nullptr;
    convertPols(1, &bezier, &count, &flat);
    HPGLpoly(w, flat, count, fill);
    std::free(flat);
    gfree(w->ge, bezier.pts);
    gfree(w->ge, bezier.ctl);
  }
}

void hpOutRect(HpWriter* w, const thing* t) {
  const Extent& e = t->extent;
  // The first corner is repeated as a fifth point, since an unfilled outline is drawn only from
  // point to point and would otherwise lack its last side.
  const Point pts[5] = {{e.left, e.top}, {e.right, e.top}, {e.right, e.bottom}, {e.left, e.bottom}, {e.left, e.top}};
  HPGLpoly(w, pts, 5, HPGLNeedFill(t));
}

// An ellipse or arc as the polyline it makes, written from a copy so that the
// drawing is left as it was.
void writeAsPolyline(HpWriter* w, const thing* t) {
  thing* copy = tCopy(w->ge, t, 1, 0, 1, 0);
  if (!copy) return;
  if (thingToPoly(w->ge, copy)) hpOutPoly(w, copy);
  // The copy is released whether or not the conversion worked.
  disposeThing(w->ge, copy, 1);
}

void hpOutCircle(HpWriter* w, const thing* t) {
  const Extent& e = t->extent;
  const int64_t cx = e.left + (int64_t(e.right) - e.left) / 2, cy = e.top + (int64_t(e.bottom) - e.top) / 2;
  // The width is halved before it is scaled: a circle 2000 wide gets a radius of 1000 * 1016 /
  // 1000 = 1016.
  const int radius = int(std::llabs((int64_t(e.right) - e.left) / 2) * 1016 / 1000);
  const int pattern = t->attr.w[TA_FILL_PAT];
  if (taIsSet(t->attr, TA_FILL_PAT) && pattern != 0 && pattern != 1)
    cprintf(w->ge, w->st, "PU;PA%d,%d;PM0;CI%d;PM2;FP;EP;", w->px(cx), w->py(cy), radius);
  else
    cprintf(w->ge, w->st, "PU;PA%d,%d;CI%d;", w->px(cx), w->py(cy), radius);
}

// True when the ellipse went out as a polygon.
bool hpOutEll(HpWriter* w, const thing* t) {
  const Extent& e = t->extent;
  const int64_t width = std::llabs(int64_t(e.right) - e.left), height = std::llabs(int64_t(e.bottom) - e.top);
  const auto* d = static_cast<const EllData*>(t->data);
  if (!d) return false;
  // A difference of one unit between width and height still counts as a circle, so that rounding
  // of the extent does not turn a circle into a polygon.
  if (std::llabs(width - height) > 1) {
    if (d->sides < 1) {
      writeAsPolyline(w, t);
    } else {
      path outline{};
      getEllPath(w->ge, t, &outline);
      HPGLpoly(w, outline.pts, outline.npts, HPGLNeedFill(t));
      gfree(w->ge, outline.pts);
      gfree(w->ge, outline.ctl);
    }
    return true;
  }
  // Angles are in tenths of a degree, so a sweep of 3600 is the whole turn that CI draws. A
  // shorter arc has to go out as a polyline.
  if (d->endAngle == d->startAngle + 3600) hpOutCircle(w, t);
  else writeAsPolyline(w, t);
  return false;
}

void HpOutFillPattern(HpWriter* w, const thing* t) {
  const ThingAttr& a = t->attr;
  const int kind = a.w[TA_FILL_TYPE];
  // Chooses the table entry: a kind 5 shade is either solid (1) or nothing (0), kind 0 uses its
  // pattern number directly, and other kinds give the empty entry. Entry 18 contains an FP of its
  // own, so it lays one hatch before the caller's FP adds the second.
  const int pattern = kind == 5 ? (a.w[TA_FILL_PAT] > 500 ? 1 : 0) : kind == 0 ? a.w[TA_FILL_PAT] : 0;
  static const char* const kFills[] = {
      "",
      "FT1;",
      "LT1,0.3;FT3,30,90;",
      "LT1,0.25;FT3,25,90;",
      "FT4,45,0;",
      "FT1;",
      "FT3,60,90;",
      "FT3,60,0;",
      "FT4,60,0;",
      "FT3,60,45;",
      "FT3,60,135;",
      "FT4,60,45;",
      "LT1,0.3;FT4,30,90;",
      "FT4,90,0;",
      "FT4,30,45;",
      "LT6,10;FT4,60,45;",
      "LT2,0.6;FT4,60,45;",
      "LT1,0.5;FT3,30,90;",
      "FT3,60,90;FP;LT2,0.5;FT3,60,0;",
      "FT4,60,0;",
      "FT4,90,45;",
      "FT4,90,45;",
      "",
      "FT3,60,0;",
      "FT3,60,135;",
      "FT3,60,45;",
  };
  const char* text = pattern >= 0 && pattern < int(sizeof kFills / sizeof kFills[0]) ? kFills[pattern] : "";
  w->out(text);
  // Some entries set a line type for their hatch lines, which replaces the style of the outlines.
  if (std::strstr(text, "LT")) w->styleForgotten = true;
  if (a.w[TA_FILL_FG] != w->currentKvColor) hpOutColor(w, a.w[TA_FILL_FG]);
}

// Finishes the polygon that the geometry left in the buffer. The edge comes first, while the
// line's pen is still selected; then the fill's pen is taken and the inside filled. The fill
// colour stays current, and the next hpOutPreAttrs changes it if needed.
void hpOutPostAttrs(HpWriter* w, const thing* t) {
  const ThingAttr& a = t->attr;
  if (a.w[TA_THICKNESS] > 0) {
    writeLineStyleIfChanged(w, a.w[TA_STYLE]);
    w->out("EP;");
  }
  w->fillPattern = a.w[TA_FILL_PAT];
  w->fillKind = a.w[TA_FILL_TYPE];
  HpOutFillPattern(w, t);
  if (a.w[TA_FILL_FG] != w->currentKvColor) hpOutColor(w, a.w[TA_FILL_FG]);
  w->out("FP;");
}

void HpCalcTextAngle(HpWriter* w, int rotation) {
  if (rotation == w->rotation) return;
  w->rotation = rotation;
  // Rotations are in ten-thousandths of a degree, and adding half a degree rounds to the nearest
  // whole one: 896000 gives 901000 / 10000 = 90.
  const int d = (rotation + 5000) / 10000;
  switch (d) {
    case 0: w->out("DI1,0;"); break;
    case 90: w->out("DI0,1;"); break;
    case 180: w->out("DI-1,0;"); break;
    case 270: w->out("DI0,-1;"); break;
    default: cprintf(w->ge, w->st, "DI%0.3f,%0.3f", std::cos(d * kPi / 180), std::sin(d * kPi / 180)); break;
  }
}

void hpOutTxtAttrs(HpWriter* w, const ThingAttr& run) {
  if (run.w[TA_SIZE] != w->textSize) {
    w->textSize = run.w[TA_SIZE];
    const HpFont font{"Courier", run.w[TA_SIZE], run.w[TA_BOLD], run.w[TA_ITALICS]};
    HPGLOutTextSize(&font, w->st, w->ge, 0, nullptr);
  }
  if (run.w[TA_BOLD] != w->bold) {
    w->bold = run.w[TA_BOLD];
    writePenWidth(w, run.w[TA_THICKNESS]);
  }
  if (run.w[TA_ITALICS] != w->italic) {
    w->italic = run.w[TA_ITALICS];
    // SL takes the tangent of the slant, here that of 20 degrees; without a parameter it sets the
    // characters upright again.
    w->out(w->italic ? "SL0.36397;" : "SL;");
  }
}

const TextData* runText(const thing* run) {
  return run && run->kind == TEXT && run->data ? static_cast<const TextData*>(run->data) : nullptr;
}

void HPGLOutWrapText(HpWriter* w, const thing* t, const TextboxData* box) {
  const Extent& e = t->extent;
  const int64_t width = int64_t(e.right) - e.left;
  const int bottom = w->py(e.bottom);
  for (int r = 0; r < box->childCount; r++) {
    const thing* run = box->children[r];
    const TextData* text = runText(run);
    if (!text) continue;
    TextAttr a{};
    a.fontName = const_cast<char*>("Courier");
    a.size = run->attr.w[TA_SIZE];
    a.bold = run->attr.w[TA_BOLD];
    a.italic = run->attr.w[TA_ITALICS];
    int ascent = 0, descent = 0;
    getTextHeight(&a, &ascent, &descent);
    const int em = emToMils(1000, a.size), ch = ascent + descent;
    // The first row lies one character height below the top, and later rows use k = 3, 5, 7 and so
    // on, so rows are two heights apart.
    int y = w->py(e.top) - ch;
    cprintf(w->ge, w->st, "PU;PA%d,%d;", w->px(e.left), y);
    hpOutTxtAttrs(w, run->attr);
    int k = 3, i = 0;
    while (i < text->length) {
      w->out("LB");
      int64_t x = 0;
      // Rows break by count and not at words: characters are taken until their em widths reach the
      // box width. With a width of 1000 and an em of 300 a row gets four.
      while (i < text->length && x < width) {
        cputc(w->ge, w->st, text->chars[i++] & 0xFF);
        x += em;
      }
      // Character 3 is HPGL's default label terminator. Without it the following instructions
      // would be printed as text.
      cputc(w->ge, w->st, 3);
      w->out("\n");
      if (x >= width) {
        y = w->py(e.top) - ch * k;
        // Plot y shrinks downwards, so a row at or below the bottom edge ends the text, and the
        // rest is dropped.
        if (bottom >= y) return;
        cprintf(w->ge, w->st, "PU;PA%d,%d;", w->px(e.left), y);
        if (i < text->length && text->chars[i] == ' ') i++;
      }
      k += 2;
    }
  }
}

void hpOutBoxText(HpWriter* w, const thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  if (!box) return;
  if (t->npaths > 0 && t->paths) {
    HPGLOutWrapText(w, t, box);
    return;
  }
  const Point anchor = box->bounder.npts > 0 && box->bounder.pts ? box->bounder.pts[0] : Point{t->extent.left, t->extent.top};
  cprintf(w->ge, w->st, "PU;PA%d,%d;", w->px(anchor.x), w->py(anchor.y));
  HpCalcTextAngle(w, t->attr.w[TA_SHR_ANG1]);
  // The pen is placed once before the loop. Each label leaves it at its end, so the runs follow
  // one another on the line.
  for (int r = 0; r < box->childCount; r++) {
    const thing* run = box->children[r];
    const TextData* text = runText(run);
    if (!text) continue;
    hpOutTxtAttrs(w, run->attr);
    w->out("LB");
    for (int i = 0; i < text->length; i++) cputc(w->ge, w->st, text->chars[i] & 0xFF);
    cputc(w->ge, w->st, 3);
    w->out("\n");
  }
  if ((t->attr.set[2] & 0x10) && t->attr.w[TA_UNDERLINE]) {
    const Extent& e = t->extent;
    cprintf(w->ge, w->st, "PU;PA%d,%d;", w->px(e.left), w->py(e.top));
    cprintf(w->ge, w->st, "PD;PA%d,%d;PU;", w->px(e.right), w->py(e.top));
  }
}

void hpOutPart(HpWriter* w, const thing* t) {
  if (!t || t->kind < TEXTBOX || t->kind > ELLIPSE) return;
  hpOutPreAttrs(w, t);
  bool polygon = t->kind == RECTANGLE || t->kind == POLYLINE || t->kind == STROKE;
  switch (t->kind) {
    case TEXTBOX: hpOutBoxText(w, t); break;
    case POLYLINE:
    case STROKE:
    case LINE: hpOutPoly(w, t); break;
    case GROUP: {
      const auto* g = static_cast<const GroupData*>(t->data);
      for (int i = 0; g && i < g->count; i++) hpOutPart(w, g->members[i]);
      break;
    }
    case RECTANGLE: hpOutRect(w, t); break;
    case ELLIPSE: polygon = hpOutEll(w, t); break;
    default: break;
  }
  // EP and FP work on the polygon buffer, so only kinds that fill it get here with the flag set.
  // hpOutEll decides for ellipses, because a circle has already written its own fill.
  if (polygon && HPGLNeedFill(t)) hpOutPostAttrs(w, t);
}

}  // namespace

void HPGLOutTextSize(const HpFont* font, CvtState* st, GE* ge, int query, double* height) {
  TextAttr a{};
  a.fontName = const_cast<char*>(font->name);
  a.size = font->size;
  a.bold = font->bold;
  a.italic = font->italic;
  int ascent = 0, descent = 0;
  getTextHeight(&a, &ascent, &descent);
  // The width is 0.4045 of the em and the height is ascent plus descent, both in mils. SI wants
  // centimetres, so 1000 mils become 2.54.
  const double widthMils = 0.4045 * emToMils(1000, font->size), heightMils = ascent + descent;
  const double widthCm = widthMils * 2.54 / 1000, heightCm = heightMils * 2.54 / 1000;
  if (query) {
    // A query only hands back the height and writes nothing, so hpMeasureCharHeight can call it
    // without an output file.
    if (height) *height = heightCm;
    return;
  }
  cprintf(ge, st, "SI%3f,%3f;", widthCm, heightCm);
}

int hpglWrite(GE* ge, CvtState* st) {
  FILE* f = cvtGetFP(ge, st->fileName, "w+");
  if (!f) return 1;
  st->file = f;
  HpWriter w{ge, st};
  const ThingAttr& a = st->curAttrs;
  w.lineStyle = a.w[TA_STYLE];
  // The header sets no pen width: the first thing's width is always written.
  w.lineWidth = -1;
  w.fillPattern = a.w[TA_FILL_PAT];
  w.fillKind = a.w[TA_FILL_TYPE];
  w.bold = a.w[TA_BOLD];
  w.italic = a.w[TA_ITALICS];
  w.rotation = a.w[TA_SHR_ANG1];
  w.textSize = 76251;
  thing* list = ge->paintList;
  // The extent must be current before the page size and yBase are taken from it.
  if (list) calcExtents(ge, list);
  w.out("IN;\033.I81;;17:\033.N;19:;VS10;\n");
  w.x0 = ge->pageOriginX;
  w.y0 = ge->pageOriginY;
  const bool wide = list && (list->extent.left - w.x0 > 16000 || list->extent.top - w.y0 > 16000);
  w.out(wide ? "IP0,0,16445,10170;" : "IP0,0,10170,7650;");
  cprintf(ge, st, "SP%d;PU;", 1);
  w.currentPen = w.currentKvColor = 1;
  if (list) {
    w.yBase = (int64_t(list->extent.bottom) - w.y0) * 1016 / 1000;
    if (list->kind == GROUP) {
      const auto* g = static_cast<const GroupData*>(list->data);
      // The members of the top group are written directly, so the group's own attributes never
      // reach the output.
      for (int i = 0; g && i < g->count; i++) hpOutPart(&w, g->members[i]);
    } else {
      hpOutPart(&w, list);
    }
  }
  w.out("\nSP0;PG;IN;\n");
  st->file = nullptr;
  return cvtEndOutput(f);
}
