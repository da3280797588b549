// The Windows metafile writers: one page of a graphics document as a Windows
// metafile (16-bit records) or an enhanced metafile, built in memory as a record
// list first, because the header carries sizes, counts and the bounding box of
// everything that follows. Both write little-endian values one by one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "cvtstate.h"

struct GE;
struct thing;

constexpr int kWmfCannotOpen = 25606;
constexpr int kWmfNoMemory = 25609;

// The metafile of the current page, to the state's output file; 0, or 25606 when the
// file cannot be opened or written. rect (x, y, width, height in metafile units)
// replaces the computed window when given; hex writes the bytes as lower-case
// hexadecimal digits, 80 to a line.
int WMFWrite(GE* ge, CvtState* st, bool placeable, bool hex = false);
int wmfWrite(GE* ge, CvtState* st, const int32_t* rect, bool placeable, bool hex = false);
// The metafile in a new block of the document (free it with gfree); 0 or 25609.
int wmfWriteToBuffer(GE* ge, CvtState* st, const int32_t* rect, bool placeable, uint8_t** out, int* length,
                     bool hex = false);
// The given page without placeable header, deflated when that gives a buffer (flag
// 1), else plain (flag 0); box gets the placeable box (left, top, right, bottom).
int wmfWriteToBufferForEscher(GE* ge, CvtState* st, int page, uint8_t** data, int* plainLength, int* storedLength,
                              int* compressed, int32_t box[4]);

// The enhanced metafile of the current page. With a byte writer the bytes go to it
// (the file, when the state names one, is passed along); without one, to the file as
// hexadecimal digits. 1 when there is neither a file nor a byte writer, or the file
// cannot be opened.
using EmfByteWriter = std::function<void(int byte, FILE* file)>;
int EMFWrite(GE* ge, CvtState* st);
int emfWrite(GE* ge, CvtState* st, const EmfByteWriter& writer);

// What both writers share: the record list with its bounding box, the object table
// with its reuse of pens, brushes and fonts, the colours of the document's maps, the
// device-independent bitmaps of images and patterns, and the brush and pen a thing's
// attributes ask for.
namespace mf {

struct Record {
  uint32_t type;  // the WMF function or the EMF record type
  std::vector<uint8_t> body;
  void u16(int v) {
    body.push_back(uint8_t(v & 0xFF));
    body.push_back(uint8_t((v >> 8) & 0xFF));
  }
  void u32(int64_t v) {
    u16(int(v & 0xFFFF));
    u16(int((v >> 16) & 0xFFFF));
  }
  void bytes(const std::vector<uint8_t>& b) { body.insert(body.end(), b.begin(), b.end()); }
};

struct Box {
  int64_t left = 0xFFFFFFF, top = 0xFFFFFFF, right = 0, bottom = 0;
  void add(int64_t x, int64_t y) {
    if (x < left) left = x;
    if (x > right) right = x;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
};

enum ObjKind { kPen = 1, kBrush = 2, kFont = 3 };

// The values by which an object is recognised for reuse.
struct Obj {
  int kind = 0;
  std::vector<int64_t> values;
  std::string face;
  bool operator==(const Obj& o) const { return kind == o.kind && values == o.values && face == o.face; }
};

// At most one object of each kind is alive: a new one takes the lowest free slot
// from `first` on, is created and selected, and the one it replaces is deleted.
class Objects {
 public:
  explicit Objects(int first) : first_(first) {}
  // The new object's slot, or -1 when the selected one already has these values.
  int use(const Obj& o, const std::function<void(int)>& create, const std::function<void(int)>& select,
          const std::function<void(int)>& remove);
  int size() const { return int(table_.size()); }
  // A restored device state selects the objects of when it was saved: each kind is
  // selected again at its next use, even with the values it already has.
  void reselect() { std::fill(std::begin(stale_), std::end(stale_), true); }

 private:
  int first_;
  std::vector<bool> busy_;
  std::vector<Obj> table_;
  int selected_[4] = {-1, -1, -1, -1};
  bool stale_[4] = {};
};

// A writer's document, its records and the box they cover, and its objects, whose
// slots are handed out from `firstSlot` on.
struct RecordList {
  RecordList(GE* g, CvtState* s, int firstSlot) : ge(g), st(s), objects(firstSlot) {}
  GE* ge;
  CvtState* st;
  std::vector<Record> records;
  Objects objects;
  Box box;
  int64_t clipSpan = 0;  // the widest or tallest clip rectangle written
  Record& add(uint32_t type) {
    records.push_back(Record{type, {}});
    return records.back();
  }
  void cover(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    box.add(left, top);
    box.add(right, bottom);
  }
};

// A thing drawn within its clip rectangle: the rectangle (in metafile units, as
// x and y map the document's) is intersected with the clip of a saved device
// state, restored when the scope ends. Nothing is written for a thing without one.
class ClipScope {
 public:
  ClipScope(RecordList& w, const thing* t, bool enhanced, const std::function<int32_t(int64_t)>& x,
            const std::function<int32_t(int64_t)>& y);
  ~ClipScope();
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  RecordList& w_;
  bool enhanced_;
  bool clipped_ = false;
};

// Rounds half away from zero after scaling by the float 0.576.
int32_t scale(int64_t v);

// A colour-map entry as a COLORREF (red in the low byte), and whether it is
// transparent; black for an entry outside the map.
uint32_t entryColor(GE* ge, int map, int entry, bool* transparent = nullptr);
// The colour share p per mille of the way from bg to fg, per CMYK component.
uint32_t blendColor(GE* ge, int fg, int bg, int p, bool fromForeground);

// A device-independent bitmap: the 40-byte information header, the colour table
// and the rows bottom-up, each padded to 32 bits; 1-bit rows inverted when asked.
struct Dib {
  int width = 0, height = 0, depth = 1;
  std::vector<uint32_t> colours;  // COLORREFs
  std::vector<uint8_t> rows;      // top-down rows of rowBytes
  int rowBytes = 0;
  bool invert = false;
  std::vector<uint8_t> info() const;   // header and colour table
  std::vector<uint8_t> bits() const;   // the padded rows, bottom-up
};
// The image of an IMAGE thing (1, 8 or 24 bits); false when it has no pixels.
bool imageDib(GE* ge, const thing* t, Dib* dib);
// The built-in (kind 0) or user (kind 1) pattern of a fill; false when there is none.
bool patternDib(GE* ge, CvtState* st, const thing* t, Dib* dib);

// The brush and pen of a thing's attributes.
struct Brush {
  enum { kSolid, kHollow, kPattern } form = kHollow;
  uint32_t colour = 0;
};
// fromForeground: the mix is taken from the foreground (the enhanced writer's form).
// hollowTransparent: a percentage fill of a transparent colour is hollow.
Brush brushFor(GE* ge, const thing* t, bool fromForeground, bool hollowTransparent);
struct Pen {
  int style = 0, width = 0;
  uint32_t colour = 0xFFFFFF;
};
// defaultWidth: the width in mils when none is set, and that of a width of 1.
Pen penFor(GE* ge, const thing* t, int defaultWidth);

bool hasFill(const thing* t);
bool hasLine(const thing* t);
// A text's escapement in tenths of a degree: its run's angle, which carries the
// box's where the text was made with it, else the box's; never the two added.
int textAngle(const thing* box, const ThingAttr& run);

// The points of a path, flattened when it has control points.
std::vector<Point> flatPoints(GE* ge, const path& p);
// The ends of a partial ellipse's arc, the start being where its outline ends (the
// arc is drawn counter-clockwise from it); false when it has no outline.
bool arcEnds(GE* ge, const thing* t, Point* start, Point* end);
// The arrowheads of a thing's first path as polygons (mils).
std::vector<std::vector<Point>> arrowHeads(GE* ge, const thing* t);

// The output: raw bytes, or lower-case hexadecimal digits with a line end after
// every `perLine` bytes.
class ByteOut {
 public:
  ByteOut(bool hex, int perLine) : hex_(hex), perLine_(perLine) {}
  void put(int byte);
  void u16(int v) {
    put(v & 0xFF);
    put((v >> 8) & 0xFF);
  }
  void u32(int64_t v) {
    u16(int(v & 0xFFFF));
    u16(int((v >> 16) & 0xFFFF));
  }
  std::vector<uint8_t> bytes;

 private:
  bool hex_;
  int perLine_;
  int count_ = 0;
};

}  // namespace mf
