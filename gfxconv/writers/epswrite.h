// The Encapsulated PostScript writer: one page of a graphics document as an EPSF
// 3.0 file with a one-bit preview. Text boxes are first laid out by the text engine
// into a drawing stream (the SE serial file) in a private temporary file; the
// prologue pre-scans that stream for fonts and patterns, and the body then walks the
// drawing again, shapes and images from the things, texts read back from the stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kvtext.h"

struct GE;
struct CvtState;
struct thing;
struct ImageData;

// 0 on success, 1 on any failure; 23576 when the fill-pattern data file cannot be
// used. depth is the output's colour depth (1, 8 or 24); toGrey asks for grey output
// at 8 bits.
int epsWrite(GE* ge, CvtState* st, int depth, bool toGrey);

// Reads a drawing stream file the way the writer's prologue does (prelude, then every
// record to the end record): 0 when it is well formed, 1 otherwise. For the fuzzer
// and the tests of bad streams.
int epsScanStreamFile(const char* path);

namespace eps {

// An abort of the conversion: a stream that cannot be read or is out of step, a
// font file that cannot be copied. The message is not shown.
struct Abort {
  const char* message;
  int status = 1;
  int err = 0;  // the errno of a failed call, when one failed
};

// The path attribute record read back from the stream, owning its bitmaps and
// colour tables (FillPattern points into them).
struct PathAttrs {
  FillPattern fp{};
  std::vector<uint8_t> fillBits, lineBits;
  std::vector<NamedColor> fillColours, lineColours;
};

// The path attribute record of a thing's attributes; its colour names are freed with it.
struct ThingAttrs {
  FillPattern fp{};
  ThingAttrs(GE* ge, const ThingAttr* attr);
  ~ThingAttrs();
  ThingAttrs(const ThingAttrs&) = delete;
  ThingAttrs& operator=(const ThingAttrs&) = delete;
};

// Big-endian reader of the drawing stream. Words start on even offsets: the
// parity of the bytes read since the prelude decides the pad bytes.
class Stream {
 public:
  ~Stream() { close(); }
  void open(const char* path);
  void close();
  long mark();
  void gotoMark(long offset);
  int byte();
  void align();
  int word();
  int32_t int32();
  void block(void* out, size_t n);
  // A box as the drawing call stores it: four words least significant byte first.
  void box(int32_t out[4]);
  std::string byteString();                 // int n, n bytes
  std::vector<uint16_t> charString();       // int n, n words
  void pathAttrs(PathAttrs* out);
  void skipPaths();
  // The subpaths of a record: word count, then per subpath its points and controls.
  std::vector<path> paths(std::vector<std::vector<Point>>* store);
  int version = 0;
  bool parity = false;

 private:
  void tile(FillSlot* slot, std::vector<uint8_t>* bits, std::vector<NamedColor>* colours);
  FILE* f_ = nullptr;
};

// One run of a text record.
struct TextRun {
  int pieces = 0;
  std::string font, face;
  int32_t bold = 0, italic = 0, size = 0, underline = 0, strike = 0;
  int32_t angle = 0, scaleX = 10000, scaleY = 10000, shear = 0;
  uint32_t textColour = 0;
  bool hasFill = false;
  PathAttrs fill;
  int32_t underlineOffset = 0, thickness = 0, strikeOffset = 0;
  // The font record the run is set in: the name written after its attributes
  // (the attribute record's own name is the family's).
  const std::string& recordName() const { return face.empty() ? font : face; }
  bool rulings() const { return underline != 0 || (strike & 1); }
};
// The field properties of a text record.
struct TextField {
  int32_t angle = 0, scaleX = 10000, scaleY = 10000, shear = 0;
  int32_t zoomX = 1000, zoomY = 1000, shadow = 0, noNormal = 0, washout = 0;
};
void readField(Stream& s, TextField* f);
void readRunHead(Stream& s, TextRun* r);

struct FontEntry {
  std::string postScriptName, encoding;
  int number = 0;
  std::vector<int32_t> sizes;
  bool bitmapFont = false;
  uint8_t flags = 0;  // bit 0: re-encoded
  FontRecord* record = nullptr;
};

struct Box {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool operator==(const Box& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
};

// A pattern slot: 0-25 the standard tiles, 26-51 the custom bitmaps.
struct PatternSlot {
  bool used = false;
  int id = -1;
  int rows = 0, width = 0, depth = 0;
  std::vector<uint8_t> bits;  // rows of ((width x depth + 15) / 16) x 2 bytes
  std::vector<NamedColor> colours;
};
constexpr int kPatternSlots = 52, kFirstCustomSlot = 26;

// A bitmap font at one size and field transform, set as a Type 3 font of its own.
struct Instance {
  int id = 0;
  std::string font;
  int32_t size = 0;
  int32_t terms[6] = {};
  uint8_t used[256] = {};
};

// The state of one conversion.
struct Writer {
  GE* ge = nullptr;
  CvtState* st = nullptr;
  FILE* out = nullptr;
  Stream in;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // page bounds, mils
  bool colour = false;
  int components = 1;
  bool boxProc = false, circleProc = false, outlineTextProc = false, epsfProc = false;
  bool fontsNeeded = false;
  int polygons = 0, texts = 0;
  PatternSlot pattern[kPatternSlots];
  std::map<std::string, FontEntry> fonts;  // the table lists its names in order
  std::map<std::string, bool> encodings;   // encoding name: used
  int nextFont = 0;
  std::vector<Box> clips{Box{}};
  int lineWidth = 4, dashStyle = 0;
  int lastFont = -1, lastSize = -1;
  int32_t lastX = 0, lastY = 0;
  std::vector<Instance> instances;

  int px(int64_t x) const { return int(x - x1); }
  int py(int64_t y) const { return int(y2 - y); }
  void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void line(const char* text) { std::fputs(text, out), std::fputc('\n', out); }
};

// Graphics state and colours.
void gsave(Writer& w);
void grestore(Writer& w);
void clipRect(Writer& w, const int32_t* rect);  // x, y, width, height, or null
void clipBox(Writer& w, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void setColor(Writer& w, int c, int m, int y, int k, int max);
void setColor(Writer& w, const NamedColor& c);
void setStdColor(Writer& w, int index);
double greyDensity(int c, int m, int y, int k, int max);
void lineState(Writer& w, const FillPattern& fp);

// Prologue and its pre-scan.
void writeProlog(Writer& w);
void noteFill(Writer& w, const FillSlot& slot, bool fillOn);
int nearestGreySlot(int level);
int slotLevel(int slot);
bool isGreySlot(int slot);

// Paths and fills (with the pattern table).
void clearPatterns(Writer& w);
int setPattern(Writer& w, int kind, int id, int rows, int width, int depth, const uint8_t* bits,
               const std::vector<NamedColor>& colours);
int findPattern(const Writer& w, int id);
void writePatternDefs(Writer& w);
void writePath(Writer& w, int n, const FillPattern& fp, const path* paths, const int32_t* clip);
void fill(Writer& w, const FillPattern& fp, const int32_t box[8]);
void pathBounds(const FillPattern& fp, int n, const path* paths, const Writer& w, int32_t box[8]);
void writeShape(Writer& w, thing* t);
// The tile rows of a slot as packed hex (depth 1) or grey/colour strings.
void writeHexBytes(Writer& w, const uint8_t* bytes, size_t n, size_t perLine, const char* breakText);

// Images.
void writeImageThing(Writer& w, thing* t);
// Grey and colour samples of a colour-map entry (4-bit samples).
void packedRow(Writer& w, const uint8_t* indices, int width, const NamedColor* map, int mapCount, bool grey,
               std::vector<uint8_t>* out);

// Text.
void writeText(Writer& w);
std::string escapeText(const uint16_t* chars, int n);
std::vector<int> layoutDeltas(const std::vector<uint16_t>& chars, int slack, int blankWidth);
void scanText(Writer& w);
void scanStream(Writer& w);
void writeType3Fonts(Writer& w);
std::string sizedFontName(const std::string& name, int size);
// The font layer's record of a font and its printer metrics; null when missing.
FontRecord* fontRecord(const std::string& name);
TargetMetrics* targetMetrics(FontRecord* r);
void noteFontSize(Writer& w, const std::string& name, int32_t size, bool reencode);

}  // namespace eps
