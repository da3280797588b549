// The raster record of one rasterisation: the loaded built-in patterns and dash
// styles, the pixel buffer (RGB rows or one bit a pixel) with its one-bit mask of
// painted pixels, and the clip area the raster may grow into.
#pragma once

#include <cstdint>
#include <vector>

// A two-colour pattern: rows of rowBytes, the leftmost pixel in the most
// significant bit. An empty pattern has no bits.
struct BitPattern {
  int32_t id;
  const char* name;  // the built-in table's name, or null
  int32_t width, height;
  int32_t rowBytes;
  uint8_t* bits;  // owned by whoever made the record (user patterns: the document)
};

constexpr int kImgDashStyles = 7;
constexpr int kImgMaxDashes = 10;
struct DashStyle {
  int32_t count;   // 0: solid
  int32_t total;   // pixels
  int32_t lengths[kImgMaxDashes];  // drawn, skipped, drawn, ...
};

struct bmap {
  int32_t patternCount;
  BitPattern* patterns;
  int32_t lineStyleCount;
  DashStyle lineStyles[kImgDashStyles];
  int32_t originX, originY;  // mils
  int32_t width, height;     // pixels
  int64_t dataSize, maskSize;
  int32_t maskRowBytes;
  int32_t rowBytes;
  int32_t depth;  // 24, or 1
  int32_t xRes, yRes;
  uint8_t* data;
  uint8_t* mask;  // most significant bit first; set = painted
  int32_t clipX, clipY, clipWidth, clipHeight;  // pixels of the page
  // While a thing with a clip rectangle is drawn: the raster pixels it may paint,
  // left, top, right and bottom, inclusive.
  bool partClipped;
  int32_t partClip[4];
};

// The fill map of one fill or stroke: the colour each pixel of the shape's box
// would get, and a mask of the pixels the fill paints. On a raster the map holds
// only the part of the box the raster can reach: its first pixel lies (boxX, boxY)
// into the box, which patterns and gradients are laid out over.
struct gmap {
  int32_t x, y;  // raster pixels
  int32_t width, height;
  int32_t rowBytes, maskRowBytes;
  uint8_t* data;
  uint8_t* mask;
  int64_t boxX, boxY;
  int32_t boxWidth, boxHeight;
};

// The mask bytes of a row of pixels: one bit a pixel, in whole 16-bit words.
inline int32_t maskRowBytesFor(int32_t width) { return int32_t(((int64_t(width) + 15) >> 3) & ~int64_t(1)); }

struct GE;
struct CvtState;
struct thing;
struct Extent;
struct GeNamedFill;
struct cmap;
struct FillPattern;
struct NamedColor;
struct Point;
struct path;

// Statuses of the rasteriser.
constexpr int kRasterNoMemory = 25609;
// The largest width and height of a drawing's raster, in pixels.
constexpr int32_t kRasterMaxSide = 32000;
constexpr uint32_t kRgbTransparent = 0xFF000000u;

void cvt_validate_res(CvtState* cvt);
// Colours as 0x00BBGGRR, or kRgbTransparent.
uint32_t cvt_get_rgb(const NamedColor& entry);
uint32_t ge_rgb_from_cmap(GE* ge, int map, int index);
int extract_rgb_cmap(GE* ge, int map, int n, uint32_t* out);
int is_filled(GE* ge, const thing* t);
int cvtRGBseeThru(GE* ge, int map, int index);

int init_bmap(GE* ge, CvtState* cvt, thing* t, const Extent* clip);
void free_bmap(GE* ge, CvtState* cvt);
int cvt_expand_image(GE* ge, CvtState* cvt, bmap* raster, int x, int y);
// Stores the colour at a raster pixel inside the raster and marks it painted.
void cvtStoreRgb(bmap* b, int x, int y, uint32_t rgb);
void transfer_pixel(GE* ge, CvtState* cvt, int x, int y, int width, int flag, void* dash, uint32_t fg, uint32_t bg);
void set_pixel(GE* ge, CvtState* cvt, int x, int y, int width, int flag, void* dash, uint32_t colour);

// Fill maps: 0 when the lists hold no point, else 1 (a map is attached unless its
// buffers could not be had).
int create_gmap(GE* ge, CvtState* cvt, const FillPattern* fp, int n, const int* counts, Point* const* lists,
                int lineWidth);
void destroy_fillmap(GE* ge, CvtState* cvt);
void fill_gmap(GE* ge, CvtState* cvt, gmap* map, const BitPattern* pattern, uint32_t fg, uint32_t bg);
// The bits a named fill paints with in its two colours when it is not shown in its
// own map's colours (a bit a pixel, or a byte a pixel whose map holds no colours, as
// the window shows it): the first (width + 7) / 8 bytes of each of its rows, the bits
// past the width clear. rows[y] is row y of the fill.
std::vector<uint8_t> namedFillBits(const uint8_t* const* rows, int width, int height);
// The colour map a named fill is shown in: that of a byte a pixel whose map holds
// colours; null for any other, which paints namedFillBits.
const cmap* namedFillColours(GE* ge, const GeNamedFill& fill);
int getPatternById(GE* ge, CvtState* cvt, int id);
double di_extract_angle(int x0, int y0, int x1, int y1);

void cvt_fill_poly(GE* ge, CvtState* cvt, thing* t, int n, const int* counts, Point* const* lists);
void cvt_stroke_poly(GE* ge, CvtState* cvt, thing* t, int n, const int* counts, Point* const* lists);

int digitizePart(GE* ge, CvtState* cvt, thing* t, int pass);
// A thing drawn as a framed picture (an image, an inset): in the background pass
// (1) its back shadow; in the foreground pass its local shadow, the picture, then
// its outline stroked with the fill switched off. frame, when given, stands for
// the thing's own outline. The picture's status.
int digitizeFramedPart(GE* ge, CvtState* cvt, thing* t, int pass, const path* frame,
                       int (*picture)(GE* ge, thing* t, CvtState* cvt));
// Draws an INSET thing in either pass; the converter that can read foreign pictures
// installs it. Without it insets draw nothing.
extern int (*digitizeInsetHook)(GE* ge, thing* t, CvtState* cvt, int pass);
// Renders the thing into a new IMAGE thing (not appended); null with *status.
thing* do_digitize_drawing(GE* ge, CvtState* cvt, thing* t, int* status, const Extent* clip);
// The thing as a picture of itself at 75 dpi, 24 bits (8 with reduce).
thing* digitizeDrawingObject(GE* ge, CvtState* cvt, thing* t, const Extent* clip, int reduce);
// The current page within its margins, appended to the page as an IMAGE thing.
int digitizeDrawing(GE* ge, CvtState* cvt);

// Line ends and vertex markers. info: tip x, y, direction x, y, its length.
void addPointToPath(GE* ge, int x, int y, path* p);
void markerSize(int width, int* sx, int* sy);
// Finds the direction of the start (d = 1) or end (d = -1) and pulls the end point
// back by pull mils: 1, or 0 when every point lies within the square root of 1000 mils.
int digitizeCalcArrow(path* p, int d, int info[5], int pull);
void digitizeCalcArrowPoints(GE* ge, const int info[5], int size, int shape, path* out);

// Images. The mapping takes output column c and row r (from the image's top-left
// in the raster) to source column trunc(r b + c a + e + 0.5) and row
// trunc(r d - c g + f + 0.5).
struct ImgMapping {
  int32_t width, height;
  double xScale, yScale;  // on input the smallest scales
  double a, b, g, d;
  int32_t e, f;
};
int digitizeImageRotated(const Point* corners, int* flipX, int* flipY);
void digitizeExtractTerms(int columns, int rows, const Point* corners, int* offX, int* offY, double* scaleX,
                          double* scaleY, double* sine, double* cosine, double* shear, int* width, int* height);
void digitizeExtractFactors(int columns, int rows, const Point* corners, ImgMapping* m);
int digitizeImage(GE* ge, thing* t, CvtState* cvt);
