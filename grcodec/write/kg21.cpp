// The older (revision 2.1) shapes of the graphics text document: attributes as the
// old editor's words and sixteen colours, text boxes as one string and a frame,
// curves flattened into polylines, and images in raw or packed rows of a
// 125-colour palette.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvtcmap.h"
#include "cvtprim.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgpath.h"
#include "kgwrite.h"
#include "setpxval.h"

namespace {

struct Cmyk {
  int c, m, y, k;
};
// The revision-2 colours by number; 2 and 3 are not used.
constexpr Cmyk kColors21[16] = {
    {0, 0, 0, 0},       {0, 0, 0, 255},     {0, 0, 0, 0},     {0, 0, 0, 0},   {0, 255, 207, 0},  {255, 0, 0, 0},
    {192, 0, 144, 63},  {127, 255, 0, 0},   {255, 159, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 159},    {80, 0, 96, 127},
    {0, 0, 0, 95},      {0, 160, 160, 95},  {0, 127, 255, 0}, {160, 160, 0, 95},
};
// Revision-2 arrow numbers by arrow kind 0 to 8, and fill numbers by fill index.
constexpr int kArrows21[9] = {0, 1, 2, 3, 4, 3, 1, 4, 2};
constexpr int kFills21[26] = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 10, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The colour of an entry of the first colour map; white when there is none.
int color21(GE* ge, int index) {
  if (ge->cmapCount < 1 || !ge->cmaps || index < 0 || index >= ge->cmaps[0].count) return mlGetClosest21Color(0, 0, 0, 0);
  const NamedColor& e = ge->cmaps[0].entries[index];
  return mlGetClosest21Color(e.cyan, e.magenta, e.yellow, e.black);
}

const char* styleWord21(int style) {
  switch (style) {
    case 1: case 6: return lst[1];
    case 2: case 4: return lst[2];
    case 3: case 5: return lst[3];
    default: return lst[0];
  }
}

int arrowKind(int v) { return v >= 1 && v <= 8 ? v : 0; }

// The points of a list without a keyword, each relative to the page zero point.
void points21(GE* ge, CvtState* st, const Point* pts, int n) { mlOutPointList(ge, st, nullptr, pts, n, 5); }

// Paths flattened into one polyline.
void flattened(GE* ge, CvtState* st, const path* paths, int count) {
  std::vector<Point> all;
  for (int i = 0; i < count; i++) {
    path chain{};
    convertPath(ge, &paths[i], &chain);
    int n = 0;
    Point* list = nullptr;
    convertPols(1, &chain, &n, &list);
    if (list) all.insert(all.end(), list, list + n);
    kvFreePolylinePoints(&list, 1);
    gfree(ge, chain.pts);
    gfree(ge, chain.ctl);
  }
  points21(ge, st, all.data(), int(all.size()));
}

}  // namespace

int mlGetClosest21Color(int c, int m, int y, int k) {
  int best = 0, bestSum = -1;
  for (int n = 0; n < 16; n++) {
    if (n == 2 || n == 3) continue;
    const Cmyk& v = kColors21[n];
    const int sum = std::abs(v.c - c) + std::abs(v.m - m) + std::abs(v.y - y) + std::abs(v.k - k);
    if (bestSum < 0 || sum < bestSum) {
      best = n;
      bestSum = sum;
    }
  }
  return best;
}

bool mlAttrsDiffer21(const ThingAttr* a, const ThingAttr* r) {
  for (int w : {TA_FONT, TA_SIZE, TA_FILL_FG, TA_FILL_BG, TA_THICKNESS, TA_STYLE, TA_L_ARROW, TA_R_ARROW, TA_FILL_PAT,
                TA_FILL_TYPE})
    if (a->w[w] != r->w[w]) return true;
  return false;
}

void mlOutAttrs21(GE* ge, CvtState* st, const ThingAttr* a) {
  ThingAttr& r = st->curAttrs;
  std::string out;
  auto changed = [&](int word) {
    if (a->w[word] == r.w[word]) return false;
    r.w[word] = a->w[word];
    return true;
  };
  if (changed(TA_FONT)) out += " FONT SERIF1";
  // The point size and the arrow number join their word ("PT18", "ARROW2"): the
  // words the reader knows.
  if (changed(TA_SIZE)) out += " SIZE PT" + std::to_string(GetKvFontSize(ge, a->w[TA_SIZE] / 10000)) + "\n";
  if (changed(TA_FILL_FG)) out += " FOREGROUND-COLOR " + std::to_string(color21(ge, a->w[TA_FILL_FG])) + "\n";
  if (changed(TA_FILL_BG)) out += " BACKGROUND-COLOR " + std::to_string(color21(ge, a->w[TA_FILL_BG])) + "\n";
  if (changed(TA_THICKNESS)) {
    const int t = a->w[TA_THICKNESS];
    out += std::string(" THICKNESS ") + (t == 0 ? lth[7] : lth[std::clamp(t / 14, 0, 4)]) + "\n";
  }
  if (changed(TA_STYLE)) out += std::string(" STYLE ") + styleWord21(a->w[TA_STYLE]) + "\n";
  if (a->w[TA_L_ARROW] != r.w[TA_L_ARROW] || a->w[TA_R_ARROW] != r.w[TA_R_ARROW]) {
    const int s = arrowKind(a->w[TA_L_ARROW]), e = arrowKind(a->w[TA_R_ARROW]);
    const int rs = arrowKind(r.w[TA_L_ARROW]), re = arrowKind(r.w[TA_R_ARROW]);
    if ((s > 0) != (rs > 0) || (e > 0) != (re > 0))
      out += s && e ? " ARROW BOTH-ENDS\n" : s ? " ARROW FIRST-END\n" : e ? " ARROW LAST-END\n" : " MARKER OFF\n";
    if (s != rs || e != re) {
      const int n = kArrows21[e ? e : s];
      if (n) out += " ARROW-STYLE ARROW" + std::to_string(n) + "\n";
    }
    r.w[TA_L_ARROW] = a->w[TA_L_ARROW];
    r.w[TA_R_ARROW] = a->w[TA_R_ARROW];
  }
  // The fill percentage and pattern are compared together; the percentage picks
  // the old fill.
  const bool fill = a->w[TA_FILL_PAT] != r.w[TA_FILL_PAT] || a->w[TA_FILL_TYPE] != r.w[TA_FILL_TYPE];
  if (fill) {
    const int percent = a->w[TA_FILL_PAT];
    out += percent == 0 ? std::string(" PATTERN OFF\n")
                        : " PATTERN " + std::to_string(kFills21[(percent % 26 + 26) % 26]) + "\n";
    r.w[TA_FILL_PAT] = a->w[TA_FILL_PAT];
    r.w[TA_FILL_TYPE] = a->w[TA_FILL_TYPE];
  }
  kgPut(ge, st, out + "\n");
  st->column = 0;
}

void mlOutText21(GE* ge, CvtState* st, const thing* t) {
  const auto* box = static_cast<const TextboxData*>(t->data);
  if (!box || (t->npaths == 0 && box->childCount == 0) || box->bounder.npts <= 0) return;
  std::vector<uint16_t> joined;
  for (int i = 0; i < box->childCount; i++) {
    const thing* s = box->children[i];
    const auto* d = s ? static_cast<const TextData*>(s->data) : nullptr;
    for (const uint16_t* c = d ? d->chars : nullptr; c && *c; ++c) joined.push_back(*c);
  }
  joined.push_back(0);
  mlOutIndent(ge, st);
  mlOutString(ge, st, joined.data(), 0);
  kgPut(ge, st, "\n");
  st->column = 0;
  // The frame's points 1 to 5.
  if (box->bounder.npts > 1) points21(ge, st, box->bounder.pts + 1, std::min(5, box->bounder.npts - 1));
}

void mlOutPoly21(GE* ge, CvtState* st, const thing* t) { flattened(ge, st, t->paths, t->npaths); }

int mlEllIsRect21(GE* ge, const thing* t) {
  return t->npaths > 0 && t->paths && t->paths[0].npts >= 5 && isRectForm(ge, t->paths[0].pts);
}

void mlOutEll21(GE* ge, CvtState* st, const thing* t) {
  const auto* e = static_cast<const EllData*>(t->data);
  if (!e) return;
  if (e->sides >= 1) {
    path p{};
    getEllPath(ge, t, &p);
    points21(ge, st, p.pts, p.npts);
    gfree(ge, p.pts);
    gfree(ge, p.ctl);
    return;
  }
  // An ellipse that is not axis-parallel: the curve through every second point of
  // its outline, closed on its first point.
  Point pts[16], ctl[16];
  path outline{0, 0, pts, ctl};
  if (t->npaths > 0 && t->paths && t->paths[0].npts >= 5)
    ellToPath(ge, t->paths[0].pts, e->startAngle, e->endAngle, 0, &outline);
  if (outline.npts <= 0) return;
  std::vector<Point> chain;
  for (int i = 0; i < outline.npts; i += 2) chain.push_back(pts[i]);
  chain.push_back(pts[0]);
  const path curve{int32_t(chain.size()), outline.nctl, chain.data(), ctl};
  flattened(ge, st, &curve, 1);
}

void mlMapTo125(GE* ge, const ImageData* img, uint8_t* out) {
  KvSet125PixVal(nullptr, 0, 0, 0, 0, 16, 1);
  uint8_t lut[256] = {};
  const int map = img->cmapNumber;
  if (map >= 0 && map < ge->cmapCount && ge->cmaps) {
    const cmap& m = ge->cmaps[map];
    for (int i = 0; i < m.count && i < 256; i++) {
      if (m.entries[i].key & kColorTransparent) {
        lut[i] = 124;
        continue;
      }
      int r = 0, g = 0, b = 0;
      ExtractRGBCmapEntry(ge, nullptr, map, i, &r, &g, &b);
      KvSet125PixVal(&lut[i], 0, r, g, b, 0, 0);
    }
  }
  const size_t n = size_t(img->height) * size_t(img->rowBytes);
  for (size_t i = 0; i < n; i++) out[i] = lut[img->pixels[i]];
}

void mlOutImage21(GE* ge, CvtState* st, const thing* t) {
  const auto* img = static_cast<const ImageData*>(t->data);
  if (!img) return;
  mlOutEndLine(ge, st);
  kgPut(ge, st, " OUTLINE ");
  std::string outline;
  for (int i = 0; i < img->corners.npts; i++)
    outline += kgPagePoint(ge, img->corners.pts[i]);
  kgPut(ge, st, outline + "\n");
  mlOutEps(ge, st, img);
  kgPut(ge, st, " FORMAT 1 WIDTH " + std::to_string(img->width) + " HEIGHT " + std::to_string(img->height) +
                    " DEPTH " + std::to_string(img->depth) + "\n");
  const bool bytes = img->depth == 8;
  kgPut(ge, st, std::string(" COMPRESSION ") + (bytes ? "RAW" : "RUN") + " ENCODING BIT6");
  const char lead[] = "\n DATA ";
  kgPut(ge, st, lead);
  const int column = int(sizeof lead - 1);
  if (img->pixels) {
    if (bytes) {
      // The palette's pixels go out from a copy; the image keeps its own.
      std::vector<uint8_t> mapped(size_t(img->height) * size_t(img->rowBytes));
      mlMapTo125(ge, img, mapped.data());
      WriteRAW(ge, st, column, img->height, img->rowBytes, mapped.data(), mailOutBit6);
    } else {
      WriteRUN(ge, st, column, img->height, img->rowBytes, img->pixels, mailOutBit6);
    }
  }
  kgPut(ge, st, "\n\n");
  st->column = 0;
}
