// The PICT reader: the picture's start behind its 512-byte header, a MacBinary
// header or an AppleSingle wrapper; the opcode interpreter with its pen, pattern,
// colour and text state, shapes with their verbs and Same forms, lines, texts,
// polygon, dash, group and rotation comments; bit maps, pixel maps and direct
// pixels copied through three colour planes into images.
#include "pict.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cmaps.h"
#include "cvt_text.h"
#include "cvtcmap.h"
#include "cvtimage.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtstream.h"
#include "gedoc.h"
#include "imgquant.h"
#include "kvbytes.h"
#include "macheader.h"
#include "setpxval.h"

namespace {

// Interprets a Macintosh PICT stream and builds things in the drawing from it. The caller gathers
// all bytes, finds where the picture starts, and runs one interpreter object over them; this reads
// the frame and version, loads the colour map, then takes opcodes until the end mark. Opcodes
// change the current attributes or make things that receive a copy of them, and comments open
// groups or collect polygon points. Each opcode must consume exactly its operands, even when it
// draws nothing, or everything after it is misread. Errors travel as exceptions and become a
// status at the end, while things already made stay in the drawing.
struct Failure {
  int status;
};

// beginGroup refuses when the new group would be the 64th, so at most 63 are open at once.
constexpr int kMaxGroups = 64;

// Picture units count as 75 to the inch: 75 becomes 1000 mils and 1 becomes 13, cut towards zero.
// The product is formed in 64 bits so that it cannot overflow.
int mils(int v) { return int(int64_t(v) * 1000 / 75); }

// The field order is the order in the file, and intersect fills the fields by position, so they
// cannot be rearranged freely.
struct Rect {
  int top, left, bottom, right;
};

struct Pict {
  Pict(GE* g, CvtState* s, const std::vector<uint8_t>& bytes, size_t start)
      : ge(g), st(s), fullColour(s->imgDepth == 24), in(bytes.data(), bytes.size()) {
    // A start behind the end is held at the end, so a file shorter than its header ends at the
    // first read instead of seeking outside the bytes.
    in.seek(std::min(start, bytes.size()));
  }
  GE* ge;
  CvtState* st;
  // A 24-bit output asks for the direct pixels' full colour (else they are reduced
  // to 8 bits).
  bool fullColour;
  KvByteReader in;
  size_t counted = 0;  // bytes since the picture-size word
  int version = 1;
  std::string font = "Times";
  bool bold = false, italic = false;
  // curve is cleared by a LineFrom whose operands are both zero, and polyEnd smooths the polygon
  // only while it is set. While rotated is set, shapes and polygons still read their operands but
  // make nothing.
  bool curve = true, rotated = false;
  // 0 draws lines as they come, 1 collects their points for a polygon, and 2 is set by comment
  // 163, after which short LineFrom opcodes are read and ignored.
  int polyMode = 0;
  // points is the outline being collected. savedPoly keeps the last polygon opcode's outline for
  // its Same forms.
  std::vector<Point> points, savedPoly;
  bool closedFlag = false, framedFlag = false;
  Point pen{0, 0}, textPos{0, 0};
  Rect lastRect{}, lastRRect{}, lastOval{}, lastArc{};
  int cornerW = 0, cornerH = 0;
  // The open groups, innermost last. ge->paintList always follows the last one, or page when none
  // is open.
  std::vector<thing*> groups;
  thing* page = nullptr;
  std::array<std::array<uint8_t, 16>, 6> dashes{};
  int dashCount = 0;
  bool textBlock = false, textCentre = false;
  Rect frame{};

  // --- the byte layer ------------------------------------------------------------
  // A read past the end ends the input (KvByteError).
  int byte() {
    const int c = in.u8();
    counted++;
    return c;
  }
  int word() {
    const int w = in.be16();
    counted += 2;
    return w;
  }
  // The cast through 16 bits brings back the sign: 0xFFFF is read as -1.
  int sword() { return int16_t(uint16_t(word())); }
  int sbyte() { return int8_t(uint8_t(byte())); }
  uint32_t lng() {
    const uint32_t v = in.be32();
    counted += 4;
    return v;
  }
  // Bulk reads: bytes past the end read as 0xFF, the next single read ends the input.
  std::vector<uint8_t> bytes(int64_t n) {
    std::vector<uint8_t> out;
    if (n <= 0) return out;
    const size_t have = std::min<size_t>(size_t(n), in.remaining());
    const uint8_t* p = in.bytes(have);
    out.assign(p, p + have);
    // At most 16 filler bytes are added, so a false length cannot claim much memory. With 100
    // bytes left and n = 1000 the result has 116, and callers that index up to n must resize it.
    out.resize(std::min<size_t>(size_t(n), have + 16), 0xFF);
    counted += size_t(n);
    return out;
  }
  void skip(int64_t n) {
    // Lengths such as word() - 2 can be negative in a damaged file, and those skip nothing.
    if (n <= 0) return;
    in.skip(std::min<size_t>(size_t(n), in.remaining()));
    counted += size_t(n);
  }
  Rect rect() {
    Rect r;
    r.top = sword();
    r.left = sword();
    r.bottom = sword();
    r.right = sword();
    return r;
  }

  // --- attributes -----------------------------------------------------------------
  ThingAttr& cur() { return st->curAttrs; }
  void setColours(int fill, int line, bool fore) {
    taSet(cur(), fore ? TA_FILL_FG : TA_FILL_BG, fill);
    taSet(cur(), fore ? TA_LINE_FG : TA_LINE_BG, line);
  }
  // Maps the eight old QuickDraw colour numbers to the entries that interpret loads from kColours,
  // so the two tables must stay in step: 205 gives 8, Red. An unknown number is transparent as
  // foreground and white as background.
  static int classicColour(uint32_t n, bool fore) {
    switch (n) {
      case 33: return 1;
      case 30: return 2;
      case 69: return 3;
      case 137: return 7;
      case 205: return 8;
      case 273: return 6;
      case 341: return 4;
      case 409: return 5;
      default: return fore ? 0 : 2;
    }
  }
  int rgbColour(int r, int g, int bl) {
    int c, m, y, k;
    rgb2cmyk(r, g, bl, &c, &m, &y, &k, 8);
    // A colour already in the map is used again, so repeated colour opcodes do not add entries.
    // Transparent entries are passed over, since White and Transparent have the same CMYK values.
    if (ge->cmapCount > 0) {
      const cmap& map = ge->cmaps[0];
      for (int i = 0; i < map.count; i++) {
        const NamedColor& e = map.entries[i];
        if (!(e.key & kColorTransparent) && e.cyan == c && e.magenta == m && e.yellow == y && e.black == k) return i;
      }
    }
    // The new entry is named after the current count: in a map of three entries it is color3.
    const int next = ge->cmapCount > 0 ? ge->cmaps[0].count : 0;
    const std::string name = "color" + std::to_string(next);
    return mlLoadCmapEntry(ge, 0, name.c_str(), 0, c, m, y, k, 0);
  }
  // A pattern as a fill: solid, none, or the shade of its set bits.
  void pattern(int typeWord, int patWord) {
    const std::vector<uint8_t> p = bytes(8);
    int ones = 0;
    for (uint8_t v : p) ones += __builtin_popcount(v);
    if (ones == 64) {
      taSet(cur(), typeWord, 5);
      taSet(cur(), patWord, 1000);
    } else if (ones == 0) {
      taSet(cur(), typeWord, 5);
      taSet(cur(), patWord, 0);
    } else {
      taSet(cur(), typeWord, 5);
      taSet(cur(), patWord, 1000 - ones * 1000 / 64);
    }
  }

  // --- things -----------------------------------------------------------------------
  // The thing just made takes the current attributes.
  thing* made() {
    thing* t = st->curPart;
    if (t) {
      t->attr = cur();
    }
    return t;
  }
  // frame, paint, erase, invert, fill: the flag bits they set and the two
  // attribute words they change (the frame of a Same form takes the pen as well).
  void verb(thing* t, int v, bool same) {
    if (!t) return;
    ThingAttr& a = t->attr;
    const int32_t* c = cur().w;
    struct Change {
      uint8_t bits;
      int word1, value1, word2, value2;
    };
    // The rows are indexed by verb, and -1 means that no word changes. Values come from the
    // current attributes and not from the thing, so invert can swap foreground and background
    // without a temporary. The 2 in the erase row is the map's White.
    const Change kVerbs[5] = {
        {0x33, TA_FILL_TYPE, 0, TA_FILL_PAT, 0},
        {0x03, TA_FILL_PAT, c[TA_LINE_PAT], TA_FILL_TYPE, c[TA_LINE_TYPE]},
        {0x44, TA_LINE_FG, 2, TA_FILL_FG, 2},
        {0x0F, TA_FILL_FG, c[TA_FILL_BG], TA_FILL_BG, c[TA_FILL_FG]},
        {0x03, -1, 0, -1, 0},
    };
    Change k = kVerbs[std::clamp(v, 0, 4)];
    if (v == 0 && same) k = {0x30, TA_LINE_PAT, c[TA_LINE_PAT], TA_LINE_TYPE, c[TA_LINE_TYPE]};
    a.set[0] = uint8_t(a.set[0] | k.bits);
    if (k.word1 >= 0) taSet(a, k.word1, k.value1);
    if (k.word2 >= 0) taSet(a, k.word2, k.value2);
    if (v == 0 && same) taSet(a, TA_LINE_FG, c[TA_LINE_FG]);
  }
  void ellipseIn(const Rect& r, int start, int end, bool small) {
    int x1 = mils(r.left), x2 = mils(r.right), y1 = mils(r.top), y2 = mils(r.bottom);
    if (small) {
      x1 = int16_t(x1), x2 = int16_t(x2), y1 = int16_t(y1), y2 = int16_t(y2);
    }
    CvtEllipse(ge, st, {x1 + (x2 - x1) / 2, y1 + (y2 - y1) / 2}, x2 - x1, y2 - y1, start, end);
  }
  void shape(int op) {
    // The opcode holds everything: its high digit the shape, bit 3 the Same form and the low three
    // bits the verb. 0x51 gives kind 2 and verb 1, a painted oval.
    const int kind = (op - 0x30) >> 4, v = op & 7;
    const bool same = op & 8;
    Rect* last = kind == 0 ? &lastRect : kind == 1 ? &lastRRect : kind == 2 ? &lastOval : &lastArc;
    if (!same) *last = rect();
    int start = 0, arc = 0;
    if (kind == 3) {
      // The angles belong to the Same form too, and both are read before the rotated test, so the
      // stream stays in step when nothing is drawn.
      start = word();
      arc = word();
    }
    if (rotated) return;
    if (same) {
      verb(st->curPart, v, true);
      // A Same form makes no second thing; it applies its verb to the one made last.
      return;
    }
    const Rect& r = *last;
    thing* before = st->curPart;
    switch (kind) {
      case 0: CvtRect(ge, st, mils(r.left), mils(r.top), mils(r.right), mils(r.bottom)); break;
      case 1:
        CvtRoundRect(ge, st, mils(r.left), mils(r.top), mils(r.right), mils(r.bottom), cornerW, cornerH);
        break;
      case 2: ellipseIn(r, 0, 3600, false); break;
      // The file's whole degrees become the tenths of a degree that CvtEllipse takes, so a full
      // arc of 360 ends 3600 after its start.
      default: ellipseIn(r, start * 10, (start + arc) * 10, true); break;
    }
    // The call may make nothing, and curPart then still points to an older thing, which must not
    // be given this shape's attributes.
    if (st->curPart != before) verb(made(), v, false);
  }
  void addPoint(int x, int y, bool relative) {
    if (relative) {
      // A relative point needs one before it, so it is dropped when the list is empty. Zero moves
      // and repeated absolute points are dropped as well.
      if (points.empty() || (x == 0 && y == 0)) return;
      x += points.back().x;
      y += points.back().y;
    } else if (!points.empty() && points.back().x == x && points.back().y == y) {
      return;
    }
    points.push_back({x, y});
  }
  void polygon(int op, bool region) {
    const int v = op & 7;
    const bool same = op & 8;
    if (!same) {
      const int size = word();
      rect();
      const int saved = polyMode;
      if (!region) points.clear();
      polyMode = 1;
      // The size counts itself and the rectangle, 10 bytes together, and each point takes 4: a
      // size of 26 holds 4 points. Anything too small for one point gives none.
      const int n = size - 10 > 3 ? (size - 10) / 4 : 0;
      for (int i = 0; i < n; i++) {
        const int y = sword(), x = sword();
        addPoint(mils(x), mils(y), false);
      }
      if ((size - 10) % 4 > 0) skip((size - 10) % 4);
      savedPoly = points;
      points.clear();
      // The mode is restored so that a polygon opcode does not disturb an outline that the
      // comments have under way.
      polyMode = saved;
      if (rotated) return;
      if (region && polyMode == 2) {
        verb(st->curPart, v, false);
        return;
      }
      thing* before = st->curPart;
      if (!savedPoly.empty()) CvtPoly(ge, st, savedPoly.data(), int(savedPoly.size()));
      if (st->curPart != before) made();
      else return;
    } else if (rotated) {
      return;
    }
    // An outline that does not return to its first point loses its fill. This comes before verb,
    // because paint sets the fill pattern again from the pen.
    if (!savedPoly.empty() && st->curPart &&
        (savedPoly.back().x != savedPoly.front().x || savedPoly.back().y != savedPoly.front().y))
      taSet(st->curPart->attr, TA_FILL_PAT, 0);
    verb(st->curPart, v, same);
  }
  void line(Point a, Point c) {
    if (a.x == c.x && a.y == c.y) return;
    thing* before = st->curPart;
    CvtLine(ge, st, a.x, a.y, c.x, c.y);
    if (st->curPart != before) made();
  }
  void lines(int op) {
    switch (op) {
      case 0x20:
      case 0x22: {
        // Declarators are evaluated from left to right, so y is read before x, as the file stores
        // them. As arguments of one call the two reads would have no fixed order.
        const int y1 = sword(), x1 = sword();
        Point a{mils(x1), mils(y1)}, c;
        if (op == 0x20) {
          const int y2 = sword(), x2 = sword();
          c = {mils(x2), mils(y2)};
        } else {
          const int dx = sbyte(), dy = sbyte();
          c = {a.x + dx * 1000 / 75, a.y + dy * 1000 / 75};
        }
        pen = c;
        if (polyMode == 1) {
          addPoint(a.x, a.y, false);
          addPoint(c.x, c.y, false);
        } else {
          line(a, c);
        }
        break;
      }
      case 0x21: {
        const int y = sword(), x = sword();
        const Point p{mils(x), mils(y)};
        if (polyMode == 1) addPoint(p.x, p.y, false);
        else line(pen, p);
        pen = p;
        if (x == 0 && y == 0) curve = false;
        break;
      }
      default: {
        const int dx = sbyte(), dy = sbyte();
        if (polyMode == 2) break;
        if (polyMode == 1) addPoint(dx, dy, true);
        else if (dx || dy) line(pen, {pen.x + dx, pen.y + dy});
        pen.x += dx;
        pen.y += dy;
        if (dx == 0 && dy == 0) curve = false;
        break;
      }
    }
  }
  void text(int op) {
    if (op == 0x28) {
      const int y = sword(), x = sword();
      textPos = {mils(x), mils(y)};
    }
    // The offsets move the position of the last text. Opcode 0x2B has both, the horizontal one
    // first, which is why this test precedes the vertical one.
    if (op == 0x29 || op == 0x2B) textPos.x += byte() * 1000 / 75;
    if (op == 0x2A || op == 0x2B) textPos.y += byte() * 1000 / 75;
    ThingAttr a = cur();
    const int n = byte();
    std::vector<uint8_t> s = bytes(n);
    // Brings the buffer to exactly n characters, since a read at the end of the input can return
    // fewer.
    s.resize(size_t(n));
    CvtGetIndexToKvFonts(ge, st, font.c_str());
    const double scale = st->vertFieldScale > 0 ? st->vertFieldScale : 1;
    taSet(a, TA_FONT, cur().w[TA_FONT]);
    taSet(a, TA_ANGLE, 0);
    taSet(a, TA_SIZE, int(cur().w[TA_SIZE] / scale));
    taSet(a, TA_BOLD, bold);
    taSet(a, TA_ITALICS, italic);
    taSet(a, TA_VER_JUST, 2);
    taSet(cur(), TA_FILL_TYPE, 0);
    taSet(cur(), TA_FILL_PAT, 0);
    if (n > 0) CvtAttrText(ge, st, textPos, &a, n, reinterpret_cast<const char*>(s.data()), 0, 0);
  }
  void polyEnd() {
    if (points.empty()) {
      polyMode = 0;
      return;
    }
    // The outline was marked as closed, so its first point is repeated at the end before the
    // polygon is made.
    if (closedFlag) points.push_back(points.front());
    thing* before = st->curPart;
    CvtPoly(ge, st, points.data(), int(points.size()));
    thing* t = st->curPart != before ? made() : nullptr;
    if (t) {
      // Without the frame flag from comment 164 the polygon gets no outline; its fill is cleared
      // in both cases.
      if (!framedFlag) taSet(t->attr, TA_THICKNESS, 0);
      taSet(t->attr, TA_FILL_TYPE, 0);
      taSet(t->attr, TA_FILL_PAT, 0);
    }
    points.clear();
    polyMode = 0;
    // A cleared flag keeps the corners of this polygon only, and is set again for the next one.
    if (curve && t) addCurveToThing(ge, t);
    else curve = true;
  }
  void beginGroup() {
    if (groups.size() + 1 >= size_t(kMaxGroups)) {
      std::fprintf(stderr, "Group nesting overflow\n");
      throw Failure{kPictNesting};
    }
    thing* g = CvtPartGenesis2(ge, st, GROUP, &cur());
    if (!g) throw std::bad_alloc();
    // The new group is added while paintList is still the enclosing one. Only then does it become
    // the paint list itself, so that later things are added to it.
    cvtAddToPaintList(ge, g, -1);
    groups.push_back(g);
    ge->paintList = g;
  }
  void endGroup() {
    if (groups.empty()) {
      std::fprintf(stderr, "Group nesting underflow\n");
      throw Failure{kPictNesting};
    }
    // The extent is computed while the group is still on the stack and its members are complete.
    calcExtents(ge, groups.back());
    groups.pop_back();
    ge->paintList = groups.empty() ? page : groups.back();
  }
  void comment(int op) {
    const int kind = word();
    std::vector<uint8_t> data;
    if (op == 0xA1) {
      // The data is read before the kind is looked at, so an unknown comment is passed over whole.
      const int n = word();
      data = bytes(n);
      data.resize(size_t(n));
    }
    switch (kind) {
      case 140: beginGroup(); break;
      case 141: endGroup(); break;
      case 150:
        taSet(cur(), TA_FILL_FG, 1);
        taSet(cur(), TA_LINE_FG, 1);
        textBlock = true;
        break;
      case 151: textBlock = textCentre = false; break;
      case 154: textCentre = true; break;
      case 160:
        points.clear();
        polyMode = 1;
        break;
      case 161: polyEnd(); break;
      case 163: polyMode = 2; break;
      case 164:
        if (op == 0xA1 && !data.empty()) {
          framedFlag = data[0] & 1;
          closedFlag = false;
        }
        break;
      case 165:
        if (!points.empty()) points.push_back(points.front());
        break;
      case 180: dash(data); break;
      case 181: taSet(cur(), TA_STYLE, 0); break;
      case 182:
        if (data.size() >= 4) {
          int t = ((data[2] & 0x7F) * 256 + (data[3] & 0x7F)) * 1000 / 75;
          // Widths under 2 mils become 13, the width of one picture unit.
          taSet(cur(), TA_THICKNESS, t < 2 ? 13 : t);
        }
        break;
      case 200: rotated = true; break;
      case 201: rotated = false; break;
      default: break;
    }
  }
  void dash(const std::vector<uint8_t>& data) {
    std::array<uint8_t, 16> slot{};
    std::copy_n(data.begin(), std::min<size_t>(data.size(), 16), slot.begin());
    for (int i = 0; i < dashCount; i++)
      if (std::equal(slot.begin(), slot.begin() + long(std::min<size_t>(data.size(), 16)), dashes[size_t(i)].begin())) {
        // Style 0 is the undashed line that comment 181 restores, so slot i is style i + 1.
        taSet(cur(), TA_STYLE, i + 1);
        return;
      }
    // A seventh pattern takes the sixth slot again.
    const int i = std::min(dashCount, 5);
    dashes[size_t(i)] = slot;
    dashCount = std::min(dashCount + 1, 6);
    for (int k = 12; k < 16; k++) dashes[size_t(i)][size_t(k)] = uint8_t(dashCount);
    taSet(cur(), TA_STYLE, dashCount);
  }

  // --- bit and pixel maps -------------------------------------------------------------
  using Rgb16 = std::array<uint16_t, 3>;
  std::vector<Rgb16> colourTable() {
    lng();
    const int flags = word(), size = word();
    // The size word is the highest index, not the count: 255 means 256 entries.
    std::vector<Rgb16> t(size_t(size) + 1, Rgb16{0, 0, 0});
    for (int i = 0; i <= size; i++) {
      const int value = word();
      const Rgb16 c{uint16_t(word()), uint16_t(word()), uint16_t(word())};
      // With the high flag bit set, entries are numbered by their position and the stored value is
      // ignored. A value outside the table is read but not kept.
      const size_t at2 = flags & 0x8000 ? size_t(i) : size_t(value);
      if (at2 < t.size()) t[at2] = c;
    }
    return t;
  }
  static void expand(const uint8_t* in, size_t n, int bits, std::vector<uint8_t>& out) {
    if (bits >= 8) {
      out.insert(out.end(), in, in + n);
      return;
    }
    // Splits a byte into pixels from the high bits down. With 2 bits, 0xE4 gives 3, 2, 1, 0.
    const int per = 8 / bits, mask = (1 << bits) - 1;
    for (size_t i = 0; i < n; i++)
      for (int k = per - 1; k >= 0; k--) out.push_back(uint8_t(in[i] >> (k * bits) & mask));
  }
  // Whether the direct pixels of rows shorter than 8 bytes are packed all the same
  // (ImageMagick writes its 1 x 1 picture so: a count byte and runs): so when the
  // count's runs give the first row exactly, which unpacked bytes hardly do.
  bool packedAnyway(size_t width, size_t line, int unit, int bits) const {
    if (in.remaining() < 2) return false;
    const size_t n = in.peek();
    if (n == 0 || n + 1 > in.remaining()) return false;
    size_t at = in.tell() + 1, made = 0;
    const size_t end = at + n;
    while (at < end) {
      const int f = in.u8At(at++);
      const size_t run = f >= 0x80 ? size_t(257 - f) : size_t(f + 1);
      made += run * size_t(unit);
      at += f >= 0x80 ? size_t(unit) : run * size_t(unit);
    }
    return at == end && (made == line || (bits == 32 && made == 4 * width));
  }
  // The rows of a map, one line length apart, each unpacked and expanded.
  // stored: the file's row bytes, which decide the size of a packed row's count.
  std::vector<uint8_t> unpack(const Rect& bounds, int rowBytes, int bits, int stored = -1) {
    // The high bit of the row bytes only marks a pixel map and must not count as length.
    if (bits <= 8) rowBytes &= 0x7FFF;
    const int64_t w = int64_t(bounds.right) - bounds.left, h = int64_t(bounds.bottom) - bounds.top;
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return {};
    // Expanded rows hold one byte per pixel up to 8 bits, two for 16, and three for 32, where
    // whole red, green and blue rows follow each other.
    const int mult = bits == 16 ? 2 : bits == 32 ? 3 : 1;
    const size_t line = size_t(w) * size_t(mult);
    // More than 1 GiB is refused before anything is allocated, and pictRead reports it as it does
    // any shortage of memory.
    if (size_t(h) * line > size_t(1) << 30) throw std::bad_alloc();
    if (rowBytes == 0) rowBytes = int(line);
    // In 16-bit rows a run repeats or copies two-byte pixels, not single bytes.
    const int unit = bits == 16 ? 2 : 1;
    const bool packed = rowBytes >= 8 || (stored >= 0 && packedAnyway(size_t(w), line, unit, bits));
    std::vector<uint8_t> out(size_t(h) * line + 20, 0);
    std::vector<uint8_t> row, raw;
    for (int64_t r = 0; r < h; r++) {
      row.clear();
      if (!packed) {
        raw = bytes(rowBytes);
        expand(raw.data(), raw.size(), bits, row);
      } else {
        // A count byte for rows of up to 250 bytes, whatever their pixel size.
        const int decides = stored >= 0 ? stored & 0x7FFF : rowBytes;
        const int n = decides <= 250 ? byte() : word();
        // The whole packed row is taken from the input first, so the next row starts in the right
        // place even if the runs inside are damaged.
        raw = bytes(n);
        for (size_t i = 0; i < size_t(n) && i < raw.size();) {
          const int f = raw[i++];
          if (f >= 0x80) {
            // PackBits: 0xFE repeats the next unit 257 - 254 = 3 times, while a flag of 0x02
            // copies the next 3 units as they are.
            const int count = 257 - f;
            std::vector<uint8_t> u(raw.begin() + long(std::min(i, raw.size())),
                                   raw.begin() + long(std::min(i + size_t(unit), raw.size())));
            i += size_t(unit);
            for (int k = 0; k < count; k++) expand(u.data(), u.size(), bits, row);
          } else {
            const size_t len = size_t(f + 1) * size_t(unit), end = std::min(i + len, raw.size());
            expand(raw.data() + i, end - i, bits, row);
            i += len;
          }
          // Damaged runs could make a row far longer than it should be, so unpacking stops once it
          // is well past its line.
          if (row.size() > line + 4096) break;
        }
      }
      // 32-bit rows may carry an alpha plane first: the last three planes are RGB.
      size_t from = 0;
      if (bits == 32 && row.size() >= size_t(w) * 4) from = size_t(w);
      // Only one line is kept: 10 pixels of 1 bit arrive as 16 values, of which 6 are cut. A short
      // row leaves zeros behind it.
      const size_t n = std::min(line, row.size() > from ? row.size() - from : 0);
      std::copy_n(row.begin() + long(from), n, out.begin() + long(size_t(r) * line));
    }
    return out;
  }
  static Rect intersect(const Rect& a, const Rect& c) {
    // Rectangles that do not meet give a negative width or height, so the caller has to test the
    // result.
    return {std::max(a.top, c.top), std::max(a.left, c.left), std::min(a.bottom, c.bottom), std::min(a.right, c.right)};
  }
  // Copies the part of the map inside the source rectangle into 16-bit planes, one pixel for one
  // without scaling. The planes are as wide as the destination and as high as the clipped source.
  // Pixels outside the map or the colour table stay black.
  void copyBits(const Rect& src, const Rect& bounds, size_t stride, const std::vector<uint8_t>& map, int bits,
                const Rect& dst, const std::vector<Rgb16>* table) {
    const Rect cs = intersect(bounds, src), cd = intersect(frame, dst);
    const int h = cs.bottom - cs.top, w = cs.right - cs.left, dw = dst.right - dst.left;
    if (h <= 0 || w <= 0 || dw <= 0 || map.empty()) return;
    std::vector<uint16_t> planes[3];
    try {
      for (auto& p : planes) p.assign(size_t(h) * size_t(dw), 0);
    } catch (const std::bad_alloc&) {
      std::fprintf(stderr, "not enough memory to hold picture\n");
      throw Failure{kPictNoPlanes};
    }
    const size_t row0 = size_t(cs.top - bounds.top), col0 = size_t(cs.left - bounds.left) * (bits == 16 ? 2 : 1);
    for (int y = 0; y < h; y++) {
      const size_t base = (row0 + size_t(y)) * stride;
      for (int x = 0; x < w && x < dw; x++) {
        const size_t o = size_t(y) * size_t(dw) + size_t(x);
        uint16_t r = 0, g = 0, bl = 0;
        if (bits == 16) {
          const size_t k = base + col0 + 2 * size_t(x);
          if (k + 1 >= map.size()) continue;
          const int b0 = map[k], b1 = map[k + 1];
          // Each pixel has 5 bits per colour below an unused top bit, and each group is moved to
          // the top of its 16-bit value. 0x7FFF gives 0x7C << 9 = 0xF800 for red, and the cast
          // cuts blue down to its five bits.
          r = uint16_t((b0 & 0x7C) << 9);
          g = uint16_t((b0 & 3) << 14 | (b1 & 0xE0) << 6);
          bl = uint16_t(b1 << 11);
        } else if (bits == 32) {
          const size_t third = stride / 3, k = base + size_t(cs.left - bounds.left) + size_t(x);
          if (k + 2 * third >= map.size()) continue;
          // Multiplying by 257 spreads a byte over the full 16 bits: 255 becomes 65535 and 0 stays
          // 0.
          r = uint16_t(map[k] * 257);
          g = uint16_t(map[k + third] * 257);
          bl = uint16_t(map[k + 2 * third] * 257);
        } else {
          const size_t k = base + col0 + size_t(x);
          if (k >= map.size() || !table || map[k] >= table->size()) continue;
          const Rgb16& c = (*table)[map[k]];
          r = c[0], g = c[1], bl = c[2];
        }
        planes[0][o] = r;
        planes[1][o] = g;
        planes[2][o] = bl;
      }
    }
    writeImage(h, dw, cd, planes);
  }
  void writeImage(int rows, int cols, const Rect& dst, const std::vector<uint16_t> planes[3]) {
    if (textBlock && textCentre) return;
    st->imgWidth = cols;
    st->imgHeight = rows;
    const int type = cur().w[TA_FILL_TYPE], pat = cur().w[TA_FILL_PAT];
    // The image is made with a fill of its own. The current fill is put back before the null test,
    // so it is restored even when the failure is thrown.
    taSet(cur(), TA_FILL_TYPE, 1);
    taSet(cur(), TA_FILL_PAT, 0);
    thing* open = ge->paintList;
    // Images go straight onto the page, not into the open group. The group becomes the paint list
    // again right after the call.
    ge->paintList = page;
    thing* t = CvtImageThing(ge, st, 24, mils(dst.left), mils(dst.top));
    ge->paintList = open;
    taSet(cur(), TA_FILL_TYPE, type);
    taSet(cur(), TA_FILL_PAT, pat);
    if (!t) throw Failure{kPictNoPlanes};
    auto* im = static_cast<ImageData*>(t->data);
    for (int y = 0; y < rows; y++) {
      uint8_t* out = im->pixels + size_t(y) * size_t(im->rowBytes);
      for (int x = 0; x < cols; x++) {
        const size_t o = size_t(y) * size_t(cols) + size_t(x);
        // Rounded rather than the high byte: writers scale 8-bit values to 16 bits
        // in more than one way.
        for (int c = 0; c < 3; c++) out[3 * x + c] = uint8_t((uint32_t(planes[c][o]) * 255 + 32767) / 65535);
      }
    }
    if (!fullColour) image_24_to_8(ge, st, t, 0);
  }
  // The region's size word counts its own two bytes, which have already been read.
  void skipRegion() { skip(word() - 2); }
  // The pixel-map header after its row bytes: the bounds and the pixel size.
  int pixMapHeader(Rect* bounds) {
    *bounds = rect();
    skip(2 + 2 + 4 + 4 + 4 + 2);
    const int bits = word();
    skip(2 + 2 + 4 + 4 + 4);
    // The unpacking divides a byte by the pixel size and sizes rows by it.
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 32) {
      std::fprintf(stderr, "can't do pixel size %d\n", bits);
      throw Failure{kPictBadPixelSize};
    }
    return bits;
  }
  void bitsRect(bool region) {
    const int rowBytes = word();
    // The high bit of the row bytes tells a pixel map, which has a longer header and a colour
    // table, from a plain bit map.
    if (rowBytes & 0x8000) {
      Rect bounds;
      const int bits = pixMapHeader(&bounds);
      const std::vector<Rgb16> table = colourTable();
      const Rect src = rect(), dst = rect();
      word();
      if (region) skipRegion();
      const std::vector<uint8_t> map = unpack(bounds, rowBytes, bits);
      // After unpacking there is one byte per pixel whatever the file's pixel size, so the depth
      // passed is 8 and the stride is the width of the bounds.
      copyBits(src, bounds, size_t(bounds.right - bounds.left), map, 8, dst, &table);
    } else {
      const Rect bounds = rect(), src = rect(), dst = rect();
      word();
      if (region) skipRegion();
      const std::vector<uint8_t> map = unpack(bounds, rowBytes, 1);
      static const std::vector<Rgb16> kBits = {Rgb16{0, 0, 0}, Rgb16{0xFFFF, 0xFFFF, 0xFFFF}};
      copyBits(src, bounds, size_t(bounds.right - bounds.left), map, 8, dst, &kBits);
    }
  }
  void directBits() {
    skip(4);
    const int rowBytes = word();
    Rect bounds;
    const int bits = pixMapHeader(&bounds);
    const Rect src = rect(), dst = rect();
    word();
    // Row bytes of 0 make unpack work out the length from the width, while the file's own value
    // only decides how packed rows are counted.
    const std::vector<uint8_t> map = unpack(bounds, 0, bits, rowBytes);
    const size_t w = size_t(std::max(bounds.right - bounds.left, 0));
    copyBits(src, bounds, w * (bits == 16 ? 2 : 3), map, bits, dst, nullptr);
  }
  void pixPat() {
    const int type = word();
    if (type == 1) {
      skip(8);
      const int rowBytes = word();
      Rect bounds;
      const int bits = pixMapHeader(&bounds);
      // The table and pixels are decoded only to move past them, because their packed length is
      // not known beforehand. The results are dropped.
      colourTable();
      unpack(bounds, rowBytes, bits);
    } else if (type == 2) {
      skip(8 + 5);
    }
  }

  // --- the interpreter ---------------------------------------------------------------
  int lengthOf(int op) const {
    // Operand lengths of opcodes that are passed over. -1 means that a length word follows, and an
    // opcode not listed has no operands.
    static const struct {
      int from, to, length;
    } kLengths[] = {{0x00, 0x00, 0},  {0x02, 0x02, 8},  {0x05, 0x05, 2},  {0x06, 0x06, 4},  {0x0C, 0x0C, 4},
                    {0x10, 0x10, 8},  {0x11, 0x11, 1},  {0x15, 0x16, 2},  {0x17, 0x19, 0},  {0x1C, 0x1C, 0},
                    {0x1D, 0x1D, 6},  {0x1E, 0x1E, 0},  {0x1F, 0x1F, 6},  {0x24, 0x27, -1}, {0x2C, 0x2F, -1},
                    {0x35, 0x37, 8},  {0x3D, 0x3F, 0},  {0x45, 0x47, 8},  {0x4D, 0x4F, 0},  {0x55, 0x57, 8},
                    {0x5D, 0x5F, 0},  {0x65, 0x67, 12}, {0x6D, 0x6F, 4},  {0x7D, 0x7E, 0},  {0x7F, 0x7F, 1},
                    {0x8D, 0x8F, 0},  {0x92, 0x97, -1}, {0x9B, 0x9F, -1}};
    for (const auto& l : kLengths)
      if (op >= l.from && op <= l.to) return l.length;
    return 0;
  }
  int opcode() {
    if (version == 1) return byte();
    // Version 2 opcodes start on even offsets, so an odd count means a padding byte. This is why
    // each read has to keep counted exact, including bulk reads past the end.
    if (counted % 2) byte();
    return word();
  }
  void tableOp(int op) {
    switch (op) {
      case 0x01: skip(word() - 2); return;
      case 0x03: {
        const int n = word();
        font = n == 21 ? "Helvetica" : n == 23 ? "Symbol" : "Times";
        return;
      }
      case 0x04: {
        const int f = byte();
        bold = f & 1;
        italic = f & 2;
        taSet(cur(), TA_UNDERLINE, f & 4 ? 1 : 0);
        return;
      }
      case 0x07: {
        word();
        const int t = int(unsigned(word()) * 1000 / 75);
        taSet(cur(), TA_THICKNESS, t < 2 ? 13 : t);
        return;
      }
      case 0x08: word(); return;
      case 0x09: pattern(TA_LINE_TYPE, TA_LINE_PAT); return;
      case 0x0A:
        // A fill pattern that arrives while points are collected closes the outline: the first
        // point is added, and polyEnd is told to close it too.
        if (polyMode == 1 && !points.empty()) {
          closedFlag = true;
          points.push_back(points.front());
        }
        pattern(TA_FILL_TYPE, TA_FILL_PAT);
        return;
      case 0x0B: {
        const int h = word(), w = word();
        cornerW = mils(w);
        cornerH = mils(h);
        return;
      }
      case 0x0D: {
        // Sizes are in ten-thousandths of a point, so 12 becomes 120000 unless the current
        // attributes bring a scale of their own.
        const double scale = cur().w[TA_FLD_YSCALE] > 0 ? cur().w[TA_FLD_YSCALE] : 10000;
        taSet(cur(), TA_SIZE, int(word() * scale));
        return;
      }
      case 0x0E:
      case 0x0F: {
        const int c = classicColour(lng(), op == 0x0E);
        setColours(c, c, op == 0x0E);
        return;
      }
      case 0x12:
      case 0x13:
      case 0x14: pixPat(); return;
      case 0x1A:
      case 0x1B: {
        const int r = word(), g = word(), bl = word();
        const int c = rgbColour(r, g, bl);
        setColours(c, c, op == 0x1A);
        return;
      }
      case 0x20:
      case 0x21:
      case 0x22:
      case 0x23: lines(op); return;
      case 0x28:
      case 0x29:
      case 0x2A:
      case 0x2B: text(op); return;
      case 0x75:
      case 0x76:
      case 0x77:
      case 0x85:
      case 0x86:
      case 0x87: skip(word() - 2); return;
      case 0x90:
      case 0x98: bitsRect(false); return;
      case 0x91:
      case 0x99: bitsRect(true); return;
      case 0x9A: directBits(); return;
      case 0xA0:
      case 0xA1: comment(op); return;
      default: break;
    }
    const int low = op & 0x0F;
    // Only the verbs 0 to 4 and their Same forms draw. The other opcodes in these rows fall
    // through to lengthOf, which still passes over their operands.
    if (op >= 0x30 && op <= 0x6C && (low <= 4 || (low >= 8 && low <= 12))) {
      shape(op);
      return;
    }
    if ((op >= 0x70 && op <= 0x7C) || (op >= 0x80 && op <= 0x8C)) {
      if (low <= 4 || (low >= 8 && low <= 12)) {
        polygon(op, op >= 0x80);
        return;
      }
    }
    const int length = lengthOf(op);
    if (length == -1) skip(word());
    else skip(length);
  }
  void interpret(int frameOut[4]) {
    counted = 0;
    word();
    frame = rect();
    if (frameOut) {
      frameOut[0] = frame.left;
      frameOut[1] = frame.top;
      frameOut[2] = frame.right - frame.left;
      frameOut[3] = frame.bottom - frame.top;
    }
    int c;
    // Version 2 writes the version opcode as a word, 0x0011, and version 1 as a single byte.
    // Passing over zero bytes handles both before the version is known.
    while ((c = byte()) == 0) {
    }
    if (c != 0x11) std::fprintf(stderr, "No version number\n");
    const int v = byte();
    const int map = MakeNewCmap(ge);
    static const struct {
      const char* name;
      int c, m, y, k, transparent;
    } kColours[9] = {{"Transparent", 0, 0, 0, 0, 1}, {"Black", 0, 0, 0, 255, 0},   {"White", 0, 0, 0, 0, 0},
                     {"Yellow", 5, 13, 250, 0, 0},   {"Green", 255, 128, 237, 0, 0}, {"Blue", 255, 255, 43, 0, 0},
                     {"Cyan", 252, 85, 20, 0, 0},    {"Magenta", 13, 247, 122, 0, 0}, {"Red", 36, 247, 247, 0, 0}};
    if (v == 1) {
      version = 1;
    } else if (v == 2) {
      if (byte() != 0xFF) {
        std::fprintf(stderr, "can only do version 2, subcode 0xff\n");
        throw Failure{kPictBadVersion};
      }
      version = 2;
    } else {
      std::fprintf(stderr, "Unknown version\n");
      throw Failure{kPictBadVersion};
    }
    // Version 1 gets all nine colours, since its pictures name colours by the fixed numbers in
    // classicColour. Version 2 starts with the first three, and rgbColour adds others as they
    // appear.
    for (int i = 0; i < (version == 1 ? 9 : 3); i++) {
      const auto& e = kColours[i];
      mlLoadCmapEntry(ge, map, e.name, 0, e.c, e.m, e.y, e.k, e.transparent);
    }
    ThingAttr& a = cur();
    a.set[1] |= 0x80;
    taSet(a, TA_SHADOW_TYPE, 1);
    setColours(1, 1, true);
    setColours(2, 2, false);
    taSet(a, TA_SIZE, 120000);
    taSet(a, TA_FILL_TYPE, 0);
    taSet(a, TA_FILL_PAT, 0);
    taSet(a, TA_THICKNESS, 13);
    while (true) {
      const int op = opcode();
      if (op == 0xFF) return;
      // Each test checks only the upper end of a range and relies on those before it for the lower
      // end, so the order cannot be changed. Reserved opcodes are passed over by the length of
      // their range.
      if (op <= 0xA1) tableOp(op);
      else if (op <= 0xAF) skip(word());
      else if (op <= 0xCF) continue;
      else if (op <= 0xFE) skip(int64_t(lng()));
      else if (op <= 0x1FF) skip(2);
      else if (op == 0x200) skip(4);
      else if (op <= 0x2FE) continue;
      else if (op <= 0xBFE) skip(2);
      else if (op == 0xBFF) skip(22);
      else if (op <= 0x7EFF) skip(24);
      else if (op <= 0x80FF) continue;
      else skip(int64_t(lng()));
    }
  }
};


bool signature(const uint8_t* p) {
  auto is = [p](const char* s) {
    for (int i = 0; i < 4; i++)
      if (std::tolower(p[i]) != s[i]) return false;
    return true;
  };
  return is("pict") || is("mdca") || is("drwg");
}

// Where the picture begins in the bytes: behind a 512-byte header (its own
// signature or a first zero byte), or behind a MacBinary header.
long findStart(const std::vector<uint8_t>& b) {
  size_t p = 0;
  while (p + 4 <= b.size()) {
    if (signature(&b[p])) return long(p + 512);
    // The file type stands at offset 65 of a MacBinary header. It is tested before the zero-byte
    // rule below, because such a header also begins with a zero byte.
    if (p + 128 <= b.size() && signature(&b[p + 65])) {
      p += 128;
      continue;
    }
    return b[p] == 0 ? 512 : -1;
  }
  return -1;
}

}  // namespace

int pictRead(GE* ge, CvtState* st, PictByteSource source, int frame[4]) {
  std::vector<uint8_t> bytes;
  // A file name takes precedence over the byte source. Only a file is searched for its start;
  // bytes from a source begin directly with the picture.
  const bool fromFile = st->fileName && st->fileName[0];
  try {
    if (fromFile) {
      FILE* f = cvtGetFP(ge, st->fileName, "r");
      if (!f) return kPictCannotOpen;
      SkipMacHeader(f);
      uint8_t buf[65536];
      for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
      if (f != stdin) std::fclose(f);
      st->file = nullptr;
    } else if (source) {
      for (int c; (c = source(ge, st)) >= 0;) bytes.push_back(uint8_t(c));
    } else {
      return kPictNoInput;
    }
  } catch (const std::bad_alloc&) {
    return kPictNoPlanes;
  }
  size_t start = 0;
  if (fromFile) {
    const long s = findStart(bytes);
    if (s < 0) return kPictNotPict;
    start = size_t(s);
  }
  Pict p(ge, st, bytes, start);
  // The page must be known before interpreting begins, because images and the end of the outermost
  // group return to it.
  p.page = ge->paintList;
  int status = 0;
  try {
    p.interpret(frame);
  } catch (const KvByteError&) {
    const auto* g = p.page ? static_cast<const GroupData*>(p.page->data) : nullptr;
    // Input that ends early still counts as a cut picture if the page has members, and otherwise
    // as one with nothing drawn.
    status = g && g->count > 0 ? kPictCut : kPictNothingDrawn;
  } catch (const Failure& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = kPictNoPlanes;
  }
  // Groups can still be open after an error or a missing end comment, so the caller's paint list
  // is put back in every case.
  ge->paintList = p.page;
  return status;
}
